// canvas_photos_test.cpp - Photos only from the imports folder, each decoded once on a worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/picture_fixture.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

// Gives each test its own data folder with an empty imports folder, and an executor on which the
// test decides when decoding results arrive.
class CanvasPhotoFiles : public ::testing::Test {
  protected:
    CanvasPhotoFiles() { std::filesystem::create_directories(imports()); }

    std::filesystem::path dataDir() const { return temp.path() / "data"; }
    std::filesystem::path imports() const { return dataDir() / "imports"; }

    // A 4 × 2 red JPEG.
    std::filesystem::path writePhoto(const std::filesystem::path& file) {
        return test::writeSolidJpeg(file, 4, 2, 255, 0, 0);
    }

    // Declared before the executor and so destroyed after it: the folder outlives whatever the
    // executor still holds.
    test::TempDir temp;
    VirtualExecutor executor;
};

TEST_F(CanvasPhotoFiles, OnlyPicturesInTheImportsFolder) {
    const std::filesystem::path inside = writePhoto(imports() / "img_1.jpg");
    const std::filesystem::path nested = writePhoto(imports() / "old" / "img_2.jpg");
    const std::filesystem::path outside = writePhoto(temp.path() / "elsewhere" / "img_3.jpg");
    const std::filesystem::path beside = writePhoto(dataDir() / "img_4.jpg");
    // The link lies in imports but its target does not, so comparing the path text alone would
    // wrongly accept it.
    std::filesystem::create_symlink(outside, imports() / "link.jpg");
    struct Case {
        const char* name;
        std::string src;
        bool allowed;
    };
    // The files behind the "another folder", "data folder", ".." and link cases all exist, so
    // these are refused for where they lie and not for being missing. The relative path is refused
    // although a file of that name lies below the data folder.
    const Case cases[] = {
        {"in imports", inside.string(), true},
        {"below imports", nested.string(), true},
        {"another folder", outside.string(), false},
        {"the data folder itself", beside.string(), false},
        {"climbing out with ..", (imports() / ".." / "img_4.jpg").string(), false},
        {"a link out of imports", (imports() / "link.jpg").string(), false},
        {"missing file", (imports() / "gone.jpg").string(), false},
        {"relative path", "imports/img_1.jpg", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isImportedPhoto(c.src, dataDir()), c.allowed);
    }
}

TEST_F(CanvasPhotoFiles, EachFileIsDecodedOnceOnAWorker) {
    const std::string src = writePhoto(imports() / "img_1.jpg").string();
    CanvasPhotos photos(executor, dataDir());
    int decoded = 0;
    Connection c = photos.decoded().connect([&] { ++decoded; });

    EXPECT_EQ(photos.picture(src), nullptr);  // decoding has started
    EXPECT_EQ(photos.picture(src), nullptr);  // and is not started again
    EXPECT_EQ(photos.decodesStarted(), 1u);
    // Runs the executor until the signal has arrived. Before that a picture still being decoded
    // reads as null, just like a refused one.
    ASSERT_TRUE(executor.runUntil([&] { return decoded == 1; }));
    const std::shared_ptr<const RgbaImage> picture = photos.picture(src);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, 2);
    // The same pointer and not an equal copy: asking again hands out the picture already held.
    EXPECT_EQ(photos.picture(src), picture);
    EXPECT_EQ(photos.decodesStarted(), 1u);
}

TEST_F(CanvasPhotoFiles, RefusedAndBrokenFilesGiveNoPictureAndAreNotRetried) {
    const std::string outside = writePhoto(temp.path() / "elsewhere" / "img.jpg").string();
    const std::filesystem::path broken = imports() / "broken.jpg";
    // The file has the right folder and ending, so it passes the folder check and fails only in
    // the decoder.
    std::ofstream(broken) << "not a picture";
    CanvasPhotos photos(executor, dataDir());
    int decoded = 0;
    Connection c = photos.decoded().connect([&] { ++decoded; });

    EXPECT_EQ(photos.picture(outside), nullptr);
    EXPECT_EQ(photos.decodesStarted(), 0u);  // never read

    EXPECT_EQ(photos.picture(broken.string()), nullptr);
    // The signal comes for a failed decode too; a wait for it would otherwise not end in success.
    ASSERT_TRUE(executor.runUntil([&] { return decoded == 1; }));
    EXPECT_EQ(photos.picture(broken.string()), nullptr);
    // The failure is remembered, so asking again, as each repaint might, does not read the broken
    // file once more.
    EXPECT_EQ(photos.decodesStarted(), 1u);
}

TEST_F(CanvasPhotoFiles, PicturesPastTheByteBudgetAreLetGoLeastRecentlyAskedFirst) {
    // Each 4 × 2 picture holds 32 bytes; the budget holds two.
    std::string src[3];
    for (int i = 0; i < 3; ++i) {
        src[i] = writePhoto(imports() / ("img_" + std::to_string(i) + ".jpg")).string();
    }
    // The last argument is the budget in bytes: 4 × 2 pixels at 4 bytes each make 32, so 64 is
    // room for exactly two pictures.
    CanvasPhotos photos(executor, dataDir(), 64);
    int decoded = 0;
    Connection c = photos.decoded().connect([&] { ++decoded; });
    // Asks for a picture that is not held, waits for one more signal and asks again. The count is
    // taken beforehand because the signal total keeps growing through the test. The second ask
    // also marks the picture as the most recently used.
    const auto decode = [&](const std::string& s) {
        const int before = decoded;
        EXPECT_EQ(photos.picture(s), nullptr);
        EXPECT_TRUE(executor.runUntil([&] { return decoded == before + 1; }));
        return photos.picture(s);
    };

    // This pointer is kept to the end of the test, while the other pictures are dropped right
    // after their check. That difference is what the last step relies on.
    std::shared_ptr<const RgbaImage> first = decode(src[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(decode(src[1]), nullptr);
    EXPECT_EQ(photos.heldBytes(), 64u);
    // Without this the first picture would be the oldest, and decoding the third would push it out
    // instead of the second.
    ASSERT_NE(photos.picture(src[0]), nullptr);  // now asked for after the second
    ASSERT_NE(decode(src[2]), nullptr);
    EXPECT_EQ(photos.heldBytes(), 64u);
    EXPECT_EQ(photos.decodesStarted(), 3u);

    // The second was let go: asked for again, it is decoded again.
    EXPECT_EQ(photos.picture(src[1]), nullptr);
    // The fourth start proves which picture was dropped: had the second still been held, the count
    // would have stayed at three.
    EXPECT_EQ(photos.decodesStarted(), 4u);
    ASSERT_TRUE(executor.runUntil([&] { return decoded == 4; }));
    ASSERT_NE(photos.picture(src[1]), nullptr);
    // At this point the third and the second are held. The first had been asked for longest ago,
    // so it made room.
    EXPECT_EQ(photos.heldBytes(), 64u);

    // The first was let go for it, but is still shown elsewhere: taken back, not decoded.
    EXPECT_EQ(photos.picture(src[0]), first);
    // Pointer equality above and an unchanged count here show that the living picture was found
    // again, without reading the file.
    EXPECT_EQ(photos.decodesStarted(), 4u);
    // A picture taken back counts towards the budget like a decoded one, so another had to go: 32
    // + 32 + 32 would be 96.
    EXPECT_EQ(photos.heldBytes(), 64u);
}

}  // namespace
}  // namespace pelkor
