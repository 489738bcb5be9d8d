// svg_path_data.cpp - The d attribute of an SVG path as design elements, curves kept as Bézier
// data.
#include "app/import/svg_path_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/point.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Turns path data into design elements in three stages. Tokens cuts the text into letters and
// numbers, PathReader runs them as drawing commands and collects closed and open subpaths, and
// parseSvgPathData makes one "path" element of all closed subpaths and a "polyline" of each open
// one. Curves of every kind, arcs included, become cubic handles on the anchors: `ox`, `oy` leave
// an anchor and `ix`, `iy` arrive at it. An optional point budget, shared by the caller between
// calls, is tested before an element is built and charged afterwards. Malformed data is skipped,
// not reported.
constexpr double kSamePointMm = 1e-6;
// At or below this, a radius or the distance between an arc's ends counts as zero and the arc
// becomes a line.
constexpr double kArcEpsilon = 1e-9;
// A flattened cubic has at most this many inner points (400 steps).
constexpr std::size_t kMaxInnerPointsPerSpan = 399;

// The handles stay absent, which marks the spans on both sides as straight until a curve sets
// them.
PointF anchor(Point p) {
    PointF point;
    point.x = p.x;
    point.y = p.y;
    return point;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isCommandLetter(char c) {
    return c != '\0' && std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) != std::string_view::npos;
}

struct Token {
    enum class Kind { End, Letter, Number };
    Kind kind = Kind::End;
    char letter = 0;
    std::optional<double> number;  // none: the number is out of range
};

// Cuts the data into command letters and numbers, one token ahead: a number is
// [-+]?(\d*\.\d+|\d+\.?)([eE][-+]?\d+)?, and whatever is neither is skipped.
class Tokens {
  public:
    // The first token is scanned here, so peek() is valid from the start.
    explicit Tokens(std::string_view d) : d_(d) { scan(); }

    const Token& peek() const { return next_; }
    Token take() {
        Token token = next_;
        // At the end nothing is scanned, so further calls keep giving End.
        if (token.kind != Token::Kind::End) {
            scan();
        }
        return token;
    }

  private:
    // Separators need no rule of their own, since a number ends where its pattern ends: "10-5"
    // gives 10 and -5, and "1.5.5" gives 1.5 and .5.
    void scan() {
        const std::size_t n = d_.size();
        while (at_ < n) {
            const std::size_t start = at_;
            if (isCommandLetter(d_[start])) {
                at_ = start + 1;
                next_ = Token{Token::Kind::Letter, d_[start], std::nullopt};
                return;
            }
            if (std::size_t end = numberEnd(start); end > start) {
                at_ = end;
                // A number out of range still makes a Number token, with no value, so that it
                // takes up its argument's place instead of vanishing and shifting the later ones.
                next_ = Token{Token::Kind::Number, 0, parseDecimal(d_.substr(start, end - start))};
                return;
            }
            // Neither a letter nor a number begins here: commas, white space and stray characters
            // are passed one at a time.
            at_ = start + 1;
        }
        next_ = Token{};
    }

    // Where a number beginning at `i` ends; `i` when none begins there.
    std::size_t numberEnd(std::size_t i) const {
        const std::size_t n = d_.size();
        std::size_t j = i;
        if (d_[j] == '+' || d_[j] == '-') {
            ++j;
        }
        std::size_t k = j;
        while (k < n && isDigit(d_[k])) {
            ++k;
        }
        std::size_t end = 0;
        // A point followed by a digit takes the fraction, with or without digits before it.
        // Otherwise digits are needed before the point: "5." is a number, "." or a lone sign is
        // not.
        if (k + 1 < n && d_[k] == '.' && isDigit(d_[k + 1])) {
            end = k + 1;
            while (end < n && isDigit(d_[end])) {
                ++end;
            }
        } else if (k > j) {
            end = k < n && d_[k] == '.' ? k + 1 : k;
        } else {
            return i;
        }
        // The exponent is taken only when a digit follows, so "1e" reads as 1 and the "e" is
        // skipped later.
        if (end < n && (d_[end] == 'e' || d_[end] == 'E')) {
            std::size_t e = end + 1;
            if (e < n && (d_[e] == '+' || d_[e] == '-')) {
                ++e;
            }
            if (e < n && isDigit(d_[e])) {
                while (e < n && isDigit(d_[e])) {
                    ++e;
                }
                end = e;
            }
        }
        return end;
    }

