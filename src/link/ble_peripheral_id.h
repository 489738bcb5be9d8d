// ble_peripheral_id.h - The identifier of a Bluetooth LE peripheral as text: address or UUID.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// The canonical text of a peripheral identifier: a device address "AA:BB:CC:DD:EE:FF" (how
// Linux names a peripheral) or a UUID "1A2B3C4D-0000-1111-2222-333344445555" (how some other
// stacks do), in upper case, surrounding white space removed. Nothing for any other text, so a
// stored value that is neither never reaches the Bluetooth stack.
std::optional<std::string> canonicalPeripheralId(std::string_view text);
bool isPeripheralId(std::string_view text);

// The name of a peripheral that gives none: "BLE " and the part of the identifier that tells
// peripherals apart, the last eight characters of an address (its first half names only the
// maker) or the first eight of a UUID.
std::string unnamedPeripheralName(std::string_view canonicalId);

}  // namespace pelkor
