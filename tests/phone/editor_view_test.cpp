// editor_view_test.cpp - The phone editor screen driven with real mouse, wheel and button events.
#include "phone/editor/editor_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <numbers>

#include "desktop/job/job_safety_dialog.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "phone/editor/editor_canvas.h"
#include "phone/editor/eraser_bar.h"
#include "phone/editor_view_fixture.h"
#include "phone/imported_triangle.h"
#include "phone/main_tab_view.h"
#include "phone/model/editor/editor_scene.h"
#include "phone/model/editor/element_box.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// The drag arrives as a press, two moves and a release, yet must come out as one element and one
// undo step.
TEST_F(EditorViewTest, ARectangleDragMakesOneElementAndOneUndoStep) {
    show({});
    ASSERT_TRUE(model().fitted);
    click("tool_rect");
    EXPECT_TRUE(child<QToolButton>("tool_rect")->isChecked());
    EXPECT_FALSE(child<QToolButton>("tool_select")->isChecked());
    dragOnCanvas(at(40, 40), at(100, 90));
    ASSERT_EQ(stored().elements.size(), 1u);
    const DesignElement& rect = stored().elements[0];
    EXPECT_EQ(rect.type, "rect");
    // at() rounds to whole pixels before the canvas turns the points back into millimetres, so 100
    // - 40 = 60 and 90 - 40 = 50 hold only to within the tolerance.
    EXPECT_NEAR(rect.w, 60, 1);
    EXPECT_NEAR(rect.h, 50, 1);
    EXPECT_EQ(model().undoStack.size(), 1u);
    EXPECT_TRUE(child<QToolButton>("undo")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("redo")->isEnabled());

    // Undo moves the single step over to the redo side, so the two buttons swap their enabled
    // state. Redo then brings the same element back.
    click("undo");
    EXPECT_TRUE(stored().elements.empty());
    EXPECT_TRUE(child<QToolButton>("redo")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("undo")->isEnabled());
    click("redo");
    EXPECT_EQ(stored().elements.size(), 1u);
}

TEST_F(EditorViewTest, ADragMovesTheSelectionAndRebuildsOnlyItsOutline) {
    show({shapeAt("r", "rect", 50, 50, 40, 30), shapeAt("e", "ellipse", 150, 50, 40, 30),
          shapeAt("l", "line", 10, 10, 40, 30)});
    (void)canvas().grab();
    // The grab above paints one frame, which builds an outline for each of the three shapes. This
    // count is the baseline for the check after the drag.
    const std::size_t built = canvas().painter().paths().rebuilds();
    EXPECT_EQ(built, 3u);
    // (70, 65) is the middle of "r", so the same gesture selects and moves it. The shift is +30,
    // -20, which takes its corner from (50, 50) to (80, 30).
    dragOnCanvas(at(70, 65), at(100, 45));
    EXPECT_EQ(stored().selectedId, "r");
    EXPECT_NEAR(stored().elements[0].x, 80, 1);
    EXPECT_NEAR(stored().elements[0].y, 30, 1);
    EXPECT_EQ(model().undoStack.size(), 1u);
    (void)canvas().grab();
    // One rebuild more than the baseline means that the ellipse and the line came from the cached
    // outlines. A cache that dropped everything on a change would give built + 3.
    EXPECT_EQ(canvas().painter().paths().rebuilds(), built + 1);
}

// The percentages are relative to the fitted view and rounded. One step multiplies by 1.15: 100
// becomes 115, then 1.15 × 1.15 = 1.3225 shows as 132%. A step out from the fitted view gives 1 /
// 1.15 = 0.87, or 87%.
TEST_F(EditorViewTest, CtrlWheelAndTheZoomButtonsZoom) {
    show({});
    QLabel* percent = child<QLabel>("zoomPercent");
    EXPECT_EQ(percent->text(), QStringLiteral("100%"));
    const QPointF centre(canvas().width() / 2.0, canvas().height() / 2.0);
    // An angle delta of 120 is one notch of an ordinary wheel. The event is built by hand so that
    // it can carry the Ctrl modifier.
    QWheelEvent wheel(centre, canvas().mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas(), &wheel);
    settle();
    EXPECT_EQ(percent->text(), QStringLiteral("115%"));
    // A wheel zoom is complete in itself, so it must leave no pinch start scale behind for a later
    // gesture to start from.
    EXPECT_LT(model().pinchStartScale, 0);
    // Without Ctrl the wheel leaves the zoom alone.
    QWheelEvent plain(centre, canvas().mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas(), &plain);
    settle();
    EXPECT_EQ(percent->text(), QStringLiteral("115%"));
    click("zoomIn");
    EXPECT_EQ(percent->text(), QStringLiteral("132%"));
    // Fitting drops both steps taken so far, so the zoom out that follows starts from 100% and not
    // from 132%.
    click("fitScreen");
    EXPECT_EQ(percent->text(), QStringLiteral("100%"));
    click("zoomOut");
    EXPECT_EQ(percent->text(), QStringLiteral("87%"));
}

