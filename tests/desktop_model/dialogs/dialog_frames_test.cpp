// dialog_frames_test.cpp - Requests, opening steps, closing and growth of the dialog windows, on
// virtual time with a window that only records.
#include "desktop/model/dialogs/dialog_frames.h"

#include <gtest/gtest.h>

#include <memory>

#include "desktop/model/workspace/mac_ws.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor::test {
namespace {

// A window on a screen: size requests take effect at once, as a window manager would apply them.
class RecordingWindow final : public DialogWindowPort {
  public:
    explicit RecordingWindow(Rect screen, Rect frame = {0, 0, 640, 480})
        : screen_(screen), frame_(frame) {}

    bool isOpen() const override { return open; }
    Rect frame() const override { return frame_; }
    Rect screenArea() const override { return screen_; }
    WindowSize contentSize() const override { return {frame_.width, frame_.height}; }
    WindowSize minimumSize() const override { return minimum; }
    // A minimum above the current size stretches the frame but leaves its origin. Setting minimum
    // and maximum to one size therefore pins the frame: 640 × 480 becomes 984 × 860 when both are
    // set to that.
    void setMinimumSize(WindowSize size) override {
        minimum = size;
        frame_.width = std::max(frame_.width, size.width);
        frame_.height = std::max(frame_.height, size.height);
    }
    void setMaximumSize(WindowSize size) override {
        maximum = size;
        frame_.width = std::min(frame_.width, size.width);
        frame_.height = std::min(frame_.height, size.height);
    }
    // Counts each call, the test's own included, so a skipped move can be told from a move to the
    // same place.
    void moveTo(Point origin) override {
        ++moves;
        frame_.x = origin.x;
        frame_.y = origin.y;
    }
    // Not part of the port: it plays the user's drag and ignores the limits, so a test can set a
    // size even while the window is held fixed.
    void resizeTo(double width, double height) {
        frame_.width = width;
        frame_.height = height;
    }

    bool open = true;
    WindowSize minimum;
    WindowSize maximum;
    int moves = 0;

  private:
    Rect screen_;
    Rect frame_;
};

class DialogFramesTest : public WorkspaceTest {
  protected:
    std::shared_ptr<RecordingWindow> window(Rect screen = {0, 0, 1920, 1080}) {
        return std::make_shared<RecordingWindow>(screen);
    }
    // The kind's window opened, past its fixed first 0.6 s, and made `width` × 700 by the user.
    std::shared_ptr<RecordingWindow> openedAndResized(const char* kind, double width) {
        auto opened = window();
        frames.request(kind);
        frames.attach(kind, opened);
        // Ends the fixed phase but leaves the last centring pass at 0.75 s still due.
        executor.advance(Millis(600));
        opened->resizeTo(width, 700);
        return opened;
    }

