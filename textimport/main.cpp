// velmorin-text: "velmorin add", "velmorin list" and "velmorin history", which the launcher runs
// with the play folder it uses. Adding reads a player's file (or, with --weak, the history), has
// textimport make the practice text and writes it into the play folder through a temporary
// file; listing shows the folder's texts; history shows, shares or draws the runs kept there.
#include <fcntl.h>
#include <sys/ioctl.h>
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
#include <string_view>
#include <vector>

#include "codec/gb2312.h"
#include "i18n/i18n.h"
#include "textimport/history.h"
#include "textimport/plot.h"
#include "textimport/textimport.h"

namespace {

// The statuses of the guide's table (docs/guide.md), those of sysexits.h.
constexpr int STATUS_USAGE = 64, STATUS_DATA = 65, STATUS_NOINPUT = 66, STATUS_CANTCREATE = 73;
constexpr size_t INPUT_LIMIT = 16 << 20;  // far more than a practice text needs
constexpr size_t GAME_TEXTS = 100;         // the game's list holds the first hundred

constexpr size_t HISTORY_LIMIT = 256 << 20;  // some million runs
const char* const HISTORY = "history.csv";

// N_ marks the text for translators without looking it up, as this constant is set before
// i18n::start() has run; main translates it with _(USAGE). The 3000 characters, 100 runs and 20
// runs named here repeat WEAK_LENGTH, WEAK_RUNS and LATEST_SHOWN in history.h and change with
// them.
const char* const USAGE = N_(
    "usage: velmorin add FILE... [--name NAME] [--force] [--fullwidth] [--skip] [--from ENC]\n"
    "       velmorin add --weak [--name NAME] [--force]\n"
    "       velmorin list\n"
    "       velmorin history [--all | --csv | --last | --plot FILE] [--text NAME]\n"
    "add makes each FILE a practice text NAME.qv in the play folder (NAME is the file's own\n"
    "name without its extension unless --name gives one, for a single FILE). It reads UTF-8,\n"
    "UTF-16 with a byte-order mark, GB18030, GBK and GB2312, found by the byte-order mark and by\n"
    "validity, and writes GB2312.\n"
    "  --name NAME  the name of the text (for one FILE)\n"
    "  --force      replace a text of that name\n"
    "  --fullwidth  make Latin letters, digits and signs full-width, so they are typed too\n"
    "  --skip       drop characters GB2312 does not have, rather than refuse the file\n"
    "  --from ENC   read the file as ENC: utf-8, utf-16, utf-16le, utf-16be, gb18030, gbk, gb2312\n"
    "  --weak       make the text weak.qv (or NAME.qv) of about 3000 characters from the sentences\n"
    "               of the texts that hold the characters missed most in the last 100 runs\n"
    "list shows the play folder's texts with their sizes in characters, and which are shipped.\n"
    "history shows the latest 20 runs of the play folder's history.csv, the best run of each text\n"
    "and the totals.\n"
    "  --all        every run\n"
    "  --csv        every run as CSV, as the history holds them\n"
    "  --last       the run recorded last, as one line to share\n"
    "  --plot FILE  draw speed and accuracy over the runs into FILE, .png or .svg\n"
    "  --text NAME  only the runs of the text NAME\n");

// Messages go to standard error, so that the output of --csv or --last can be piped without them.
void say(const std::string& line) { std::fprintf(stderr, "velmorin: %s\n", line.c_str()); }

// A cell of a table padded to `width` terminal columns, CJK characters two of them.
std::string padded(const std::string& text, size_t width, bool right) {
    // printf's own padding counts bytes, which would misalign CJK text. A word of two such
    // characters takes 4 columns, so a width of 10 adds 6 spaces. A text wider than the column is
    // left whole, and the test keeps the unsigned difference from wrapping.
    const size_t w = history::displaywidth(text);
    const std::string fill(width > w ? width - w : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string reason(int error) { return std::strerror(error); }

// When `error` is set, `bytes` may still hold the part read before the failure or before the limit
// was passed.
struct fileread {
    std::string bytes;
    std::string error;  // empty when read
};

// The limit is held against the bytes read, not the size fstat gives, so it also works for pipes
// and for files still growing. Reading stops once the limit is passed, at most one buffer beyond
// it; a file of exactly 16 MiB is accepted.
fileread readfile(const std::string& path) {
    fileread r;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        r.error = reason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        r.error = _("it is a folder");
    } else {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 && r.bytes.size() <= INPUT_LIMIT) r.bytes.append(buffer, size_t(n));
        if (n < 0) r.error = reason(errno);
        if (r.bytes.size() > INPUT_LIMIT) r.error = i18n::format(_("it is larger than %zu MiB"), INPUT_LIMIT >> 20);
    }
    if (fd >= 0) close(fd);
    return r;
}

// A link is not followed, so one that leads nowhere still counts as a name taken. Any failure of
// fstatat counts as "not there"; without --force the rename in writetext still refuses a name that
// exists.
bool exists(int folder, const std::string& name) {
    struct stat st {};
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes all of `bytes` to `fd`; 0, or the errno of the write that failed.
int writeall(int fd, std::string_view bytes) {
    // write may take less than it was given: of 10 bytes it takes 6, and the next turn begins at
    // the seventh. An interrupted call has written nothing and is made again.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) return errno;
        if (n > 0) done += size_t(n);
    }
    return 0;
}

// Writes the text under a temporary name no other file has (made exclusively, never through a
// link), then renames it into place; without force the rename never replaces a file that
// appeared meanwhile. The temporary name begins with a dot, which the game never lists.
std::string writetext(int folder, const std::string& name, const std::string& text, bool force) {
    std::random_device random;
    std::string temporary;
    int fd = -1;
    // Another number is tried when the name is taken, up to 100 times; any other failure ends it
    // at once. The file is made in the play folder itself because a rename cannot cross file
    // systems.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = "." + name + "." + std::to_string(random() % 1000000) + ".partial";
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return reason(errno);
    }
    if (fd < 0) return reason(EEXIST);
    int error = 0;
    if (error == 0) error = writeall(fd, text);
    // The data goes to disk before the rename, so that after a crash the text's name does not
    // stand for a file whose contents were never stored.
    if (error == 0 && fsync(fd) != 0) error = errno;
    // close can report a write that failed late, so its result counts, but it does not cover up an
    // earlier error. The descriptor is closed in either case.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
        // With force a text of that name is replaced in one step: the game opens either the old
        // text or the whole new one.
        if (force) {
            if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) error = errno;
        } else if (renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
            error = errno;
            // A file system without the flag: a hard link refuses an existing name just as well.
            if ((error == EINVAL || error == ENOSYS) && linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0)
                error = 0;
        }
    }
    // Runs on success and failure alike. After a rename the temporary name is gone and the call
    // does nothing; after the hard link it removes the second name, and after an error the partial
    // file. Its own result is ignored, as `error` already holds the outcome.
    unlinkat(folder, temporary.c_str(), 0);
    if (error == EEXIST) return _("a text of that name appeared meanwhile");
    return error == 0 ? "" : reason(error);
}

