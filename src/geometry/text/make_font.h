// make_font.h - The font of a text element, by its family, face and style switches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/text/font.h"
#include "model/design/design_element.h"

namespace pelkor::Gcode {

// Built-in families ("sans", "serif", "mono", "rounded", "", any case) and families that are
// not installed give the system font of the matching design (sans-serif, serif, monospace,
// a rounded family when one is installed), bold when `bold`, italic when the design has an
// italic face. An installed family gives the face named by `fontFace` (a PostScript or full
// name) or the family's regular face, then bold and italic when the family has such a face.
Font makeFont(const DesignElement& element, double size);

// The fontconfig families that stand for a built-in design (any case), best first: "serif" and
// "mono" fontconfig's generic serif and monospace; "rounded" has no generic family, so a few
// rounded families of common distributions, then sans-serif; anything else sans-serif.
std::vector<std::string> designFamilies(std::string_view design);

}  // namespace pelkor::Gcode
