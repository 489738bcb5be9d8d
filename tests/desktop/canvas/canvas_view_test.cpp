// canvas_view_test.cpp - The design canvas drawn into pictures and probed, its path cache, its
// input hand-over, and pictures of it in English light and Arabic dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/picture_fixture.h"
#include "desktop/canvas/canvas_fill_picture.h"
#include "desktop/canvas/grid_layer.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/canvas_fixture.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;

PointF at(double x, double y) {
    return test::anchor(x, y);
}

// A square ring: outer 40 mm, hole 20 mm, both closed sub-paths.
DesignElement ringAt(std::string id, double x, double y) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "path";
    e.paths = std::vector<std::vector<PointF>>{
        {at(x, y), at(x + 40, y), at(x + 40, y + 40), at(x, y + 40), at(x, y)},
        {at(x + 10, y + 10), at(x + 30, y + 10), at(x + 30, y + 30), at(x + 10, y + 30),
         at(x + 10, y + 10)}};
    return e;
}

class CanvasInputLog final : public CanvasInput {
  public:
    void dragChanged(const CanvasDrag& d) override { log.push_back({"changed", d}); }
    void dragEnded(const CanvasDrag& d) override { log.push_back({"ended", d}); }
    void hover(std::optional<Point> p) override { hovers.push_back(p); }
    void scroll(double dx, double dy, bool zoom, Point) override {
        scrolls.push_back({dx, dy});
        zoomed = zoom;
    }
    void pinch(double, Point) override {}

    std::vector<std::pair<std::string, CanvasDrag>> log;
    std::vector<std::optional<Point>> hovers;
    std::vector<Point> scrolls;
    bool zoomed = false;
};

// Zooms the workspace for every zoom step of the wheel.
class WheelZoom final : public CanvasInput {
  public:
    explicit WheelZoom(MacWS& ws) : ws_(ws) {}
    void dragChanged(const CanvasDrag&) override {}
    void dragEnded(const CanvasDrag&) override {}
    void hover(std::optional<Point>) override {}
    void scroll(double, double, bool zoom, Point) override {
        if (zoom) {
            ws_.zoom(1.1);
        }
    }
    void pinch(double, Point) override {}

  private:
    MacWS& ws_;
};

class CanvasViewTest : public test::CanvasTest {
  protected:
    QImage render(const CanvasLook& look = {}) {
        view->setLook(look);
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view->render(painter, QSizeF(kW, kH));
        painter.end();
        return image;
    }

    QColor probe(const QImage& image, Point model, Point nudge = {}) const {
        const Point v = ws->toView(model) + nudge;
        return image.pixelColor(static_cast<int>(v.x), static_cast<int>(v.y));
    }

    std::filesystem::path writePhoto(const std::string& name) {
        return test::writeSolidJpeg(dataDir() / "imports" / name, 8, 8, 230, 0, 0);
    }

    // How many pixels the widget shows unlike a whole frame drawn in one go.
    int pixelsUnlikeAWholeFrame(MacCanvas& canvas) {
        const QImage grabbed = canvas.grab().toImage();
        const QImage shown = grabbed.convertToFormat(QImage::Format_RGB32);
        // The same kind of surface: Qt renders text differently on opaque and on alpha ones.
        QImage whole(kW, kH, grabbed.format());
        QPainter painter(&whole);
        canvas.render(painter, QSizeF(kW, kH));
        painter.end();
        const QImage expected = whole.convertToFormat(QImage::Format_RGB32);
        if (shown.size() != expected.size()) {
            return kW * kH;
        }
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        return differing;
    }

    void waitForPhotos(std::size_t decodes) {
        int seen = 0;
        Connection c = photos->decoded().connect([&] { ++seen; });
        (void)render();  // asks for the pictures
        ASSERT_EQ(photos->decodesStarted(), decodes);
        ASSERT_TRUE(executor.runUntil([&] { return seen == static_cast<int>(decodes); }));
    }
};

