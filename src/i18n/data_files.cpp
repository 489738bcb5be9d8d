// data_files.cpp - Finds and reads the text data compiled into the program.
#include "i18n/data_files.h"

#include "i18n_data.h"
#include "platform/error.h"

namespace pelkor {

std::optional<std::string_view> i18nDataFile(std::string_view name) {
    for (const EmbeddedFile& file : embedded::i18n_data()) {
        if (file.name == name) {
            return file.bytes;
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> i18nDataFileNames() {
    std::vector<std::string_view> names;
    for (const EmbeddedFile& file : embedded::i18n_data()) {
        names.push_back(file.name);
    }
    return names;
}

TextTable loadTextTable(std::string_view name) {
    auto bytes = i18nDataFile(name);
    if (!bytes) {
        return {};
    }
    try {
        return TextTable::fromJson(*bytes);
    } catch (const Error&) {
        return {};
    }
}

// A file that exists but is empty gives one empty line, unlike a missing file, which gives no
// lines. Inner empty lines are kept, because callers match lines by index.
std::vector<std::string> loadLines(std::string_view name) {
    auto bytes = i18nDataFile(name);
    if (!bytes) {
        return {};
    }
    std::string_view text = *bytes;
    // Just one break is removed: "a\n\n" still gives "a" and an empty line.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        // On the last line end is npos, and substr cuts the oversized length to what remains. A
        // start equal to the text's size is valid and gives an empty line.
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace pelkor