    std::string_view d_;
    std::size_t at_ = 0;
    Token next_;
};

// Expects the upper-case letter. Z takes none, so it uses up no number; close() relies on that
// when it changes the command.
int argumentCount(char command) {
    switch (command) {
        case 'M':
        case 'L':
        case 'T':
            return 2;
        case 'H':
        case 'V':
            return 1;
        case 'C':
            return 6;
        case 'S':
        case 'Q':
            return 4;
        case 'A':
            return 7;
        default:
            return 0;
    }
}

using Subpath = std::vector<PointF>;
using Subpaths = std::vector<Subpath>;

class PathReader {
  public:
    explicit PathReader(std::string_view d) : tokens_(d) {}

    void read() {
        while (tokens_.peek().kind != Token::Kind::End) {
            // Without a new letter the last command runs again on the next numbers, so "L 1 1 2 2"
            // draws two lines.
            if (tokens_.peek().kind == Token::Kind::Letter) {
                command_ = tokens_.take().letter;
            }
            const bool relative = command_ >= 'a' && command_ <= 'z';
            const char upper = relative ? static_cast<char>(command_ - 'a' + 'A') : command_;
            double args[7] = {};
            // An incomplete command draws nothing. The failed read has used up a token or reached
            // the end, so the loop still finishes.
            if (!readArguments(argumentCount(upper), args)) {
                continue;
            }
            apply(upper, relative, args);
            // Subpaths are finished by moveTo and close alone, at most one per command, so the
            // count stops at the cap. What is left in `subpath_` at that moment is at most one
            // anchor, which is dropped below.
            if (closed_.size() + open_.size() >= kMaxSvgSubpaths) {
                break;
            }
        }
        // Data that ends without Z leaves an open subpath; a lone move draws nothing and is
        // dropped.
        if (subpath_.size() >= 2) {
            open_.push_back(std::move(subpath_));
        }
        subpath_.clear();
    }

    Subpaths& closed() { return closed_; }
    Subpaths& open() { return open_; }

  private:
    // False when a number is missing: the tokens end, or a letter or an unreadable number
    // stands in its place (and is used up).
    bool readArguments(int count, double* args) {
        for (int i = 0; i < count; ++i) {
            Token token = tokens_.take();
            if (token.kind != Token::Kind::Number || !token.number) {
                return false;
            }
            args[i] = *token.number;
        }
        return true;
    }

    void apply(char command, bool relative, const double* a) {
        // Each point of a relative command counts from where the command began, not from the point
        // before it: from (10, 5), "c 1 0 2 0 3 0" has its points at (11, 5), (12, 5) and (13, 5).
        const Point base = current_;
        auto point = [&](double x, double y) {
            return relative ? Point{base.x + x, base.y + y} : Point{x, y};
        };
        // Both start false, so any command but C or S ends cubic reflection and any but Q or T
        // ends quadratic reflection. The members keep the previous command's answer until the
        // switch is done, because S and T read them.
        bool cubicReflects = false;
        bool quadReflects = false;
        switch (command) {
            case 'M':
                moveTo(point(a[0], a[1]));
                // Further pairs after a move are lines of the same kind: "m 1 1 2 0" moves by (1,
                // 1), then draws a line by (2, 0).
                command_ = relative ? 'l' : 'L';
                break;
            case 'L':
                lineTo(point(a[0], a[1]));
                break;
            case 'H':
                lineTo({relative ? base.x + a[0] : a[0], base.y});
                break;
            case 'V':
                lineTo({base.x, relative ? base.y + a[0] : a[0]});
                break;
            case 'C':
                cubicTo(point(a[0], a[1]), point(a[2], a[3]), point(a[4], a[5]));
                cubicReflects = true;
                break;
            case 'S': {
                // The previous control point mirrored through the current point: at (10, 0) with
                // the last control at (8, 3) the new one is (12, -3). Without a cubic before it,
                // the current point itself serves.
                const Point first = cubicReflects_ ? 2.0 * base - lastCubic_ : base;
                cubicTo(first, point(a[0], a[1]), point(a[2], a[3]));
                cubicReflects = true;
                break;
            }
            case 'Q':
                quadTo(point(a[0], a[1]), point(a[2], a[3]));
                quadReflects = true;
                break;
            case 'T': {
                // Mirrors the quadratic control point, not the cubic handle made from it. The
                // result is stored again by quadTo, so a row of T commands keeps reflecting.
                const Point control = quadReflects_ ? 2.0 * base - lastQuad_ : base;
                quadTo(control, point(a[0], a[1]));
                quadReflects = true;
                break;
            }
            case 'A':
                arcTo(a[0], a[1], a[2], a[3] != 0, a[4] != 0, point(a[5], a[6]));
                break;
            case 'Z':
                close();
                break;
            default:
                break;
        }
        cubicReflects_ = cubicReflects;
        quadReflects_ = quadReflects;
    }

