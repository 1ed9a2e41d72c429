// The input method on librime, loaded and started on first need from data compiled at build
// time.
#include "host/ime/ime.h"
#include "i18n/i18n.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <rime_api.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace ime {

struct Engine {
    std::string shareddir, userdir;
    enum { idle, running, failed } state = idle;
    std::string failure;
    RimeSessionId session = 0;
    Schema schema = Schema::pinyin;
    bool learns = false;
    int lockfd = -1;
    std::string committed;
};

namespace {

RimeApi* rimeapi_ = nullptr;
RimeApi* rimeapi() { return rimeapi_; }

// librime is opened on first start rather than linked, so that while the method is off the
// game neither loads it nor needs it installed. Once loaded it stays.
constexpr const char* LIBRARY = "librime.so.1";  // librime1's soname

std::string loadrime() {
    if (rimeapi_) return "";
    void* library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return dlerror();
    auto get = reinterpret_cast<RimeApi* (*)()>(dlsym(library, "rime_get_api"));
    if (get) rimeapi_ = get();
    if (!rimeapi_) return i18n::format(_("%s has no rime_get_api"), LIBRARY);
    return "";
}

// A librime record, zeroed, with its size set, as RIME_STRUCT makes it in C.
template <typename T>
T rimestruct() {
    T record{};
    RIME_STRUCT_INIT(T, record);
    return record;
}

// librime is one per process.
Engine* runningengine = nullptr;

// The compiled files and their sizes, as the build listed them: librime would crash on a
// file cut short as it maps it. Empty when they are all there.
std::string checkdata(const std::string& dir) {
    namespace fs = std::filesystem;
    std::ifstream list(fs::path(dir) / "datafiles.txt");
    if (!list) return i18n::format(_("its data folder %s has no datafiles.txt"), dir.c_str());
    int files = 0;
    std::string name;
    for (std::uintmax_t size; list >> name >> size; ++files) {
        std::error_code error;
        std::uintmax_t actual = fs::file_size(fs::path(dir) / name, error);
        if (error) return i18n::format(_("its data folder %s has no %s"), dir.c_str(), name.c_str());
        if (actual != size) return i18n::format(_("%s in %s is damaged"), name.c_str(), dir.c_str());
    }
    if (files == 0) return i18n::format(_("datafiles.txt in %s lists no files"), dir.c_str());
    return "";
}

// The guest schemas are the same without a learning database, for a second instance.
const char* schemaid(Schema schema, bool learns) {
    if (schema == Schema::wubi86) return learns ? "wubi86" : "wubi86_guest";
    return learns ? "pinyin_simp" : "pinyin_guest";
}

bool fail(Engine* e, const std::string& why) {
    e->state = Engine::failed;
    e->failure = i18n::format(_("input method off: %s"), why.c_str());
    return false;
}

// The learning database may have one writer: an instance that cannot lock the user folder
// runs without it, so that librime never opens (or tries to repair) a database in use.
bool lockuserfolder(Engine* e) {
    std::error_code error;
    std::filesystem::create_directories(e->userdir, error);
    std::string lockfile = (std::filesystem::path(e->userdir) / "ime.lock").string();
    e->lockfd = open(lockfile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (e->lockfd < 0) return false;
    if (flock(e->lockfd, LOCK_EX | LOCK_NB) == 0) return true;
    close(e->lockfd);
    e->lockfd = -1;
    return false;
}

// Both schemas offer candidates for "a": a schema that does not has not loaded.
bool answers(Engine* e) {
    rimeapi()->process_key(e->session, 'a', 0);
    auto context = rimestruct<RimeContext>();
    bool answered = rimeapi()->get_context(e->session, &context) && context.menu.num_candidates > 0;
    rimeapi()->free_context(&context);
    rimeapi()->clear_composition(e->session);
    return answered;
}

bool applyschema(Engine* e) {
    const char* id = schemaid(e->schema, e->learns);
    char current[64] = "";
    if (!rimeapi()->select_schema(e->session, id) ||
        !rimeapi()->get_current_schema(e->session, current, sizeof current) ||
        std::string(current) != id || !answers(e))
        return fail(e, i18n::format(_("schema %s does not work from %s"), id, e->shareddir.c_str()));
    return true;
}

void stop(Engine* e) {
    if (e->session) rimeapi()->destroy_session(e->session);
    rimeapi()->finalize();
    e->session = 0;
    runningengine = nullptr;
    if (e->lockfd >= 0) close(e->lockfd);
    e->lockfd = -1;
}

bool start(Engine* e) {
    if (e->state == Engine::running) return true;
    if (e->state == Engine::failed) return false;
    if (runningengine) return fail(e, _("another one already runs in this process"));
    if (std::string why = checkdata(e->shareddir); !why.empty()) return fail(e, why);
    if (std::string why = loadrime(); !why.empty()) return fail(e, i18n::format(_("cannot load librime: %s"), why.c_str()));
    e->learns = lockuserfolder(e);

    auto traits = rimestruct<RimeTraits>();
    traits.shared_data_dir = e->shareddir.c_str();
    traits.user_data_dir = e->userdir.c_str();
    // The compiled data is the shared folder itself: no deployment at run time.
    traits.prebuilt_data_dir = e->shareddir.c_str();
    traits.staging_dir = e->shareddir.c_str();
    traits.distribution_name = "Velmorin";
    traits.distribution_code_name = "velmorin";
    traits.distribution_version = "1";
    traits.app_name = "rime.velmorin";
    traits.min_log_level = 2;  // errors only, on standard error
    traits.log_dir = "";
    static bool setup = false;  // logging can be set up once per process
    if (!setup) rimeapi()->setup(&traits);
    setup = true;
    rimeapi()->initialize(&traits);
    runningengine = e;
    e->session = rimeapi()->create_session();
    if (!e->session) {
        stop(e);
        return fail(e, _("librime could not open a session"));
    }
    if (!applyschema(e)) {
        stop(e);
        return false;
    }
    e->state = Engine::running;
    return true;
}

Engine* create(const std::string& shareddir, const std::string& userdir) {
    Engine* e = new Engine;
    e->shareddir = shareddir;
    e->userdir = userdir;
    return e;
}

void destroy(Engine* e) {
    if (e->state == Engine::running) stop(e);
    delete e;
}

const std::string& failure(const Engine* e) { return e->failure; }

bool learns(Engine* e) { return start(e) && e->learns; }

bool selectschema(Engine* e, Schema schema) {
    e->schema = schema;
    if (e->state != Engine::running) return start(e);
    if (!applyschema(e)) {
        stop(e);
        return false;
    }
    return true;
}

void collectcommit(Engine* e) {
    auto commit = rimestruct<RimeCommit>();
    if (rimeapi()->get_commit(e->session, &commit)) {
        if (commit.text) e->committed += commit.text;
        rimeapi()->free_commit(&commit);
    }
}

bool processkey(Engine* e, std::uint32_t code) {
    if (!start(e)) return false;
    constexpr int RELEASE = 1 << 30;  // librime's kReleaseMask
    bool taken;
    if (code == key::shift) {
        // librime toggles on the release of a Shift pressed alone.
        rimeapi()->process_key(e->session, code, 0);
        rimeapi()->process_key(e->session, code, RELEASE);
        taken = true;
    } else {
        taken = rimeapi()->process_key(e->session, code, 0);
    }
    collectcommit(e);
    return taken;
}

Bar bar(Engine* e) {
    Bar b;
    if (!start(e)) return b;
    auto status = rimestruct<RimeStatus>();
    if (rimeapi()->get_status(e->session, &status)) {
        if (status.schema_name) b.method = status.schema_name;
        b.chinese = !status.is_ascii_mode;
        rimeapi()->free_status(&status);
    }
    auto context = rimestruct<RimeContext>();
    if (rimeapi()->get_context(e->session, &context)) {
        if (context.composition.preedit) b.preedit = context.composition.preedit;
        const RimeMenu& menu = context.menu;
        for (int i = 0; i < menu.num_candidates; ++i) {
            const RimeCandidate& c = menu.candidates[i];
            b.candidates.push_back({c.text ? c.text : "", c.comment ? c.comment : ""});
        }
        b.highlighted = menu.highlighted_candidate_index;
        b.page = menu.page_no;
        b.morepages = menu.num_candidates > 0 && !menu.is_last_page;
        rimeapi()->free_context(&context);
    }
    return b;
}

std::string takecommit(Engine* e) {
    std::string text;
    text.swap(e->committed);
    return text;
}

Library library() {
    Library l{LIBRARY, "", loadrime()};
    if (l.failure.empty() && RIME_API_AVAILABLE(rimeapi(), get_version)) l.version = rimeapi()->get_version();
    return l;
}

}  // namespace

const Api& rime() {
    static const Api api{2, create, destroy, start, failure, learns, selectschema, processkey, bar,
                         takecommit, library};
    return api;
}

}  // namespace ime
