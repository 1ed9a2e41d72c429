// A process that types into the input method from commands on standard input, one answer
// line per command: the tests run two of them on one user folder.
//   keys NAME...    types the keys; answers "commit TEXT"
//   first           answers "first TEXT", the first candidate shown
//   learns          answers "learns 1" or "learns 0"
//   schema pinyin|wubi86  answers "schema"
//   failure         answers "failure REASON", empty while the method works
#include <iostream>
#include <sstream>

#include "host/ime/ime.h"
#include "keynames.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ime_typist SHAREDDIR USERDIR\n";
        return 2;
    }
    const ime::Api& api = ime::rime();
    ime::Engine* engine = api.create(argv[1], argv[2]);
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "keys") {
            for (std::string name; words >> name;) api.key(engine, keycode(name));
            std::cout << "commit " << api.takecommit(engine) << std::endl;
        } else if (command == "first") {
            ime::Bar bar = api.bar(engine);
            std::cout << "first " << (bar.candidates.empty() ? "" : bar.candidates[0].text)
                      << std::endl;
        } else if (command == "learns") {
            std::cout << "learns " << api.learns(engine) << std::endl;
        } else if (command == "schema") {
            std::string name;
            words >> name;
            api.selectschema(engine, name == "wubi86" ? ime::Schema::wubi86 : ime::Schema::pinyin);
            std::cout << "schema" << std::endl;
        } else if (command == "failure") {
            std::cout << "failure " << api.failure(engine) << std::endl;
        } else {
            std::cout << "unknown " << command << std::endl;
        }
    }
    api.destroy(engine);
    return 0;
}
