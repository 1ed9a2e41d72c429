// DOS file streams: raw and text mode over host files, unique files, committing, renaming and
// removing, and the disk faults tests can inject. Region locks are in dos_share.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "pc/dos.h"
#include "pc/hostfile.h"
#include "pc/pc.h"

namespace pc {
namespace {

constexpr int CTRLZ = 0x1A;
constexpr int CR = 0x0D;

std::unordered_set<dosfile*> streams;

struct faultstate {
    long writesleft = -1;  // bytes writes still take; -1 no limit
    long readsleft = -1;   // bytes reads still give; -1 no limit
    std::string readsof;   // the file whose reads fail; empty: every file
    bool readonly = false;
    std::set<std::string> unreadable;  // host file names that cannot be opened
    std::function<bool(std::string_view, const std::string&)> gate;  // each step of a save
};
faultstate faults;

// Whether a step may go on: a test's gate can fail it (or end the process there).
bool stepallowed(std::string_view step, const std::string& name) {
    return !faults.gate || faults.gate(step, name);
}

// Where unique names come from: a seed per power-on, mixed with the process id so that two
// programs (or a forked one) do not try the same names, and a count.
struct uniquestate {
    uint64_t seed = 0;
    uint64_t count = 0;
};
uniquestate unique;

uint64_t randomseed() {
    std::random_device device;
    return uint64_t(device()) << 32 | device();
}

std::string nextuniquename() {
    uint64_t x = unique.seed ^ uint64_t(getpid()) << 32 ^ unique.count++;
    x += 0x9E3779B97F4A7C15u;  // splitmix64: every bit of the input moves every bit out
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    char name[DOS_UNIQUENAME];
    std::snprintf(name, sizeof name, "%08x.$$$", unsigned(x & 0xFFFFFFFFu));
    return name;
}

// How many of `wanted` bytes a limited transfer may move now; used() takes them off.
size_t allowance(long left, size_t wanted) {
    return left < 0 ? wanted : std::min(wanted, size_t(left));
}
void used(long& left, size_t bytes) {
    if (left >= 0) left -= long(bytes);
}

// Whether the read limit applies to a stream: to every file, or to the one named.
bool limitsreads(const dosfile* f) { return faults.readsof.empty() || faults.readsof == f->name; }

struct modeinfo {
    int flags;          // for open(2); "wb" truncates only once the file is known regular
    const char* stdio;  // for fdopen
    bool text;
    bool truncates;
};

std::optional<modeinfo> parsemode(std::string_view mode) {
    if (mode == "r" || mode == "rt") return modeinfo{O_RDONLY, "rb", true, false};
    if (mode == "rb") return modeinfo{O_RDONLY, "rb", false, false};
    if (mode == "wb") return modeinfo{O_WRONLY | O_CREAT, "wb", false, true};
    if (mode == "r+b" || mode == "rb+") return modeinfo{O_RDWR, "r+b", false, false};
    // Appending never goes through a link: a log is written where it is.
    if (mode == "ab") return modeinfo{O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, "ab", false, false};
    if (mode == "a+b" || mode == "ab+")
        return modeinfo{O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW, "a+b", false, false};
    return std::nullopt;
}

}  // namespace

dosfile* dos::openstream(int fd, const char* stdio, const std::filesystem::path& path, bool text) {
    std::FILE* file = fdopen(fd, stdio);
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto f = new dosfile{file, path.filename().string(), text, false, false, false, false, {}};
    f->writes = std::string_view(stdio).find_first_of("wa+") != std::string_view::npos;
    f->appends = stdio[0] == 'a';
    streams.insert(f);
    return f;
}

namespace {

// After a rename the directory holds the new name only in memory until it is written too.
bool syncdirectory(const std::filesystem::path& of) {
    const std::filesystem::path dir = of.has_parent_path() ? of.parent_path() : ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

uint32_t openfiles() { return uint32_t(streams.size()); }

void failwrites(long after) { faults.writesleft = after < 0 ? -1 : after; }
void failreads(long after, const std::string& name) {
    faults.readsleft = after < 0 ? -1 : after;
    faults.readsof = name;
}
void readonlydirectory(bool on) { faults.readonly = on; }
void unreadable(const std::string& name, bool on) {
    if (on) faults.unreadable.insert(name);
    else faults.unreadable.erase(name);
}
void onfilestep(std::function<bool(std::string_view step, const std::string& name)> gate) {
    faults.gate = std::move(gate);
}
void uniquenames(uint64_t seed) { unique = uniquestate{seed, 0}; }

namespace dos {

void resetfiles() {
    for (dosfile* f : streams) {
        std::fclose(f->file);
        delete f;
    }
    streams.clear();
    resetsharing();
    faults = faultstate{};
    unique = uniquestate{randomseed(), 0};
}

}  // namespace dos
}  // namespace pc

dosfile* dosopen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    auto how = pc::parsemode(mode);
    if (!how) return nullptr;
    const bool creates = how->flags & O_CREAT;
    const bool writes = (how->flags & O_ACCMODE) != O_RDONLY;
    if (writes && pc::faults.readonly) return nullptr;
    auto path = creates ? pc::dos::target(name) : pc::dos::existing(name);
    if (!path) return nullptr;
    if (pc::faults.unreadable.count(path->filename().string())) return nullptr;
    // A directory, a FIFO, a device or a socket is no DOS file.
    const int fd = pc::openregular(path->c_str(), how->flags);
    if (fd < 0) return nullptr;
    if (how->truncates && ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    return pc::dos::openstream(fd, how->stdio, *path, how->text);
}

dosfile* doscreateunique(char name[DOS_UNIQUENAME]) {
    if (!name || pc::faults.readonly) return nullptr;
    // O_EXCL takes no entry that is there, whatever it is (a link is never followed): a name
    // in use is passed over for the next.
    for (int tries = 0; tries < 100; ++tries) {
        const std::string candidate = pc::nextuniquename();
        const auto path = pc::dos::directory() / candidate;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY |
                                                O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return nullptr;
        dosfile* f = pc::dos::openstream(fd, "wb", path, false);
        if (!f) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return nullptr;
        }
        std::memcpy(name, candidate.c_str(), candidate.size() + 1);
        return f;
    }
    return nullptr;
}

int doscommit(dosfile* f) {
    if (!f || !pc::streams.count(f) || !pc::stepallowed("commit", f->name)) return -1;
    return std::fflush(f->file) == 0 && fsync(fileno(f->file)) == 0 ? 0 : -1;
}

bool pc::dos::readonly() { return pc::faults.readonly; }

bool pc::dos::isopen(const dosfile* f) { return f && pc::streams.count(const_cast<dosfile*>(f)); }

int dosclose(dosfile* f) {
    if (!f || !pc::streams.erase(f)) return DOS_EOF;
    pc::dos::releaselocks(f);
    const bool allowed = pc::stepallowed("close", f->name);
    int result = std::fclose(f->file);
    if (f->writes) pc::currenthost().filechanged(f->name);
    delete f;
    return result == 0 && allowed ? 0 : DOS_EOF;
}

int dosgetc(dosfile* f) {
    if (!f) return DOS_EOF;
    if (f->ended) {
        f->eof = true;
        return DOS_EOF;
    }
    for (;;) {
        const bool limited = pc::limitsreads(f);
        if (limited && pc::faults.readsleft == 0) return DOS_EOF;  // a read error
        int c = std::fgetc(f->file);
        if (c == EOF) {
            f->eof = true;
            return DOS_EOF;
        }
        if (limited) pc::used(pc::faults.readsleft, 1);
        if (!f->text) return c;
        if (c == pc::CR) continue;
        if (c == pc::CTRLZ) {
            // The stream ends at the Ctrl-Z: the position stays on it.
            std::fseek(f->file, -1, SEEK_CUR);
            f->ended = f->eof = true;
            return DOS_EOF;
        }
        return c;
    }
}

size_t dosread(void* buffer, size_t size, size_t count, dosfile* f) {
    if (!f || !buffer || size == 0 || count == 0) return 0;
    if (!f->text) {
        const long left = pc::limitsreads(f) ? pc::faults.readsleft : -1;
        size_t allowed = pc::allowance(left, size * count) / size;
        size_t got = std::fread(buffer, size, allowed, f->file);
        if (left >= 0) pc::used(pc::faults.readsleft, got * size);
        if (got < allowed && std::feof(f->file)) f->eof = true;
        return got;  // short without the end flag: a read error
    }
    auto bytes = static_cast<uint8_t*>(buffer);
    size_t total = size * count, done = 0;
    for (; done < total; ++done) {
        int c = dosgetc(f);
        if (c == DOS_EOF) break;
        bytes[done] = uint8_t(c);
    }
    return done / size;
}

size_t doswrite(const void* buffer, size_t size, size_t count, dosfile* f) {
    if (!f || !buffer || size == 0 || count == 0) return 0;
    if (!pc::stepallowed("write", f->name)) return 0;
    // A write that fails part-way has put the bytes before the failure into the file.
    const size_t allowed = pc::allowance(pc::faults.writesleft, size * count);
    size_t put = 0;
    if (f->appends) {
        // One write to the system for the whole buffer: appends of several programs never mix.
        std::fflush(f->file);
        for (auto bytes = static_cast<const char*>(buffer); put < allowed;) {
            const ssize_t n = ::write(fileno(f->file), bytes + put, allowed - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            put += size_t(n);
        }
    } else {
        put = std::fwrite(buffer, 1, allowed, f->file);
    }
    pc::used(pc::faults.writesleft, put);
    return put / size;
}

int dosseek(dosfile* f, long offset, int whence) {
    if (!f) return -1;
    int how = whence == DOS_SEEK_SET ? SEEK_SET
            : whence == DOS_SEEK_CUR ? SEEK_CUR
            : whence == DOS_SEEK_END ? SEEK_END
                                     : -1;
    if (how < 0 || std::fseek(f->file, offset, how) != 0) return -1;
    f->ended = f->eof = false;
    return 0;
}

long dostell(dosfile* f) { return f ? std::ftell(f->file) : -1L; }

int doseof(dosfile* f) { return f && f->eof ? 1 : 0; }

int dosrename(const char* from, const char* to) {
    if (!from || !to || pc::faults.readonly) return -1;
    auto source = pc::dos::existing(from);
    auto dest = pc::dos::target(to);
    if (!source || !dest) return -1;
    const std::string name = source->filename().string();
    if (!pc::stepallowed("rename", name) || std::rename(source->c_str(), dest->c_str()) != 0)
        return -1;
    pc::currenthost().filechanged(dest->filename().string(), name);
    return pc::stepallowed("syncdirectory", name) && pc::syncdirectory(*dest) ? 0 : -1;
}

int dosremove(const char* name) {
    if (!name || pc::faults.readonly) return -1;
    auto path = pc::dos::existing(name);
    if (!path) return -1;
    std::error_code ec;
    auto st = std::filesystem::symlink_status(*path, ec);
    if (ec || std::filesystem::is_directory(st)) return -1;  // files only, as DOS removes
    if (!std::filesystem::remove(*path, ec) || ec) return -1;
    pc::currenthost().filechanged(path->filename().string());
    return 0;
}

int dosremovestale(const char* name, uint32_t seconds) {
    if (!name || pc::faults.readonly) return -1;
    auto path = pc::dos::existing(name);
    if (!path) return -1;
    struct stat st {};
    if (lstat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return -1;
    const std::time_t now = std::time(nullptr);
    if (now < st.st_mtime || uint64_t(now - st.st_mtime) < seconds) return -1;
    if (::unlink(path->c_str()) != 0) return -1;
    pc::currenthost().filechanged(path->filename().string());
    return 0;
}
