// editor_canvas_painter.cpp - Bed, grid, rulers and elements of the phone editor's canvas.
#include "phone/editor/editor_canvas_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "desktop/canvas/canvas_painter.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/style/theme_palette.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/text/text_outline.h"
#include "phone/editor/handles_painter.h"
#include "phone/model/editor/element_box.h"

namespace pelkor {

namespace {

// The verb tells how many points may be read from p: one for a move or line, two for a quadratic
// curve (control, end), three for a cubic (two controls, end) and none for a close.
QPainterPath painterPath(const Path& path) {
    QPainterPath out;
    path.forEach([&out](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
                out.moveTo(p[0].x, p[0].y);
                break;
            case PathVerb::Line:
                out.lineTo(p[0].x, p[0].y);
                break;
            case PathVerb::Quad:
                out.quadTo(p[0].x, p[0].y, p[1].x, p[1].y);
                break;
            case PathVerb::Cubic:
                out.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case PathVerb::Close:
                out.closeSubpath();
                break;
        }
    });
    return out;
}

// Draws the points from `from` up to but not including `to` as a sub-path of its own. The point at
// `from` must exist, so callers rule out an empty list first.
void addPolyline(QPainterPath& path, const std::vector<PointF>& points, std::size_t from,
                 std::size_t to) {
    path.moveTo(points[from].x, points[from].y);
    for (std::size_t i = from + 1; i < to; ++i) {
        path.lineTo(points[i].x, points[i].y);
    }
}

// A path's outline in its own frame: the painter turns and mirrors it about the element's box.
std::vector<VectorOps::Contour> uprightOutline(const DesignElement& e) {
    // Works on a copy with the turn and mirroring cleared; left in, they would be applied a second
    // time by the painter's transform.
    DesignElement upright = e;
    upright.rotation = 0;
    upright.flipH = false;
    upright.flipV = false;
    return VectorOps::outline(upright);
}

// A contour that is drawn needs at least one point, since its first one is read without a check.
// With closedOnly the open contours are left out, because filling would join their ends.
void addContours(QPainterPath& path, const std::vector<VectorOps::Contour>& contours,
                 bool closedOnly) {
    for (const VectorOps::Contour& contour : contours) {
        if (closedOnly && !contour.closed) {
            continue;
        }
        path.moveTo(contour.pts.front().x, contour.pts.front().y);
        for (std::size_t i = 1; i < contour.pts.size(); ++i) {
            path.lineTo(contour.pts[i].x, contour.pts[i].y);
        }
        if (contour.closed) {
            path.closeSubpath();
        }
    }
}

QRectF boxOf(const DesignElement& e) {
    const Rect b = editorElementBox(e);
    return {b.x, b.y, b.width, b.height};
}

// The outline that is stroked, in millimetres, in the element's own frame: the shape (a path's
// sub-paths as the canvas and the G-code draw them); for text only its underlines.
QPainterPath strokeOf(const DesignElement& e) {
    QPainterPath path;
    if (e.type == "ellipse") {
        path.addEllipse(boxOf(e));
    } else if (e.type == "text") {
        // The glyphs themselves come from fillOf(). Here only the text's level two-point lines are
        // picked out: one from (0, 1) to (12, 1) is taken, while a polyline of three points or a
        // slanted one is passed over.
        if (e.underline) {
            if (const auto outline = Gcode::textOutlinePath(e)) {
                for (const std::vector<Point>& line : outline->polylines) {
                    if (line.size() == 2 && line[0].y == line[1].y) {
                        path.moveTo(line[0].x, line[0].y);
                        path.lineTo(line[1].x, line[1].y);
                    }
                }
            }
        }
    } else if (e.type == "line") {
        // For a line, w and h are the offset from its start to its end, so they may be negative;
        // going through a box would lose the direction.
        path.moveTo(e.x, e.y);
        path.lineTo(e.x + e.w, e.y + e.h);
    } else if (e.type == "path") {
        addContours(path, uprightOutline(e), false);
    } else if (isPointKind(e)) {
        // Without points the path stays empty, and nothing is stroked for the element.
        if (e.points && !e.points->empty()) {
            const std::vector<PointF>& points = *e.points;
            if (e.type == "barcode") {
                // Pairs of points, each pair one bar; an odd last point draws nothing.
                for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
                    // The end index is exclusive, so each call draws the two points at i and i + 1
                    // and starts a new sub-path, which keeps neighbouring bars apart.
                    addPolyline(path, points, i, i + 2);
                }
            } else {
                addPolyline(path, points, 0, points.size());
            }
        }
    } else {
        // Any type not named above is drawn as its box.
        path.addRect(boxOf(e));
    }
    return path;
}

