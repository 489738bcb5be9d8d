// trace_dialog.cpp - The trace-image dialog without its widgets: the photo's grey samples read
// on a worker, traces by generation, the loops on the bed, and the Trace action.
#include "desktop/model/tools/trace_dialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "app/files/picture.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/offset_array_ops.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/tools/tool_dialogs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/regions/trace.h"
#include "geometry/shapes/element_from_contours.h"
#include "geometry/shapes/element_geometry.h"
#include "i18n/mac_i18n.h"
#include "image/photo_bitmap.h"
#include "platform/awaitables.h"
#include "platform/task.h"
#include "platform/unwaited_call.h"

namespace pelkor {

namespace {

// Turns the selected photo into vector loops in two worker steps. load() copies the photo and has
// it sampled to a grey grid; sampled() stores the grid and calls retrace(), which traces it with
// the tools' current parameters; traced() keeps the loops and refreshes the canvas preview. Loops
// stay in sample units and are mapped onto the bed when the preview or apply() needs them. The
// generation number ties a trace result to the latest request, and weak copies of self_ keep late
// results away from a destroyed model.
constexpr double kSamplesPerMm = 12;
constexpr double kLongestSamples = 900;
constexpr int kFewestSamples = 32;

using Self = std::weak_ptr<TraceDialogModel*>;

// The callables and the worker reference are taken by value so that they live in the coroutine
// frame after the spawning call has returned. finish is reached only when the awaited work yields
// a result.
template <class Result, class Work, class Finish>
Task<void> onWorkerThen(WorkerGroup::Ref workers, Work work, Finish finish) {
    auto call = onWorker(std::move(workers), std::move(work));
    Result result = co_await call;
    finish(std::move(result));
}

}  // namespace

// The two fields are separate because a picture can load and still give no samples: readable is
// then true, gray keeps its default and no error text is set.
struct TraceDialogModel::Sampled {
    bool readable = false;
    GreyBitmap gray;
};

namespace {

TraceDialogModel::Sampled readSamples(const DesignElement& element, TraceGridSize grid,
                                      const CancelToken& stop) {
    // Project files, backups and the clipboard name the file: read it only as a checked regular
    // picture file.
    TraceDialogModel::Sampled out;
    const std::string src = element.src.value_or("");
    if (!isUsablePicturePath(src, kMaxPictureFileBytes)) {
        return out;
    }
    std::optional<Picture> picture = loadPictureFile(src, kMaxPictureFileBytes, stop);
    if (!picture) {
        return out;
    }
    out.readable = true;
    // Decoding may have taken a while; checking here avoids starting the scaling for a dialog that
    // has closed meanwhile.
    stop.throwIfCancelled();
    if (std::optional<GreyBitmap> g =
            Gcode::grayBitmap(*picture, element, grid.columns, grid.rows)) {
        out.gray = std::move(*g);
    }
    return out;
}

}  // namespace

TraceGridSize traceGridSize(double widthMm, double heightMm) {
    const double longest = std::max(widthMm, heightMm);
    // The 900 limit takes over above 75 mm: 50×30 mm keeps 12 per mm and gives 600×360, while
    // 150×100 mm drops to 6 per mm and gives 900×600. Below 1 mm the division is skipped, which
    // also covers a size of zero.
    const double t =
        longest >= 1 ? std::min(kLongestSamples / longest, kSamplesPerMm) : kSamplesPerMm;
    const auto side = [t](double mm) {
        // Both sides share one density, so a narrow photo can fall under the minimum: 1000×20 mm
        // at 0.9 per mm gives 900×18, raised to 900×32. A product that is not finite also ends at
        // 32, since it must not reach the cast to int.
        const double n = std::floor(mm * t);
        return std::isfinite(n) ? std::max(kFewestSamples, static_cast<int>(std::min(n, 1e6)))
                                : kFewestSamples;
    };
    return {side(widthMm), side(heightMm)};
}

TraceLoops traceWorldLoops(const DesignElement& element, int columns, int rows,
                           const TraceLoops& loops) {
    TraceLoops out;
    // Both counts are divisors below.
    if (columns < 1 || rows < 1) {
        return out;
    }
    const Rect box = elementLocalBounds(element);
    const Affine m = elementWorldTransform(element);
    out.reserve(loops.size());
    for (const std::vector<Point>& loop : loops) {
        std::vector<Point>& world = out.emplace_back();
        world.reserve(loop.size());
        // With 600×360 samples on a box at (10, 0) of 50×30 mm, sample (300, 0) becomes (35, 30)
        // and sample (300, 360) becomes (35, 0), before the element's transform is applied.
        for (const Point& p : loop) {
            world.push_back(m.map(
                {box.x + p.x / columns * box.width, box.y + box.height - p.y / rows * box.height}));
        }
    }
    return out;
}

TraceDialogModel::TraceDialogModel(MacWS& ws, MacTools& tools, Executor& executor)
    : ws_(ws),
      tools_(tools),
      executor_(executor),
      self_(std::make_shared<TraceDialogModel*>(this)) {}

// self_ goes first, so a finish step or timer that still runs during the rest of the teardown
// fails its lock() and leaves the members alone.
TraceDialogModel::~TraceDialogModel() {
    self_.reset();  // results still on their way touch nothing
    busyTimer_.cancel();
    workers_.close();
}

void TraceDialogModel::load() {
    const std::optional<DesignElement> photo = firstSelectedPhoto(ws_);
    if (!photo) {
        return;
    }
    const DesignElement& e = *photo;
    const Rect box = elementLocalBounds(e);
    const TraceGridSize grid = traceGridSize(box.width, box.height);
    loading_ = true;
    changed_.emit();
    Self self = self_;
    (void)spawn(executor_, onWorkerThen<Sampled>(
                               workers_,
                               [element = e, grid](const CancelToken& stop) {
                                   // Decoding and scaling run in libraries that cannot be stopped
                                   // at every row: a close waits only until this worker sees its
                                   // token.
                                   return callUnwaited(stop, [element, grid, stop] {
                                       // The lambda holds its own copies because the call may
                                       // still be running after the worker has stopped waiting for
                                       // it.
                                       return readSamples(element, grid, stop);
                                   });
                               },
                               [self, element = e](Sampled result) {
                                   // element_ is set together with its samples, from the same copy
                                   // that was sampled, so worldLoops() pairs a grid with the box
                                   // it came from even if the selection has changed since.
                                   if (const auto alive = self.lock()) {
                                       (*alive)->element_ = element;
                                       (*alive)->sampled(std::move(result));
                                   }
                               }));
}

void TraceDialogModel::sampled(Sampled result) {
    loading_ = false;
    if (!result.readable) {
        // Undoes the assignment made just before this call, so that apply() only closes the dialog
        // for a picture that could not be read.
        element_.reset();
        error_ = macText("无法读取图片", "The picture could not be read");
        changed_.emit();
        return;
    }
    gray_ = std::move(result.gray);
    // Needed although retrace() emits too: without samples retrace() returns early, and listeners
    // would not hear that loading has ended.
    changed_.emit();
    retrace();
}

void TraceDialogModel::retrace() {
    if (gray_.width() < 1) {
        return;
    }
    // If trace 5 starts while trace 4 is running, the result of 4 is dropped whenever it arrives,
    // and busy_ stays set until 5 is in.
    const int generation = ++generation_;
    busy_ = true;
    // While the mark is hidden each new trace restarts the delay: a second trace 300 ms after the
    // first moves the mark to 800 ms after the first. Once shown, it stays until the latest trace
    // arrives.
    if (!busyMark_) {
        busyTimer_.cancel();
        Self self = self_;
        busyTimer_ = executor_.after(kBusyMarkDelay, [self] {
            if (const auto alive = self.lock(); alive && (*alive)->busy_) {
                (*alive)->busyMark_ = true;
                (*alive)->changed_.emit();
            }
        });
    }
    changed_.emit();
    Self self = self_;
    (void)spawn(executor_, onWorkerThen<TraceLoops>(
                               workers_,
                               [gray = gray_, params = tools_.shown().tr](const CancelToken& stop) {
                                   // Samples and parameters are copied on the calling side, so
                                   // later changes to gray_ or the tools cannot reach a trace
                                   // under way.
                                   return callUnwaited(stop, [gray, params] {
                                       return VectorOps::trace(gray.bytes(), gray.width(),
                                                               gray.height(), params);
                                   });
                               },
                               [self, generation](TraceLoops loops) {
                                   if (const auto alive = self.lock()) {
                                       (*alive)->traced(generation, std::move(loops));
                                   }
                               }));
}

void TraceDialogModel::traced(int generation, TraceLoops loops) {
    if (generation != generation_) {
        return;  // a later trace is on its way
    }
    loops_ = std::move(loops);
    busy_ = false;
    busyMark_ = false;
    busyTimer_.cancel();
    // Runs before the signal so that listeners already find the new preview in the tools.
    updatePreview();
    changed_.emit();
}

void TraceDialogModel::showPreviewChanged() {
    updatePreview();
}

void TraceDialogModel::updatePreview() {
    // With the switch off an empty set is stored, which removes a preview drawn earlier.
    TraceLoops preview = tools_.shown().trShow ? worldLoops() : TraceLoops{};
    tools_.update([&](ToolsShown& s) { s.tracePreview = std::move(preview); });
}

TraceLoops TraceDialogModel::worldLoops() const {
    if (!element_) {
        return {};
    }
    return traceWorldLoops(*element_, gray_.width(), gray_.height(), loops_);
}

void TraceDialogModel::apply() {
    if (!element_) {
        closeToolDialog(tools_);
        return;
    }
    std::vector<VectorOps::Contour> contours;
    for (std::vector<Point>& loop : worldLoops()) {
        // Traced loops are outlines of areas, so each one is passed on as closed.
        contours.push_back({std::move(loop), true});
    }
    DesignElement templ = *element_;
    // The result inherits the photo's settings, but any mode other than "cut" becomes "engrave".
    templ.mode = templ.mode == "cut" ? "cut" : "engrave";
    templ.fill = false;
    std::optional<DesignElement> result =
        contours.empty() ? std::nullopt : VectorOps::elementFromContours(contours, templ, "Trace");
    // Leaves the dialog open so that the parameters can be changed and traced again.
    if (!result) {
        macFlash(ws_, "没有可描摹的轮廓", "Nothing to trace");
        return;
    }
    // Read now because the result is moved away below, before the selection needs its id.
    const std::string id = result->id;
    {
        // Groups the insertion and the selection change into one undo step; the scope ends before
        // the dialog closes.
        MacWS::Batch batch(ws_);
        if (tools_.shown().trDelete) {
            commitResultElements(ws_, {element_->id}, {std::move(*result)}, true);
        } else {
            ws_.insertElementAfter(true, element_->id, std::move(*result));
            ws_.setSel({id});
        }
    }
    closeToolDialog(tools_);
}

std::string TraceDialogModel::statusText() const {
    // The values go in as contour count, columns, rows, so both translations must keep their
    // placeholders in that order.
    return fillInOrder(macText("轮廓 %d 条 · 采样 %d×%d", "%d contours · %d×%d samples"), "%d",
                       {std::to_string(loops_.size()), std::to_string(gray_.width()),
                        std::to_string(gray_.height())});
}

}  // namespace pelkor
