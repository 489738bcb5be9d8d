// wizard_frame_test.cpp - The wizard's steps, toolbar, "cancel", busy gating, late completions
// and its two endings.
#include <gtest/gtest.h>

#include <algorithm>

#include "onboarding_model/wizard_fixture.h"

namespace pelkor::test {
namespace {

using S = FcStep;

// Checks the behaviour that the wizard's roads share: where cancel and skip lead, what a second
// press does during a running request, and how late answers are ignored. The tests walk with
// reach(), act on the model, and compare its step and flags with the session's record of calls and
// cancels. That record belongs to the session and goes on when the model is rebuilt, so the counts
// have to allow for earlier walks.
TEST_F(WizardTest, EachStepHasItsToolbarAndCancelLeadsWhereTheTableSays) {
    struct Case {
        S step;
        bool cancel;
        bool skip;
        S after;         // the step after "cancel"
        bool dropsLink;  // "cancel" abandons the session's work
    };
    // Cancel abandons the session's work in the six steps that lead back to scan or apJoin. From
    // staScan it ends the search and leads on to staNotFound, and in staWriting and staSwitch it
    // leaves the step as it is.
    const std::vector<Case> cases = {
        {S::scan, true, true, S::welcome, false},
        {S::apJoin, true, true, S::welcome, false},
        {S::connecting, true, true, S::scan, true},
        {S::wifi, true, true, S::scan, true},
        {S::testing, true, true, S::scan, true},
        {S::apConnecting, true, true, S::apJoin, true},
        {S::apReady, true, true, S::apJoin, true},
        {S::staForm, true, true, S::apJoin, true},
        {S::staScan, true, true, S::staNotFound, false},
        {S::staNotFound, true, true, S::staSwitch, false},
        {S::staWriting, true, true, S::staWriting, false},
        {S::staSwitch, true, true, S::staSwitch, false},
        {S::done, false, false, S::done, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        model = std::make_unique<FirstConnectModel>(*store);
        reach(c.step);
        ASSERT_EQ(model->step(), c.step);
        EXPECT_EQ(model->hasCancel(), c.cancel);
        EXPECT_EQ(model->hasSkip(), c.skip);
        const int cancels = dev().cancels;
        model->goBack();
        EXPECT_EQ(model->step(), c.after);
        // This holds for staWriting too, so busy() being false does not mean that no station write
        // is under way.
        EXPECT_FALSE(model->busy());
        EXPECT_FALSE(model->error());
        EXPECT_EQ(dev().cancels - cancels, c.dropsLink ? 1 : 0);
    }
}

TEST_F(WizardTest, TheWelcomeStepOffersOnlySkipAndItsCancelEndsTheWizard) {
    EXPECT_EQ(model->step(), S::welcome);
    EXPECT_FALSE(model->hasCancel());
    EXPECT_TRUE(model->hasSkip());
    // The toolbar shows no cancel here, yet goBack() can still be called, and from the welcome
    // step it ends the wizard.
    model->goBack();
    EXPECT_TRUE(store->state().onboardingDone);
}

TEST_F(WizardTest, GoingBackKeepsWhatWasTypedAndGoingForwardShowsIt) {
    reach(S::staForm);
    model->setSsid("HomeNet");
    model->setPassword("secret12");
    // This leads to apJoin and drops the link, so the way back to the form needs a new connect, a
    // new read of $50 and the question again. The typed values live in the model and outlast that.
    model->goBack();
    model->connectHotspot();
    dev().connectDone(true, std::nullopt);
    answer();
    model->answerStaAsk(true);
    EXPECT_EQ(model->ssid(), "HomeNet");
    EXPECT_EQ(model->password(), "secret12");
    EXPECT_TRUE(model->apFlow());
}

TEST_F(WizardTest, ASecondPressWhileBusyStartsNothing) {
    // The log is not cleared between the parts below, so each part counts calls that no earlier
    // part has made.
    const auto count = [this](std::string_view prefix) {
        return std::count_if(dev().calls.begin(), dev().calls.end(),
                             [prefix](const std::string& c) { return c.starts_with(prefix); });
    };
    reach(S::apJoin);
    model->connectHotspot();
    model->connectHotspot();
    EXPECT_EQ(count("connectWifi"), 1);

    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::scan);
    model->connectScannedDevice(laser());
    model->connectScannedDevice(laser());
    model->startBleScan();
    EXPECT_EQ(count("connectBle"), 1);
    EXPECT_EQ(count("scanBle"), 1) << "none while a connect is under way";

    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::staForm);
    model->setSsid("HomeNet");
    model->setPassword("secret12");
    model->sendStaForm();
    model->answerStaWarn(true);
    model->sendStaForm();
    model->answerStaWarn(true);
    EXPECT_EQ(count("provisionSta"), 1);

    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::wifi);
    model->startNearbyScan();
    EXPECT_EQ(count("scanWifiNetworks"), 1) << "a scan already runs";
}