    void startIfEmpty() {
        // After a close the subpath is empty but the pen stands at its start; a drawing command
        // without a new M begins the next subpath there.
        if (subpath_.empty()) {
            subpath_.push_back(anchor(current_));
        }
    }

    void moveTo(Point p) {
        // A move ends the subpath before it as open. `start_` is set here and nowhere else, so
        // every close returns to the last move.
        if (subpath_.size() >= 2) {
            open_.push_back(std::move(subpath_));
        }
        subpath_.clear();
        start_ = p;
        current_ = p;
        subpath_.push_back(anchor(p));
    }

    void lineTo(Point p) {
        startIfEmpty();
        subpath_.push_back(anchor(p));
        current_ = p;
    }

    void cubicTo(Point c1, Point c2, Point end) {
        startIfEmpty();
        // A span's two handles lie on different anchors: the first control goes to the anchor
        // already stored, the second to the new one.
        subpath_.back().ox = c1.x;
        subpath_.back().oy = c1.y;
        PointF p = anchor(end);
        p.ix = c2.x;
        p.iy = c2.y;
        subpath_.push_back(p);
        current_ = end;
        lastCubic_ = c2;
    }

    void quadTo(Point control, Point end) {
        // Raises the quadratic to the same curve as a cubic, each handle two thirds of the way
        // from its end to the control: from (0, 0) over (3, 3) to (6, 0) the handles are (2, 2)
        // and (4, 2).
        cubicTo(current_ + (2.0 / 3.0) * (control - current_), end + (2.0 / 3.0) * (control - end),
                end);
        // Kept apart from `lastCubic_`, which cubicTo has just set to a derived handle that T must
        // not reflect.
        lastQuad_ = control;
    }

    void close() {
        // The closing line gets an anchor of its own, so finishSubpath meets the same shape
        // whether or not the data returned to the start: its last anchor repeats the first.
        if (!subpath_.empty() && distance(current_, start_) > kSamePointMm) {
            subpath_.push_back(anchor(start_));
        }
        finishSubpath(true);
        current_ = start_;
        // Z takes no arguments, so repeating it before a number would never use that number up and
        // read() would not end.
        if (tokens_.peek().kind == Token::Kind::Number) {
            command_ = 'L';  // bare numbers after a close draw lines from the start
        }
    }

    void finishSubpath(bool isClosed) {
        Subpath sub = std::move(subpath_);
        subpath_.clear();
        if (sub.size() < 2) {
            return;
        }
        const PointF& first = sub.front();
        const PointF& last = sub.back();
        // Two anchors are left alone: a single curve that returns to its start has just these, and
        // merging them would lose the loop. "M0 0 L10 0 L10 10 Z" arrives with four anchors and
        // leaves with three.
        if (isClosed && sub.size() != 2 &&
            std::hypot(first.x - last.x, first.y - last.y) < kSamePointMm) {
            // The duplicate end becomes the closing segment, keeping a curve that ends there.
            sub.front().ix = last.ix;
            sub.front().iy = last.iy;
            sub.pop_back();
        }
        // With fewer than three anchors it is kept as an open line, so "M0 0 L10 0 Z" becomes a
        // polyline of two points.
        if (isClosed && sub.size() >= 3) {
            closed_.push_back(std::move(sub));
        } else {
            open_.push_back(std::move(sub));
        }
    }

