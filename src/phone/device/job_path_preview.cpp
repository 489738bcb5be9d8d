// job_path_preview.cpp - The job's tool path in a dark panel.
#include "phone/device/job_path_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/model/device/job_texts.h"
#include "phone/model/device/path_chunks.h"

namespace pelkor {

namespace {

constexpr qreal kCorner = 16;
// Marker sizes are diameters in screen pixels; paintEvent halves them and divides by the zoom.
// With a pulse phase from 0 to 1 the halo runs from 14 to 14 + 18 = 32.
constexpr qreal kMarkerPulseMin = 14;
constexpr qreal kMarkerPulseSpan = 18;
constexpr qreal kMarkerDot = 11;
constexpr qreal kMarkerCore = 4;
constexpr Millis kPulseTick{100};

const QColor kPending(90, 100, 120);
const QColor kHead(255, 107, 74);

// Alpha runs from 0 (transparent) to 1 (opaque).
QColor white(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor black(double alpha) {
    QColor c(Qt::black);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Lets the path builders, which know only PathSink, write into a QPainterPath. It keeps a
// reference, so the path must outlive the sink.
class QtPathSink final : public PathSink {
  public:
    explicit QtPathSink(QPainterPath& path) : path_(path) {}
    void moveTo(double x, double y) override { path_.moveTo(x, y); }
    void lineTo(double x, double y) override { path_.lineTo(x, y); }

  private:
    QPainterPath& path_;
};

// Builds a path for a range of segments without using the chunk cache. Passing 0 and the segment
// count, with no partial point, gives the whole job; the partial point lets a stroke end inside a
// segment, at the cursor.
QPainterPath rangePath(const JobSim::Packed& path, std::size_t first, std::size_t end,
                       std::optional<Point> partial, const JobSim::ViewFit& fit) {
    QPainterPath out;
    QtPathSink sink(out);
    buildPathRange(path, static_cast<std::int64_t>(first), static_cast<std::int64_t>(end), partial,
                   fit, sink);
    return out;
}

// Cosmetic: the width is on screen, whatever the zoom, and Qt draws such thin lines directly
// instead of outlining every segment.
QPen strokePen(const QColor& colour, double width) {
    // Flat caps stop a stroke exactly at its last point, so the done colour does not run ahead of
    // the cursor.
    QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
    pen.setMiterLimit(10);
    pen.setCosmetic(true);
    return pen;
}

void drawBedBackdrop(QPainter& painter, const JobSim::ViewFit& fit, double bedW, double bedH,
                     const QString& widthLabel) {
    const double f = fit.scale;
    // Bed y grows upwards while screen y grows downwards, so offsetY is the bottom edge of the bed
    // and the top lies bedH * f above it. With offsetY 300, a height of 400 and a scale of 0.5,
    // the bed spans y 100 to 300.
    const QRectF bed(fit.offsetX, fit.offsetY - bedH * f, bedW * f, bedH * f);
    painter.fillRect(bed, white(0.03));
    QPainterPath grid;
    // Grid lines fall every 10 bed units. The 0.1 of slack keeps the closing line when a bed size
    // is a hair below a multiple of ten: at 99.95 the line at 100 is still drawn.
    for (double x = 0; x <= bedW + 0.1; x += 10) {
        grid.moveTo(bed.left() + x * f, bed.top());
        grid.lineTo(bed.left() + x * f, bed.bottom());
    }
    for (double y = 0; y <= bedH + 0.1; y += 10) {
        grid.moveTo(bed.left(), bed.bottom() - y * f);
        grid.lineTo(bed.right(), bed.bottom() - y * f);
    }
    // Unlike strokePen, these pens are not cosmetic, so the grid and the outline get thicker as
    // the view zooms in.
    painter.strokePath(grid, QPen(white(0.08), 0.6));
    painter.setPen(QPen(white(0.28), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bed);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(white(0.55));
    const QFontMetricsF metrics(font);
    const qreal top = bed.bottom() + 2;
    const qreal zeroWidth = metrics.horizontalAdvance(QStringLiteral("0"));
    // The zero is centred on the left edge of the bed, while the width label ends at the right
    // edge, so that a long label grows inwards.
    painter.drawText(QRectF(bed.left() - zeroWidth / 2, top, zeroWidth, metrics.height()),
                     Qt::AlignCenter, QStringLiteral("0"));
    const qreal labelWidth = metrics.horizontalAdvance(widthLabel);
    painter.drawText(QRectF(bed.right() - labelWidth, top, labelWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignTop, widthLabel);
}

QToolButton* zoomButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setMinimumSize(32, 32);
    return button;
}

}  // namespace

// One painter path per chunk, in fitted coordinates before any zoom. The vector gets its full size
// up front because each sink holds a reference to its element.
std::vector<QPainterPath> buildPreviewChunks(const JobSim::Packed& path,
                                             const JobSim::ViewFit& fit) {
    std::vector<QPainterPath> chunks(chunkCount(path));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        QtPathSink sink(chunks[i]);
        buildChunk(path, i, fit, sink);
    }
    return chunks;
}

// Draws in three layers to keep a frame cheap. base_ holds the backdrop and the whole path in the
// pending colour, composed_ is base_ plus the finished chunks, and the unfinished tail is stroked
// straight onto the painter. The painter arrives with the zoom transform set and gets its state
// back on return. viewKey must change whenever the path, the fit or the backdrop's content does,
// or stale images are shown.
void PreviewPathLayers::paint(QPainter& painter, const QSize& size, const std::string& viewKey,
                              const JobSim::Packed& path, const std::vector<QPainterPath>& chunks,
                              const JobSim::ViewFit& fit, double cursor, double zoom,
                              const PreviewBackdrop& backdrop, const QPainterPath* clip) {
    const QTransform view = painter.worldTransform();
    // Below 0.75 the strokes shrink with the view, as they would at zoom 0.75 before scaling.
    const double z = std::min(1.0, zoom / 0.75);
    // The pens are cosmetic, so the shrinking has to go into their width. Zoom 0.6 gives z = 0.8
    // and a pending stroke of 0.64; at zoom 3, z stays 1 and the stroke 0.8.
    const QPen pending = strokePen(kPending, 0.8 * z);
    const QPen done = strokePen(toQColor(Palette::modeEngrave), 1.15 * z);
    const DonePlan plan = donePlan(path, cursor);
    auto drawBackdrop = [&](QPainter& onto) {
        if (backdrop) {
            // The backdrop gets an untransformed painter and applies the view itself where it
            // wants it. Save and restore keep its clip, pen and font from reaching the path
            // strokes.
            onto.save();
            onto.resetTransform();
            backdrop(onto);
            onto.restore();
        }
    };
    auto clipTo = [&](QPainter& onto) {
        if (clip != nullptr) {
            // The clip is given in widget coordinates, so it must be set before the view transform
            // goes back on; otherwise it would zoom and pan with the path.
            onto.resetTransform();
            onto.setClipPath(*clip);
        }
        onto.setTransform(view);
    };
    if (path.segs.empty() || chunks.empty()) {
        // Nothing cached: everything directly.
        drawBackdrop(painter);
        if (!path.segs.empty()) {
            painter.save();
            clipTo(painter);
            painter.strokePath(rangePath(path, 0, path.segs.size(), std::nullopt, fit), pending);
            if (plan.any) {
                painter.strokePath(rangePath(path, 0, plan.index, plan.partial, fit), done);
            }
            painter.restore();
        }
        return;
    }
    // Fractional or doubled screen scaling changes the number of pixels needed, so the ratio is
    // part of both the key and the image size.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The key covers what the cached pixels depend on apart from the cursor, which must not cause
    // a rebuild. Only scale and translation of the view are included, which matches the transform
    // paintEvent sets up; a rotation or shear would need m12 and m21 too.
    const std::string key = viewKey + "|" + std::to_string(size.width()) + "x" +
                            std::to_string(size.height()) + "|" + std::to_string(ratio) + "|" +
                            std::to_string(view.m11()) + "," + std::to_string(view.m22()) + "," +
                            std::to_string(view.dx()) + "," + std::to_string(view.dy());
    if (key != key_ || base_.isNull()) {
        key_ = key;
        // A 360 x 300 widget at ratio 2 gets a 720 x 600 image. Setting the ratio on the image
        // lets the layer painter keep working in widget coordinates.
        base_ = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
        base_.setDevicePixelRatio(ratio);
        base_.fill(Qt::transparent);
        QPainter layer(&base_);
        layer.setRenderHint(QPainter::Antialiasing);
        drawBackdrop(layer);
        clipTo(layer);
        for (const QPainterPath& chunk : chunks) {
            layer.strokePath(chunk, pending);
        }
        ++pendingDraws_;
        // QImage shares its pixels, so this assignment copies nothing until composed_ is painted
        // on. The done count must restart with it, since the fresh image holds no finished chunks.
        composed_ = base_;
        doneChunks_ = 0;
    }
    // Capped at the number of cached chunks because the count is used as an index below. A cursor
    // with nothing done gives 0, which clears the finished layer.
    const std::size_t whole = plan.any ? std::min(plan.wholeChunks, chunks.size()) : 0;
    if (whole < doneChunks_) {
        composed_ = base_;  // the cursor went back: a new start
        doneChunks_ = 0;
    }
    // Just the newly finished chunks are stroked. With 3 already composed and 5 whole now, chunks
    // 3 and 4 are added and the rest is left as it is.
    if (doneChunks_ < whole) {
        QPainter layer(&composed_);  // detaches from the base on the first chunk
        layer.setRenderHint(QPainter::Antialiasing);
        clipTo(layer);
        for (; doneChunks_ < whole; ++doneChunks_) {
            layer.strokePath(chunks[doneChunks_], done);
        }
    }
    painter.save();
    // The images already contain the view transform, so they are drawn at identity; drawing them
    // under the view would zoom twice.
    painter.resetTransform();
    painter.drawImage(QPointF(0, 0), composed_);
    painter.restore();
    if (plan.any && plan.tail) {
        // The tail covers the segments since the last whole chunk up to the cursor. It is rebuilt
        // on every paint and kept out of composed_, because its end moves with the cursor.
        const QPainterPath tail = rangePath(path, plan.tailFrom, plan.index, plan.partial, fit);
        painter.save();
        // A clip path costs a rasterised mask per frame: only where the tail reaches the corners.
        const QRectF reach = view.mapRect(tail.controlPointRect()).adjusted(-2, -2, 2, 2);
        // The rectangle is in widget coordinates, like the clip. Its two pixel margin covers the
        // half of the stroke, at most 1.15 wide, that lies outside the path.
        if (clip != nullptr && !clip->contains(reach)) {
            clipTo(painter);
        }
        painter.strokePath(tail, done);
        painter.restore();
    }
}

// The zoom buttons start null and are created in the body, because they need zoomBar_ as their
// parent. The closing zoomChanged and evaluate calls need the buttons and both overlays to exist.
JobPathPreview::JobPathPreview(AppStore& store, int height, QWidget* parent)
    : QWidget(parent),
      store_(store),
      packer_(store.executor(), store.keyValueStore()),
      zoomOut_(nullptr),
      fit_(nullptr),
      zoomIn_(nullptr),
      zoomBar_(new QWidget(this)),
      packing_(new QProgressBar(this)),
      noPath_(new QLabel(this)) {
    setFixedHeight(height);
    setMinimumWidth(200);
    setAttribute(Qt::WA_AcceptTouchEvents);
    zoomBar_->setObjectName(QStringLiteral("zoomBar"));
    zoomBar_->setAttribute(Qt::WA_StyledBackground);
    zoomBar_->setStyleSheet(QStringLiteral(
        "#zoomBar { background: rgba(0,0,0,115); border-radius: 10px; }"
        "QToolButton { color: white; font-weight: 600; border: none; min-width: 32px; }"));
    auto* bar = new QHBoxLayout(zoomBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    zoomOut_ = zoomButton(QStringLiteral("\u2212"), QStringLiteral("zoomOut"), zoomBar_);
    // Has no text here: zoomChanged writes the current percentage into it.
    fit_ = zoomButton(QString(), QStringLiteral("fitScreen"), zoomBar_);
    fit_->setMinimumWidth(40);
    zoomIn_ = zoomButton(QStringLiteral("+"), QStringLiteral("zoomIn"), zoomBar_);
    zoomOut_->setAccessibleName(phoneText(store_, "zoomOut"));
    fit_->setAccessibleName(phoneText(store_, "fitScreen"));
    zoomIn_->setAccessibleName(phoneText(store_, "zoomIn"));
    bar->addWidget(zoomOut_);
    bar->addWidget(fit_);
    bar->addWidget(zoomIn_);
    connect(zoomOut_, &QToolButton::clicked, this, [this] {
        zoom_.zoomOut();
        zoomChanged();
    });
    connect(fit_, &QToolButton::clicked, this, [this] {
        zoom_.reset();
        zoomChanged();
    });
    connect(zoomIn_, &QToolButton::clicked, this, [this] {
        zoom_.zoomIn();
        zoomChanged();
    });
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    packing_->setRange(0, 0);
    packing_->setTextVisible(false);
    packing_->setFixedSize(80, 6);
    // Lets a drag that starts on top of the bar reach the preview underneath.
    packing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    packing_->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,30); "
                                           "border: none; border-radius: 3px; }"
                                           "QProgressBar::chunk { background: %1; }")
                                .arg(toQColor(Palette::accent).name()));
    noPath_->setText(phoneText(store_, "jobNoToolpath"));
    noPath_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150);"));
    noPath_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Packing may finish after setJob has returned, so each change of the packer recomputes the
    // cursor, the overlays and the report.
    packerConnection_ = packer_.changed().connect([this] { evaluate(); });
    zoomChanged();
    evaluate();
}

