// import_blob.h - A file the user picked, read for import: its name, extension and bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// A larger picked file is not read.
inline constexpr std::uintmax_t kMaxPickedFileBytes = 33'554'432;
// Titles taken from file names keep at most this many characters.
inline constexpr std::size_t kImportTitleLength = 32;

struct ImportBlob {
    std::string name;             // the last path component, extension included
    std::string ext;              // lower-cased, without the dot; empty when there is none
    std::string data;             // the bytes; empty when too big or unreadable
    bool tooBig = false;          // over the reading limit; `data` is then empty
    std::uintmax_t size = 0;      // the file's size when it was too big
    bool looksLikeImage = false;  // `ext` is an image extension
};

// "png", "jpg", "jpeg", "webp", "gif", "bmp", "heic", "heif".
bool isImageExtension(std::string_view ext);
// "nc", "gcode", "gco", "tap", "cnc", "txt", "qnrt", "ngc", "gc", "g", "gcod".
bool isGcodeExtension(std::string_view ext);
// What the file importers offer, in order: the pictures the decoder reads, text, JSON and XML,
// SVG, then the names G-code files go by and HEIC; each once.
std::vector<std::string_view> importerExtensions();
// The importers' name filters: one of every extension above, then any file at all.
std::vector<std::string> importerNameFilters();

// Reads a regular file of at most `maxBytes`; a larger one is not read (`tooBig`), and one that
// cannot be read (missing, a folder, a device, a pipe) gives empty data. Blocks: call it off
// the main thread.
ImportBlob readImportBlob(const std::filesystem::path& file,
                          std::uintmax_t maxBytes = kMaxPickedFileBytes);

// The file name without its extension, trimmed, at most kImportTitleLength characters; the
// fallback when nothing is left.
std::string importTitle(std::string_view fileName, std::string_view fallback);

}  // namespace pelkor
