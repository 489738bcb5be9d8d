// canvas_painter.cpp - The scene steps in order, with Qt's painter.
#include "desktop/canvas/canvas_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "desktop/canvas/overlay_painter.h"
#include "desktop/canvas/tool_overlay_painter.h"
#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

constexpr double kCornerSquare = 7;
constexpr double kMiterLimit = 10;
constexpr double kRulerFontSize = 11;
// Threads drawing a whole frame's elements, and the fewest elements worth sharing out.
constexpr unsigned kMostBands = 4;
constexpr std::size_t kBandsFrom = 16;

// Runs `fn` when the scope is left, by any way out.
template <class Fn>
class OnExit {
  public:
    explicit OnExit(Fn fn) : fn_(std::move(fn)) {}
    ~OnExit() { fn_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

  private:
    Fn fn_;
};

QPen penOf(const Rgba& color, double width, const std::vector<double>& dash = {}) {
    QPen pen(toQColor(color));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(kMiterLimit);
    if (!dash.empty() && width > 0) {
        // Qt counts dashes in line widths.
        QList<qreal> pattern;
        for (double d : dash) {
            pattern.append(d / width);
        }
        pen.setDashPattern(pattern);
    }
    return pen;
}

QPointF qpoint(Point p) {
    return {p.x, p.y};
}

QRectF qrect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

void addSegments(QPainterPath& path, const std::vector<ViewSegment>& segments) {
    for (const ViewSegment& s : segments) {
        path.moveTo(qpoint(s.a));
        path.lineTo(qpoint(s.b));
    }
}

void paintFigure(QPainter& painter, const SceneFigure& figure) {
    QPainterPath path;
    addSegments(path, figure.segments);
    for (const Rect& r : figure.rects) {
        path.addRect(qrect(r));
    }
    for (const SceneFigure::Circle& c : figure.circles) {
        path.addEllipse(qpoint(c.centre), c.diameter / 2, c.diameter / 2);
    }
    if (figure.fill) {
        painter.fillPath(path, toQColor(figure.color));
        return;
    }
    painter.strokePath(path, penOf(figure.color, figure.width, figure.dash));
}

// The model-to-view mapping of the frame as a transform of the painter.
QTransform viewTransform(const CanvasViewMap& map) {
    return QTransform(map.scale, 0, 0, -map.scale, map.offset.x,
                      map.bedH * map.scale + map.offset.y);
}

// A label's widest box: the text is at most this many characters of the widest digit.
QRectF labelBox(const QFontMetricsF& metrics, const RulerLabel& label) {
    const double w = metrics.maxWidth() * static_cast<double>(label.text.size() + 1);
    const double h = metrics.height();
    return {label.at.x - w, label.at.y - h, 2 * w, 2 * h};
}

void paintLabel(QPainter& painter, const QFontMetricsF& metrics, const RulerLabel& label) {
    const QString text = QString::fromStdString(label.text);
    const double w = metrics.horizontalAdvance(text) + 1;
    const double h = metrics.height();
    QRectF box;
    Qt::Alignment align;
    switch (label.anchor) {
        case RulerLabel::Anchor::TopLeading:
            box = {label.at.x, label.at.y, w, h};
            align = Qt::AlignLeft | Qt::AlignTop;
            break;
        case RulerLabel::Anchor::BottomLeading:
            box = {label.at.x, label.at.y - h, w, h};
            align = Qt::AlignLeft | Qt::AlignBottom;
            break;
        case RulerLabel::Anchor::TrailingCentre:
            box = {label.at.x - w, label.at.y - h / 2, w, h};
            align = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case RulerLabel::Anchor::LeadingCentre:
            box = {label.at.x, label.at.y - h / 2, w, h};
            align = Qt::AlignLeft | Qt::AlignVCenter;
            break;
    }
    painter.drawText(box, static_cast<int>(align | Qt::AlignAbsolute), text);
}

void paintRulers(QPainter& painter, const RulerDrawing& rulers, const QRectF& within) {
    painter.save();
    // Numbers on a scale read left to right in every language.
    painter.setLayoutDirection(Qt::LeftToRight);
    const QColor band = toQColor(rulers.band);
    for (const Rect& r : rulers.bands) {
        painter.fillRect(qrect(r), band);
    }
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(kRulerFontSize));
    painter.setFont(font);
    painter.setPen(toQColor(rulers.label));
    const QFontMetricsF metrics(font);
    // Laying out a label costs more than its pixels: those outside a small repaint are skipped.
    for (const RulerLabel& label : rulers.labels) {
        if (within.isValid() && !within.intersects(labelBox(metrics, label))) {
            continue;
        }
        paintLabel(painter, metrics, label);
    }
    QPainterPath ticks;
    addSegments(ticks, rulers.ticks);
    painter.strokePath(ticks, penOf(rulers.tick, 0.7));
    for (const Rect& r : rulers.corners) {
        painter.fillRect(qrect(r), band);
    }
    if (!rulers.pointer.empty()) {
        QPainterPath mark;
        addSegments(mark, rulers.pointer);
        painter.strokePath(mark, penOf(CanvasColors::systemRed, 1.0));
    }
    painter.restore();
}

}  // namespace