JobPathPreview::~JobPathPreview() {
    // The tick and the packer callback both capture this. The executor belongs to the store and
    // outlives the widget, so a pending tick has to be cancelled here.
    pulse_.cancel();
    packerConnection_.reset();
}

QSize JobPathPreview::sizeHint() const {
    return {360, height()};
}

void JobPathPreview::setJob(PackRequest request, const PreviewJob& job, double bedW, double bedH) {
    // The key is copied before the request is moved away. The job and bed fields are also set
    // before the packer is asked, so that an evaluate triggered by its change signal already sees
    // the new job.
    simKey_ = request.simKey;
    job_ = job;
    bedW_ = bedW;
    bedH_ = bedH;
    packer_.request(std::move(request));
    // Called even if the packer reports no change, since the job's times and running state may
    // differ while the path stays the same.
    evaluate();
    schedulePulse();
}

// Derives everything shown from the job and the packed path. The raw length comes from the machine
// or from an estimate; the drawn cursor, the badge and the report are each computed from that same
// raw value, so they agree for one evaluation.
void JobPathPreview::evaluate() {
    const PreviewPath& path = packer_.path();
    if (job_.trackMachine) {
        // track_ carries state from one call to the next, fed with the device state, while the
        // estimate in the other branch works from the job and path alone.
        raw_ = track_.update(path.packed, job_.running, job_.times.startedAtMs, job_.nowMs,
                             store_.state().device, pacedPathLength(job_, path));
    } else {
        raw_ = estimatedCursorLength(job_, path);
    }
    shown_ = pathCursorLength(job_, path, raw_);
    badge_ = badgeFraction(job_, path, raw_);
    // Three cases: still packing shows the bar, packed with no segments shows the label, and
    // packed with segments shows neither.
    packing_->setVisible(!packer_.ready());
    noPath_->setVisible(packer_.ready() && path.packed.segs.empty());
    // The label must have its final size before placeOverlays centres it by that size.
    noPath_->adjustSize();
    placeOverlays();
    update();
    // Emitted last, so a listener that asks this widget for its badge gets the new value.
    reported_.emit(previewReport(job_, path, raw_));
}