// Ignores case, so "Cut" and "CUT" count too. The character goes through unsigned char because
// tolower() is undefined for negative values.
bool lowerIsCut(const DesignElement& e) {
    std::string mode = e.mode;
    std::transform(mode.begin(), mode.end(), mode.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return mode == "cut";
}

// What is filled: rectangles and ellipses at 0.18, a polyline's closed copy, a path's closed
// contours, a text's glyphs (filled or stroked by the painter).
QPainterPath fillOf(const DesignElement& e) {
    // An empty path means that there is nothing to fill. This is the result for lines, images,
    // point kinds other than a filled polyline, and text without an outline.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (e.type == "text") {
        if (const auto outline = Gcode::textOutlinePath(e)) {
            path = painterPath(outline->path);
            // The assignment above replaces the path together with its fill rule, so the rule has
            // to be set again.
            path.setFillRule(Qt::WindingFill);
        }
    } else if (e.type == "polyline") {
        // Two points enclose no area, and a polyline that is cut gets no fill. Closing affects
        // only this copy; the stroked outline from strokeOf() stays open.
        if (e.fill && !lowerIsCut(e) && e.points && e.points->size() > 2) {
            addPolyline(path, *e.points, 0, e.points->size());
            path.closeSubpath();
        }
    } else if (e.type == "ellipse") {
        path.addEllipse(boxOf(e));
    } else if (e.type == "path") {
        // With the odd-even rule a contour inside another one becomes a hole, whichever way either
        // of them runs.
        path.setFillRule(Qt::OddEvenFill);
        addContours(path, uprightOutline(e), true);
    } else if (e.type != "line" && e.type != "image" && !isPointKind(e)) {
        path.addRect(boxOf(e));
    }
    return path;
}

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::SquareCap,
         Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen p(color, width, Qt::SolidLine, cap, join);
    p.setMiterLimit(10);
    p.setCosmetic(true);  // widths in canvas points whatever the zoom
    return p;
}

QColor withAlpha(const Rgba& color, double alpha) {
    QColor c = toQColor(color);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QPointF pointOf(Point p) {
    return {p.x, p.y};
}

void paintLock(QPainter& painter, QPointF centre, const QColor& color) {
    const QRectF body(centre.x() - 5, centre.y() - 1, 10, 8);
    painter.setPen(pen(color, 1.6));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse.
    painter.drawArc(QRectF(centre.x() - 3.5, centre.y() - 7, 7, 9), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(body, 1.5, 1.5);
}

}  // namespace

// The cache builds its paths with these two functions. Both give millimetres and look only at the
// element, so zooming and panning leave their results valid.
EditorCanvasPainter::EditorCanvasPainter(CanvasPhotos& photos)
    : photos_(photos), paths_(strokeOf, fillOf) {}

// Draws from the back to the front: bed, grid, rulers, elements, then the stroke in progress, the
// eraser's ring and the selection handles. Whatever is drawn later covers what came before.
void EditorCanvasPainter::paint(QPainter& painter, const EditorScene& scene) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bed(scene.bed.x, scene.bed.y, scene.bed.width, scene.bed.height);
    painter.fillRect(bed, QColor::fromRgbF(1, 1, 1, 0.06f));
    painter.setPen(pen(QColor::fromRgbF(1, 1, 1, 0.45f), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bed);

    if (!scene.grid.empty()) {
        // The clip to the bed is for the grid alone; restoring the state removes it before the
        // rulers, which may lie outside the bed.
        painter.save();
        painter.setClipRect(bed);
        painter.setPen(pen(QColor::fromRgbF(1, 1, 1, 0.08f), 0.6));
        for (const CanvasSegment& s : scene.grid) {
            painter.drawLine(pointOf(s.a), pointOf(s.b));
        }
        painter.restore();
    }

    painter.setPen(pen(QColor::fromRgbF(1, 1, 1, 0.55f), 1));
    for (const CanvasSegment& s : scene.rulers.ticks) {
        painter.drawLine(pointOf(s.a), pointOf(s.b));
    }
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
    for (const CanvasLabel& label : scene.rulers.labels) {
        // A box of 40 by 14 centred on the label's point, so that the text is centred there
        // whatever its length.
        const QRectF box(label.at.x - 20, label.at.y - 7, 40, 14);
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(label.text));
    }

    // Outlines used in this frame are stamped with its number by outlineOf(); after the loop,
    // those with an older stamp belong to elements that were not drawn and are dropped.
    ++frame_;
    scaledOutlines_ = 0;
    paths_.beginFrame(nullptr);
    painter.save();
    for (const EditorElementDraw& draw : scene.elements) {
        paintElement(painter, scene, draw);
    }
    painter.restore();
    // The layers that follow are given in canvas points, so no transform of an element may remain
    // in force.
    painter.resetTransform();
    // Ends the painter that spritePainter() opened on the scratch picture. The picture itself is
    // kept for the next frame.
    spritePainter_.reset();
    paths_.endFrame();
    std::erase_if(outlines_, [this](const auto& item) { return item.second.frame != frame_; });

    if (!scene.liveStroke.empty()) {
        QPainterPath stroke;
        stroke.moveTo(pointOf(scene.liveStroke.front()));
        for (std::size_t i = 1; i < scene.liveStroke.size(); ++i) {
            stroke.lineTo(pointOf(scene.liveStroke[i]));
        }
        painter.setPen(pen(toQColor(Palette::accent), 2.2, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stroke);
    }
    if (scene.eraserCentre) {
        // Flat caps keep the gaps open: square ones would lengthen each dash by the pen's width.
        QPen dashed = pen(QColor::fromRgbF(1, 1, 1, 0.9f), 1.2, Qt::FlatCap);
        // Dash lengths count in pen widths, so dividing by the width of 1.2 gives dashes of 3 and
        // gaps of 2 canvas points.
        dashed.setDashPattern({3 / 1.2, 2 / 1.2});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pointOf(*scene.eraserCentre), scene.eraserRadius, scene.eraserRadius);
    }
    if (scene.handles) {
        paintSelectionHandles(painter, *scene.handles);
    }
}