CanvasDrawings canvasDrawingsOf(const CanvasHooks& hooks, bool dark) {
    CanvasDrawings d;
    if (hooks.toolOverlay) {
        d.tool = hooks.toolOverlay();
    }
    if (hooks.transformFrame) {
        d.frame = hooks.transformFrame(dark);
    }
    if (hooks.measureOverlay) {
        d.measure = hooks.measureOverlay();
    }
    return d;
}

CanvasPainter::CanvasPainter(CanvasPhotos& photos)
    : photos_(photos),
      startThread_([](std::function<void()> run) { return std::jthread(std::move(run)); }) {}

void CanvasPainter::paint(QPainter& painter, const CanvasScene& scene, QSizeF size,
                          const CanvasHooks& hooks) {
    paintUnder(painter, scene, size, hooks, true);
    paintOver(painter, scene, canvasDrawingsOf(hooks, scene.dark));
}

void CanvasPainter::paintUnder(QPainter& painter, const CanvasScene& scene, QSizeF size,
                               const CanvasHooks& hooks, bool whole) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), size), toQColor(scene.background));
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step > SceneStep::Elements) {
            continue;
        }
        switch (layer.step) {
            case SceneStep::Elements:
                drawElements(painter, scene, hooks, whole);
                break;
            case SceneStep::Grid:
                for (const SceneFigure& figure : layer.figures) {
                    painter.drawImage(
                        QPointF(0, 0),
                        grid_.image(figure.segments, toQColor(figure.color), figure.width, size,
                                    painter.device()->devicePixelRatioF()));
                }
                break;
            default:
                for (const SceneFigure& figure : layer.figures) {
                    paintFigure(painter, figure);
                }
                break;
        }
    }
    painter.restore();
}

void paintSelectionOutlines(QPainter& painter, const std::vector<SelectionDraw>& selection) {
    for (const SelectionDraw& s : selection) {
        if (s.outline) {
            QPolygonF polygon;
            for (const Point& p : s.corners) {
                polygon << qpoint(p);
            }
            QPainterPath path;
            path.addPolygon(polygon);
            path.closeSubpath();
            painter.strokePath(path, penOf(*s.outline, 1.0, {4, 3}));
        }
        if (s.squares) {
            for (const Point& p : s.corners) {
                painter.fillRect(QRectF(p.x - kCornerSquare / 2, p.y - kCornerSquare / 2,
                                        kCornerSquare, kCornerSquare),
                                 toQColor(*s.squares));
            }
        }
    }
}

