// mac_measure.cpp - Measuring the selection, picking a segment, the info rows and the highlight.
#include "desktop/model/tools/mac_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "model/text/number_text.h"
#include "phone/model/device/job_texts.h"

namespace pelkor {

namespace {

// Keeps a measurement of the selected elements and derives totals, info rows and a canvas
// highlight from it. refresh() takes over a selection, rebuild() measures its elements again and
// joins their segments into one list, and segIndex_ is a position in that list shared by the
// segment rows and the overlay. A new selection leads to refresh(), a store change to a posted
// rebuild(). Measurements stay in millimetres; inches appear only when text is made.
constexpr double kMmPerInch = 25.4;
// The square of 25.4, for areas.
constexpr double kMm2PerInch2 = 645.16;
constexpr double kPickPoints = 6;
constexpr double kDotRadius = 4;
constexpr double kHighlightWidth = 3;

// Turns tiny values into a plain 0, so that -0.0003 does not show up with a minus sign.
double zeroed(double v, double below) {
    return std::abs(v) < below ? 0 : v;
}

// Expects coordinates already in the shown unit; the flag only picks the decimals and the suffix.
std::string pointText(double x, double y, bool inch) {
    const int decimals = inch ? 3 : 2;
    std::string text = formatFixed(zeroed(x, 0.0005), decimals) + "x, " +
                       formatFixed(zeroed(y, 0.0005), decimals) + "y";
    return inch ? text + " in" : text;
}

std::string count(int n) {
    return std::to_string(n);
}

}  // namespace

MacMeasure::MacMeasure(MacWS& ws, AppStore& store) : ws_(ws), store_(store) {
    wsConnection_ = ws.changed().connect([this](WsChange change) {
        // An emptied selection is ignored, so the last measurement stays on show.
        if (open_ && touches(change, WsChange::Selection) && !ws_.sel().empty()) {
            const IdSet measured(ids_.begin(), ids_.end());
            // The same elements again would only throw the picked segment back to the first.
            if (ws_.sel() != measured) {
                refresh(ws_.sel());
            }
        }
    });
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        // While a rebuild is waiting, further changes are covered by it and post nothing.
        if (!open_ || rebuildPosted_ ||
            !touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            return;
        }
        // Read the store after the change has been applied.
        rebuildPosted_ = true;
        // The task can run after this object is gone; the weak pointer to alive_ tells it so
        // before it touches any member.
        store_.executor().post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) {
                return;
            }
            // Cleared before rebuilding, so a change that arrives from then on can post a new
            // task.
            rebuildPosted_ = false;
            // The measurement may have been closed between posting and running.
            if (open_) {
                rebuild();
            }
        });
    });
}

MacMeasure::~MacMeasure() = default;

void MacMeasure::announce() {
    changed_.emit();
}

// Works as a toggle: a second call closes an open measurement.
void MacMeasure::start() {
    if (open_) {
        reset();
    } else if (!ws_.sel().empty()) {
        refresh(ws_.sel());
    } else {
        macFlash(ws_, "请先选择图形", "Select shapes first");
    }
}

void MacMeasure::reset() {
    open_ = false;
    ids_.clear();
    shapes_.clear();
    segs_.clear();
    segIndex_ = 0;
    announce();
}

void MacMeasure::refresh(const IdSet& sel) {
    ids_.clear();
    if (const Project* project = ws_.project()) {
        // Walking the project rather than the set puts the ids in project order and drops those
        // the project does not have.
        for (const DesignElement& e : project->elements) {
            if (sel.contains(e.id)) {
                ids_.push_back(e.id);
            }
        }
    }
    inch_ = ws_.useInch();
    segIndex_ = 0;
    rebuild();
    // Decided after the rebuild: if none of the selected elements was found, the measurement stays
    // closed.
    open_ = !shapes_.empty();
    announce();
}

// Keeps ids_ and, where it still fits, the picked segment, so an edit to the measured shapes does
// not lose the user's place.
void MacMeasure::rebuild() {
    shapes_.clear();
    segs_.clear();
    if (const Project* project = ws_.project()) {
        const std::set<std::string> wanted(ids_.begin(), ids_.end());
        for (const DesignElement& e : project->elements) {
            if (wanted.contains(e.id)) {
                shapes_.push_back(measureElement(e));
            }
        }
    }
    for (const MShape& shape : shapes_) {
        for (const MSub& sub : shape.subs) {
            // Indexes run on across shapes: if the first shape has 4 segments, index 4 is the
            // first segment of the second.
            segs_.insert(segs_.end(), sub.segs.begin(), sub.segs.end());
        }
    }
    // An edit can leave fewer segments than before; the pick then falls back to the first.
    if (segIndex_ < 0 || segIndex_ >= static_cast<int>(segs_.size())) {
        segIndex_ = 0;
    }
    // The measured elements are all gone, so the measurement closes; reset() announces that
    // itself.
    if (open_ && shapes_.empty()) {
        reset();
        return;
    }
    announce();
}

