// font_catalog.h - The installed font families and the faces of a family, for font pickers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// One face of a family: `name` identifies it (the PostScript name stored as an element's
// `fontFace`), `style` is what the user sees.
struct FontFaceEntry {
    std::string name;
    std::string style;
    double weight = 0;  // −1 (thinnest) … 0 (regular) … 1 (heaviest); bold is 0.4
    bool italic = false;

    bool operator==(const FontFaceEntry&) const = default;
};

// The family names of the installed scalable fonts, without empty names and names beginning
// with ".", sorted case-insensitively by the current locale's collation. Built once per process.
const std::vector<std::string>& installedFontFamilies();

// The faces of an installed family: upright before italic, light before heavy, then by style
// name. None for a built-in family name or a family that is not installed.
std::vector<FontFaceEntry> fontFaces(std::string_view family);

// The face with this PostScript (or full) name; a face that is not installed gives the name as
// its style, weight 0 and upright.
FontFaceEntry fontFaceInfo(std::string_view name);

}  // namespace pelkor
