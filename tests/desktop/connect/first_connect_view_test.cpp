// first_connect_view_test.cpp - The first-connect wizard as widgets: a fresh profile starts on
// it, a walk along the hotspot road to the found machine, the Bluetooth road, Skip; pictures of
// every step.
#include "onboarding/first_connect_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "onboarding/busy_spinner.h"
#include "onboarding_model/scripted_session.h"

namespace pelkor::test {
namespace {

// Walks the first-connect wizard through its widgets while a scripted session stands in for the
// machine. A test clicks or types, the wizard sends a call that the session records, and the test
// answers through dev() and moves the executor's clock on where a reply is delayed. The step in
// the wizard's model then tells which screen should be up. Widgets are looked up again after each
// action, because the wizard rebuilds them as its state changes.
class FirstConnectViewTest : public UiTest {
  protected:
    FirstConnectViewTest() {
        // The store is built around the scripted session in place of the fixture's usual one.
        // session_ starts out null and is handed over here to be filled in.
        store = std::make_unique<AppStore>(executor, kv, withScriptedSession(services(), session_));
        store->edit([](AppState& st) { st.settings.language = "en"; });
    }
    // The view and the application both use the store, so they are destroyed before the base class
    // lets go of it. The style and direction are then put back for the next test.
    ~FirstConnectViewTest() override {
        view.reset();
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
        settle();
    }

