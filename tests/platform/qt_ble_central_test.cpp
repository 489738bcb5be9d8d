// qt_ble_central_test.cpp - The QtBluetooth central on a machine without a Bluetooth adapter.
#include "platform/qt/qt_ble_central.h"

#include <gtest/gtest.h>

#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QCoreApplication>
#include <QLowEnergyController>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/ble_hub.h"
#include "link/link_errors.h"
#include "platform/error.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMachine = "C8:2B:96:11:22:33";

class Recorder final : public BleCentralEvents {
  public:
    void onPoweredOn() override {}
    void onDiscovered(const BleAdvertisement&) override {}
    void onConnected(const std::string&) override {}
    void onConnectFailed(const std::string& id, const BleStackError& error) override {
        std::lock_guard lock(mutex_);
        failedId_ = id;
        failure_ = error.value_or("(none)");
        changed_.notify_all();
    }
    void onDisconnected(const std::string&, const BleStackError&) override {}
    void onServicesDiscovered(const std::string&, const std::vector<std::string>&,
                              const BleStackError&) override {}
    void onCharacteristicsDiscovered(const std::string&, const std::string&,
                                     const std::vector<BleCharacteristic>&,
                                     const BleStackError&) override {}
    void onNotifyEnabled(const std::string&, const std::string&, const BleStackError&) override {}
    void onWritten(const std::string&, const std::string&, const BleStackError&) override {}
    void onValue(const std::string&, const std::string&, std::string_view) override {}

    // The id and reason of the first failed connect, waited for up to 10 s.
    std::pair<std::string, std::string> connectFailure() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return !failure_.empty(); });
        return {failedId_, failure_};
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string failedId_;
    std::string failure_;
};

class QtBleCentralTest : public ::testing::Test {
  protected:
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};

    void SetUp() override {
        if (QBluetoothLocalDevice().isValid()) {
            GTEST_SKIP() << "this machine has a Bluetooth adapter";
        }
        learnTheBluezVersionAside();
    }

    // QtBluetooth learns the BlueZ version once, the first time a controller is made, from a
    // process it starts the vfork way (clone with CLONE_VM | CLONE_VFORK). The child runs on the
    // starting thread's memory, past ThreadSanitizer's fork handling, and leaves that thread's
    // record of locks and accesses unusable. Learnt here on a thread of its own, the version is
    // never asked for on the central's thread, so that every hand-over of the central stays
    // checked.
    static void learnTheBluezVersionAside() {
        static const bool learnt = [] {
            std::thread([] {
                delete QLowEnergyController::createCentral(QBluetoothDeviceInfo());
            }).join();
            return true;
        }();
        (void)learnt;
    }

    // The central's problem once its thread has looked at the adapter.
    static std::string settledProblem(const QtBleCentral& central) {
        for (int i = 0; i < 500 && central.problem().empty(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return central.problem();
    }
};

TEST_F(QtBleCentralTest, WithoutAnAdapterItSaysSoAndAConnectFailsWithThatReason) {
    QtBleCentral central;
    Recorder recorder;
    central.setEvents(&recorder);
    EXPECT_EQ(settledProblem(central), "Cannot find local adapter");
    EXPECT_FALSE(central.poweredOn());
    EXPECT_TRUE(central.knows(kMachine));
    EXPECT_FALSE(central.knows("not an address"));
    EXPECT_EQ(central.maximumWriteLength(kMachine), 20u);

    central.startScan();  // finds nothing and fails nothing
    central.stopScan();
    central.connect(kMachine);
    EXPECT_EQ(recorder.connectFailure(),
              std::make_pair(std::string(kMachine), std::string("Cannot find local adapter")));
    central.setEvents(nullptr);
}

TEST_F(QtBleCentralTest, TheHubOverItFailsAConnectCleanly) {
    auto central = std::make_shared<QtBleCentral>();
    VirtualExecutor main;
    BleHub hub(central, main);
    EXPECT_EQ(settledProblem(*central), "Cannot find local adapter");
    EXPECT_EQ(hub.bluetoothProblem(), "Cannot find local adapter");
    CancelToken token;
    EXPECT_TRUE(hub.scan(50ms, nullptr, token).empty());
    try {
        hub.connect(kMachine, token);
        FAIL() << "connected without an adapter";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), linkerr::kBlePlatform);
        EXPECT_EQ(error.description(), "Cannot find local adapter");
    }
    EXPECT_FALSE(hub.connected());
}

}  // namespace
}  // namespace pelkor
