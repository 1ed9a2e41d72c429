// velmorin-text: "velmorin add" and "velmorin list", which the launcher runs with the play
// folder it uses. Adding reads a player's file, has textimport make the practice text and
// writes it into the play folder through a temporary file; listing shows the folder's texts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec/gb2312.h"
#include "textimport/textimport.h"

namespace {

// The statuses of the README's table, those of sysexits.h.
constexpr int STATUS_USAGE = 64, STATUS_DATA = 65, STATUS_NOINPUT = 66, STATUS_CANTCREATE = 73;
// 16 MiB; a file of exactly this size is still accepted.
constexpr size_t INPUT_LIMIT = 16 << 20;  // far more than a practice text needs
constexpr size_t GAME_TEXTS = 100;         // the game's list holds the first hundred

const char* const USAGE =
    "usage: velmorin add FILE... [--name NAME] [--force] [--fullwidth] [--skip] [--from ENC]\n"
    "       velmorin list\n"
    "add makes each FILE a practice text NAME.qv in the play folder (NAME is the file's own\n"
    "name without its extension unless --name gives one, for a single FILE). It reads UTF-8,\n"
    "UTF-16 with a byte-order mark, GB18030, GBK and GB2312, found by the byte-order mark and by\n"
    "validity, and writes GB2312.\n"
    "  --name NAME  the name of the text (for one FILE)\n"
    "  --force      replace a text of that name\n"
    "  --fullwidth  make Latin letters, digits and signs full-width, so they are typed too\n"
    "  --skip       drop characters GB2312 does not have, rather than refuse the file\n"
    "  --from ENC   read the file as ENC: utf-8, utf-16, utf-16le, utf-16be, gb18030, gbk, gb2312\n"
    "list shows the play folder's texts with their sizes in characters, and which are shipped.\n";

// Messages go to stderr, so that stdout carries just the results and the help that was asked for.
void say(const std::string& line) { std::fprintf(stderr, "velmorin: %s\n", line.c_str()); }

std::string reason(int error) { return std::strerror(error); }

// bytes can hold a part of the file even when error is set, so a caller that needs the whole file
// must test error first.
struct fileread {
    std::string bytes;
    std::string error;  // empty when read
};

// Reads in blocks until the end, an error or more than INPUT_LIMIT bytes, so a huge or endless
// input costs at most about one block beyond the limit.
fileread readfile(const std::string& path) {
    fileread r;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    // fstat runs only on an open descriptor, so errno belongs to whichever of the two calls
    // failed.
    if (fd < 0 || fstat(fd, &st) != 0) {
        r.error = reason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        r.error = "it is a folder";
    } else {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 && r.bytes.size() <= INPUT_LIMIT) r.bytes.append(buffer, size_t(n));
        if (n < 0) r.error = reason(errno);
        if (r.bytes.size() > INPUT_LIMIT) r.error = "it is larger than " + std::to_string(INPUT_LIMIT >> 20) + " MiB";
    }
    // The error text was made before this close, which could change errno.
    if (fd >= 0) close(fd);
    return r;
}

// A symbolic link counts as existing even when its target is gone, because the link itself already
// takes the name.
bool exists(int folder, const std::string& name) {
    struct stat st {};
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes the text under a temporary name no other file has (made exclusively, never through a
// link), then renames it into place; without force the rename never replaces a file that
// appeared meanwhile. The temporary name begins with a dot, which the game never lists.
std::string writetext(int folder, const std::string& name, const std::string& text, bool force) {
    std::random_device random;
    std::string temporary;
    int fd = -1;
    // Only a name already in use leads to another try; other errors, such as a folder without
    // write permission, end at once, since a new number would not help.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = "." + name + "." + std::to_string(random() % 1000000) + ".partial";
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return reason(errno);
    }
    if (fd < 0) return reason(EEXIST);
    int error = 0;
    for (size_t done = 0; done < text.size() && error == 0;) {
        // write may take only part of the data, so done moves on by what was taken and the loop
        // sends the rest. An interrupted call leaves done as it was and is repeated.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno != EINTR) error = errno;
        } else {
            done += size_t(n);
        }
    }
    // The data goes to disk before the rename, so that after a crash the final name should not
    // stand for a half-written text.
    if (error == 0 && fsync(fd) != 0) error = errno;
    // close can report a late write error. It runs in every case, but an earlier error is kept
    // because it is nearer the cause.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
        if (force) {
            // Both names are in the same folder, so the rename replaces an old text in one step: a
            // reader finds the old text or the new one, never a mixture.
            if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) error = errno;
        } else if (renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
            error = errno;
            // A file system without the flag: a hard link refuses an existing name just as well.
            if ((error == EINVAL || error == ENOSYS) && linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0)
                error = 0;
        }
    }
    // After a rename the temporary name is gone and this call fails without effect; after a hard
    // link it leaves just the final name; after an error it removes the partial file. The outcome
    // is already in error, so the result here is not needed.
    unlinkat(folder, temporary.c_str(), 0);
    if (error == EEXIST) return "a text of that name appeared meanwhile";
    return error == 0 ? "" : reason(error);
}