void CanvasPainter::paintOver(QPainter& painter, const CanvasScene& scene,
                              const CanvasDrawings& drawings, const QRectF& within,
                              const SelectionPainter& selection) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (selection) {
        selection(painter, scene.selection);
    } else {
        paintSelectionOutlines(painter, scene.selection);
    }
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step <= SceneStep::Elements) {
            continue;
        }
        switch (layer.step) {
            case SceneStep::ToolOverlays:
                paintToolOverlay(painter, drawings.tool);
                paintOverlay(painter, drawings.frame);
                paintOverlay(painter, drawings.measure);
                break;
            case SceneStep::Rulers:
                if (scene.rulers) {
                    paintRulers(painter, *scene.rulers, within);
                }
                break;
            default:
                for (const SceneFigure& figure : layer.figures) {
                    paintFigure(painter, figure);
                }
                break;
        }
    }
    painter.restore();
}

void CanvasPainter::paintElements(QPainter& painter, const CanvasScene& scene,
                                  const CanvasHooks& hooks, bool whole) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawElements(painter, scene, hooks, whole);
    painter.restore();
}

namespace {

// One element's part of a frame: what it needs to be drawn, found before drawing starts.
struct ElementStroke {
    const ElementDraw* draw = nullptr;
    const ElementPathCache::Paths* paths = nullptr;
    // The paths drawn: the cache's, or copies of their own when another element of the frame
    // has the same ones.
    const QPainterPath* stroke = nullptr;
    const QPainterPath* fill = nullptr;
    const QImage* photo = nullptr;
    bool photoAntialias = true;  // the hint a frame drawing every element draws the photo with
    QColor fillColor;
    int top = 0;  // device rows it may touch
    int bottom = 0;
};

QColor fillColorOf(const ElementDraw& draw) {
    return toQColor(CanvasColors::withAlpha(draw.color, kElementFillOpacity));
}

// Draws photos with the painter in view points.
void drawPhoto(QPainter& painter, const ElementDraw& draw, const QImage& image) {
    const Rect& r = draw.photo->viewRect;
    painter.save();
    painter.resetTransform();
    painter.translate(r.x + r.width / 2, r.y + r.height / 2);
    painter.rotate(-draw.photo->rotation);
    painter.scale(draw.photo->flipH ? -1 : 1, draw.photo->flipV ? -1 : 1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(-r.width / 2, -r.height / 2, r.width, r.height), image);
    painter.restore();
}

// The pen of each element, set only between elements of different colour or width.
class StrokePen {
  public:
    explicit StrokePen(const CanvasViewMap& map)
        // The paths are in millimetres; line widths are view points, so they shrink with the
        // zoom. A hair under the exact width keeps Qt on its fast path for one-point lines.
        : perPoint_(map.scale > 0 ? (1 - 1e-9) / map.scale : 1) {}

    const QPen& of(const ElementDraw& draw) {
        if (!style_ || style_->first != draw.color || style_->second != draw.lineWidth) {
            style_ = std::pair(draw.color, draw.lineWidth);
            pen_ = penOf(draw.color, draw.lineWidth * perPoint_);
        }
        return pen_;
    }

