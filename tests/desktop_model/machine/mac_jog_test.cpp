// mac_jog_test.cpp - The move guard, jogs and moves, command lists, the status poll, arrow keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "model/device/device_profile.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using test::FakeDeviceSession;
using test::WorkspaceTest;

// Builds a jog model over a fake device session on a 400 × 400 bed and checks the text it sends,
// the flash in the store, the notices and the number of status refreshes. A test puts a
// connection, state and position into the store with `machine`, calls the jog, then reads
// `sent()`, whose log grows through the test unless cleared. Time is virtual, so a poll happens
// only when the executor is advanced. The bounds test at the end uses none of this.
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kClampNotice = "Outside the bed; clamped to 0–400 × 0–400 mm";

class JogTest : public WorkspaceTest {
  protected:
    // The bed size comes from the open project, so 400 × 400 is the limit behind the clamps below.
    // The jog is built last because it takes both the workspace and the move settings.
    JogTest() {
        Project p;
        p.id = "proj_bed";
        p.bedW = 400;
        p.bedH = 400;
        openWith({p});
        ws->setTopTab("move");
        move = std::make_unique<MacMove>(kv, *ws);
        jog = std::make_unique<MacJog>(*ws, *move);
        jog->setNotice([this](const std::string& text) { notices.push_back(text); });
        // The cast is unchecked: it relies on the fixture's store holding a fake session. The
        // store keeps ownership, and the pointer is only borrowed.
        session = static_cast<FakeDeviceSession*>(&store->device());
        machine(true, "Idle", 100, 100);
    }
    // The jog was given the move settings and the workspace, so it goes before both. The workspace
    // belongs to the base class and outlives this body.
    ~JogTest() override {
        jog.reset();
        move.reset();
    }

    // What went to the machine once the tasks ran.
    std::vector<std::string> sent() {
        // Sends wait as tasks, so the log read without this call would miss them. The result is a
        // copy of the whole log: `back()` shows the newest line, and an unchanged size shows that
        // nothing was added.
        executor.runReady();
        return session->sentTexts;
    }
    // Saves the defaults with only `jogJ` changed, under the same device type the settings store
    // names. The jog already exists by then, so it has to read the profile when it sends.
    void jogJOff() {
        DeviceProfile profile = DeviceProfile::defaultsFor(precisionDeviceType(kv));
        profile.jogJ = false;
        ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    }

    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacJog> jog;
    FakeDeviceSession* session = nullptr;
    std::vector<std::string> notices;
};