// What the command line asks of add. name counts only when named is set, and it is kept apart from
// the text so that an empty --name= still counts as given.
struct addrequest {
    std::string folder;
    std::vector<std::string> files;
    std::string name;
    bool named = false, force = false;
    textimport::options how;
};

// The file's own name without its folder and its extension.
std::string ownname(const std::string& path) {
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar", and ".txt" stays whole because a
    // leading dot starts no extension. A path that ends in a slash gives an empty name.
    const std::filesystem::path p(path);
    return p.has_stem() ? p.stem().string() : p.filename().string();
}

// Takes one FILE through naming, the checks for a taken name, reading, converting and writing, and
// returns 0 or the status of the first step that fails. The name checks come first because they
// need no file contents. made holds the names written by this run and is shared by all its FILEs.
int addone(const addrequest& request, int folder, const std::string& file, std::set<std::string>& made) {
    const textimport::textname name = textimport::nametext(request.named ? request.name : ownname(file));
    if (!name.refusal.empty()) {
        say(file + ": cannot name the text: " + name.refusal + (request.named ? "" : " (--name gives it another)"));
        return STATUS_USAGE;
    }
    // Cuts the three characters of ".qv" for the messages.
    const std::string shown = name.file.substr(0, name.file.size() - 3);
    // Two FILEs such as a/x.txt and b/x.txt get the same name. This test holds even with --force,
    // which would otherwise let the second replace the first, and it comes before exists() so that
    // the message names the real cause.
    if (made.count(name.file)) {
        say(file + ": another FILE has just been added as " + shown + " (--name gives it another)");
        return STATUS_CANTCREATE;
    }
    // An early answer that saves reading the file. A text that appears after this test is caught
    // by the rename in writetext().
    if (!request.force && exists(folder, name.file)) {
        say(file + ": there is a text " + shown + " already (--force replaces it, --name gives another name)");
        return STATUS_CANTCREATE;
    }
    const fileread input = readfile(file);
    if (!input.error.empty()) {
        say("cannot read " + file + ": " + input.error);
        return STATUS_NOINPUT;
    }
    const textimport::conversion text = textimport::convert(input.bytes, request.how);
    if (!text.made) {
        for (const std::string& line : text.messages) say(file + ": " + line);
        // The hint depends on the cause: --skip helps with missing characters, --from with an
        // unknown encoding. A text that is merely too short gets just its own message.
        if (text.missing > 0) {
            say(file + ": nothing added (--skip drops the characters GB2312 does not have)");
        } else if (text.undetected) {
            say(file + ": nothing added (--from names its encoding)");
        }
        return STATUS_DATA;
    }
    if (const std::string error = writetext(folder, name.file, text.text, request.force); !error.empty()) {
        say("cannot write " + shown + " into the play folder " + request.folder + ": " + error);
        return STATUS_CANTCREATE;
    }
    // Entered only after a successful write, so a FILE that failed leaves its name free for a
    // later one.
    made.insert(name.file);
    std::printf("added %s: %zu characters, read as %s\n", shown.c_str(), text.characters,
                textimport::encodingname(text.read));
    if (text.halfwidth > 0)
        std::printf("  %zu half-width letters, digits and signs are kept as they are: the game skips them"
                    " (--fullwidth makes them full-width)\n",
                    text.halfwidth);
    if (text.skipped > 0) std::printf("  %zu characters GB2312 does not have were dropped\n", text.skipped);
    if (text.invisible > 0)
        std::printf("  %zu invisible characters (zero-width spaces, direction marks) were dropped\n", text.invisible);
    if (name.gbbytes > textimport::NAME_SHOWN)
        std::printf("  the game's list shows the first %zu bytes of the name's %zu\n", textimport::NAME_SHOWN,
                    name.gbbytes);
    return 0;
}