// The frame after a zoom step draws the outlines kept at the former zoom, scaled; once the
// zoom rests the canvas paints again by itself, stroked afresh, as a canvas that never saw the
// former zoom paints it.
TEST_F(EditorViewTest, AZoomStepReusesTheOutlinesThenSettles) {
    show({shapeAt("r", "rect", 50, 50, 40, 30), shapeAt("e", "ellipse", 150, 50, 40, 30),
          shapeAt("l", "line", 10, 10, 40, 30)});
    (void)canvas().grab();
    (void)canvas().grab();
    // The canvas has to be at rest with outlines stroked for the present zoom. Otherwise the
    // provisional frame below could be left over from an earlier one.
    EXPECT_FALSE(canvas().painter().provisional());
    model().zoomBy(EditorModel::kZoomStep);
    // This grab has to come straight after the zoom step, before the event loop runs again,
    // because the scaled frame is replaced once the zoom rests.
    const QImage scaled = canvas().grab().toImage();
    EXPECT_TRUE(canvas().painter().provisional());
    // The condition only looks at the painter and grabs nothing, so the settled frame has to be
    // asked for by the canvas itself. qWaitFor runs the real event loop, for two seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas().painter().provisional(); }, 2000))
        << "no frame came once the zoom rested";
    const QImage settled = canvas().grab().toImage();

    // The second canvas shares the model, and with it the zoom and position, but has a painter of
    // its own that holds no outlines from before the step.
    EditorCanvas fresh(model());
    fresh.resize(canvas().size());
    (void)fresh.grab();
    const QImage expected = fresh.grab().toImage();
    EXPECT_EQ(expected.size(), settled.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            differing += expected.pixel(x, y) != settled.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // This guards the comparison above: if the first frame already equalled the settled one, the
    // test would show nothing about the outlines being stroked again.
    EXPECT_NE(scaled, settled) << "the scaled frame is a stand-in, lines a little off";
}

// Small outlines are drawn through one scratch picture in turn: a sprite drawn after a larger
// one carries nothing of it, so each element looks as it does alone.
TEST_F(EditorViewTest, AnOutlineDrawnAfterAnotherCarriesNothingOfIt) {
    // The small rectangle covers x 160 to 172 and the ellipse x 20 to 130, so they share no part
    // of the bed. Any difference around the rectangle must come from the drawing and not from an
    // overlap.
    const DesignElement small = shapeAt("s", "rect", 160, 60, 12, 8);
    show({shapeAt("e", "ellipse", 20, 20, 110, 110), small});
    (void)canvas().grab();
    const QImage both = canvas().grab().toImage();

    EditorCanvas alone(model());
    // The ellipse is erased from the draft alone, with the store left as it was. It has to happen
    // after the picture of both was taken, since the two canvases read the same model.
    model().draft->elements.erase(model().draft->elements.begin());
    alone.resize(canvas().size());
    const QImage expected = alone.grab().toImage();
    // Two opposite corners of the rectangle are enough, as normalized() puts them in order
    // whichever way up the bed is drawn. The margin of 4 pixels takes in the width of the line.
    const QPoint a = at(160, 60 + 8), b = at(160 + 12, 60);
    const QRect around = QRect(a, b).normalized().adjusted(-4, -4, 4, 4);
    // An empty or collapsed area would let the pixel loop pass without comparing anything.
    ASSERT_GT(around.width(), 12);
    int differing = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            differing += expected.pixel(x, y) != both.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(EditorViewTest, CancelCommitsAndTheCameraFlashes) {
    show({});
    click("tool_camera");
    QLabel* flash = child<QLabel>("editorFlash");
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->text(), QStringLiteral("Camera is not available"));
    // The flash is cleared by a timer on the store's virtual time, so advancing the executor is
    // enough and no real waiting is needed.
    executor.advance(EditorModel::kFlashClear);
    settle();
    EXPECT_FALSE(flash->isVisible());
    // The camera being unavailable must not disable a tool, the camera's own included, nor bring
    // up an importer.
    for (const EditorTool& tool : kEditorTools) {
        EXPECT_TRUE(child<QToolButton>(("tool_" + std::string(tool.id)).c_str())->isEnabled())
            << tool.id;
    }
    EXPECT_EQ(view->importer(), nullptr);
    // The new name is written to the draft only. That it reaches the store shows that Cancel saves
    // the draft before the host is told to dismiss; it does not throw the changes away.
    model().draft->name = "Renamed";
    click("editorCancel");
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(stored().name, "Renamed");
}

TEST_F(EditorViewTest, WithoutAProjectOnlyCancelShows) {
    store->edit([](AppState& s) { s.settings.language = "en"; });
    // show() cannot be used here because it creates a project. The view is built by hand over an
    // emptied list, with just the one host callback this test needs.
    store->editProjects([](ProjectList& list) { list.clear(); });
    EditorHost host;
    host.dismiss = [this] { ++dismissals; };
    view = std::make_unique<EditorView>(*store, std::move(host));
    view->model().setShown(true);
    view->show();
    settle();
    QLabel* text = child<QLabel>("noProject");
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("No project"));
    click("noProjectCancel");
    EXPECT_EQ(dismissals, 1);
    // The view stays open while the project appears, so it has to follow the store and swap the
    // placeholder for the canvas without being built again.
    store->createProject("Later");
    settle();
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(child<QWidget>("editorCanvas")->isVisible());
}

