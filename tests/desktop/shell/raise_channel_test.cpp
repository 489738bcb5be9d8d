// raise_channel_test.cpp - The socket a second start reaches the running program through:
// the one request raises, any other bytes or silence raise nothing.
#include "desktop/shell/raise_channel.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

#include "desktop/model/shell/raise_request.h"
#include "desktop/ui_fixture.h"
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