QString JobPathPreview::badgeText() const {
    // Rounds to the nearest whole percent, so 0.996 already reads 100%.
    return QString::number(std::lround(badge_ * 100)) + QStringLiteral("%");
}

void JobPathPreview::zoomChanged() {
    // The button that resets the zoom also serves as the zoom readout, so every zoom change has to
    // come through here to keep its text right.
    fit_->setText(QString::number(zoom_.percent()) + QStringLiteral("%"));
    update();
}

void JobPathPreview::placeOverlays() {
    // The overlays are in no layout and are positioned by hand. The bar's width is settled first
    // because its x depends on it: 360 wide with a 104 wide bar gives 360 - 104 - 8 = 248.
    zoomBar_->adjustSize();
    zoomBar_->move(width() - zoomBar_->width() - 8, height() - zoomBar_->height() - 8);
    packing_->move((width() - packing_->width()) / 2, (height() - packing_->height()) / 2);
    noPath_->move((width() - noPath_->width()) / 2, (height() - noPath_->height()) / 2);
}

void JobPathPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

// Runs the marker's pulse as a chain of single timers, each tick arming the next for as long as
// the job runs. setJob may call this at any time, and pulseArmed_ keeps repeated calls from
// starting a second chain.
void JobPathPreview::schedulePulse() {
    if (!job_.running) {
        pulse_.cancel();
        pulseArmed_ = false;
        // A fixed phase for a job that is not running: the halo rests at 0.35 * 18 + 14 = 20.3
        // pixels.
        pulsePhase_ = 0.35;
        return;
    }
    if (pulseArmed_) {
        return;
    }
    pulseArmed_ = true;
    pulse_ = store_.executor().after(kPulseTick, [this] {
        // Cleared before the call at the end, which would otherwise take the timer for still
        // pending and end the chain.
        pulseArmed_ = false;
        const double t = std::chrono::duration<double>(store_.executor().now()).count();
        // Maps the sine from -1..1 to 0..1. One pulse lasts 2 * pi / 3.5, about 1.8 seconds, or
        // some 18 ticks. The phase comes from the clock, so a late tick does not slow the pulse
        // down.
        pulsePhase_ = (std::sin(t * 3.5) + 1) / 2;
        update();
        schedulePulse();
    });
}

