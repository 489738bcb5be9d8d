// edit_bar_model.h - The property bar's rules: derived values, position, size, rotation, unit,
// the transform menus and the laser buttons.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "platform/executor.h"

namespace pelkor {

class MacJog;
class MacWS;

inline constexpr double kMmPerInch = 25.4;

// What the bar shows, worked out afresh from the workspace for every drawing.
struct EditBarValues {
    Rect bounds;  // of the selection; the zero rectangle without one
    bool hasSelection = false;
    Point anchorMm;                       // the anchor grid's point of the bounds
    std::optional<DesignElement> single;  // exactly one element selected
    bool singleText = false;              // ... and it is a text
    double widthSign = 1;                 // -1 for a single element flipped that way
    double heightSign = 1;
    bool inch = false;
    bool textActive = false;  // a single text, or the text tool
    bool connected = false;

    // A length in the shown unit.
    double shown(double mm) const { return inch ? mm / kMmPerInch : mm; }
    // A typed length in millimetres.
    double typed(double value) const { return inch ? value * kMmPerInch : value; }
    const char* unit() const { return inch ? "in" : "mm"; }
};

EditBarValues editBarValues(const MacWS& ws);

// The anchor grid's fractions across and down a box: anchor 0 is the top left, 8 the bottom right.
Point anchorFractions(int anchor);
// The anchor's point of a box in model millimetres (y grows upwards).
Point anchorPoint(const Rect& bounds, int anchor);

// How one element is resized from the bar.
struct ResizeAbout {
    bool single = false;
    std::optional<double> width;  // typed, mm; negative mirrors a single element
    std::optional<double> height;
    Point anchor;
    double scaleX = 1;
    double scaleY = 1;
};
// Scales the element's geometry (points, text height, or box) and places its box where scaling
// its origin about the anchor puts it. No element becomes thinner than 0.5 mm; one whose own
// bounds are zero along an axis stays unscaled along that axis.
void resizeElementAboutAnchor(DesignElement& element, const ResizeAbout& resize);

// An angle in (-180, 180].
double rotationNorm(double degrees);

// The layout records the self-test reads. Process-wide, never cleared by the bar.
struct EditBarRecords {
    int shownLayout = 0;           // 0 full, 1 compact, 2 scrolling
    std::map<int, double> widths;  // content width by layout (0 full, 1 compact)
    double lastWidth = 0;          // of the bar itself
    int probeShownLayout = 0;
    std::map<int, double> probeWidths;
};
EditBarRecords& editBarRecords();
void recordShownLayout(bool probe, int layout);
// `content`: what the shown row needs; `bar`: the width the bar has.
void recordBarWidth(bool probe, bool full, double content, double bar);

// The commands of the bar. Main thread only; the rotation undo window runs on the executor's
// clock.
class EditBarModel {
  public:
    static constexpr Millis kRotationUndoWindow{500};

    EditBarModel(MacWS& ws, const Executor& clock) : ws_(ws), clock_(clock) {}

    MacWS& ws() const { return ws_; }
    EditBarValues values() const { return editBarValues(ws_); }

    void toggleLockAspect();
    void setAnchor(int index);

    // Typed X or Y in the shown unit: one move of the selection; `shownWith` are the values of
    // the drawing that built the field.
    void commitX(double typed, const EditBarValues& shownWith);
    void commitY(double typed, const EditBarValues& shownWith);
    void commitWidth(double typed, const EditBarValues& shownWith);
    void commitHeight(double typed, const EditBarValues& shownWith);
    void commitWidthPercent(double percent, const EditBarValues& shownWith);
    void commitHeightPercent(double percent, const EditBarValues& shownWith);
    // Resizes about the anchor with the aspect lock, one undo step; nothing for bounds of
    // 0.01 mm or less along either axis.
    void applySize(std::optional<double> width, std::optional<double> height, const Rect& bounds);

    // One element (or none): its rotation becomes the typed angle; several turn by it.
    void commitRotation(double degrees);
    // Steps that follow each other within 0.5 s share one undo step.
    void rotateStep(double step);
    // The release of a step button: the next step opens a new undo step.
    void endRotationGesture();

    // "mm" or "inch", saved with the debounced save.
    void setDesignUnit(const std::string& unit);

    // Aligns one element to the work area, several to their common bounds.
    void alignSelectionTo(const std::string& mode);
    void flipSelection(bool horizontal);
    void rotateQuarter(bool clockwise);

    // The laser (plus the pointer offset) jogs to the anchor point at 300 mm/min or more.
    void moveLaserToAnchor(Point anchor, MacJog& jog);
    // The selection moves so that its anchor point lands on the laser spot.
    void moveSelectionToLaser(Point anchor);

    bool showMore() const { return showMore_; }
    // The text-layout popover of the compact row is open.
    void setShowMore(bool open) { showMore_ = open; }

  private:
    Point pointerOffset() const;

    MacWS& ws_;
    const Executor& clock_;
    bool rotUndoOpen_ = false;
    Millis rotUndoUntil_{Millis::min()};
    bool showMore_ = false;
};

}  // namespace pelkor
