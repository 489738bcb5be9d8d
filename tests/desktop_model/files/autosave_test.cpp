// autosave_test.cpp - The autosave loop on virtual time, its file names and its failures.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "app/store_fixture.h"
#include "desktop/model/files/autosave_loop.h"
#include "model/design/project.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Checks how autosave names its file and when its loop writes. The name cases call
// autosaveFileName directly; the other tests share a fixture whose project has a fixed id, so the
// file's path is known beforehand. The loop gets the project from one callback and its encoded
// text from another, and the tests steer both through flags and a counter. Time is virtual: a test
// advances the executor, then lets a started save finish before it looks at the file.
TEST(AutosaveFileName, MendsWhatCouldLeaveTheFolderOrHideTheFile) {
    struct Case {
        const char* name;
        std::string project;
        std::string id;
        std::string expected;
    };
    const std::string longName(300, 'a');
    // 99 two-byte letters and a third: 200 bytes end inside the 101st character.
    std::string greek;
    for (int i = 0; i < 101; ++i) {
        greek += "λ";
    }
    // The one-byte x makes the letters start at odd offsets: 1 + 2 * 99 = 199, so a cut at 200
    // bytes would split a letter and the name ends after 199. Without the x the cut would fall
    // between two letters.
    greek = "x" + greek;
    // The suffix is the last six characters of the id, or the whole id when it is shorter, with
    // its slashes mended too. U+0085 takes two bytes but gives one dash, and a dot is replaced
    // just at the start, so ".." becomes "-.".
    const std::vector<Case> cases = {
        {"slash and colon", "A/B:C", "proj_a1b2c3d4e5", "A-B-C-c3d4e5.pelkor"},
        {"backslash", "A\\B", "c3d4e5", "A-B-c3d4e5.pelkor"},
        {"control characters and NUL", std::string("a\tb\nc\0d\x7F", 8) + "\u0085e", "id",
         "a-b-c-d--e-id.pelkor"},
        {"leading dot", ".hidden", "123456", "-hidden-123456.pelkor"},
        {"dots only", "..", "123456", "-.-123456.pelkor"},
        {"short id kept whole", "P", "ab", "P-ab.pelkor"},
        {"an id that would leave the folder", "P", "x/../y", "P-x-..-y.pelkor"},
        {"300 bytes cut to 200", longName, "123456", std::string(200, 'a') + "-123456.pelkor"},
        {"cut at a character boundary", greek, "123456", greek.substr(0, 199) + "-123456.pelkor"},
        {"unicode kept", "Untersetzer für Oma", "123456", "Untersetzer für Oma-123456.pelkor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(autosaveFileName(c.project, c.id), c.expected);
    }
}

class AutosaveTest : public test::StoreTest {
  protected:
    // Stored projects are shared and const, so the id is changed by putting a renamed copy in the
    // list. The active id has to follow, as the old one no longer names a project.
    AutosaveTest() {
        open();
        SharedProject made = store->createProject("A/B:C");
        store->editProjects([&](ProjectList& list) {
            Project renamed = *list.front();
            renamed.id = "proj_a1b2c3d4e5";
            list.front() = std::make_shared<const Project>(std::move(renamed));
        });
        store->edit([](AppState& s) { s.activeProjectId = "proj_a1b2c3d4e5"; });
    }

    // Builds the loop at first use. The callbacks read noProject and failEncoding when they are
    // called, so a test may change them between saves.
    AutosaveLoop& loop() {
        if (!loop_) {
            loop_ = std::make_unique<AutosaveLoop>(
                executor, dataDir(), [this]() -> SharedProject { return active(); },
                [this](const Project& p) {
                    // Counted before the failure is thrown, so a failed encoding uses up a number
                    // as well.
                    const int n = ++encodes;
                    if (failEncoding) {
                        throw Error(errc::kStorageFailed, "cannot encode");
                    }
                    return "encoded " + p.name + " #" + std::to_string(n);
                });
        }
        return *loop_;
    }
    SharedProject active() const { return noProject ? nullptr : store->activeShared(); }
    std::filesystem::path expectedFile() const {
        return dataDir() / "Autosave" / "A-B-C-c3d4e5.pelkor";
    }
    // Lets `span` of virtual time pass and any save it started finish.
    void pass(Millis span) {
        // Advancing starts a due save but need not end it; the file can be checked once saving()
        // is false again.
        executor.advance(span);
        ASSERT_TRUE(executor.runUntil([&] { return !loop().saving(); }));
    }
    std::string saved() const { return readFileLimited(expectedFile(), 1 << 20); }

    std::atomic<int> encodes{0};
    bool failEncoding = false;
    bool noProject = false;
    std::unique_ptr<AutosaveLoop> loop_;
};

TEST_F(AutosaveTest, NothingIsWrittenWhenTheIntervalIsOff) {
    // Zero, negative and too long intervals leave the loop off. 153722868 minutes are 9223372080
    // s, which in nanoseconds passes the signed 64-bit maximum of about 9223372036.85 s; one
    // minute less, 9223372020 s, still fits.
    for (const std::int64_t minutes :
         {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
          std::numeric_limits<std::int64_t>::max(), std::int64_t{153722868}}) {
        SCOPED_TRACE(minutes);
        loop().restart(minutes);
        EXPECT_FALSE(loop().running());
    }
    executor.advance(24h);
    executor.runReady();
    EXPECT_EQ(encodes, 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "Autosave"));

    loop().restart(153722867);  // the longest interval that fits the clock
    EXPECT_TRUE(loop().running());
}

