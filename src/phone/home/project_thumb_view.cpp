// project_thumb_view.cpp - A project's thumbnail: its template picture, its drawing from a
// bounded cache, or a folder in its category's colour.
#include "phone/home/project_thumb_view.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QThreadPool>
#include <QtMath>
#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

#include "app/services/design_library.h"
#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"
#include "phone/home/home_pictures.h"
#include "phone/model/home/lru_cache.h"

namespace pelkor {

namespace {

// Shows a project as a small picture, chosen in paintEvent: the template's picture file if there
// is one, else a drawing of the design's shapes, else a folder symbol. Drawings come from a cache
// shared by the views; on a miss ThumbDrawer renders on the thread pool, stores the image from the
// main thread and updates the waiting views, which find it when they paint again.
// projectThumbImage fills the same cache but renders in the call itself. The cache and the waiting
// list have no lock, so both belong to the main thread.
const QColor kBackground(233, 211, 176);
const QColor kInk(90, 54, 26);

// A family other than serif or mono keeps the application's default font.
QFont thumbFont(const ThumbShape& shape, double size) {
    QFont font;
    if (shape.fontFamily == "serif") {
        font = QFont(QStringLiteral("Georgia"));  // fontconfig's serif when Georgia is absent
    } else if (shape.fontFamily == "mono") {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setPointSizeF(size);
    font.setBold(shape.bold);
    return font;
}

// Text is measured once per face at a reference size and scaled: glyph advances grow with the
// size, and building metrics for every element of a large design would dominate the picture.
class TextMeasure {
  public:
    // At size 20 the scale is 0.2, so a text 500 wide at the reference size comes back 100 wide.
    QSizeF measure(const ThumbShape& shape, double size) {
        const QString text = QString::fromStdString(shape.text);
        const QFontMetricsF& metrics = metricsOf(shape);
        const double scale = size / kReference;
        return {metrics.horizontalAdvance(text) * scale, metrics.height() * scale};
    }

    // The same from the face's average character width, without shaping the text.
    QSizeF estimate(const ThumbShape& shape, double size) {
        // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are
        // skipped, so a two-byte letter counts once.
        const auto characters = std::count_if(shape.text.begin(), shape.text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        const QFontMetricsF& metrics = metricsOf(shape);
        const double scale = size / kReference;
        return {static_cast<double>(characters) * metrics.averageCharWidth() * scale,
                metrics.height() * scale};
    }

  private:
    static constexpr double kReference = 100;

    const QFontMetricsF& metricsOf(const ThumbShape& shape) {
        // The key must hold all that thumbFont reads from the shape, here family and weight, or
        // two faces would share one set of metrics.
        const std::string key = shape.fontFamily + (shape.bold ? "|b" : "|");
        auto it = metrics_.find(key);
        if (it == metrics_.end()) {
            it = metrics_.emplace(key, QFontMetricsF(thumbFont(shape, kReference))).first;
        }
        // A reference into a std::map stays valid when other faces are added later.
        return it->second;
    }

    std::map<std::string, QFontMetricsF> metrics_;
};

// The size the text is drawn at and its measured extent: shrunk to the box width when wider
// than 105 % of it.
std::pair<double, QSizeF> fitText(const ThumbShape& shape, const QRectF& box,
                                  const std::function<QSizeF(double)>& measure) {
    double size = shape.fontSize;
    QSizeF measured = measure(size);
    // In a box 100 wide, a text 104 wide keeps its size, while one 110 wide is scaled by 100/110
    // and measured again. Empty text measures zero wide and is left alone, which also keeps the
    // division below from zero.
    if (measured.width() > 0 && measured.width() > 1.05 * box.width()) {
        size = box.width() / measured.width() * size;
        measured = measure(size);
    }
    return {size, measured};
}

void drawText(QPainter& painter, TextMeasure& measure, const ThumbShape& shape, const QRectF& box,
              qreal pixelRatio) {
    // Glyphs under three device pixels high cannot be read: their line is drawn as a light bar,
    // sized from the face's average character width (shaping them would cost the most).
    auto [size, measured] =
        fitText(shape, box, [&](double s) { return measure.estimate(shape, s); });
    // The limit lies below the 3 used further down because an estimated width can shrink the text
    // by a different amount than the true one. An estimate of 2.7 is measured properly, and still
    // becomes a bar if the true height is 2.9.
    const bool bar = measured.height() * pixelRatio < 2.5;
    if (!bar) {
        std::tie(size, measured) =
            fitText(shape, box, [&](double s) { return measure.measure(shape, s); });
    }
    // Centring on the box keeps shrunk text in the middle and lets text within the 5 % tolerance
    // stick out equally on both sides.
    const QPointF origin = box.center() - QPointF(measured.width() / 2, measured.height() / 2);
    if (bar || measured.height() * pixelRatio < 3) {
        QColor bar = kInk;
        bar.setAlphaF(0.55);
        // Cutting 30 % from the top and the bottom leaves a bar of 40 % of the line height, so
        // lines of text stay apart.
        painter.fillRect(QRectF(origin, measured)
                             .adjusted(0, measured.height() * 0.3, 0, -measured.height() * 0.3),
                         bar);
        return;
    }
    painter.setFont(thumbFont(shape, size));
    painter.setPen(kInk);
    painter.drawText(QRectF(origin, measured), Qt::AlignCenter, QString::fromStdString(shape.text));
}

void drawShapes(QPainter& painter, const std::vector<ThumbShape>& shapes, ThumbSize size,
                qreal pixelRatio) {
    QColor fill = kInk;
    fill.setAlphaF(0.55);
    QColor solid = kInk;
    solid.setAlphaF(0.35);
    QPen pen(kInk, thumbLineWidth(size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Up to one and a half device pixels a line is drawn as a one-pixel hairline: the
    // rasteriser's fast path, where the stroker would outline every join of a large design.
    if (pen.widthF() * pixelRatio <= 1.5) {
        pen.setWidthF(1);
        pen.setCosmetic(true);
    }
    // Local to one picture: its shapes share the metrics, while drawings running at once on the
    // pool share nothing.
    TextMeasure measure;
    for (const ThumbShape& shape : shapes) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Outlines are drawn from their points as they stand; the box and the rotation are used
        // only for the other kinds.
        if (shape.kind == ThumbShape::Kind::Outline) {
            QPainterPath path;
            QPainterPath area;  // the closed contours, which hold an area
            // With odd-even filling a closed contour inside another leaves a hole, so a ring is
            // filled only between its two edges.
            area.setFillRule(Qt::OddEvenFill);
            for (const ThumbContour& contour : shape.contours) {
                QPolygonF polygon;
                polygon.reserve(static_cast<qsizetype>(contour.points.size()));
                for (const auto& [x, y] : contour.points) {
                    polygon << QPointF(x, y);
                }
                if (contour.closed) {
                    path.addPolygon(polygon);
                    path.closeSubpath();
                    area.addPolygon(polygon);
                    area.closeSubpath();
                } else {
                    // Open contours are kept out of the area, since filling would join their ends
                    // with a straight line.
                    path.addPolygon(polygon);
                }
            }
            if (shape.fill) {
                painter.fillPath(area, fill);
            }
            // Stroked after the fill so the line lies on top of it. No brush is set, so drawPath
            // fills nothing itself.
            painter.drawPath(path);
            continue;
        }
        const QRectF box(shape.x, shape.y, shape.w, shape.h);
        painter.save();
        // Moving the centre to the origin, turning and moving back rotates the shape about its own
        // centre. The restore below undoes it for the next shape.
        if (shape.rotation != 0) {
            painter.translate(box.center());
            painter.rotate(shape.rotation);
            painter.translate(-box.center());
        }
        switch (shape.kind) {
            case ThumbShape::Kind::Text:
                drawText(painter, measure, shape, box, pixelRatio);
                break;
            case ThumbShape::Kind::Solid:
                painter.setBrush(solid);
                painter.drawRect(box);
                break;
            default:
                painter.setBrush(shape.fill ? QBrush(fill) : QBrush(Qt::NoBrush));
                painter.drawRect(box);
                break;
        }
        painter.restore();
    }
}

LruCache<QImage>& thumbCache() {
    static LruCache<QImage> cache(kThumbCacheLimit);
    return cache;
}

// The ratio is kept in whole hundredths, so 1.5 ends the key with "@150" and screens of different
// density get their own pictures.
std::string thumbCacheKey(const Project& project, ThumbSize size, qreal pixelRatio) {
    return projectThumbKey(project, size) + "@" + std::to_string(qRound(pixelRatio * 100));
}

// Draws missing thumbnails on the shared thread pool and hands them to the cache on the main
// thread, where the views that asked repaint. Main thread only, but for the drawing itself.
class ThumbDrawer {
  public:
    static ThumbDrawer& instance() {
        static ThumbDrawer drawer;
        return drawer;
    }

    // The cached picture, else null, with the drawing asked for `waiter`.
    const QImage* findOrDraw(const SharedProject& project, ThumbSize size, qreal pixelRatio,
                             QWidget* waiter) {
        std::string key = thumbCacheKey(*project, size, pixelRatio);
        // The pointer leads into the cache, so the caller should draw it at once and not keep it
        // past a later put, which may evict the image.
        if (const QImage* cached = thumbCache().find(key)) {
            return cached;
        }
        // Only the first request for a key is fresh and starts a drawing; later ones just join its
        // list. A view that paints twice while waiting is listed twice, but Qt merges its updates
        // into one repaint.
        auto [slot, fresh] = waiting_.try_emplace(key);
        slot->second.emplace_back(waiter);
        if (fresh) {
            // The lambda's own SharedProject keeps the project alive until it is drawn, even if
            // the view has moved to another. The key can be moved because the map holds its own
            // copy.
            QThreadPool::globalInstance()->start(
                [this, key = std::move(key), project, size, pixelRatio]() mutable {
                    QImage image = renderProjectThumb(*project, size, pixelRatio);
                    // The queued call runs in the thread the hub was created in, the one that
                    // first called instance(), so that call must come from the main thread.
                    QMetaObject::invokeMethod(
                        hub_,
                        [this, key = std::move(key), image = std::move(image)]() mutable {
                            finished(key, std::move(image));
                        },
                        Qt::QueuedConnection);
                });
        }
        return nullptr;
    }

    // Counts the distinct pictures in work, not the views waiting for them.
    std::size_t drawing() const { return waiting_.size(); }

  private:
    // Never deleted: a drawing may finish while the program ends.
    ThumbDrawer() : hub_(new QObject) {}

    void finished(const std::string& key, QImage image) {
        // Stored before the views are told, so their next paint can find it instead of asking
        // again.
        thumbCache().put(key, std::move(image));
        auto found = waiting_.find(key);
        if (found == waiting_.end()) {
            return;
        }
        // The list is taken out and its entry erased first, so a later request for this key, after
        // the image is evicted, starts a new drawing.
        const std::vector<QPointer<QWidget>> waiters = std::move(found->second);
        waiting_.erase(found);
        for (const QPointer<QWidget>& waiter : waiters) {
            // Null when the view was deleted while its picture was being drawn.
            if (waiter) {
                waiter->update();
            }
        }
    }

    QObject* hub_;
    std::unordered_map<std::string, std::vector<QPointer<QWidget>>> waiting_;
};

// A folder outline, filled lightly, standing for a project with nothing to draw.
void paintFolder(QPainter& painter, const QRectF& frame, double symbolSize, const QColor& color) {
    // Centred in the frame, 0.8 as high as wide: a symbol of 100 around (50, 50) spans 0 to 100
    // across and 10 to 90 down.
    const QRectF box(frame.center().x() - symbolSize / 2, frame.center().y() - symbolSize * 0.4,
                     symbolSize, symbolSize * 0.8);
    QPainterPath path;
    // The left 38 % of the top edge lies 15 % lower, then a slant up to 46 % gives the folder its
    // step.
    path.moveTo(box.left(), box.top() + box.height() * 0.15);
    path.lineTo(box.left() + box.width() * 0.38, box.top() + box.height() * 0.15);
    path.lineTo(box.left() + box.width() * 0.46, box.top());
    path.lineTo(box.right(), box.top());
    path.lineTo(box.right(), box.bottom());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    QColor tint = color;
    tint.setAlphaF(0.75);
    // A twelfth of the symbol, but never under 1.5: a symbol of 30.72 gets a line of 2.56, one of
    // 12.8 gets 1.5.
    painter.setPen(
        QPen(tint, std::max(1.5, symbolSize / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QColor light = color;
    light.setAlphaF(0.2);
    painter.setBrush(light);
    painter.drawPath(path);
    painter.drawLine(QPointF(box.left(), box.top() + box.height() * 0.32),
                     QPointF(box.right(), box.top() + box.height() * 0.32));
}

}  // namespace

// Touches neither widgets nor the cache, and paints on a QImage, which Qt allows outside the main
// thread; the pool depends on this.
QImage renderProjectThumb(const Project& project, ThumbSize size, qreal pixelRatio) {
    QImage image(qRound(size.width * pixelRatio), qRound(size.height * pixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so shapes are placed in logical units: a width of 96 at ratio
    // 2 has 192 pixels but is still drawn as 96.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawShapes(painter, thumbShapes(project, thumbFit(project, size)), size, pixelRatio);
    return image;
}

// Blocks until the picture is rendered when it is not cached, and does not look whether the pool
// is already drawing the same one.
QImage projectThumbImage(const Project& project, ThumbSize size, qreal pixelRatio) {
    const std::string key = thumbCacheKey(project, size, pixelRatio);
    if (const QImage* cached = thumbCache().find(key)) {
        return *cached;
    }
    return thumbCache().put(key, renderProjectThumb(project, size, pixelRatio));
}

std::size_t projectThumbCacheSize() {
    return thumbCache().size();
}

std::size_t projectThumbsDrawing() {
    return ThumbDrawer::instance().drawing();
}

// Empty when the project names no generator or the store does not find it; paintEvent then goes on
// to the drawing or the folder.
QString templatePicturePath(const AppStore& store, const Project& project) {
    if (!project.sourceGeneratorId) {
        return {};
    }
    const std::optional<DesignGenerator> generator =
        store.designs().findGenerator(*project.sourceGeneratorId);
    if (!generator) {
        return {};
    }
    return homePicturePath(templatePictureName(generator->id));
}

ProjectThumbView::ProjectThumbView(const AppStore& store, SharedProject project,
                                   std::optional<int> side, QWidget* parent)
    : QWidget(parent), side_(side) {
    setProject(store, std::move(project));
    // With a side the view is a fixed square; without one it is 96 high and takes the width its
    // layout gives.
    if (side_) {
        setFixedSize(*side_, *side_);
    } else {
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void ProjectThumbView::setProject(const AppStore& store, SharedProject project) {
    QString picture = templatePicturePath(store, *project);
    const QColor placeholder =
        toQColor(colorFromHex(thumbCategoryColor(store.state().categories, *project)));
    // The project is compared by pointer, so a changed project must arrive as a new object to be
    // repainted. Picture and colour are compared too, as the store can change them while the
    // project stays the same.
    if (project == project_ && picture == picture_ && placeholder == placeholderColor_) {
        return;
    }
    project_ = std::move(project);
    picture_ = std::move(picture);
    placeholderColor_ = placeholder;
    update();
}

QSize ProjectThumbView::sizeHint() const {
    return side_ ? QSize(*side_, *side_) : QSize(160, 96);
}

void ProjectThumbView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    QPainterPath clip;
    clip.addRoundedRect(frame, side_ ? 10 : 12, side_ ? 10 : 12);
    painter.setClipPath(clip);
    if (!picture_.isEmpty()) {
        QSvgRenderer svg(picture_);
        // Loaded as a raster image only when the file is not a valid SVG.
        QImage picture = svg.isValid() ? QImage() : QImage(picture_);
        const QSizeF natural = svg.isValid() ? QSizeF(svg.defaultSize()) : QSizeF(picture.size());
        // Fills the frame and lets the excess be clipped: a 100 by 100 picture in a 160 by 96
        // frame grows to 160 by 160 and loses 32 at the top and the bottom.
        const QSizeF filled = natural.scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center() - QPointF(filled.width() / 2, filled.height() / 2),
                            filled);
        if (svg.isValid()) {
            svg.render(&painter, target);
        } else {
            painter.drawImage(target, picture);
        }
        return;
    }
    painter.fillRect(frame, kBackground);
    if (hasVisibleElement(*project_)) {
        const ThumbSize size = thumbSize(frame.width(), frame.height());
        // On a miss only the background shows for now; the update sent after the drawing leads
        // back here.
        if (const QImage* image =
                ThumbDrawer::instance().findOrDraw(project_, size, devicePixelRatioF(), this)) {
            painter.drawImage(frame, *image);
        }
        return;
    }
    // The symbol is 0.32 of the side, or of the fixed height of 96 for a view without one, which
    // gives 30.72.
    paintFolder(painter, frame, 0.32 * (side_ ? *side_ : 96), placeholderColor_);
}

}  // namespace pelkor