TEST_F(JogTest, TheGuardRefusesInOrderAndSaysWhy) {
    struct Case {
        const char* name;
        bool connected;
        const char* state;
        bool streaming;
        bool allowed;
        std::optional<std::string> flash;
    };
    // Each row sets up one situation. "Alarm:1" is recognised despite its suffix, "idle" passes in
    // lower case, and "Jog" counts as ready, so a further jog is accepted while one is under way.
    const std::vector<Case> cases = {
        {"disconnected", false, "Idle", false, false, "Connect device first"},
        {"job running", true, "Idle", true, false, "A job is running"},
        {"alarm", true, "Alarm:1", false, false, "Machine in Alarm: unlock ($X) first"},
        {"running", true, "Run", false, false, "Machine busy (Run)"},
        {"jogging", true, "Jog", false, true, std::nullopt},
        {"idle", true, "idle", false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine(c.connected, c.state, 0, 0);
        store->setJobStreaming(c.streaming);
        // The flash is cleared per row; otherwise "Machine busy (Run)" would still stand when the
        // jogging row expects none.
        store->setFlash(std::nullopt);
        EXPECT_EQ(jog->canMove(), c.allowed);
        EXPECT_EQ(jog->isReady(), c.allowed);
        EXPECT_EQ(store->flash(), c.flash);
    }
}

TEST_F(JogTest, WithoutAStoreNothingMovesAndNothingIsSaid) {
    // Only the workspace lets go of the store. The fixture still owns it, so its flash and session
    // can be read afterwards.
    ws->setStore(nullptr);
    EXPECT_FALSE(jog->canMove());
    EXPECT_FALSE(jog->isReady());
    EXPECT_EQ(jog->deviceState(), std::nullopt);
    jog->jogXY(5, 0, 800);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(store->flash(), std::nullopt);
}

TEST_F(JogTest, TheGuardSpeaksTheStoresLanguage) {
    // The language is changed after the jog was built, so the message is chosen at the time of the
    // refusal. The state word goes into it untranslated.
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    machine(true, "Hold:0", 0, 0);
    EXPECT_FALSE(jog->canMove());
    EXPECT_EQ(store->flash(), "机器忙（Hold:0）");
}

TEST_F(JogTest, AJogPastTheEdgeIsClampedAndNoticed) {
    // 398 + 5 = 403 lies past the edge at 400, so the relative distance is cut to 2.000.
    machine(true, "Idle", 398, 100);
    jog->jogXY(5, 0, 800);
    EXPECT_EQ(sent(), (std::vector<std::string>{"$J=G91 G21 X2.000 Y0.000 F800"}));
    EXPECT_EQ(notices, (std::vector<std::string>{kClampNotice}));
    EXPECT_EQ(jog->warn(), kClampNotice);

    // At 400 nothing is left of the 5 mm, so no line goes out, yet the notice is raised a second
    // time.
    machine(true, "Idle", 400, 100);
    jog->jogXY(5, 0, 800);
    EXPECT_EQ(sent().size(), 1u) << "a nil move sends nothing";
    EXPECT_EQ(notices.size(), 2u);

    // The target (395, 102.5) is inside the bed. `warn()` describes the latest jog only and is
    // cleared, while the two earlier notices stay counted.
    jog->jogXY(-5, 2.5, 800);
    EXPECT_EQ(sent().back(), "$J=G91 G21 X-5.000 Y2.500 F800");
    EXPECT_EQ(jog->warn(), std::nullopt);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(JogTest, MovesToAPointAndToTheEdge) {
    jog->jogTo(-10, 50, std::nullopt, 800);
    EXPECT_EQ(sent().back(), "$J=G90 G21 X0.000 Y50.000 F800");
    EXPECT_EQ(notices, (std::vector<std::string>{kClampNotice}));
    // An X that is not a number goes out as 0.000. The Z word appears only when a height is given,
    // unlike in the move before.
    jog->jogTo(std::nan(""), 20, 5, 600);
    EXPECT_EQ(sent().back(), "$J=G90 G21 X0.000 Y20.000 Z5.000 F600");

    machine(true, "Idle", 30, 70);
    // A direction of 1 or -1 runs that axis to its edge, and 0 keeps the current coordinate: from
    // (30, 70) the target is (400, 70). The fake machine does not travel, so the next move also
    // starts from (30, 70).
    jog->moveTo(1, 0, 800);
    EXPECT_EQ(sent().back(), "$J=G90 G21 X400.000 Y70.000 F800");
    jog->moveTo(-1, 1, 800);
    EXPECT_EQ(sent().back(), "$J=G90 G21 X0.000 Y400.000 F800");
    jog->jogZ(-1.5, 250);
    EXPECT_EQ(sent().back(), "$J=G91 G21 Z-1.500 F250");
}

// Regression: a feed that is no number, or beyond the integer range, reached an integer
// conversion. Feeds are now cut to whole numbers within 1-30000 where they are used.
TEST_F(JogTest, FeedsAreWholeAndWithinTheirRange) {
    struct Case {
        double feed;
        const char* word;
    };
    // 800.9 is cut, not rounded to 801. Infinity counts as no number and takes the default 800,
    // whereas the finite 1e300 is held at the upper limit of 30000.
    const std::vector<Case> cases = {{800.9, "F800"}, {std::nan(""), "F800"},
                                     {kInf, "F800"},  {1e300, "F30000"},
                                     {0.2, "F1"},     {-5, "F1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        jog->jogTo(10, 10, std::nullopt, c.feed);
        EXPECT_EQ(sent().back(), std::string("$J=G90 G21 X10.000 Y10.000 ") + c.word);
    }
    jog->jogZ(1, std::nan(""));
    EXPECT_EQ(sent().back(), "$J=G91 G21 Z1.000 F250") << "the Z default";
}

TEST_F(JogTest, WithoutDollarJJoggingPlainMovesGoOut) {
    jogJOff();
    jog->jogXY(10, 0, 800);
    // G91 stays in force after its line, so a G90 must follow or later absolute coordinates would
    // be read as distances. A $J line needs no such reset, as its modes apply to that line alone.
    EXPECT_EQ(sent(), (std::vector<std::string>{"G91 G21 G0 X10.000 Y0.000", "G90"}));
    jog->clearUserOrigin();
    EXPECT_EQ(sent().back(), "G92.1");
}

TEST_F(JogTest, ACommandListStopsAtTheFirstErrorThenRefreshesOnce) {
    // The replies answer the sends in order: the second line gets "error:2", so the third is never
    // sent. The status is still refreshed after the early stop.
    session->replies = {"ok", "error:2"};
    jog->sendCommands({"G0 X1", "G0 X2", "G0 X3"});
    EXPECT_EQ(sent(), (std::vector<std::string>{"G0 X1", "G0 X2"}));
    EXPECT_EQ(store->flash(), "G0 X2: error:2");
    EXPECT_EQ(session->statusRefreshes, 1);

    session->sentTexts.clear();
    session->replies = {"ALARM:1"};
    jog->sendCommands({"$H", "G0 X1"});
    EXPECT_EQ(sent(), (std::vector<std::string>{"$H"}));
    EXPECT_EQ(store->flash(), "$H: ALARM:1");

    // No reply (the session has said why): the next line still goes.
    session->sentTexts.clear();
    session->replies = {std::nullopt, "ok"};
    jog->sendCommands({"G0 X1", "G0 X2"});
    EXPECT_EQ(sent(), (std::vector<std::string>{"G0 X1", "G0 X2"}));
    // Three lists have run, one refresh each, however they ended.
    EXPECT_EQ(session->statusRefreshes, 3);
}

TEST_F(JogTest, OnePollWhileAnyViewAsks) {
    // Views are counted, so one end after two begins leaves the poll on. They share a single
    // timer: 250 ms brings one refresh, not two.
    jog->beginPolling();
    jog->beginPolling();
    jog->endPolling();
    EXPECT_TRUE(jog->polling());
    executor.advance(250ms);
    EXPECT_EQ(session->statusRefreshes, 1);
    executor.advance(250ms);
    EXPECT_EQ(session->statusRefreshes, 2);

    // It stands aside while a job streams, or the machine is not connected.
    store->setJobStreaming(true);
    executor.advance(250ms);
    store->setJobStreaming(false);
    // Streaming is switched off before the link is dropped, so each of the two ticks is held back
    // by one cause alone.
    machine(false, "Idle", 0, 0);
    executor.advance(250ms);
    EXPECT_EQ(session->statusRefreshes, 2);
    machine(true, "Idle", 0, 0);

    jog->endPolling();
    EXPECT_FALSE(jog->polling());
    executor.advance(1s);
    EXPECT_EQ(session->statusRefreshes, 2);
    // One end too many leaves the count at 0. At -1, the next begin would only reach 0 and no poll
    // would start.
    jog->endPolling();
    EXPECT_EQ(jog->pollers(), 0);
    jog->beginPolling();
    executor.advance(250ms);
    EXPECT_EQ(session->statusRefreshes, 3);
    jog->endPolling();
}

TEST_F(JogTest, ThePollEndsWithItsStore) {
    jog->beginPolling();
    ws->setStore(nullptr);
    EXPECT_FALSE(jog->polling());
    executor.advance(1s);
    EXPECT_EQ(session->statusRefreshes, 0);
    // The view's request outlived the missing store, so polling resumes without another
    // `beginPolling`.
    ws->setStore(store.get());
    EXPECT_TRUE(jog->polling()) << "the view still asks";
    executor.advance(250ms);
    EXPECT_EQ(session->statusRefreshes, 1);
    jog->endPolling();
}

TEST_F(JogTest, ArrowKeysJogOnlyWhileTheMovePanelMayTakeThem) {
    EXPECT_TRUE(jog->arrowJog(1, 0, 0));
    EXPECT_EQ(sent().back(), "$J=G91 G21 X10.000 Y0.000 F800");
    // Z has its own step and speed: 2 mm at 250 here, against 10 mm at 800 for X and Y.
    ASSERT_TRUE(move->setZDist(2));
    EXPECT_TRUE(jog->arrowJog(0, 0, -1));
    EXPECT_EQ(sent().back(), "$J=G91 G21 Z-2.000 F250");
    const std::size_t before = sent().size();

    // Another tab, a focused field and a selection are tried one at a time, each undone before the
    // next. False means the key was not taken.
    ws->setTopTab("cuts");
    EXPECT_FALSE(jog->arrowJog(1, 0, 0));
    ws->setTopTab("move");
    ws->setFieldFocused(true);
    EXPECT_FALSE(jog->arrowJog(1, 0, 0));
    ws->setFieldFocused(false);
    ws->setSel({"el_1"});
    EXPECT_FALSE(jog->arrowJog(1, 0, 0));
    ws->setSel({});
    machine(false, "Idle", 100, 100);
    EXPECT_TRUE(jog->arrowJog(1, 0, 0)) << "taken, though the guard refused the move";
    EXPECT_EQ(sent().size(), before);

    // The workspace's arrow keys reach it as its move peer.
    machine(true, "Idle", 100, 100);
    WorkspacePeers peers;
    peers.move = jog.get();
    ws->setPeers(peers);
    ws->arrowKey(0, 1);
    EXPECT_EQ(sent().back(), "$J=G91 G21 X0.000 Y10.000 F800");
}

TEST_F(JogTest, TheUserOriginIsSetWithoutAMoveAndClearedWithG921) {
    machine(true, "Idle", 12.5, 30);
    jog->setUserOrigin();
    EXPECT_TRUE(sent().empty());
    // The origin is kept as the compact text [12.5,30], while the flash shows two decimals.
    // Setting it sends nothing; clearing it sends G92.1 and removes the key.
    EXPECT_EQ(kv.getBytes(MacMove::kUserOriginKey),
              (KvBytes{'[', '1', '2', '.', '5', ',', '3', '0', ']'}));
    EXPECT_EQ(store->flash(), "User origin set X12.50 Y30.00");
    EXPECT_EQ(jog->userOrigin(), (Point{12.5, 30}));

    jog->clearUserOrigin();
    EXPECT_EQ(sent(), (std::vector<std::string>{"G92.1"}));
    EXPECT_FALSE(kv.has(MacMove::kUserOriginKey));
    EXPECT_EQ(store->flash(), "User origin cleared");
    EXPECT_EQ(jog->userOrigin(), std::nullopt);

    machine(true, "Alarm", 1, 1);
    jog->setUserOrigin();
    EXPECT_EQ(jog->userOrigin(), std::nullopt) << "the guard decides";
}

TEST_F(JogTest, CancelNeedsAConnectedLink) {
    // The store already says connected, yet no command is counted: the cancel goes by the
    // session's link, not by that flag.
    const int before = session->commands;
    jog->cancelJog();
    EXPECT_EQ(session->commands, before) << "no link";
}

TEST(GcodeBounds, FeedMovesMakeTheExtent) {
    // Only the end points of feed moves count: (30, 15) and (5, 15), with Y carried over. That
    // gives x 5, y 15, width 25, height 0; the rapid to (10, 10) adds nothing.
    EXPECT_EQ(gcodeBounds({"G0 X10 Y10", "G1 X30 Y15", "G1 X5"}), (Rect{5, 15, 25, 0}));
    EXPECT_EQ(gcodeBounds({"G00 X1 Y2", "G10 X3", "g1 X50", "M3 S100", "G1  Y-4  Xa"}),
              (Rect{3, -4, 0, 6}));
    // Without a feed move the extent stays inverted, its corner at +infinity and its size at
    // -infinity, so a caller has to check for that before using it.
    const Rect none = gcodeBounds({"G0 X10 Y10"});
    EXPECT_EQ(none.x, kInf);
    EXPECT_EQ(none.y, kInf);
    EXPECT_EQ(none.width, -kInf);
    EXPECT_EQ(none.height, -kInf);
}

}  // namespace
}  // namespace pelkor