// Pictures go to paintPicture(). For other types the paths come from the cache in millimetres, and
// the outline of a shape is drawn from a stored, already stroked form where outlineOf() has one.
// Selection frame and lock come last, over the element.
void EditorCanvasPainter::paintElement(QPainter& painter, const EditorScene& scene,
                                       const EditorElementDraw& draw) {
    const DesignElement& e = *draw.element;
    const BedView& v = scene.view;
    // The element's own layer: turned counter-clockwise on screen and mirrored about its centre.
    const auto turnAbout = [&e](QPointF centre) {
        QTransform t;
        if (e.rotation != 0 || e.flipH || e.flipV) {
            // Each call acts before the ones already made, so a point is moved to the origin,
            // mirrored, turned and moved back. The angle is negated because Qt turns clockwise on
            // a screen whose y axis points down.
            t.translate(centre.x(), centre.y());
            t.rotate(-e.rotation);
            t.scale(e.flipH ? -1 : 1, e.flipV ? -1 : 1);
            t.translate(-centre.x(), -centre.y());
        }
        return t;
    };
    // Outlines are kept relative to the bed's top-left corner, so a pan only moves them.
    const QPointF corner(v.origin.x, v.origin.y + v.bedH * v.scale);
    // The centre of the turn in canvas points. The corner above it is where millimetre (0, 0)
    // lands.
    const QPointF centre(draw.centre.x, draw.centre.y);
    const QTransform frame = turnAbout(centre);
    const QTransform placed = QTransform::fromTranslate(corner.x(), corner.y());
    // Scaled first, then moved, with y turned over because millimetres count upwards: at a scale
    // of 4 the point (10, 5) lands 40 points to the right of the corner and 20 above it.
    const QTransform mm = QTransform(v.scale, 0, 0, -v.scale, 0, 0) * placed;

    painter.setTransform(frame);
    const QRectF rect(draw.rect.x, draw.rect.y, draw.rect.width, draw.rect.height);
    const QColor color = toQColor(draw.color);
    if (e.type == "image") {
        paintPicture(painter, draw);
    } else {
        // A text's glyphs are kept in the fill path, so it is requested for text even when they
        // will only be stroked.
        const bool wantsFill = e.type == "text" || (e.fill && e.type != "line");
        const ElementPathCache::Paths& paths = paths_.paths(e, wantsFill);
        if (e.type == "text") {
            // Millimetres go to canvas points first and are then turned, because the centre of the
            // turn is given in canvas points.
            painter.setTransform(mm * frame);
            // A text to be cut, or one without fill, shows the contours of its letters instead of
            // solid glyphs. The underlines below are stroked in either case.
            if (e.fill && !lowerIsCut(e)) {
                painter.fillPath(paths.fill, color);
            } else {
                painter.strokePath(paths.fill, pen(color, 1.0));
            }
            painter.strokePath(paths.stroke, pen(color, 1.0));
        } else {
            if (wantsFill && !paths.fill.isEmpty()) {
                painter.setTransform(mm * frame);
                painter.fillPath(paths.fill, withAlpha(draw.color, 0.18));
            }
            const bool points = isPointKind(e);
            // The style is part of what outlineOf() compares, so selecting an element, which
            // widens its line from 1.5 to 2.2 or 2.4, makes a new outline.
            const OutlineStyle style{
                points ? (draw.selected ? 2.2 : 1.5) : (draw.selected ? 2.4 : 1.5),
                points || e.type == "line" ? Qt::RoundCap : Qt::SquareCap,
                points ? Qt::RoundJoin : Qt::MiterJoin};
            // The turn is taken about the centre relative to the corner. A pan shifts both by the
            // same amount, so the stored outline still fits.
            const OutlineUse use =
                outlineOf(e.id, paths.stroke, v.scale, turnAbout(centre - corner), style);
            if (use.outline != nullptr && use.ratio != 1) {
                paintScaledOutline(painter, *use.outline, use.ratio, corner, color);
            } else if (use.outline != nullptr) {
                // The outline already contains the turn, and paintOutline() can use its sprite
                // only under an identity transform.
                painter.resetTransform();
                paintOutline(painter, *use.outline, corner, color);
            } else {
                painter.setTransform(mm * frame);
                painter.strokePath(paths.stroke, pen(color, style.width, style.cap, style.join));
            }
        }
        // Back to the element's own frame, so that the selection rectangle turns with the element.
        painter.setTransform(frame);
    }
    if (draw.selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen(toQColor(Palette::accent), 1.2));
        painter.drawRect(rect);
    }
    if (e.locked) {
        paintLock(painter, rect.center(), color);
    }
}

