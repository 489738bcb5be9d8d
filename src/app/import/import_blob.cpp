// import_blob.cpp - A file the user picked, read for import: its name, extension and bytes.
#include "app/import/import_blob.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <system_error>

#include "app/files/picture.h"
#include "app/store/name_text.h"
#include "model/text/unicode_text.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// Sorts picked files by extension, lists the extensions a file dialog can offer, reads a file into
// an ImportBlob and makes a title from its name. readImportBlob settles name and extension first,
// then checks the size, reads the bytes, and checks the size again if the read fails, so a caller
// can tell a file that is too big from one that is unreadable. A read that ends in Error is not
// passed on; the blob then has empty data.
constexpr std::array<std::string_view, 8> kImageExtensions = {"png", "jpg", "jpeg", "webp",
                                                              "gif", "bmp", "heic", "heif"};
constexpr std::array<std::string_view, 11> kGcodeExtensions = {
    "nc", "gcode", "gco", "tap", "cnc", "txt", "qnrt", "ngc", "gc", "g", "gcod"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view ext) {
    // Exact, case-sensitive match: "PNG" is not found, so an extension has to be lower-cased
    // first, as readImportBlob does.
    return std::find(set.begin(), set.end(), ext) != set.end();
}

// The file's size when it is larger than `limit`.
std::optional<std::uintmax_t> largerThan(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A size that cannot be read counts as not larger, and the read that follows decides. A file
    // of exactly `limit` bytes passes.
    return !ec && size > limit ? std::optional<std::uintmax_t>(size) : std::nullopt;
}

}  // namespace

bool isImageExtension(std::string_view ext) {
    return contains(kImageExtensions, ext);
}

bool isGcodeExtension(std::string_view ext) {
    return contains(kGcodeExtensions, ext);
}

std::vector<std::string_view> importerExtensions() {
    std::vector<std::string_view> extensions(std::begin(kDecodablePictureExtensions),
                                             std::end(kDecodablePictureExtensions));
    // "txt", one of the names G-code files go by, is offered once, as text.
    extensions.insert(extensions.end(), {"txt", "text", "json", "xml", "svg", "gcode", "nc", "gco",
                                         "tap", "cnc", "qnrt", "ngc", "gc", "gcod", "heic"});
    return extensions;
}

std::vector<std::string> importerNameFilters() {
    std::string patterns;
    for (std::string_view ext : importerExtensions()) {
        // Gives one string with spaces between the patterns, such as "*.txt *.json"; the first
        // pattern goes without the space.
        patterns += (patterns.empty() ? "*." : " *.") + std::string(ext);
    }
    return {patterns, "*"};
}

ImportBlob readImportBlob(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    ImportBlob blob;
    blob.name = file.filename().string();
    std::string ext = file.extension().string();
    if (!ext.empty() && ext.front() == '.') {
        ext.erase(0, 1);
    }
    blob.ext = toLowerCase(ext);
    if (const std::optional<std::uintmax_t> size = largerThan(file, maxBytes)) {
        blob.tooBig = true;
        blob.size = *size;
        return blob;
    }
    try {
        blob.data = readFileLimited(file, maxBytes);
    } catch (const Error&) {
        // The error does not tell why the read failed, so the size is asked for again.
        if (const std::optional<std::uintmax_t> size = largerThan(file, maxBytes)) {
            blob.tooBig = true;  // it grew meanwhile
            blob.size = *size;
            return blob;
        }
        blob.data.clear();
    }
    blob.looksLikeImage = isImageExtension(blob.ext);
    return blob;
}

std::string importTitle(std::string_view fileName, std::string_view fallback) {
    const std::string stem = std::filesystem::path(fileName).stem().string();
    std::string title = trimWhitespace(stem);
    // A name of white space alone also takes the fallback, which is cut to the title length like
    // any other title.
    if (title.empty()) {
        title = std::string(fallback);
    }
    return firstCharacters(title, kImportTitleLength);
}

}  // namespace pelkor
