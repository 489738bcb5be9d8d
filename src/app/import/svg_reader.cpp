// svg_reader.cpp - Shapes picked out of the raw text of an SVG file as design elements.
//
// Five patterns are matched over the raw text, each with the meaning a Perl-style regular
// expression engine (ASCII classes, case-insensitive) gives it:
//
//   <rect[^>]*\bx=["']?([\d.]+)["']?[^>]*\by=...\bwidth=...\bheight=["']?([\d.]+)["']?
//   <ellipse ... \bcx= ... \bcy= ... \brx= ... \bry= ...
//   <circle ... \bcx= ... \bcy= ... \br= ...
//   <(?:polyline|polygon)[^>]*\bpoints=["']([^"']+)["']
//   <path\b[^>]*?\sd=["']([^"']+)["']
//
// They are hand scanners rather than a regex engine, so that every pattern runs in time linear
// in the text whatever it holds, and nothing recurses.
#include "app/import/svg_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "app/import/svg_path_data.h"
#include "geometry/shapes/bezier_flatten.h"
#include "library/bed_flip.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWordByte(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isSpaceByte(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isQuote(char c) {
    return c == '"' || c == '\'';
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` at `at` spells `literal` (lower-case ASCII) in any case.
bool spellsAt(std::string_view text, std::size_t at, std::string_view literal) {
    if (at > text.size() || text.size() - at < literal.size()) {
        return false;
    }
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (lower(text[at + i]) != literal[i]) {
            return false;
        }
    }
    return true;
}

bool wordBoundaryBefore(std::string_view text, std::size_t at) {
    return at == 0 || !isWordByte(text[at - 1]);
}

// The first "<" at or after `from` followed by `name` in any case; kNone when there is none.
std::size_t findTag(std::string_view text, std::size_t from, std::string_view name) {
    while (from < text.size()) {
        const void* found = std::memchr(text.data() + from, '<', text.size() - from);
        if (found == nullptr) {
            return kNone;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (spellsAt(text, at + 1, name)) {
            return at;
        }
        from = at + 1;
    }
    return kNone;
}

// Where the tag region that begins at `from` ends: its first ">", or the end of the text.
// Remembers the last answer: a later start before that ">" ends there too, so a text without
// ">" is searched once, not once a tag.
class TagEnds {
  public:
    explicit TagEnds(std::string_view text) : text_(text) {}

    std::size_t at(std::size_t from) {
        if (known_ && from >= from_ && from <= end_) {
            return end_;
        }
        const std::size_t end = text_.find('>', from);
        from_ = from;
        end_ = end == kNone ? text_.size() : end;
        known_ = true;
        return end_;
    }

  private:
    std::string_view text_;
    bool known_ = false;
    std::size_t from_ = 0;
    std::size_t end_ = 0;
};

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// `\bname=["']?([\d.]+)` at `at`: the span of the number.
std::optional<Span> numberAttributeAt(std::string_view text, std::size_t at,
                                      std::string_view name) {
    if (!wordBoundaryBefore(text, at) || !spellsAt(text, at, name) ||
        !spellsAt(text, at + name.size(), "=")) {
        return std::nullopt;
    }
    std::size_t value = at + name.size() + 1;
    if (value < text.size() && isQuote(text[value])) {
        ++value;
    }
    std::size_t end = value;
    while (end < text.size() && (isDigit(text[end]) || text[end] == '.')) {
        ++end;
    }
    if (end == value) {
        return std::nullopt;
    }
    return Span{value, end};
}

// The attributes `names`, in that order, inside [from, to): each the latest occurrence that
// still leaves room for the ones after it, as the greedy [^>]* between them picks them.
template <std::size_t N>
std::optional<std::array<Span, N>> latestChain(std::string_view text, std::size_t from,
                                               std::size_t to,
                                               const std::array<std::string_view, N>& names) {
    std::array<Span, N> spans;
    std::size_t bound = to;  // where the next attribute begins
    for (std::size_t level = N; level-- > 0;) {
        const std::string_view name = names[level];
        bool found = false;
        for (std::size_t at = bound; at-- > from;) {
            if (lower(text[at]) != name[0]) {
                continue;
            }
            if (std::optional<Span> span = numberAttributeAt(text, at, name);
                span && span->end <= bound) {
                spans[level] = *span;
                bound = at;
                found = true;
                break;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    return spans;
}

// A captured number: digits and full stops only, so a text such as "1.2.3" gives 0.
double numberIn(std::string_view text, Span span) {
    return parseDecimal(text.substr(span.begin, span.end - span.begin)).value_or(0);
}

bool isFiniteBox(const DesignElement& e) {
    return std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.w) && std::isfinite(e.h);
}

bool withinReach(double v) {
    return v >= -kMaxSvgCoordinateMm && v <= kMaxSvgCoordinateMm;
}

bool isWithinReach(const DesignElement& e) {
    return withinReach(e.x) && withinReach(e.y) && withinReach(e.x + e.w) && withinReach(e.y + e.h);
}

// The elements made so far, within the element and point limits. Past the element limit the
// shapes found are only counted; the point limit ends the reading.
class Collector {
  public:
    Collector() { budget_.left = kMaxSvgImportPoints; }

    bool stopped() const { return budget_.exhausted; }
    bool full() const { return elements_.size() >= kMaxSvgElements; }
    void add(DesignElement element) {
        if (stopped() || !isFiniteBox(element)) {
            return;
        }
        if (full()) {
            ++overLimit_;
            return;
        }
        if (!isWithinReach(element)) {
            ++outOfReach_;
            return;
        }
        elements_.push_back(std::move(element));
    }
    void countOverLimit(std::size_t shapes) { overLimit_ += shapes; }
    std::size_t outOfReach() const { return outOfReach_; }
    std::size_t overLimit() const { return overLimit_; }
    // Takes `count` points from the budget; false when they do not fit.
    bool takePoints(std::size_t count) {
        if (budget_.exhausted || count > budget_.left) {
            budget_.exhausted = true;
            return false;
        }
        budget_.left -= count;
        return true;
    }
    SvgPointBudget& budget() { return budget_; }
    std::vector<DesignElement>& elements() { return elements_; }

  private:
    std::vector<DesignElement> elements_;
    SvgPointBudget budget_;
    std::size_t outOfReach_ = 0;
    std::size_t overLimit_ = 0;
};

// Every match of one of the three shape patterns, in text order.
template <std::size_t N, class Build>
void readShapes(std::string_view text, std::string_view tag,
                const std::array<std::string_view, N>& names, Collector& out, Build build) {
    TagEnds tagEnd(text);
    std::size_t from = 0;
    while (!out.stopped()) {
        const std::size_t start = findTag(text, from, tag);
        if (start == kNone) {
            return;
        }
        const std::size_t attributes = start + 1 + tag.size();
        const std::size_t end = tagEnd.at(attributes);
        if (std::optional<std::array<Span, N>> spans = latestChain(text, attributes, end, names)) {
            std::array<double, N> values{};
            for (std::size_t i = 0; i < N; ++i) {
                values[i] = numberIn(text, (*spans)[i]);
            }
            build(values);
        }
        // The chain is the latest in this tag, so no later start inside it can match.
        from = end;
    }
}

DesignElement rectangle(double x, double y, double w, double h) {
    DesignElement element;
    element.type = "rect";
    element.mode = "cut";
    element.x = x;
    element.y = y;
    element.w = w;
    element.h = h;
    return element;
}

DesignElement ellipse(double cx, double cy, double rx, double ry) {
    rx = std::max(rx, 1.0);
    ry = std::max(ry, 1.0);
    DesignElement element;
    element.type = "ellipse";
    element.mode = "engrave";
    element.x = cx - rx;
    element.y = cy - ry;
    element.w = 2 * rx;
    element.h = 2 * ry;
    return element;
}

// The end of a quoted value that begins at `value` (after its opening quote): the index of the
// next quote, or kNone when the value is empty or never closed.
std::size_t closingQuote(std::string_view text, std::size_t value, std::size_t lastQuote) {
    if (value >= text.size() || isQuote(text[value]) || lastQuote == kNone || lastQuote <= value) {
        return kNone;
    }
    return text.find_first_of("\"'", value);
}

DesignElement pointShape(const char* type) {
    DesignElement element;
    element.type = type;
    element.mode = "cut";
    return element;
}

DesignElement openShape(std::vector<PointF> points) {
    DesignElement element = pointShape("polyline");
    element.points = std::move(points);
    VectorOps::refitBounds(element);
    return element;
}

// A polygon is closed: its last point joins its first. A repeated first point is dropped, as
// the closing edge draws it; fewer than three points make no area and stay open.
DesignElement closedShape(std::vector<PointF> points) {
    constexpr double kSamePointMm = 1e-6;
    if (points.size() > 3 && std::hypot(points.front().x - points.back().x,
                                        points.front().y - points.back().y) < kSamePointMm) {
        points.pop_back();
    }
    if (points.size() < 3) {
        return openShape(std::move(points));
    }
    DesignElement element = pointShape("path");
    element.paths = std::vector<std::vector<PointF>>{std::move(points)};
    VectorOps::refitBounds(element);
    return element;
}

void readPolylines(std::string_view text, std::size_t lastQuote, Collector& out) {
    constexpr std::string_view kPoints = "points=";
    TagEnds tagEnd(text);
    std::size_t from = 0;
    while (!out.stopped()) {
        const std::size_t start = findTag(text, from, "poly");
        if (start == kNone) {
            return;
        }
        std::size_t attributes = 0;
        const bool polygon = spellsAt(text, start + 5, "gon");
        if (spellsAt(text, start + 5, "line")) {
            attributes = start + 9;
        } else if (polygon) {
            attributes = start + 8;
        } else {
            from = start + 1;
            continue;
        }
        const std::size_t end = tagEnd.at(attributes);
        // The greedy [^>]* takes the latest points attribute whose value is quoted.
        std::size_t value = kNone;
        std::size_t close = kNone;
        for (std::size_t at = end; at-- > attributes;) {
            if (lower(text[at]) != 'p' || !wordBoundaryBefore(text, at) ||
                !spellsAt(text, at, kPoints) || at + kPoints.size() >= text.size() ||
                !isQuote(text[at + kPoints.size()])) {
                continue;
            }
            close = closingQuote(text, at + kPoints.size() + 1, lastQuote);
            if (close != kNone) {
                value = at + kPoints.size() + 1;
                break;
            }
        }
        if (value == kNone) {
            from = end;
            continue;
        }
        std::vector<PointF> points = svgPointList(text.substr(value, close - value));
        if (!points.empty() && out.full()) {
            out.countOverLimit(1);
        } else if (!points.empty() && out.takePoints(points.size())) {
            out.add(polygon ? closedShape(std::move(points)) : openShape(std::move(points)));
        }
        // A later start inside this tag cannot find a later points attribute.
        from = std::max(close + 1, end);
    }
}

void readPaths(std::string_view text, std::size_t lastQuote, Collector& out) {
    TagEnds tagEnd(text);
    std::size_t from = 0;
    while (!out.stopped()) {
        const std::size_t start = findTag(text, from, "path");
        if (start == kNone) {
            return;
        }
        const std::size_t attributes = start + 5;
        if (attributes < text.size() && isWordByte(text[attributes])) {
            from = start + 1;  // "<paths", "<path2": no word boundary
            continue;
        }
        const std::size_t end = tagEnd.at(attributes);
        // The lazy [^>]*? takes the first d attribute whose value is quoted.
        std::size_t value = kNone;
        std::size_t close = kNone;
        for (std::size_t at = attributes; at < end; ++at) {
            if (!isSpaceByte(text[at]) || !spellsAt(text, at + 1, "d=") || at + 3 >= text.size() ||
                !isQuote(text[at + 3])) {
                continue;
            }
            close = closingQuote(text, at + 4, lastQuote);
            if (close != kNone) {
                value = at + 4;
                break;
            }
        }
        if (value == kNone) {
            from = end;
            continue;
        }
        const std::string_view d = text.substr(value, close - value);
        if (out.full()) {
            out.countOverLimit(svgPathElementCount(d));  // counted without flattening
        } else {
            for (DesignElement& element : parseSvgPathData(d, &out.budget())) {
                out.add(std::move(element));
            }
        }
        from = close + 1;
    }
}

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a UTF-8 continuation
    }));
}

