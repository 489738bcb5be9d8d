// sheet_placement.cpp - Where a sheet over the main window goes, and the passes that put it there.
#include "desktop/model/shell/sheet_placement.h"

#include <algorithm>

#include "platform/executor.h"

namespace pelkor {

namespace {

// Works out where a sheet belongs over the main window and repeats a placement callback on a fixed
// schedule. sheetTargetPoint picks the point to centre on, and sheetOrigin turns that point and
// the sheet's size into a clamped top-left corner. SheetPlacementPasses knows nothing of this
// geometry; it only runs the callback it was given, through the executor.
constexpr double kScreenCentreInset = 24;
constexpr double kWindowInset = 8;
constexpr Millis kPasses[] = {Millis(50), Millis(200), Millis(450), Millis(1000), Millis(1600)};

Rect inset(const Rect& rect, double by) {
    return {rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

// The lower bound wins when both cannot hold. In an area from 8 to 792, a length of 400 centred on
// 700 starts at 392 instead of 500, while a length of 900 starts at 8.
double placedAlong(double centre, double length, double areaMin, double areaMax) {
    const double start = std::max(centre - length / 2, areaMin);
    return std::min(start, std::max(areaMin, areaMax - length));
}

}  // namespace

Point sheetTargetPoint(const Rect& windowFrame, const Rect& screenArea) {
    const Point fallback = windowFrame.center();
    // Written as a negation so that a NaN width also takes the fallback.
    if (!(windowFrame.width > 2)) {
        return fallback;
    }
    const Point origin =
        centredWindowOrigin({windowFrame.width, windowFrame.height}, windowFrame, screenArea);
    const Point screenCentre{origin.x + windowFrame.width / 2, origin.y + windowFrame.height / 2};
    const Rect inner = inset(windowFrame, kScreenCentreInset);
    const bool inside = screenCentre.x > inner.minX() && screenCentre.x < inner.maxX() &&
                        screenCentre.y > inner.minY() && screenCentre.y < inner.maxY();
    return inside ? screenCentre : fallback;
}

Point sheetOrigin(Point target, WindowSize size, const Rect& windowFrame) {
    const Rect area = inset(windowFrame, kWindowInset);
    return {placedAlong(target.x, size.width, area.minX(), area.maxX()),
            placedAlong(target.y, size.height, area.minY(), area.maxY())};
}

SheetPlacementPasses::SheetPlacementPasses(Executor& executor, std::function<void()> pass)
    : executor_(executor),
      pass_(std::make_shared<std::function<void()>>(std::move(pass))),
      scheduled_(std::make_shared<bool>(false)) {}

void SheetPlacementPasses::start() {
    if (*scheduled_) {
        return;
    }
    *scheduled_ = true;
    // The queued calls hold only weak references, so destroying this object turns the remaining
    // passes into no-ops.
    const std::weak_ptr<std::function<void()>> pass = pass_;
    const std::weak_ptr<bool> scheduled = scheduled_;
    for (Millis delay : kPasses) {
        // Only the last delay clears the flag, so kPasses must stay in ascending order with no
        // repeat of its last value.
        const bool last = delay == kPasses[std::size(kPasses) - 1];
        executor_.after(delay, [pass, scheduled, last] {
            if (auto run = pass.lock()) {
                (*run)();
            }
            // Locked after the callback has run, because the callback may itself destroy this
            // object. Until then the flag is still set, so a start from within a pass does
            // nothing.
            if (auto flag = scheduled.lock(); flag && last) {
                *flag = false;
            }
        });
    }
}

}  // namespace pelkor