  private:
    double perPoint_;
    std::optional<std::pair<Rgba, double>> style_;
    QPen pen_;
};

void setAntialias(QPainter& painter, bool on) {
    if (painter.testRenderHint(QPainter::Antialiasing) != on) {
        painter.setRenderHint(QPainter::Antialiasing, on);
    }
}

// Draws the band's share of the elements: those whose rows meet it, in order, over a picture of
// the whole frame's size, so that Qt clips at the same device edges as a whole frame does and
// every pixel of the band comes out as a whole frame draws it.
// A copy of the path with data of its own. Qt's painter builds and keeps a converted form of a
// path inside the path's shared data the first time it draws it; two threads drawing one path
// would race on it.
QPainterPath ownCopy(const QPainterPath& path) {
    QPainterPath copy = path;
    if (copy.elementCount() > 0) {
        const QPainterPath::Element first = copy.elementAt(0);
        copy.setElementPositionAt(0, first.x, first.y);  // detaches
    }
    return copy;
}

void paintBand(QImage& band, const std::vector<ElementStroke>& strokes, const CanvasViewMap& map,
               int top, int bottom) {
    QPainter painter(&band);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(viewTransform(map), true);
    StrokePen pen(map);
    for (const ElementStroke& s : strokes) {
        if (s.bottom <= top || s.top >= bottom) {
            continue;
        }
        const ElementDraw& draw = *s.draw;
        if (s.photo != nullptr) {
            setAntialias(painter, s.photoAntialias);
            drawPhoto(painter, draw, *s.photo);
        }
        setAntialias(painter, draw.antialias);
        // An element reaching into another band is drawn by that band's thread too.
        const bool shared = s.top < top || s.bottom > bottom;
        const bool filled = draw.fill && !s.fill->isEmpty();
        if (filled) {
            fillFromPicture(painter, shared ? ownCopy(*s.fill) : *s.fill, s.fillColor,
                            s.paths->fillPicture);
        }
        painter.strokePath(shared ? ownCopy(*s.stroke) : *s.stroke, pen.of(draw));
    }
}

// Row boundaries of `bands` bands holding about as many elements each (an element counted
// evenly over its rows), from 0 to `height`.
std::vector<int> bandRows(const std::vector<ElementStroke>& strokes, int height, unsigned bands) {
    std::vector<double> change(static_cast<std::size_t>(height) + 1, 0);
    double total = 0;
    for (const ElementStroke& s : strokes) {
        const int top = std::clamp(s.top, 0, height);
        const int bottom = std::clamp(s.bottom, 0, height);
        if (bottom > top) {
            const double perRow = 1.0 / (bottom - top);
            change[static_cast<std::size_t>(top)] += perRow;
            change[static_cast<std::size_t>(bottom)] -= perRow;
            total += 1;
        }
    }
    std::vector<int> rows{0};
    double perRow = 0;
    double sum = 0;
    for (int y = 0; y < height && rows.size() < bands; ++y) {
        perRow += change[static_cast<std::size_t>(y)];
        sum += perRow;
        if (sum >= total * static_cast<double>(rows.size()) / bands) {
            rows.push_back(y + 1);
        }
    }
    while (rows.size() <= bands) {
        rows.push_back(height);
    }
    return rows;
}

void copyRows(QImage& to, const QImage& from, int top, int bottom) {
    if (bottom > top) {
        std::memcpy(
            to.scanLine(top), from.constScanLine(top),
            static_cast<std::size_t>(from.bytesPerLine()) * static_cast<std::size_t>(bottom - top));
    }
}

}  // namespace

void CanvasPainter::drawElements(QPainter& painter, const CanvasScene& scene,
                                 const CanvasHooks& hooks, bool whole) {
    paths_.beginFrame(scene.project);
    painter.save();
    painter.setTransform(viewTransform(scene.map), true);
    StrokePen pen(scene.map);
    for (const ElementDraw& draw : scene.elements) {
        if (draw.photo) {
            if (const QImage* image = photoOf(draw, hooks)) {
                drawPhoto(painter, draw, *image);
            }
        }
        const ElementPathCache::Paths& paths = paths_.paths(*draw.element, draw.fill);
        setAntialias(painter, draw.antialias);
        if (draw.fill && !paths.fill.isEmpty()) {
            fillThroughPicture(painter, paths.fill, fillColorOf(draw), paths.fillPicture);
        }
        painter.strokePath(paths.stroke, pen.of(draw));
    }
    painter.restore();
    paths_.endFrame(whole);
    paths_.keepFillPicturesWithin(ElementPathCache::kFillPictureBudget, whole);
    if (whole) {
        dropUnusedImages();
    }
    // A mended part keeps the others' paths and pictures.
}