// Without a device, Start must stop at the request to connect: the host is asked once, the reason
// is flashed, and the safety sheet is not created.
TEST_F(EditorViewTest, StartUnconnectedAsksTheHostForTheConnectionSheet) {
    show({});
    click("editorNext");
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(child<QLabel>("editorFlash")->text(),
              QStringLiteral("Connect a device first (Device → Connect / Simulator)."));
    EXPECT_EQ(view->safetySheet(), nullptr);
}

// Every kind of element, one of each mode, a locked and a turned one, a selection, and a
// picture from the imports beside one from elsewhere.
std::vector<DesignElement> everyKind(const std::filesystem::path& dataDir) {
    // QImage::save does not create folders, so the imports folder has to exist before the picture
    // is written.
    std::filesystem::create_directories(dataDir / "imports");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 60));
    // Dark columns at x = 0, 10, 20 and so on up to 50 give the picture stripes that can be made
    // out in the screenshot.
    for (int x = 0; x < 60; x += 10) {
        for (int y = 0; y < 40; ++y) {
            picture.setPixelColor(x, y, QColor(30, 30, 30));
        }
    }
    const std::filesystem::path imported = dataDir / "imports" / "img_test.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(imported.string())));

    DesignElement rect = shapeAt("rect", "rect", 10, 130, 50, 40);
    rect.fill = true;
    DesignElement ellipse = shapeAt("ellipse", "ellipse", 70, 130, 50, 40);
    ellipse.mode = "cut";
    DesignElement line = shapeAt("line", "line", 130, 130, 40, 40);
    line.mode = "mark";
    // The polyline, the stroke and the barcode carry their shape in `points`, in bed millimetres.
    // The 1 × 1 box passed here does not describe where they lie.
    DesignElement poly = shapeAt("poly", "polyline", 0, 0, 1, 1);
    poly.points = std::vector{pointAt(185, 130), pointAt(230, 170), pointAt(280, 135)};
    poly.fill = true;
    DesignElement stroke = shapeAt("draw", "draw", 0, 0, 1, 1);
    stroke.points =
        std::vector{pointAt(10, 70), pointAt(25, 110), pointAt(40, 80), pointAt(55, 115)};
    DesignElement code = shapeAt("code", "barcode", 0, 0, 1, 1);
    std::vector<PointF> bars;
    // Each bar is a pair of points, its two ends at y 70 and 110. Every third bar uses the wider
    // factor, which makes the gaps uneven: bars 2, 3 and 4 stand at x 74.4, 77.8 and 78.8.
    for (int i = 0; i < 12; ++i) {
        const double x = 70 + i * (i % 3 == 0 ? 2.6 : 2.2);
        bars.push_back(pointAt(x, 70));
        bars.push_back(pointAt(x, 110));
    }
    code.points = bars;
    DesignElement text = shapeAt("text", "text", 110, 75, 80, 30);
    text.text = "PELKOR";
    text.fontSize = 14;
    text.fill = true;
    text.underline = true;
    text.rotation = 15;
    DesignElement photo = shapeAt("photo", "image", 200, 70, 60, 40);
    photo.src = imported.string();
    DesignElement foreign = shapeAt("foreign", "image", 200, 15, 45, 35);
    // This source lies outside the imports folder under dataDir, which is what the screenshot test
    // relies on when it expects no picture for it.
    foreign.src = "/etc/hostname";
    DesignElement locked = shapeAt("locked", "rect", 20, 15, 40, 30);
    locked.locked = true;
    locked.rotation = 20;
    DesignElement path = shapeAt("path", "path", 80, 15, 50, 35);
    path.paths = std::vector<std::vector<PointF>>{
        {pointAt(80, 15), pointAt(130, 15), pointAt(95, 50)}, {pointAt(100, 20), pointAt(120, 30)}};
    path.flipH = true;
    // The order matters to the caller: the screenshot test takes the photo by its index, 7, and
    // counts two images among the eleven elements.
    return {rect, ellipse, line, poly, stroke, code, text, photo, foreign, locked, path};
}