// What the command line asks of "add"; main also keeps the folders for the other commands here.
// `named` is apart from `name` so that "--name=" counts as a name given, though an empty one, and
// does not fall back to the file's own name.
struct addrequest {
    std::string folder, shipped;
    std::vector<std::string> files;
    std::string name;
    bool named = false, force = false, weak = false;
    textimport::options how;
};

// The file's own name without its folder and its extension.
std::string ownname(const std::string& path) {
    // Takes off the last extension alone: "/a/poem.v2.txt" gives "poem.v2". A name whose one dot
    // comes first, such as ".txt", has no extension by the library's rules and stays as it is.
    const std::filesystem::path p(path);
    return p.has_stem() ? p.stem().string() : p.filename().string();
}

// Whether a text may take the name: one that can be a practice text's, not taken by another
// FILE of this command, nor by a text already there unless --force. 0 when it may.
int checkname(const addrequest& request, int folder, const std::string& what, const textimport::textname& name,
              const std::set<std::string>& made) {
    // Comes first because the code below uses name.file, which has to hold a name with its
    // three-byte ending. The hint about --name is left out when the refused name came from --name.
    if (!name.refusal.empty()) {
        say(request.named ? i18n::format(_("%s: cannot name the text: %s"), what.c_str(), name.refusal.c_str())
                          : i18n::format(_("%s: cannot name the text: %s (--name gives it another)"), what.c_str(), name.refusal.c_str()));
        return STATUS_USAGE;
    }
    const std::string shown = name.file.substr(0, name.file.size() - 3);
    // Tested before and apart from --force, which is meant for texts that were there already:
    // "a/x.txt" and "b/x.txt" in one command would otherwise both become x, the second replacing
    // the first.
    if (made.count(name.file)) {
        say(i18n::format(_("%s: another FILE has just been added as %s (--name gives it another)"), what.c_str(), shown.c_str()));
        return STATUS_CANTCREATE;
    }
    // Spares the reading and converting when the name is plainly taken. The answer can be out of
    // date by the time of writing, so writetext refuses again at the rename.
    if (!request.force && exists(folder, name.file)) {
        say(i18n::format(_("%s: there is a text %s already (--force replaces it, --name gives another name)"), what.c_str(), shown.c_str()));
        return STATUS_CANTCREATE;
    }
    return 0;
}

