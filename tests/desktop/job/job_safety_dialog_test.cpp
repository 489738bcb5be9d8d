// job_safety_dialog_test.cpp - The pre-start safety sheet offscreen: countdown, run now, cancel,
// the quality switcher and what it paints.
#include "desktop/job/job_safety_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "desktop/job/job_quality_switcher.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/palette.h"
#include "job/counting_sound.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// Takes the safety sheet through its states by clicking its buttons and moving the fixture's
// executor forward, so no test waits in real time. The first Start click begins a countdown of
// five seconds with one sound and one lit dot per second; a second click, or the end of the
// countdown, runs the execute callback once. Cancel stops the countdown and calls the other
// callback. The callbacks only count into the fixture, which keeps the sheet open for checks after
// it has run or been cancelled. Texts follow the language in the store, while style and direction
// are set for the whole application and reset by the destructor.
class JobSafetyDialogTest : public UiTest {
  protected:
    JobSafetyDialogTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
    }
    ~JobSafetyDialogTest() override {
        // The sheet goes first, then the executor runs what is ready, so work the sheet left
        // behind is dealt with while the fixture's members still exist.
        dialog.reset();
        executor.runReady();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
    }

    JobSafetyDialog& show(bool showQuality) {
        // The sheet gets the address of `sound` and closures over the fixture, so it must not
        // outlive either.
        dialog = std::make_unique<JobSafetyDialog>(
            *store, showQuality, [this] { ++cancels; }, [this] { ++executes; }, nullptr, &sound);
        dialog->show();
        settle();
        return *dialog;
    }

    // Declared before `dialog` and therefore destroyed after it, since the sheet keeps using it
    // while counting.
    test::CountingSound sound;
    int cancels = 0;
    int executes = 0;
    std::unique_ptr<JobSafetyDialog> dialog;
};

TEST_F(JobSafetyDialogTest, WaitsWithFiveAndTheReadyLine) {
    JobSafetyDialog& d = show(false);
    EXPECT_EQ(d.windowTitle(), "Confirm the work area");
    EXPECT_EQ(d.countdownText(), "5");
    EXPECT_EQ(d.statusText(), "Click Start when the area is clear.");
    EXPECT_EQ(d.litDots(), 0);
    EXPECT_EQ(d.startButton()->text(), "Start");
    EXPECT_EQ(d.cancelButton()->text(), "Cancel");
    EXPECT_TRUE(d.startButton()->isEnabled());
    EXPECT_EQ(d.qualitySwitcher(), nullptr);
}

TEST_F(JobSafetyDialogTest, SecondStartRunsNowAndDisablesStart) {
    JobSafetyDialog& d = show(false);
    d.startButton()->click();
    // The status line is checked after the executor's ready work has run, with no time passed: the
    // count still stands at 5.
    executor.runReady();
    EXPECT_EQ(d.statusText(), "Starting in 5s. Click Start to run now.");
    // The first sound comes at once, not after a second: at 2 s the sounds of 0, 1 and 2 s have
    // played, three dots are lit and 3 seconds remain.
    executor.advance(2s);
    EXPECT_EQ(d.countdownText(), "3");
    EXPECT_EQ(d.statusText(), "Starting in 3s. Click Start to run now.");
    EXPECT_EQ(d.litDots(), 3);
    EXPECT_EQ(sound.plays, 3);
    d.startButton()->click();
    EXPECT_EQ(executes, 1);
    EXPECT_FALSE(d.startButton()->isEnabled());
    // Once the job has run the sheet is spent: neither button calls back again, and the remaining
    // seconds bring no sound and no second run.
    d.startButton()->click();
    d.cancelButton()->click();
    executor.advance(10s);
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(sound.plays, 3);
}

TEST_F(JobSafetyDialogTest, CountdownRunsTheJobAfterFiveSounds) {
    JobSafetyDialog& d = show(false);
    d.startButton()->click();
    // The five sounds fall at 0, 1, 2, 3 and 4 s, so all dots are lit one millisecond before the
    // end, yet the job waits for the full 5 s.
    executor.advance(4999ms);
    EXPECT_EQ(executes, 0);
    EXPECT_EQ(d.litDots(), 5);
    executor.advance(1ms);
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(sound.plays, 5);
    EXPECT_EQ(d.countdownText(), "0");
}