bool near(const QColor& c, int r, int g, int b, int tolerance = 6) {
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

bool isGrey(const QColor& c, double level) {
    const int v = static_cast<int>(std::lround(level * 255));
    return near(c, v, v, v, 2);
}

TEST_F(CanvasViewTest, BedAndBackgroundLightAndDark) {
    canvasWith({});
    store->edit([](AppState& s) { s.settings.showGrid = false; });
    const QImage light = render();
    EXPECT_TRUE(isGrey(probe(light, {150, 100}), 1.0))
        << probe(light, {150, 100}).name().toStdString();
    EXPECT_TRUE(isGrey(light.pixelColor(70, 300), 0.8));

    CanvasLook dark;
    dark.darkBg = true;  // dark even in a light window
    const QImage image = render(dark);
    EXPECT_TRUE(isGrey(probe(image, {150, 100}), 0.3));
    EXPECT_TRUE(isGrey(image.pixelColor(70, 300), 0.16));
}

TEST_F(CanvasViewTest, GridLinesAreDrawnOncePerView) {
    canvasWith({});
    CanvasLook look;
    look.gridAlpha = 0.5;
    look.showRulers = false;
    const QImage image = render(look);
    // 10 mm lines at 20 pt: the line at x = 50 mm lies on view x 200, half a point wide, grey
    // at half opacity over white.
    const QColor line = probe(image, {50, 105});
    EXPECT_LT(line.red(), 245);
    EXPECT_GT(line.red(), 180);
    EXPECT_TRUE(isGrey(probe(image, {55, 105}), 1.0));             // between lines
    EXPECT_TRUE(isGrey(probe(image, {50, 105}, {0, -200}), 0.8));  // above the bed: no line
    (void)render(look);
    EXPECT_EQ(view->gridLayer().rasterisations(), 1u);
    // A pan by whole points moves the layer; a zoom draws it again.
    ws->pan({3, 0});
    (void)render(look);
    EXPECT_EQ(view->gridLayer().rasterisations(), 1u);
    EXPECT_EQ(view->gridLayer().shifts(), 1u);
    ws->zoom(1.5);
    (void)render(look);
    EXPECT_EQ(view->gridLayer().rasterisations(), 2u);
}

// A layer moved by a pan has every pixel of one drawn afresh for the new view: shifts each way,
// by whole device pixels at two pixel ratios, and one by a fraction (drawn afresh).
TEST_F(CanvasViewTest, AGridLayerMovedByAPanIsTheLayerDrawnAfresh) {
    const auto linesAt = [](double dx, double dy) {
        std::vector<ViewSegment> lines;
        for (int i = 0; i <= 30; ++i) {
            const double x = 13.25 + i * 17.5 + dx;
            lines.push_back({{x, 20.5 + dy}, {x, 380.5 + dy}});
            const double y = 20.5 + i * 12.5 + dy;
            lines.push_back({{13.25 + dx, y}, {538.25 + dx, y}});
        }
        return lines;
    };
    const QColor color(40, 40, 40, 110);
    const struct {
        double dx, dy, ratio;
        bool moved;
    } cases[] = {{12, 0, 1, true},   {-37, 0, 1, true},   {0, 21, 1, true},  {0, -8, 1, true},
                 {37, -21, 1, true}, {-250, 3, 1, true},  {5, 7, 2, true},   {0.5, 0, 2, true},
                 {0.5, 0, 1, false}, {0, 0.25, 1, false}, {900, 0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " at " << c.ratio);
        GridLayer panned;
        (void)panned.image(linesAt(0, 0), color, 0.5, QSizeF(kW, kH), c.ratio);
        const QImage moved = panned.image(linesAt(c.dx, c.dy), color, 0.5, QSizeF(kW, kH), c.ratio);
        EXPECT_EQ(panned.shifts(), c.moved ? 1u : 0u);
        GridLayer fresh;
        EXPECT_EQ(moved, fresh.image(linesAt(c.dx, c.dy), color, 0.5, QSizeF(kW, kH), c.ratio));
    }
}

TEST_F(CanvasViewTest, OrangeOriginRingAndRedCrossOnlyWhenConnected) {
    canvasWith({});
    store->edit([](AppState& s) {
        s.settings.showGrid = false;
        s.device.connected = false;
        s.device.mposX = 150;
        s.device.mposY = 100;
    });
    CanvasLook look;
    look.showRulers = false;
    const QImage off = render(look);
    const QColor ring = probe(off, {0, 0}, {5, 0});  // on the ring, right of the corner
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.blue(), 80);
    EXPECT_GT(ring.red() - ring.green(), 60);
    EXPECT_TRUE(isGrey(probe(off, {150, 100}, {5, 0}), 1.0));  // no red cross

    store->edit([](AppState& s) { s.device.connected = true; });
    const QColor cross = probe(render(look), {150, 100}, {5, 0});
    EXPECT_GT(cross.red(), 200);
    EXPECT_LT(cross.green(), 140);
}

