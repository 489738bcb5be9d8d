// ble_central.h - The Bluetooth LE central role as the machine link needs it, free of any stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// Characteristic property bits, as Bluetooth GATT defines them.
namespace bleprop {
inline constexpr unsigned kWriteWithoutResponse = 0x04;
inline constexpr unsigned kWrite = 0x08;
inline constexpr unsigned kNotify = 0x10;
}  // namespace bleprop

// One report of a peripheral seen while scanning. `id` is the platform's opaque identifier of
// the peripheral in upper case (on Linux its device address, "AA:BB:CC:DD:EE:FF"); every call
// and event names a peripheral by it.
struct BleAdvertisement {
    std::string id;
    std::string name;  // advertised or known name; may be empty
    int rssi = 0;      // dBm
};

struct BleCharacteristic {
    std::string uuid;  // upper-case 128-bit UUID text
    unsigned properties = 0;
};

// An error of the stack in its own words. Results that can fail carry an optional one: none
// means success, and an empty text a failure the stack did not explain.
using BleStackError = std::optional<std::string>;

// What a central reports. Calls come on the central's own thread, one at a time; a receiver
// may call the central from inside them.
class BleCentralEvents {
  public:
    virtual ~BleCentralEvents() = default;

    virtual void onPoweredOn() = 0;
    virtual void onDiscovered(const BleAdvertisement& advertisement) = 0;
    virtual void onConnected(const std::string& id) = 0;
    // The connection could not be made; `error` is the stack's reason, if it gave one.
    virtual void onConnectFailed(const std::string& id, const BleStackError& error) = 0;
    // An established or pending connection ended; `error` as above.
    virtual void onDisconnected(const std::string& id, const BleStackError& error) = 0;
    // Every service of the peripheral, as upper-case UUID texts, in the stack's order.
    virtual void onServicesDiscovered(const std::string& id,
                                      const std::vector<std::string>& services,
                                      const BleStackError& error) = 0;
    virtual void onCharacteristicsDiscovered(const std::string& id, const std::string& service,
                                             const std::vector<BleCharacteristic>& characteristics,
                                             const BleStackError& error) = 0;
    virtual void onNotifyEnabled(const std::string& id, const std::string& characteristic,
                                 const BleStackError& error) = 0;
    // The confirmation of a write with response.
    virtual void onWritten(const std::string& id, const std::string& characteristic,
                           const BleStackError& error) = 0;
    // A notification of a characteristic.
    virtual void onValue(const std::string& id, const std::string& characteristic,
                         std::string_view bytes) = 0;
};

// The central role of the platform's Bluetooth stack. Every call returns at once and is safe
// from any thread; results come as events.
class BleCentral {
  public:
    virtual ~BleCentral() = default;

    // The receiver of every event, or none. Setting it waits for an event in progress on
    // another thread to finish, so a receiver may be destroyed once it has been replaced.
    virtual void setEvents(BleCentralEvents* events) = 0;
    virtual bool poweredOn() const = 0;
    // Why the central cannot work ("Cannot find local adapter"); empty when it can.
    virtual std::string problem() const = 0;

    virtual void startScan() = 0;
    virtual void stopScan() = 0;
    // Whether a connect to `id` can be tried without a scan having seen it.
    virtual bool knows(const std::string& id) const = 0;
    // Connects to `id`, dropping any earlier connection of the central.
    virtual void connect(const std::string& id) = 0;
    // Drops the connection to `id`, made or pending; no event about it follows.
    virtual void cancelConnection(const std::string& id) = 0;
    virtual void discoverServices(const std::string& id) = 0;
    virtual void discoverCharacteristics(const std::string& id, const std::string& service) = 0;
    virtual void enableNotify(const std::string& id, const std::string& service,
                              const std::string& characteristic) = 0;
    virtual void write(const std::string& id, const std::string& service,
                       const std::string& characteristic, std::string bytes, bool withResponse) = 0;
    // The most bytes one write may carry on the connection (the negotiated ATT MTU less 3).
    virtual std::size_t maximumWriteLength(const std::string& id) const = 0;
};

}  // namespace pelkor
