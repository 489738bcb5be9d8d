// gcode_doc.h - The plain-text G-code document the desktop saves to a ".gcode" file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelkor {

// One whole program, with its line ends as its producer wrote them.
struct GcodeDoc {
    // A file read back is never larger than this.
    static constexpr std::uintmax_t kMaxReadBytes = std::uintmax_t{256} << 20;

    std::string text;

    // The text from a file's bytes; bytes that are not valid UTF-8 give an empty text.
    static GcodeDoc fromBytes(std::string_view bytes);
    // The file's text; a path that is no readable regular file, or too large, gives an empty
    // text (reading never fails).
    static GcodeDoc read(const std::filesystem::path& file);

    // The UTF-8 bytes of the text: no byte-order mark, line ends unchanged.
    const std::string& bytes() const { return text; }
    // Replaces the file atomically with the bytes. Throws Error on failure; the old file is
    // then untouched.
    void write(const std::filesystem::path& file) const;
};

}  // namespace pelkor