void CanvasPainter::paintElementsInBands(QImage& image, const CanvasScene& scene,
                                         const CanvasHooks& hooks,
                                         const std::vector<QRectF>& bounds,
                                         const std::function<void()>& beneath) {
    const unsigned bands = std::min(kMostBands, std::max(1U, std::thread::hardware_concurrency()));
    const auto onOneThread = [&] {
        beneath();
        QPainter painter(&image);
        paintElements(painter, scene, hooks, true);
    };
    if (bands < 2 || scene.elements.size() < kBandsFrom || bounds.size() != scene.elements.size()) {
        onOneThread();
        return;
    }
    // Everything that changes shared state (the path cache, the photos' pictures, the hooks)
    // happens here, before the threads start.
    const double dpr = image.devicePixelRatio();
    paths_.beginFrame(scene.project);
    std::vector<ElementStroke> strokes;
    strokes.reserve(scene.elements.size());
    std::vector<std::size_t> keepers;  // elements whose fill picture is brought up, once each
    std::unordered_map<const ElementPathCache::Paths*, std::size_t> seen;
    seen.reserve(scene.elements.size());
    std::deque<QPainterPath> copies;
    for (std::size_t i = 0; i < scene.elements.size(); ++i) {
        const ElementDraw& draw = scene.elements[i];
        ElementStroke s;
        s.draw = &draw;
        s.paths = &paths_.paths(*draw.element, draw.fill);
        s.stroke = &s.paths->stroke;
        s.fill = &s.paths->fill;
        s.photo = draw.photo ? photoOf(draw, hooks) : nullptr;
        s.photoAntialias = i == 0 || scene.elements[i - 1].antialias;
        const QRectF& b = bounds[i];
        s.top = static_cast<int>(std::floor(b.top() * dpr));
        s.bottom = static_cast<int>(std::ceil(b.bottom() * dpr));
        const bool first = seen.try_emplace(s.paths, i).second;
        if (!first) {
            // Qt keeps a converted form inside a path's shared data, made the first time the
            // path is drawn: paths met twice are drawn from copies of their own, the first
            // element's included, so that no two threads ever draw one path.
            ElementStroke& earlier = strokes[seen[s.paths]];
            if (earlier.stroke == &s.paths->stroke) {
                earlier.stroke = &copies.emplace_back(ownCopy(s.paths->stroke));
                earlier.fill = &copies.emplace_back(ownCopy(s.paths->fill));
            }
            s.stroke = &copies.emplace_back(ownCopy(s.paths->stroke));
            s.fill = &copies.emplace_back(ownCopy(s.paths->fill));
        }
        if (draw.fill && !s.paths->fill.isEmpty()) {
            s.fillColor = fillColorOf(draw);
            if (first) {
                keepers.push_back(i);
            }
        }
        strokes.push_back(s);
    }
    paths_.endFrame(true);
    dropUnusedImages();

    if (bands_.size() != bands || bands_.front().size() != image.size() ||
        bands_.front().devicePixelRatio() != dpr) {
        bands_.assign(bands, QImage());
        for (QImage& band : bands_) {
            band = QImage(image.size(), image.format());
            band.setDevicePixelRatio(dpr);
        }
    }
    const QTransform device = viewTransform(scene.map) * QTransform::fromScale(dpr, dpr);
    const QSizeF pixels(image.width(), image.height());
    const std::vector<int> rows = bandRows(strokes, image.height(), bands);
    // First the threads bring up the fill pictures, each taking the next element not taken
    // (this thread once the layers beneath are drawn), then, once all are done, each draws its
    // band. Nothing starts before every thread is running: a thread that cannot start leaves
    // the frame to this thread alone, as the others would wait for it forever.
    enum : int { kStarting, kDraw, kLeave };
    std::atomic<int> start = kStarting;
    std::barrier keptAll(static_cast<std::ptrdiff_t>(bands));
    std::atomic<std::size_t> nextKeeper = 0;
    bool arrived = false;  // this thread reached keptAll
    const auto work = [&](unsigned b) {
        if (b != 0) {
            start.wait(kStarting);
            if (start.load() == kLeave) {
                return;
            }
        }
        if (b == 0) {
            beneath();
        }
        for (std::size_t k = nextKeeper++; k < keepers.size(); k = nextKeeper++) {
            const ElementStroke& s = strokes[keepers[k]];
            keepFillPicture(device, pixels, dpr, s.draw->antialias, s.paths->fill, s.fillColor,
                            s.paths->fillPicture, FillPictureAt::AnyScale);
        }
        keptAll.arrive_and_wait();
        if (b == 0) {
            arrived = true;
        }
        copyRows(bands_[b], image, rows[b], rows[b + 1]);
        paintBand(bands_[b], strokes, scene.map, rows[b], rows[b + 1]);
    };
    bool started = true;
    {
        std::vector<std::jthread> helpers;
        // Every way out lets the started threads go before they are joined: those still
        // waiting for the start leave, and the barrier goes on without this thread when it
        // failed before reaching it.
        const OnExit letGo([&] {
            if (start.load() == kStarting) {
                start.store(kLeave);
                start.notify_all();
            } else if (!arrived) {
                keptAll.arrive_and_drop();
            }
        });
        try {
            helpers.reserve(bands - 1);  // so that keeping a started thread cannot throw
            for (unsigned b = 1; b < bands; ++b) {
                helpers.push_back(startThread_([&work, b] { work(b); }));
            }
        } catch (...) {
            // Whatever failed (the system's refusal, memory for a thread's work), the threads
            // already started are let go and this thread draws the frame.
            started = false;
        }
        if (started) {
            start.store(kDraw);
            start.notify_all();
            work(0);
        }
    }
    if (!started) {
        onOneThread();
        return;
    }
    for (unsigned b = 0; b < bands; ++b) {
        copyRows(image, bands_[b], rows[b], rows[b + 1]);
    }
    paths_.keepFillPicturesWithin(ElementPathCache::kFillPictureBudget, true);
}

