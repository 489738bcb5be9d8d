// element_path_cache_test.cpp - The canvas's element paths after moves, changes of shape, undo
// and redo, against paths built afresh and the geometry's own outline.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "desktop/canvas/element_path_cache.h"
#include "desktop/canvas_fixture.h"
#include "desktop/model/canvas/element_figure.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::anchor;

// The same elements, each coordinate to the bit.
testing::AssertionResult samePath(const QPainterPath& a, const QPainterPath& b) {
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule()) {
        return testing::AssertionFailure()
               << a.elementCount() << " against " << b.elementCount() << " elements";
    }
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element p = a.elementAt(i);
        const QPainterPath::Element q = b.elementAt(i);
        if (p.type != q.type || p.x != q.x || p.y != q.y) {
            return testing::AssertionFailure() << "element " << i << ": (" << p.x << ", " << p.y
                                               << ") against (" << q.x << ", " << q.y << ")";
        }
    }
    return testing::AssertionSuccess();
}

// The stroke against the element's edges joined as the canvas draws them, within `tolerance` mm.
testing::AssertionResult followsEdges(const QPainterPath& stroke, const DesignElement& element,
                                      double tolerance) {
    // Qt leaves out a line to where the path already is (a closing edge of length 0).
    std::vector<Point> points;
    for (const std::vector<Point>& line : elementStrokePolylines(element)) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i == 0 || !(line[i] == line[i - 1])) {
                points.push_back(line[i]);
            }
        }
    }
    if (points.size() != static_cast<std::size_t>(stroke.elementCount())) {
        return testing::AssertionFailure()
               << stroke.elementCount() << " path elements against " << points.size() << " points";
    }
    for (int i = 0; i < stroke.elementCount(); ++i) {
        const QPainterPath::Element p = stroke.elementAt(i);
        const Point& q = points[static_cast<std::size_t>(i)];
        if (std::abs(p.x - q.x) > tolerance || std::abs(p.y - q.y) > tolerance) {
            return testing::AssertionFailure() << "point " << i << ": (" << p.x << ", " << p.y
                                               << ") against (" << q.x << ", " << q.y << ")";
        }
    }
    return testing::AssertionSuccess();
}

std::vector<PointF> circleOf(double cx, double cy, double outer, double inner, int corners) {
    std::vector<PointF> points;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        const double r = i % 2 == 0 ? outer : inner;
        points.push_back(anchor(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    points.push_back(points.front());
    return points;
}

// A rounded rectangle as the path its corners' arcs make.
std::vector<PointF> roundedRectangle(double x, double y, double w, double h, double r) {
    std::vector<PointF> points;
    const Point corners[4] = {
        {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= 8; ++i) {
            const double a = (c - 1 + i / 8.0) * std::numbers::pi / 2;
            points.push_back(
                anchor(corners[c].x + r * std::cos(a), corners[c].y + r * std::sin(a)));
        }
    }
    points.push_back(points.front());
    return points;
}

struct Shape {
    const char* name;
    DesignElement element;
    bool placedByBox;  // moved by x and y alone, so its paths are translated
};

std::vector<Shape> shapes() {
    std::vector<Shape> list;
    list.push_back({"rectangle", test::rectAt("r", 20.3, 30.7, 40, 25), true});
    DesignElement turned = test::rectAt("t", 120, 80, 33.3, 12.1);
    turned.rotation = 17.5;
    turned.fill = true;
    list.push_back({"turned filled rectangle", turned, true});
    DesignElement rounded;
    rounded.id = "rr";
    rounded.type = "path";
    rounded.paths = std::vector<std::vector<PointF>>{roundedRectangle(50, 60, 30, 20, 4)};
    rounded.fill = true;
    list.push_back({"rounded rectangle", rounded, false});
    list.push_back({"ellipse", test::ellipseAt("e", 10.1, 150.9, 33.3, 21.7), true});
    DesignElement mirrored = test::ellipseAt("m", 210, 40, 18, 44);
    mirrored.rotation = -63;
    mirrored.flipH = true;
    mirrored.fill = true;
    list.push_back({"turned mirrored filled ellipse", mirrored, true});
    DesignElement line = test::rectAt("l", 5, 5, 60, -20);
    line.type = "line";
    list.push_back({"line", line, true});
    list.push_back({"image", test::imageAt("i", 70, 120, 25, 25), true});
    list.push_back({"star", test::polylineOf("s", circleOf(150, 150, 20, 9, 10)), false});
    DesignElement ring;
    ring.id = "p";
    ring.type = "path";
    ring.paths = std::vector<std::vector<PointF>>{circleOf(240, 150, 30, 30, 36),
                                                  circleOf(240, 150, 12, 12, 12)};
    ring.fill = true;
    list.push_back({"path", ring, false});
    DesignElement text = test::rectAt("x", 30, 100, 80, 30);
    text.type = "text";
    text.text = "Ab";
    text.fontSize = 24;
    text.rotation = 8;
    text.fill = true;
    list.push_back({"text", text, true});
    return list;
}

TEST(ElementPathCacheTest, PathsAfterMovesEqualPathsBuiltAfresh) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        ElementPathCache cache;
        DesignElement element = shape.element;
        (void)cache.paths(element, true);
        // Many small steps, as a drag makes, to show that nothing builds up.
        for (int step = 0; step < 40; ++step) {
            offsetElement(element, 0.1 + step * 0.37, -0.3 - step * 0.11);
            (void)cache.paths(element, step % 2 == 0);
        }
        const ElementPathCache::Paths& moved = cache.paths(element, true);
        ElementPathCache fresh;
        const ElementPathCache::Paths& built = fresh.paths(element, true);
        EXPECT_GT(moved.stroke.elementCount(), 0);
        EXPECT_TRUE(samePath(moved.stroke, built.stroke));
        EXPECT_TRUE(samePath(moved.fill, built.fill));
        // What is drawn is the outline the rest of the program measures, hits and burns.
        EXPECT_TRUE(followsEdges(moved.stroke, element, 1e-9));
        if (shape.placedByBox) {
            EXPECT_EQ(cache.rebuilds(), 1u);  // the moves only translated the first paths
            EXPECT_EQ(cache.moves(), 40u);
        } else {
            EXPECT_EQ(cache.rebuilds(), 41u);  // their place is in their points
            EXPECT_EQ(cache.moves(), 0u);
        }
    }
}