TEST_F(CanvasViewTest, AFilledRingKeepsItsHole) {
    canvasWith({ringAt("ring", 100, 50)});
    store->edit([](AppState& s) { s.settings.showGrid = false; });
    CanvasLook look;
    look.filled = true;
    const QImage image = render(look);
    const QColor band = probe(image, {105, 55});  // between the outer and inner square
    const QColor hole = probe(image, {120, 70});
    EXPECT_LT(band.red(), 220);  // tinted with the engrave blue
    EXPECT_GT(band.blue(), band.red());
    EXPECT_TRUE(isGrey(hole, 1.0));
    // Without the preference the band stays white too.
    EXPECT_TRUE(isGrey(probe(render(), {105, 55}), 1.0));
}

TEST_F(CanvasViewTest, PhotosOnlyFromImportsAndALostPhotoShowsItsOutline) {
    const std::filesystem::path inside = writePhoto("img_ok.jpg");
    const std::filesystem::path elsewhere = temp.path() / "private.jpg";
    std::filesystem::copy_file(inside, elsewhere);
    DesignElement shown = rectAt("shown", 20, 20, 40, 40);
    shown.type = "image";
    shown.src = inside.string();
    DesignElement refused = rectAt("refused", 100, 20, 40, 40);
    refused.type = "image";
    refused.src = elsewhere.string();
    DesignElement lost = rectAt("lost", 180, 20, 40, 40);
    lost.type = "image";
    lost.src = (dataDir() / "imports" / "gone.jpg").string();
    canvasWith({shown, refused, lost});
    store->edit([](AppState& s) { s.settings.showGrid = false; });

    waitForPhotos(1);  // only the file in imports is read
    const QImage image = render();
    const QColor picture = probe(image, {40, 40});
    EXPECT_GT(picture.red(), 200);
    EXPECT_LT(picture.green(), 60);
    for (const Point corner : {Point{100, 20}, Point{180, 20}}) {
        EXPECT_TRUE(isGrey(probe(image, corner + Point{20, 20}), 1.0));  // no picture
        const QColor edge = probe(image, corner + Point{20, 0});         // the outline
        EXPECT_GT(edge.blue() - edge.red(), 80);
    }
    (void)render();
    EXPECT_EQ(photos->decodesStarted(), 1u);  // decoded once, not per frame
}

TEST_F(CanvasViewTest, OnlyTheChangedElementsPathIsRebuiltAndAMovedOnesIsMoved) {
    std::vector<DesignElement> elements;
    for (int i = 0; i < 5; ++i) {
        elements.push_back(rectAt("r" + std::to_string(i), 10 + 30 * i, 10, 20, 20));
    }
    canvasWith(elements);
    (void)render();
    EXPECT_EQ(view->pathCache().rebuilds(), 5u);
    (void)render();
    EXPECT_EQ(view->pathCache().rebuilds(), 5u);

    ws->setSel({"r2"});
    ws->moveSelection(true, 3, 4);
    (void)render();
    EXPECT_EQ(view->pathCache().rebuilds(), 5u);
    EXPECT_EQ(view->pathCache().moves(), 1u);
    ws->setSelectionDouble(true, 25, [](DesignElement& e, double w) { e.w = w; });
    (void)render();
    EXPECT_EQ(view->pathCache().rebuilds(), 6u);
    EXPECT_EQ(view->pathCache().moves(), 1u);

    ws->zoom(1.5);
    ws->pan({10, -20});
    (void)render();
    EXPECT_EQ(view->pathCache().rebuilds(), 6u);

    ws->edit(true, [](Project& p) { p.elements.erase(p.elements.begin()); });
    (void)render();
    EXPECT_EQ(view->pathCache().size(), 4u);  // the deleted element's path is let go
}

