// text_layout.h - One line of text shaped into positioned glyphs (bidi, scripts, fallback fonts).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/text/font.h"

namespace pelkor {

// A glyph of a run's face; its position is its origin from the line's start on the baseline,
// at the font's size, y upward.
struct PlacedGlyph {
    std::uint32_t glyph = 0;
    Point position;
    std::uint32_t cluster = 0;  // byte offset in the line of the character cluster it shows
    double pen = 0;             // the pen's x before the glyph
    double advance = 0;         // the pen's advance, spacing excluded
};

// Consecutive glyphs of one face; a face other than the font's own is a fallback for
// characters that the font lacks.
struct GlyphRun {
    std::shared_ptr<const FontFace> face;
    std::vector<PlacedGlyph> glyphs;
    bool rtl = false;  // right to left: its glyphs are placed in reverse character order
};

// Runs in visual order, left to right. `width` is the advance of the whole line.
struct LineLayout {
    std::vector<GlyphRun> runs;
    double width = 0;
};

// Shapes a line (UTF-8, no line breaks expected; invalid bytes show as U+FFFD) with HarfBuzz:
// bidirectional order, one run per script and face, kerning and the script's shaping rules.
// `spacing` (at the font's size) is added after every character cluster, the last included.
LineLayout layoutTextLine(std::string_view line, const Font& font, double spacing);

namespace Gcode {

// The advance of a laid-out line, letter spacing included; 0 for an empty line.
double textLineWidth(std::string_view line, const Font& font, double spacing);

}  // namespace Gcode

}  // namespace pelkor