// The practice text written under its name, or why not; the first line of the report.
int placetext(const addrequest& request, int folder, const textimport::textname& name,
              const textimport::conversion& text, const std::string& from) {
    const std::string shown = name.file.substr(0, name.file.size() - 3);
    if (const std::string error = writetext(folder, name.file, text.text, request.force); !error.empty()) {
        say(i18n::format(_("cannot write %s into the play folder %s: %s"), shown.c_str(), request.folder.c_str(), error.c_str()));
        return STATUS_CANTCREATE;
    }
    std::printf(_("added %s: %zu characters, %s\n"), shown.c_str(), text.characters, from.c_str());
    return 0;
}

// Settles the name before it opens the file, and writes only after the whole text has been
// converted, so a file that is refused leaves nothing in the play folder. The notes printed at the
// end tell what the conversion kept or dropped.
int addone(const addrequest& request, int folder, const std::string& file, std::set<std::string>& made) {
    const textimport::textname name = textimport::nametext(request.named ? request.name : ownname(file));
    if (const int refused = checkname(request, folder, file, name, made)) return refused;
    const fileread input = readfile(file);
    if (!input.error.empty()) {
        say(i18n::format(_("cannot read %s: %s"), file.c_str(), input.error.c_str()));
        return STATUS_NOINPUT;
    }
    const textimport::conversion text = textimport::convert(input.bytes, request.how);
    if (!text.made) {
        for (const std::string& line : text.messages) say(file + ": " + line);
        // The closing hint names the option that could help: --skip when characters have no GB2312
        // form, --from when the encoding was not found. For other failures the messages above
        // stand alone.
        if (text.missing > 0) {
            say(i18n::format(_("%s: nothing added (--skip drops the characters GB2312 does not have)"), file.c_str()));
        } else if (text.undetected) {
            say(i18n::format(_("%s: nothing added (--from names its encoding)"), file.c_str()));
        }
        return STATUS_DATA;
    }
    if (const int failed = placetext(request, folder, name, text, i18n::format(_("read as %s"), textimport::encodingname(text.read))))
        return failed;
    // The name is entered only after the text is in place, so a FILE that failed does not keep a
    // later one of the same name from being added.
    made.insert(name.file);
    if (text.halfwidth > 0)
        std::printf(_("  %zu half-width letters, digits and signs are kept as they are: the game skips them"
                      " (--fullwidth makes them full-width)\n"),
                    text.halfwidth);
    if (text.skipped > 0) std::printf(_("  %zu characters GB2312 does not have were dropped\n"), text.skipped);
    if (text.invisible > 0)
        std::printf(_("  %zu invisible characters (zero-width spaces, direction marks) were dropped\n"), text.invisible);
    if (name.gbbytes > textimport::NAME_SHOWN)
        std::printf(_("  the game's list shows the first %zu bytes of the name's %zu\n"), textimport::NAME_SHOWN,
                    name.gbbytes);
    return 0;
}

int addweak(const addrequest& request, int folder);