// Gives an outline with the factor to draw it at: 1 when it was made for this very scale, turn,
// style and path, another factor while a zoom is under way, or no outline, which tells the caller
// to stroke the path itself.
EditorCanvasPainter::OutlineUse EditorCanvasPainter::outlineOf(const std::string& id,
                                                               const QPainterPath& path,
                                                               double scale, const QTransform& turn,
                                                               const OutlineStyle& style) {
    // An unknown id gets an empty entry here. The frame number keeps the entry from being dropped
    // at the end of paint().
    Outline& o = outlines_[id];
    o.frame = frame_;
    // A path the cache did not rebuild shares its data with the copy kept here, so the
    // comparison ends at once.
    const bool sameShape = o.style == style && o.source == path;
    if (o.scale == scale && o.turn == turn && sameShape) {
        // Any zoom that was pending is over, so a later change of scale counts as new again.
        o.pendingScale = scale;
        return {&o, 1};
    }
    // A scale seen for the first time may be a zoom under way: the outline kept at another
    // scale is drawn scaled (the same turn at another scale differs only in its offset) until
    // the zoom holds, else the path is stroked directly. An element without any outline yet
    // (the editor opening) gets its outline at once rather than being stroked twice.
    if (o.pendingScale != scale && o.scale > 0) {
        // Remembering the scale makes the wait last one frame: with an outline made at 4 and a
        // zoom to 5, the first frame draws it at 1.25, and a second frame still at 5 gets past
        // this test and builds a new one.
        o.pendingScale = scale;
        const bool sameTurn = o.turn.m11() == turn.m11() && o.turn.m12() == turn.m12() &&
                              o.turn.m21() == turn.m21() && o.turn.m22() == turn.m22();
        if (sameShape && sameTurn) {
            ++scaledOutlines_;
            return {&o, scale / o.scale};
        }
        // The shape, style or turn changed along with the scale, so the old outline would show the
        // wrong thing even when scaled.
        return {};
    }
    QPainterPathStroker stroker;
    stroker.setWidth(style.width);
    stroker.setCapStyle(style.cap);
    stroker.setJoinStyle(style.join);
    stroker.setMiterLimit(10);
    // Flattened once here rather than at every fill.
    QPainterPath flat;
    flat.setFillRule(Qt::WindingFill);
    // The path is scaled before it is stroked, so the width stays in canvas points and does not
    // grow with the zoom, just as with the cosmetic pens. Stroking in millimetres would make a
    // width of 1.5 into 6 at a scale of 4.
    const QPainterPath stroke =
        stroker.createStroke(QTransform(scale, 0, 0, -scale, 0, 0).map(path));
    // Applies the turn and flattens the curves in one pass. The turn only rotates, mirrors and
    // moves, so the width of the stroke is not affected.
    for (const QPolygonF& polygon : stroke.toSubpathPolygons(turn)) {
        flat.addPolygon(polygon);
    }
    // Clearing the whole entry also drops the sprite drawn from the former outline. It clears the
    // frame number too, which therefore has to be set again below.
    o = Outline{};
    o.scale = scale;
    o.pendingScale = scale;
    o.turn = turn;
    o.style = style;
    o.source = path;
    // Has to be read before the path is moved away in the next step.
    o.bounds = flat.boundingRect();
    o.outline = std::move(flat);
    o.frame = frame_;
    return {&o, 1};
}

