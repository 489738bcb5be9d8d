// trace_dialog.h - The trace-image dialog without its widgets: the photo's grey samples read on
// a worker, traces by generation, the loops on the bed, and the Trace action.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"
#include "image/grey_bitmap.h"
#include "model/design/design_element.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/worker_group.h"

namespace pelkor {

class MacTools;
class MacWS;

using TraceLoops = std::vector<std::vector<Point>>;

struct TraceGridSize {
    int columns = 0;
    int rows = 0;

    bool operator==(const TraceGridSize&) const = default;
};

// Samples for a photo of the size in mm: 12 per mm, fewer when the longer side is 1 mm or more
// so that it gets at most 900; each side at least 32.
TraceGridSize traceGridSize(double widthMm, double heightMm);
// Loops in sample units (y down) onto the bed through the element's box, rotation and flips;
// the top sample row lands on the box edge with the larger y.
TraceLoops traceWorldLoops(const DesignElement& element, int columns, int rows,
                           const TraceLoops& loops);

// The dialog's state for one presentation. Sampling and tracing run on workers; a result is
// used only while the model lives and, for a trace, when no later trace has started.
class TraceDialogModel {
  public:
    // After a trace has run this long the busy mark shows.
    static constexpr Millis kBusyMarkDelay{500};

    TraceDialogModel(MacWS& ws, MacTools& tools, Executor& executor);
    ~TraceDialogModel();
    TraceDialogModel(const TraceDialogModel&) = delete;
    TraceDialogModel& operator=(const TraceDialogModel&) = delete;

    Signal<>& changed() { return changed_; }

    // The first selected element, when it is a photo whose file reads, is sampled on a worker
    // and traced; a file that cannot be read leaves the error text.
    void load();
    // A new trace of the samples with the tools' parameters; nothing without samples.
    void retrace();
    // The canvas preview follows the tools' "show on canvas" switch.
    void showPreviewChanged();
    // Trace: the loops as one path after (or instead of) the photo, one undo step, and closing;
    // without loops "Nothing to trace" and the dialog stays. Without a photo it only closes.
    void apply();

    const std::optional<DesignElement>& element() const { return element_; }
    const GreyBitmap& gray() const { return gray_; }
    int columns() const { return gray_.width(); }
    int rows() const { return gray_.height(); }
    const TraceLoops& loops() const { return loops_; }
    int generation() const { return generation_; }
    bool busy() const { return busy_; }
    bool busyMark() const { return busyMark_; }
    bool loading() const { return loading_; }
    // Why there is no preview: the picture could not be read; empty otherwise.
    const std::string& error() const { return error_; }
    // "%d contours · %d×%d samples" in the interface language.
    std::string statusText() const;
    TraceLoops worldLoops() const;

    struct Sampled;

  private:
    void sampled(Sampled result);
    void traced(int generation, TraceLoops loops);
    void updatePreview();

    MacWS& ws_;
    MacTools& tools_;
    Executor& executor_;
    std::shared_ptr<TraceDialogModel*> self_;
    std::optional<DesignElement> element_;
    GreyBitmap gray_;
    TraceLoops loops_;
    int generation_ = 0;
    bool busy_ = false;
    bool busyMark_ = false;
    bool loading_ = false;
    std::string error_;
    TimerHandle busyTimer_;
    Signal<> changed_;
    WorkerGroup workers_;  // the reads and traces, waited for when the dialog goes
};

}  // namespace pelkor
