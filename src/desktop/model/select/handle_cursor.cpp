// handle_cursor.cpp - The pointer cursor over the selection frame, by name, and the shape it
// shows.
#include "desktop/model/select/handle_cursor.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "desktop/model/select/selection_frame.h"

namespace pelkor {

namespace {

// Picks the pointer cursor from the part of the selection frame under the pointer and encodes it
// as a string, which a second step maps to a cursor shape. A size or skew handle yields a
// direction in view space, rounded to one of eight octants and written as edge bits after a
// prefix. Encoding and decoding share that prefix and bit scheme, so the two must change together.
constexpr std::string_view kResize = "resize:";
// Edge bits of the eight directions from right (0), clockwise on screen.
constexpr std::array kOctantBits{8, 12, 4, 6, 2, 3, 1, 9};

}  // namespace

std::string cursorNameAt(const MacWS& ws, Point view, double k) {
    return cursorNameAt(ws, view, k, currentSelectionFrame(ws));
}

std::string cursorNameAt(const MacWS& ws, Point view, double k,
                         const std::optional<SelectionFrame>& selection) {
    if (!selection) {
        return "arrow";
    }
    const XFrame* frame = &selection->frame;
    const std::optional<int> h = transformHandleAt(ws, view, k, selection);
    if (!h) {
        return "arrow";
    }
    if (*h == kCentreHandle) {
        return "move";
    }
    if (isRotateHandle(*h)) {
        return "rotate";
    }
    // Skew handles take their cursor from a frame axis as it appears in the view, not from the
    // handle's place around the centre.
    const FrameAxes axes = frameAxes(ws, *frame);
    if (*h == kSkewRight) {
        return resizeCursorName(axes.v);
    }
    if (*h == kSkewTop) {
        return resizeCursorName(axes.u);
    }
    // Both ends are mapped to the view before subtracting, so the difference already contains the
    // frame's turn.
    const Point centre = frameToView(ws, *frame, frame->box.center());
    return resizeCursorName(frameToView(ws, *frame, handlePoint(*h, frame->box)) - centre);
}

std::string resizeCursorName(Point direction) {
    // std::round goes half away from zero.
    const auto o =
        static_cast<int>(std::round(std::atan2(direction.y, direction.x) / (std::numbers::pi / 4)));
    // The remainder of a negative number is negative in C++, so 8 is added before the second
    // remainder. Straight up (0, -1) gives o = -2, octant 6, bits 1 and the name "resize:1".
    const int octant = ((o % 8) + 8) % 8;
    return std::string(kResize) + std::to_string(kOctantBits[static_cast<std::size_t>(octant)]);
}

CursorShape cursorShapeOf(const std::string& name) {
    if (name == "move") {
        return CursorShape::OpenHand;
    }
    if (name == "rotate" || name == "crosshair") {
        return CursorShape::Cross;
    }
    if (name == "point") {
        return CursorShape::PointingHand;
    }
    if (name == "text") {
        return CursorShape::IBeam;
    }
    if (!name.starts_with(kResize)) {
        return CursorShape::Arrow;
    }
    const std::string_view digits = std::string_view(name).substr(kResize.size());
    int bits = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
    // The whole rest must be a number: "resize:" and "resize:8x" both show the arrow.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return CursorShape::Arrow;
    }
    switch (bits) {
        case 2:
        case 8:
            return CursorShape::SizeHor;
        case 1:
        case 4:
            return CursorShape::SizeVer;
        case 3:
        case 12:
            return CursorShape::SizeFDiag;
        case 6:
        case 9:
            return CursorShape::SizeBDiag;
        default:
            return CursorShape::Cross;
    }
}

}  // namespace pelkor
