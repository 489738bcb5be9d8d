// launch_arguments.h - The settings that the command line sets for one run ("-key value").
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelkor {

// The argument domain of the settings: "-macTopTab sim" sets "macTopTab" for this run only;
// nothing of it is stored. A key whose next argument is missing or begins with "-" is a bare
// switch ("-exitAfterTest") and sets no value.
class LaunchArguments {
  public:
    LaunchArguments() = default;
    // The program's arguments without the program name.
    explicit LaunchArguments(std::span<const std::string> arguments);
    static LaunchArguments fromMain(int argc, const char* const* argv);

    // The value given for the key when it reads as a text: a value in the property-list forms
    // of an array "(…)", a dictionary "{…}" or data "<…>" is not one; surrounding double
    // quotes are removed.
    std::optional<std::string> string(std::string_view key) const;
    // Whether the key was given, with or without a value.
    bool has(std::string_view key) const;

  private:
    std::map<std::string, std::optional<std::string>, std::less<>> values_;
};

}  // namespace pelkor
