// wizard_loopback_test.cpp - The wizard over the real session: the network search finds the
// GRBL responder on loopback and "Connect" binds it as the station-mode machine.
#include <gtest/gtest.h>

#include "device/session_fixture.h"
#include "onboarding/model/first_connect_model.h"

namespace pelkor::test {
namespace {

class WizardLoopbackTest : public SessionTest {
  protected:
    ~WizardLoopbackTest() override {
        model.reset();
        stopSession();
    }
    std::unique_ptr<FirstConnectModel> model;
};

TEST_F(WizardLoopbackTest, TheSearchFindsTheResponderAndConnectBindsIt) {
    HostProbeOptions fast;
    fast.link = linkOptions().wifi;
    fast.time = &machineTime;
    LanScanServices services;
    // The search covers 127.0.0.x from a computer numbered 200 there, so the responder on
    // 127.0.0.1 is in the first batch; every other probe is refused at once.
    services.localAddress = [] { return std::optional<std::string>("127.0.0.200"); };
    services.probe = hostProbe(fast);
    session->setLanScanServices(services);
    model = std::make_unique<FirstConnectModel>(*store, responder.port());

    model->startHotspotRoad();
    model->startLanSearch();
    ASSERT_EQ(model->step(), FcStep::staScan);
    ASSERT_TRUE(settle([&] { return model->found().has_value(); }));
    EXPECT_EQ(model->found(), "127.0.0.1");
    EXPECT_FALSE(device().connected) << "found, not yet chosen";

    model->connectFound();
    ASSERT_TRUE(settle([&] { return model->step() == FcStep::done; }));
    EXPECT_TRUE(device().connected);
    EXPECT_EQ(model->statusText(), store->localText("fcStatusWifi"));
    const AppState& state = store->state();
    ASSERT_EQ(state.boundDevices.size(), 1u);
    EXPECT_EQ(state.boundDevices[0].mac, "wifi-sta");
    EXPECT_EQ(state.boundDevices[0].ip, "127.0.0.1");
    EXPECT_EQ(state.activeDeviceId, state.boundDevices[0].id);
    EXPECT_EQ(state.settings.lastTransport, "wifi-sta");
}

}  // namespace
}  // namespace pelkor::test