    DialogFrames frames{executor, kv};
};

TEST_F(DialogFramesTest, AWindowNobodyAskedForIsRefused) {
    auto unasked = window();
    EXPECT_FALSE(frames.attach("settings", unasked));
    EXPECT_EQ(frames.window("settings"), nullptr);
    // A refused window must leave no timer behind, or a later pass would resize or move a window
    // that was never registered.
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST_F(DialogFramesTest, OpeningFixesTheSizeCentresAndThenRelaxesTheLimits) {
    auto settings = window({0, 0, 1024, 1000});
    // The remembered height is stored under the kind and has to be there before attach, which
    // fixes the opening size at once.
    kv.setDouble("lbdlg.h.settings", 900);
    frames.request("settings");
    ASSERT_TRUE(frames.attach("settings", settings));
    // Width 1200 does not fit a 1024-pt screen and is cut to 1024 - 40 = 984; the remembered 900
    // is cut to 1000 - 140 = 860. Equal minimum and maximum hold the window at that size.
    EXPECT_EQ(settings->minimum, (WindowSize{984, 860}));
    EXPECT_EQ(settings->maximum, (WindowSize{984, 860}));
    EXPECT_EQ(settings->frame(), (Rect{0, 0, 984, 860}));

    // Centring waits for this first pass: until then the origin is 0, 0. The target is (1024 -
    // 984) / 2 = 20 and (1000 - 860) / 2 = 70.
    executor.advance(Millis(50));
    EXPECT_EQ(settings->frame(), (Rect{20, 70, 984, 860})) << "centred at 0.05 s";
    executor.advance(Millis(200));
    EXPECT_EQ(settings->moves, 1) << "a centred window is not moved again";
    EXPECT_EQ(settings->minimum, (WindowSize{984, 860})) << "fixed until 0.6 s";

    // 50 + 200 + 350 brings the clock to 0.6 s, when the minimum drops and the user can make the
    // window smaller.
    executor.advance(Millis(350));
    EXPECT_EQ(settings->minimum, (WindowSize{820, 480}));
    EXPECT_EQ(settings->maximum, (WindowSize{984, 860}));

    // The user drags it off centre; the last pass at 0.75 s puts it back.
    settings->moveTo({300, 0});
    // Reaches 0.75 s. No timer may remain afterwards, so a later drag by the user is left alone.
    executor.advance(Millis(150));
    EXPECT_EQ(settings->frame().x, 20);
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST_F(DialogFramesTest, DeviceSettingsAllowWidthsFrom840) {
    auto device = window();
    frames.request("device");
    frames.attach("device", device);
    EXPECT_EQ(device->minimum, (WindowSize{1000, 760}));
    executor.advance(Millis(600));
    EXPECT_EQ(device->minimum, (WindowSize{840, 480}));
    // The upper limits leave the same margins as the opening size: 1920 - 40 = 1880 and 1080 - 140
    // = 940.
    EXPECT_EQ(device->maximum, (WindowSize{1880, 940}));
}

TEST_F(DialogFramesTest, ARepeatedReportStartsNoSecondOpening) {
    auto settings = window();
    frames.request("settings");
    frames.attach("settings", settings);
    const std::size_t timers = executor.pendingTimers();
    // Attaching the registered window again succeeds but adds no timers; a second opening would
    // fix and centre a window already in use.
    EXPECT_TRUE(frames.attach("settings", settings));
    EXPECT_EQ(executor.pendingTimers(), timers);
    // Another window of the same kind is not the registered one.
    EXPECT_TRUE(frames.isDialogWindow(settings.get()));
    auto second = window();
    // Detach compares the window and not just the kind, so a stray window going away cannot
    // unregister the real one.
    frames.detach("settings", second.get());
    EXPECT_EQ(frames.window("settings"), settings);
}

TEST_F(DialogFramesTest, ClosingClearsAMatchingSheetRequestAndHandsBackTheWindow) {
    MacWS& workspace = makeWorkspace();
    frames.setWorkspace(&workspace);
    auto settings = window();
    frames.request("settings");
    frames.attach("settings", settings);

    workspace.setSheet("device");
    // Close hands the window back to the caller and forgets both the request and the registration.
    EXPECT_EQ(frames.close("settings"), settings);
    EXPECT_EQ(workspace.sheet(), "device") << "another kind's request stays";
    EXPECT_FALSE(frames.requested().contains("settings"));
    EXPECT_EQ(frames.window("settings"), nullptr);

    workspace.setSheet("settings");
    // No window is left to return, yet the matching sheet request is still cleared; otherwise it
    // would keep asking for a dialog just closed.
    EXPECT_EQ(frames.close("settings"), nullptr);
    EXPECT_EQ(workspace.sheet(), std::nullopt);
}

TEST_F(DialogFramesTest, AWindowThatGoesAwayIsForgotten) {
    auto settings = window();
    frames.request("settings");
    frames.attach("settings", settings);
    settings->open = false;
    // Detaching the registered window drops the request as well, so showing this kind again needs
    // a new request before attach.
    frames.detach("settings", settings.get());
    EXPECT_EQ(frames.window("settings"), nullptr);
    EXPECT_FALSE(frames.requested().contains("settings"));
    // The passes still due leave the closed window alone.
    const int moves = settings->moves;
    // Runs past the last opening pass at 0.75 s, so each step still due has had its chance to move
    // the window.
    executor.advance(Millis(1000));
    EXPECT_EQ(settings->moves, moves);
}

// Content 900 tall in a body 600 tall of a window 700 tall on a 1080-pt screen.
TEST_F(DialogFramesTest, ABodyTallerThanItsAreaGrowsTheWindowAndRemembersTheHeight) {
    // The body lacks 900 - 600 = 300, so the window wants 700 + 300 = 1000 and gets the screen's
    // limit, 1080 - 140 = 940. The height is remembered under the kind "settings", not under the
    // body key.
    auto settings = openedAndResized("settings", 1200);
    frames.reportHeights("settings.display", 900, 600);
    EXPECT_EQ(frames.heights().at("settings.display"), (DialogBodyHeights{900, 600}));
    EXPECT_EQ(settings->frame().height, 940);
    EXPECT_EQ(kv.getDouble("lbdlg.h.settings"), 940.0);
    EXPECT_TRUE(frames.growing().contains("settings"));

    // A second report within 0.5 s grows nothing more.
    settings->resizeTo(1200, 700);
    // The shortfall is again 300, so only the 0.5 s pause keeps the height at 700.
    frames.reportHeights("settings.display", 900, 600);
    EXPECT_EQ(settings->frame().height, 700);

    // When the pause ends the kind leaves growing() and the ordinary minimum is back in force.
    executor.advance(Millis(500));
    EXPECT_EQ(settings->minimum, (WindowSize{820, 480}));
    EXPECT_FALSE(frames.growing().contains("settings"));
    frames.reportHeights("settings.display", 900, 600);
    EXPECT_EQ(settings->frame().height, 940) << "after 0.5 s it grows again";
}

TEST_F(DialogFramesTest, SmallShortfallsAndUnknownKindsAskNothing) {
    auto device = openedAndResized("device", 1000);
    // A shortfall of 3 is still tolerated; growth starts above it.
    frames.reportHeights("device.axes", 603, 600);
    EXPECT_EQ(device->frame().height, 700);
    frames.reportHeights("settings.display", 900, 600);
    EXPECT_EQ(kv.getDouble("lbdlg.h.settings"), std::nullopt) << "no settings window is open";
    frames.reportHeights("...", 900, 600);
    // The heights are kept for each reported key, even when no window is open or the key names no
    // kind: "device.axes", "settings.display" and "...".
    EXPECT_EQ(frames.heights().size(), 3u);

    // A key without "." is the kind itself.
    frames.reportHeights("device", 603.5, 600);
    // A shortfall of 3.5 passes the threshold but grows the window by the least step of 10, from
    // 700 to 710.
    EXPECT_EQ(device->frame().height, 710);
    EXPECT_EQ(kv.getDouble("lbdlg.h.device"), 710.0);
}

TEST_F(DialogFramesTest, TheTimedStepsOutliveTheRegistry) {
    auto settings = window();
    {
        // Destroyed at the end of the block with the step after the growth still waiting. That
        // step must not reach back into the registry, yet still has to relax the window's minimum
        // to 480.
        DialogFrames shortLived(executor, kv);
        shortLived.request("settings");
        shortLived.attach("settings", settings);
        executor.advance(Millis(600));
        settings->resizeTo(1200, 700);
        shortLived.reportHeights("settings", 900, 600);
    }
    executor.advance(Millis(500));
    EXPECT_EQ(settings->minimum.height, 480);
}

}  // namespace
}  // namespace pelkor::test