TEST_F(JobSafetyDialogTest, CancelDuringCountdownNeverRuns) {
    JobSafetyDialog& d = show(false);
    d.startButton()->click();
    // By 1.2 s the sounds of 0 and 1 s have played. The long advance after Cancel shows that no
    // further tick or run is left.
    executor.advance(1200ms);
    d.cancelButton()->click();
    executor.advance(10s);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(executes, 0);
    EXPECT_EQ(sound.plays, 2);
}

TEST_F(JobSafetyDialogTest, EscapeDoesNotDismissTheSheet) {
    JobSafetyDialog& d = show(false);
    // QDialog normally answers Escape with reject(), which would hide the sheet without any
    // callback; the sheet must hold it back.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&d, &escape);
    settle();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(cancels, 0);
    // The callers close it themselves.
    EXPECT_TRUE(d.close());
    EXPECT_FALSE(d.isVisible());
}

TEST_F(JobSafetyDialogTest, ReturnDoesNotStartTheCountdown) {
    JobSafetyDialog& d = show(false);
    d.startButton()->setFocus();
    // Both the main Return and the keypad's Enter go to the dialog itself, where QDialog would
    // click a default button. Start also has the focus, so neither route may begin the countdown.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &press);
    }
    executor.advance(10s);
    EXPECT_FALSE(d.gate().counting());
    EXPECT_EQ(sound.plays, 0);
    EXPECT_EQ(executes, 0);
}

TEST_F(JobSafetyDialogTest, RunsWithTheSystemBeep) {
    // Built without the parent and sound arguments, so the sheet falls back on its defaults; the
    // countdown must run just the same.
    JobSafetyDialog d(
        *store, false, [] {}, [this] { ++executes; });
    d.show();
    settle();
    d.startButton()->click();
    executor.advance(5s);
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(d.litDots(), 5);
}

TEST_F(JobSafetyDialogTest, ClosureMayCloseTheSheetLater) {
    // Declared ahead of the closure, which captures it by reference and reads it only when the job
    // runs, long after the assignment.
    JobSafetyDialog* d = nullptr;
    d = new JobSafetyDialog(
        *store, false, [] {},
        [&] {
            ++executes;
            // deleteLater() leaves the sheet alive until events are processed, so the call it is
            // in the middle of can return. Deleting it directly would destroy it under its own
            // code.
            d->deleteLater();
        },
        nullptr, &sound);
    QPointer<JobSafetyDialog> guard(d);
    d->show();
    settle();
    d->startButton()->click();
    executor.advance(5s);
    EXPECT_EQ(executes, 1);
    settle();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(JobSafetyDialogTest, QualitySwitcherStartsFromTheStoredQualityAndLocksOnStart) {
    KeyValueStore& kv = store->keyValueStore();
    setJobQualityOverride(kv, std::string("fine"));  // left by an earlier job
    JobSafetyDialog& d = show(true);
    JobQualitySwitcher* q = d.qualitySwitcher();
    ASSERT_NE(q, nullptr);
    // Showing the sheet with the switcher drops the leftover override, so the level falls back to
    // the stored quality and "fine" does not carry over to this job.
    EXPECT_FALSE(precisionJobOverride(kv));
    EXPECT_EQ(q->level(), "standard");
    EXPECT_EQ(q->levels(), (std::vector<std::string>{"draft", "standard", "fine"}));
    EXPECT_EQ(q->caption(), "Quality for this job · 0.10 mm");
    ASSERT_TRUE(q->choose("draft"));
    EXPECT_EQ(precisionJobOverride(kv), "draft");
    EXPECT_EQ(q->caption(), "Quality for this job · 0.25 mm");
    // Choosing the stored quality removes the override instead of writing "standard" into it.
    ASSERT_TRUE(q->choose("standard"));
    EXPECT_FALSE(precisionJobOverride(kv));
    // "custom" is not among the levels offered here, so it is refused.
    EXPECT_FALSE(q->choose("custom"));
    EXPECT_TRUE(q->isEnabled());
    d.startButton()->click();
    EXPECT_FALSE(q->isEnabled());
    // Cancelling does not unlock the switcher again.
    d.cancelButton()->click();
    EXPECT_FALSE(q->isEnabled());
}

TEST_F(JobSafetyDialogTest, QualitySwitcherOffersCustomOnlyWhenItIsStored) {
    // Stored before the sheet is built; it then joins the three usual levels and is the one
    // selected.
    ASSERT_TRUE(setPrecisionQuality(store->keyValueStore(), "custom"));
    JobSafetyDialog& d = show(true);
    EXPECT_EQ(d.qualitySwitcher()->levels().size(), 4u);
    EXPECT_EQ(d.qualitySwitcher()->level(), "custom");
}

TEST_F(JobSafetyDialogTest, FollowsTheLanguage) {
    JobSafetyDialog& d = show(false);
    // The language changes while the sheet is open, and it must redo its texts without being built
    // again.
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    settle();
    EXPECT_EQ(d.startButton()->text(), "开始");
    EXPECT_EQ(d.windowTitle(), "确认工作区域");
}

// An Arabic window shows the whole sheet in Arabic, right to left, in either theme.
TEST_F(JobSafetyDialogTest, ShowsTheSheetInArabic) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        store->edit([&](AppState& s) {
            s.settings.language = "ar";
            s.settings.theme = theme;
        });
        applyInterfaceStyle(theme == std::string("dark") ? InterfaceStyle::Dark
                                                         : InterfaceStyle::Light);
        applyLanguageDirection("ar");
        JobSafetyDialog& d = show(false);
        EXPECT_EQ(d.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("تأكد من منطقة العمل"));
        EXPECT_EQ(d.statusText(), QStringLiteral("انقر «بدء» عندما تكون المنطقة خالية."));
        EXPECT_EQ(d.startButton()->text(), QStringLiteral("بدء"));
        EXPECT_EQ(d.cancelButton()->text(), QStringLiteral("إلغاء"));
        d.startButton()->click();
        executor.advance(2s);
        settle();
        EXPECT_EQ(d.statusText(), QStringLiteral("يبدأ بعد 3 ث. انقر «بدء» للتشغيل الآن."));
        test::saveShot(d, std::string("job-safety-ar-") + theme + ".png");
        // This countdown is still running at 2 s, so the sheet is removed before the next pass
        // changes the theme and builds another.
        dialog.reset();
        settle();
    }
}