int add(const addrequest& request) {
    if (request.files.empty()) {
        say("add needs a FILE (try --help)");
        return STATUS_USAGE;
    }
    if (request.named && request.files.size() > 1) {
        say("--name names one FILE, not " + std::to_string(request.files.size()));
        return STATUS_USAGE;
    }
    // The folder is opened once and later names are looked up through this descriptor, so the
    // checks and the writes stay in one folder even if its path is renamed meanwhile.
    const int folder = open(request.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        say("cannot open the play folder " + request.folder + ": " + reason(errno));
        return STATUS_CANTCREATE;
    }
    int status = 0;
    std::set<std::string> made;
    for (const std::string& file : request.files) {
        const int one = addone(request, folder, file, made);
        // A failed FILE does not stop the others, and the first failure decides the exit status:
        // results of 0, 65 and 73 give 65.
        if (status == 0) status = one;
    }
    close(folder);
    return status;
}

// An unreadable file gives an empty string, which list() shows with 0 characters.
std::string wholefile(const std::filesystem::path& path) {
    const fileread r = readfile(path.string());
    return r.bytes;
}

// The texts the game lists, in its order: plain files "*.qv" (in any case), not hidden, whose
// GB2312 names fit the game's 80 bytes, sorted by those names.
int list(const std::string& folder, const std::string& shipped) {
    // gb is the name used for sorting and the length test, host the one used to open and print the
    // file. When the name has no GB2312 form, gb holds the host bytes and gbnamed is false.
    struct entry {
        std::string gb, host;
        bool gbnamed;
    };
    std::vector<entry> texts;
    std::error_code ec;
    // The error_code forms keep the walk from throwing; a failure ends the loop and is told apart
    // from a normal end by ec afterwards.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string host = it->path().filename().string();
        std::error_code sec;
        // is_regular_file follows links, so a link to a plain file is listed; when the check
        // itself fails, the entry is left out.
        if (host[0] == '.' || !std::filesystem::is_regular_file(it->path(), sec)) continue;
        const auto gb = codec::utf8togb(host);  // the name as the game holds it
        const std::string name = gb.value_or(host);
        std::string extension = name.size() > 3 ? name.substr(name.size() - 3) : "";
        std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
        // The length is counted in GB2312 bytes, two to a Chinese character: 38 of them with ".qv"
        // make 79 and pass, 39 make 81 and do not.
        if (extension != ".qv" || name.size() > 79) continue;
        texts.push_back({name, host, gb.has_value()});
    }
    if (ec) {
        say("cannot read the play folder " + folder + ": " + ec.message());
        return STATUS_NOINPUT;
    }
    // A directory gives its entries in no fixed order. Strings compare as unsigned bytes, so ASCII
    // names come before those that start with a Chinese character.
    std::sort(texts.begin(), texts.end(), [](const entry& a, const entry& b) { return a.gb < b.gb; });
    size_t fromshipped = 0, changed = 0;
    if (!texts.empty()) std::printf("%10s  %-8s  %s\n", "characters", "kind", "text");
    for (size_t i = 0; i < texts.size(); ++i) {
        const entry& e = texts[i];
        const std::string bytes = wholefile(std::filesystem::path(folder) / e.host);
        const auto copy = std::filesystem::path(shipped) / e.host;
        std::error_code sec;
        const char* kind = "own";
        // A text counts as shipped by its name alone; the comparison of the bytes then tells
        // whether it was changed. Without a shipped folder every text is "own".
        if (!shipped.empty() && std::filesystem::is_regular_file(copy, sec)) {
            ++fromshipped;
            kind = "shipped";
            if (wholefile(copy) != bytes) kind = "changed", ++changed;
        }
        const size_t characters = textimport::modelcharacters(bytes);
        std::string notes;
        if (characters == 0) notes += "  (no model text: the game cannot use it)";
        if (!e.gbnamed) notes += "  (its name is not GB2312: the game lists it garbled)";
        // i is the place in the sorted list, so the hundredth text has i = 99 and the first one
        // marked has i = 100.
        if (i >= GAME_TEXTS) notes += "  (past the game's first 100: not listed)";
        const std::string shown = e.host.substr(0, e.host.size() - 3);
        std::printf("%10zu  %-8s  %s%s\n", characters, kind, shown.c_str(), notes.c_str());
    }
    if (texts.empty()) {
        std::printf("no practice text in %s\n", folder.c_str());
    } else {
        // Changed texts are counted among the shipped ones too, so shipped and own add up to the
        // total.
        std::printf("%zu %s in %s: %zu shipped (%zu changed), %zu of your own\n", texts.size(),
                    texts.size() == 1 ? "text" : "texts", folder.c_str(), fromshipped, changed,
                    texts.size() - fromshipped);
    }
    return 0;
}