    // The endpoint-to-centre conversion of SVG 1.1 (F.6), then at most four cubic segments.
    void arcTo(double rx, double ry, double rotationDeg, bool largeArc, bool sweep, Point end) {
        if (std::abs(rx) <= kArcEpsilon || std::abs(ry) <= kArcEpsilon ||
            distance(end, current_) <= kArcEpsilon) {
            lineTo(end);
            return;
        }
        // A negative radius counts by its size.
        rx = std::abs(rx);
        ry = std::abs(ry);
        const double phi = rotationDeg * std::numbers::pi / 180;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        // Half the chord, turned back by the rotation, so that the ellipse's axes lie along x and
        // y in the steps that follow.
        const Point half = 0.5 * (current_ - end);
        const double x1 = cosPhi * half.x + sinPhi * half.y;
        const double y1 = -sinPhi * half.x + cosPhi * half.y;

        // Over 1, the radii are too short to reach both ends and grow together until they just do:
        // radii of 5 for ends 20 apart give lambda 4 and become 10.
        const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx;
        const double ry2 = ry * ry;
        const double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
        const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
        // After such scaling `num` should be zero but rounding can put it below, which the square
        // root would turn into NaN. The floor under `den` prevents a division by zero.
        double coefficient = std::sqrt(std::max(num, 0.0) / std::max(den, 1e-12));
        // Two ellipses of this size pass through both ends; the sign picks the centre that fits
        // the two flags.
        if (largeArc == sweep) {
            coefficient = -coefficient;
        }
        const double cxp = coefficient * rx * y1 / ry;
        const double cyp = -coefficient * ry * x1 / rx;
        const Point centre = Point{cosPhi * cxp - sinPhi * cyp, sinPhi * cxp + cosPhi * cyp} +
                             0.5 * (current_ + end);

        // The start and the end as seen from the centre, scaled to a unit circle. Their angles are
        // the curve's parameters, not angles on the ellipse itself.
        const Point u{(x1 - cxp) / rx, (y1 - cyp) / ry};
        const Point v{(-x1 - cxp) / rx, (-y1 - cyp) / ry};
        const double theta1 = std::atan2(u.y, u.x);
        // The result lies within half a turn either way. A full turn is added or taken off when
        // its sign disagrees with the sweep flag: -90° with `sweep` set becomes 270°.
        double sweepAngle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
        if (sweep && sweepAngle < 0) {
            sweepAngle += 2 * std::numbers::pi;
        } else if (!sweep && sweepAngle > 0) {
            sweepAngle -= 2 * std::numbers::pi;
        }
        // This has to come before the segment count, since converting a value that is not finite
        // to int is undefined.
        if (!std::isfinite(theta1) || !std::isfinite(sweepAngle) || !std::isfinite(centre.x) ||
            !std::isfinite(centre.y)) {
            lineTo(end);  // numbers too large to square
            return;
        }
        // A quarter turn at most per cubic keeps the curve close to the ellipse: 270° takes three.
        // The minimum of one keeps `delta` from dividing by zero.
        const int segments =
            std::max(1, static_cast<int>(std::ceil(std::abs(sweepAngle) / (std::numbers::pi / 2))));
        const double delta = sweepAngle / segments;
        // Handle length as a share of the tangent, about 0.5523 for a quarter turn. It is negative
        // when `delta` is, which turns the handles to the direction of travel.
        const double k = 4.0 / 3.0 * std::tan(delta / 4);

        auto onEllipse = [&](double t) {
            return centre + Point{rx * std::cos(t) * cosPhi - ry * std::sin(t) * sinPhi,
                                  rx * std::cos(t) * sinPhi + ry * std::sin(t) * cosPhi};
        };
        // The derivative of onEllipse by `t`, so its length already includes the radii.
        auto tangent = [&](double t) {
            return Point{-rx * std::sin(t) * cosPhi - ry * std::cos(t) * sinPhi,
                         -rx * std::sin(t) * sinPhi + ry * std::cos(t) * cosPhi};
        };
        double from = theta1;
        for (int i = 0; i < segments; ++i) {
            const double to = from + delta;
            const Point out = onEllipse(from) + k * tangent(from);
            const Point in = onEllipse(to) - k * tangent(to);
            // The last segment ends on the given point itself, so rounding does not add up into
            // the commands that follow or open a gap before a close.
            const Point point = i == segments - 1 ? end : onEllipse(to);
            startIfEmpty();
            subpath_.back().ox = out.x;
            subpath_.back().oy = out.y;
            PointF p = anchor(point);
            p.ix = in.x;
            p.iy = in.y;
            subpath_.push_back(p);
            current_ = point;
            from = to;
        }
    }