TEST_F(WizardTest, CompletionsOfAbandonedAttemptsChangeNothing) {
    struct Case {
        std::string name;
        S from;
        std::function<void()> leave;   // what the user does meanwhile
        std::function<void()> arrive;  // the late completion
        S expect;
    };
    const std::vector<Case> cases = {
        {"hotspot connect after cancel", S::apConnecting, [this] { model->goBack(); },
         [this] { dev().connectDone(true, std::nullopt); }, S::apJoin},
        {"$50 after cancel", S::apConnecting,
         [this] {
             // Mode 2 would take the wizard to done if the abandoned read still counted.
             dev().wifiMode = 2;
             dev().connectDone(true, std::nullopt);  // the read of $50 starts
             model->goBack();
         },
         [this] { answer(); }, S::apJoin},
        {"$50 after cancel and a new connect", S::apConnecting,
         [this] {
             // The new connect stands at apConnecting again, so the step alone cannot tell the old
             // read from a current one; the old answer must still not raise the question.
             dev().connectDone(true, std::nullopt);
             model->goBack();
             model->connectHotspot();
         },
         [this] { answer(); }, S::apConnecting},
        {"Bluetooth connect after cancel", S::connecting, [this] { model->goBack(); },
         [this] { dev().connectDone(false, std::string("timeout")); }, S::scan},
        {"provisioning after cancel", S::testing, [this] { model->goBack(); },
         [this] { dev().provisionDone(true, std::nullopt, std::string("192.168.1.80")); }, S::scan},
        {"search after cancel", S::staScan,
         [this] {
             dev().scanFinds = "192.168.1.70";
             model->goBack();
         },
         [this] { answer(); }, S::staNotFound},
        {"typed address after cancel", S::staNotFound,
         [this] {
             dev().answering["192.168.1.20"] = true;
             model->setManualIp("192.168.1.20");
             model->connectManualIp();
             model->goBack();
         },
         [this] { answer(); }, S::staSwitch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<FirstConnectModel>(*store);
        dev().rescript();
        reach(c.from);
        c.leave();
        // Taken after leave(), since leaving may itself call the session, as the new connect does;
        // what is checked is that the late answer starts nothing more.
        const std::size_t calls = dev().calls.size();
        c.arrive();
        EXPECT_EQ(model->step(), c.expect);
        EXPECT_FALSE(model->showStaAsk());
        EXPECT_FALSE(model->found());
        EXPECT_FALSE(model->error());
        EXPECT_FALSE(model->staError());
        EXPECT_TRUE(dev().remembered.empty());
        EXPECT_EQ(dev().calls.size(), calls) << "nothing new was started";
    }
}

TEST_F(WizardTest, TheHotspotRoadAsksForStationModeUnlessTheMachineIsInIt) {
    using Mode = std::optional<std::int64_t>;
    // An unreadable $50 is treated as not being in station mode: the question is asked for mode 1
    // and for no value, and mode 2 goes straight to done. An empty optional compares unequal to 2,
    // so the checks below cover it without a special case.
    for (Mode mode : {Mode(1), Mode(), Mode(2)}) {
        SCOPED_TRACE(mode.value_or(-1));
        model = std::make_unique<FirstConnectModel>(*store);
        dev().wifiMode = mode;
        reach(S::apConnecting);
        EXPECT_EQ(dev().calls.back(), "connectWifi 192.168.4.1:8080 ap");
        dev().connectDone(true, std::nullopt);
        EXPECT_TRUE(model->busy()) << "busy until $50 is read";
        answer();
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->step(), mode == 2 ? S::done : S::apReady);
        EXPECT_EQ(model->showStaAsk(), mode != 2);
    }
    EXPECT_TRUE(dev().remembered.empty()) << "the hotspot road binds no machine";

    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::apConnecting);
    // A failed hotspot connect returns to apJoin with an error, whereas a failed Bluetooth connect
    // stays at connecting.
    dev().connectDone(false, std::string("refused"));
    EXPECT_EQ(model->step(), S::apJoin);
    EXPECT_EQ(model->error(), text("apConnectFail"));
}

TEST_F(WizardTest, SkipDropsOnlyWhatTheWizardStartedAndContinueKeepsTheLink) {
    model->skipSetup();
    EXPECT_TRUE(store->state().onboardingDone);
    // dev() would make a session by itself, so it must not be used before this check.
    EXPECT_EQ(sessionsMade, 0) << "a fresh wizard touches no session";
    EXPECT_FALSE(store->flash());
    // Pending saves have to be finished before the stored state can be read back.
    finishSaves();
    EXPECT_TRUE(storedState()->onboardingDone);

    store->edit([](AppState& s) { s.onboardingDone = false; });
    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::staScan);
    model->skipSetup();
    EXPECT_EQ(dev().cancels, 1);
    EXPECT_FALSE(model->searching());
    EXPECT_TRUE(store->state().onboardingDone);

    store->edit([](AppState& s) { s.onboardingDone = false; });
    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::done);
    model->enterHome();
    // Still the one cancel of the skip above: enterHome() ends the wizard without dropping the
    // link.
    EXPECT_EQ(dev().cancels, 1);
    EXPECT_TRUE(store->state().onboardingDone);
}

TEST_F(WizardTest, ASkipDuringTheStationWriteIgnoresItsResult) {
    reach(S::staWriting);
    model->skipSetup();
    // A success would lead to staSwitch if the wizard still listened; after the skip the step
    // stays where it was.
    dev().connectDone(true, std::nullopt);
    EXPECT_EQ(model->step(), S::staWriting);
    EXPECT_TRUE(store->state().onboardingDone);
}

}  // namespace
}  // namespace pelkor::test