TEST_F(EditorViewTest, ScreenshotsOfEveryKindInEnglishLightAndArabicDark) {
    std::vector<DesignElement> all = everyKind(dataDir());
    show(all);
    // The selection is made in the store behind the editor's back, so the draft has to be loaded
    // again before the canvas can show it.
    store->editProject(stored().id, [](Project& p) { p.selectedId = "rect"; });
    model().loadDraft(true);
    const std::string photo = *all[7].src;
    // The picture becomes available some time after the first paint. The predicate also handles
    // Qt's events, so that work queued on either side, executor or Qt, can go on.
    ASSERT_TRUE(executor.runUntil([&] {
        QCoreApplication::processEvents();
        return canvas().imageCache().picture(photo) != nullptr;
    }));
    settle();
    // The picture outside the imports is never opened: its frame alone is drawn.
    EXPECT_EQ(canvas().imageCache().picture("/etc/hostname"), nullptr);
    EXPECT_EQ(canvas().imageCache().decodesStarted(), 1u);
    const QImage light = view->grab().toImage();
    saveShot(*view, "phone_editor_en_light.png");
    // The canvas's own background, whatever the theme.
    EXPECT_EQ(canvas().grab().toImage().pixelColor(3, 3).name(),
              toQColor(Palette::previewBackground).name());
    // Every element was drawn through the cache, once each.
    EXPECT_EQ(canvas().painter().paths().size(), all.size() - 2);

    // The style and the direction outlive this view, so the fixture's destructor sets both back
    // for the tests that follow.
    applyInterfaceStyle(InterfaceStyle::Dark);
    applyLanguageDirection("ar");
    store->edit([](AppState& s) { s.settings.language = "ar"; });
    settle();
    EXPECT_EQ(child<QPushButton>("editorCancel")->text(), phoneText(*store, "cancel"));
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    saveShot(*view, "phone_editor_ar_dark.png");
}

// A polygon imported from an SVG is drawn on the editor canvas where the desktop canvas has its
// edges, not as its box.
TEST_F(EditorViewTest, AnImportedPolygonIsDrawnByItsOutline) {
    // A grid line under a probed point, or under the plain point it is compared with, would count
    // as ink, so the grid is off before anything is painted.
    store->edit([](AppState& s) { s.settings.showGrid = false; });
    const DesignElement triangle = importedTriangle();
    show({triangle});
    // A selected element gets a frame along its box. That would put ink on the very corners that
    // must stay empty below.
    ASSERT_FALSE(stored().selectedId);
    const QImage picture = canvas().grab().toImage();
    const std::vector<Point> middles = outlineMiddles(triangle);
    ASSERT_EQ(middles.size(), 3u);
    for (Point middle : middles) {
        // inkAt sums three channel differences, so it runs from 0 to 765. More than 60 is a clear
        // line; below 8, used for the corners, allows for slight colour noise.
        EXPECT_GT(inkAt(picture, middle), 60) << "the edge at " << middle.x << ", " << middle.y;
    }
    const std::vector<Point> corners = cornersOffTheOutline(triangle);
    ASSERT_FALSE(corners.empty());
    for (Point corner : corners) {
        EXPECT_LT(inkAt(picture, corner), 8) << "no box corner at " << corner.x << ", " << corner.y;
    }
    saveShot(canvas(), "phone_editor_imported_polygon.png");
}

