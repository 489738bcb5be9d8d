// shape_tools_view_test.cpp - The shape commands from the real toolbar, the eraser dragged on the
// canvas, and an adjusted photo drawn as its dithered preview.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/files/picture.h"
#include "desktop/bars/mac_toolbar_view.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/canvas/mac_image_cache.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "geometry/region_fixtures.h"

namespace pelkor {
namespace {

class ShapeToolsViewTest : public test::UiTest {
  protected:
    ~ShapeToolsViewTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    MacWorkspaceView& openWith(std::vector<DesignElement> elements,
                               const std::string& theme = "light") {
        openWorkspaceStore("en", theme, [&](Project& p) {
            p.bedW = 200;
            p.bedH = 120;
            p.elements = elements;
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow& main = app->showMainWindow();
        main.resize(1400, 900);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        settle();
        auto* view = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
        EXPECT_NE(view, nullptr);
        app->workspace().fitToBed();
        settle();
        return *view;
    }

    void click(MacWorkspaceView& view, const char* tipId) {
        ToolbarButton* button = view.toolbar()->button(tipId);
        ASSERT_NE(button, nullptr) << tipId;
        ASSERT_TRUE(button->item().enabled) << tipId;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QPoint at(double x, double y) const {
        const Point v = app->workspace().toView({x, y});
        return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
    }

    // The canvas alone, as the user sees it.
    void shoot(MacWorkspaceView& view, const char* name) {
        const std::filesystem::path file = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / name;
        EXPECT_TRUE(view.canvas()->grab().save(QString::fromStdString(file.string()), "PNG"))
            << file;
    }

    const std::vector<DesignElement>& elements() const { return store->activeProject()->elements; }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(ShapeToolsViewTest, WeldOnTheToolbarJoinsTwoRectanglesAndUndoRestoresThem) {
    MacWorkspaceView& view =
        openWith({test::rect("a", 30, 30, 40, 30), test::rect("b", 50, 45, 40, 30)});
    app->workspace().setSel({"a", "b"});
    settle();
    click(view, "weld");
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements().front().name, "Weld");
    EXPECT_EQ(store->flash(), "Welded");
    click(view, "undo");
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[0].id, "a");
    EXPECT_EQ(elements()[1].id, "b");
}

TEST_F(ShapeToolsViewTest, AWeldedTextAndASubtractResult) {
    DesignElement text = test::rect("t", 50, 60, 10, 10);
    text.type = "text";
    text.text = "WELD";
    text.fontSize = 24;
    text.hSpace = -2;
    text.fill = true;
    DesignElement square = test::rect("square", 120, 20, 50, 50);
    square.fill = true;
    DesignElement hole = test::rect("hole", 130, 30, 30, 30);
    hole.type = "ellipse";
    MacWorkspaceView& view = openWith({hole, text, square});
    MacPrefsData filled = app->prefs().d();
    filled.filled = true;  // closed shapes shown filled, holes open
    app->prefs().save(filled);
    app->workspace().setSel({"t"});
    settle();
    click(view, "weld");
    EXPECT_EQ(elements().at(1).name, "Weld");
    app->workspace().setSel({"hole", "square"});
    settle();
    click(view, "subtract");
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements().front().name, "Subtract");
    EXPECT_EQ(elements().front().paths->size(), 2u);
    EXPECT_EQ(store->flash(), "Subtract done");
    app->workspace().setSel({});
    settle();
    shoot(view, "shape_tools_weld_subtract_light_en.png");
}

TEST_F(ShapeToolsViewTest, AnEraserDragAcrossAStrokeSplitsIt) {
    DesignElement stroke = test::rect("s", 0, 0, 1, 1);
    stroke.type = "draw";
    stroke.points = std::vector<PointF>{};
    for (int i = 0; i <= 60; ++i) {
        stroke.points->push_back(
            {20.0 + i, 60, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    }
    MacWorkspaceView& view = openWith({stroke});
    app->workspace().setTool("eraser");
    settle();
    QWidget* canvas = view.canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(50, 80));
    for (double y = 76; y >= 40; y -= 2) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at(50, y)),
                         QPointF(canvas->mapToGlobal(at(50, y))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(50, 40));
    settle();
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_LT(elements()[0].points->back().x, 50 - 2);
    EXPECT_GT(elements()[1].points->front().x, 50 + 2);
    app->workspace().undo();
    settle();
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements().front().id, "s");
}

TEST_F(ShapeToolsViewTest, AnAdjustedPhotoShowsItsDitheredPreview) {
    MacWorkspaceView& view = openWith({}, "dark");
    // A colour ramp, dark on the left and light on the right, in the imports folder where
    // photos are kept.
    Picture ramp;
    ramp.width = 320;
    ramp.height = 160;
    for (int y = 0; y < ramp.height; ++y) {
        for (int x = 0; x < ramp.width; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 255 / (ramp.width - 1));
            const auto w = static_cast<std::uint8_t>(255 - y * 80 / ramp.height);
            ramp.pixels.insert(ramp.pixels.end(),
                               {v, static_cast<std::uint8_t>(v * w / 255), w, 255});
        }
    }
    const std::filesystem::path file = store->importsFolder() / "ramp.jpg";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << *encodeJpeg(ramp, 95);

    DesignElement photo = test::rect("photo", 30, 20, 120, 60);
    photo.type = "image";
    photo.src = file.string();
    ImageAdjust adjust;
    adjust.dither = "floyd";
    adjust.dpi = 40;
    photo.adjust = adjust;
    app->workspace().addElement(false, photo);
    settle();
    view.canvas()->grab();  // the first frame asks for the preview and draws the file
    ASSERT_TRUE(executor.runUntil([&] { return view.previews().size() == 1; }));
    settle();
    const QImage shot = view.canvas()->grab().toImage();
    // The preview is grey dots from black to white where the file is a blue-tinted ramp.
    int dark = 0;
    int light = 0;
    int tinted = 0;
    for (double x = 40; x <= 140; x += 0.5) {
        const QColor c = shot.pixelColor(at(x, 50));
        dark += qGray(c.rgb()) < 60 ? 1 : 0;
        light += qGray(c.rgb()) > 195 ? 1 : 0;
        tinted += std::abs(c.red() - c.blue()) > 24 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    EXPECT_GT(light, 20);
    EXPECT_EQ(tinted, 0);
    shoot(view, "shape_tools_adjusted_photo_dark_en.png");
}

}  // namespace
}  // namespace pelkor
