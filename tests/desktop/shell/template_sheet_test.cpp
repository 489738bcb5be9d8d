// template_sheet_test.cpp - The 34 templates and the welcome puzzle drawn as they lie on the bed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "app/services/template_design_library.h"
#include "app/store/welcome_state.h"
#include "desktop/bed_sketch.h"
#include "desktop/ui_fixture.h"
#include "library/generate_design.h"

namespace pelkor::test {
namespace {

// Generates designs, draws them on a picture of the laser bed and counts the inked pixels, so a
// design that comes out blank fails without a stored picture to compare with. The first test puts
// the templates side by side on one sheet, and the second draws the welcome project at a scale of
// 3. Both save a PNG in the test output folder for a person to look at.
TEST(TemplateSheet, DrawsEveryTemplateOnTheBed) {
    // Comes first because drawing text with a QPainter needs an application object.
    qtApp();
    const char* ids[] = {
        "gen-nameplate",       "gen-photo-frame",   "gen-material-test",   "gen-circle-badge",
        "gen-coaster",         "gen-keychain",      "gen-luggage-tag",     "gen-business-card",
        "gen-qr-frame",        "gen-bookmark",      "gen-ornament",        "gen-hex-tile",
        "gen-heart-gift",      "gen-box-corners",   "gen-power-ladder",    "gen-clock-face",
        "gen-pet-tag",         "gen-wedding",       "kid-name-puzzle",     "kid-shape-sorter",
        "kid-sea-friends",     "kid-wave-puzzle",   "kid-memory-match",    "kid-build-blocks",
        "kid-fruit-fractions", "kid-counting-dice", "kid-pocket-checkers", "kid-glider-kit",
        "kid-block-drop",      "kid-gear-spinner",  "kid-pine-ornament",   "kid-little-bus",
        "kid-rocket-keychain", "kid-number-tiles",
    };
    const ContactSheet sheet = drawContactSheet(
        ids, [&](int i) { return generateDesign(ids[i], std::nullopt); }, 6, 1.2);
    // The beds are in the order of ids, so the same index names the template in a failure.
    for (std::size_t i = 0; i < sheet.beds.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        // The rectangle is drawn in by 2 pixels on each side to keep the bed's own edge out of the
        // count.
        EXPECT_GT(inkedPixels(sheet.image, sheet.beds[i].adjusted(2, 2, -2, -2)), 200);
    }
    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "template-sheet.png";
    EXPECT_TRUE(sheet.image.save(QString::fromStdString(file.string()), "PNG"));
}

TEST(TemplateSheet, DrawsTheWelcomePuzzle) {
    qtApp();
    const TemplateDesignLibrary library;
    const AppState state = makeWelcomeState(library);
    // The puzzle is the second project of the welcome state; at() throws if there is none.
    const Project& puzzle = state.projects.at(1);
    ASSERT_EQ(puzzle.elements.size(), 33u);
    constexpr double kScale = 3;
    // The extra 20 pixels make a margin of 10 on each side, which is why the bed starts at (10,
    // 10).
    QImage image(static_cast<int>(puzzle.bedW * kScale) + 20,
                 static_cast<int>(puzzle.bedH * kScale) + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bed(10, 10, puzzle.bedW * kScale, puzzle.bedH * kScale);
    drawBed(painter, bed);
    BedSketch(painter, bed.topLeft(), kScale).draw(puzzle.elements);
    // The painter has to end before the image is read and saved.
    painter.end();
    // The sun sits in the upper half of the picture, the title in the lower.
    const QRect upper(static_cast<int>(138 * kScale) + 10, static_cast<int>(40 * kScale) + 10,
                      static_cast<int>(24 * kScale), static_cast<int>(24 * kScale));
    // The square covers 138 to 162 across and 40 to 64 down in bed units. At scale 3 with the
    // margin of 10 it starts at pixel (424, 130) and is 72 pixels wide and high.
    EXPECT_GT(inkedPixels(image, upper), 100);
    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "welcome-puzzle.png";
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

}  // namespace
}  // namespace pelkor::test
