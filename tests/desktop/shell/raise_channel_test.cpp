// raise_channel_test.cpp - The socket a second start reaches the running program through:
// the one request raises, any other bytes or silence raise nothing.
#include "desktop/shell/raise_channel.h"

#include <gtest/gtest.h>
#include <time.h>

#include <QLocalSocket>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

#include "desktop/model/shell/raise_request.h"
#include "desktop/shell/second_start.h"
#include "desktop/shell/start_screen.h"
#include "desktop/ui_fixture.h"
#include "platform/data_folder_lock.h"
#include "platform/temp_dir.h"

namespace pelkor::test {
namespace {

class RaiseChannelTest : public ::testing::Test {
  protected:
    RaiseChannelTest() {
        QString error;
        listening = server.listen(socketPath, error);
        EXPECT_TRUE(listening) << error.toStdString();
    }

    // What a peer sending `bytes` reads back before the server hangs up.
    QByteArray answerTo(const QByteArray& bytes) {
        QLocalSocket peer;
        peer.connectToServer(socketPath);
        EXPECT_TRUE(peer.waitForConnected(1000));
        peer.write(bytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; },
                                    kHangGuardMs))
            << "the server keeps the connection open";
        return peer.readAll();
    }

    // The server's socket notifiers need the application before the server is made.
    QApplication& app = qtApp();
    TempDir dir;
    QString socketPath = QString::fromStdString((dir.path() / "pelkor.sock").string());
    int raised = 0;
    bool ending = false;
    RaiseServer server{[this] {
        if (ending) {
            return false;
        }
        ++raised;
        return true;
    }};
    bool listening = false;
};

// A second start hears whether the window came forward or the program is on its way out.
TEST_F(RaiseChannelTest, TheRequestIsAnsweredRaisedOrClosing) {
    const auto ask = [this] {
        std::atomic<bool> done = false;
        RaiseAnswer answer = RaiseAnswer::None;
        std::thread secondStart([&] {
            answer = askRunningProgramToRaise(socketPath, std::chrono::seconds(3));
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kHangGuardMs));
        secondStart.join();
        return answer;
    };
    EXPECT_EQ(ask(), RaiseAnswer::Raised);
    EXPECT_EQ(raised, 1);
    ending = true;
    EXPECT_EQ(ask(), RaiseAnswer::Closing);
    EXPECT_EQ(raised, 1);
}

TEST_F(RaiseChannelTest, OtherBytesAndSilenceRaiseNothing) {
    const QByteArray request(kRaiseRequest.data(), static_cast<qsizetype>(kRaiseRequest.size()));
    for (const QByteArray& bytes :
         {request + "more", QByteArray("raise\n"), QByteArray("PELKOR-STUDIO quit 1\n"),
          QByteArray(4096, 'A'), request.left(5), QByteArray()}) {
        EXPECT_TRUE(answerTo(bytes).isEmpty()) << bytes.left(40).toStdString();
    }
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(answerTo(request), QByteArray(kRaiseAnswer.data(), kRaiseAnswer.size()))
        << "the server still answers after the strangers";
    EXPECT_EQ(raised, 1);
}

TEST_F(RaiseChannelTest, TheSocketIsTheUsersAloneAndAStaleOneIsReplaced) {
    const auto perms = std::filesystem::status(socketPath.toStdString()).permissions();
    using std::filesystem::perms;
    EXPECT_EQ(perms & (perms::group_all | perms::others_all), perms::none);

    int raisedByNext = 0;
    RaiseServer next([&] {
        ++raisedByNext;
        return true;
    });
    QString error;
    EXPECT_TRUE(next.listen(socketPath, error)) << error.toStdString();
    answerTo(QByteArray(kRaiseRequest.data(), static_cast<qsizetype>(kRaiseRequest.size())));
    EXPECT_EQ(raisedByNext, 1);
}

TEST(RaiseChannel, NobodyListeningIsNoAnswer) {
    qtApp();
    TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "pelkor.sock").string());
    EXPECT_EQ(askRunningProgramToRaise(path, std::chrono::milliseconds(300)), RaiseAnswer::None);
    EXPECT_EQ(askRunningProgramToRaise(QString(), std::chrono::milliseconds(300)),
              RaiseAnswer::None);
}

// A start that found the folder locked runs on a thread of its own while this one serves the
// running program's socket.
class SecondStart {
  public:
    SecondStart(const std::filesystem::path& folder, const QString& socket,
                const LockPatience& patience)
        : thread_([this, folder, socket, patience] {
              lock_ = awaitRunningProgram(folder, socket, patience, raised_, [this] { ++told_; });
              timespec used{};
              ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
              cpu_ = std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
              done_ = true;
          }) {}
    ~SecondStart() { thread_.join(); }

    bool done() const { return done_; }
    int told() const { return told_; }
    // Once done.
    bool tookTheLock() const { return lock_ != nullptr; }
    bool raised() const { return raised_; }
    // The processor time its thread took.
    std::chrono::nanoseconds cpu() const { return cpu_; }