    Tokens tokens_;
    // Data that begins with numbers is read as a move followed by lines.
    char command_ = 'M';
    Point current_;
    Point start_;
    Subpath subpath_;
    Subpaths closed_;
    Subpaths open_;
    // The two control points have meaning only while the matching flag below is true; cubicTo also
    // overwrites `lastCubic_` for quadratics.
    Point lastCubic_;
    Point lastQuad_;
    bool cubicReflects_ = false;
    bool quadReflects_ = false;
};

// The unit box is a starting value; parseSvgPathData runs rebuildFromBez or refitBounds on the
// element before handing it out.
DesignElement cutElement(const char* type) {
    DesignElement element;
    element.type = type;
    element.mode = "cut";
    element.x = 0;
    element.y = 0;
    element.w = 1;
    element.h = 1;
    return element;
}

bool hasHandles(const Subpath& subpath) {
    for (const PointF& p : subpath) {
        // A handle counts only with both coordinates present.
        if ((p.ix && p.iy) || (p.ox && p.oy)) {
            return true;
        }
    }
    return false;
}

// One handle is enough to bend the span, whichever end it belongs to.
bool isCurved(const PointF& from, const PointF& to) {
    return (from.ox && from.oy) || (to.ix && to.iy);
}

// Inner points that flattening the curved spans adds: a quick bound of 399 a span first, and
// the exact count only when that bound exceeds `limit` (then it stops past `limit`).
std::size_t innerPoints(const Subpaths& subpaths, bool isClosed, std::size_t limit) {
    auto spansOf = [isClosed](const Subpath& sub) {
        // A closed subpath has one more span, from the last anchor back to the first, which the
        // modulo below reaches: three anchors give three spans closed and two open.
        return sub.size() < 2 ? 0 : (isClosed ? sub.size() : sub.size() - 1);
    };
    std::size_t bound = 0;
    for (const Subpath& sub : subpaths) {
        for (std::size_t i = 0; i < spansOf(sub); ++i) {
            if (isCurved(sub[i], sub[(i + 1) % sub.size()])) {
                bound += kMaxInnerPointsPerSpan;
            }
        }
    }
    // This may overstate the points, which does no harm as it still fits: ten curved spans count
    // as 3990.
    if (bound <= limit) {
        return bound;
    }
    std::size_t exact = 0;
    for (const Subpath& sub : subpaths) {
        // Each span is flattened just to count its points, so the work stops once the answer is
        // known to exceed `limit`.
        for (std::size_t i = 0; i < spansOf(sub) && exact <= limit; ++i) {
            exact += VectorOps::flattenCubic(sub[i], sub[(i + 1) % sub.size()]).size();
        }
    }
    return exact;
}

bool finiteOrAbsent(const std::optional<double>& v) {
    return !v || std::isfinite(*v);
}

bool isFiniteSubpath(const Subpath& sub) {
    for (const PointF& p : sub) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !finiteOrAbsent(p.ix) ||
            !finiteOrAbsent(p.iy) || !finiteOrAbsent(p.ox) || !finiteOrAbsent(p.oy)) {
            return false;
        }
    }
    return true;
}

// Offsets and handles of huge numbers can overflow; such a shape cannot be stored.
bool allFinite(const Subpaths& subpaths) {
    // One bad subpath rules out the whole group, since closed subpaths share a single element.
    return std::all_of(subpaths.begin(), subpaths.end(), isFiniteSubpath);
}

std::size_t plainSize(const Subpaths& subpaths) {
    std::size_t size = 0;
    for (const Subpath& sub : subpaths) {
        size += sub.size();
    }
    return size;
}

