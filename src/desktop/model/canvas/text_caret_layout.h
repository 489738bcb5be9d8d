// text_caret_layout.h - Where the caret and the selection of a text element lie, from the same
// line layout that draws and engraves its glyphs.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

// The caret as a segment in bed millimetres, from the descent to the ascent of its line.
struct CaretSegment {
    Point bottom;
    Point top;
};

// A selected stretch of one line: four corners in bed millimetres, in order around it.
using SelectionQuad = std::array<Point, 4>;

// Caret positions are byte offsets into the element's text that lie on the boundaries of
// user-perceived characters; line breaks are "\n". The element is taken as laid out: its box
// fitted to the text, under its rotation and mirroring.
class TextCaretLayout {
  public:
    explicit TextCaretLayout(const DesignElement& element);

    CaretSegment caret(std::size_t offset) const;
    // Quads of the characters between the two offsets (either order); none when equal.
    std::vector<SelectionQuad> selection(std::size_t from, std::size_t to) const;
    // The caret position nearest to a bed point.
    std::size_t offsetAt(Point model) const;

    // The character boundaries of the whole text, ascending, 0 and the text's end included.
    const std::vector<std::size_t>& stops() const { return stops_; }
    // The stop before and after `offset` (itself at either end of the text).
    std::size_t previousStop(std::size_t offset) const;
    std::size_t nextStop(std::size_t offset) const;
    // The start and end of the line holding `offset`.
    std::size_t lineStart(std::size_t offset) const;
    std::size_t lineEnd(std::size_t offset) const;
    // The caret position `lines` lines down (negative: up) nearest to the caret's place; the
    // text's start or end past the first or last line.
    std::size_t verticalStep(std::size_t offset, int lines) const;

  private:
    struct Line {
        std::size_t start = 0;  // byte range in the text, without its line break
        std::size_t end = 0;
        std::vector<std::size_t> stops;  // character boundaries from start to end
        std::vector<double> xs;          // the caret's x at each stop, layout units
        double baseline = 0;
    };

    std::size_t lineIndex(std::size_t offset) const;
    std::size_t nearestOnLine(const Line& line, double x) const;
    double xAt(const Line& line, std::size_t offset) const;

    std::vector<Line> lines_;
    std::vector<std::size_t> stops_;
    Affine toModel_;  // layout units (reference font size, y up) to bed millimetres
    double ascent_ = 0;
    double descent_ = 0;
    double lineStep_ = 0;
    double top_ = 0;  // the first line's top in layout units
};

}  // namespace pelkor
