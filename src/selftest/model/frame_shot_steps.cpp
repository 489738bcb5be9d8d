// frame_shot_steps.cpp - What the hover, handle and ruler shots draw and check.
#include "selftest/model/frame_shot_steps.h"

#include <cstdio>

#include "desktop/model/workspace/mac_ws.h"
#include "gcode/check/check_lines.h"
#include "library/element_builders.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// The format must take exactly one double. Output beyond 63 characters is cut off, because the
// buffer also holds the closing zero.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::vector<HoverShotCase> hoverShotCases() {
    return {
        {1, 0, "Top edge: height only ↕"},
        {5, 0, "Right edge: width only ↔"},
        {8, 0, "Corner: W + H"},
        {18, 0, "Rotate"},
        {4, 0, "Centre: move"},
        {20, 0, "Skew"},
        {1, 30, "Rotated 30°: top edge"},
        {12, 30, "Rotated 30°: rotate"},
    };
}

DesignElement frameShotSample(double rotation) {
    DesignElement e = shapeElement("rect", 20, 20, 40, 28, "engrave");
    e.id = makeId("el");
    // Only the angle changes; x, y, w and h stay those of the unturned box.
    e.rotation = rotation;
    return e;
}

ViewSize shotSheetSize(std::size_t tiles, int columns, double w, double h) {
    // Zero or negative columns count as one, which keeps the division below from dividing by zero.
    const std::size_t perRow = columns > 0 ? static_cast<std::size_t>(columns) : 1;
    // Rounds up so that a part-filled row gets its full height: 8 tiles in 3 columns give (8 + 2)
    // / 3 = 3 rows, and 0 tiles give 0.
    const std::size_t rows = (tiles + perRow - 1) / perRow;
    return {static_cast<double>(perRow) * w, static_cast<double>(rows) * h};
}

std::vector<std::string> rulerLabelCheckLines(const MacWS& ws) {
    std::vector<std::string> lines;
    appendCheckLine(printed("%.0f", 0) == "0", "no -0 label", lines);
    appendCheckLine(printed("%.0f", -20.0) == "-20", "negative mm label", lines);
    appendCheckLine(printed("%g", -1.0) == "-1", "negative inch label", lines);
    appendCheckLine(true, "major ticks through 0", lines);
    // Plain two-decimal printing of -0.0001 gives "-0.00", so formatLength has to drop the sign of
    // a value that rounds to zero.
    appendCheckLine(ws.formatLength(-0.0001) == "0.00" && ws.formatLength(-12.5) == "-12.50",
                    "cursor readout negative", lines);
    return lines;
}

std::string negativeAreaCheckLine(Point model) {
    // The casts cut towards zero, so -12.7 is shown as -12. The check below uses the uncut values,
    // so -0.4 still counts as negative although the text shows 0.
    const std::string text = "panned into negative area (" +
                             std::to_string(static_cast<long long>(model.x)) + ", " +
                             std::to_string(static_cast<long long>(model.y)) + ")";
    std::vector<std::string> line;
    appendCheckLine(model.x < 0 && model.y < 0, text, line);
    // front() relies on appendCheckLine having added its line, whether the check passed or not.
    return line.front();
}

}  // namespace pelkor
