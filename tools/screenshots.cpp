// The guide's screenshots: velmorin-hz on the headless host in three scripted scenes (the
// main screen, a test in progress, the leaderboard after a ten-minute run that earns a place),
// each written as a PNG of the real screen.
// usage: screenshots DATA_DIR BUILT_DATA_DIR OUT_DIR
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "records/records.h"
#include "shell/shell.h"
#include "tests/support/png.h"
#include "toolkit/gbtext.h"
#include "typing/typing.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MS = 1000, S = 1'000'000;

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void copytext(const char* text, size_t room, char* field) {
    for (size_t k = 0; k + 1 < room && text[k]; ++k) field[k] = text[k];
}

// Three earlier players, so that every row of the leaderboard has a name of its own.
std::string oldrecords() {
    static constexpr auto RED = gb("小红"), QIANG = gb("阿强"), NONAME = gb("佚名");
    const char* names[3] = {RED, QIANG, NONAME};
    const uint16_t speeds[3] = {52, 38, 30};
    const char* dates[3] = {"26.11.03", "26.12.01", "98.08.08"};
    hiscorerecord table{};
    for (int k = 0; k < 3; ++k) {
        copytext(names[k], 9, table.names[k]);
        table.speeds[k] = speeds[k];
        copytext(dates[k], 9, table.dates[k]);
    }
    return std::string(reinterpret_cast<const char*>(&table), sizeof table);
}

// The model text of every shipped practice file: its bytes of A0h and above, in file order.
std::vector<std::string> modeltexts(const fs::path& data) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() != ".qv") continue;
        std::string model;
        for (char c : slurp(entry.path()))
            if (static_cast<unsigned char>(c) >= 0xA0) model += c;
        out.push_back(model);
    }
    return out;
}

// The model text of a run from its first row on, found from the fourth line (the one the
// line buffer holds once the run has shown its first four), since lines follow one another
// in the file and wrap at its end. Empty when no text holds that line.
std::string runmodel(const std::vector<std::string>& texts) {
    const std::string fourth(linebuffer, 60);
    for (const auto& text : texts) {
        const std::string twice = text + text;
        const size_t at = twice.find(fourth);
        if (at == std::string::npos || at >= text.size()) continue;
        const size_t first = (at + 3 * text.size() - 180) % text.size();
        std::string model = text.substr(first) + text;
        return model + model;
    }
    return {};
}

