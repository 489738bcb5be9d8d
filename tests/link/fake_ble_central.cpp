// fake_ble_central.cpp - A Bluetooth LE central with scripted peripherals, for the hub's tests.
#include "link/fake_ble_central.h"

#include <algorithm>
#include <variant>

namespace pelkor::testing {

namespace {

// Plays the platform's Bluetooth stack for a hub: each request is logged, then answered through
// BleCentralEvents before the call returns, unless the script says to fail or stay silent. State
// sits behind mutex_, and the methods copy what they need under the lock and release it before
// raising an event, so a callback may call into the fake again. Written bytes are split into lines
// and real-time bytes, passed to the scripted handlers, and their replies come back as
// notifications. A hub must have called setEvents() before any event is raised, as the pointer is
// used unchecked.
constexpr const char* kServiceUuid = "6E400001-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kWriteUuid = "6E400002-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kNotifyUuid = "6E400003-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kGenericAccess = "00001800-0000-1000-8000-00805F9B34FB";
constexpr const char* kDeviceName = "00002A00-0000-1000-8000-00805F9B34FB";

bool isRealtimeByte(char byte) {
    // Both sides are plain char, so '\x85' matches whether char is signed or not; comparing with
    // the integer 0x85 would fail where it is signed.
    return byte == '?' || byte == '!' || byte == '~' || byte == '\x18' || byte == '\x85';
}

}  // namespace

FakePeripheral uartPeripheral(std::string id, std::string name, int rssi,
                              unsigned writeProperties) {
    FakePeripheral p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.rssi = rssi;
    // The UART service is listed second, so code that simply took the first service would pick the
    // wrong one.
    p.services = {
        {kGenericAccess, {{kDeviceName, 0x02}}},
        {kServiceUuid, {{kWriteUuid, writeProperties}, {kNotifyUuid, bleprop::kNotify}}},
    };
    return p;
}

// Unless a test replaces the handlers, every line gets "ok" and '?' the idle report; other
// real-time bytes give an empty string, for which nothing is sent.
FakeBleCentral::FakeBleCentral()
    : onLine_([](const std::string&) { return std::string("ok\r\n"); }), onRealtime_([](char byte) {
          return byte == '?' ? std::string(kIdleReport) + "\r\n" : std::string();
      }) {}

void FakeBleCentral::add(FakePeripheral peripheral) {
    std::lock_guard lock(mutex_);
    // The report copies from the peripheral, so it has to be made before the move on the next line
    // empties it.
    reports_.push_back({peripheral.id, peripheral.name, peripheral.rssi});
    peripherals_.push_back(std::move(peripheral));
}

void FakeBleCentral::addReport(BleAdvertisement report) {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
}

void FakeBleCentral::know(const std::string& id) {
    std::lock_guard lock(mutex_);
    known_.insert(id);
}

void FakeBleCentral::onLine(LineHandler handler) {
    std::lock_guard lock(mutex_);
    onLine_ = std::move(handler);
}

void FakeBleCentral::onRealtime(RealtimeHandler handler) {
    std::lock_guard lock(mutex_);
    onRealtime_ = std::move(handler);
}

// Takes mutex_ itself, so callers must not hold it: the mutex is not recursive.
void FakeBleCentral::record(std::string call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    changed_.notify_all();
}

// Does not lock: the caller must hold mutex_ and use the pointer only while it does, since a later
// add() may move the vector's elements.
const FakePeripheral* FakeBleCentral::find(const std::string& id) const {
    for (const auto& p : peripherals_) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

// --- Played by the test -----------------------------------------------------------------

void FakeBleCentral::powerOn() {
    {
        std::lock_guard lock(mutex_);
        script.poweredOn = true;
    }
    events_.load()->onPoweredOn();
}

void FakeBleCentral::completeConnect(const std::string& id) {
    events_.load()->onConnected(id);
}

void FakeBleCentral::notify(const std::string& bytes) {
    std::string id;
    std::string characteristic;
    {
        std::lock_guard lock(mutex_);
        // connected_ is set once notifications are enabled, so before that, or after a drop or
        // cancel, the event carries an empty id.
        id = connected_;
        characteristic = notifyChar_;
    }
    events_.load()->onValue(id, characteristic, bytes);
}

void FakeBleCentral::dropConnection(const BleStackError& error) {
    std::string id;
    {
        std::lock_guard lock(mutex_);
        // Clearing the id here means that later notifications no longer carry the dropped
        // peripheral's id.
        id = std::exchange(connected_, std::string());
        if (id.empty() && !calls_.empty()) {
            // A connection still being made: the last one asked for.
            for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
                // Searching from the back finds the latest attempt. With the calls "connect A",
                // "services", the second is passed over and cutting the 8 characters of "connect "
                // leaves "A".
                if (it->rfind("connect ", 0) == 0) {
                    id = it->substr(8);
                    break;
                }
            }
        }
    }
    events_.load()->onDisconnected(id, error);
}

// For scripts with confirmWrites off: confirms, or fails, the characteristic written last.
void FakeBleCentral::confirmWrite(const BleStackError& error) {
    std::string id;
    std::string characteristic;
    {
        std::lock_guard lock(mutex_);
        id = connected_;
        characteristic = lastWriteChar_;
    }
    events_.load()->onWritten(id, characteristic, error);
}

std::vector<std::string> FakeBleCentral::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool FakeBleCentral::waitForCall(const std::string& call, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        // Looks through the whole log, so a call made before the wait counts and returns at once;
        // it cannot wait for a repeat of the same call.
        return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
    });
}

