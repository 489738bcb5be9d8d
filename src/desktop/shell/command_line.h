// command_line.h - The launch arguments: the usage, the version and unknown options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelkor {

// What "--help" prints: the launch arguments the program takes.
std::string usageText();
// What "--version" prints.
std::string versionText();

// Asked for before the window system is touched: the text to print and leave with status 0
// when the arguments (without the program's name) hold "--help", "-h" or "--version".
std::optional<std::string> informationRequested(const std::vector<std::string>& args);

// Asked before the window system is touched: the first argument that starts with "--" and is
// not one of Qt's own options (which Qt takes with one dash or two), nor the value of one.
std::optional<std::string> unknownOption(const std::vector<std::string>& args);

}  // namespace pelkor