// A copy of an imported polygon, by the handle and by the tile, and a turned copy, are drawn on
// the canvas where the G-code burns them: beside the original, not on top of it.
TEST_F(EditorViewTest, ADuplicatedPolygonIsDrawnWhereItsCopyIsBurned) {
    store->edit([](AppState& s) { s.settings.showGrid = false; });
    const DesignElement triangle = importedTriangle();
    show({triangle});
    const auto grip = [](Point p) {
        return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    };
    // The edges' middles that lie off the selected element's frame (turned as it is), which is
    // drawn whatever the outline does; each drawn on the canvas.
    const auto expectDrawn = [&](const std::vector<Point>& middles, const DesignElement& selected) {
        const QImage picture = canvas().grab().toImage();
        const Rect box = editorElementBox(selected);
        const Point c = box.center();
        // The angle is negated to undo the element's own turn. With a rotation of 90, a point 10
        // mm to the right of the centre maps to 10 mm less in y, where it can be compared with the
        // unturned box.
        const double a = -selected.rotation * std::numbers::pi / 180;
        int checked = 0;
        for (Point m : middles) {
            const Point local{c.x + (m.x - c.x) * std::cos(a) - (m.y - c.y) * std::sin(a),
                              c.y + (m.x - c.x) * std::sin(a) + (m.y - c.y) * std::cos(a)};
            // The smallest of the four distances to the sides tells how deep the point lies inside
            // the box. A middle within 2 mm of a side is skipped, because the frame's ink there
            // would pass for the outline.
            if (std::min({local.x - box.x, box.x + box.width - local.x, local.y - box.y,
                          box.y + box.height - local.y}) > 2) {
                EXPECT_GT(inkAt(picture, m), 60) << "the edge at " << m.x << ", " << m.y;
                ++checked;
            }
        }
        // At least two of the three middles must have been compared, otherwise a box that happened
        // to skip them would make the check pass empty.
        EXPECT_GE(checked, 2);
    };
    const Point middle = editorElementBox(triangle).center();
    // A drag that ends where it began is a tap, which selects the element without moving it.
    dragOnCanvas(at(middle.x, middle.y), at(middle.x, middle.y));
    ASSERT_EQ(stored().selectedId, triangle.id);
    // The "ne" handle duplicates on a tap. Its place is asked from the model, since it depends on
    // both the element and the current zoom.
    const QPoint duplicate = grip(model().handleScreenPoint("ne", triangle));
    dragOnCanvas(duplicate, duplicate);
    ASSERT_EQ(stored().elements.size(), 2u);
    // Where the G-code burns the copy: 8 mm over from the original, and drawn there.
    const std::vector<Point> original = outlineMiddles(triangle);
    const std::vector<Point> copied = outlineMiddles(stored().elements[1]);
    ASSERT_EQ(original.size(), 3u);
    ASSERT_EQ(copied.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The copy is offset in bed millimetres and not through pixels, so the tolerance can be
        // far tighter than in the drag tests.
        EXPECT_NEAR(copied[i].x, original[i].x + 8, 1e-6);
        EXPECT_NEAR(copied[i].y, original[i].y + 8, 1e-6);
    }
    expectDrawn(copied, stored().elements[1]);

    // Turned by the tile, copied again by the tile: the copy of the turned copy too.
    click("tileRotate");
    // The tiles act on the selection, which is the copy from the handle: it is turned to 90 first,
    // and the third element is then made from it and takes over the angle.
    click("tileDuplicate");
    ASSERT_EQ(stored().elements.size(), 3u);
    const DesignElement& turned = stored().elements[2];
    EXPECT_EQ(stored().elements[1].rotation, 90);
    EXPECT_EQ(turned.rotation, 90);
    const std::vector<Point> before = outlineMiddles(stored().elements[1]);
    const std::vector<Point> after = outlineMiddles(turned);
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The offset stays +8, +8 along the bed's axes. Had it been applied before the turn, a
        // rotation of 90 would have swung it to a different direction.
        EXPECT_NEAR(after[i].x, before[i].x + 8, 1e-6);
        EXPECT_NEAR(after[i].y, before[i].y + 8, 1e-6);
    }
    expectDrawn(after, turned);
    saveShot(canvas(), "phone_editor_duplicated_polygon.png");
}

