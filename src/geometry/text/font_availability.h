// font_availability.h - Whether a font family named in a design can be used on this machine.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace pelkor::Gcode {

// "sans", "serif", "mono", "rounded" and the empty name: the system font's designs.
const std::set<std::string, std::less<>>& builtInFontFamilies();

// True for a built-in name in any letter case; otherwise whether an installed family has this
// name. Answers are cached per name exactly as passed, for the life of the process, and the
// cache is safe from any thread.
bool isFontFamilyAvailable(std::string_view family);

}  // namespace pelkor::Gcode