    // Asking the store for its device first makes sure the session exists before session_ is
    // dereferenced.
    ScriptedSession& dev() {
        store->device();
        return *session_;
    }
    FirstConnectView& show() {
        // Without this the new wizard would be built while the old one was still alive on the same
        // store. Pointers to widgets of the earlier view are invalid from here on.
        view.reset();
        view = std::make_unique<FirstConnectView>(*store, temp.path() / "config");
        view->resize(720, 860);
        view->show();
        settle();
        return *view;
    }
    template <typename T = QPushButton>
    T* find(const char* name) {
        settle();
        // The step's own widget before the toolbar's, when both carry the key.
        T* inToolbar = nullptr;
        for (T* w : view->findChildren<T*>(QString::fromLatin1(name))) {
            if (!w->isVisible()) {
                continue;
            }
            // The test relies on toolbar buttons sitting two levels below fcToolbar, and on a
            // named widget having a grandparent at all. A toolbar match is only remembered, and is
            // returned when the loop ends without a visible widget elsewhere.
            if (w->parentWidget()->parentWidget()->objectName() == QStringLiteral("fcToolbar")) {
                inToolbar = w;
            } else {
                return w;
            }
        }
        return inToolbar;
    }
    void click(const char* name) {
        QPushButton* b = find(name);
        ASSERT_NE(b, nullptr) << name;
        // Checked because a click on a disabled button does nothing, and the failure would
        // otherwise show up only later as a wrong step.
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void answerPrompt(const char* button) {
        settle();
        ASSERT_NE(view->prompt(), nullptr) << button;
        // Searches inside the prompt alone, so a button of the same name in the step behind it
        // cannot be pressed by mistake.
        auto* b = view->prompt()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void type(const char* field, const QString& text) {
        auto* edit = find<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        // Keys go in at the cursor and do not replace what the field holds, so typing into a
        // filled field extends its text.
        QTest::keyClicks(edit, text);
        settle();
    }
    void shot(QWidget& widget, const std::string& name) {
        settle();
        const auto file = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / ("fc-" + name + ".png");
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    }
    FcStep step() { return view->model().step(); }
    // Connects over the hotspot; the machine's $50 cannot be read, so the station ask shows.
    void toApReady() {
        // The order matters: the connection has to be under way before its success is reported,
        // and the clock must then pass the answer delay before the wizard moves on to the ready
        // step.
        view->model().startHotspotRoad();
        view->model().connectHotspot();
        dev().connectDone(true, std::nullopt);
        executor.advance(ScriptedSession::kAnswerDelay);
        settle();
        ASSERT_EQ(step(), FcStep::apReady);
    }
    QString label(const char* name) {
        // A label that is missing or hidden gives the same empty string as a blank one. A test
        // that some text is absent therefore needs a separate check that the label is there.
        auto* l = find<QLabel>(name);
        return l ? l->text() : QString();
    }
    QString text(std::string_view key) { return phoneText(*store, key); }

    std::unique_ptr<PELKORApp> app;
    std::unique_ptr<FirstConnectView> view;
    // Set inside a block of the hotspot test and read after it. It turns null by itself when the
    // spinner is deleted.
    QPointer<BusySpinner> connectingSpinner;

  private:
    ScriptedSession* session_ = nullptr;
};

TEST_F(FirstConnectViewTest, AFreshProfileStartsOnTheWizardAndSkipShowsTheWorkspace) {
    app = std::make_unique<PELKORApp>(*store);
    MainWindow& main = app->showMainWindow();
    settle();
    // The cast gives null if the root view shows anything but the wizard, so it doubles as the
    // check of the start screen.
    auto* wizard = dynamic_cast<FirstConnectView*>(main.rootView()->content());
    ASSERT_NE(wizard, nullptr);
    auto* skip = wizard->findChild<QPushButton*>(QStringLiteral("skip"));
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(wizard->findChild<QPushButton*>(QStringLiteral("cancel"))->isVisible())
        << "the welcome step has no cancel";
    QTest::mouseClick(skip, Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->state().onboardingDone);
    EXPECT_NE(dynamic_cast<MacWorkspaceView*>(main.rootView()->content()), nullptr);
    // The flag is checked in memory first. Pending saves are then completed so that the stored
    // copy can be read back.
    finishSaves();
    EXPECT_TRUE(storedState()->onboardingDone);
}

TEST_F(FirstConnectViewTest, TheHotspotRoadWalksToTheFoundMachine) {
    show();
    shot(*view, "welcome");
    click("apTitle");
    ASSERT_EQ(step(), FcStep::apJoin);
    shot(*view, "apJoin");
    // The join instruction names the hotspot's password only while passwords show.
    const QString password = QStringLiteral("40617395");
    click("hotspotJoin");
    // Without this check the next line would also pass if no message were shown at all.
    EXPECT_FALSE(label("hotspotMessage").isEmpty());
    EXPECT_FALSE(label("hotspotMessage").contains(password));
    click("fcShowPassword");
    click("hotspotJoin");
    EXPECT_TRUE(label("hotspotMessage").contains(password));
    click("fcShowPassword");
    // No second press of the join button is needed: the message already on screen loses the
    // password as soon as passwords are hidden.
    EXPECT_FALSE(label("hotspotMessage").contains(password)) << "hidden again";

    click("apConnectBtn");
    ASSERT_EQ(step(), FcStep::apConnecting);
    EXPECT_EQ(dev().calls.back(), "connectWifi 192.168.4.1:8080 ap");
    shot(*view, "apConnecting");
    // The spinner turns while it is shown, and its timer stops when it is not.
    {
        QPointer<BusySpinner> spinner = find<BusySpinner>("fcSpinner");
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->spinning());
        const int lead = spinner->lead();
        // Waits for the leading position to change, which shows the timer is really running and
        // not merely flagged as on.
        QTRY_VERIFY_WITH_TIMEOUT(spinner->lead() != lead, kHangGuardMs);
        view->hide();
        EXPECT_FALSE(spinner->spinning());
        view->show();
        settle();
        EXPECT_TRUE(spinner->spinning());
        connectingSpinner = spinner;
    }

    // The link state is set before success is reported, so the wizard already finds the machine
    // connected when it handles the result.
    dev().markConnected("wifi");
    dev().connectDone(true, std::nullopt);
    executor.advance(ScriptedSession::kAnswerDelay);
    settle();
    ASSERT_EQ(step(), FcStep::apReady);
    EXPECT_EQ(connectingSpinner, nullptr) << "the spinner leaves with its step";
    EXPECT_EQ(find<BusySpinner>("fcSpinner"), nullptr);
    ASSERT_NE(view->prompt(), nullptr) << "the station ask prompt";
    EXPECT_EQ(view->prompt()->text(), text("staAskTitle"));
    shot(*view, "apReady");
    shot(*view->prompt(), "staAsk");
    answerPrompt("staAskNow");
    ASSERT_EQ(step(), FcStep::staForm);

    type("fcSsidField", QStringLiteral("Home?"));
    EXPECT_EQ(find<QLineEdit>("fcSsidField")->text(), QStringLiteral("Home?"));
    // The rebuild may put a new field in place of the old one, so focus is compared with a fresh
    // lookup and not with an earlier pointer.
    EXPECT_EQ(view->focusWidget(), find<QLineEdit>("fcSsidField")) << "typing survives the rebuild";
    type("fcPasswordField", QStringLiteral("secret12"));
    EXPECT_EQ(label("fcFormProblem"),
              QString::fromStdString(store->localText("staErrChar", {{"{c}", "?"}})))
        << "refused as typed";
    auto* ssid = find<QLineEdit>("fcSsidField");
    ssid->setFocus();
    // Moves the cursor to the end without selecting, so that Backspace removes just the "?".
    // "Home?" becomes "Home", and typing "Net" makes it "HomeNet".
    ssid->end(false);
    QTest::keyClick(ssid, Qt::Key_Backspace);
    type("fcSsidField", QStringLiteral("Net"));
    EXPECT_EQ(view->model().ssid(), "HomeNet");
    // Looked up directly because label() could not tell a removed problem line from an empty one.
    EXPECT_EQ(find<QLabel>("fcFormProblem"), nullptr);
    EXPECT_EQ(find<QLineEdit>("fcPasswordField")->echoMode(), QLineEdit::Password);
    shot(*view, "staForm");
    click("fcShowPassword");
    EXPECT_EQ(find<QLineEdit>("fcPasswordField")->echoMode(), QLineEdit::Normal);
    click("fcShowPassword");

    click("staSend");
    ASSERT_NE(view->prompt(), nullptr) << "the station warning prompt";
    EXPECT_TRUE(view->prompt()->informativeText().contains(QStringLiteral("\u201cHomeNet\u201d")));
    shot(*view->prompt(), "staWarn");
    answerPrompt("staWarnConfirm");
    ASSERT_EQ(step(), FcStep::staWriting);
    EXPECT_EQ(dev().calls.back(), "provisionSta HomeNet secret12");
    shot(*view, "staWriting");

    // Here the link is already down when success is reported, and the wizard goes on to the
    // network switch step instead of treating it as a failure.
    dev().markDisconnected();
    dev().connectDone(true, std::nullopt);
    settle();
    ASSERT_EQ(step(), FcStep::staSwitch);
    shot(*view, "staSwitch");

    // The result has to be in place before the search starts. It is delivered only once the clock
    // passes the answer delay, which leaves time to check the progress step.
    dev().scanFinds = "192.168.1.70";
    click("staSearch");
    ASSERT_EQ(step(), FcStep::staScan);
    EXPECT_EQ(find<QProgressBar>("fcSearchProgress")->maximum(), 253);
    shot(*view, "staScan");
    executor.advance(ScriptedSession::kAnswerDelay);
    settle();
    ASSERT_TRUE(view->model().found());
    EXPECT_EQ(label("fcFound").toStdString(),
              store->localText("staFoundAsk", {{"{ip}", "192.168.1.70"}}));
    // The scan is still the last call recorded, so finding the machine did not start a connection
    // by itself.
    EXPECT_EQ(dev().calls.back(), "scanLan 8080 90000ms") << "waits for the user";
    shot(*view, "staFound");

    click("apConnectBtn");
    EXPECT_EQ(dev().calls.back(), "connectWifi 192.168.1.70:8080 sta");
    dev().markConnected("wifi");
    dev().connectDone(true, std::nullopt);
    settle();
    ASSERT_EQ(step(), FcStep::done);
    EXPECT_EQ(label("fcStatusText"), text("fcStatusWifi"));
    EXPECT_EQ(find("skip"), nullptr) << "the done step has no skip";
    shot(*view, "done");
    click("fcEnterHome");
    EXPECT_TRUE(store->state().onboardingDone);
    EXPECT_EQ(dev().cancels, 0) << "Continue keeps the link";
}

TEST_F(FirstConnectViewTest, TheBluetoothRoadAndTheAddressFieldAsWidgets) {
    show();
    click("apUseBle");
    ASSERT_EQ(step(), FcStep::scan);
    // The devices are put straight into the store, and the wizard lists them from there. The click
    // on "fcDevice" then takes the first visible row.
    store->setBtDevices(
        {{"PELKOR-7A", "AA:BB:CC:DD:EE:01", -48}, {"PELKOR-22", "AA:BB:CC:DD:EE:02", -71}});
    settle();
    shot(*view, "scan");
    click("fcDevice");
    ASSERT_EQ(step(), FcStep::connecting);
    dev().phaseReport("notify");
    settle();
    shot(*view, "connecting");

    dev().markConnected("ble");
    dev().connectDone(true, std::nullopt);
    settle();
    ASSERT_NE(view->prompt(), nullptr) << "the Bluetooth Wi-Fi prompt";
    answerPrompt("bleAskWifiYes");
    ASSERT_EQ(step(), FcStep::wifi);
    // Answers the request for nearby networks. Clicking the first one fills in the name, so only
    // the password is left to type.
    dev().networksDone({"HomeNet", "Guest"});
    click("fcNearby");
    EXPECT_EQ(view->model().ssid(), "HomeNet");
    type("fcPasswordField", QStringLiteral("secret12"));
    shot(*view, "wifi");
    click("fcProvision");
    ASSERT_EQ(step(), FcStep::testing);
    // This phase brings up the button that lets the user confirm having joined the network, and
    // pressing it sends the confirmation to the session.
    dev().phaseReport("join-phone");
    settle();
    shot(*view, "testing");
    click("staJoinContinue");
    EXPECT_EQ(dev().calls.back(), "confirmStaJoin");

    // The hotspot road's "Later", then its last step: nothing found, an address typed by hand.
    show();
    toApReady();
    answerPrompt("staAskLater");
    ASSERT_EQ(step(), FcStep::done);
    show();
    view->model().startHotspotRoad();
    view->model().startLanSearch();
    executor.advance(ScriptedSession::kAnswerDelay);
    settle();
    ASSERT_EQ(step(), FcStep::staNotFound);
    // The doubled dot leaves an empty part between "168" and "1", so the text is not an address
    // and is refused before anything is sent.
    type("fcManualIp", QStringLiteral("192.168..1.20"));
    click("apConnectBtn");
    // Searching backwards from position 0 can match only at the start, so npos means the last call
    // is not a probe.
    EXPECT_EQ(dev().calls.back().rfind("probeHost", 0), std::string::npos) << "no probe";
    EXPECT_EQ(view->model().staError(), store->localText("staIpInvalid"));
    shot(*view, "staNotFound");
}

TEST_F(FirstConnectViewTest, TheStationFormAndItsWarningInArabicDark) {
    store->edit([](AppState& s) {
        s.settings.language = "ar";
        s.settings.theme = "dark";
    });
    // Style and direction are applied before show(), so the wizard is built in them from the
    // start.
    applyInterfaceStyle(InterfaceStyle::Dark);
    applyLanguageDirection("ar");
    show();
    toApReady();
    answerPrompt("staAskNow");
    ASSERT_EQ(step(), FcStep::staForm);
    EXPECT_EQ(find("staSend")->text(), text("staSend"));
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    type("fcSsidField", QStringLiteral("HomeNet"));
    type("fcPasswordField", QStringLiteral("secret12"));
    shot(*view, "staForm-ar-dark");
    click("staSend");
    ASSERT_NE(view->prompt(), nullptr);
    EXPECT_EQ(view->prompt()->text(), text("staWarnTitle"));
    shot(*view->prompt(), "staWarn-ar-dark");
}

}  // namespace
}  // namespace pelkor::test