DesignElement placeholder(double bedW, double bedH) {
    return rectangle(40, 40, std::min(0.4 * bedW, 120.0), std::min(0.4 * bedH, 80.0));
}

DesignElement svgLabel() {
    DesignElement label;
    label.type = "text";
    label.mode = "engrave";
    label.x = 50;
    label.y = 90;
    label.w = 40;
    label.h = 16;
    label.text = "SVG";
    label.fontSize = 20;
    label.fill = true;
    return label;
}

}  // namespace

std::vector<DesignElement> svgToElements(std::string_view text, double bedW, double bedH,
                                         SvgReadNotes* notes) {
    SvgReadNotes found;
    if (text.size() > kMaxSvgCharacters && characterCount(text) > kMaxSvgCharacters) {
        found.tooLarge = true;
        if (notes != nullptr) {
            *notes = found;
        }
        return {};
    }
    Collector out;
    readShapes<4>(text, "rect", {"x", "y", "width", "height"}, out, [&](const auto& v) {
        out.add(rectangle(v[0], v[1], std::max(v[2], 1.0), std::max(v[3], 1.0)));
    });
    readShapes<4>(text, "ellipse", {"cx", "cy", "rx", "ry"}, out,
                  [&](const auto& v) { out.add(ellipse(v[0], v[1], v[2], v[3])); });
    readShapes<3>(text, "circle", {"cx", "cy", "r"}, out,
                  [&](const auto& v) { out.add(ellipse(v[0], v[1], v[2], v[2])); });
    const std::size_t lastQuote = text.find_last_of("\"'");
    readPolylines(text, lastQuote, out);
    readPaths(text, lastQuote, out);

    found.stoppedAtPointLimit = out.budget().exhausted;
    found.outOfReach = out.outOfReach();
    found.overElementLimit = out.overLimit();
    std::vector<DesignElement>& elements = out.elements();
    // Shapes were there, but none could be taken: the drawing is too large, not empty.
    found.tooLarge = elements.empty() && (found.stoppedAtPointLimit || found.outOfReach > 0);
    if (notes != nullptr) {
        *notes = found;
    }
    if (found.tooLarge) {
        return {};
    }
    if (elements.empty()) {
        return {placeholder(bedW, bedH), svgLabel()};
    }
    // SVG's y grows downward, the design's upward.
    flipWithinBounds(elements);
    return std::move(elements);
}

