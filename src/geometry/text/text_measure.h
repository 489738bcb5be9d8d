// text_measure.h - The size of a text element's block and its box fitted to the text.
#pragma once

#include <string_view>
#include <vector>

#include "model/design/design_element.h"

namespace pelkor::Gcode {

// Layout runs at this font size; metrics scale into millimetres by max(fontSize, 1) / 100.
inline constexpr double kReferenceFontSize = 100;

struct TextSize {
    double width = 0;   // mm
    double height = 0;  // mm

    bool operator==(const TextSize&) const = default;
};

// The lines of a text split at every "\n", empty lines kept ("a\n" gives "a" and "").
std::vector<std::string_view> splitTextLines(std::string_view text);

// max(fontSize, 1) (1 for a size that is not finite) and its scale into millimetres.
double effectiveFontSize(const DesignElement& element);
double textScale(const DesignElement& element);

// `textScaleX` clamped to 0.02 … 50 when it is finite and above 0, else 1.
double horizontalTextScale(const DesignElement& element);

// `hSpace` in font units at the reference size, divided by the horizontal scale so that the
// spacing stays `hSpace` mm after it; 0 without letter spacing.
double letterSpacingUnits(const DesignElement& element);

// Width: the widest line (at least something: 0.55 × the font size for a blank text); height:
// the lines with their leading and `vSpace` between them, at least 1.25 × the font size.
TextSize measureText(const DesignElement& element);

// The element with its box replaced by the measured block (at least 4 × 4 mm), placed by
// `alignX` ("left", "right", else centred) in a box of positive width and by `alignY` ("top",
// "bottom", else centred) in a box of positive height; a box without width or height keeps
// that origin coordinate.
DesignElement textBoxOrigin(const DesignElement& element);
// Gives the element the box that textBoxOrigin works out, in place.
void refitTextBox(DesignElement& element);

}  // namespace pelkor::Gcode
