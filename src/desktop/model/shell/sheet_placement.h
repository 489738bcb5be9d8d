// sheet_placement.h - Where a sheet over the main window goes, and the passes that put it there.
#pragma once

#include <functional>
#include <memory>

#include "desktop/model/dialogs/dialog_geometry.h"

namespace pelkor {

class Executor;

// The point a sheet over the main window is centred on, in desktop coordinates: the centre of
// the window's screen when that lies more than 24 pt inside the window, else the window's centre.
Point sheetTargetPoint(const Rect& windowFrame, const Rect& screenArea);

// The origin of a sheet of `size` centred on `target` but kept inside the window less 8 pt on
// each side; a sheet larger than that sits at its top-left corner.
Point sheetOrigin(Point target, WindowSize size, const Rect& windowFrame);

// A series of placement passes at 0.05, 0.2, 0.45, 1.0 and 1.6 s; a start while a series runs
// starts nothing. The passes stop with this object.
class SheetPlacementPasses {
  public:
    SheetPlacementPasses(Executor& executor, std::function<void()> pass);

    void start();
    bool scheduled() const { return *scheduled_; }

  private:
    Executor& executor_;
    std::shared_ptr<std::function<void()>> pass_;
    std::shared_ptr<bool> scheduled_;
};

}  // namespace pelkor