TEST_F(EditorViewTest, TheBannerFollowsThePreparation) {
    show({shapeAt("r", "rect", 50, 50, 40, 30)});
    QWidget* banner = child<QWidget>("jobBanner");
    EXPECT_FALSE(banner->isVisible());
    store->setJobPreparing(true);
    // The same fraction is shown twice: 0.42 reads as 42% in the label and as 420 on the bar,
    // which counts in thousandths.
    store->setJobPrepareProgress(0.42);
    settle();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(child<QLabel>("bannerPercent")->text(), QStringLiteral("42%"));
    EXPECT_EQ(child<QProgressBar>("bannerBar")->value(), 420);
    // While a job is prepared the spinner is shown and the Start button hidden, so a second job
    // cannot be started from here.
    EXPECT_FALSE(child<QPushButton>("editorNext")->isVisible());
    EXPECT_TRUE(child<QProgressBar>("editorSpinner")->isVisible());
    saveShot(*view, "phone_editor_banner_en_light.png");
    // Cancelling passes the request on to the runner. The banner itself follows the store's
    // preparing state, which is cleared separately below.
    click("bannerCancel");
    EXPECT_EQ(runner().uploadCancels, 1);
    store->setJobPreparing(false);
    settle();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(child<QPushButton>("editorNext")->isEnabled());
}

// The tab view with the live session: the simulated machine connected, Start goes through the
// safety sheet to the runner and the monitor.
class EditorOnSimulatorTest : public SessionTest {
  protected:
    // Qt needs its application object before the first widget is made, and the tests create their
    // MainTabView after this constructor has run.
    EditorOnSimulatorTest() { qtApp(); }
    ~EditorOnSimulatorTest() override {
        // The tab view works on the session's store, so it has to be gone before the session is
        // stopped.
        tabs.reset();
        stopSession();
    }
    void settleUi() { test::settleQt(executor); }

    std::unique_ptr<MainTabView> tabs;
};

TEST_F(EditorOnSimulatorTest, StartAndExecuteRunTheJobAndOpenTheMonitor) {
    store->createProject("Coasters");
    tabs = std::make_unique<MainTabView>(*store);
    tabs->resize(390, 760);
    tabs->show();
    tabs->model().openEditor();
    settleUi();
    ASSERT_TRUE(tabs->editorShown());
    EditorView* editor = tabs->editorView();
    EXPECT_EQ(tabs->editorCover(), editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->canvas()->isVisible());

    // Unconnected: the connection sheet opens; closing it brings the draft the bed it has.
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("editorNext")),
                      Qt::LeftButton);
    settleUi();
    ASSERT_NE(tabs->sheet(MainTabPresentation::Connect), nullptr);
    EXPECT_TRUE(editor->model().showConnect);
    // The bed changes in the store while the sheet is open. The draft is expected to pick up the
    // 400 when the sheet closes, so a connected machine's bed size reaches the editor.
    store->editProject(store->activeProject()->id, [](Project& p) { p.bedW = 400; });
    tabs->sheet(MainTabPresentation::Connect)->reject();
    settleUi();
    EXPECT_FALSE(editor->model().showConnect);
    EXPECT_EQ(editor->model().draft->bedW, 400);

    connectSimulator();
    ASSERT_TRUE(device().connected);
    // The same button as before now leads to the safety sheet, because a device is connected.
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("editorNext")),
                      Qt::LeftButton);
    settleUi();
    JobSafetyDialog* safety = editor->safetySheet();
    ASSERT_NE(safety, nullptr);
    EXPECT_NE(safety->qualitySwitcher(), nullptr);
    safety->startButton()->click();
    safety->startButton()->click();  // the second press runs at once
    settleUi();
    // Two presses give a single start: the first one does not run the job yet.
    EXPECT_EQ(runner().starts, 1);
    EXPECT_FALSE(tabs->editorShown());
    EXPECT_NE(tabs->sheet(MainTabPresentation::Monitor), nullptr);
    // The editor view is still read after editorShown() has turned false, so leaving the editor
    // must not destroy it at once.
    EXPECT_FALSE(editor->model().showJobSafety);
}

