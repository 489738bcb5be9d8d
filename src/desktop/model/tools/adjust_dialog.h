// adjust_dialog.h - The adjust-image dialog without its widgets: the photo read on a worker, the
// draft settings, the sample grid at the draft's DPI, the two previews, Apply and Reset.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "image/grey_bitmap.h"
#include "image/rgba_image.h"
#include "model/design/design_element.h"
#include "model/design/image_adjust.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/worker_group.h"

namespace pelkor {

class MacTools;
class MacWS;

// The dialog's grid limit, samples on the longer side.
inline constexpr int kAdjustPreviewLimit = 420;

// The distance between raster lines, mm, for the DPI: 25.4 / min(dpi, 1000), 1.016 below 25.
double adjustLineInterval(double dpi);
// "Line interval %.3f mm" in the interface language.
std::string lineIntervalText(double dpi);
// The photo's grey samples at its adjustment's DPI (0.1 mm without one), each side 2 … 2000,
// scaled down to at most `limit` on the longer side; none when the picture cannot be sampled.
std::optional<GreyBitmap> imageSampleGrid(const RgbaImage& picture, const DesignElement& element,
                                          int limit);

// The dialog's state for one presentation; main thread only, apart from reading the file.
class AdjustDialogModel {
  public:
    AdjustDialogModel(MacWS& ws, MacTools& tools, Executor& executor);
    ~AdjustDialogModel();
    AdjustDialogModel(const AdjustDialogModel&) = delete;
    AdjustDialogModel& operator=(const AdjustDialogModel&) = delete;

    Signal<>& changed() { return changed_; }

    // The first selected photo is read on a worker; then the draft is its settings.
    void load();
    // A new draft: a new DPI samples the picture again, anything else redraws the right preview.
    void setDraft(ImageAdjust draft);
    // Apply and Reset to auto: one undo step each on the loaded photo, then closing.
    void apply();
    void resetToAuto();
    void cancel();

    const std::optional<DesignElement>& element() const { return element_; }
    const ImageAdjust& draft() const { return draft_; }
    const GreyBitmap& grid() const { return grid_; }
    const std::optional<GreyBitmap>& original() const { return original_; }
    const std::optional<GreyBitmap>& processed() const { return processed_; }
    int resamples() const { return resamples_; }
    bool loading() const { return loading_; }
    const std::string& error() const { return error_; }
    // "Preview %d×%d samples"; empty without a grid.
    std::string sampleText() const;

  private:
    void loaded(std::shared_ptr<const RgbaImage> picture, const DesignElement& element);
    void resample();
    void redraw();

    MacWS& ws_;
    MacTools& tools_;
    Executor& executor_;
    std::shared_ptr<AdjustDialogModel*> self_;
    std::optional<DesignElement> element_;
    std::shared_ptr<const RgbaImage> picture_;
    ImageAdjust draft_;
    GreyBitmap grid_;
    std::optional<GreyBitmap> original_;
    std::optional<GreyBitmap> processed_;
    int resamples_ = 0;
    bool loading_ = false;
    std::string error_;
    Signal<> changed_;
    WorkerGroup workers_;  // the picture's read, waited for when the dialog goes
};

}  // namespace pelkor