TEST_F(CanvasViewTest, PointerInputIsHandedOn) {
    MacCanvas& canvas = canvasWith({});
    CanvasInputLog input;
    canvas.setInput(&input);
    canvas.show();
    settle();

    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&canvas, QPoint(130, 90));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(130, 90));
    ASSERT_EQ(input.log.size(), 3u);
    EXPECT_EQ(input.log[0].first, "changed");
    EXPECT_EQ(input.log[1].second.translation, (Point{30, -10}));
    EXPECT_EQ(input.log[2].first, "ended");
    EXPECT_EQ(input.log[2].second.startLocation, (Point{100, 100}));
    EXPECT_TRUE(input.log[2].second.shift);

    // A click without movement ends where it began.
    input.log.clear();
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_EQ(input.log.size(), 2u);
    EXPECT_EQ(input.log[1].first, "ended");
    EXPECT_EQ(input.log[1].second.translation, (Point{0, 0}));

    QTest::mouseMove(&canvas, QPoint(70, 80));
    ASSERT_FALSE(input.hovers.empty());
    EXPECT_EQ(input.hovers.back(), (Point{70, 80}));
}

TEST_F(CanvasViewTest, SizeChangesFitTheBedOnce) {
    MacCanvas& canvas = canvasWith({});
    EXPECT_FALSE(ws->fitted());
    canvas.resize(900, 640);
    canvas.show();
    settle();
    EXPECT_EQ(ws->viewSize(), (ViewSize{900, 640}));
    EXPECT_TRUE(ws->fitted());
}

// Pictures of a small design with one shape selected, for people to look at.
TEST_F(CanvasViewTest, PicturesInEnglishLightAndArabicDark) {
    DesignElement cut = rectAt("cut", 20, 20, 80, 50);
    cut.mode = "cut";
    DesignElement ellipse = rectAt("ellipse", 120, 30, 60, 60);
    ellipse.type = "ellipse";
    DesignElement mark = rectAt("mark", 200, 110, 70, 40);
    mark.mode = "mark";
    mark.rotation = 20;
    MacCanvas& canvas = canvasWith({cut, ellipse, ringAt("ring", 40, 110), mark});
    ws->setSel({"ellipse"});
    ws->setTool("rect");
    ws->setCursor(Point{150, 140});
    store->edit([](AppState& s) {
        s.device.connected = true;
        s.device.mposX = 240;
        s.device.mposY = 60;
    });
    CanvasLook look;
    look.filled = true;
    look.centerCross = true;
    canvas.setLook(look);
    canvas.show();
    settle();
    ws->setScale(2);
    ws->setOffset({100, 80});
    settle();
    const std::filesystem::path folder(PELKOR_TEST_OUTPUT_DIR);
    const QImage light = canvas.grab().toImage();
    EXPECT_TRUE(light.save(QString::fromStdString((folder / "canvas-en-light.png").string())));
    EXPECT_TRUE(isGrey(light.pixelColor(60, 300), 0.8));

    store->edit([](AppState& s) { s.settings.language = "ar"; });
    canvas.setLayoutDirection(Qt::RightToLeft);
    canvas.setPalette(appearancePalette(true));
    settle();
    const QImage dark = canvas.grab().toImage();
    EXPECT_TRUE(dark.save(QString::fromStdString((folder / "canvas-ar-dark.png").string())));
    EXPECT_TRUE(isGrey(dark.pixelColor(60, 300), 0.16));
}