TEST_F(AutosaveTest, TheFirstSaveComesOneFullIntervalAfterTheStartAndThenEveryInterval) {
    loop().restart(2);
    pass(119999ms);
    EXPECT_EQ(encodes, 0);
    EXPECT_FALSE(std::filesystem::exists(expectedFile()));

    pass(1ms);
    ASSERT_EQ(loop().lastAutosave(), expectedFile());
    EXPECT_EQ(saved(), "encoded A/B:C #1");

    pass(119999ms);
    EXPECT_EQ(encodes, 1);
    pass(1ms);
    EXPECT_EQ(encodes, 2);
    EXPECT_EQ(saved(), "encoded A/B:C #2");
    // Written atomically: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir() / "Autosave"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AutosaveTest, AChangedIntervalRestartsTheCount) {
    loop().restart(2);
    pass(100s);
    // The new minute counts from here, so the save is due at 100 s + 60 s = 160 s, and the old
    // deadline at 120 s falls within the next 59 s.
    loop().restart(1);
    pass(59s);
    EXPECT_EQ(encodes, 0);  // the old loop's 120 s went by without a save
    pass(1s);
    EXPECT_EQ(encodes, 1);
    loop().restart(0);
    pass(10min);
    EXPECT_EQ(encodes, 1);
}

TEST_F(AutosaveTest, NoProjectOrAFailedEncodingWritesNothingAndKeepsTheLastFile) {
    noProject = true;
    TaskHandle<std::optional<std::filesystem::path>> none = spawn(executor, loop().autosave());
    ASSERT_TRUE(executor.runUntil([&] { return none.done(); }));
    EXPECT_EQ(none.result(), std::nullopt);
    EXPECT_EQ(encodes, 0);

    noProject = false;
    TaskHandle<std::optional<std::filesystem::path>> first = spawn(executor, loop().autosave());
    ASSERT_TRUE(executor.runUntil([&] { return first.done(); }));
    EXPECT_EQ(first.result(), expectedFile());

    failEncoding = true;
    TaskHandle<std::optional<std::filesystem::path>> failed = spawn(executor, loop().autosave());
    ASSERT_TRUE(executor.runUntil([&] { return failed.done(); }));
    EXPECT_EQ(failed.result(), std::nullopt);
    EXPECT_EQ(loop().lastAutosave(), expectedFile());
    // The failed call took number 2; the text of call 1 shows that the file was not touched.
    EXPECT_EQ(saved(), "encoded A/B:C #1");
}

TEST_F(AutosaveTest, AFolderThatCannotBeMadeFailsSilently) {
    std::filesystem::create_directories(dataDir());
    writeFileAtomically(dataDir() / "Autosave", "a file where the folder should be");
    TaskHandle<std::optional<std::filesystem::path>> save = spawn(executor, loop().autosave());
    ASSERT_TRUE(executor.runUntil([&] { return save.done(); }));
    EXPECT_FALSE(save.failed());
    EXPECT_EQ(save.result(), std::nullopt);
    EXPECT_EQ(readFileLimited(dataDir() / "Autosave", 100), "a file where the folder should be");
}

TEST_F(AutosaveTest, ALoopDestroyedDuringASaveEndsQuietly) {
    loop().restart(1);
    // Not pass(), which would wait for the save to end: the loop has to go while it is under way.
    executor.advance(60s);
    ASSERT_TRUE(loop().saving());
    loop_.reset();
    // The worker's result comes back to a task whose loop is gone: it ends without a trace.
    executor.runUntil([&] { return std::filesystem::exists(expectedFile()); });
    executor.runReady();
    // Ten more minutes would bring further saves if a timer had outlived the loop. loop() must not
    // be called after the reset, as it would build a new one.
    executor.advance(10min);
    EXPECT_EQ(encodes, 1);
}

}  // namespace
}  // namespace pelkor