// The value of an option given as "--option VALUE" or "--option=VALUE".
bool optionvalue(const std::vector<std::string>& args, size_t& i, const std::string& option, std::string& value) {
    // In this form i moves on to the value, so the caller's loop does not read it as an argument
    // of its own. Whatever follows is taken, even a word that begins with a dash.
    if (args[i] == option) {
        if (i + 1 == args.size()) {
            say(option + " needs a value");
            std::exit(STATUS_USAGE);
        }
        value = args[++i];
        return true;
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "--name=" gives an empty value.
    if (args[i].rfind(option + "=", 0) == 0) {
        value = args[i].substr(option.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(USAGE, stderr);
        return STATUS_USAGE;
    }
    // These two are known here only as the first argument; the loop below looks for help again
    // behind the command.
    if (args[0] == "-h" || args[0] == "--help") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("velmorin-text %s\n", VELMORIN_VERSION);
        return 0;
    }
    const std::string command = args[0];
    if (command != "add" && command != "list") {
        say("unknown command " + command + " (try --help)");
        return STATUS_USAGE;
    }
    addrequest request;
    std::string shipped, from;
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is taken as a file name, and after "--" so is everything else, which lets a
        // FILE begin with a dash.
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            request.files.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            // The body is empty because optionvalue() has already stored the value. If an option
            // is given twice, the last value stands.
            return 0;
        } else if (optionvalue(args, i, "--folder", request.folder) || optionvalue(args, i, "--shipped", shipped)) {
        } else if (command == "add" && optionvalue(args, i, "--name", request.name)) {
            request.named = true;
        } else if (command == "add" && optionvalue(args, i, "--from", from)) {
            // An unknown name stops the run here, before any FILE is read.
            const auto source = textimport::sourcenamed(from);
            if (!source) {
                say("unknown encoding " + from + " for --from (utf-8, utf-16, utf-16le, utf-16be, gb18030, gbk, gb2312)");
                return STATUS_USAGE;
            }
            request.how.from = *source;
        } else if (command == "add" && a == "--force") {
            request.force = true;
        } else if (command == "add" && a == "--fullwidth") {
            request.how.fullwidth = true;
        } else if (command == "add" && a == "--skip") {
            request.how.skip = true;
        } else {
            say("unknown option " + a + " for " + command + " (try --help)");
            return STATUS_USAGE;
        }
    }
    // Tested after the loop because --folder may stand anywhere behind the command.
    if (request.folder.empty()) {
        say(command + " needs the play folder (--folder)");
        return STATUS_USAGE;
    }
    if (command == "list") {
        if (!request.files.empty()) {
            say("list takes no FILE");
            return STATUS_USAGE;
        }
        return list(request.folder, shipped);
    }
    return add(request);
}
