// sd_file_name.cpp - Names of job files on the machine's SD card, and the room a file needs there.
#include "job/sd_file_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "link/line_protocol.h"
#include "link/line_text.h"
#include "model/text/unicode_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

constexpr std::size_t kMaxSanitizedLength = 20;
constexpr std::size_t kMaxSdNameLength = 64;
constexpr std::int64_t kSdMarginBytes = 8192;

// The first code point of a character; negative when the bytes are not valid UTF-8.
UChar32 firstCodePointOf(std::string_view character) {
    std::int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(character.data(), offset, static_cast<std::int32_t>(character.size()), c);
    return c;
}

bool keepsInSdName(std::string_view character) {
    if (character == "." || character == "_" || character == "-") {
        return true;
    }
    UChar32 c = firstCodePointOf(character);
    if (c < 0) {
        return false;
    }
    auto type = static_cast<UCharCategory>(u_charType(c));
    bool number =
        type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    return u_isalpha(c) || number;
}

// Characters a machine would act on inside a command line (line ends, control characters,
// GRBL's real-time characters and bytes), and ";" and "$", which change what a card command means.
bool breaksCommand(std::string_view name) {
    return actsInsideGrblLine(name, realtime::kLastCommandByte) ||
           name.find_first_of(";$") != std::string_view::npos;
}

std::string_view afterLast(std::string_view text, char separator) {
    std::size_t at = text.rfind(separator);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

}  // namespace

std::string sanitizeSdFileName(std::string_view projectName, double nowMs) {
    std::string kept;
    for (std::string_view character : graphemeClusters(projectName)) {
        // ".." would make the name one that no machine command may carry.
        bool secondDot = character == "." && !kept.empty() && kept.back() == '.';
        if (keepsInSdName(character) && !breaksCommand(character) && !secondDot) {
            kept += character;
        } else {
            kept += '_';
        }
    }
    std::size_t begin = kept.find_first_not_of('_');
    std::string base;
    if (begin != std::string::npos) {
        base = kept.substr(begin, kept.find_last_not_of('_') + 1 - begin);
    }
    auto characters = graphemeClusters(base);
    if (characters.size() > kMaxSanitizedLength) {
        base.resize(static_cast<std::size_t>(characters[kMaxSanitizedLength].data() - base.data()));
    }
    if (base.empty()) {
        base = "job";
    }
    const auto ms = truncatedInteger<std::int64_t>(nowMs).value_or(0);
    const auto stamp = ((ms % 100000) + 100000) % 100000;
    return base + "_" + std::to_string(stamp) + ".nc";
}

std::optional<std::string> cleanSdFileName(std::string_view name) {
    std::string_view text = trimmed(name);
    if (startsWithIgnoringCase(text, "sd:")) {
        text.remove_prefix(3);
    }
    std::string path(text);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string bare(spaceTrimmed(afterLast(path, '/')));
    if (bare.empty() || bare == "." || bare == ".." || bare.find("..") != std::string::npos) {
        return std::nullopt;
    }
    if (graphemeClusters(bare).size() > kMaxSdNameLength || breaksCommand(bare)) {
        return std::nullopt;
    }
    return bare;
}

std::int64_t sdJobBytes(const std::vector<std::string>& lines) {
    std::int64_t bytes = kSdMarginBytes;
    for (const auto& line : lines) {
        bytes += static_cast<std::int64_t>(line.size()) + 1;
    }
    return bytes;
}

}  // namespace pelkor
