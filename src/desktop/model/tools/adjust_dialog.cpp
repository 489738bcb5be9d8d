// adjust_dialog.cpp - The adjust-image dialog without its widgets: the photo read on a worker,
// the draft settings, the sample grid at the draft's DPI, the two previews, Apply and Reset.
#include "desktop/model/tools/adjust_dialog.h"

#include <algorithm>
#include <cmath>

#include "app/files/picture.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/tools/tool_dialogs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "image/dither.h"
#include "image/photo_bitmap.h"
#include "model/text/number_text.h"
#include "platform/awaitables.h"
#include "platform/task.h"
#include "platform/unwaited_call.h"

namespace pelkor {

namespace {

// Runs the state behind a photo adjustment dialog. load() has a worker read the selected photo,
// loaded() takes the result and sets the draft, resample() turns the picture into a grey grid, and
// redraw() dithers that grid with the draft. A draft with a new DPI goes through resample(), other
// changes go straight to redraw(), and both end by emitting changed_. Apply and reset act on the
// photo that was loaded, whatever is selected by then.
constexpr int kFewestSamples = 2;
constexpr int kMostSamples = 2000;

// The arguments are taken by value because the coroutine outlives the call that started it. The
// model is held weakly, so a running read does not keep it reachable.
Task<void> readOnWorker(
    WorkerGroup::Ref workers, std::weak_ptr<AdjustDialogModel*> self, DesignElement element,
    std::function<void(AdjustDialogModel&, std::shared_ptr<const RgbaImage>, const DesignElement&)>
        finish) {
    auto read =
        onWorker(std::move(workers), [src = element.src.value_or("")](const CancelToken& stop) {
            // A close waits only until this worker sees its token, not for the decoder's last rows.
            return callUnwaited(stop, [src, stop]() -> std::shared_ptr<const RgbaImage> {
                // The path comes from project files, backups or the clipboard: only a checked
                // regular picture file is read.
                if (!isUsablePicturePath(src, kMaxPictureFileBytes)) {
                    // A refused path and a failed decode both give null, which loaded() reports as
                    // one error.
                    return nullptr;
                }
                std::optional<Picture> picture = loadPictureFile(src, kMaxPictureFileBytes, stop);
                return picture ? std::make_shared<const RgbaImage>(std::move(*picture)) : nullptr;
            });
        });
    std::shared_ptr<const RgbaImage> picture = co_await read;
    // The model may have been destroyed during the read; its destructor drops self_, the lock
    // fails and the picture is discarded.
    if (const auto alive = self.lock()) {
        finish(**alive, std::move(picture), element);
    }
}

int sampleCount(double mm, double interval) {
    // The 1e-6 keeps rounding noise from adding a sample: 10 mm at 0.1 mm gives 100 even if the
    // quotient lands just above it. Clamping comes before the cast, so a huge size cannot overflow
    // the int.
    const double n = std::ceil(std::max(mm, 0.05) / interval - 1e-6);
    return static_cast<int>(std::clamp(n, double{kFewestSamples}, double{kMostSamples}));
}

}  // namespace

// 254 DPI gives 0.1 mm. The 1.016 is 25.4 / 25, so the value does not jump at the lower limit; NaN
// fails the comparison and gets it too.
double adjustLineInterval(double dpi) {
    return dpi >= 25 ? 25.4 / std::min(dpi, 1000.0) : 1.016;
}

std::string lineIntervalText(double dpi) {
    return fillInOrder(macText("行间隔 %.3f mm", "Line interval %.3f mm"), "%.3f",
                       {formatFixed(adjustLineInterval(dpi), 3)});
}

std::optional<GreyBitmap> imageSampleGrid(const RgbaImage& picture, const DesignElement& element,
                                          int limit) {
    double interval = 0.1;
    if (element.adjust) {
        const double dpi = element.adjust->dpi;
        // The same limits as adjustLineInterval; the order matters for infinity, which is caught
        // by the first test and gets the finest interval.
        interval = dpi > 1000 ? 0.0254 : dpi < 25 || !std::isfinite(dpi) ? 1.016 : 25.4 / dpi;
    }
    // The stored size: a tiny photo keeps its 2 samples rather than the outline's 1 mm.
    int columns = sampleCount(std::abs(element.w), interval);
    int rows = sampleCount(std::abs(element.h), interval);
    // One factor for both sides keeps the proportions, and the cap of 1 prevents scaling up. At
    // 0.1 mm, 84 × 42 mm gives 840 × 420 samples; a limit of 420 makes k 0.5 and the grid 420 ×
    // 210.
    const double k = std::min(static_cast<double>(limit) / std::max(columns, rows), 1.0);
    columns = std::max(kFewestSamples, static_cast<int>(columns * k));
    // A very narrow photo could be scaled to 0 samples here, so the minimum is applied again.
    rows = std::max(kFewestSamples, static_cast<int>(rows * k));
    return Gcode::grayBitmap(picture, element, columns, rows);
}

AdjustDialogModel::AdjustDialogModel(MacWS& ws, MacTools& tools, Executor& executor)
    : ws_(ws),
      tools_(tools),
      executor_(executor),
      self_(std::make_shared<AdjustDialogModel*>(this)) {}

AdjustDialogModel::~AdjustDialogModel() {
    // Dropped before the workers are closed, so a read that ends meanwhile finds no model to call.
    self_.reset();
    workers_.close();
}

void AdjustDialogModel::load() {
    const std::optional<DesignElement> photo = firstSelectedPhoto(ws_);
    if (!photo) {
        return;
    }
    const DesignElement& e = *photo;
    // Set and announced before the read starts, so that listeners can show the wait.
    loading_ = true;
    changed_.emit();
    (void)spawn(executor_,
                readOnWorker(workers_, self_, e,
                             [](AdjustDialogModel& model, std::shared_ptr<const RgbaImage> picture,
                                const DesignElement& element) {
                                 model.loaded(std::move(picture), element);
                             }));
}

void AdjustDialogModel::loaded(std::shared_ptr<const RgbaImage> picture,
                               const DesignElement& element) {
    loading_ = false;
    if (!picture) {
        // element_ is not set here, so after a failed first load Apply and Reset only close the
        // dialog.
        error_ = macText("无法读取图片", "The picture could not be read");
        changed_.emit();
        return;
    }
    element_ = element;
    picture_ = std::move(picture);
    draft_ = element.adjust.value_or(ImageAdjust{});
    resample();
}

void AdjustDialogModel::setDraft(ImageAdjust draft) {
    // Compared before the draft is replaced, since afterwards the old DPI is gone.
    const bool newDpi = draft.dpi != draft_.dpi;
    draft_ = std::move(draft);
    if (newDpi) {
        resample();
    } else {
        redraw();
    }
}

void AdjustDialogModel::resample() {
    if (!element_ || !picture_) {
        // Without a picture the new draft is still announced.
        changed_.emit();
        return;
    }
    ++resamples_;
    // A copy carries the draft's DPI into the sampling; element_ keeps the settings it was loaded
    // with.
    DesignElement probe = *element_;
    probe.adjust = draft_;
    std::optional<GreyBitmap> grid = imageSampleGrid(*picture_, probe, kAdjustPreviewLimit);
    grid_ = grid ? std::move(*grid) : GreyBitmap{};
    // The original preview uses default settings and depends on the grid alone, so it is made here
    // and not in redraw().
    original_ = grid_.empty() ? std::nullopt : VectorOps::ditheredImage(grid_, ImageAdjust{});
    redraw();
}

void AdjustDialogModel::redraw() {
    processed_ = grid_.empty() ? std::nullopt : VectorOps::ditheredImage(grid_, draft_);
    changed_.emit();
}

void AdjustDialogModel::apply() {
    if (element_) {
        ws_.setImageAdjustEdit(true, element_->id, draft_);
    }
    closeToolDialog(tools_);
}

void AdjustDialogModel::resetToAuto() {
    // The draft is dropped, and the photo's stored adjustment is cleared rather than overwritten
    // with defaults.
    if (element_) {
        ws_.clearImageAdjustEdit(true, element_->id);
    }
    closeToolDialog(tools_);
}

void AdjustDialogModel::cancel() {
    // The draft lives only in this model, so closing is enough to discard it.
    closeToolDialog(tools_);
}

std::string AdjustDialogModel::sampleText() const {
    if (grid_.empty()) {
        return {};
    }
    return fillInOrder(macText("预览采样 %d×%d", "Preview %d×%d samples"), "%d",
                       {std::to_string(grid_.width()), std::to_string(grid_.height())});
}

}  // namespace pelkor