std::vector<std::pair<std::string, bool>> FakeBleCentral::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::string FakeBleCentral::writtenBytes() const {
    std::lock_guard lock(mutex_);
    std::string all;
    // Joins the writes in order, so a test can compare bytes without caring how they were cut into
    // pieces.
    for (const auto& [bytes, acknowledged] : writes_) {
        all += bytes;
    }
    return all;
}

std::vector<std::string> FakeBleCentral::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// --- BleCentral -------------------------------------------------------------------------

void FakeBleCentral::setEvents(BleCentralEvents* events) {
    std::lock_guard lock(mutex_);
    events_ = events;
}

bool FakeBleCentral::poweredOn() const {
    std::lock_guard lock(mutex_);
    return script.poweredOn;
}

void FakeBleCentral::startScan() {
    record("scan");
    std::vector<BleAdvertisement> reports;
    {
        std::lock_guard lock(mutex_);
        // Works on a copy, so reports added during the callbacks wait for the next scan.
        // stopScan() is only logged and does not cut this loop short.
        reports = reports_;
    }
    for (const auto& report : reports) {
        events_.load()->onDiscovered(report);
    }
}

void FakeBleCentral::stopScan() {
    record("stop scan");
}

bool FakeBleCentral::knows(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return known_.count(id) != 0;
}

void FakeBleCentral::connect(const std::string& id) {
    record("connect " + id);
    Step step;
    BleStackError error;
    {
        std::lock_guard lock(mutex_);
        step = script.connect;
        error = script.connectError;
    }
    // With Step::silent neither branch runs, and the connection stays pending until the test calls
    // completeConnect() or dropConnection().
    if (step == Step::answer) {
        events_.load()->onConnected(id);
    } else if (step == Step::fail) {
        events_.load()->onConnectFailed(id, error);
    }
}

void FakeBleCentral::cancelConnection(const std::string& id) {
    record("cancel " + id);
    std::lock_guard lock(mutex_);
    // Forgets the link without raising onDisconnected; cancelling another id leaves the current
    // one alone.
    if (connected_ == id) {
        connected_.clear();
    }
}

void FakeBleCentral::discoverServices(const std::string& id) {
    record("services");
    std::vector<std::string> uuids;
    bool drop = false;
    {
        std::lock_guard lock(mutex_);
        drop = script.dropWhileDiscovering;
        // An id that was never added gives an empty list and no error.
        if (const FakePeripheral* p = find(id)) {
            for (const auto& service : p->services) {
                uuids.push_back(service.uuid);
            }
        }
    }
    if (drop) {
        // The link is lost in place of an answer: onServicesDiscovered is not raised for this
        // request.
        events_.load()->onDisconnected(id, std::nullopt);
        return;
    }
    events_.load()->onServicesDiscovered(id, uuids, std::nullopt);
}