int add(const addrequest& request) {
    if (request.weak && !request.files.empty()) {
        say(_("--weak makes its text from the history and takes no FILE"));
        return STATUS_USAGE;
    }
    if (!request.weak && request.files.empty()) {
        say(_("add needs a FILE (try --help)"));
        return STATUS_USAGE;
    }
    if (request.named && request.files.size() > 1) {
        say(i18n::format(_("--name names one FILE, not %zu"), request.files.size()));
        return STATUS_USAGE;
    }
    // The folder stays open for the whole command, and names are checked and texts written
    // relative to this descriptor. Both therefore concern the same folder even if its path is
    // renamed or replaced meanwhile.
    const int folder = open(request.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        say(i18n::format(_("cannot open the play folder %s: %s"), request.folder.c_str(), reason(errno).c_str()));
        return STATUS_CANTCREATE;
    }
    int status = 0;
    if (request.weak) {
        status = addweak(request, folder);
    } else {
        std::set<std::string> made;
        for (const std::string& file : request.files) {
            const int one = addone(request, folder, file, made);
            // One bad FILE does not stop the others, and the first failure gives the exit status:
            // results of 0, 66 and 65 return 66.
            if (status == 0) status = one;
        }
    }
    close(folder);
    return status;
}

std::string wholefile(const std::filesystem::path& path) {
    const fileread r = readfile(path.string());
    return r.bytes;
}

// The texts the game lists, in its order: plain files "*.qv" (in any case), not hidden, whose
// GB2312 names fit the game's 80 bytes, sorted by those names.
struct gametext {
    // `host` is the name on disk, used to open the file; `gb` is what listedname made of it, used
    // for the order. `gbnamed` is false when the name on disk has no GB2312 form, which list()
    // notes as garbled.
    std::string gb, host;
    bool gbnamed;
};
std::vector<gametext> gametexts(const std::string& folder, std::error_code& ec) {
    std::vector<gametext> texts;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string host = it->path().filename().string();
        // Kept apart from `ec`, which ends the loop and is the caller's sign that the folder could
        // not be read. A single entry that cannot be examined is just left out.
        std::error_code sec;
        const std::optional<std::string> name = textimport::listedname(host);
        if (!name || !std::filesystem::is_regular_file(it->path(), sec)) continue;
        texts.push_back({*name, host, codec::utf8togb(host).has_value()});
    }
    // std::string compares bytes as unsigned values, so GB2312 bytes, 0xA1 and up, sort after
    // ASCII. The order matters beyond looks: list() takes the position in it to tell which texts
    // lie past the game's first hundred.
    std::sort(texts.begin(), texts.end(), [](const gametext& a, const gametext& b) { return a.gb < b.gb; });
    return texts;
}

int list(const std::string& folder, const std::string& shipped) {
    std::error_code ec;
    const std::vector<gametext> texts = gametexts(folder, ec);
    if (ec) {
        say(i18n::format(_("cannot read the play folder %s: %s"), folder.c_str(), ec.message().c_str()));
        return STATUS_NOINPUT;
    }
    size_t fromshipped = 0, changed = 0;
    if (!texts.empty())
        std::printf("%s  %s  %s\n", padded(_("characters"), 10, true).c_str(), padded(_("kind"), 8, false).c_str(), _("text"));
    for (size_t i = 0; i < texts.size(); ++i) {
        const gametext& e = texts[i];
        const std::string bytes = wholefile(std::filesystem::path(folder) / e.host);
        const auto copy = std::filesystem::path(shipped) / e.host;
        std::error_code sec;
        const char* kind = _("own");
        // A text counts as shipped when the shipped folder has an ordinary file of the same name;
        // its bytes then tell whether it was changed. Without a shipped folder all texts are the
        // player's own.
        if (!shipped.empty() && std::filesystem::is_regular_file(copy, sec)) {
            ++fromshipped;
            kind = _("shipped");
            // A changed text is counted in fromshipped as well, so the player's own are the total
            // less fromshipped: of 12 texts, 10 shipped with 2 of them changed leave 2.
            if (wholefile(copy) != bytes) kind = _("changed"), ++changed;
        }
        const size_t characters = textimport::modelcharacters(bytes);
        std::string notes;
        if (characters == 0) notes += _("  (no model text: the game cannot use it)");
        if (!e.gbnamed) notes += _("  (its name is not GB2312: the game lists it garbled)");
        // i counts from 0, so the note begins with the 101st text.
        if (i >= GAME_TEXTS) notes += _("  (past the game's first 100: not listed)");
        const std::string shown = e.host.substr(0, e.host.size() - 3);
        std::printf("%10zu  %s  %s%s\n", characters, padded(kind, 8, false).c_str(), shown.c_str(), notes.c_str());
    }
    if (texts.empty()) {
        std::printf(_("no practice text in %s\n"), folder.c_str());
    } else {
        std::printf(ngettext("%zu text in %s: %zu shipped (%zu changed), %zu of your own\n",
                             "%zu texts in %s: %zu shipped (%zu changed), %zu of your own\n", texts.size()),
                    texts.size(), folder.c_str(), fromshipped, changed, texts.size() - fromshipped);
    }
    return 0;
}