TEST_F(EditorViewTest, ADrawnStrokeIsSplitByTheEraser) {
    show({});
    click("tool_draw");
    const QPoint from = at(40, 100);
    QTest::mousePress(&canvas(), Qt::LeftButton, Qt::NoModifier, from);
    // Points 10 mm apart, with y switching between 100 and 101 (x 50 gives 100, x 60 gives 101),
    // keep the stroke from being one straight line.
    for (int x = 50; x <= 160; x += 10) {
        QTest::mouseMove(&canvas(), at(x, 100 + (x % 20 == 0 ? 1 : 0)));
    }
    QTest::mouseRelease(&canvas(), Qt::LeftButton, Qt::NoModifier, at(160, 100));
    settle();
    ASSERT_EQ(stored().elements.size(), 1u);
    EXPECT_EQ(stored().elements[0].type, "draw");
    EXPECT_EQ(stored().elements[0].name, "Draw");

    EraserBar* bar = view->eraserBar();
    EXPECT_FALSE(bar->isVisible());
    click("tool_eraser");
    ASSERT_TRUE(bar->isVisible());
    auto* size = bar->findChild<QLabel*>(QStringLiteral("eraserSize"));
    EXPECT_EQ(size->text(), QStringLiteral("Eraser 3 mm"));
    // One key step takes the slider from 3 to 2 mm, and the value is stored straight away under
    // the eraser's key. End then jumps to the largest size, 10 mm, which the strokes below use.
    QTest::keyClick(bar->slider(), Qt::Key_Left);
    settle();
    EXPECT_EQ(store->keyValueStore().getDouble(EditorModel::kEraserKey), 2.0);
    EXPECT_EQ(size->text(), QStringLiteral("Eraser 2 mm"));
    QTest::keyClick(bar->slider(), Qt::Key_End);
    settle();
    EXPECT_EQ(size->text(), QStringLiteral("Eraser 10 mm"));

    // The eraser starts beside the stroke and crosses it at x = 100. The stop on the line leaves
    // the button down, so the eraser's position can be checked and shown.
    QTest::mousePress(&canvas(), Qt::LeftButton, Qt::NoModifier, at(100, 125));
    QTest::mouseMove(&canvas(), at(100, 100));
    settle();
    ASSERT_TRUE(model().eraserAt);
    saveShot(*view, "phone_editor_eraser_en_light.png");
    QTest::mouseMove(&canvas(), at(100, 75));
    QTest::mouseRelease(&canvas(), Qt::LeftButton, Qt::NoModifier, at(100, 75));
    settle();
    ASSERT_EQ(stored().elements.size(), 2u);
    const Rect left = editorElementBox(stored().elements[0]);
    // The size acts as a radius: 10 mm around x = 100 clears 90 to 110. The half millimetre on
    // both sides allows for the rounding to pixels.
    EXPECT_LT(left.x + left.width, 90.5);
    EXPECT_GT(editorElementBox(stored().elements[1]).x, 109.5);
    EXPECT_FALSE(model().eraserAt);
    // One step for the stroke and one for the whole erasing drag; changing the eraser's size adds
    // none.
    EXPECT_EQ(model().undoStack.size(), 2u);
}