// Refreshes the cached chunks if their key changed, draws the layers and the marker under the zoom
// transform, then restores the painter so that the badge and the hint stay at a fixed size and
// place.
void JobPathPreview::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath frame;
    frame.addRoundedRect(area, kCorner, kCorner);
    // The path stays inside the border line.
    QPainterPath inside;
    inside.addRoundedRect(area.adjusted(1, 1, -1, -1), kCorner - 1, kCorner - 1);

    const JobSim::Packed& path = packer_.path().packed;
    // Zoom and pan are left out on purpose: chunks are built before zooming and survive it. The
    // bed size is added because viewFit depends on it.
    const std::string key = drawingKey(simKey_, width(), height(), path) + "|" +
                            shortestDecimal(bedW_) + "x" + shortestDecimal(bedH_);
    if (key != chunksKey_) {
        viewFit_ = JobSim::viewFit(path.segs, width(), height(), bedW_, bedH_);
        chunks_ = buildPreviewChunks(path, viewFit_);
        chunksKey_ = key;
    }
    const QString widthLabel =
        QString::fromStdString(bedWidthLabel(bedW_, store_.state().settings.unit));
    painter.save();
    const QPointF centre = area.center();
    // Scales about the widget's centre and then pans. A point p lands at centre + offset + scale *
    // (p - centre): with centre 180, offset 10 and scale 2, x 200 goes to 180 + 10 + 40 = 230.
    painter.translate(centre.x() + zoom_.offsetX(), centre.y() + zoom_.offsetY());
    painter.scale(zoom_.scale(), zoom_.scale());
    painter.translate(-centre);
    const QTransform view = painter.worldTransform();
    // Fills the rounded panel at a fixed size and applies the view for the bed alone. The border
    // comes last, after the transform and clip are dropped, so zooming neither moves it nor covers
    // it.
    const auto backdrop = [&](QPainter& onto) {
        onto.setClipPath(frame);
        onto.fillRect(area, toQColor(Palette::previewBackground));
        onto.setTransform(view);
        drawBedBackdrop(onto, viewFit_, bedW_, bedH_, widthLabel);
        onto.resetTransform();
        onto.setClipping(false);
        onto.setPen(QPen(white(0.08), 1));
        onto.setBrush(Qt::NoBrush);
        onto.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    };
    // The label is part of the key because the backdrop draws it: a change of unit alters the text
    // without altering the path or the bed.
    layers_.paint(painter, size(), key + "|" + widthLabel.toStdString(), path, chunks_, viewFit_,
                  shown_, zoom_.scale(), backdrop, &inside);
    if (!path.segs.empty()) {
        const Point head = path.pointAtLength(shown_);
        // Same mapping as the bed, with y subtracted so that it grows upwards. The point is in
        // fitted coordinates; the painter still applies the zoom.
        const QPointF at(viewFit_.offsetX + head.x * viewFit_.scale,
                         viewFit_.offsetY - head.y * viewFit_.scale);
        const qreal halo = pulsePhase_ * kMarkerPulseSpan + kMarkerPulseMin;
        QColor faint = kHead;
        faint.setAlphaF(0.22F);
        painter.setPen(Qt::NoPen);
        // Cancels the zoom so the marker keeps its size on screen. At zoom 2 the dot's radius is
        // 11 * 0.5 / 2 = 2.75 here and 5.5 pixels once scaled.
        const qreal unscale = 1 / zoom_.scale();
        // Uses the largest halo diameter, 32, as a radius. That is twice what the halo needs, and
        // it keeps the choice of clipping independent of the pulse phase.
        const qreal reach = (kMarkerPulseMin + kMarkerPulseSpan) * unscale;
        // A clip path is costly, so it is set just when the marker comes near the border. It is in
        // widget coordinates, hence the reset before and the view put back after.
        if (!inside.contains(
                view.mapRect(QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach)))) {
            painter.resetTransform();
            painter.setClipPath(inside);
            painter.setTransform(view);
        }
        // Drawn from largest to smallest, so the dot covers the halo's middle and the white core
        // covers the dot's.
        for (const auto& [diameter, colour] : {std::pair{halo, faint}, std::pair{kMarkerDot, kHead},
                                               std::pair{kMarkerCore, QColor(Qt::white)}}) {
            painter.setBrush(colour);
            const qreal r = diameter * unscale / 2;
            painter.drawEllipse(at, r, r);
        }
    }
    painter.restore();

    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    caption.setBold(true);
    painter.setFont(caption);
    const QFontMetricsF metrics(caption);
    const QString badge = badgeText();
    const QSizeF badgeSize(metrics.horizontalAdvance(badge) + 16, metrics.height() + 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The badge sits in the top trailing corner: on the right normally, on the left for
    // right-to-left layouts.
    const qreal badgeX = rtl ? 8 : width() - badgeSize.width() - 8;
    const QRectF badgeRect(QPointF(badgeX, 8), badgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.45));
    painter.drawRoundedRect(badgeRect, 8, 8);
    painter.setPen(white(0.9));
    painter.drawText(badgeRect, Qt::AlignCenter, badge);

    if (zoom_.showsHint()) {
        QFont hintFont = font();
        hintFont.setPointSizeF(hintFont.pointSizeF() * 0.8);
        painter.setFont(hintFont);
        painter.setPen(white(0.7));
        // Half the width less a margin, with a floor of 60: a 360 wide preview gives 180 - 16 =
        // 164. Longer text wraps upwards from the bottom.
        const qreal hintWidth = std::max(60, width() / 2 - 16);
        const QRectF hint(rtl ? width() - hintWidth - 8 : 8, height() - 44, hintWidth, 36);
        painter.drawText(
            hint, Qt::TextWordWrap | Qt::AlignBottom | (rtl ? Qt::AlignRight : Qt::AlignLeft),
            phoneText(store_, "jobPreviewZoomHint"));
    }
}

