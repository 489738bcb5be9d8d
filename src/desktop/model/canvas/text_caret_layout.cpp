// text_caret_layout.cpp - Caret stops from the glyph clusters of each laid-out line.
#include "desktop/model/canvas/text_caret_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "geometry/shapes/element_geometry.h"
#include "geometry/text/make_font.h"
#include "geometry/text/text_layout.h"
#include "geometry/text/text_measure.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// The horizontal extent of one shaped cluster and its direction.
struct ClusterSpan {
    // The edges start inverted, so the first glyph's min and max set both of them.
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    bool rtl = false;
};

// Glyphs that share a cluster are united into one extent. The map is ordered by cluster offset,
// that is by text and not by place on screen, and stopXs depends on this to find a cluster's
// neighbours.
std::map<std::size_t, ClusterSpan> clusterSpans(const LineLayout& layout) {
    std::map<std::size_t, ClusterSpan> spans;
    for (const GlyphRun& run : layout.runs) {
        for (const PlacedGlyph& g : run.glyphs) {
            ClusterSpan& span = spans[g.cluster];
            span.left = std::min(span.left, g.pen);
            span.right = std::max(span.right, g.pen + g.advance);
            span.rtl = run.rtl;
        }
    }
    return spans;
}

// The caret's x at each stop of a line (offsets relative to the line): the leading edge of
// the cluster that starts there, the trailing edge of the last one at the line's end, and an
// even share of a cluster (a ligature) that spans several characters.
std::vector<double> stopXs(const LineLayout& layout, const std::vector<std::size_t>& stops,
                           std::size_t length) {
    const std::map<std::size_t, ClusterSpan> spans = clusterSpans(layout);
    std::vector<double> xs;
    xs.reserve(stops.size());
    // A line without glyphs still gets one x per stop, since callers index both lists together.
    if (spans.empty()) {
        xs.assign(stops.size(), 0.0);
        return xs;
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const std::size_t b = stops[i];
        if (b >= length) {
            // Last in text order, which need not be the rightmost. For a right-to-left cluster the
            // trailing edge is the left one.
            const ClusterSpan& last = spans.rbegin()->second;
            xs.push_back(last.rtl ? last.left : last.right);
            continue;
        }
        // upper_bound gives the first cluster that starts after b, so the one before it contains
        // b. If there is none before, b takes the leading edge of the first cluster.
        auto it = spans.upper_bound(b);
        if (it == spans.begin()) {
            xs.push_back(it->second.rtl ? it->second.right : it->second.left);
            continue;
        }
        const auto next = it;
        --it;
        const ClusterSpan& span = it->second;
        const std::size_t end = next == spans.end() ? length : next->first;
        // A ligature covering offsets 4 to 7 with stops at 4, 5 and 6 spans three stops. Stop 5
        // gets a share of 1/3, so with a width of 30 it sits 10 from the leading edge; a stop at
        // the cluster's start gets share 0.
        const auto first = std::lower_bound(stops.begin(), stops.end(), it->first);
        const auto past = std::lower_bound(stops.begin(), stops.end(), end);
        const double share = past > first ? double(stops.begin() + static_cast<long>(i) - first) /
                                                double(past - first)
                                          : 0.0;
        const double width = span.right - span.left;
        xs.push_back(span.rtl ? span.right - share * width : span.left + share * width);
    }
    return xs;
}

}  // namespace

