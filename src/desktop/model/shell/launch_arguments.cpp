// launch_arguments.cpp - The settings that the command line sets for one run.
#include "desktop/model/shell/launch_arguments.h"

#include <vector>

namespace pelkor {

// Reads the words from left to right into a map of keys with optional values, which string() and
// has() then look up. In "-a x y -b", a gets x, y is passed over and b is a bare switch.
LaunchArguments::LaunchArguments(std::span<const std::string> arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word.size() < 2 || word[0] != '-') {
            continue;
        }
        std::string key = word.substr(1);
        // A negative number is not taken as a value: "-x -5" gives two switches, x and 5.
        const bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].starts_with('-');
        if (!hasValue) {
            // The first mention counts here too: a bare switch is not given a value by a later
            // one.
            values_.try_emplace(std::move(key), std::nullopt);
            continue;
        }
        // A key given twice keeps its first value.
        values_.try_emplace(std::move(key), arguments[i + 1]);
        // Steps over the value just taken.
        ++i;
    }
}

LaunchArguments LaunchArguments::fromMain(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    return LaunchArguments(words);
}

std::optional<std::string> LaunchArguments::string(std::string_view key) const {
    auto it = values_.find(key);
    // A bare switch gives none here, though has() reports it.
    if (it == values_.end() || !it->second) {
        return std::nullopt;
    }
    const std::string& value = *it->second;
    if (!value.empty() && (value[0] == '(' || value[0] == '{' || value[0] == '<')) {
        return std::nullopt;
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool LaunchArguments::has(std::string_view key) const {
    return values_.contains(key);
}

}  // namespace pelkor
