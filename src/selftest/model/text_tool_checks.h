// text_tool_checks.h - The text tool end to end in the live workspace: typing, committing, undo,
// emoji, installed fonts and faces, fallback, G-code and the project's JSON.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry/text/font_catalog.h"

namespace pelkor {

class MacWS;

// The fonts the checks name: a family that changes the outline, a family with four faces (one
// bold), and the families that must be listed as installed.
struct TextTestFonts {
    std::string namedFamily;
    std::string facesFamily;
    std::vector<std::string> listed;
};
// Liberation Mono, Liberation Sans and the families of the self-test runs' pinned font set.
const TextTestFonts& pinnedTextTestFonts();

// The style names of the first four faces as ["Regular", "Bold"].
std::string firstFaceStyles(std::span<const FontFaceEntry> faces);
// The first face whose style name holds "bold" in any letter case.
std::optional<FontFaceEntry> firstBoldFace(std::span<const FontFaceEntry> faces);
// The listed families missing from `installed`, in their order.
std::vector<std::string> missingFamilies(std::span<const std::string> listed,
                                         std::span<const std::string> installed);

// 14 to 16 check lines, run in a fresh project that is deleted afterwards; the previously
// active project and the text style are put back. None, with nothing changed, without a store.
std::optional<std::vector<std::string>> textToolCheckLines(MacWS& ws, const TextTestFonts& fonts);

}  // namespace pelkor