// One scene: a fresh PC with its own working directory holding what the launcher puts into
// a new play folder, and the records of three earlier players.
class scene {
public:
    scene(const fs::path& data, const fs::path& built) : texts_(modeltexts(data)) {
        std::string templ = (fs::temp_directory_path() / "velmorin-shots-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a working directory");
        dir_ = templ;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().extension() == ".qv") fs::copy_file(entry.path(), dir_ / entry.path().filename());
        for (const char* name : {"hzk16", "test1.pic", "test2.pic"})
            fs::copy_file(built / name, dir_ / name);
        std::ofstream(dir_ / "test.dat", std::ios::binary) << oldrecords();
        pc::poweron(h, {.directory = dir_.string()});
        resetprogram();
    }
    ~scene() {
        pc::restartdos();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    host::headless h;

    // The screen as a PNG, later in the script.
    void shoot(const fs::path& file) {
        h.after(600 * MS).call([this, file] { shots_.push_back({file, testing_support::savepng(file.string(), {pc::SCREEN_WIDTH, pc::SCREEN_HEIGHT, host::capturergb()})}); });
    }

    // Starts a test on the first text of the list.
    void starttest() {
        h.after(400 * MS).key(host::KEY_ENTER).after(400 * MS).key(host::KEY_ENTER);
        h.after(300 * MS).call([this] { *model_ = runmodel(texts_); });
        testing_ = true;
    }

    // Types `count` characters of the run's model text from character `from` on, one every
    // `gap`; the characters whose numbers are in `wrong` are typed as another character.
    void type(int from, int count, const std::set<int>& wrong, uint64_t gap = 250 * MS) {
        for (int c = from; c < from + count; ++c)
            h.after(gap).call([model = model_, c, miss = wrong.count(c) > 0] {
                if (model->empty()) return;
                const auto byte = [&](size_t k) { return uint8_t((*model)[k]); };
                size_t k = 2 * size_t(c);
                // A wrong entry: the model character five places further on, or the next
                // one that differs.
                if (miss)
                    for (size_t o = k + 10; o + 1 < model->size(); o += 2)
                        if (model->compare(o, 2, *model, k, 2) != 0) {
                            k = o;
                            break;
                        }
                pc::pushkeypair(byte(k), byte(k + 1));
            });
    }

    // The clock moves on by `seconds` while nothing happens, and catches up with them.
    void wait(uint64_t seconds) {
        h.clockjump(seconds * S).after(seconds * S + 5 * S);
    }

    // Esc once the test clock has passed `target` seconds, with a jump of the clock for the
    // last few seconds if it has not: the quit dialog then stops it. Later events are due 20 s
    // on, so a longer jump would overtake them; the scene's waits must come that close.
    void escat(uint16_t target) {
        h.after(10 * MS).call([this, target] {
            const int64_t missing = (int64_t(target) - runstats.elapsed) * int64_t(S) -
                                    int64_t(tickcount) * 54'925 + 500'000;
            if (missing > int64_t(15 * S)) {
                std::fprintf(stderr, "screenshots: the run is %lld s short of %u s\n",
                             static_cast<long long>(missing / int64_t(S)), unsigned(target));
                late_ = true;
            }
            if (missing > 0) h.jump(uint64_t(missing));
            pc::pushkey(host::KEY_ESC);
        });
        h.after(20 * S);
    }

    // Runs the program to its end; true when the script was used up and every shot written.
    bool run() {
        h.after(400 * MS).key(host::KEY_ESC).after(400 * MS).key(host::KEY_TAB);
        h.after(400 * MS).key(host::KEY_ENTER);
        const int status = pc::run(velmorin);
        bool good = status == 0 && h.scriptdone() && !late_;
        if (testing_ && model_->empty()) {
            std::fprintf(stderr, "screenshots: the run's model text is in no shipped text\n");
            good = false;
        }
        if (status != 0) std::fprintf(stderr, "screenshots: the program ended with status %d\n", status);
        if (!h.scriptdone()) std::fprintf(stderr, "screenshots: the program ended before its script\n");
        for (const auto& [file, saved] : shots_) {
            if (!saved) std::fprintf(stderr, "screenshots: cannot write %s\n", file.c_str());
            good = good && saved;
        }
        return good;
    }

private:
    fs::path dir_;
    std::vector<std::string> texts_;
    std::shared_ptr<std::string> model_ = std::make_shared<std::string>();
    std::vector<std::pair<fs::path, bool>> shots_;
    bool testing_ = false;  // a test runs in the scene, whose model text must be found
    bool late_ = false;     // the scene's clock did not come close enough to its target
};

void entername(host::headless& h) {
    h.at(300 * MS).text("小").after(300 * MS).text("明").after(500 * MS).key(host::KEY_ENTER);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: screenshots DATA_DIR BUILT_DATA_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path data = argv[1], built = argv[2], out = argv[3];
    try {
        fs::create_directories(out);
        bool good = true;

        {  // The main screen, the player's name in the side panel and "测试" focused.
            scene s(data, built);
            entername(s.h);
            s.shoot(out / "main.png");
            good = s.run() && good;
        }
        {  // A test in progress: the first line typed with three mistakes, a second begun.
            scene s(data, built);
            entername(s.h);
            s.starttest();
            s.type(0, 20, {4, 11});
            s.wait(50);
            s.type(20, 10, {26});
            s.wait(40);
            s.type(30, 12, {37});
            s.shoot(out / "test.png");
            s.h.after(300 * MS).key(host::KEY_ESC).after(400 * MS).key(host::KEY_TAB);
            s.h.after(400 * MS).key(host::KEY_ENTER);
            good = s.run() && good;
        }
        {  // A run of just over ten minutes at about 42 characters a minute, one mistake a
           // line: it takes second place and the leaderboard opens.
            scene s(data, built);
            entername(s.h);
            s.starttest();
            for (int line = 0; line < 15; ++line) {
                s.type(30 * line, 30, {30 * line + 7 + line % 20}, 40 * MS);
                s.wait(line < 14 ? 30 : 100);
            }
            s.escat(610);
            s.h.after(400 * MS).key(host::KEY_TAB).after(400 * MS).key(host::KEY_ENTER);
            s.shoot(out / "leaderboard.png");
            s.h.after(300 * MS).key(host::KEY_ENTER);
            good = s.run() && good;
        }

        if (!good) return 1;
        std::printf("screenshots: main.png, test.png and leaderboard.png in %s\n", out.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshots: %s\n", e.what());
        return 1;
    }
}