// The widget keeps its elements in a picture and mends it where elements change; what it shows
// must be exactly what a whole frame draws, light, dark and filled, after every kind of change.
TEST_F(CanvasViewTest, TheKeptPictureShowsWhatAWholeFrameDraws) {
    std::vector<DesignElement> elements;
    for (int i = 0; i < 40; ++i) {
        DesignElement e = rectAt("r" + std::to_string(i), 10 + (i % 8) * 34, 10 + (i / 8) * 36,
                                 24 + (i % 3) * 6, 20);
        e.type = i % 4 == 1 ? "ellipse" : "rect";
        e.mode = i % 3 == 0 ? "cut" : "engrave";
        e.rotation = i % 5 == 0 ? 15 : 0;
        elements.push_back(e);
    }
    elements.push_back(ringAt("ring", 120, 60));
    MacCanvas& canvas = canvasWith(elements);
    canvas.show();
    settle();
    ws->setScale(2);
    ws->setOffset({100, 80});
    settle();
    const auto expectSameAsWhole = [&](const char* step) {
        SCOPED_TRACE(step);
        settle();
        EXPECT_EQ(pixelsUnlikeAWholeFrame(canvas), 0);
    };
    expectSameAsWhole("first frame");

    const std::size_t wholeDraws = canvas.elementLayer().wholeDraws();
    ws->setSel({"r9", "r10", "ring"});
    ws->moveSelection(false, 3.5, -2.25);
    expectSameAsWhole("three elements moved");
    ws->moveSelection(false, 40, 0);  // over their neighbours
    expectSameAsWhole("moved over others");
    IdSet many;
    for (int i = 0; i < 24; ++i) {
        many.insert("r" + std::to_string(i));
    }
    ws->setSel(many);
    ws->moveSelection(false, 1.25, 0.75);  // enough shapes for the mend to be shared out
    expectSameAsWhole("many moved");
    ws->editSelection(false, {"r20"}, [](DesignElement& e) { e.mode = "cut"; });
    expectSameAsWhole("a colour changed");
    ws->setSel({"r12"});
    ws->deleteSelection();
    expectSameAsWhole("one deleted");
    ws->addElement(false, ringAt("ring2", 130, 70));
    expectSameAsWhole("one added over others");
    // Each of those mended the picture where it changed; none drew it whole.
    EXPECT_EQ(canvas.elementLayer().wholeDraws(), wholeDraws);
    EXPECT_GE(canvas.elementLayer().partDraws(), 5u);

    ws->setCursor(Point{150, 100});
    expectSameAsWhole("the pointer on the canvas");
    ws->setMarquee(Rect{150, 150, 120, 80});
    expectSameAsWhole("a marquee");
    ws->setMarquee(std::nullopt);
    ws->setSel({"r3"});
    expectSameAsWhole("another selection");

    ws->pan({37, -21});
    expectSameAsWhole("panned by whole points");
    ws->pan({-250, 0});
    expectSameAsWhole("panned far");
    EXPECT_GE(canvas.elementLayer().panDraws(), 2u);

    canvas.setPalette(appearancePalette(true));
    expectSameAsWhole("dark");
    CanvasLook filled;
    filled.filled = true;
    canvas.setLook(filled);
    expectSameAsWhole("filled");
    ws->moveSelection(false, -6, 5);
    expectSameAsWhole("filled, one moved");
    ws->editSelection(false, {"ring"}, [](DesignElement& e) { e.mode = "engrave"; });
    expectSameAsWhole("filled, a colour changed");
    ws->setHiddenLayers({"cut"});
    expectSameAsWhole("a layer hidden");
    ws->zoom(1.3);
    expectSameAsWhole("zoomed");
    // Steps of one zoom show the picture of its start scaled; once the zoom rests, it is drawn
    // afresh at the scale reached.
    WheelZoom input(*ws);
    canvas.setInput(&input);
    settle();
    const std::size_t beforeZoom = canvas.elementLayer().wholeDraws();
    for (int step = 0; step < 3; ++step) {
        QWheelEvent wheel(QPointF(300, 200), canvas.mapToGlobal(QPointF(300, 200)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&canvas, &wheel);
        settle();
    }
    EXPECT_EQ(canvas.elementLayer().wholeDraws(), beforeZoom);
    // The rest is a timer of real time.
    ASSERT_TRUE(settleUntil([&] { return canvas.elementLayer().wholeDraws() > beforeZoom; }));
    expectSameAsWhole("a zoom rested");
    EXPECT_EQ(canvas.elementLayer().wholeDraws(), beforeZoom + 1);
}

// The kept picture is drawn whole by several threads, each over its band of rows; the seams
// between bands must not show: hairlines, bold outlines, texts, fills and turned photos that
// cross them come out as one frame draws them, antialiased or not, light or dark.
TEST_F(CanvasViewTest, AWholePictureDrawnInBandsShowsNoSeams) {
    std::vector<DesignElement> elements;
    for (int i = 0; i < 24; ++i) {
        // Tall and thin, across every band; every third turned.
        DesignElement e =
            rectAt("tall" + std::to_string(i), 5 + i * 12.3, 2 + (i % 4) * 0.37, 4 + (i % 5), 190);
        e.type = i % 4 == 3 ? "ellipse" : "rect";
        e.mode = i % 3 == 0 ? "cut" : "engrave";
        e.fill = i % 2 == 0;  // filled engraving is outlined bold
        e.rotation = i % 3 == 1 ? 7 : 0;
        elements.push_back(e);
    }
    for (int i = 0; i < 8; ++i) {
        DesignElement text = rectAt("text" + std::to_string(i), 20 + i * 30, 10 + i * 23.7, 10, 10);
        text.type = "text";
        text.text = "Seam Ag";
        text.fontSize = 10 + i * 4;
        text.fill = i % 2 == 1;
        text.rotation = i % 3 == 2 ? -20 : 0;
        elements.push_back(text);
    }
    for (int i = 0; i < 2; ++i) {
        DesignElement photo = rectAt("photo" + std::to_string(i), 60 + i * 120, 30, 90, 120);
        photo.type = "image";
        photo.src = writePhoto("seam" + std::to_string(i) + ".jpg").string();
        photo.rotation = i == 0 ? 30 : 0;
        photo.flipV = i == 1;
        elements.push_back(photo);
    }
    elements.push_back(ringAt("ring", 150, 80));
    MacCanvas& canvas = canvasWith(elements);
    store->edit([](AppState& s) { s.settings.showGrid = false; });
    waitForPhotos(2);
    canvas.show();
    const std::filesystem::path folder(PELKOR_TEST_OUTPUT_DIR);
    const auto expectSameAsWhole = [&](const char* step, const char* shot = nullptr) {
        SCOPED_TRACE(step);
        settle();
        EXPECT_EQ(pixelsUnlikeAWholeFrame(canvas), 0);
        if (shot != nullptr) {
            EXPECT_TRUE(canvas.grab().save(QString::fromStdString((folder / shot).string())));
        }
    };
    ws->setOffset({100.3, 80.6});  // off the pixel grid
    expectSameAsWhole("light", "canvas-bands-en-light.png");
    CanvasLook filled;
    filled.filled = true;
    canvas.setLook(filled);
    expectSameAsWhole("filled, fills drawn directly");
    canvas.redrawElements();
    expectSameAsWhole("filled, fills copied from their pictures",
                      "canvas-bands-filled-en-light.png");
    CanvasLook sharp;
    sharp.antialias = false;
    sharp.filled = true;
    canvas.setLook(sharp);
    expectSameAsWhole("without antialiasing");
    canvas.setPalette(appearancePalette(true));
    canvas.setLook(filled);
    expectSameAsWhole("dark, filled", "canvas-bands-filled-en-dark.png");
    EXPECT_GE(canvas.elementLayer().wholeDraws(), 5u);
}

// A closed star of `points` points about `centre`, its height stretched by `stretch`.
QPainterPath starPath(int points, QPointF centre, double outer, double inner, double stretch) {
    QPainterPath star;
    for (int i = 0; i < points * 2; ++i) {
        const double a = i * 3.14159265 / points;
        const double r = i % 2 == 0 ? outer : inner;
        star.lineTo(centre.x() + r * std::cos(a), centre.y() + stretch * r * std::sin(a));
    }
    star.closeSubpath();
    return star;
}

// A light picture crossed by lines, so that a fill's blend over it shows in every pixel.
QImage linedPicture(QSize size, const QColor& ink, int step) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 245));
    QPainter painter(&image);
    painter.setPen(ink);
    for (int x = 0; x < size.width(); x += step) {
        painter.drawLine(x, 0, size.width() - x, size.height());
    }
    return image;
}

