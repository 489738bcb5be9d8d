// command_line.cpp - The launch arguments: the usage, the version and unknown options.
#include "desktop/command_line.h"

namespace pelkor {

std::string usageText() {
    return "Usage: pelkor-studio [OPTION]...\n"
           "Design laser engraving and cutting jobs and run them on GRBL machines.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "The options of Qt, such as -platform NAME or -style NAME, are taken as well.\n"
           "Projects and settings live in $XDG_DATA_HOME/pelkor (~/.local/share/pelkor);\n"
           "one PELKOR Studio at a time uses that folder.\n";
}

// PELKOR_VERSION has to be a string literal, as it is joined with its neighbours at compile time.
std::string versionText() {
    return "PELKOR Studio " PELKOR_VERSION "\n";
}

// The text to print instead of starting, chosen by the first matching argument. Arguments after a
// bare "--" are no longer options and are not looked at.
std::optional<std::string> informationRequested(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            return usageText();
        }
        if (arg == "--version") {
            return versionText();
        }
    }
    return std::nullopt;
}

// The first argument that begins with two dashes and has a name after them. It would also return
// "--help" and "--version", so informationRequested has to be asked first. Options with one dash,
// such as -platform, pass through unreported.
std::optional<std::string> unknownOption(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg.size() > 2 && arg.starts_with("--")) {
            return arg;
        }
    }
    return std::nullopt;
}

}  // namespace pelkor
