// fake_ble_central.h - A Bluetooth LE central with scripted peripherals, for the hub's tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ble_central.h"

namespace pelkor::testing {

struct FakeService {
    std::string uuid;
    std::vector<BleCharacteristic> characteristics;
};

struct FakePeripheral {
    std::string id;
    std::string name;
    int rssi = -60;
    std::vector<FakeService> services;
};

// A peripheral offering the Nordic UART service, after the Generic Access service.
FakePeripheral uartPeripheral(std::string id, std::string name = "PELKOR L1", int rssi = -60,
                              unsigned writeProperties = bleprop::kWrite |
                                                         bleprop::kWriteWithoutResponse);

// Answers at once, on the caller's thread, as far as its script says; the test plays the rest
// (a late connection, a dropped link, a write confirmation) from its own thread. A machine
// behind the UART answers each command line and real-time byte it receives, in notifications
// of at most `notifySize` bytes.
class FakeBleCentral final : public BleCentral {
  public:
    enum class Step { answer, fail, silent };
    using LineHandler = std::function<std::string(const std::string& line)>;
    using RealtimeHandler = std::function<std::string(char byte)>;

    static constexpr const char* kIdleReport = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>";

    // The script; change it before the call it is for.
    struct Script {
        bool poweredOn = true;
        Step connect = Step::answer;
        BleStackError connectError;  // with Step::fail
        bool dropWhileDiscovering = false;
        Step notify = Step::answer;
        BleStackError notifyError;  // with Step::fail
        bool confirmWrites = true;  // writes with response are confirmed at once
        std::size_t maxWrite = 20;  // the default ATT MTU of 23 less 3
        std::size_t notifySize = 20;
    };

    FakeBleCentral();

    Script script;
    void add(FakePeripheral peripheral);
    // Another report of a peripheral, delivered by the next scan after those of add().
    void addReport(BleAdvertisement report);
    // Identifiers the stack knows without a scan.
    void know(const std::string& id);
    void onLine(LineHandler handler);
    void onRealtime(RealtimeHandler handler);

    // Played by the test.
    void powerOn();
    void completeConnect(const std::string& id);  // a connection that was left pending
    void notify(const std::string& bytes);        // one notification from the machine
    void dropConnection(const BleStackError& error = std::nullopt);
    void confirmWrite(const BleStackError& error = std::nullopt);

    // What the hub asked for, as "connect <id>", "cancel <id>", "services", "characteristics
    // <uuid>", "notify <uuid>", "scan", "stop scan".
    std::vector<std::string> calls() const;
    bool waitForCall(const std::string& call,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Every write, with its bytes, and whether it asked for a response.
    std::vector<std::pair<std::string, bool>> writes() const;
    std::string writtenBytes() const;
    std::vector<std::string> lines() const;

    // BleCentral
    void setEvents(BleCentralEvents* events) override;
    bool poweredOn() const override;
    std::string problem() const override { return ""; }
    void startScan() override;
    void stopScan() override;
    bool knows(const std::string& id) const override;
    void connect(const std::string& id) override;
    void cancelConnection(const std::string& id) override;
    void discoverServices(const std::string& id) override;
    void discoverCharacteristics(const std::string& id, const std::string& service) override;
    void enableNotify(const std::string& id, const std::string& service,
                      const std::string& characteristic) override;
    void write(const std::string& id, const std::string& service, const std::string& characteristic,
               std::string bytes, bool withResponse) override;
    std::size_t maximumWriteLength(const std::string& id) const override;

  private:
    void record(std::string call);
    const FakePeripheral* find(const std::string& id) const;
    void deliver(const std::string& bytes);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Set by the hub on the main thread, read by scripted deliveries on link workers.
    std::atomic<BleCentralEvents*> events_{nullptr};
    std::vector<FakePeripheral> peripherals_;
    std::vector<BleAdvertisement> reports_;
    std::set<std::string> known_;
    LineHandler onLine_;
    RealtimeHandler onRealtime_;
    std::string connected_;  // the peripheral whose UART is set up
    std::string notifyChar_;
    std::string partial_;
    std::string lastWriteChar_;
    std::vector<std::string> calls_;
    std::vector<std::pair<std::string, bool>> writes_;
    std::vector<std::string> lines_;
};

}  // namespace pelkor::testing