// A filled element is copied from a picture of its fill; every pixel must blend exactly as
// Qt's own fill, at any fraction of a pixel, after a shift by whole pixels and after a zoom.
TEST_F(CanvasViewTest, AFillCopiedFromItsPictureBlendsAsTheFillDoes) {
    QPainterPath star = starPath(5, QPointF(12, 12), 9, 4, 1);
    star.setFillRule(Qt::OddEvenFill);
    star.addEllipse(QPointF(12, 12), 2, 2);  // a hole
    const QColor color(20, 120, 230, 64);
    const auto background = [] { return linedPicture(QSize(160, 120), QColor(200, 40, 40), 7); };
    struct Step {
        const char* name;
        double scale, dx, dy;
    };
    const Step steps[] = {{"first", 2.5, 10.3, 20.7},
                          {"moved by whole pixels", 2.5, 33.3, 17.7},
                          {"moved by a fraction", 2.5, 10.55, 20.1},
                          {"zoomed", 3.1, 10.3, 20.7},
                          {"without antialiasing", 3.1, 10.3, 20.7}};
    FillPicture kept;
    qint64 reused = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const bool antialias = std::string(step.name) != "without antialiasing";
        const QTransform at(step.scale, 0, 0, -step.scale, step.dx, step.dy + 60);
        QImage direct = background();
        QImage copied = background();
        QPainter one(&direct);
        one.setRenderHint(QPainter::Antialiasing, antialias);
        one.setTransform(at);
        one.fillPath(star, color);
        one.end();
        QPainter other(&copied);
        other.setRenderHint(QPainter::Antialiasing, antialias);
        other.setTransform(at);
        fillThroughPicture(other, star, color, kept);  // a new scale: filled as it is
        fillThroughPicture(other, star, color, kept);  // the same again: through a picture
        other.end();
        // Twice over the same pixels, so filled twice directly too.
        one.begin(&direct);
        one.setRenderHint(QPainter::Antialiasing, antialias);
        one.setTransform(at);
        one.fillPath(star, color);
        one.end();
        EXPECT_EQ(copied, direct);
        if (std::string(step.name) == "first") {
            reused = kept.image.cacheKey();
        } else if (std::string(step.name) == "moved by whole pixels") {
            EXPECT_EQ(kept.image.cacheKey(), reused);  // not drawn again
        }
    }
}