TEST_F(EditorViewTest, AScaleHandleDragResizesAndOneUndoRestores) {
    show({shapeAt("r", "rect", 100, 80, 40, 20)});
    dragOnCanvas(at(120, 90), at(120, 90));  // selects
    ASSERT_EQ(stored().selectedId, "r");
    // A copy and not a reference, as the drag changes the stored element while the handle's place
    // was worked out from its former size.
    const DesignElement r = stored().elements[0];
    const Point h = model().handleScreenPoint("se", r);
    const QPoint grip(static_cast<int>(std::lround(h.x)), static_cast<int>(std::lround(h.y)));
    // 40 by 20 pixels follows the rectangle's 2:1 proportion. The fitted 300 mm bed in a 390 pixel
    // wide view has at most 1.3 pixels per mm, so the width grows by some 30 mm, well past 55.
    dragOnCanvas(grip, grip + QPoint(40, 20));
    EXPECT_GT(stored().elements[0].w, 55);
    // The corner opposite the handle stays fixed, so x must not change at all.
    EXPECT_EQ(stored().elements[0].x, 100);
    EXPECT_EQ(model().undoStack.size(), 1u);
    click("undo");
    EXPECT_EQ(stored().elements[0].w, 40);
}

TEST_F(EditorViewTest, ALongPressOnTheRotateHandleTurnsBack) {
    DesignElement r = shapeAt("r", "rect", 100, 80, 40, 20);
    show({r});
    dragOnCanvas(at(120, 90), at(120, 90));
    ASSERT_EQ(stored().selectedId, "r");
    const Point h = model().rotateHandleScreenPoint(r);
    const QPoint grip(static_cast<int>(std::lround(h.x)), static_cast<int>(std::lround(h.y)));
    QTest::mousePress(&canvas(), Qt::LeftButton, Qt::NoModifier, grip);
    // The long press fires on virtual time while the button is still down and the pointer has not
    // moved.
    executor.advance(EditorModel::kLongPress);
    QTest::mouseRelease(&canvas(), Qt::LeftButton, Qt::NoModifier, grip);
    settle();
    // A quarter turn back from 0 is kept as 270 and not as -90. The release that follows must not
    // count as a tap too, or its forward turn would bring the angle back to 0.
    EXPECT_EQ(stored().elements[0].rotation, 270);
    // A short tap on the handle, now on the turned side, turns forward.
    const Point turned = model().rotateHandleScreenPoint(stored().elements[0]);
    const QPoint tap(static_cast<int>(std::lround(turned.x)),
                     static_cast<int>(std::lround(turned.y)));
    dragOnCanvas(tap, tap);
    // 270 + 90 = 360 is stored as 0, so a full turn does not add up.
    EXPECT_EQ(stored().elements[0].rotation, 0);
}

TEST_F(EditorViewTest, ScreenshotsOfTheHandlesOnATurnedElement) {
    DesignElement r = shapeAt("r", "rect", 110, 70, 60, 30);
    r.rotation = 30;
    DesignElement stroke = shapeAt("s", "draw", 0, 0, 1, 1);
    stroke.name = "Draw";
    stroke.points = std::vector{pointAt(30, 150), pointAt(60, 170), pointAt(90, 140)};
    show({stroke, r});
    // (140, 85) is the centre of the 60 × 30 box at (110, 70). A turn about the centre leaves that
    // point in place, so the tap hits whatever the rotation.
    dragOnCanvas(at(140, 85), at(140, 85));
    ASSERT_EQ(stored().selectedId, "r");
    saveShot(*view, "phone_editor_handles_en_light.png");

    applyInterfaceStyle(InterfaceStyle::Dark);
    settle();
    // During a turn the badge shows the angle over the handle held at its anchor.
    const Point h = model().rotateHandleScreenPoint(stored().elements[1]);
    const QPoint grip(static_cast<int>(std::lround(h.x)), static_cast<int>(std::lround(h.y)));
    QTest::mousePress(&canvas(), Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(&canvas(), grip + QPoint(40, 10));
    settle();
    // The button is still held here, as the live drag, and with it the badge, belongs to a turn in
    // progress.
    ASSERT_EQ(model().live->kind, LiveDrag::Kind::Rotate);
    const std::optional<EditorHandles> handles =
        editorScene(*model().draft, model(), false).handles;
    ASSERT_TRUE(handles && handles->badge);
    // The badge has to agree with the draft, which follows the pointer during the turn. The stored
    // angle is compared only after the release.
    EXPECT_EQ(*handles->badge, rotationBadgeText(model().draft->elements[1].rotation));
    saveShot(*view, "phone_editor_handles_en_dark.png");
    QTest::mouseRelease(&canvas(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 10));
    settle();
    EXPECT_NE(stored().elements[1].rotation, 30);
}

}  // namespace
}  // namespace pelkor::test