void CanvasPainter::dropUnusedImages() {
    std::erase_if(images_, [](const auto& item) { return !item.second.used; });
    for (auto& [key, image] : images_) {
        image.used = false;
    }
}

QRectF CanvasPainter::modelBounds(const DesignElement& element, bool withFill) {
    const ElementPathCache::Paths& paths = paths_.paths(element, withFill);
    QRectF box = paths.stroke.controlPointRect();
    if (withFill && !paths.fill.isEmpty()) {
        box = box.united(paths.fill.controlPointRect());
    }
    return box;
}

QTransform canvasViewTransform(const CanvasViewMap& map) {
    return viewTransform(map);
}

const QImage* CanvasPainter::photoOf(const ElementDraw& draw, const CanvasHooks& hooks) {
    std::shared_ptr<const RgbaImage> picture;
    if (draw.element->adjust && hooks.adjustedPhoto) {
        picture = hooks.adjustedPhoto(*draw.element);
    }
    if (!picture) {
        picture = photos_.picture(draw.photo->src);
    }
    return imageOf(picture);
}

QImage premultipliedImage(const RgbaImage& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) *
                                    static_cast<std::size_t>(picture.height) * 4) {
        return {};
    }
    const QImage wrapped(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                         QImage::Format_RGBA8888);
    return wrapped.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

const QImage* CanvasPainter::imageOf(const std::shared_ptr<const RgbaImage>& picture) {
    if (!picture) {
        return nullptr;
    }
    auto [it, inserted] = images_.try_emplace(picture.get());
    if (inserted) {
        it->second.source = picture;
        it->second.image = premultipliedImage(*picture);
    }
    if (it->second.image.isNull()) {
        return nullptr;  // left unused, so the frame's end drops it
    }
    it->second.used = true;
    return &it->second.image;
}

}  // namespace pelkor
