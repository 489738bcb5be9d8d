// mac_image_cache_test.cpp - Adjusted photo previews: their size, their key, the sources they
// may read, and the cache that makes each once on a worker.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/picture_fixture.h"
#include "desktop/model/canvas/mac_image_cache.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

// Without a dpi the element gets no adjustments at all, which the preview code treats differently
// from adjustments with default values.
DesignElement photo(double w, double h, std::optional<double> dpi, std::string src = "") {
    DesignElement e;
    e.id = "img";
    e.type = "image";
    e.w = w;
    e.h = h;
    e.src = std::move(src);
    if (dpi) {
        ImageAdjust adjust;
        adjust.dpi = *dpi;
        e.adjust = adjust;
    }
    return e;
}

TEST(PreviewSizes, PitchClampsAndLimit) {
    struct Case {
        const char* name;
        DesignElement element;
        int limit;
        PreviewSize size;
    };
    // Millimetres become columns through dpi / 25.4: 100 mm at 254 dpi gives 1000, and 50 mm gives
    // 500. If the longer side exceeds the limit both are scaled down, here by 0.7 to 700 x 350.
    // The clamp to 2000 works on one side alone, so 500 x 10 mm at 1000 dpi gives 2000 x 394 and
    // loses its proportions. The limit then scales that by 0.35, and 137.9 rows become 137.
    const std::vector<Case> cases = {
        {"100 x 50 mm at 254 dpi for the canvas", photo(100, 50, 254), 700, {700, 350}},
        {"the same unscaled", photo(100, 50, 254), 5000, {1000, 500}},
        {"the dialog's limit", photo(100, 50, 254), 420, {420, 210}},
        {"never enlarged", photo(10, 10, 254), 700, {100, 100}},
        {"below 25 dpi samples at 25", photo(100, 10, 20), 700, {99, 10}},
        {"a dpi that is no number samples at 25", photo(100, 10, std::nan("")), 700, {99, 10}},
        {"above 1000 dpi samples at 1000", photo(10, 10, 2400), 5000, {394, 394}},
        {"500 mm at 1000 dpi clamped to 2000", photo(500, 10, 1000), 5000, {2000, 394}},
        {"and then to the canvas", photo(500, 10, 1000), 700, {700, 137}},
        {"0.01 mm still gets 2 columns", photo(0.01, 10, 254), 700, {2, 100}},
        {"without adjustments: 0.1 mm", photo(20, 10, std::nullopt), 700, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewSize(c.element, c.limit), c.size);
    }
}

TEST(PreviewKey, NamesEverythingThatChangesThePreview) {
    DesignElement e = photo(100, 50, 254, "/photos/a.jpg");
    const std::string key = previewKey(e, 700);
    EXPECT_EQ(key.rfind("img|/photos/a.jpg|", 0), 0u);
    // The key holds the sampled size before the limit, 1000x500 and not 700x350, with the limit as
    // a part of its own.
    EXPECT_NE(key.find("|1000x500|0,0,0,0|700"), std::string::npos) << key;

    DesignElement moved = e;
    moved.x = 40;
    moved.rotation = 30;
    // Place and rotation are left out of the key, so dragging or turning a photo keeps using the
    // preview already made.
    EXPECT_EQ(previewKey(moved, 700), key);

    // Changes a fresh copy each time, so the changes do not add up from one check to the next.
    const auto differs = [&](const std::function<void(DesignElement&)>& change) {
        DesignElement other = e;
        change(other);
        return previewKey(other, 700) != key;
    };
    EXPECT_TRUE(differs([](DesignElement& x) { x.adjust->dither = "floyd"; }));
    EXPECT_TRUE(differs([](DesignElement& x) { x.adjust->brightness = 10; }));
    EXPECT_TRUE(differs([](DesignElement& x) { x.cropL = 0.1; }));
    EXPECT_TRUE(differs([](DesignElement& x) { x.w = 100.2; }));
    EXPECT_FALSE(differs([](DesignElement& x) { x.w = 100.05; }));  // below a 0.1 mm step
    EXPECT_TRUE(differs([](DesignElement& x) { x.src = "/photos/b.jpg"; }));
    // The canvas and the dialog ask with different limits, so their previews of one photo need
    // separate keys.
    EXPECT_NE(previewKey(e, 420), key);
}

class ImageCacheTest : public ::testing::Test {
  protected:
    // Writes a real 40 x 20 picture of one colour and returns its full path, since a bare file
    // name is refused.
    std::string writePhoto(const std::string& name) {
        return test::writeSolidJpeg(temp.path() / name, 40, 20, 200, 60, 30).string();
    }
    test::TempDir temp;
    // Worker jobs make progress when a test drives this with runUntil. Caches are locals of the
    // tests, so they are gone before the executor they refer to.
    VirtualExecutor executor;
};