void EditorCanvasPainter::paintScaledOutline(QPainter& painter, const Outline& o, double ratio,
                                             QPointF corner, const QColor& color) {
    // The outline is relative to the corner, so it grows from there: at a ratio of 1.25 a point 40
    // away moves to 50. The line width grows as well, from 1.5 to 1.875, until a new outline is
    // built.
    painter.setTransform(QTransform::fromScale(ratio, ratio) *
                         QTransform::fromTranslate(corner.x(), corner.y()));
    // No sprite is made here, since it would belong to a scale that is about to be replaced.
    if (o.sprite.isNull() || o.spriteColor != color) {
        painter.fillPath(o.outline, color);
        return;
    }
    // The sprite's pixels stand where they stood at its own scale, relative to the corner.
    const double dpr = o.sprite.devicePixelRatioF();
    // paintOutline() places the sprite at the corner rounded down plus spriteAt. Rounding down
    // takes off the phase, so relative to the exact corner the sprite starts at spriteAt less the
    // phase; dividing by dpr turns pixels into canvas points.
    const QRectF target((QPointF(o.spriteAt) - o.spritePhase) / dpr, QSizeF(o.sprite.size()) / dpr);
    painter.drawImage(target, o.sprite);
}

void EditorCanvasPainter::paintOutline(QPainter& painter, Outline& o, QPointF corner,
                                       const QColor& color) {
    const double dpr = painter.device()->devicePixelRatioF();
    const QRectF box = o.bounds.translated(corner);
    // The limit counts device pixels, so on a display with a ratio of 2 an outline reaches it at
    // half the size in canvas points.
    const bool small = box.width() * dpr <= kSpriteSide && box.height() * dpr <= kSpriteSide;
    // The sprite's place is worked out below in device pixels without regard to the painter's
    // transform, so under any other transform the path is filled directly.
    if (!small || !painter.transform().isIdentity()) {
        painter.setTransform(QTransform::fromTranslate(corner.x(), corner.y()));
        painter.fillPath(o.outline, color);
        return;
    }
    // A small outline is drawn once into a picture of its own and then only copied: the
    // picture is made again when the colour or the pixel grid's phase under it changes.
    const QPointF device = corner * dpr;
    // The part of a pixel by which the corner is off the grid, from 0 up to 1. With a ratio of 2,
    // a corner at 10.3 is at pixel 20.6 and has a phase of 0.6. floor() keeps this true left of
    // zero: -0.4 gives -1 and 0.6.
    const QPointF phase(device.x() - std::floor(device.x()), device.y() - std::floor(device.y()));
    // A pan by whole device pixels leaves the phase alone, so the sprite is simply copied to its
    // new place.
    if (o.sprite.isNull() || o.spriteColor != color || o.spritePhase != phase ||
        o.sprite.devicePixelRatioF() != dpr) {
        // Two pixels of margin on each side hold the smoothed edge and the rounding of the
        // top-left point; the 4 added to the size below is both margins together.
        const QPoint from((o.bounds.topLeft() * dpr + phase).toPoint() - QPoint(2, 2));
        const QSize size(static_cast<int>(std::ceil(o.bounds.width() * dpr)) + 4,
                         static_cast<int>(std::ceil(o.bounds.height() * dpr)) + 4);
        // Drawn on one scratch picture kept open for the frame and copied out: a painter
        // begun on a picture of its own for each sprite cost more than the drawing.
        QPainter& p = spritePainter();
        // The scratch picture still holds the previous sprite. In Source mode the transparent fill
        // replaces its pixels; drawn over them in the normal mode it would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The previous sprite also left its shift and scale on the painter, while the area to
        // clear is given in plain pixels.
        p.resetTransform();
        p.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The scale is set last and so acts first: an outline point is turned into pixels and then
        // shifted, which puts the top-left of the bounds about two pixels inside the sprite.
        p.translate(phase - QPointF(from));
        p.scale(dpr, dpr);
        p.fillPath(o.outline, color);
        // copy() gives the sprite pixels of its own, so the scratch picture is free for the next
        // outline.
        o.sprite = spriteScratch_.copy(QRect(QPoint(0, 0), size));
        // Set only after the copy, whose rectangle counts in pixels; from here on the sprite's
        // size is understood in canvas points.
        o.sprite.setDevicePixelRatio(dpr);
        o.spriteAt = from;
        o.spriteColor = color;
        o.spritePhase = phase;
    }
    // Whole pixels only: the fraction is already drawn into the sprite, and adding it here would
    // count it twice and blur the copy.
    const QPoint at(static_cast<int>(std::floor(device.x())) + o.spriteAt.x(),
                    static_cast<int>(std::floor(device.y())) + o.spriteAt.y());
    painter.drawImage(QPointF(at) / dpr, o.sprite);
}