// A frame at rest at a scale met for the first time draws the fill pictures at once, each filled
// a few rows at a time and reusing the last picture's pixels; every pixel must still blend
// exactly as Qt's own fill of the whole shape, whatever the size, scale and antialiasing.
TEST_F(CanvasViewTest, AFillPictureMadeAtANewScaleBlendsAsTheFillDoes) {
    QPainterPath star = starPath(7, QPointF(32, 32), 30, 11, 1.3);
    star.setFillRule(Qt::WindingFill);
    star.addEllipse(QPointF(30, 33), 5, 9);
    const QColor color(200, 60, 20, 64);
    const auto background = [] { return linedPicture(QSize(300, 360), QColor(40, 40, 200), 9); };
    struct Step {
        double scale, dx, dy;
        bool antialias;
    };
    // A zoom resting at one scale after another, in and out by a step, a shrink, a large one,
    // the first one again.
    const Step steps[] = {{1.0, 10.3, 20.7, true},    {1.01, 9.8, 20.1, true},
                          {1.0201, 9.3, 19.45, true}, {0.96, 11.1, 20.3, true},
                          {0.4, 50.61, 40.2, true},   {4.1, 12.2, 7.9, true},
                          {4.1, 12.2, 7.9, false},    {1.0, 10.3, 20.7, true}};
    FillPicture kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << step.scale << " antialias " << step.antialias);
        const QTransform at(step.scale, 0, 0, step.scale, step.dx, step.dy);
        QImage direct = background();
        QPainter one(&direct);
        one.setRenderHint(QPainter::Antialiasing, step.antialias);
        one.setTransform(at);
        one.fillPath(star, color);
        one.end();
        keepFillPicture(at, QSizeF(300, 360), 1, step.antialias, star, color, kept,
                        FillPictureAt::AnyScale);
        ASSERT_FALSE(kept.image.isNull());
        EXPECT_EQ(kept.at.m11(), step.scale);  // made now, not at a later frame
        QImage copied = background();
        QPainter other(&copied);
        other.setRenderHint(QPainter::Antialiasing, step.antialias);
        other.setTransform(at);
        fillFromPicture(other, star, color, kept);
        other.end();
        EXPECT_EQ(copied, direct);
    }
}

}  // namespace
}  // namespace pelkor
