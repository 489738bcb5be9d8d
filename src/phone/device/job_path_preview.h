// job_path_preview.h - The job's tool path in a dark panel: done in green up to a cursor that
// follows the job, pending in grey, a pulsing head, a percentage badge, zoom and pan.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "phone/model/device/cut_track.h"
#include "phone/model/device/path_cursor.h"
#include "phone/model/device/preview_packer.h"
#include "phone/model/device/preview_zoom.h"
#include "platform/executor.h"
#include "platform/signal.h"

class QLabel;
class QNativeGestureEvent;
class QProgressBar;
class QToolButton;

namespace pelkor {

class AppStore;

// The chunk paths of `path` in screen space.
std::vector<QPainterPath> buildPreviewChunks(const JobSim::Packed& path,
                                             const JobSim::ViewFit& fit);

// Beneath the path in the layer picture, drawn in the widget's coordinates once per view key.
using PreviewBackdrop = std::function<void(QPainter&)>;

// Paints the path through the painter's transform: the pending path in grey and the done path
// in green up to `cursor`. The backdrop and the pending path are kept as one picture of the
// view, drawn again only when the view or the path changes (`viewKey`, which must name what
// the backdrop shows); the done chunks are added to a copy of it as the cursor passes them. A
// frame after the cursor moved is then one picture and at most one chunk's tail, which keeps
// the full-size blends (split across threads by the raster engine) to one. `zoom` keeps the
// strokes at their width on screen; `clip`, in the widget's coordinates, bounds the path.
class PreviewPathLayers {
  public:
    void paint(QPainter& painter, const QSize& size, const std::string& viewKey,
               const JobSim::Packed& path, const std::vector<QPainterPath>& chunks,
               const JobSim::ViewFit& fit, double cursor, double zoom,
               const PreviewBackdrop& backdrop = {}, const QPainterPath* clip = nullptr);
    // How often the pending picture was drawn.
    int pendingDraws() const { return pendingDraws_; }

  private:
    QImage base_;
    QImage composed_;
    std::string key_;
    std::size_t doneChunks_ = 0;
    int pendingDraws_ = 0;
};

// A self-contained view over the Qt-free preview model: its host hands it the job's values and
// the current time at each of its own ticks (the preview has no clock), and hears back the
// feed at the cursor, the tracked time fraction and the simulated run time.
class JobPathPreview : public QWidget {
  public:
    // The monitor uses a height of 300, the desktop simulation panel 210.
    JobPathPreview(AppStore& store, int height, QWidget* parent = nullptr);
    ~JobPathPreview() override;

    // The path to show (packed again only when its key changes), the job at this moment and the
    // bed's size; the cursor, the badge and the reports follow at once.
    void setJob(PackRequest request, const PreviewJob& job, double bedW, double bedH);

    Signal<const PreviewReport&>& reported() { return reported_; }

    const PreviewPacker& packer() const { return packer_; }
    PreviewZoom& zoom() { return zoom_; }
    double rawCursor() const { return raw_; }
    double shownCursor() const { return shown_; }
    // The badge's text, "42%".
    QString badgeText() const;
    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* fitButton() const { return fit_; }
    const PreviewPathLayers& layers() const { return layers_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void evaluate();
    void zoomChanged();
    void placeOverlays();
    void schedulePulse();

    AppStore& store_;
    PreviewPacker packer_;
    PreviewZoom zoom_;
    CutTrack track_;
    PreviewJob job_;
    std::string simKey_;
    double bedW_ = 300;
    double bedH_ = 200;
    double raw_ = 0;
    double shown_ = 0;
    double badge_ = 0;
    std::vector<QPainterPath> chunks_;
    std::string chunksKey_;
    JobSim::ViewFit viewFit_;
    PreviewPathLayers layers_;
    QToolButton* zoomOut_;
    QToolButton* fit_;
    QToolButton* zoomIn_;
    QWidget* zoomBar_;
    QProgressBar* packing_;
    QLabel* noPath_;
    QPoint dragFrom_;
    bool pressed_ = false;
    double pinchMagnification_ = 1;
    TimerHandle pulse_;
    bool pulseArmed_ = false;
    double pulsePhase_ = 0.35;
    Signal<const PreviewReport&> reported_;
    Connection packerConnection_;
};

}  // namespace pelkor