TEST_F(ImageCacheTest, OnlyUsablePictureFilesAreRead) {
    const std::string good = writePhoto("photo.jpg");
    // A folder with a picture's ending shows that the name alone does not make a source usable.
    std::filesystem::create_directories(temp.path() / "folder.jpg");
    // The path with ".." leads back to the good photo when simplified, so it is refused for its
    // form and not for where it ends.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"relative", "photo.jpg"},
        {"climbing with ..", (temp.path() / "x" / ".." / "photo.jpg").string()},
        {"a folder", (temp.path() / "folder.jpg").string()},
        {"missing", (temp.path() / "gone.jpg").string()},
        {"empty", ""},
    };
    for (const auto& [name, src] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(makeAdjustedPreview(photo(20, 10, 254, src), 700), nullptr);
    }
    // The file is fine here; without adjustments there is nothing to make, and the answer is null
    // as well.
    EXPECT_EQ(makeAdjustedPreview(photo(20, 10, std::nullopt, good), 700), nullptr);
    const std::shared_ptr<const RgbaImage> made =
        makeAdjustedPreview(photo(20, 10, 254, good), 700);
    ASSERT_NE(made, nullptr);
    // 20 mm at 254 dpi gives 200 columns although the file has only 40: the size comes from the
    // element's millimetres, not from the picture's pixels.
    EXPECT_EQ(made->width, 200);
    EXPECT_EQ(made->height, 100);
}

TEST_F(ImageCacheTest, AMissIsMadeOnceOnAWorkerAndThenHit) {
    MacImageCache cache(executor);
    int ready = 0;
    Connection c = cache.ready().connect([&] { ++ready; });
    const DesignElement e = photo(100, 50, 254, writePhoto("photo.jpg"));
    // A miss answers null at once and starts the work in the background. The second request finds
    // the same key under way and starts nothing more.
    EXPECT_EQ(cache.adjustedPreview(e, kCanvasPreviewLimit), nullptr);  // the plain file meanwhile
    EXPECT_EQ(cache.adjustedPreview(e, kCanvasPreviewLimit), nullptr);
    EXPECT_EQ(cache.started(), 1u);
    // Lets the worker finish; the ready signal tells that asking again is worthwhile.
    ASSERT_TRUE(executor.runUntil([&] { return ready == 1; }));
    const std::shared_ptr<const RgbaImage> image = cache.adjustedPreview(e, kCanvasPreviewLimit);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 700);
    EXPECT_EQ(image->height, 350);
    // The same shared image comes back, not an equal copy made again.
    EXPECT_EQ(cache.adjustedPreview(e, kCanvasPreviewLimit), image);
    EXPECT_EQ(cache.started(), 1u);  // the file was read once

    // No adjustments: never asked, never cached.
    EXPECT_EQ(cache.adjustedPreview(photo(100, 50, std::nullopt, e.src.value()), 700), nullptr);
    EXPECT_EQ(cache.started(), 1u);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(ImageCacheTest, AFailedPreviewIsNotCachedNorAskedAgain) {
    MacImageCache cache(executor);
    const DesignElement e = photo(10, 10, 254, (temp.path() / "gone.jpg").string());
    EXPECT_EQ(cache.adjustedPreview(e, 700), nullptr);
    // Waits for the worker to be idle instead of for the ready signal, so the test does not depend
    // on a failure being announced.
    ASSERT_TRUE(executor.runUntil([&] { return !cache.busy(); }));
    EXPECT_EQ(cache.adjustedPreview(e, 700), nullptr);
    // The failure takes no place among the cached images, yet the key is remembered: the second
    // request starts no new attempt on the missing file.
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.started(), 1u);
}

TEST_F(ImageCacheTest, TheFortySecondEntryEmptiesTheCache) {
    MacImageCache cache(executor);
    int ready = 0;
    Connection c = cache.ready().connect([&] { ++ready; });
    // 10 mm at 25 dpi is about 10 columns, which keeps 42 previews quick to make.
    DesignElement e = photo(10, 10, 25, writePhoto("photo.jpg"));
    for (int i = 1; i <= 42; ++i) {
        // The id is part of the key, so one file on disk can serve for 42 separate entries.
        e.id = "img" + std::to_string(i);
        EXPECT_EQ(cache.adjustedPreview(e, 700), nullptr);
        // Each preview is finished before the next is asked for, so entries arrive one at a time
        // and the size after each is known.
        ASSERT_TRUE(executor.runUntil([&] { return ready == i; }));
        // Up to 41 entries are kept. The next one clears all of them and is then stored alone,
        // which leaves a size of 1.
        EXPECT_EQ(cache.size(), i <= 41 ? static_cast<std::size_t>(i) : 1u);
    }
}

}  // namespace
}  // namespace pelkor