std::optional<int> MacMeasure::pickSegment(Point p) const {
    // The reach is fixed in view points and so shrinks in mm as the scale grows: 3 mm at scale 2.
    // The floor of 0.01 prevents a division by zero.
    const double reach = kPickPoints / std::max(ws_.scale(), 0.01);
    // Squared distances: the same order and reach, without a square root per pair.
    const double reach2 = reach * reach;
    std::optional<int> best;
    double best2 = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segs_.size(); ++i) {
        const std::vector<Point>& pts = segs_[i].pts;
        for (std::size_t k = 1; k < pts.size(); ++k) {
            const Point a = pts[k - 1];
            const Point d = pts[k] - a;
            const double dd = dot(d, d);
            // t is the share of the way from a to the next point at which p projects. From (0, 0)
            // to (10, 0) with p at (4, 3), t is 40 / 100 = 0.4 and the squared distance is 9. Two
            // coinciding points count as one, with t = 0.
            double t = dd <= 1e-12 ? 0 : dot(p - a, d) / dd;
            // Written as a negation so that NaN also ends at 0.
            if (!(t > 0)) {
                t = 0;
            } else if (t > 1) {
                t = 1;
            }
            const Point off = p - (a + d * t);
            const double dist2 = dot(off, off);
            // The strict comparison lets the earlier segment win a tie.
            if (dist2 <= reach2 && dist2 < best2) {
                best2 = dist2;
                best = static_cast<int>(i);
            }
        }
    }
    return best;
}

// The index is not checked here; selectedSegment() gives null for one out of range.
void MacMeasure::setSegIndex(int index) {
    if (index == segIndex_) {
        return;
    }
    segIndex_ = index;
    announce();
}

void MacMeasure::setInch(bool inch) {
    if (inch == inch_) {
        return;
    }
    inch_ = inch;
    announce();
}

// The pointer leads into segs_, which rebuild() clears, so it must not be kept across a change.
const MSeg* MacMeasure::selectedSegment() const {
    if (segIndex_ >= 0 && segIndex_ < static_cast<int>(segs_.size())) {
        return &segs_[static_cast<std::size_t>(segIndex_)];
    }
    return nullptr;
}

MeasureTotals MacMeasure::totals() const {
    MeasureTotals t;
    // The box starts inside out; if no point is met, minX stays above maxX and the size is left at
    // its default.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const MShape& shape : shapes_) {
        for (const MSub& sub : shape.subs) {
            t.nodes += sub.nodes;
            (sub.closed ? t.closed : t.open) += 1;
            for (const MSeg& seg : sub.segs) {
                (seg.curve ? t.curves : t.lines) += 1;
                t.perimeter += seg.length();
                for (const Point& p : seg.pts) {
                    minX = std::min(minX, p.x);
                    minY = std::min(minY, p.y);
                    maxX = std::max(maxX, p.x);
                    maxY = std::max(maxY, p.y);
                }
            }
        }
        t.area += measuredArea(shape);
    }
    if (minX <= maxX) {
        t.width = maxX - minX;
        t.height = maxY - minY;
    }
    return t;
}

std::vector<MeasureRow> MacMeasure::shapeInfoRows() const {
    const MeasureTotals t = totals();
    const int closed = t.closed;
    const int open = t.open;
    const std::string closedWord = macText("已关闭", "Closed");
    const std::string openWord = macText("已打开", "Open");
    // Counts appear only for a mixture: 2 closed and 1 open give "Closed 2 / Open 1", otherwise
    // the single word stands alone.
    std::string state = closedWord;
    if (open > 0) {
        state = closed == 0
                    ? openWord
                    : closedWord + " " + count(closed) + " / " + openWord + " " + count(open);
    }
    // With no closed contour the area is left blank rather than shown as 0.
    return {
        {macText("节点：", "Nodes:"), count(t.nodes)},
        {macText("线条：", "Lines:"), count(t.lines)},
        {macText("曲线：", "Curves:"), count(t.curves)},
        {macText("周长：", "Perimeter:"), formatLength(t.perimeter)},
        {macText("宽度：", "Width:"), formatLength(t.width)},
        {macText("高度：", "Height:"), formatLength(t.height)},
        {macText("已关闭/已打开：", "Closed/Open:"), state},
        {macText("面积：", "Area:"), closed > 0 ? formatArea(t.area) : std::string()},
    };
}

