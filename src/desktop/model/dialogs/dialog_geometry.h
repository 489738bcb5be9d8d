// dialog_geometry.h - Sizes, limits and origins of the dialog windows, from the screen's geometry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"

namespace pelkor {

class KeyValueStore;

struct WindowSize {
    double width = 0;
    double height = 0;

    bool operator==(const WindowSize&) const = default;
};

// The least height a dialog window is given, and the room kept free of the screen's height and
// width.
inline constexpr double kDialogMinimumHeight = 480;
inline constexpr double kDialogScreenHeightMargin = 140;
inline constexpr double kDialogScreenWidthMargin = 40;

// "lbdlg.h." + kind: the height a dialog's body last grew its window to.
std::string dialogHeightKey(std::string_view kind);
// The remembered height of a kind; 0 when missing or not a number.
double rememberedDialogHeight(const KeyValueStore& store, std::string_view kind);

// `height` limited to the screen's height less the margin (when a screen is known), never below
// the minimum height; a height that is not a number gives the minimum.
double dialogHeightClampedToScreen(double height, std::optional<double> screenHeight);

// 1200 × 720 for "settings" and other kinds, 1000 × 760 for "device"; the height is at least the
// remembered one and clamped to the screen.
WindowSize dialogWindowSize(std::string_view kind, double remembered,
                            std::optional<double> screenHeight);

// The size a dialog window opens at, fixed until its limits are relaxed: the width also leaves
// the margin free of the screen's width.
WindowSize dialogOpeningSize(std::string_view kind, double remembered, WindowSize screen);

struct WindowLimits {
    WindowSize minimum;
    WindowSize maximum;

    bool operator==(const WindowLimits&) const = default;
};

// What the user may resize an opened dialog window to: from 820 (settings) or the opening width
// less 160, and 480 high (never above the maximum), up to the screen less its margins or the
// opening size when larger.
WindowLimits relaxedDialogLimits(std::string_view kind, WindowSize opened, WindowSize screen);

// The origin that centres a window of `size` on the screen `area` when the frame's centre lies on
// it, else in the screen-sized cell of the grid that holds the centre (a second screen beside).
Point centredWindowOrigin(WindowSize size, const Rect& frame, const Rect& area);

// Whether two origins are more than a point apart in either direction.
bool originsDiffer(Point a, Point b);

// The dialog kind of a body's key: the part before the first "." (empty parts skipped); none for
// an empty key or one of points only.
std::optional<std::string> dialogKindOfKey(std::string_view key);

// The height a window whose content is `contentHeight` high grows to so that `extra` more points
// fit (6 more for good measure), up to the screen less its margin; none when the growth would
// not reach a point.
std::optional<double> dialogGrowthTarget(double extra, double contentHeight, double screenHeight);

}  // namespace pelkor
