// design_export.h - The design on the canvas as SVG, PNG and G-code files, and the log file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "image/grey_bitmap.h"

namespace pelkor {

class MacWS;

// The bytes of one exported file, written unchanged.
struct MacFileDoc {
    std::string data;

    bool operator==(const MacFileDoc&) const = default;
};

// What the save dialog offers the file as.
enum class ExportType { Svg, Png, PlainText };

// "288.0", "300.5": the shortest text that reads back to the value, always with a point.
std::string svgLength(double value);

// The shown elements in design millimetres with y flipped: curve elements as paths of their
// Bézier data, the others as straight chains; images never.
std::string designSvg(const MacWS& ws);

inline constexpr double kPngPixelsPerMm = 10;
// Larger beds get fewer pixels per millimetre so that the picture stays below this.
inline constexpr double kPngMaxPixels = 40e6;

// Pixels per millimetre for a bed: 10, lowered when the picture would pass kPngMaxPixels.
double pngDensity(double bedW, double bedH);

// The shown edges in black, 2 px wide, on white, at pngDensity.
struct PngPicture {
    GreyBitmap picture;
    double pixelsPerMm = kPngPixelsPerMm;
};
PngPicture designPicture(const MacWS& ws);
// The same in two steps: what is drawn, taken from the workspace on the main thread, then the
// drawing, on any thread.
struct PngPlan {
    std::vector<std::vector<Point>> edges;  // world-space polylines, y up
    double bedW = 0;
    double bedH = 0;
    double pixelsPerMm = kPngPixelsPerMm;
};
PngPlan pngPlan(const MacWS& ws);
PngPicture drawPng(const PngPlan& plan);

// The suggested file name: the project's name without path separators and NUL ("export"
// when nothing is left), a point and the extension.
std::string exportFileName(std::string_view projectName, std::string_view extension);

// The log file: "PELKOR version (build)", the UTC time, an empty line, then the console lines
// oldest first (each masked again) and a line feed. `newestFirst` as the store keeps them.
std::string logFileText(const std::vector<std::string>& newestFirst, std::string_view version,
                        std::string_view build, std::string_view utcTime);

// "yyyy-MM-dd HH:mm:ss +0000" for seconds since 1970.
std::string utcStamp(long long secondsSince1970);

}  // namespace pelkor
