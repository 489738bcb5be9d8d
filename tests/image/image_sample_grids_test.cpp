// image_sample_grids_test.cpp - The grey grids of a project's photos, made before a program.
#include <gtest/gtest.h>

#include "image/image_fixtures.h"
#include "image/image_sample_grids.h"
#include "platform/temp_dir.h"

namespace pelkor::Gcode {
namespace {

// Checks which elements of a project imageSampleGrids turns into grey grids, and how large each
// grid is. The helper builds an image element at (10, 10) with neither a mode nor an adjustment
// set, and the tests change copies of it. Each test writes a 64 × 64 gradient as a PNG into a
// temporary folder and passes a project and a raster profile to imageSampleGrids. The result is a
// map keyed by element id, so every grid is looked up by the id its element was given.
DesignElement photo(const std::string& id, const std::filesystem::path& src, double w, double h) {
    DesignElement e;
    e.id = id;
    e.type = "image";
    e.x = 10;
    e.y = 10;
    e.w = w;
    e.h = h;
    e.src = src.string();
    return e;
}

TEST(ImageSampleGrids, OnlyEngravedPhotosWithAPictureGetAGrid) {
    test::TempDir dir;
    const auto png = dir.path() / "grad.png";
    test::writeFile(png, test::pngBytes(test::gradient(64, 64)));

    Project project;
    // The adjustment's own step decides the size here, not the 0.25 mm of the profile passed
    // below: 50 × 20 mm at 0.1 mm is 500 × 200 samples.
    DesignElement adjusted = photo("adjusted", png, 50, 20);
    adjusted.adjust = ImageAdjust{};  // 254 dpi: 0.1 mm
    DesignElement mirrored = photo("mirrored", png, -10, 5);
    mirrored.adjust = ImageAdjust{};
    DesignElement hidden = photo("hidden", png, 10, 10);
    hidden.visible = false;
    DesignElement cut = photo("cut", png, 10, 10);
    cut.mode = "Cut";
    DesignElement noSource = photo("noSource", png, 10, 10);
    noSource.src.reset();
    DesignElement emptySource = photo("emptySource", "", 10, 10);
    DesignElement rect = photo("rect", png, 10, 10);
    rect.type = "rect";
    project.elements = {adjusted,
                        mirrored,
                        hidden,
                        cut,
                        noSource,
                        emptySource,
                        rect,
                        photo("missing", dir.path() / "gone.png", 10, 10),
                        photo("profiled", png, 10, 10)};

    PhotoRaster::Profile profile;
    profile.lineIntervalMm = 0.25;
    const auto grids = imageSampleGrids(project, profile);

    // Four of the nine elements have an entry. An element whose file does not exist still gets
    // one, an empty grid, whereas hidden, cut, sourceless and non-image elements are absent from
    // the map.
    EXPECT_EQ(grids.size(), 4u);
    ASSERT_TRUE(grids.contains("adjusted"));
    EXPECT_EQ(grids.at("adjusted").width(), 500);
    EXPECT_EQ(grids.at("adjusted").height(), 200);
    ASSERT_TRUE(grids.contains("mirrored"));  // a negative width counts by its size
    EXPECT_EQ(grids.at("mirrored").width(), 100);
    EXPECT_EQ(grids.at("mirrored").height(), 50);
    ASSERT_TRUE(grids.contains("missing"));
    EXPECT_TRUE(grids.at("missing").empty());
    ASSERT_TRUE(grids.contains("profiled"));  // no adjustment: the profile's 0.25 mm
    EXPECT_EQ(grids.at("profiled").width(), 40);
    EXPECT_EQ(grids.at("profiled").height(), 40);
    // The gradient runs from black to white, so the first and last of the 40 columns show that the
    // picture was read and not mirrored.
    EXPECT_LT(grids.at("profiled").at(0, 20), 16);
    EXPECT_GT(grids.at("profiled").at(39, 20), 239);
}

TEST(ImageSampleGrids, ALaterElementWithTheSameIdReplacesTheGrid) {
    test::TempDir dir;
    const auto png = dir.path() / "grad.png";
    test::writeFile(png, test::pngBytes(test::gradient(64, 64)));
    Project project;
    project.elements = {photo("same", png, 10, 10), photo("same", dir.path() / "none.png", 5, 5)};
    const auto grids = imageSampleGrids(project, PhotoRaster::Profile{});
    // The first picture reads and the second does not, so the one empty grid proves that the later
    // element overwrote the earlier entry.
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_TRUE(grids.at("same").empty());
}

}  // namespace
}  // namespace pelkor::Gcode
