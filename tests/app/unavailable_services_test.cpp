// unavailable_services_test.cpp - The stand-ins for missing services start the store and say so.
#include "app/services/unavailable_services.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/services/template_design_library.h"
#include "app/store/app_store.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor::test {
namespace {

class UnavailableServicesTest : public ::testing::Test {
  protected:
    UnavailableServicesTest() {
        AppStoreServices services;
        services.designs = &designs;
        // The session is given the store because its answers land there, in the flash and the
        // console log; the job runner is built without it.
        services.makeDeviceSession = [](AppStore& s) {
            return std::make_unique<UnavailableDeviceSession>(s);
        };
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = temp.path() / "data";
        store = std::make_unique<AppStore>(executor, kv, std::move(services));
    }
    ~UnavailableServicesTest() override {
        // The store is ended by hand first, so that work still ready on the executor runs while
        // the database and its folder exist.
        store.reset();
        executor.runReady();
    }

    TempDir temp;
    VirtualExecutor executor;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
    TemplateDesignLibrary designs;
    std::unique_ptr<AppStore> store;
};

TEST_F(UnavailableServicesTest, TheStoreStartsWithTheWelcomeState) {
    ASSERT_EQ(store->projects().size(), 2u);
    EXPECT_EQ(store->projects()[0]->name, "Welcome PELKOR");
    EXPECT_EQ(store->projects()[1]->name, "Under the waves puzzle");
    EXPECT_TRUE(kv.has(store->storageKey()));
}

TEST_F(UnavailableServicesTest, ConnectingSaysThatNothingWasStarted) {
    // The messages expected below are the English ones.
    store->edit([](AppState& s) { s.settings.language = "en"; });
    using Connect = void (DeviceSession::*)();
    for (Connect connect : std::initializer_list<Connect>{&DeviceSession::reconnectLast,
                                                          &DeviceSession::connectSimulator}) {
        // Cleared each round, or the second call could pass on the message left by the first.
        store->setFlash(std::nullopt);
        (store->device().*connect)();
        EXPECT_EQ(store->flash(), "Machine connections are not available yet");
        ASSERT_FALSE(store->state().consoleLog.empty());
        // Searching back from position 0 tests the prefix alone: "! x" gives 0, "x ! " gives npos.
        EXPECT_EQ(store->state().consoleLog.front().rfind("! ", 0), 0u)
            << store->state().consoleLog.front();
        EXPECT_FALSE(store->state().device.connected);
    }
    // Stays empty unless the callback runs. It is compared straight after the call, with no
    // executor run between, so the answer must come before the call returns.
    std::optional<std::string> setUp;
    store->device().provisionStaViaSettings(
        "Home", "pw", nullptr, [&](bool ok, const std::optional<std::string>& message) {
            EXPECT_FALSE(ok);
            setUp = message;
        });
    EXPECT_EQ(setUp, "Machine connections are not available yet");
    std::optional<std::string> provisioned;
    store->device().provisionWifi("Home", "pw", nullptr,
                                  [&](bool ok, const std::optional<std::string>& message,
                                      const std::optional<std::string>& address) {
                                      EXPECT_FALSE(ok);
                                      EXPECT_EQ(address, std::nullopt);
                                      provisioned = message;
                                  });
    EXPECT_EQ(provisioned, "Machine connections are not available yet");
    store->device().confirmStaJoin();
    store->device().cancelConnect();
    store->device().disconnect();
    store->jobs().requestStop();
    EXPECT_FALSE(store->state().device.connected);
}

}  // namespace
}  // namespace pelkor::test