TEST(ElementPathCacheTest, AChangeOfShapeAfterMovesBuildsThePathsAgain) {
    struct Change {
        const char* name;
        void (*apply)(DesignElement&);
    };
    const Change changes[] = {
        {"width", [](DesignElement& e) { e.w += 3; }},
        {"rotation", [](DesignElement& e) { e.rotation += 10; }},
        {"mirror", [](DesignElement& e) { e.flipV = !e.flipV; }},
        {"moved and resized at once",
         [](DesignElement& e) {
             e.x += 5;
             e.h *= 2;
         }},
        {"text", [](DesignElement& e) { e.text = "Wq"; }},
    };
    for (const Shape& shape : shapes()) {
        if (!shape.placedByBox) {
            continue;
        }
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(shape.name) + ", " + change.name);
            ElementPathCache cache;
            DesignElement element = shape.element;
            (void)cache.paths(element, true);
            for (int step = 0; step < 3; ++step) {
                offsetElement(element, 2.5, 1.25);
                (void)cache.paths(element, true);
            }
            change.apply(element);
            const ElementPathCache::Paths& changed = cache.paths(element, true);
            ElementPathCache fresh;
            const ElementPathCache::Paths& built = fresh.paths(element, true);
            EXPECT_TRUE(samePath(changed.stroke, built.stroke));
            EXPECT_TRUE(samePath(changed.fill, built.fill));
            EXPECT_EQ(cache.moves(), 3u);
            // A change the outline does not show (the text of a shape) may still build it.
            EXPECT_EQ(cache.rebuilds(), 2u);
        }
    }
}

class ElementPathCacheViewTest : public test::CanvasTest {
  protected:
    QImage render(MacCanvas& canvas) {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas.render(painter, QSizeF(kW, kH));
        painter.end();
        return image;
    }
    // The canvas as a new view over the same workspace draws it, every path built afresh.
    QImage renderFresh() {
        MacCanvas fresh(*store, *ws, *photos);
        fresh.setPalette(appearancePalette(false));
        fresh.resize(kW, kH);
        return render(fresh);
    }
};

TEST_F(ElementPathCacheViewTest, UndoAndRedoOfMovesAndResizesDrawTheOutlinesOfEachState) {
    std::vector<DesignElement> elements;
    for (const Shape& shape : shapes()) {
        elements.push_back(shape.element);
    }
    canvasWith(elements);
    ws->setSel({"r", "e", "m", "x", "s"});
    (void)render(*view);

    const auto sameAsFresh = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage drawn = render(*view);
        EXPECT_TRUE(drawn == renderFresh());
    };
    ws->moveSelection(true, 7.5, -3.25);
    sameAsFresh("moved");
    ws->moveSelection(true, -21, 14);
    sameAsFresh("moved again");
    ws->setSelectionDouble(true, 30, [](DesignElement& e, double w) { e.w = w; });
    sameAsFresh("resized");
    ws->moveSelection(true, 3, 3);
    sameAsFresh("resized and moved");
    const std::size_t moves = view->pathCache().moves();
    EXPECT_GE(moves, 12u);  // three moves of the four shapes placed by their box

    for (int i = 0; i < 4; ++i) {
        ws->undo();
        sameAsFresh("undone");
    }
    EXPECT_EQ(element("e").x, 10.1);
    for (int i = 0; i < 4; ++i) {
        ws->redo();
        sameAsFresh("redone");
    }
    EXPECT_GT(view->pathCache().moves(), moves);  // undoing a move moved the paths back
}

}  // namespace
}  // namespace pelkor
