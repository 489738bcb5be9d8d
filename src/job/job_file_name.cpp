// job_file_name.cpp - Names of the program copies kept in the job-file folder.
#include "job/job_file_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Turns free text or a path into a single file name. The text passes through lastPiece, then
// toNfc, then a loop that keeps or replaces one code point at a time, and only then come the trim
// and the length cut. jobFileName strips the extension before that cleaning and adds its own
// suffix afterwards, so the suffix stays outside the cut.
constexpr std::size_t kMaxNameChars = 64;

// The last non-empty piece between "/" separators; the whole name when there is none.
std::string_view lastPiece(std::string_view name) {
    std::string_view last;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (end > start) {
            last = name.substr(start, end - start);
        }
        start = end + 1;
    }
    // A name of separators alone, such as "//", comes back whole; its slashes then become "_" and
    // are trimmed, which leads to the fallback.
    return last.empty() ? name : last;
}

bool keptCodePoint(UChar32 c) {
    if (c == '.' || c == '_' || c == '-') {
        return true;
    }
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool trimmedAtEnds(const std::string& piece) {
    return piece == "." || piece == "_" || piece == " ";
}

}  // namespace

std::string safeJobFileName(std::string_view name, std::string_view fallback) {
    const std::string text = toNfc(lastPiece(name));
    // One entry per character, each kept whole or replaced.
    std::vector<std::string> chars;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t at = 0;
    while (at < length) {
        const std::int32_t begin = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT moves `at` past the sequence and gives a negative value for malformed UTF-8, so
        // broken bytes also become "_" and never reach the file name.
        if (c >= 0 && keptCodePoint(c)) {
            chars.emplace_back(
                text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(at - begin)));
        } else {
            chars.emplace_back("_");
        }
    }
    std::size_t first = 0;
    std::size_t last = chars.size();
    while (first < last && trimmedAtEnds(chars[first])) {
        ++first;
    }
    while (last > first && trimmedAtEnds(chars[last - 1])) {
        --last;
    }
    // Counted in code points after the trim, so a multi-byte letter is never split, though the
    // name may exceed 64 bytes.
    if (last - first > kMaxNameChars) {
        last = first + kMaxNameChars;
    }
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        out += chars[i];
    }
    // Cut after 64 characters, the end may be a dot again; a name of dots alone is no file.
    if (out.empty() || out.find_first_not_of('.') == std::string::npos) {
        return std::string(fallback);
    }
    return out;
}

std::string jobFileName(std::string_view name) {
    std::string_view stem = lastPiece(name);
    // "part.v2.nc" gives the stem "part.v2"; ".nc" gives an empty one, which ends as "job.gcode".
    if (std::size_t dot = stem.rfind('.'); dot != std::string_view::npos) {
        stem = stem.substr(0, dot);
    }
    return safeJobFileName(stem, "job") + ".gcode";
}

std::string resumeFileName(std::string_view projectId) {
    // The eight are bytes: "project-12345678" gives "resume_12345678.gcode".
    const std::string_view tail =
        projectId.size() > 8 ? projectId.substr(projectId.size() - 8) : projectId;
    return "resume_" + std::string(tail) + ".gcode";
}

bool isResumeFileName(std::string_view name) {
    return name.starts_with("resume_");
}

}  // namespace pelkor
