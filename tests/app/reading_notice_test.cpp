// reading_notice_test.cpp - The banner's word that a file is still being read: only past a
// moment, with the share read, and gone with the read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "app/store/work_notice.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

class ReadingNoticeTest : public test::StoreTest {
  protected:
    AppStore& openEnglish() {
        AppState state;
        state.settings.language = "en";
        storeState(state);
        return open();
    }
    // Reports `share` from a thread of its own, as a reading worker does, and waits for the
    // banner to say `expected`.
    bool readOnAnotherThread(const WorkNotice& notice, double share,
                             const std::optional<std::string>& expected) {
        std::thread reader([report = notice.progress(), share] { report(share); });
        reader.join();
        return executor.runUntil([&] { return store->flash() == expected; });
    }
};

TEST_F(ReadingNoticeTest, ShowsOnlyPastAMomentWithTheShareReadAndGoesWithTheRead) {
    AppStore& s = openEnglish();
    std::optional<WorkNotice> notice;
    notice.emplace(s.readingNotice("big.json"));
    notice->progress()(0.1);  // before it shows: kept for when it does
    executor.advance(WorkNotice::kShownAfter - 1ms);
    EXPECT_FALSE(s.flash()) << "a read of a moment says nothing";
    executor.advance(1ms);
    EXPECT_EQ(s.flash(), "Reading “big.json”… 10%");
    EXPECT_TRUE(readOnAnotherThread(*notice, 0.427, "Reading “big.json”… 42%"));
    // A thread behind the others tells a smaller share: the banner never goes back.
    notice->progress()(0.3);
    executor.runReady();
    EXPECT_EQ(s.flash(), "Reading “big.json”… 42%");
    notice.reset();
    EXPECT_FALSE(s.flash()) << "the banner goes with the read";
}

TEST_F(ReadingNoticeTest, AReadOfAMomentSaysNothing) {
    AppStore& s = openEnglish();
    {
        const WorkNotice notice = s.readingNotice("small.json");
        notice.progress()(0.5);
        executor.advance(WorkNotice::kShownAfter - 1ms);
    }
    executor.advance(1s);
    EXPECT_FALSE(s.flash());
}

TEST_F(ReadingNoticeTest, AReadThatTellsNoShareSaysItReads) {
    AppStore& s = openEnglish();
    const WorkNotice notice = s.readingNotice("Coaster.pelkor");
    executor.advance(WorkNotice::kShownAfter);
    EXPECT_EQ(s.flash(), "Reading “Coaster.pelkor”…");
}

// What the flow flashed itself once the read ended, or anything flashed meanwhile, stays.
TEST_F(ReadingNoticeTest, AnotherFlashOutlivesTheNotice) {
    AppStore& s = openEnglish();
    std::optional<WorkNotice> notice;
    notice.emplace(s.readingNotice("big.json"));
    executor.advance(WorkNotice::kShownAfter);
    ASSERT_EQ(s.flash(), "Reading “big.json”…");
    s.flashKey("flashBackupImported");
    notice.reset();
    EXPECT_EQ(s.flash(), "Backup imported");
}

// Home › Import of a file whose read is held past the moment says it reads, on the worker's
// behalf, and the import's own word takes the banner once the read is done.
TEST_F(ReadingNoticeTest, AnImportReadLongerThanAMomentSaysSo) {
    AppStore& s = openEnglish();
    const std::filesystem::path file = temp.path() / "backup.json";
    writeFileAtomically(file,
                        "{\"projects\":[" + *encodeJsonText(test::projectNamed("A", 5)) + "]}");
    heldReads.hold();
    std::optional<bool> imported;
    s.importPickedFile(file, false, [&imported](bool ok) { imported = ok; });
    ASSERT_TRUE(executor.runUntil([this] { return heldReads.onWorkers() == 1; }));
    executor.advance(WorkNotice::kShownAfter);
    EXPECT_EQ(s.flash(), "Reading “backup.json”…");
    heldReads.release();
    ASSERT_TRUE(executor.runUntil([&imported] { return imported.has_value(); }));
    EXPECT_TRUE(*imported);
    EXPECT_EQ(s.flash(), "Backup imported");
}

// The store may go while a worker still reads: the notice ends quietly, and nothing of it
// reaches a store opened since.
TEST_F(ReadingNoticeTest, TheStoreGoingFirstEndsTheNoticeQuietly) {
    AppStore& first = openEnglish();
    std::optional<WorkNotice> notice;
    notice.emplace(first.readingNotice("big.json"));
    const std::function<void(double)> report = notice->progress();
    executor.advance(WorkNotice::kShownAfter);
    ASSERT_EQ(first.flash(), "Reading “big.json”…");
    AppStore& second = openEnglish();
    second.flashKey("flashBackupImported");
    report(0.9);
    executor.runReady();
    notice.reset();
    EXPECT_EQ(second.flash(), "Backup imported");
}

}  // namespace
}  // namespace pelkor
