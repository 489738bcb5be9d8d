// welcome_and_avatar_test.cpp - The first-run state and profile pictures saved as JPEG.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <fstream>

#include "app/files/avatar_store.h"
#include "app/store/welcome_state.h"
#include "platform/clock.h"
#include "platform/temp_dir.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

// Checks the state a first run starts from and the saving of profile pictures. The avatar tests
// build PNG or JPEG bytes in memory with the stb writers, pass them to saveAvatar with a temporary
// folder, and read the written file back to compare its size. Ids, times and file names are made
// repeatable by a ManualClock set as the process clock. That clock is shared by the whole process,
// so whoever sets it must put back null before the clock object goes away.
TEST(WelcomeState, TwoProjectsADefaultCategoryAndAMessage) {
    test::FakeDesignLibrary designs;
    const AppState state = makeWelcomeState(designs);
    ASSERT_EQ(state.projects.size(), 2u);
    const Project& first = state.projects[0];
    const Project& second = state.projects[1];
    EXPECT_EQ(first.name, "Welcome PELKOR");
    EXPECT_EQ(second.name, "Under the waves puzzle");
    EXPECT_EQ(state.activeProjectId, first.id);
    EXPECT_TRUE(first.id.starts_with("proj_"));
    EXPECT_EQ(first.categoryId, "cat_default");
    EXPECT_EQ(first.bedW, 300);
    EXPECT_EQ(first.bedH, 200);
    EXPECT_FALSE(first.sourceGeneratorId);
    EXPECT_EQ(second.sourceGeneratorId, "kid-wave-puzzle");
    // Compared with ids included, which works because the fake library returns equal elements on
    // each call.
    EXPECT_EQ(second.elements, designs.generateDesign("kid-wave-puzzle", std::nullopt));

    ASSERT_EQ(first.elements.size(), 1u);
    const DesignElement& text = first.elements[0];
    EXPECT_EQ(text.type, "text");
    EXPECT_EQ(text.text, "PELKOR");
    EXPECT_EQ(text.x, 70);
    EXPECT_EQ(text.y, 100);
    EXPECT_EQ(text.fontSize, 28);
    EXPECT_TRUE(text.fill);
    EXPECT_FALSE(text.layer);

    ASSERT_EQ(state.categories.size(), 1u);
    EXPECT_EQ(state.categories[0].id, "cat_default");
    ASSERT_EQ(state.messages.size(), 1u);
    EXPECT_EQ(state.messages[0].title, "Welcome to PELKOR");
    // The literal is split before "Fi" because F is a hex digit: joined up, \x91F would be read as
    // one escape too large for a char.
    EXPECT_EQ(state.messages[0].body,
              "Design \xC2\xB7 Engrave \xC2\xB7 Wi\xE2\x80\x91"
              "Fi / Bluetooth");
    EXPECT_EQ(state.messages[0].type, "sys");
    EXPECT_FALSE(state.messages[0].read);
    EXPECT_FALSE(state.onboardingDone);
}

TEST(WelcomeState, TwoCallsDifferInIdsOnly) {
    test::FakeDesignLibrary designs;
    // The clock stands still across both calls, so times come out equal and the ids have to differ
    // without help from it.
    ManualClock clock(1'000);
    setProcessClock(&clock);
    AppState a = makeWelcomeState(designs);
    AppState b = makeWelcomeState(designs);
    setProcessClock(nullptr);
    EXPECT_NE(a.projects[0].id, b.projects[0].id);
    EXPECT_NE(a.messages[0].id, b.messages[0].id);
    // Blanks the ids that are new in each call. activeProjectId repeats the first project's id, so
    // it has to go too; the category id is fixed and stays in the comparison.
    for (AppState* s : {&a, &b}) {
        s->projects[0].id = s->projects[1].id = "";
        s->projects[0].elements[0].id = "";
        s->messages[0].id = "";
        s->activeProjectId.reset();
    }
    EXPECT_EQ(a, b);
}

// Encodes a flat picture with every byte set to 200; with 4 channels that includes the alpha. The
// writer hands its output to the callback, which appends it to the vector passed as context. Rows
// are packed without padding, so the stride is width * channels.
std::vector<std::uint8_t> pngOf(int width, int height, int channels = 3) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels, 200);
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

struct Size {
    int w = 0;
    int h = 0;
    bool operator==(const Size&) const = default;
};

