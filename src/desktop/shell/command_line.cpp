// command_line.cpp - The launch arguments: the usage, the version and unknown options.
#include "desktop/shell/command_line.h"

#include <string_view>

namespace pelkor {

namespace {

// The options Qt takes itself (with one dash or two); those with a value take the next argument
// unless it is given after "=".
struct QtOption {
    // Kept without leading dashes, since unknownOption strips them before the lookup.
    std::string_view name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"testability", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"qmljsdebugger", false},
};

// Matches the whole name, case included, so a shortened name finds nothing. The pointer leads into
// the constant table and stays valid throughout.
const QtOption* qtOption(std::string_view name) {
    for (const QtOption& option : kQtOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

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

std::string versionText() {
    // The pieces join at compile time, so PELKOR_VERSION must be defined as a string literal.
    return "PELKOR Studio " PELKOR_VERSION "\n";
}

// The first match in order wins: "--version --help" gives the version. Arguments after a bare "--"
// are not looked at.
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

// Walks the arguments by index so that it can step over the value of a Qt option: in "-style --x
// --bad", "--x" is the value of "-style" and "--bad" is returned.
std::optional<std::string> unknownOption(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            break;
        }
        // Plain operands and a lone "-" are not options.
        if (arg.size() < 2 || arg[0] != '-') {
            continue;
        }
        std::string_view name(arg);
        name.remove_prefix(arg.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        // For "--style=fusion" the lookup gets "style"; without "=" the position is npos and
        // substr keeps the whole name.
        const QtOption* option = qtOption(name.substr(0, equals));
        if (option != nullptr) {
            if (option->takesValue && equals == std::string_view::npos) {
                // When the option is the last argument, the index merely passes the end and the
                // loop stops.
                ++i;
            }
            continue;
        }
        // An unknown option with a single dash, such as "-x", is passed over; just the two-dash
        // form is reported.
        if (arg.size() > 2 && arg.starts_with("--")) {
            return arg;
        }
    }
    return std::nullopt;
}

}  // namespace pelkor