// ---- the history ----------------------------------------------------------------------------

// The history's bytes, read without ever waiting on the file: the open cannot block, and
// anything but an ordinary file (a FIFO, a device, a folder, or a link to one) is refused on
// the open descriptor, so that nothing can be swapped in between.
struct historyfile {
    // A history that does not exist yet is an ordinary state and is kept apart from `error`, so
    // that showhistory can explain it and the status stays 0.
    bool missing = false;
    std::string bytes, error;
};

historyfile readhistoryfile(const std::string& path) {
    historyfile h;
    // Without O_NONBLOCK, opening a FIFO for reading would wait until something opened it for
    // writing. O_NOCTTY keeps a terminal opened here from becoming the process's controlling
    // terminal.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            h.missing = true;
        } else {
            h.error = errno == ENXIO ? _("it is not an ordinary file") : reason(errno);
        }
        return h;
    }
    struct stat st {};
    // Fetched so that O_NONBLOCK alone can be taken off again, the other flags staying as they
    // are. That is done once fstat has shown an ordinary file, and the reads after it are plain
    // ones.
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0) {
        h.error = reason(errno);
    } else if (!S_ISREG(st.st_mode)) {
        h.error = S_ISDIR(st.st_mode)    ? _("it is a folder")
                  : S_ISFIFO(st.st_mode) ? _("it is a FIFO, not an ordinary file")
                                         : _("it is a device or socket, not an ordinary file");
    } else if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        h.error = reason(errno);
    } else {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 && h.bytes.size() <= HISTORY_LIMIT) h.bytes.append(buffer, size_t(n));
        if (n < 0) h.error = reason(errno);
        // As in readfile, the count of bytes read decides, and a history over the limit is refused
        // as a whole rather than shown in part.
        if (h.bytes.size() > HISTORY_LIMIT) h.error = i18n::format(_("it is larger than %zu MiB"), HISTORY_LIMIT >> 20);
    }
    close(fd);
    return h;
}

// The play folder's runs, each skipped line said on stderr. Status 0 with no runs when there
// is no history; another status when it cannot be read.
struct loadedhistory {
    int status = 0;
    bool missing = false;
    std::string path;
    // Owns the runs. The lists made by bystart and latest point into this vector, so the
    // loadedhistory has to live as long as they are used.
    std::vector<history::run> runs;
};

loadedhistory loadhistory(const std::string& folder) {
    loadedhistory l;
    l.path = (std::filesystem::path(folder) / HISTORY).string();
    const historyfile file = readhistoryfile(l.path);
    if (!file.error.empty()) {
        say(i18n::format(_("cannot read the history %s: %s"), l.path.c_str(), file.error.c_str()));
        l.status = STATUS_NOINPUT;
        return l;
    }
    l.missing = file.missing;
    // A missing history arrives here as no bytes, which gives no runs and no warnings, so it needs
    // no path of its own.
    history::reading r = history::readhistory(file.bytes);
    // TRANSLATORS: the history file, and what is wrong with a line of it.
    for (const std::string& warning : r.warnings) say(i18n::format(_("%s, %s"), l.path.c_str(), warning.c_str()));
    l.runs = std::move(r.runs);
    return l;
}

// Columns of the terminal: $COLUMNS, or the width of the terminal standard output is, or 80.
size_t terminalwidth() {
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end;
        const unsigned long n = std::strtoul(columns, &end, 10);
        // The whole value must be a number from 1 to 9999: "120" is used, while "", "0", "120x"
        // and "99999" fall through to the terminal. strtoul turns "-5" into a huge number, which
        // the upper bound refuses.
        if (*columns && !*end && n > 0 && n < 10000) return n;
    }
    struct winsize size {};
    // When the output goes to a pipe or a file there is no terminal to ask, and the width is 80.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// Writes the picture: a file made or truncated, never waiting on a FIFO without a reader.
