// mac_file_texts.h - The texts the document controller's open flows tell the user.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelkor {

std::string readFailureTitle();
std::string notFoundText();
std::string notProjectText();

// What opening a kept file brought back and what it still keeps.
std::string keptFileBackText(std::size_t back, std::size_t stillKept);
// Where the rest are still kept, and how to bring them back later.
std::string keptFileRestText(const std::string& keptIn);
// A whole state opened for its projects: the rest of its library stays in `file`; when it
// imports as a backup (`importsAsBackup`), what such an import does to the library.
std::string wholeKeptText(const std::string& file, bool importsAsBackup);
// A whole kept library that could not be written again without the projects that came back,
// and why.
std::string keptFileNotRewrittenText(const std::string& reason);

// The settings a kept state held, which the store had refused, came back with its opening.
std::string keptSettingsBackText();
// How to make room for kept projects: where projects are deleted, then Open. In the language of
// `setting`.
std::string makeRoomText(std::string_view setting);
// Pictures the opened projects referred to that were left out, and why; empty when none was.
std::string leftOutPicturesText(std::size_t tooLarge, std::size_t unreadable, std::size_t outside);

}  // namespace pelkor