TextCaretLayout::TextCaretLayout(const DesignElement& element) {
    const std::string_view text =
        element.text ? std::string_view(*element.text) : std::string_view();
    // Stops are byte offsets into the text at grapheme boundaries, in rising order as the binary
    // searches need. Starting with 0 keeps the list from being empty, so back() is valid even
    // without text.
    stops_.push_back(0);
    for (std::string_view cluster : graphemeClusters(text)) {
        stops_.push_back(static_cast<std::size_t>(cluster.data() + cluster.size() - text.data()));
    }
    // Makes the end of the text a stop even if the clusters finish before it.
    if (stops_.back() != text.size()) {
        stops_.push_back(text.size());
    }

    const Font font = Gcode::makeFont(element, Gcode::kReferenceFontSize);
    ascent_ = font.ascent();
    descent_ = font.descent();
    const double leading = std::max(font.leading(), 0.0);
    const double scale = Gcode::textScale(element);
    // Layout happens at the reference font size and is scaled by toModel_ afterwards, so the extra
    // line space is divided by the scale here to come out at its own size.
    const double vSpace = element.vSpace.value_or(0) / scale;
    lineStep_ = ascent_ + descent_ + leading + vSpace;
    const double spacing = Gcode::letterSpacingUnits(element);

    std::vector<LineLayout> layouts;
    std::size_t start = 0;
    for (std::string_view line : Gcode::splitTextLines(text)) {
        Line l;
        l.start = start;
        l.end = start + line.size();
        start = l.end + 1;
        layouts.push_back(layoutTextLine(line, font, spacing));
        lines_.push_back(std::move(l));
    }
    double widest = 0;
    for (const LineLayout& layout : layouts) {
        widest = std::max(widest, layout.width);
    }
    const double count = double(lines_.size());
    // Centres the block on y = 0 without the gap after the last line. Ascent 8, descent 2, leading
    // 1 and two lines give a step of 11 and a top of 10.5; the baselines fall at 2.5 and −8.5, and
    // the lowest descent reaches −10.5.
    top_ = (count * lineStep_ - leading - vSpace) / 2;
    const std::string alignX = element.alignX.value_or("");
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        // Both ends are included, so a line owns the stop just before its break as well as its
        // first one.
        const auto from = std::lower_bound(stops_.begin(), stops_.end(), line.start);
        const auto to = std::upper_bound(stops_.begin(), stops_.end(), line.end);
        for (auto it = from; it != to; ++it) {
            line.stops.push_back(*it - line.start);
        }
        const double w = layouts[i].width;
        // With the widest line at 100, a line of 60 starts at −50 when left-aligned, at −10 when
        // right-aligned and at −30 otherwise.
        const double x0 = alignX == "left"    ? -widest / 2
                          : alignX == "right" ? widest / 2 - w
                                              : -w / 2;
        line.xs = stopXs(layouts[i], line.stops, line.end - line.start);
        for (double& x : line.xs) {
            x += x0;
        }
        // stopXs needed offsets relative to the line; from here on they are offsets into the whole
        // text, as the lookups below expect.
        for (std::size_t& stop : line.stops) {
            stop += line.start;
        }
        line.baseline = top_ - ascent_ - double(i) * lineStep_;
    }

    const DesignElement box = Gcode::textBoxOrigin(element);
    const Affine layoutToBox{Gcode::horizontalTextScale(element) * scale,
                             0,
                             0,
                             scale,
                             box.x + box.w / 2,
                             box.y + box.h / 2};
    // The order matters: layout units go into the text box first, centred on it, and the element's
    // own transform is applied to that.
    toModel_ = layoutToBox.then(elementWorldTransform(element));
}

std::size_t TextCaretLayout::lineIndex(std::size_t offset) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // An offset at a line break belongs to the line before it: in "ab\ncd", 2 is on the first
        // line and 3 on the second. Offsets past the text fall to the last line.
        if (offset <= lines_[i].end) {
            return i;
        }
    }
    return lines_.size() - 1;
}

double TextCaretLayout::xAt(const Line& line, std::size_t offset) const {
    // An offset between two stops takes the x of the later one; past the line's last stop it takes
    // the last x.
    const auto it = std::lower_bound(line.stops.begin(), line.stops.end(), offset);
    if (it == line.stops.end()) {
        return line.xs.empty() ? 0 : line.xs.back();
    }
    return line.xs[static_cast<std::size_t>(it - line.stops.begin())];
}

CaretSegment TextCaretLayout::caret(std::size_t offset) const {
    const Line& line = lines_[lineIndex(offset)];
    const double x = xAt(line, offset);
    // Both ends are mapped separately, so the caret turns and scales with the text.
    return {toModel_.map({x, line.baseline - descent_}),
            toModel_.map({x, line.baseline + ascent_})};
}