std::string writepicture(const std::string& path, const std::string& bytes) {
    // O_TRUNC is left out on purpose of the flags: what was opened is examined first and emptied
    // below only if it is an ordinary file. A FIFO that has a reader can thus take the picture
    // too. ENXIO is how a FIFO without a reader answers this kind of open.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == ENXIO ? _("it is a FIFO that nothing reads") : reason(errno);
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    int error = 0;
    // Writing goes back to blocking here. writeall takes EAGAIN for a failure, so with the flag
    // left on a slow reader of a FIFO would break off the picture.
    if (fstat(fd, &st) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
    } else if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (error == 0) error = writeall(fd, bytes);
    if (close(fd) != 0 && error == 0) error = errno;
    return error == 0 ? "" : reason(error);
}

// `plotted` and `texted` say that the option was given, whatever its value: "--text=" asks for a
// text with an empty name, not for all the runs.
struct historyrequest {
    std::string folder;
    bool all = false, csv = false, last = false;
    std::string plot, text;
    bool plotted = false, texted = false;
};

int showhistory(const historyrequest& request) {
    // These four choose what is put out, so two of them contradict each other. --text is not
    // counted, as it narrows the runs for all of them.
    if (int(request.all) + int(request.csv) + int(request.last) + int(request.plotted) > 1) {
        say(_("--all, --csv, --last and --plot go one at a time"));
        return STATUS_USAGE;
    }
    std::optional<history::picture> kind;
    // Checked before the history is read, so that a wrong ending is reported at once. It also
    // ensures that `kind` holds a value when the drawing below uses it.
    if (request.plotted && !(kind = history::picturekind(request.plot))) {
        say(i18n::format(_("--plot %s: the picture's name must end in .png or .svg"), request.plot.c_str()));
        return STATUS_USAGE;
    }
    const loadedhistory loaded = loadhistory(request.folder);
    if (loaded.status != 0) return loaded.status;
    // Pointers into loaded.runs, sorted by start; `loaded` stays unchanged until the function
    // returns. --csv and --last go back to loaded.runs itself, because they need the file's order.
    std::vector<const history::run*> runs = history::bystart(loaded.runs);
    if (request.texted)
        std::erase_if(runs, [&](const history::run* r) { return !history::oftext(*r, request.text); });

    // Comes before the test for no runs: CSV without runs is still valid output, the header alone,
    // and a program reading it gets no sentence in its place.
    if (request.csv) {
        // The runs as the file holds them, less its skipped lines.
        std::vector<const history::run*> inorder;
        for (const history::run& r : loaded.runs)
            if (!request.texted || history::oftext(r, request.text)) inorder.push_back(&r);
        const std::string csv = history::writecsv(inorder);
        std::fwrite(csv.data(), 1, csv.size(), stdout);
        return 0;
    }
    if (runs.empty()) {
        const std::string text = history::shown(request.text);
        if (loaded.missing && request.texted) {
            std::printf(_("no runs of %s in the play folder %s: it has no history (the game writes %s there after each test)\n"),
                        text.c_str(), request.folder.c_str(), HISTORY);
        } else if (loaded.missing) {
            std::printf(_("no runs yet in the play folder %s: it has no history (the game writes %s there after each test)\n"),
                        request.folder.c_str(), HISTORY);
        } else if (request.texted) {
            std::printf(_("no runs of %s in the history %s\n"), text.c_str(), loaded.path.c_str());
        } else {
            std::printf(_("no runs yet in the history %s\n"), loaded.path.c_str());
        }
        // Having no runs is a fair answer to a report, with status 0. --last and --plot were asked
        // for one particular thing that cannot be given, so they fail.
        return request.last || request.plotted ? STATUS_NOINPUT : 0;
    }
    if (request.last) {
        // The last in the file, not the one that began last: with two games open, a long run begun
        // at 10:00 may be recorded after a short one begun at 10:05. The filter is the one used
        // for `runs`, which is not empty here, so a run is found.
        const history::run* last = nullptr;
        for (const history::run& r : loaded.runs)
            if (!request.texted || history::oftext(r, request.text)) last = &r;
        std::printf("%s\n", history::shareline(*last).c_str());
        return 0;
    }
    if (request.plotted) {
        const history::drawing drawn = history::plot(
            runs, *kind, request.texted ? "《" + history::shown(request.text) + "》" : "全部文章");
        // A warning does not stop the picture, which is still written; an error does, before the
        // target file is opened.
        if (!drawn.warning.empty()) say(drawn.warning);
        if (!drawn.error.empty()) {
            say(i18n::format(_("cannot draw the history: %s"), drawn.error.c_str()));
            return STATUS_CANTCREATE;
        }
        if (const std::string error = writepicture(request.plot, drawn.bytes); !error.empty()) {
            say(i18n::format(_("cannot write the picture %s: %s"), request.plot.c_str(), error.c_str()));
            return STATUS_CANTCREATE;
        }
        std::printf(ngettext("drew %zu run into %s\n", "drew %zu runs into %s\n", runs.size()), runs.size(), request.plot.c_str());
        return 0;
    }
    // 0 asks report for all the runs.
    const std::string report = history::report(runs, request.all ? 0 : history::LATEST_SHOWN, terminalwidth());
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}