// The pixel size of a written avatar, which must be a JPEG.
Size jpegSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    Size size;
    int channels = 0;
    EXPECT_GE(bytes.size(), 2u);
    // FF D8 is the JPEG start marker. The size is tested again here because the EXPECT above does
    // not stop the function, and indexing a shorter file would read past its end.
    EXPECT_TRUE(bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8);
    EXPECT_TRUE(stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &size.w,
                                      &size.h, &channels));
    return size;
}

class Avatars : public ::testing::Test {
  protected:
    Avatars() { setProcessClock(&clock); }
    ~Avatars() override { setProcessClock(nullptr); }
    // The fraction shows that the file name drops part milliseconds: 123.6 gives 123, where
    // rounding would give 124.
    ManualClock clock{1'700'000'000'123.6};
    test::TempDir temp;
};

TEST_F(Avatars, ScaledDownToAtMost512Pixels) {
    struct Case {
        Size in;
        Size out;
    };
    // The longer side is brought down to 512 and the other follows, rounded down: 400 * 512 / 600
    // = 341.3 gives 341, and 400 * 512 / 900 = 227.6 gives 227. A picture already within the
    // limit, such as 300 by 200, keeps its size.
    const Case cases[] = {{{2048, 1536}, {512, 384}},
                          {{600, 400}, {512, 341}},
                          {{300, 200}, {300, 200}},
                          {{400, 900}, {227, 512}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.w) + "x" + std::to_string(c.in.h));
        // Files are named by the millisecond, so each case needs its own to get its own file.
        clock.advance(1);
        std::optional<std::string> path = saveAvatar(pngOf(c.in.w, c.in.h), temp.path());
        ASSERT_TRUE(path);
        EXPECT_EQ(jpegSize(*path), c.out);
        EXPECT_TRUE(isUsableAvatarFile(*path));
    }
}

TEST_F(Avatars, NamedByTheMillisecondInTheAvatarsFolder) {
    // Four channels here: a picture with alpha is accepted although JPEG stores none.
    std::optional<std::string> first = saveAvatar(pngOf(8, 8, 4), temp.path());
    clock.advance(1);
    std::optional<std::string> second = saveAvatar(pngOf(8, 8), temp.path());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::filesystem::path(*first), temp.path() / "avatars" / "avatar_1700000000123.jpg");
    EXPECT_EQ(std::filesystem::path(*second).filename(), "avatar_1700000000124.jpg");
    EXPECT_TRUE(std::filesystem::exists(*first));
}

TEST_F(Avatars, WhatIsNotAPictureGivesNothing) {
    const std::string text = "not a picture";
    EXPECT_EQ(
        saveAvatar({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, temp.path()),
        std::nullopt);
    EXPECT_EQ(saveAvatar({}, temp.path()), std::nullopt);
    // A well-formed PNG within the 512 limit is still refused when it is one pixel wide, while 8
    // by 8 is accepted elsewhere.
    EXPECT_EQ(saveAvatar(pngOf(1, 500), temp.path()), std::nullopt);
    // The clock does not move in this test, so this is the name that any of the three calls would
    // have used.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "avatars" / "avatar_1700000000123.jpg"));
}

TEST_F(Avatars, APhotoTakenSidewaysIsTurnedUpright) {
    std::vector<std::uint8_t> pixels(40 * 20 * 3, 90);
    std::vector<std::uint8_t> jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &jpeg, 40, 20, 3, pixels.data(), 90);
    // An EXIF segment right after the start marker: big-endian TIFF, one entry, orientation 6.
    const std::vector<std::uint8_t> exif = {
        0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0, 0,  // marker, length 34, "Exif\0\0"
        'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,        // TIFF header, IFD at 8
        0x00, 0x01,                                            // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,        // orientation, SHORT, count 1
        0x00, 0x06, 0x00, 0x00,                                // value 6
        0x00, 0x00, 0x00, 0x00};                               // no next IFD
    // Offset 2 is just past the two-byte start marker. The segment is 36 bytes: its own marker,
    // then the 34 that the length field counts, itself included.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    std::optional<std::string> path = saveAvatar(jpeg, temp.path());
    ASSERT_TRUE(path);
    // Orientation 6 means a quarter turn, so 40 by 20 must be saved as 20 by 40.
    EXPECT_EQ(jpegSize(*path), (Size{20, 40}));
}

TEST_F(Avatars, AnUnwritableFolderGivesNothing) {
    // A plain file in the folder's place stops the avatars folder from being made whoever runs the
    // test, where permission bits would not hold back root.
    const std::filesystem::path file = temp.path() / "plain";
    std::ofstream(file) << "x";
    EXPECT_EQ(saveAvatar(pngOf(8, 8), file), std::nullopt);
}

}  // namespace
}  // namespace pelkor