  private:
    std::chrono::nanoseconds cpu_{0};
    std::unique_ptr<DataFolderLock> lock_;
    bool raised_ = false;
    std::atomic<int> told_ = 0;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// It waits while the holder says it is ending, or gives no answer, and takes the lock once let
// go; a holder that comes forward ends the wait, and one that never lets go is refused.
TEST_F(RaiseChannelTest, ASecondStartWaitsForAnEndingProgramAndTakesTheFolder) {
    const std::filesystem::path folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    const LockPatience patient{std::chrono::minutes(5), std::chrono::minutes(5),
                               std::chrono::milliseconds(300)};
    const QString nowhere = QString::fromStdString((dir.path() / "nobody.sock").string());
    const auto waitFor = [](const SecondStart& start) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return start.done(); }, kHangGuardMs));
    };
    auto holder = DataFolderLock::acquire(folder);
    ASSERT_NE(holder, nullptr);
    {
        SCOPED_TRACE("ending");
        ending = true;
        SecondStart start(folder, socketPath, patient);
        EXPECT_TRUE(QTest::qWaitFor([&] { return start.told() == 1; }, kHangGuardMs));
        EXPECT_FALSE(start.done()) << "the start went on while the folder was held";
        holder.reset();
        waitFor(start);
        EXPECT_TRUE(start.tookTheLock());
        EXPECT_FALSE(start.raised());
        EXPECT_EQ(start.told(), 1);
    }
    {
        SCOPED_TRACE("silent");
        holder = DataFolderLock::acquire(folder);
        SecondStart start(folder, nowhere, patient);
        holder.reset();
        waitFor(start);
        EXPECT_TRUE(start.tookTheLock());
        EXPECT_EQ(start.told(), 0);
    }
    holder = DataFolderLock::acquire(folder);
    {
        SCOPED_TRACE("raised");
        ending = false;
        SecondStart start(folder, socketPath, patient);
        waitFor(start);
        EXPECT_FALSE(start.tookTheLock());
        EXPECT_TRUE(start.raised());
        EXPECT_EQ(raised, 1);
    }
    {
        SCOPED_TRACE("never let go");
        SecondStart start(folder, nowhere,
                          {std::chrono::milliseconds(400), std::chrono::milliseconds(400),
                           std::chrono::milliseconds(100)});
        waitFor(start);
        EXPECT_FALSE(start.tookTheLock());
        EXPECT_FALSE(start.raised());
    }
}

// Without a socket (a long data-folder path and no runtime folder) nobody can be asked: the
// start waits for the lock with a pause between tries rather than spinning a core.
TEST_F(RaiseChannelTest, WithoutASocketTheWaitPausesBetweenTries) {
    const std::filesystem::path folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    auto holder = DataFolderLock::acquire(folder);
    ASSERT_NE(holder, nullptr);
    const auto begun = std::chrono::steady_clock::now();
    SecondStart start(
        folder, QString(),
        {std::chrono::seconds(2), std::chrono::seconds(2), std::chrono::milliseconds(300)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.done(); }, kHangGuardMs));
    const auto waited = std::chrono::steady_clock::now() - begun;
    EXPECT_GE(waited, std::chrono::seconds(2));
    EXPECT_FALSE(start.tookTheLock());
    // A spinning wait takes about as much processor time as it waits (1.64 s of 2 s seen); one
    // that pauses takes a few milliseconds.
    EXPECT_LT(start.cpu(), std::chrono::milliseconds(200))
        << std::chrono::duration_cast<std::chrono::milliseconds>(start.cpu()).count() << " ms";
}

// A second start while the running program saves on its way out: the start screen shows at once
// with the line that it waits for that save, and the start goes on once the folder is let go.
TEST_F(RaiseChannelTest, ASecondStartDuringAnEndsSaveShowsItsScreenWithTheWaitingLine) {
    const std::filesystem::path folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    auto holder = DataFolderLock::acquire(folder);
    ASSERT_NE(holder, nullptr);
    ending = true;  // the exit save is held: the program answers that it is closing
    QString line;
    bool visible = false;
    const SecondStartWait wait = waitForRunningProgram(
        folder, socketPath,
        {std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::milliseconds(300)},
        [&](StartScreen& screen) {
            visible = screen.isVisible();
            // Shown after a second in any case; the line once the program has answered.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !screen.shownLine().isEmpty(); }, kHangGuardMs));
            line = screen.shownLine();
            QCoreApplication::processEvents();
            const auto file = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) /
                              "second-start-waiting-for-save-en.png";
            EXPECT_TRUE(screen.grab().save(QString::fromStdString(file.string()), "PNG"));
            holder.reset();  // the save landed and the program ended
        });
    EXPECT_TRUE(visible);
    EXPECT_EQ(line, waitingForSaveLine());
    EXPECT_FALSE(line.isEmpty());
    EXPECT_TRUE(wait.lock != nullptr) << "the start goes on with the folder";
    EXPECT_TRUE(wait.holderSaving);
    EXPECT_FALSE(wait.raised);
    EXPECT_FALSE(wait.failure);
}

TEST(RaiseChannel, AMinimisedWindowComesBackShown) {
    qtApp();
    QWidget window;
    window.showMinimized();
    bringWindowToFront(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

}  // namespace
}  // namespace pelkor::test
