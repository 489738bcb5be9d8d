// dialog_geometry.cpp - Sizes, limits and origins of the dialog windows, from the screen's
// geometry.
#include "desktop/model/dialogs/dialog_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Computes dialog sizes, limits and positions from plain numbers, keeping no state; only the
// remembered height is read from a store. The opening size combines that height with a default per
// kind and clamps it to the screen. The relaxed limits and the growth target use the same screen
// margins, so a grown window stays within what the user may resize to.
constexpr std::string_view kDeviceKind = "device";
constexpr std::string_view kSettingsKind = "settings";
// Shortfalls of up to this much are not worth a growth.
constexpr double kGrowthThreshold = 3;
constexpr double kGrowthPadding = 6;

}  // namespace

std::string dialogHeightKey(std::string_view kind) {
    return "lbdlg.h." + std::string(kind);
}

double rememberedDialogHeight(const KeyValueStore& store, std::string_view kind) {
    const std::optional<double> stored = store.getDouble(dialogHeightKey(kind));
    // Zero stands for nothing remembered: it loses to the default height in dialogWindowSize.
    // Infinite values are dropped as well as NaN.
    return stored && std::isfinite(*stored) ? *stored : 0;
}

double dialogHeightClampedToScreen(double height, std::optional<double> screenHeight) {
    double result = height;
    if (screenHeight) {
        result = std::min(height, *screenHeight - kDialogScreenHeightMargin);
    }
    // A NaN fails the comparison and takes the floor too.
    return result >= kDialogMinimumHeight ? result : kDialogMinimumHeight;
}

WindowSize dialogWindowSize(std::string_view kind, double remembered,
                            std::optional<double> screenHeight) {
    const bool device = kind == kDeviceKind;
    const double fallback = device ? 760 : 720;
    // A remembered height can only raise the default: 650 for settings still gives 720.
    const double wanted = remembered > fallback ? remembered : fallback;
    return {device ? 1000.0 : 1200.0, dialogHeightClampedToScreen(wanted, screenHeight)};
}

WindowSize dialogOpeningSize(std::string_view kind, double remembered, WindowSize screen) {
    WindowSize size = dialogWindowSize(kind, remembered, screen.height);
    size.width = std::min(screen.width - kDialogScreenWidthMargin, size.width);
    return size;
}

WindowLimits relaxedDialogLimits(std::string_view kind, WindowSize opened, WindowSize screen) {
    const WindowSize maximum{std::max(opened.width, screen.width - kDialogScreenWidthMargin),
                             std::max(opened.height, screen.height - kDialogScreenHeightMargin)};
    // On a screen narrower than the settings' least width the window keeps its opening width.
    const double minimumWidth = kind == kSettingsKind ? 820 : opened.width - 160;
    // Capping by the maximum keeps the limits consistent. Settings opened at 760 on a screen 800
    // wide has a maximum width of 760, so the minimum drops from 820 to 760.
    return {{std::min(minimumWidth, maximum.width), kDialogMinimumHeight}, maximum};
}

Point centredWindowOrigin(WindowSize size, const Rect& frame, const Rect& area) {
    const Point centre = frame.center();
    // At least 1, so the divisions below never divide by zero.
    const double cellWidth = std::max(area.width, 1.0);
    const double cellHeight = std::max(area.height, 1.0);
    Point base{area.x, area.y};
    if (!(area.width > 2 && area.contains(centre))) {
        // With a 1440 × 900 area at the origin and a frame centre at (2000, 450), the cell starts
        // at (1440, 0); a 1200 × 700 window then goes to (1560, 100).
        base = {std::floor(centre.x / cellWidth) * cellWidth,
                std::floor(centre.y / cellHeight) * cellHeight};
    }
    return {base.x + (cellWidth - size.width) / 2, base.y + (cellHeight - size.height) / 2};
}

bool originsDiffer(Point a, Point b) {
    return std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1;
}

std::optional<std::string> dialogKindOfKey(std::string_view key) {
    // Leading points are skipped, so ".settings.general" gives "settings". A key without a later
    // point is taken whole.
    std::size_t start = key.find_first_not_of('.');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t end = key.find('.', start);
    return std::string(key.substr(start, end == std::string_view::npos ? end : end - start));
}

std::optional<double> dialogGrowthTarget(double extra, double contentHeight, double screenHeight) {
    if (!(extra > kGrowthThreshold)) {
        return std::nullopt;
    }
    // 20.4 extra on 600 of content gives 626.4, rounded up to 627, if the screen allows it.
    const double target = std::min(std::ceil(extra + contentHeight + kGrowthPadding),
                                   screenHeight - kDialogScreenHeightMargin);
    // Content already at the screen's limit yields no target, so a body that can never fit does
    // not trigger growth again and again.
    if (!(target > contentHeight + 1)) {
        return std::nullopt;
    }
    return target;
}

}  // namespace pelkor