// The practice texts to take sentences from, in UTF-8: the shipped ones and the player's own,
// but not the text about to be replaced.
std::vector<std::string> sourcetexts(const addrequest& request, const std::string& leaveout) {
    std::vector<std::string> texts;
    for (const std::string& folder : {request.shipped, request.folder}) {
        // --shipped may be left out, and then the play folder is the one source.
        if (folder.empty()) continue;
        std::error_code ec;
        for (const gametext& t : gametexts(folder, ec)) {
            // Sentences from the text being replaced would feed the new one with its own earlier
            // choice. The name is compared in the play folder alone, so a shipped text of that
            // name still serves when the folders differ.
            if (folder == request.folder && t.host == leaveout) continue;
            const fileread file = readfile((std::filesystem::path(folder) / t.host).string());
            std::optional<std::string> utf8 = textimport::practiceutf8(file.bytes);
            // A text that cannot be read or turned into UTF-8 is passed over without a message;
            // the sentences then come from the others.
            if (!file.error.empty() || !utf8) continue;
            texts.push_back(std::move(*utf8));
        }
    }
    return texts;
}

int addweak(const addrequest& request, int folder) {
    const textimport::textname name = textimport::nametext(request.named ? request.name : std::string(history::WEAK_NAME));
    // The name is tested first, so a refusal comes before the history and the texts are read.
    // There are no other FILEs in this command, hence the empty set, and "--weak" stands where
    // messages otherwise name the FILE.
    if (const int refused = checkname(request, folder, "--weak", name, {})) return refused;
    const loadedhistory loaded = loadhistory(request.folder);
    if (loaded.status != 0) return loaded.status;
    const std::vector<const history::run*> runs = history::latest(loaded.runs, history::WEAK_RUNS);
    const std::vector<history::missedcount> missed = history::mostmissed(runs);
    // Counts different characters, not mistakes: one character missed fifty times is still one of
    // the 20 needed. Both numbers go into the message, so the player sees how far off the text is.
    if (missed.size() < history::WEAK_FEWEST) {
        say(i18n::format(runs.size() == 1 ? _("--weak: %zu different characters missed in the last %zu run, and a text of "
                                              "them needs %zu: nothing added (a few more tests will give them)")
                                          : _("--weak: %zu different characters missed in the last %zu runs, and a text of "
                                              "them needs %zu: nothing added (a few more tests will give them)"),
                         missed.size(), runs.size(), history::WEAK_FEWEST));
        return STATUS_DATA;
    }
    const history::weak made = history::weaktext(missed, sourcetexts(request, name.file), history::WEAK_LENGTH);
    // The encoding is named because weaktext makes UTF-8. request.how is not passed on, so
    // --fullwidth, --skip and --from change nothing in a text made with --weak.
    const textimport::conversion text = textimport::convert(made.text, {.from = textimport::source::utf8});
    if (!text.made) {
        say(_("--weak: the texts hold too little of the characters missed: nothing added"));
        return STATUS_DATA;
    }
    const std::string from = i18n::format(runs.size() == 1 ? _("for the %zu characters missed in the last %zu run")
                                                           : _("for the %zu characters missed in the last %zu runs"),
                                          missed.size(), runs.size());
    if (const int failed = placetext(request, folder, name, text, from)) return failed;
    // The names are worked out from the text as made, so "times in the text" is what weaktext
    // counted. They are printed after placetext has succeeded, beneath its "added" line.
    const history::weaknames named = history::weaknamed(missed, made);
    std::printf(_("  the most missed, times missed/times in the text: %s\n"), named.most.c_str());
    if (named.absents > 0)
        std::printf(named.absents == 1 ? _("  %zu of them is in none of the texts: %s\n")
                                       : _("  %zu of them are in none of the texts: %s\n"),
                    named.absents, named.absent.c_str());
    return 0;
}

