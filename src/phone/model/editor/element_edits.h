// element_edits.h - What the phone editor's inspector, code sheet and alignment buttons do to
// one element, apart from the undo steps and commits around them.
#pragma once

#include <optional>
#include <string_view>

#include "geometry/text/code_strokes.h"
#include "model/design/design_element.h"

namespace pelkor {

// Rewrites a code element from a freshly built code: type, text, symbology ("qr" or
// "code128" in `fontFamily` and `src`), the points moved by the element's own x and y, and
// the code's size; the place, name, rotation and every other member stay.
void updateCodeElement(DesignElement& element, std::string_view text, const CodeStrokes& code,
                       bool isQr);

// Every crop side moved by `step`, each held within 0 to 0.4 (not a number counts as 0).
void adjustCrop(DesignElement& element, double step);

// A dimension field's commit: `axis` 'x', 'y', 'w', 'h' (millimetres) or 'r' (degrees, any
// turn). Texts refit their box (a size change scales the font), point kinds remap their points
// into the changed box, plain kinds change their frame, at least 4 mm wide and high. A plain
// frame of negative width or height is edited as its normalised box and keeps its sign.
void applyDimension(DesignElement& element, char axis, double value);

// The box edge or centre on the bed: 'l', 'c', 'r' left to right, 't', 'm', 'b' top to bottom
// (y grows upward), none keeps that axis. Texts are refitted and point boxes fitted first;
// points move along and lose their handles.
void alignElementOnBed(DesignElement& element, double bedW, double bedH,
                       std::optional<char> horizontal, std::optional<char> vertical);

// The font size moved by `step` within 6 to 120, then the text box refitted.
void stepElementFontSize(DesignElement& element, double step);

// The rotation as stored: the remainder of a division by 360, in [0, 360).
double normalisedRotation(double degrees);

}  // namespace pelkor
