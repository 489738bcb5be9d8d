// wizard_fixture.h - The first-connect model over a scripted session on virtual time, and walks
// to each of its steps.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/store_fixture.h"
#include "model/device/ble_scan_device.h"
#include "onboarding/model/first_connect_model.h"
#include "onboarding_model/scripted_session.h"

namespace pelkor::test {

// Puts the first-connect model on a store whose session is scripted, so a test decides when and
// how a request ends. Some requests are finished by the test through dev(), as with connectDone();
// reads, probes and searches end when answer() moves the virtual clock. reach() combines both to
// walk from the welcome step to a given one, and the test goes on from there.
class WizardTest : public StoreTest {
  protected:
    WizardTest() {
        store = std::make_unique<AppStore>(executor, kv, withScriptedSession(services(), session_));
        store->edit([](AppState& st) { st.settings.language = "en"; });
        model = std::make_unique<FirstConnectModel>(*store);
    }
    // The model is built on *store, so it must be gone before the base class takes the store down.
    ~WizardTest() override { model.reset(); }

    // The session, made on first use as the store does.
    ScriptedSession& dev() {
        // Called for its effect: the store makes its session here if it has none, and only then
        // does session_ point to one. A test that checks that no session was made must not call
        // dev() before that.
        store->device();
        return *session_;
    }
    std::string text(
        std::string_view key,
        std::initializer_list<std::pair<std::string_view, std::string_view>> values = {}) const {
        return store->localText(key, values);
    }
    // Lets the scripted reads, probes and searches answer.
    void answer() { executor.advance(ScriptedSession::kAnswerDelay); }

    static BleScanDevice laser() { return {"PELKOR-7A", "aa:bb:cc:dd:ee:01", -48}; }

    // Drives the wizard to `step` through its own buttons and the session's answers.
    void reach(FcStep step) {
        using S = FcStep;
        // A case walks to the step before it and then acts, so reach(staNotFound) replays the
        // whole hotspot road. The model must stand at the welcome step when the outermost call
        // starts.
        switch (step) {
            case S::welcome:
                return;
            case S::apJoin:
                model->startHotspotRoad();
                return;
            case S::apConnecting:
                reach(S::apJoin);
                model->connectHotspot();
                return;
            case S::apReady:
                reach(S::apConnecting);
                dev().markConnected("wifi");
                dev().connectDone(true, std::nullopt);
                // A test that has set wifiMode to 2 ends at done here instead of apReady.
                answer();  // $50 unreadable
                return;
            case S::staForm:
                reach(S::apReady);
                model->answerStaAsk(true);
                return;
            case S::staWriting:
                reach(S::staForm);
                model->setSsid("HomeNet");
                model->setPassword("secret12");
                model->sendStaForm();
                model->answerStaWarn(true);
                return;
            case S::staSwitch:
                reach(S::staWriting);
                dev().markDisconnected();
                dev().connectDone(true, std::nullopt);
                return;
            case S::staScan:
                reach(S::staSwitch);
                model->startLanSearch();
                return;
            case S::staNotFound:
                reach(S::staScan);
                // With scanFinds set, the wizard would stay at staScan and show the find.
                answer();  // nothing found
                return;
            case S::scan:
                model->startBleScan();
                return;
            case S::connecting:
                reach(S::scan);
                model->connectScannedDevice(laser());
                return;
            case S::wifi:
                reach(S::connecting);
                dev().markConnected("ble");
                dev().connectDone(true, std::nullopt);
                model->answerBleWifi(true);
                return;
            case S::testing:
                reach(S::wifi);
                dev().networksDone({"HomeNet", "Guest"});
                model->pickNearby("HomeNet");
                model->setPassword("secret12");
                model->startProvisioning();
                return;
            // Done is reached through the hotspot road, by declining station mode, so no machine
            // is bound on the way.
            case S::done:
                reach(S::apReady);
                model->answerStaAsk(false);
                return;
        }
    }

    std::unique_ptr<FirstConnectModel> model;

  private:
    ScriptedSession* session_ = nullptr;
};

}  // namespace pelkor::test