std::vector<PointF> svgPointList(std::string_view text) {
    // Every match of [-+]?\d*\.?\d+(?:[eE][-+]?\d+)?, in order.
    std::vector<double> numbers;
    const std::size_t n = text.size();
    std::size_t at = 0;
    while (at < n && numbers.size() < 2 * kMaxSvgPolylinePoints) {
        const std::size_t start = at;
        std::size_t i = start;
        if (text[i] == '+' || text[i] == '-') {
            ++i;
        }
        std::size_t digits = i;
        while (digits < n && isDigit(text[digits])) {
            ++digits;
        }
        std::size_t end = 0;
        if (digits + 1 < n && text[digits] == '.' && isDigit(text[digits + 1])) {
            end = digits + 1;
            while (end < n && isDigit(text[end])) {
                ++end;
            }
        } else if (digits > i) {
            end = digits;
        } else {
            at = start + 1;
            continue;
        }
        if (end < n && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t e = end + 1;
            if (e < n && (text[e] == '+' || text[e] == '-')) {
                ++e;
            }
            if (e < n && isDigit(text[e])) {
                while (e < n && isDigit(text[e])) {
                    ++e;
                }
                end = e;
            }
        }
        if (std::optional<double> value = parseDecimal(text.substr(start, end - start))) {
            numbers.push_back(*value);
        }
        at = end;
    }
    std::vector<PointF> points;
    if (numbers.size() < 2) {
        return points;
    }
    points.reserve(numbers.size() / 2);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        PointF point;
        point.x = numbers[i];
        point.y = numbers[i + 1];
        points.push_back(point);
    }
    return points;
}

}  // namespace pelkor