// The value of an option given as "--option VALUE" or "--option=VALUE".
bool optionvalue(const std::vector<std::string>& args, size_t& i, const std::string& option, std::string& value) {
    // Moves i on to the value, so the caller's loop does not take it for an argument of its own.
    // The value is taken as it stands, even with a dash in front.
    if (args[i] == option) {
        if (i + 1 == args.size()) {
            say(i18n::format(_("%s needs a value"), option.c_str()));
            std::exit(STATUS_USAGE);
        }
        value = args[++i];
        return true;
    }
    // The "=" belongs to the prefix looked for, so "--textual" is not taken for --text. What
    // follows the first "=" is the value: "--text=a=b" gives "a=b", and "--text=" an empty one.
    if (args[i].rfind(option + "=", 0) == 0) {
        value = args[i].substr(option.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything is printed, as the messages below are looked up in the language set
    // here.
    i18n::start();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(_(USAGE), stderr);
        return STATUS_USAGE;
    }
    if (args[0] == "-h" || args[0] == "--help") {
        std::fputs(_(USAGE), stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("velmorin-text %s\n", VELMORIN_VERSION);
        return 0;
    }
    const std::string command = args[0];
    // The command is checked before the options, because which options are known depends on it.
    if (command != "add" && command != "list" && command != "history") {
        say(i18n::format(_("unknown command %s (try --help)"), command.c_str()));
        return STATUS_USAGE;
    }
    addrequest request;
    historyrequest shown;
    std::string from;
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            // Collected for all three commands; list and history refuse them after the loop. A
            // lone "-" is taken as a file name, not as standard input, and after "--" so is
            // everything else.
            request.files.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            std::fputs(_(USAGE), stdout);
            return 0;
        } else if (optionvalue(args, i, "--folder", request.folder) || optionvalue(args, i, "--shipped", request.shipped)) {
        } else if (command == "add" && optionvalue(args, i, "--name", request.name)) {
            // optionvalue has already stored the value. In these branches the command is tested
            // first, so that "--name" given to list is not consumed with its value but reaches the
            // unknown-option message. --folder and --shipped are taken for all commands and need
            // no flag, hence their empty branch.
            request.named = true;
        } else if (command == "add" && optionvalue(args, i, "--from", from)) {
            const auto source = textimport::sourcenamed(from);
            if (!source) {
                say(i18n::format(_("unknown encoding %s for --from (utf-8, utf-16, utf-16le, utf-16be, gb18030, gbk, gb2312)"), from.c_str()));
                return STATUS_USAGE;
            }
            request.how.from = *source;
        } else if (command == "add" && a == "--force") {
            request.force = true;
        } else if (command == "add" && a == "--fullwidth") {
            request.how.fullwidth = true;
        } else if (command == "add" && a == "--skip") {
            request.how.skip = true;
        } else if (command == "add" && a == "--weak") {
            request.weak = true;
        } else if (command == "history" && a == "--all") {
            shown.all = true;
        } else if (command == "history" && a == "--csv") {
            shown.csv = true;
        } else if (command == "history" && a == "--last") {
            shown.last = true;
        } else if (command == "history" && optionvalue(args, i, "--plot", shown.plot)) {
            shown.plotted = true;
        } else if (command == "history" && optionvalue(args, i, "--text", shown.text)) {
            shown.texted = true;
        } else {
            say(i18n::format(_("unknown option %s for %s (try --help)"), a.c_str(), command.c_str()));
            return STATUS_USAGE;
        }
    }
    // Tested after the loop, so that --help after a command works without a folder.
    if (request.folder.empty()) {
        say(i18n::format(_("%s needs the play folder (--folder)"), command.c_str()));
        return STATUS_USAGE;
    }
    if (command != "add" && !request.files.empty()) {
        say(i18n::format(_("%s takes no FILE"), command.c_str()));
        return STATUS_USAGE;
    }
    if (command == "list") return list(request.folder, request.shipped);
    if (command == "history") {
        // --folder is stored in the add request whatever the command, so the history request gets
        // its copy here.
        shown.folder = request.folder;
        return showhistory(shown);
    }
    return add(request);
}