void FakeBleCentral::discoverCharacteristics(const std::string& id, const std::string& service) {
    record("characteristics " + service);
    std::vector<BleCharacteristic> characteristics;
    {
        std::lock_guard lock(mutex_);
        if (const FakePeripheral* p = find(id)) {
            for (const auto& s : p->services) {
                if (s.uuid == service) {
                    characteristics = s.characteristics;
                }
            }
        }
    }
    events_.load()->onCharacteristicsDiscovered(id, service, characteristics, std::nullopt);
}

void FakeBleCentral::enableNotify(const std::string& id, const std::string&,
                                  const std::string& characteristic) {
    record("notify " + characteristic);
    Step step;
    BleStackError error;
    {
        std::lock_guard lock(mutex_);
        step = script.notify;
        error = script.notifyError;
        if (step == Step::answer) {
            // Set before the event goes out, so a notification sent from within the callback
            // already carries the right id and characteristic.
            connected_ = id;
            notifyChar_ = characteristic;
        }
    }
    if (step == Step::answer) {
        events_.load()->onNotifyEnabled(id, characteristic, std::nullopt);
    } else if (step == Step::fail) {
        // A missing error means success in this callback, so a failure scripted without a text is
        // sent as an empty string instead.
        events_.load()->onNotifyEnabled(id, characteristic, error ? error : std::string());
    }
}

void FakeBleCentral::write(const std::string& id, const std::string&,
                           const std::string& characteristic, std::string bytes,
                           bool withResponse) {
    // What the machine makes of the bytes: whole lines and real-time bytes, in order.
    std::vector<std::variant<std::string, char>> received;
    bool confirm = false;
    LineHandler onLine;
    RealtimeHandler onRealtime;
    {
        std::lock_guard lock(mutex_);
        writes_.emplace_back(bytes, withResponse);
        lastWriteChar_ = characteristic;
        confirm = withResponse && script.confirmWrites;
        onLine = onLine_;
        onRealtime = onRealtime_;
        for (char byte : bytes) {
            // Counts as real-time only at the start of a line; inside one, the byte is kept as
            // text. "\x18$X\n" gives the byte 0x18, then the line "$X". partial_ lives on between
            // calls, so a line cut across several writes is put together again.
            if (partial_.empty() && isRealtimeByte(byte)) {
                received.emplace_back(byte);
            } else if (byte == '\n') {
                lines_.push_back(partial_);
                received.emplace_back(std::exchange(partial_, std::string()));
            } else {
                partial_.push_back(byte);
            }
        }
    }
    changed_.notify_all();
    // The confirmation comes before the machine's reply to the same bytes.
    if (confirm) {
        events_.load()->onWritten(id, characteristic, std::nullopt);
    }
    std::string reply;
    for (const auto& item : received) {
        // The handlers are copies run without the lock, so a handler may itself call notify() or
        // change the script's handlers.
        reply += std::holds_alternative<char>(item) ? onRealtime(std::get<char>(item))
                                                    : onLine(std::get<std::string>(item));
    }
    if (!reply.empty()) {
        deliver(reply);
    }
}

void FakeBleCentral::deliver(const std::string& bytes) {
    std::size_t size = 1;
    {
        std::lock_guard lock(mutex_);
        // At least 1, as a size of 0 would keep the loop below from moving on. With the default
        // 20, the 38 bytes of the idle report and its line end go out as 20 and 18.
        size = std::max<std::size_t>(1, script.notifySize);
    }
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        notify(bytes.substr(at, size));
    }
}

std::size_t FakeBleCentral::maximumWriteLength(const std::string&) const {
    std::lock_guard lock(mutex_);
    return script.maxWrite;
}

}  // namespace pelkor::testing