// Whether the element made of the subpaths fits in what is left of the budget; when it does
// not, the budget is exhausted.
bool fits(SvgPointBudget* budget, const Subpaths& subpaths, bool isClosed, bool curved) {
    // No budget means no limit.
    if (budget == nullptr) {
        return true;
    }
    // Once exhausted, the budget refuses even smaller shapes that would still fit in `left`.
    if (budget->exhausted) {
        return false;
    }
    const std::size_t anchors = plainSize(subpaths);
    if (anchors > budget->left) {
        budget->exhausted = true;
        return false;
    }
    if (!curved) {
        return true;
    }
    // The Bézier anchors stay beside the flattened anchors and inner points.
    const std::size_t room = budget->left - anchors;
    // The anchors are needed twice, then the inner points: with 1000 left and 100 anchors, `room`
    // is 900 and 800 inner points may follow. The first test also keeps the unsigned subtraction
    // from wrapping.
    if (anchors > room || innerPoints(subpaths, isClosed, room - anchors) > room - anchors) {
        budget->exhausted = true;
        return false;
    }
    return true;
}

// Takes what the made element holds from the budget.
void charge(SvgPointBudget* budget, const DesignElement& element) {
    if (budget == nullptr) {
        return;
    }
    // Counts what the finished element really holds, which can be less than the bound fits()
    // accepted. The cap at `left` keeps the unsigned value from wrapping below zero.
    std::size_t used = element.points ? element.points->size() : 0;
    for (const auto* lists : {&element.paths, &element.bez}) {
        if (*lists) {
            used += plainSize(**lists);
        }
    }
    budget->left -= std::min(used, budget->left);
}

}  // namespace

bool hasBezierHandles(const std::vector<std::vector<PointF>>& subpaths) {
    for (const Subpath& sub : subpaths) {
        if (hasHandles(sub)) {
            return true;
        }
    }
    return false;
}

// Reads the data as parseSvgPathData does and gives the number of elements it would make without a
// budget, but builds and flattens none.
std::size_t svgPathElementCount(std::string_view d) {
    PathReader reader(d);
    reader.read();
    const Subpaths& closed = reader.closed();
    const Subpaths& open = reader.open();
    const bool closedShape = !closed.empty() && allFinite(closed);
    return (closedShape ? 1 : 0) +
           static_cast<std::size_t>(std::count_if(open.begin(), open.end(), isFiniteSubpath));
}

std::vector<DesignElement> parseSvgPathData(std::string_view d, SvgPointBudget* budget) {
    PathReader reader(d);
    reader.read();
    std::vector<DesignElement> elements;

    // Closed subpaths come first as one element, wherever they stood in the data.
    if (Subpaths& closed = reader.closed(); !closed.empty() && allFinite(closed)) {
        const bool curved = hasBezierHandles(closed);
        if (!fits(budget, closed, true, curved)) {
            // The budget is exhausted at this point, so the open subpaths would be refused as
            // well.
            return elements;
        }
        DesignElement element = cutElement("path");
        if (curved) {
            // The curves have to be in `bez` before the rebuild, which works from them; straight
            // shapes go directly into `paths`.
            element.bez = std::move(closed);
            VectorOps::rebuildFromBez(element);
        } else {
            element.paths = std::move(closed);
            VectorOps::refitBounds(element);
        }
        charge(budget, element);
        elements.push_back(std::move(element));
    }
    for (Subpath& sub : reader.open()) {
        // Asked before the subpath is moved away below.
        const bool curved = hasHandles(sub);
        if (!isFiniteSubpath(sub)) {
            // A shape with overflowing numbers loses only itself, while one over the budget ends
            // the loop.
            continue;
        }
        Subpaths alone;
        alone.push_back(std::move(sub));
        if (!fits(budget, alone, false, curved)) {
            break;
        }
        DesignElement element = cutElement("polyline");
        if (curved) {
            element.bez = std::move(alone);
            VectorOps::rebuildFromBez(element);
        } else {
            element.points = std::move(alone.front());
            VectorOps::refitBounds(element);
        }
        charge(budget, element);
        elements.push_back(std::move(element));
    }
    return elements;
}

}  // namespace pelkor