// Opened at the first sprite a frame needs and shared by the later ones; paint() closes it after
// the elements. A frame whose sprites are all still valid opens none.
QPainter& EditorCanvasPainter::spritePainter() {
    if (!spritePainter_) {
        if (spriteScratch_.isNull()) {
            // Must hold the largest sprite: an outline of kSpriteSide pixels with its 4 pixels of
            // margin, and some to spare.
            const int side = static_cast<int>(kSpriteSide) + 8;
            spriteScratch_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        }
        spritePainter_ = std::make_unique<QPainter>(&spriteScratch_);
        spritePainter_->setRenderHint(QPainter::Antialiasing);
    }
    return *spritePainter_;
}

void EditorCanvasPainter::paintPicture(QPainter& painter, const EditorElementDraw& draw) {
    const DesignElement& e = *draw.element;
    const QRectF rect(draw.rect.x, draw.rect.y, draw.rect.width, draw.rect.height);
    // Only pictures the program stored under its imports are read; anything else is a frame.
    const std::shared_ptr<const RgbaImage> picture = e.src ? photos_.picture(*e.src) : nullptr;
    QImage* image = nullptr;
    if (picture) {
        // Converted pictures are kept by address. The entry holds the picture itself as well, so
        // the address cannot pass to another picture while the entry exists.
        auto [it, inserted] = images_.try_emplace(picture.get());
        if (inserted) {
            it->second = {picture, premultipliedImage(*picture)};
        }
        // A conversion that gave no image leads to the dashed frame below, as does a picture that
        // is not there.
        image = it->second.second.isNull() ? nullptr : &it->second.second;
    }
    if (image != nullptr) {
        const auto crop = [](double f) {
            // A crop that is not a number counts as none. The limit of 0.45 leaves at least a
            // tenth of the width and height even when both opposite sides ask for more.
            return std::isfinite(f) ? std::clamp(f, 0.0, 0.45) : 0.0;
        };
        QRectF source(0, 0, image->width(), image->height());
        if (e.cropL > 0.001 || e.cropT > 0.001 || e.cropR > 0.001 || e.cropB > 0.001) {
            const double w = image->width(), h = image->height();
            const double l = crop(e.cropL), t = crop(e.cropT), r = crop(e.cropR), b = crop(e.cropB);
            // A picture of 400 by 300 with a quarter cropped from the left is read from x = 100
            // with a width of 300. Rounding to whole pixels goes outwards, so the result is cut
            // back to the picture's edges.
            source =
                QRectF(l * w, t * h, std::max((1 - l - r) * w, 1.0), std::max((1 - t - b) * h, 1.0))
                    .toAlignedRect()
                    .intersected(QRect(0, 0, image->width(), image->height()));
        }
        painter.drawImage(rect, *image, source);
    } else {
        QPen dashed = pen(toQColor(draw.color), 1.4, Qt::FlatCap);
        // Counted in pen widths again: dashes of 4 and gaps of 3 canvas points.
        dashed.setDashPattern({4 / 1.4, 3 / 1.4});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
    painter.setPen(pen(withAlpha(draw.color, 0.9), draw.selected ? 2.2 : 1.0));
    painter.drawRect(rect);
}

}  // namespace pelkor
