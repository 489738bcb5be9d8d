// mac_measure.h - The measure tool: the measured shapes of the selection, the picked segment,
// their info rows and the highlight of the picked segment.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/measured_outline.h"
#include "desktop/model/workspace/mac_ws.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class MacWS;

// One label and its value, both ready to show.
struct MeasureRow {
    std::string label;
    std::string value;

    bool operator==(const MeasureRow&) const = default;
};

// The sums over the measured shapes: lengths in mm, area in mm² (closed subpaths only).
struct MeasureTotals {
    int nodes = 0;
    int lines = 0;
    int curves = 0;
    double perimeter = 0;
    double width = 0;  // of the bounds of every measured point; 0 without points
    double height = 0;
    double area = 0;
    int closed = 0;
    int open = 0;

    bool operator==(const MeasureTotals&) const = default;
};

// The one measure state of the desktop. It does not change the design and leaves the
// workspace's tool alone. While open it follows the selection (a non-empty new one is measured
// again) and the store (re-measured on the executor's next turn, so edits, undo and project
// switches show at once). Main thread only; `changed()` after every change.
class MacMeasure final : public MeasurePanel {
  public:
    // Both outlive the measure.
    MacMeasure(MacWS& ws, AppStore& store);
    ~MacMeasure() override;
    MacMeasure(const MacMeasure&) = delete;
    MacMeasure& operator=(const MacMeasure&) = delete;

    Signal<>& changed() { return changed_; }

    bool isOpen() const override { return open_; }
    const std::vector<std::string>& ids() const { return ids_; }
    const std::vector<MShape>& shapes() const { return shapes_; }
    // Every segment of every shape, shape by shape, subpath by subpath.
    const std::vector<MSeg>& segs() const { return segs_; }
    int segIndex() const { return segIndex_; }
    bool inch() const { return inch_; }

    // Closes when open; else measures the selection, or flashes "Select shapes first".
    void start();
    // Closes and forgets the shapes; the unit stays.
    void reset() override;
    // Measures the active project's elements among `sel`, in drawing order, with the unit of
    // the settings; opens when any was found.
    void refresh(const IdSet& sel);
    // Measures the listed elements again; closes when none is left.
    void rebuild();
    // The nearest segment within 6 view points of the model point; the earlier on a tie.
    std::optional<int> pickSegment(Point model) const override;
    void setSegIndex(int index) override;
    void setInch(bool inch);
    const MSeg* selectedSegment() const;

    MeasureTotals totals() const;
    // Nodes, lines, curves, perimeter, width, height, closed/open, area.
    std::vector<MeasureRow> shapeInfoRows() const;
    // Segment length, start point, end point, delta, angle, arc radius, arc centre.
    std::vector<MeasureRow> segmentInfoRows() const;

    // "12.50 mm" or "0.492 in"; "12.50x, 30.00y" or "0.492x, 1.181y in"; "1,200.00 mm^2" or
    // "1.860 in^2". A value below 0.0005 in the shown unit reads as 0; "." whatever the locale.
    std::string formatLength(double mm) const;
    std::string formatPoint(Point mm) const;
    std::string formatArea(double mm2) const;

    // The picked segment in view points: an orange 3 pt polyline and a dot of 8 pt at its
    // start. Empty while closed or without a segment of 2 points.
    OverlayDrawing overlay() const;

  private:
    void announce();

    MacWS& ws_;
    AppStore& store_;
    bool open_ = false;
    std::vector<std::string> ids_;
    std::vector<MShape> shapes_;
    int segIndex_ = 0;
    bool inch_ = false;
    std::vector<MSeg> segs_;
    bool rebuildPosted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the posted rebuild
    Signal<> changed_;
    Connection wsConnection_;
    Connection storeConnection_;
};

// The card's drag on its header: nothing moves until the pointer is 10 points from where the
// drag began; then the card follows, kept at the offset it had when the drag took hold.
class MeasureCardDrag {
  public:
    static constexpr double kMinDistance = 10;

    Point offset() const { return off_; }
    // `translation` from the press, in points.
    void moved(Point translation);
    void ended();

  private:
    Point off_;
    std::optional<Point> base_;
};

}  // namespace pelkor
