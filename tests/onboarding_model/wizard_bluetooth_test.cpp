// wizard_bluetooth_test.cpp - The Bluetooth road's stages, the binding of the machine, Wi-Fi
// over Bluetooth and the done step of every road.
#include <gtest/gtest.h>

#include "onboarding_model/wizard_fixture.h"

namespace pelkor::test {
namespace {

using S = FcStep;
using M = StageMark;

// Drives the Bluetooth road of the first-connect wizard against a scripted session and checks what
// the user sees and which machine gets bound. A test presses a button on the model, hands over the
// session's answer itself through dev(), then reads the step, the texts or the session's log. The
// model is rebuilt when a walk has to start again at the welcome step, while the store lives on.
// Tests that count remembered machines over several walks therefore call rescript() before walking
// again.
TEST_F(WizardTest, TheStageRowsFollowThePhaseTheBusyFlagAndTheError) {
    reach(S::connecting);
    EXPECT_EQ(dev().calls.back(), "connectBle AA:BB:CC:DD:EE:01 PELKOR-7A handshake");
    EXPECT_EQ(model->pickedId(), "AA:BB:CC:DD:EE:01");
    using Marks = std::array<M, 4>;
    EXPECT_EQ(model->stageMarks(), (Marks{M::running, M::waiting, M::waiting, M::waiting}));
    dev().phaseReport("notify");
    EXPECT_EQ(model->stageMarks(), (Marks{M::passed, M::passed, M::running, M::waiting}));
    // A phase name the model does not know sends the row back to its first stage instead of
    // keeping the progress made so far.
    dev().phaseReport("something else");
    EXPECT_EQ(model->stageMarks(), (Marks{M::running, M::waiting, M::waiting, M::waiting}));
    dev().phaseReport("services");
    // The failure lands in the stage that was running: "services" is the second, so the first
    // stays passed and the second and those after it turn failed.
    dev().connectDone(false, std::string("timeout"));
    EXPECT_EQ(model->stageMarks(), (Marks{M::passed, M::failed, M::failed, M::failed}));
    EXPECT_EQ(model->error(), text("fcConnectFail"));
    EXPECT_EQ(model->step(), S::connecting);

    // The failed attempt stays at connecting with its error, and reach() walks from the welcome
    // step, so the second half needs a new model.
    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::connecting);
    dev().phaseReport("handshake");
    dev().connectDone(true, std::nullopt);
    EXPECT_EQ(model->stageMarks(), (Marks{M::passed, M::passed, M::passed, M::passed}));
    EXPECT_TRUE(model->askLanWifi());
}

TEST_F(WizardTest, AnEmptyScanSaysWhyBluetoothCannotWork) {
    reach(S::scan);
    EXPECT_EQ(model->scanMessage(), text("fcScanEmpty"));
    // No new scan is started here: scanMessage() looks at the adapter's problem when it is called,
    // and that text takes the place of the general one.
    dev().adapterProblem = "Cannot find local adapter";
    EXPECT_EQ(model->scanMessage(), "Cannot find local adapter");
}

TEST_F(WizardTest, AnEntryThatNamesNoPeripheralCannotBePicked) {
    reach(S::scan);
    for (const char* id : {"", "not an id", "AA:BB:CC"}) {
        model->connectScannedDevice({"Laser", id, -40});
        EXPECT_EQ(model->step(), S::scan) << id;
    }
    // Besides a six-part address, an id of 8-4-4-4-12 hex digits is accepted, and it is kept in
    // upper case: 1a2b3c4d becomes 1A2B3C4D.
    model->connectScannedDevice({"Laser", "1a2b3c4d-0000-1111-2222-333344445555", -40});
    EXPECT_EQ(model->pickedId(), "1A2B3C4D-0000-1111-2222-333344445555");
}

TEST_F(WizardTest, BindingFallsBackToTheLastBluetoothMachineOfTheSettings) {
    struct Case {
        std::string name;
        std::optional<BleScanDevice> picked;
        std::string lastName;
        std::string expectName;
        std::string expectMac;
    };
    // The picked id supplies the address; the one in the settings serves only when nothing was
    // picked. The name comes from the picked machine, then from the settings, and failing both the
    // address stands in for it. A picked aa:bb:cc:dd:ee:02 without a name is thus bound as "Old
    // laser", or as AA:BB:CC:DD:EE:02 when the settings have no name either.
    const std::vector<Case> cases = {
        {"picked", laser(), "Old laser", "PELKOR-7A", "AA:BB:CC:DD:EE:01"},
        {"picked without a name", BleScanDevice{"", "aa:bb:cc:dd:ee:02", -50}, "Old laser",
         "Old laser", "AA:BB:CC:DD:EE:02"},
        {"no name anywhere", BleScanDevice{"", "aa:bb:cc:dd:ee:02", -50}, "", "AA:BB:CC:DD:EE:02",
         "AA:BB:CC:DD:EE:02"},
        {"nothing picked", std::nullopt, "Old laser", "Old laser", "11:22:33:44:55:66"},
        {"nothing picked, no name", std::nullopt, "", "11:22:33:44:55:66", "11:22:33:44:55:66"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are written anew for each case, because the store is shared and would
        // otherwise carry over the name of the case before.
        store->edit([&c](AppState& s) {
            s.settings.lastBtAddress = "11:22:33:44:55:66";
            s.settings.lastBtName = c.lastName;
        });
        model = std::make_unique<FirstConnectModel>(*store);
        dev().rescript();
        if (c.picked) {
            reach(S::scan);
            model->connectScannedDevice(*c.picked);
            dev().connectDone(true, std::nullopt);
            model->answerBleWifi(false);
        } else {
            model->finishBinding(false, std::nullopt, false);
        }
        ASSERT_EQ(dev().remembered.size(), 1u);
        EXPECT_EQ(dev().remembered[0].name, c.expectName);
        EXPECT_EQ(dev().remembered[0].mac, c.expectMac);
        EXPECT_EQ(dev().remembered[0].kind, "ble");
        EXPECT_EQ(model->step(), S::done);
        EXPECT_TRUE(model->bleOnly());
    }
}

TEST_F(WizardTest, TheWifiStepListsNearbyNetworksAndProvisionsWithTheTypedValues) {
    reach(S::wifi);
    EXPECT_TRUE(model->scanningWifi());
    dev().networksDone({"HomeNet", "Guest"});
    EXPECT_FALSE(model->scanningWifi());
    EXPECT_EQ(model->nearby(), (std::vector<std::string>{"HomeNet", "Guest"}));
    model->pickNearby("Guest");
    EXPECT_EQ(model->ssid(), "Guest");
    model->setSsid("   ");
    EXPECT_TRUE(model->canProvision()) << "a blank name enables the button...";
    model->startProvisioning();
    EXPECT_EQ(model->step(), S::wifi) << "...but starts nothing";
    model->setSsid(" HomeNet");
    model->setPassword("secret12");
    model->startProvisioning();
    EXPECT_EQ(model->step(), S::testing);
    // Two blanks follow the call's name: one separates the arguments, the other is the leading
    // blank of " HomeNet", which is not trimmed.
    EXPECT_EQ(dev().calls.back(), "provisionWifi  HomeNet secret12") << "sent as typed";
    dev().phaseReport("join-phone");
    EXPECT_EQ(model->phase(), "join-phone");
    model->confirmStaJoin();
    EXPECT_EQ(dev().calls.back(), "confirmStaJoin");
}

TEST_F(WizardTest, TheDoneStepSaysWhatEachRoadReallyReached) {
    const std::string ready = text("fcProvisionOk", {{"{ip}", "192.168.1.80"}});
    const std::string later = text("fcWifiLater");
    struct Case {
        std::string name;
        std::function<void()> walk;
        std::vector<std::string> lines;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"Bluetooth, Wi-Fi set up",
         [&] {
             reach(S::testing);
             dev().markConnected("wifi");
             dev().provisionDone(true, std::nullopt, std::string("192.168.1.80"));
         },
         {ready},
         text("fcStatusWifi")},
        {"Bluetooth only",
         [&] {
             reach(S::connecting);
             dev().markConnected("ble");
             dev().connectDone(true, std::nullopt);
             model->answerBleWifi(false);
         },
         {later},
         text("fcStatusBle")},
        {"Bluetooth, set-up failed without an address",
         [&] {
             reach(S::testing);
             dev().markConnected("ble");
             dev().provisionDone(false, std::string("No STA IP"), std::nullopt);
         },
         {later},
         text("fcStatusBle")},
        {"Bluetooth, set-up failed after the Bluetooth link closed",
         [&] {
             reach(S::testing);
             // The result brings an address, yet the line stays at fcWifiLater because the set-up
             // failed; the status follows the link, which is already closed.
             dev().markDisconnected();
             dev().provisionDone(false, std::string("STA connect failed"),
                                 std::string("192.168.1.80"));
         },
         {later},
         text("notConnected")},
        {"hotspot, Later", [&] { reach(S::done); }, {}, text("fcStatusWifi")},
        {"hotspot, already in station mode",
         [&] {
             // Mode 2 makes the read of $50 end the road at once, without the question on station
             // mode, so answer() is needed to get to done.
             dev().wifiMode = 2;
             reach(S::apConnecting);
             dev().markConnected("wifi");
             dev().connectDone(true, std::nullopt);
             answer();
         },
         {},
         text("fcStatusWifi")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<FirstConnectModel>(*store);
        dev().rescript();
        c.walk();
        ASSERT_EQ(model->step(), S::done);
        EXPECT_EQ(model->doneLines(), c.lines);
        EXPECT_EQ(model->statusText(), c.status);
        EXPECT_FALSE(model->hasCancel());
        EXPECT_FALSE(model->hasSkip());
    }
}

TEST_F(WizardTest, AProvisioningResultBindsTheMachineForTheLinkItReached) {
    reach(S::testing);
    dev().provisionDone(true, std::nullopt, std::string("192.168.1.80"));
    ASSERT_EQ(dev().remembered.size(), 1u);
    EXPECT_EQ(dev().remembered[0].kind, "wifi");
    EXPECT_EQ(dev().remembered[0].ip, "192.168.1.80");
    EXPECT_TRUE(dev().remembered[0].wifi);
    EXPECT_EQ(model->wifiIp(), "192.168.1.80");

    model = std::make_unique<FirstConnectModel>(*store);
    // Without this the machine remembered in the first half would still be counted, and the size
    // check below expects one.
    dev().rescript();
    reach(S::testing);
    // A failed set-up still binds the machine, but as a Bluetooth one: the address that comes with
    // the failure does not make it a Wi-Fi machine.
    dev().provisionDone(false, std::string("STA connect failed"), std::string("192.168.1.80"));
    ASSERT_EQ(dev().remembered.size(), 1u);
    EXPECT_EQ(dev().remembered[0].kind, "ble");
    EXPECT_FALSE(dev().remembered[0].wifi);
    EXPECT_TRUE(model->bleOnly());
}

}  // namespace
}  // namespace pelkor::test
