// text_pieces.h - A text cut at one separator character, empty pieces left out.
#pragma once

#include <string_view>
#include <vector>

namespace pelkor {

// "/sd//jobs/a.nc" at "/" gives "sd", "jobs", "a.nc".
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator);

// The last of those pieces; empty when there is none.
std::string_view lastNonEmptyPiece(std::string_view text, char separator);

}  // namespace pelkor
