// design_library_sheet_test.cpp - The 38 library designs drawn as they lie on the bed, and one
// case opened as a project on the design canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <memory>

#include "app/services/template_design_library.h"
#include "desktop/bed_sketch.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "library/process_cases.h"

namespace pelkor::test {
namespace {

// Checks the shipped process cases twice: first all of them on one contact sheet, by counting
// inked pixels in each bed, then a single case taken through the store into a project and shown on
// the real canvas. There, pixel colours around chosen bed points tell whether the design stands
// upright. Both tests save their picture to the test output folder.
std::filesystem::path picture(const char* name) {
    return std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / name;
}

TEST(DesignLibrarySheet, DrawsEveryDesignOnTheBed) {
    qtApp();
    const ProcessCases& cases = shippedProcessCases();
    const std::vector<ProcessCaseItem>& list = cases.caseList();
    ASSERT_EQ(list.size(), 38u);
    std::vector<std::string> labels;
    for (const ProcessCaseItem& item : list) {
        labels.push_back(item.id + " · " + item.titleEn);
    }
    // The callback gets an index into list, and labels were pushed in that same order, so label,
    // elements and bed i belong to one case.
    const ContactSheet sheet = drawContactSheet(
        labels, [&](int i) { return cases.elementsForCase(list[static_cast<std::size_t>(i)]); }, 6,
        1.2);
    for (std::size_t i = 0; i < sheet.beds.size(); ++i) {
        SCOPED_TRACE(list[i].id);
        // Shrinking the bed by 2 pixels on each side keeps marks along its edge out of the count.
        EXPECT_GT(inkedPixels(sheet.image, sheet.beds[i].adjusted(2, 2, -2, -2)), 1000);
    }
    EXPECT_TRUE(sheet.image.save(
        QString::fromStdString(picture("design-library-sheet.png").string()), "PNG"));
}

class CaseOnCanvasTest : public UiTest {
  protected:
    // The view was built on the store, ws and photos, so it goes first. ws is then detached while
    // the base class's store still exists; it is null if an assertion ended the test early.
    ~CaseOnCanvasTest() override {
        view.reset();
        if (ws) {
            ws->setStore(nullptr);
        }
    }

    // The view position is cut to whole pixels and used directly as an image position, so it must
    // lie inside the image.
    QColor probe(const QImage& image, Point bedPoint) const {
        const Point v = ws->toView(bedPoint);
        return image.pixelColor(static_cast<int>(v.x), static_cast<int>(v.y));
    }
    // Pixels around a bed point that differ from `bed`.
    int differing(const QImage& image, Point bedPoint, const QColor& bed) const {
        const Point v = ws->toView(bedPoint);
        int count = 0;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const QColor c =
                    image.pixelColor(static_cast<int>(v.x) + dx, static_cast<int>(v.y) + dy);
                // Adds 1 when the red and blue differences together exceed 60: 50 + 20 counts, 30
                // + 10 doesn't. Green is ignored. The block is 9 by 9, so the result is at most
                // 81.
                count += std::abs(c.red() - bed.red()) + std::abs(c.blue() - bed.blue()) > 60;
            }
        }
        return count;
    }

    TemplateDesignLibrary library;
    MacArrange arrange{kv};
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<CanvasPhotos> photos;
    std::unique_ptr<MacCanvas> view;
};

TEST_F(CaseOnCanvasTest, ACaseOpensAsAProjectThatStandsUpright) {
    AppStoreServices s = services();
    s.designs = &library;
    store = std::make_unique<AppStore>(executor, kv, std::move(s));
    store->edit([](AppState& state) { state.settings.language = "en"; });
    SharedProject made = store->createProjectFromCase("design-tiger-cub", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "Tiger cub");
    // Index 11 must be the case opened by id above; reordering the library means changing it here.
    ASSERT_EQ(made->elements.size(), shippedProcessCases().library()[11].second.elements.size());
    EXPECT_EQ(store->state().activePresetId, "basswood-3");
    store->edit([&](AppState& state) { state.activeProjectId = made->id; });

    ws = std::make_unique<MacWS>(kv, LaunchArguments{}, arrange);
    ws->setStore(store.get());
    photos = std::make_unique<CanvasPhotos>(executor, dataDir());
    view = std::make_unique<MacCanvas>(*store, *ws, *photos);
    view->setPalette(appearancePalette(false));
    view->resize(800, 560);
    view->show();
    settle();
    ws->setScale(2.4);
    ws->setOffset({40, 40});
    settle();
    const QImage image = view->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(picture("design-case-canvas.png").string())));

    // The tops of the ears lie near the top of the bed; drawn upside down they would lie near
    // its bottom edge, outside the head. The grid runs through both spots alike.
    const QColor bed = probe(image, {285, 100});
    const int earTop = differing(image, {100, 176}, bed);
    // 24 is the ear's height mirrored about y = 100 (200 - 176), at the same x.
    const int mirrored = differing(image, {100, 24}, bed);
    // The margin keeps a few stray pixels from deciding: with 4 mirrored, the ear needs at least
    // 10.
    EXPECT_GT(earTop, mirrored + 5) << earTop << " against " << mirrored;
}

}  // namespace
}  // namespace pelkor::test
