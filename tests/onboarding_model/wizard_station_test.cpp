// wizard_station_test.cpp - The station form and its write, the network search and the typed
// machine address.
#include <gtest/gtest.h>

#include "onboarding/model/wifi_form_checks.h"
#include "onboarding_model/wizard_fixture.h"

namespace pelkor::test {
namespace {

using S = FcStep;

// Covers the hotspot road from the station form to a bound machine: checking the name and
// password, writing them, and finding the machine by search or by a typed address. A test
// typically walks to a step with reach(), sets what the scripted session will answer, presses a
// button and compares the step, staError() and the last recorded call. A write ends when the test
// calls connectDone(), while searches and probes end with answer(). A machine is bound only after
// a connect to it has succeeded.
TEST_F(WizardTest, BothFormsRefuseWhatTheMachineCannotTakeAndSayWhich) {
    struct Case {
        std::string ssid;
        std::string password;
        std::optional<std::string> stationForm;  // validateStaForm
        std::optional<std::string> wifiForm;     // the Bluetooth road's form, as typed
    };
    const std::string tooLong = text("staErrTooLong", {{"{ssid}", "32"}, {"{pass}", "64"}});
    const auto refused = [this](std::string_view c) { return text("staErrChar", {{"{c}", c}}); };
    // The station form wants both values and answers a blank name, a tab, a no-break space or a
    // line break with staErrSpace. The Bluetooth road's form lets empty and blank values pass here
    // and names the character instead: a tab by its code, U+0009, a visible one such as "~" as
    // itself. Both accept a name of 32 and refuse one of 33, and a password of 65 is too long.
    const std::vector<Case> cases = {
        {"", "", text("staErrSsidEmpty"), std::nullopt},
        {"HomeNet", "", text("staErrPassEmpty"), std::nullopt},
        {"   ", "secret12", text("staErrSpace"), std::nullopt},
        {"HomeNet", "pass\tword", text("staErrSpace"), refused("U+0009")},
        {"Home\u00A0Net", "secret12", text("staErrSpace"), refused("U+00A0")},
        {"x\nM3 S1000", "secret12", text("staErrSpace"), refused("U+000A")},
        {"a?b", "secret12", refused("?"), refused("?")},
        {"HomeNet", "sec~ret", refused("~"), refused("~")},
        {"Caf\u00e9", "secret12", refused("\u00e9"), refused("\u00e9")},
        {std::string(33, 'n'), "secret12", tooLong, tooLong},
        {std::string(32, 'n'), std::string(65, 'p'), tooLong, tooLong},
        {std::string(32, 'n'), "secret12", std::nullopt, std::nullopt},
        {"HomeNet", "", text("staErrPassEmpty"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ssid + " / " + c.password);
        model->setSsid(c.ssid);
        model->setPassword(c.password);
        EXPECT_EQ(model->validateStaForm(), c.stationForm);
        EXPECT_EQ(model->wifiFormProblem(), c.wifiForm);
    }
}

TEST_F(WizardTest, ARefusedFormNeitherWarnsNorWrites) {
    reach(S::staForm);
    // GRBL reads its input line by line, so a name sent with this break in it would leave M3 S1000
    // on a line of its own.
    model->setSsid("x\nM3 S1000");
    model->setPassword("secret12");
    model->sendStaForm();
    EXPECT_EQ(model->staError(), text("staErrSpace"));
    EXPECT_FALSE(model->showStaWarn());

    model->setSsid("a?b");
    model->sendStaForm();
    EXPECT_EQ(model->staError(), text("staErrChar", {{"{c}", "?"}}));
    model->answerStaWarn(true);  // a prompt left over cannot write either
    EXPECT_EQ(model->step(), S::staForm);

    model = std::make_unique<FirstConnectModel>(*store);
    reach(S::wifi);
    model->setSsid("a?b");
    EXPECT_FALSE(model->canProvision());
    model->startProvisioning();
    EXPECT_EQ(model->step(), S::wifi);
    // The log covers the walks of both models, and the prefix catches provisionSta as well as
    // provisionWifi.
    for (const std::string& call : dev().calls) {
        EXPECT_FALSE(call.starts_with("provision")) << call;
    }
}

TEST_F(WizardTest, TheStationWriteWarnsWithTheNameThenSwitchesOrReturnsToTheForm) {
    reach(S::staForm);
    model->setSsid("HomeNet");
    model->setPassword("secret12");
    model->sendStaForm();
    ASSERT_TRUE(model->showStaWarn());
    EXPECT_NE(model->staWarnMessage().find("\u201cHomeNet\u201d"), std::string::npos);
    model->answerStaWarn(false);
    EXPECT_EQ(model->step(), S::staForm) << "the prompt's cancel changes nothing";

    struct Case {
        bool ok;
        std::optional<std::string> reason;
        S expect;
        std::optional<std::string> staError;
    };
    // A failure returns to the form with its values kept, so the next case can send it again at
    // once; a missing reason is shown as "?".
    const std::vector<Case> cases = {
        {true, std::nullopt, S::staSwitch, std::nullopt},
        {false, std::string("no ok"), S::staForm, text("staWriteFail", {{"{err}", "no ok"}})},
        {false, std::nullopt, S::staForm, text("staWriteFail", {{"{err}", "?"}})},
    };
    for (const Case& c : cases) {
        model->sendStaForm();
        model->answerStaWarn(true);
        ASSERT_EQ(model->step(), S::staWriting);
        EXPECT_EQ(dev().calls.back(), "provisionSta HomeNet secret12");
        dev().connectDone(c.ok, c.reason);
        EXPECT_EQ(model->step(), c.expect);
        EXPECT_EQ(model->staError(), c.staError);
        EXPECT_FALSE(model->busy());
        // A success leaves the form behind, so a new model is walked to it and filled in for the
        // cases that follow.
        if (model->step() == S::staSwitch) {
            EXPECT_EQ(model->staSwitchText(), text("staSwitchPhone", {{"{ssid}", "HomeNet"}}));
            model = std::make_unique<FirstConnectModel>(*store);
            reach(S::staForm);
            model->setSsid("HomeNet");
            model->setPassword("secret12");
        }
    }
}

TEST_F(WizardTest, TheSearchIsRefusedOnTheHotspotNetworkOrWithoutAnAddress) {
    for (const std::optional<std::string>& local :
         {std::optional<std::string>("192.168.4.23"), std::optional<std::string>()}) {
        for (S from : {S::staSwitch, S::staNotFound}) {
            SCOPED_TRACE(local.value_or("none"));
            model = std::make_unique<FirstConnectModel>(*store);
            // The walk needs an address outside the hotspot network, because reach(staNotFound)
            // runs a search itself; the address under test is set only afterwards.
            dev().local = "192.168.1.57";
            reach(from);
            dev().local = local;
            const std::size_t calls = dev().calls.size();
            model->startLanSearch();
            EXPECT_EQ(model->step(), from);
            EXPECT_EQ(model->staError(), text("staScanOnAp", {{"{ssid}", "HomeNet"}}));
            EXPECT_EQ(dev().calls.size(), calls) << "no search";
        }
    }
}

TEST_F(WizardTest, AFoundMachineWaitsForTheUsersChoice) {
    reach(S::staSwitch);
    dev().scanFinds = "192.168.1.70";
    model->startLanSearch();
    EXPECT_EQ(dev().calls.back(), "scanLan 8080 90000ms");
    // The shown count is 1 from the start, although searchProgress() is still 0 for a search just
    // begun; it ends at 254.
    EXPECT_EQ(model->searchText(), text("staScanning", {{"{n}", "1"}}));
    answer();
    EXPECT_EQ(model->step(), S::staScan);
    EXPECT_EQ(model->found(), "192.168.1.70");
    EXPECT_EQ(model->foundText(), text("staFoundAsk", {{"{ip}", "192.168.1.70"}}));
    EXPECT_EQ(dev().calls.back(), "scanLan 8080 90000ms") << "nothing is connected by itself";

    model->startLanSearch();  // "Search again"
    // A new search forgets the earlier find at once, before its own answer arrives.
    EXPECT_FALSE(model->found());
    EXPECT_EQ(model->searchProgress(), 0);
    answer();
    EXPECT_EQ(model->searchText(), text("staScanning", {{"{n}", "254"}}));

    model->connectFound();
    EXPECT_EQ(dev().calls.back(), "connectWifi 192.168.1.70:8080 sta");
    dev().markConnected("wifi");
    dev().connectDone(true, std::nullopt);
    EXPECT_EQ(model->step(), S::done);
    ASSERT_EQ(dev().remembered.size(), 1u);
    const ScriptedSession::Remembered& bound = dev().remembered[0];
    // A search yields only an address, so the binding uses a fixed name and the fixed key wifi-sta
    // in the place of a MAC.
    EXPECT_EQ(bound.name, "PELKOR");
    EXPECT_EQ(bound.mac, "wifi-sta");
    EXPECT_EQ(bound.kind, "wifi");
    EXPECT_EQ(bound.ip, "192.168.1.70");
    EXPECT_EQ(bound.firmware, "grbl");
    EXPECT_TRUE(bound.wifi);
}

TEST_F(WizardTest, AFoundMachineThatFailsToConnectLeadsToTheAddressField) {
    reach(S::staSwitch);
    dev().scanFinds = "192.168.1.70";
    model->startLanSearch();
    answer();
    model->connectFound();
    // The search did find the machine, but a refused connect is treated like a bad address: the
    // same text, and the step where another one can be typed.
    dev().connectDone(false, std::string("refused"));
    EXPECT_EQ(model->step(), S::staNotFound);
    EXPECT_EQ(model->staError(), text("staIpInvalid"));
    EXPECT_TRUE(dev().remembered.empty());
}

TEST_F(WizardTest, ATypedAddressIsCheckedNormalisedAndProbed) {
    struct Case {
        std::string typed;
        std::optional<std::string> probed;  // none: refused without a probe
    };
    const std::vector<Case> cases = {
        {" 10.0.0.5\t", "10.0.0.5"},
        {"192.168.001.020", "192.168.1.20"},
        {"192.168..1.20", std::nullopt},
        {"-0.1.2.3", std::nullopt},
        {"+1.1.1.1", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"192.168.1", std::nullopt},
        {"192.168.1.2.3", std::nullopt},
        {"1234.1.1.1", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalisedIPv4(c.typed), c.probed);
        model = std::make_unique<FirstConnectModel>(*store);
        reach(S::staNotFound);
        const std::size_t calls = dev().calls.size();
        model->setManualIp(c.typed);
        model->connectManualIp();
        if (!c.probed) {
            EXPECT_EQ(model->staError(), text("staIpInvalid"));
            EXPECT_EQ(dev().calls.size(), calls);
            continue;
        }
        EXPECT_EQ(dev().calls.back(), "probeHost " + *c.probed + ":8080");
        EXPECT_TRUE(model->busy());
        // The probe fails because answering has no entry for the address; the text is the same as
        // for a malformed one.
        answer();  // nobody answers
        EXPECT_EQ(model->staError(), text("staIpInvalid"));
        EXPECT_EQ(model->step(), S::staNotFound);
    }
}

TEST_F(WizardTest, AnAnsweringTypedAddressConnectsAndBindsTheStationMachine) {
    reach(S::staNotFound);
    dev().answering["10.0.0.5"] = true;
    model->setManualIp(" 10.0.0.5 ");
    model->connectManualIp();
    // The answered probe starts the connect by itself, whereas a machine found by the search waits
    // for connectFound().
    answer();
    EXPECT_EQ(dev().calls.back(), "connectWifi 10.0.0.5:8080 sta");
    dev().markConnected("wifi");
    dev().connectDone(true, std::nullopt);
    EXPECT_EQ(model->step(), S::done);
    ASSERT_EQ(dev().remembered.size(), 1u);
    EXPECT_EQ(dev().remembered[0].ip, "10.0.0.5");
    EXPECT_EQ(model->doneLines(),
              (std::vector<std::string>{text("fcProvisionOk", {{"{ip}", "10.0.0.5"}}),
                                        text("staFound", {{"{ip}", "10.0.0.5"}})}));
}

}  // namespace
}  // namespace pelkor::test
