// mac_pointer.h - The canvas pointer: press, drag kinds, release and clicks, scroll, pinch, hover.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/canvas/canvas_input.h"
#include "desktop/model/select/pointer_tools.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "platform/executor.h"

namespace pelkor {

class MacPrefs;
class MacWS;

// One gesture event as the pointer steps see it, in view points.
struct DragEvent {
    Point location;
    Point startLocation;
    Point translation;       // location − startLocation
    bool synthetic = false;  // made by simulateClick or simulateDrag
    bool shift = false;      // the event's own modifier flags
    bool option = false;
};

// The drag in progress.
struct DragState {
    std::string kind;
    Point start;  // model mm
    Point last;   // model mm, the previous step
    std::optional<std::string> elId;
    bool moved = false;      // the translation went past 2 points
    Point lastScreen;        // view points, for "pan"
    int hits = 0;            // pieces removed by a trim drag
    bool snapTaken = false;  // snapBox and snapOthers are recorded once per drag
    std::optional<Rect> snapBox;
    std::vector<Rect> snapOthers;
    Point applied;  // offset a snapped move has applied so far
};

// What a scroll step asks of the view.
struct ScrollStep {
    double dx = 0;
    double dy = 0;
    bool zoom = false;

    bool operator==(const ScrollStep&) const = default;
};

// A mouse wheel zooms (pans with Shift) and drops vertical steps of 0.01 or less; a touchpad
// pans, and zooms with Ctrl or Alt. None when the step does nothing.
std::optional<ScrollStep> scrollStepOf(double dx, double dy, bool wheel, bool shift,
                                       bool zoomModifier);

// The pointer controller of the design canvas. The canvas hands it every event; the rules of
// each tool live here, and the editing tools hook in through `PointerTools`.
class MacPointer final : public CanvasInput {
  public:
    // A drag counts as moved past this translation, and clicks pair within these limits.
    static constexpr double kMoveThreshold = 2.0;
    static constexpr Millis kDoubleClickTime{400};
    static constexpr double kDoubleClickDistance = 6.0;

    // `prefs` opens the text dialog on a double-clicked text; may be null.
    MacPointer(MacWS& ws, const Executor& clock, MacPrefs* prefs = nullptr);

    void setTools(PointerTools* tools) { tools_ = tools != nullptr ? tools : &noTools_; }

    // CanvasInput
    void dragChanged(const CanvasDrag& drag) override;
    void dragEnded(const CanvasDrag& drag) override;
    void hover(std::optional<Point> location) override;
    void hoverShift(bool held) override { hoverShiftHeld_ = held; }
    void scroll(double dx, double dy, bool zoom, Point location) override;
    void pinch(double factor, Point location) override;
    std::string cursorName() const override { return cursorName_; }

    void dragChanged(const DragEvent& event);
    void dragEnded(const DragEvent& event);
    // The self-tests' gestures; every event is synthetic. `steps` is at least 1.
    void simulateClick(Point at);
    void simulateDrag(int steps, Point from, Point to);
    // Forgets the drag in progress without ending it.
    void clearDrag() { drag_.reset(); }
    // The tool previews under the pointer.
    void pointerHover(Point location);
    // The next click is a single click, however soon it comes.
    void forgetLastTap() { lastTapAt_.reset(); }

    const std::optional<DragState>& drag() const { return drag_; }
    bool hoverShiftHeld() const { return hoverShiftHeld_; }
    // The self-tests' modifier override (shift, option).
    struct Modifiers {
        bool shift = false;
        bool option = false;
    };
    void setTestModifiers(std::optional<Modifiers> modifiers) { testModifiers_ = modifiers; }
    // The keys held on the keyboard now, read for gestures that bring no modifier flags of
    // their own (the self-tests' clicks and drags); without it they read as none held.
    void setKeyboard(std::function<Modifiers()> read) { keyboard_ = std::move(read); }

  private:
    void dragBegan(const DragEvent& event);
    void pressSelect(const DragEvent& event, Point p, DragState& d);
    void addShape(const std::string& tool, Point p, DragState& d);
    void moveSelection(const DragEvent& event, Point m, DragState& d);
    void trimAlong(Point m, DragState& d);
    void selectByMarquee();
    void doubleClickOn(const std::string& id);
    void setCursorName(std::string name);
    // The Shift state of the selection press and node drags; of the transform drag.
    bool selectionShift(const DragEvent& event) const;
    bool eventShift(const DragEvent& event) const;
    bool eventOption(const DragEvent& event) const;
    // The event's own flags, or the keyboard's for a synthetic event.
    Modifiers flagsOf(const DragEvent& event) const;

    MacWS& ws_;
    const Executor& clock_;
    MacPrefs* prefs_;
    PointerTools noTools_;
    PointerTools* tools_ = &noTools_;
    std::optional<DragState> drag_;
    std::optional<Millis> lastTapAt_;
    Point lastTapPos_;
    bool hoverShiftHeld_ = false;
    std::optional<Modifiers> testModifiers_;
    std::function<Modifiers()> keyboard_;
    std::string cursorName_ = "arrow";
};

}  // namespace pelkor
