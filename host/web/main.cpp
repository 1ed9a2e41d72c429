// velmorin-uc and velmorin-hz in the browser: the play folder made ready, the program run on
// the browser host, and the functions the page calls.
#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "host/core/wholefile.h"
#include "host/web/webhost.h"
#include "i18n/i18n.h"
#include "shell/entry.h"
#include "textimport/textimport.h"

namespace {

namespace fs = std::filesystem;
using host::web::webhost;

const fs::path PLAY = "/play";        // the play folder, in the browser's storage
const fs::path SHIPPED = "/shipped";  // the texts and pictures that come with the page
const fs::path UNIFONT = "/system/unifont.hex";  // the Chinese system's glyphs (velmorin-uc)

webhost* current = nullptr;
std::string buffer;   // what the page hands over: key codes, text, a file's bytes
std::string message;  // what the page reads back

EM_JS(void, pageended, (int status), { Module.velmorinEnded(status); });
EM_JS(bool, pagestorage, (), { return Module.velmorinStorage; });

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* vm_buffer(int size) {
    buffer.assign(size_t(size), '\0');
    return buffer.data();
}
EMSCRIPTEN_KEEPALIVE const char* vm_message() { return message.c_str(); }

// 1 when the page should keep the key from the browser.
EMSCRIPTEN_KEEPALIVE int vm_key(int symbol, int flags, int down) {
    return current && current->key(buffer.c_str(), char32_t(symbol), unsigned(flags), down != 0);
}
// A key that the browser's input method takes while it composes, which vm_key never sees.
EMSCRIPTEN_KEEPALIVE void vm_press(int flags) {
    if (current) current->press(buffer.c_str(), unsigned(flags));
}
EMSCRIPTEN_KEEPALIVE void vm_text() {
    if (current) current->text(buffer.c_str());
}
EMSCRIPTEN_KEEPALIVE void vm_composition(int composing) {
    if (!current) return;
    if (composing)
        current->compositionstart();
    else
        current->compositionend();
}
EMSCRIPTEN_KEEPALIVE void vm_mouse(int x, int y, int buttons) {
    if (current) current->mouse(x, y, uint16_t(buttons));
}
EMSCRIPTEN_KEEPALIVE void vm_saved(int ok) {
    if (current) current->saved(ok != 0);
}
// The buffer's bytes as the catalog of the page's language (a .mo file), none for English.
EMSCRIPTEN_KEEPALIVE void vm_catalog() { i18n::usecatalog(buffer); }

// 0 saved, 1 saving, 2 the last save failed, 3 no storage.
EMSCRIPTEN_KEEPALIVE int vm_storage() { return current ? int(current->storage()) : 3; }

// The buffer's bytes as a practice text of the player's own, named after `name` (in the
// buffer after the bytes, `namestart` on); 1 when it was added. The message says what happened.
EMSCRIPTEN_KEEPALIVE int vm_addtext(int namestart, int flags) {
    const std::string_view bytes(buffer.data(), size_t(namestart));
    const std::string name = buffer.substr(size_t(namestart));
    const textimport::textname named = textimport::nametext(name);
    if (!named.refusal.empty()) {
        message = named.refusal;
        return 0;
    }
    textimport::options how;
    how.skip = flags & 1;
    how.fullwidth = flags & 2;
    const textimport::conversion made = textimport::convert(bytes, how);
    if (!made.made) {
        message.clear();
        for (const std::string& line : made.messages) message += line + "\n";
        return 0;
    }
    const fs::path target = PLAY / named.file;
    std::error_code ec;
    if (fs::exists(target, ec)) {
        message = i18n::format(_("there is a text %s already"), named.file.c_str());
        return 0;
    }
    if (!host::writewhole(target, made.text)) {
        message = i18n::format(_("cannot write %s into the play folder"), named.file.c_str());
        return 0;
    }
    const std::string read = i18n::format(_("read as %s"), textimport::encodingname(made.read));
    message = i18n::format(_("added %s: %zu characters, %s"), named.file.c_str(), made.characters, read.c_str());
    if (made.skipped) message += i18n::format(_(", %zu characters GB2312 lacks dropped"), made.skipped);
    if (current) current->filechanged(named.file, {});
    return 1;
}

// The buffer's bytes as a practice text as the game reads it (GB2312): its text in UTF-8 in the
// message, or 0 when it is none.
EMSCRIPTEN_KEEPALIVE int vm_practicetext() {
    std::optional<std::string> utf8 = textimport::practiceutf8(buffer);
    message = utf8 ? std::move(*utf8) : std::string();
    return utf8.has_value();
}

// The buffer's UTF-8 as a practice text made on the page (the history's text of weak
// characters), as "velmorin add" makes it, named after `name` (in the buffer after the text,
// `namestart` on): the characters it holds, or -1 when there is a text of that name and
// `replace` is 0, -2 when it makes no practice text, -3 when it cannot be written.
EMSCRIPTEN_KEEPALIVE int vm_addmade(int namestart, int replace) {
    const textimport::textname named = textimport::nametext(buffer.substr(size_t(namestart)));
    if (!named.refusal.empty()) return -3;
    const fs::path target = PLAY / named.file;
    std::error_code ec;
    if (!replace && fs::exists(target, ec)) return -1;
    const textimport::conversion made =
        textimport::convert(std::string_view(buffer).substr(0, size_t(namestart)), {.from = textimport::source::utf8});
    if (!made.made) return -2;
    if (!host::writewhole(target, made.text)) return -3;
    if (current) current->filechanged(named.file, {});
    return int(made.characters);
}

// The buffer's bytes as the records file, once checked; 1 when they were put back.
EMSCRIPTEN_KEEPALIVE int vm_putrecords() {
    message = host::web::recordsrefusal(buffer);
    if (!message.empty()) {
        message = i18n::format(_("not a records file: %s"), message.c_str());
        return 0;
    }
    if (!host::writewhole(PLAY / "test.dat", buffer)) {
        message = i18n::format(_("cannot write %s into the play folder"), "test.dat");
        return 0;
    }
    message = _("the records are back");
    if (current) current->filechanged("test.dat", {});
    return 1;
}

}  // extern "C"

namespace {

// The play folder filled and the PC powered on, apart from main, so that nothing of main's
// needs cleaning up around the run: the call the program waits in then goes straight to it,
// not out through JavaScript and back at every wait.
void poweron() {
    std::vector<std::string> failed;
    host::web::fillfolder(SHIPPED, PLAY, failed);
    for (const std::string& name : failed) std::fprintf(stderr, "velmorin: cannot copy %s\n", name.c_str());
    static webhost page(pagestorage());
    current = &page;
    pc::poweronsettings settings;
    settings.directory = PLAY.string();
    settings.unifont = UNIFONT.string();
    settings.method = pc::textsource::browser;
    pc::poweron(page, settings);
}

}  // namespace

int main() {
    poweron();
    const int status = pc::run(velmorin);
    pageended(status);
    return status;
}