std::vector<SelectionQuad> TextCaretLayout::selection(std::size_t from, std::size_t to) const {
    std::vector<SelectionQuad> quads;
    if (from > to) {
        std::swap(from, to);
    }
    if (from == to) {
        return quads;
    }
    for (const Line& line : lines_) {
        if (line.end < from || line.start > to) {
            continue;
        }
        // Each selected character's own span, joined where spans meet, so that a right-to-left
        // run inside a left-to-right line selects the right glyphs.
        std::vector<std::pair<double, double>> spans;
        for (std::size_t i = 0; i + 1 < line.stops.size(); ++i) {
            // A character counts when both its stops lie inside the selection; a partly covered
            // one is left out.
            if (line.stops[i] >= from && line.stops[i + 1] <= to) {
                spans.emplace_back(std::min(line.xs[i], line.xs[i + 1]),
                                   std::max(line.xs[i], line.xs[i + 1]));
            }
        }
        if (to > line.end && from <= line.end) {
            // The line break is selected: a sliver after the line's end shows it.
            const double x = line.xs.empty() ? 0 : line.xs.back();
            spans.emplace_back(x, x + (ascent_ + descent_) / 4);
        }
        // Sorting by left edge lets one pass join the spans: 0–10, 10–20 and 35–40 become 0–20 and
        // 35–40, hence two quads for one line.
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<double, double>> joined;
        for (const auto& span : spans) {
            if (!joined.empty() && span.first <= joined.back().second + 1e-6) {
                joined.back().second = std::max(joined.back().second, span.second);
            } else {
                joined.push_back(span);
            }
        }
        const double bottom = line.baseline - descent_;
        const double top = line.baseline + ascent_;
        for (const auto& [left, right] : joined) {
            quads.push_back({toModel_.map({left, bottom}), toModel_.map({right, bottom}),
                             toModel_.map({right, top}), toModel_.map({left, top})});
        }
    }
    return quads;
}

std::size_t TextCaretLayout::nearestOnLine(const Line& line, double x) const {
    // An empty line answers with its start. The strict comparison below keeps the earlier stop
    // when two are equally near.
    std::size_t best = line.start;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < line.stops.size(); ++i) {
        const double d = std::abs(line.xs[i] - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = line.stops[i];
        }
    }
    return best;
}

std::size_t TextCaretLayout::offsetAt(Point model) const {
    const std::optional<Affine> inverse = toModel_.inverted();
    // Without an inverse, or with a line step that is not positive (a large negative line space
    // can cause that), no row can be worked out and the end of the text is the answer.
    if (!inverse || !(lineStep_ > 0)) {
        return stops_.back();
    }
    const Point p = inverse->map(model);
    // Rows count downwards from top_: with a top of 10.5 and a step of 11, y = −3 gives floor(13.5
    // / 11) = 1, the second line. Points above or below the text are clamped to the first or last
    // line.
    const double row = std::floor((top_ - p.y) / lineStep_);
    const double last = double(lines_.size() - 1);
    const auto index =
        static_cast<std::size_t>(std::isfinite(row) ? std::clamp(row, 0.0, last) : 0);
    return nearestOnLine(lines_[index], p.x);
}

std::size_t TextCaretLayout::previousStop(std::size_t offset) const {
    // lower_bound finds the first stop at or after the offset, so the one before it is strictly
    // smaller, even from the middle of a character. At 0 it stays at 0.
    const auto it = std::lower_bound(stops_.begin(), stops_.end(), offset);
    return it == stops_.begin() ? 0 : *(it - 1);
}

std::size_t TextCaretLayout::nextStop(std::size_t offset) const {
    // upper_bound skips a stop equal to the offset, so the caret moves on until it reaches the end
    // of the text.
    const auto it = std::upper_bound(stops_.begin(), stops_.end(), offset);
    return it == stops_.end() ? stops_.back() : *it;
}

std::size_t TextCaretLayout::lineStart(std::size_t offset) const {
    return lines_[lineIndex(offset)].start;
}

std::size_t TextCaretLayout::lineEnd(std::size_t offset) const {
    return lines_[lineIndex(offset)].end;
}

std::size_t TextCaretLayout::verticalStep(std::size_t offset, int lines) const {
    const std::size_t from = lineIndex(offset);
    // Signed, because `lines` may be negative. A step above the first line goes to the start of
    // the text, one below the last line to its end.
    const auto target = static_cast<long>(from) + lines;
    if (target < 0) {
        return 0;
    }
    if (target >= static_cast<long>(lines_.size())) {
        return stops_.back();
    }
    // The x comes from the current offset on each call and is not remembered, so passing through a
    // short line can change the column.
    return nearestOnLine(lines_[static_cast<std::size_t>(target)], xAt(lines_[from], offset));
}

}  // namespace pelkor