std::vector<MeasureRow> MacMeasure::segmentInfoRows() const {
    // All rows exist from the start with empty values, so the list keeps its length without a
    // segment. The values below are set by position, so the order here must match.
    std::vector<MeasureRow> rows{
        {macText("线段长度：", "Segment length:"), {}},
        {macText("开始点：", "Start point:"), {}},
        {macText("终点：", "End point:"), {}},
        {macText("差值：", "Delta:"), {}},
        {macText("角：", "Angle:"), {}},
        {macText("弧度半径：", "Arc radius:"), {}},
        {macText("弧形中心：", "Arc center:"), {}},
    };
    const MSeg* seg = selectedSegment();
    if (seg == nullptr) {
        return rows;
    }
    const Point first = seg->pts.empty() ? Point{} : seg->pts.front();
    const Point last = seg->pts.empty() ? Point{} : seg->pts.back();
    const double s = inch_ ? kMmPerInch : 1;
    const Point d = last - first;
    // In degrees from -180 to 180; a delta of (0, 10) gives 90, and a segment that ends where it
    // starts gives 0.
    const double angle = std::atan2(d.y, d.x) * 180 / std::numbers::pi;
    rows[0].value = formatLength(seg->length());
    rows[1].value = formatPoint(first);
    rows[2].value = formatPoint(last);
    rows[3].value = pointText(d.x / s, d.y / s, inch_);
    // Below 0.05 one decimal would round to zero, so the sign is removed first.
    rows[4].value = formatFixed(zeroed(angle, 0.05), 1) + "°";
    // The arc rows stay empty unless both radius and centre are known.
    if (seg->arcR && seg->arcC) {
        rows[5].value = formatLength(*seg->arcR);
        rows[6].value = formatPoint(*seg->arcC);
    }
    return rows;
}

std::string MacMeasure::formatLength(double mm) const {
    // Rounding to zero comes after the conversion, so the threshold applies to the number shown.
    const double x = zeroed(inch_ ? mm / kMmPerInch : mm, 0.0005);
    return inch_ ? formatFixed(x, 3) + " in" : formatFixed(x, 2) + " mm";
}

std::string MacMeasure::formatPoint(Point mm) const {
    const double s = inch_ ? kMmPerInch : 1;
    return pointText(mm.x / s, mm.y / s, inch_);
}

std::string MacMeasure::formatArea(double mm2) const {
    const double x = zeroed(inch_ ? mm2 / kMm2PerInch2 : mm2, 0.0005);
    return formatNumberEnUS(inch_ ? 3 : 2, x) + (inch_ ? " in^2" : " mm^2");
}

OverlayDrawing MacMeasure::overlay() const {
    OverlayDrawing drawing;
    const MSeg* seg = open_ ? selectedSegment() : nullptr;
    // A line needs two points; this also makes view.front() below valid.
    if (seg == nullptr || seg->pts.size() < 2) {
        return drawing;
    }
    OverlayShape line;
    line.color = CanvasColors::systemOrange;
    line.width = kHighlightWidth;
    line.roundCaps = true;
    line.roundJoins = true;
    std::vector<Point> view;
    view.reserve(seg->pts.size());
    for (const Point& p : seg->pts) {
        view.push_back(ws_.toView(p));
    }
    OverlayShape dot;
    dot.color = CanvasColors::systemOrange;
    dot.fill = true;
    // Marks the segment's start, the point shown as "Start point:". It must be read before view is
    // moved into the line.
    dot.circles.push_back({view.front(), kDotRadius});
    line.lines.push_back(std::move(view));
    drawing.shapes.push_back(std::move(line));
    drawing.shapes.push_back(std::move(dot));
    return drawing;
}

// The translation counts from the start of the drag, not from the last call: from offset (20, 10),
// moves of (5, 0) and then (8, 0) end at (28, 10). Once base_ is set the threshold no longer
// applies, so the card can be dragged back to where it was.
void MeasureCardDrag::moved(Point translation) {
    if (!base_ && length(translation) < kMinDistance) {
        return;
    }
    if (!base_) {
        base_ = off_;
    }
    off_ = *base_ + translation;
}

void MeasureCardDrag::ended() {
    // off_ stays, and the next drag starts from it.
    base_.reset();
}

}  // namespace pelkor
