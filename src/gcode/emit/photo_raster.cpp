// photo_raster.cpp - The scan rows that engrave a photo element, with its box as the fallback.
#include "gcode/emit/photo_raster.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "gcode/emit/format_number.h"
#include "gcode/emit/move_emitters.h"
#include "gcode/emit/move_lines.h"
#include "gcode/emit/precision_settings.h"
#include "image/dither.h"
#include "image/image_file.h"
#include "image/photo_bitmap.h"
#include "image/tone_map.h"
#include "image/value_grid.h"
#include "model/device/device_profile.h"
#include "model/text/text_lines.h"
#include "platform/error.h"

namespace pelkor::Gcode::PhotoRaster {

namespace {

using Lines = std::vector<std::string>;

// Engraves a photo element by turning a grey grid into power levels, grouping equal neighbours of
// a row into runs and writing them as feed moves through a Writer. emit picks one of three row
// loops: adjustedRows for an element with its own adjustments, segmentRows for bidirectional
// scanning and tonedRows otherwise. Samples are placed in the element's frame, and the Writer maps
// them onto the bed just before writing. If there is no usable picture or no row burns, the result
// is the outline of the box instead.
constexpr double kOverscanFrom = 0.15;  // mm
constexpr double kDirection = 0.05;     // mm
// A white gap narrower than this is crossed at feed speed with S 0, which keeps the pass in one
// piece.
constexpr double kLongGap = 2.0;        // mm of white that ends a bidirectional segment
// The count is written out in the text, so it has to be changed together with kMaxRasterLines.
constexpr const char* kTruncated = "; warn: image raster truncated at 3,000,000 lines";

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string nameOf(const DesignElement& e) {
    return lineBreaksAsSpaces(e.name.value_or("photo"));
}

// The corners stay in the element's frame, as emitClosedPolygon does the mapping. The power is
// outlineS, not the raster power.
Lines outlineFallback(const DesignElement& e, const RasterInput& in) {
    Lines lines{"; image outline " + nameOf(e)};
    const Rect& b = in.box;
    std::vector<Point> corners{
        {b.x, b.y}, {b.x + b.width, b.y}, {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
    emitClosedPolygon(lines, e, corners, in.outlineS, in.feed);
    return lines;
}

// Nearest multiple of step, with halves going up for an even step: 34 with step 10 gives 44 - 4 =
// 40 - 10 = 30 by way of 39 - 9, and 35 gives 40 - 0 = 40.
std::int64_t roundedToStep(std::int64_t s, std::int64_t step) {
    return s + step / 2 - ((s + step / 2) % step);
}

// Maps a tone (0 black, 1 white) to one of about ten power levels, so that neighbours of similar
// tone share a level and merge into longer runs. With maxLevel 1000 and minLevel 100, a tone of
// 0.37 gives 630, rounded to step 100 as 680 - 80 = 600. Tones from skipWhite up give 0, which
// means no burn.
std::int64_t toneLevel(double v, std::int64_t maxLevel, std::int64_t minLevel, double skipWhite) {
    if (v >= skipWhite) {
        return 0;
    }
    const std::int64_t step = maxLevel < 10 ? 1 : maxLevel / 10;
    std::int64_t s = std::max<std::int64_t>(
        minLevel, std::llround(std::clamp(1.0 - v, 0.0, 1.0) * static_cast<double>(maxLevel)));
    if (s == 0) {
        return 0;
    }
    s = std::min(s, maxLevel);
    std::int64_t q = roundedToStep(s, step);
    // A faint tone that rounds to 0 becomes 1, so it still counts as burned. The upper limit
    // matters when maxLevel is no multiple of the step: with 29 and step 2, 29 rounds to 30 and is
    // brought back.
    return q < 1 ? 1 : std::min(q, maxLevel);
}

// Without grayscale a sample is either full power or blank, split at 0.5. With it, anything less
// than 2 % dark is blank and the rest is rounded to steps of a twentieth: at maxLevel 1000, p =
// 0.53 gives 470, then 495 - 45 = 450. The final std::clamp requires minLevel to be no greater
// than maxLevel.
std::int64_t adjustedLevel(double p, bool grayscale, std::int64_t maxLevel, std::int64_t minLevel) {
    if (!grayscale) {
        return p < 0.5 ? maxLevel : 0;
    }
    if (p >= 1 || 1 - p < 0.02) {
        return 0;
    }
    const std::int64_t step = maxLevel < 20 ? 1 : maxLevel / 20;
    double d = p < 0 ? 1.0 : 1 - p;
    std::int64_t q = roundedToStep(std::llround(d * static_cast<double>(maxLevel)), step);
    return std::clamp(q, minLevel, maxLevel);
}

// Writes burns on the bed with their zero-power leads; the state of one element's raster.
struct Writer {
    // Both are references, so the element and the input must outlive the Writer.
    const DesignElement& e;
    const RasterInput& in;
    std::int64_t feed;
    Lines lines;

    // Between rows: a cancelled owner does not wait for the rest of a large photo.
    void stopIfCancelled() const {
        if (in.stop) {
            in.stop->throwIfCancelled();
        }
    }

    bool overscanOn() const { return in.bedW > 0 && in.bedH > 0 && in.overscan > kOverscanFrom; }

    Point map(double x, double y) const {
        DesignElement::Point p = e.transformPoint(x, y);
        return {p.x, p.y};
    }

    // The point reached by going on past `end`, away from `from`, held on the bed. On a bed 300 mm
    // wide, a row ending at x = 299 with an overscan of 3 gets a lead to 300; one ending at 299.9
    // gets none, because 0.1 mm is below the threshold.
    std::optional<Point> lead(Point from, Point end) const {
        if (!overscanOn()) {
            return std::nullopt;
        }
        double l = std::hypot(end.x - from.x, end.y - from.y);
        if (!(l > kDirection)) {
            return std::nullopt;
        }
        Point p{std::clamp(end.x + (end.x - from.x) / l * in.overscan, 0.0, in.bedW),
                std::clamp(end.y + (end.y - from.y) / l * in.overscan, 0.0, in.bedH)};
        if (!(std::hypot(p.x - end.x, p.y - end.y) > kOverscanFrom)) {
            return std::nullopt;
        }
        return p;
    }

    void enter(Point a, Point b) {
        // The arguments are swapped so that the lead lies before the start. It is fed with S 0, so
        // the head is already moving at the row's feed when the burn begins.
        if (std::optional<Point> l = lead(b, a)) {
            lines.push_back(travelLine(l->x, l->y));
            lines.push_back(feedLine(0, feed, a.x, a.y));
        } else {
            lines.push_back(travelLine(a.x, a.y));
        }
    }

    // Without a lead nothing is written, and the S0 of the next travel ends the burn.
    void leave(Point a, Point b) {
        if (std::optional<Point> t = lead(a, b)) {
            lines.push_back(feedLine(0, feed, t->x, t->y));
        }
    }

    // One burn from start to end, both in the element frame.
    void row(std::int64_t level, Point start, Point end) {
        Point a = map(start.x, start.y);
        Point b = map(end.x, end.y);
        enter(a, b);
        lines.push_back(feedLine(level, feed, b.x, b.y));
        leave(a, b);
    }

    // Runs of one row as one pass: lead in, a feed move per run, lead out.
    void segment(std::span<const Run> runs, double y, double pitch, bool reversed, double shift) {
        // Runs must be non-empty, in scan order and without holes between them: each move begins
        // where the previous one ended, so a hole would be burned at the level of the run after
        // it. White between burns therefore has to be present as runs of level 0.
        const double x = in.box.x;
        auto endX = [&](const Run& r) {
            // A run ends at the far edge of its last sample: the right edge going forward, the
            // left edge when reversed. With pitch 0.1 and box x 0, forward runs 2…4 and 5…5 start
            // at 0.2 and end at 0.5 and 0.6. The shift is added to reversed passes alone, moving
            // them relative to the forward ones.
            return reversed ? x + static_cast<double>(r.c1) * pitch + shift
                            : x + static_cast<double>(r.c1 + 1) * pitch;
        };
        double startX = reversed ? x + static_cast<double>(runs.front().c0 + 1) * pitch + shift
                                 : x + static_cast<double>(runs.front().c0) * pitch;
        Point a = map(startX, y);
        Point b = map(endX(runs.back()), y);
        enter(a, b);
        for (const Run& r : runs) {
            Point p = map(endX(r), y);
            lines.push_back(feedLine(r.s, feed, p.x, p.y));
        }
        leave(a, b);
    }

    // Each call beyond the limit adds the warning again, so a caller has to stop at the first
    // true. The test comes after writing, so the list can pass the limit by what was written since
    // the last check.
    bool full() {
        if (lines.size() > kMaxRasterLines) {
            lines.emplace_back(kTruncated);
            return true;
        }
        return false;
    }
};

// Consecutive samples first … last (in scan order) of equal level.
std::vector<Run> levelRuns(std::span<const std::int64_t> levels, std::int64_t first,
                           std::int64_t last, bool reversed) {
    // Blank samples inside the range form runs of level 0, unlike in rowRuns. For levels 0 5 5 0 7
    // with range 1…4, a forward scan gives 1…2 at 5, 3…3 at 0 and 4…4 at 7; a reversed one gives
    // 4…4 at 7, 3…3 at 0 and 2…1 at 5, so c0 is then the larger index.
    std::vector<Run> runs;
    const std::int64_t n = last - first + 1;
    for (std::int64_t k = 0; k < n; ++k) {
        std::int64_t i = reversed ? last - k : first + k;
        std::int64_t level = levels[static_cast<std::size_t>(i)];
        if (!runs.empty() && runs.back().s == level) {
            runs.back().c1 = i;
        } else {
            runs.push_back({i, i, level});
        }
    }
    return runs;
}

// Finds the burned span of a row, so that white margins are not scanned. When it returns false,
// `first` is -1 and `last` is left as it was.
bool firstLast(std::span<const std::int64_t> levels, std::int64_t& first, std::int64_t& last) {
    first = -1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] > 0) {
            if (first < 0) {
                first = static_cast<std::int64_t>(i);
            }
            last = static_cast<std::int64_t>(i);
        }
    }
    return first >= 0;
}

double rowY(const Rect& box, int r, double rowPitch) {
    // Row 0 has the highest y, and the half row puts the line in the middle of its strip: with a
    // height of 10 and 100 rows, row 0 lies 9.95 above box.y.
    return box.y + box.height - (r + 0.5) * rowPitch;
}

// Whether rows run reversed on even indices: the first burned row, `r`, then starts at whichever
// of its ends `ax` and `bx` lies nearer the head, whether `r` is even or odd.
bool startFlipped(const Writer& w, double ax, double bx, double y, int r) {
    Point a = w.map(ax, y);
    Point b = w.map(bx, y);
    Point cur{w.in.curX, w.in.curY};
    // The margin makes a near tie start at `ax`, the forward end.
    const bool fromB =
        std::hypot(a.x - cur.x, a.y - cur.y) > std::hypot(b.x - cur.x, b.y - cur.y) + kDirection;
    // The callers reverse row r when r plus the flip is odd. If row 3 should start at `bx`, it is
    // already odd and no flip is needed; row 2 would need one.
    return fromB != (r % 2 == 1);
}

// Depends on the feed, which is the same for the whole element, so the callers load the profile
// once before their row loop.
double scanShiftFor(const KeyValueStore& store, std::int64_t feed) {
    return DeviceProfile::load(store, precisionDeviceType(store))
        .scanShift(static_cast<double>(feed));
}

// Returns no value when every row is blank, and the caller then writes the outline. On success the
// lines are moved out of the Writer, which is then spent. The grid must not be empty, as the
// pitches divide by its size.
std::optional<Lines> adjustedRows(const KeyValueStore& store, Writer& w, const ValueGrid& values,
                                  const ImageAdjust& adjust, std::int64_t maxLevel,
                                  std::int64_t minLevel) {
    const Rect& box = w.in.box;
    const int cols = values.width, rows = values.height;
    const double colPitch = box.width / cols, rowPitch = box.height / rows;
    // Used for the comment line alone; the row spacing comes from the grid and the box. 254 dpi is
    // reported as an interval of 0.1 mm.
    const double dpi = std::clamp(adjust.dpi, 25.0, 1000.0);
    w.lines.push_back("; image adjusted " + lineBreaksAsSpaces(adjust.dither) + " " +
                      std::to_string(cols) + "x" + std::to_string(rows) + " interval=" +
                      formatNumber(25.4 / dpi, 3) + "mm dpi=" + formatNumber(dpi, 0));
    const bool grayscale = adjust.dither == "grayscale";
    bool flip = false;
    // Looks ahead for the first row that will burn, to start it at the end of the box nearer the
    // head. Without bidirectional scanning the flip stays false, and even rows run forward and odd
    // rows reversed.
    if (w.in.bidirectional) {
        for (int r = 0; r < rows; ++r) {
            std::span<const double> row = values.row(r);
            // This repeats the blank test of adjustedLevel, so the two thresholds must change
            // together or the start is chosen for the wrong row.
            bool dark = std::any_of(row.begin(), row.end(), [&](double p) {
                return grayscale ? (p < 0 || 1 - std::min(p, 1.0) >= 0.02) : p < 0.5;
            });
            if (dark) {
                double y = rowY(box, r, rowPitch);
                flip = startFlipped(w, box.x, box.x + box.width, y, r);
                break;
            }
        }
    }
    const double shift = scanShiftFor(store, w.feed);
    std::vector<std::int64_t> levels(static_cast<std::size_t>(cols));
    bool any = false;
    for (int r = 0; r < rows; ++r) {
        w.stopIfCancelled();
        std::span<const double> row = values.row(r);
        for (int c = 0; c < cols; ++c) {
            levels[static_cast<std::size_t>(c)] =
                adjustedLevel(row[static_cast<std::size_t>(c)], grayscale, maxLevel, minLevel);
        }
        std::int64_t first = 0, last = 0;
        if (!firstLast(levels, first, last)) {
            continue;
        }
        any = true;
        // Direction follows the row index and not the number of rows burned, so two burned rows
        // with one blank row between them run the same way.
        const bool reversed = (r + (flip ? 1 : 0)) % 2 == 1;
        std::vector<Run> runs = levelRuns(levels, first, last, reversed);
        w.segment(runs, rowY(box, r, rowPitch), colPitch, reversed, shift);
        if (w.full()) {
            break;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    return std::move(w.lines);
}

// Writes each run as a burn of its own, with a travel across the white between runs. Returns
// whether anything was burned.
bool tonedRows(Writer& w, const ValueGrid& values, const Profile& profile, std::int64_t maxLevel,
               std::int64_t minLevel) {
    const Rect& box = w.in.box;
    const int cols = values.width, rows = values.height;
    const double colPitch = box.width / cols, rowPitch = box.height / rows;
    bool burned = false;
    for (int r = 0; r < rows; ++r) {
        w.stopIfCancelled();
        const double y = rowY(box, r, rowPitch);
        for (const Run& run :
             rowRuns(values.row(r), r % 2 == 0, maxLevel, minLevel, profile.skipWhite)) {
            // Burns are drawn in by a twentieth of a column at both ends: with pitch 0.1 and box x
            // 0, samples 2…4 burn from 0.205 to 0.495. The min and max are needed because c0 is
            // the larger index in a reversed row.
            double lo = box.x + (static_cast<double>(std::min(run.c0, run.c1)) + 0.05) * colPitch;
            double hi = box.x + (static_cast<double>(std::max(run.c0, run.c1)) + 0.95) * colPitch;
            // On a very fine grid a short run can shrink to almost nothing; it is skipped and does
            // not count as burned.
            if (hi - lo < 0.02) {
                continue;
            }
            burned = true;
            if (run.c0 <= run.c1) {
                w.row(run.s, {lo, y}, {hi, y});
            } else {
                w.row(run.s, {hi, y}, {lo, y});
            }
            if (w.full()) {
                return burned;
            }
        }
    }
    return burned;
}

// Burns each row in as few passes as the white gaps allow, turning round between rows. Returns
// whether any row burned.
bool segmentRows(const KeyValueStore& store, Writer& w, const ValueGrid& values,
                 const Profile& profile, std::int64_t maxLevel, std::int64_t minLevel) {
    const Rect& box = w.in.box;
    const int cols = values.width, rows = values.height;
    const double colPitch = box.width / cols, rowPitch = box.height / rows;
    const double shift = scanShiftFor(store, w.feed);
    std::optional<bool> flip;
    bool burned = false;
    std::vector<std::int64_t> levels(static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        w.stopIfCancelled();
        std::span<const double> row = values.row(r);
        for (int c = 0; c < cols; ++c) {
            levels[static_cast<std::size_t>(c)] =
                toneLevel(row[static_cast<std::size_t>(c)], maxLevel, minLevel, profile.skipWhite);
        }
        std::int64_t first = 0, last = 0;
        if (!firstLast(levels, first, last)) {
            continue;
        }
        const double y = rowY(box, r, rowPitch);
        // Decided once, at the first row that burns, from the real ends of its burned span; later
        // rows follow from the index.
        if (!flip) {
            flip = startFlipped(w, box.x + static_cast<double>(first) * colPitch,
                                box.x + static_cast<double>(last + 1) * colPitch, y, r);
        }
        const bool reversed = (r + (*flip ? 1 : 0)) % 2 == 1;
        std::vector<Run> runs = levelRuns(levels, first, last, reversed);
        std::vector<Run> seg;
        for (const Run& run : runs) {
            double width = static_cast<double>(std::abs(run.c1 - run.c0) + 1) * colPitch;
            // With pitch 0.1, 15 white samples (1.5 mm) stay in the pass at S 0, while 25 (2.5 mm)
            // end it, and the next segment begins with its own travel and lead. As levelRuns
            // merges equal levels, the run after a gap is a burning one, so no segment starts on
            // white.
            if (run.s == 0 && width >= kLongGap) {
                if (!seg.empty()) {
                    w.segment(seg, y, colPitch, reversed, shift);
                    seg.clear();
                }
                continue;
            }
            seg.push_back(run);
        }
        if (!seg.empty()) {
            w.segment(seg, y, colPitch, reversed, shift);
        }
        burned = true;
        if (w.full()) {
            break;
        }
    }
    return burned;
}

// The caller must have checked that `src` holds a path. An Error from loading or scaling gives no
// grid, which turns into the outline fallback rather than a failed job.
std::optional<GreyBitmap> loadGrid(const DesignElement& e, GridSize size) {
    try {
        const GreyBitmap picture = loadGreyImageFile(*e.src);
        return grayBitmap(picture, e, size.columns, size.rows);
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

RasterPrecision rasterPrecision(const KeyValueStore& store) {
    // An override for the current job takes precedence over the stored quality.
    std::string level = precisionJobOverride(store).value_or(precisionQuality(store));
    return {lineIntervalForQuality(store, level), precisionAutoMaterial(store)};
}

// Scans a row in either direction and returns the burning runs alone. Levels 0 5 5 0 7 give 1…2 at
// 5 and 4…4 at 7 going forward, and 4…4 at 7 then 2…1 at 5 going backward.
std::vector<Run> rowRuns(std::span<const double> values, bool forward, std::int64_t maxLevel,
                         std::int64_t minLevel, double skipWhite) {
    std::vector<Run> runs;
    std::optional<Run> open;
    const std::int64_t n = static_cast<std::int64_t>(values.size());
    std::int64_t prev = -1;
    for (std::int64_t k = 0; k < n; ++k) {
        std::int64_t i = forward ? k : n - 1 - k;
        std::int64_t level =
            toneLevel(values[static_cast<std::size_t>(i)], maxLevel, minLevel, skipWhite);
        // A blank or a change of level closes the open run at the previous sample. The same sample
        // can then open the next run below, so adjacent levels lose nothing between them.
        if (level == 0 || (open && open->s != level)) {
            if (open) {
                open->c1 = prev;
                runs.push_back(*open);
                open.reset();
            }
        }
        if (level >= 1 && !open) {
            open = Run{i, i, level};
        }
        prev = i;
    }
    if (open) {
        open->c1 = prev;
        runs.push_back(*open);
    }
    return runs;
}

std::vector<std::string> emit(const KeyValueStore& store, const DesignElement& element,
                              const RasterInput& in) {
    // Checked before the grid, so an element in "cut" mode or without a source gets its outline
    // even when the caller supplies a grid.
    if (lower(element.mode) == "cut" || !element.src || element.src->empty()) {
        return outlineFallback(element, in);
    }
    const Profile profile = effectiveProfile(
        in.presetId, in.materialName, static_cast<int>(in.powerPercent), rasterPrecision(store));
    const GridSize size = gridSize(element, profile, in.box.width, in.box.height);
    // Holds the grid when it is loaded here; `grid` may point into it, so it has to live until the
    // rows are written. A grid from the caller is used in place.
    std::optional<GreyBitmap> loaded;
    const GreyBitmap* grid = in.grid;
    if (!grid) {
        loaded = loadGrid(element, size);
        grid = loaded ? &*loaded : nullptr;
    }
    if (!grid || grid->empty() || grid->width() <= 0 || grid->height() <= 0) {
        return outlineFallback(element, in);
    }
    // At least 1, so that black burns and the level steps have a range to divide. The minimum is a
    // share of it: 1000 with a fraction of 0.08 gives 80.
    const std::int64_t maxLevel = std::clamp<std::int64_t>(in.rasterS, 1, 100000);
    const std::int64_t minLevel = std::max<std::int64_t>(
        0, std::llround(static_cast<double>(maxLevel) * profile.minPowerFrac));
    Writer w{element, in, clampFeed(in.feed), {}};
    // A guess of a few moves per row spares most of the regrowth of a long raster.
    w.lines.reserve(std::min<std::size_t>(static_cast<std::size_t>(grid->height()) * 8 + 8,
                                          kMaxRasterLines + 8));
    // The element's own adjustments replace the tone mapping of the profile, but minLevel still
    // comes from the profile.
    if (element.adjust) {
        ValueGrid values = VectorOps::ditherAdjusted(*grid, *element.adjust);
        if (values.empty()) {
            return outlineFallback(element, in);
        }
        std::optional<Lines> lines =
            adjustedRows(store, w, values, *element.adjust, maxLevel, minLevel);
        return lines ? std::move(*lines) : outlineFallback(element, in);
    }
    ValueGrid values = toneMap(*grid, profile);
    if (values.empty()) {
        return outlineFallback(element, in);
    }
    w.lines.push_back("; image raster " + nameOf(element) + " " + std::to_string(values.width) +
                      "x" + std::to_string(values.height) + " profile=" + profile.label);
    w.lines.push_back("; interval≈" + formatNumber(profile.lineIntervalMm, 3) +
                      "mm skipWhite=" + formatNumber(profile.skipWhite, 2));
    bool burned;
    if (in.bidirectional) {
        w.lines.emplace_back("; scan bidirectional");
        burned = segmentRows(store, w, values, profile, maxLevel, minLevel);
    } else {
        burned = tonedRows(w, values, profile, maxLevel, minLevel);
    }
    // If nothing burned, the comment lines gathered so far are dropped along with the Writer's
    // list.
    return burned ? std::move(w.lines) : outlineFallback(element, in);
}

}  // namespace pelkor::Gcode::PhotoRaster