void JobPathPreview::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    dragFrom_ = event->position().toPoint();
}

void JobPathPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    const QPoint delta = event->position().toPoint() - dragFrom_;
    // Passes the whole distance from the press point, not the step since the last move, so
    // dragFrom_ must stay unchanged during the drag.
    zoom_.drag(delta.x(), delta.y());
    update();
}

void JobPathPreview::mouseReleaseEvent(QMouseEvent* /*event*/) {
    pressed_ = false;
    // Closes the drag, so that the next press can measure its distance from zero again.
    zoom_.dragEnded();
    zoomChanged();
}

void JobPathPreview::wheelEvent(QWheelEvent* event) {
    // Without Ctrl, or with no vertical movement, the base class ignores the event, which lets a
    // surrounding scroll area use it for scrolling.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    if (event->angleDelta().y() > 0) {
        zoom_.zoomIn();
    } else {
        zoom_.zoomOut();
    }
    zoomChanged();
    event->accept();
}

// Handles native trackpad gestures, which have no event handler of their own in QWidget. Every
// other event must go on to the base class, or painting, mouse and wheel handling would stop.
bool JobPathPreview::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) {
        return QWidget::event(event);
    }
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            pinchMagnification_ = 1;
            break;
        case Qt::ZoomNativeGesture: {
            // Qt reports each zoom step as a relative change, so the steps are multiplied up: two
            // steps of 0.1 give 1.1 * 1.1 = 1.21 since the pinch began.
            pinchMagnification_ *= 1 + gesture->value();
            const QPointF centre = QRectF(rect()).center();
            // Measured from the centre, because paintEvent scales about the centre.
            const QPointF at = gesture->position() - centre;
            zoom_.pinch(pinchMagnification_, at.x(), at.y());
            zoomChanged();
            break;
        }
        case Qt::EndNativeGesture:
            // Ends the pinch and sets the factor back to 1, so the next gesture does not continue
            // from this one's total.
            zoom_.pinchEnded();
            pinchMagnification_ = 1;
            zoomChanged();
            break;
        default:
            // Gestures not handled here are left to the base class and are not accepted by this
            // widget.
            return QWidget::event(event);
    }
    event->accept();
    return true;
}

}  // namespace pelkor