// The dots fill in reading order: from the left, and from the right in Arabic.
TEST_F(JobSafetyDialogTest, PaintsOneAccentDotPerSecondSoundedInReadingOrder) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool rightToLeft = std::string(language) == "ar";
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = rightToLeft ? "dark" : "light";
        });
        applyInterfaceStyle(rightToLeft ? InterfaceStyle::Dark : InterfaceStyle::Light);
        applyLanguageDirection(language);
        JobSafetyDialog& d = show(false);
        d.startButton()->click();
        executor.advance(1s);
        settle();
        // One second in, the sounds of 0 and 1 s have played, hence two dots.
        ASSERT_EQ(d.litDots(), 2);
        const QImage dots = d.dotsView()->grab().toImage();
        const QColor accent = toQColor(Palette::accent);
        // The grab is in device pixels while the dots are laid out in points, so positions are
        // multiplied by this ratio.
        const qreal scale = dots.devicePixelRatio();
        const int width = d.dotsView()->width();
        for (int i = 0; i < StartGate::kSteps; ++i) {
            SCOPED_TRACE(i);
            // Dot centres lie at 5, 23, 41, 59 and 77 points from the leading edge. In Arabic they
            // are mirrored: the first is sampled at width - 1 - 5.
            const int centre = i * 18 + 5;
            const int x = qRound((rightToLeft ? width - 1 - centre : centre) * scale);
            const int y = qRound(5 * scale);
            const QColor pixel = dots.pixelColor(x, y);
            if (i < 2) {
                // Sampled at the centre, away from the smoothed rim, so the colour can be compared
                // exactly.
                EXPECT_EQ(pixel.rgb(), accent.rgb());
            } else {
                EXPECT_NE(pixel.rgb(), accent.rgb());
            }
        }
        const QImage whole = d.grab().toImage();
        EXPECT_GE(whole.width(), 400);
        EXPECT_GT(whole.height(), 300);
        test::saveShot(d, std::string("job-safety-counting-") +
                              (rightToLeft ? "ar-dark.png" : "en-light.png"));
        dialog.reset();
        settle();
    }
}

}  // namespace
}  // namespace pelkor::test
