// link_errors.h - The error values of the machine links: domain "PELKOR", code, description.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace pelkor {

// Codes of the links. Callers show the description unchanged.
namespace linkerr {
inline constexpr int kConnectTimeout = -1;  // Wi-Fi: not ready within the connect time-out
inline constexpr int kNotConnected = -2;    // a write or wait on a link that is not up
inline constexpr int kTimedOut = -3;        // no reply line within the reply time-out
inline constexpr int kStreamStopped = -4;   // Wi-Fi, Bluetooth: alarm or fatal rejection
inline constexpr int kNetwork = -5;         // the system's socket error, in its own words
inline constexpr int kNotOneLine = -6;      // a command holding an inner line end
inline constexpr int kRealtimeByte = -7;    // a streamed line holding a real-time byte
// The start-up banner came where a streamed line's reply was due.
inline constexpr int kMachineRestarted = -8;
inline constexpr int kUsb = -10;  // any failure of the USB link
inline constexpr int kBleNotFound = -10;
inline constexpr int kBleConnectFailed = -11;
inline constexpr int kBleCancelled = -12;  // also "BLE disconnected"
inline constexpr int kBlePlatform = -13;   // the Bluetooth stack's own error, in its words
inline constexpr int kBleSetupFailed = -14;
inline constexpr int kUsbNoPermission = -15;  // the system refused this user the USB port
}  // namespace linkerr

// "Wi‑Fi connect timeout <host>:<port>", with U+2011 in "Wi‑Fi".
Error connectTimeoutError(std::string_view host, int port);
Error notConnectedError();      // "Not connected"
Error responseTimedOutError();  // "Device response timed out"
// "GRBL <reply> at line <lineNumber>", lineNumber 1-based.
Error streamStoppedError(int code, std::string_view reply, std::size_t lineNumber);
Error networkError(std::string systemText);
Error notOneLineError();
// The same for entry `lineNumber` (1-based) of a streamed program.
Error notOneLineError(std::size_t lineNumber);

// Entry `lineNumber` (1-based) of a streamed program holds `byte`, which the machine would act
// on at once wherever it stands: "Line <n> holds the real-time character <c>: <line>".
Error realtimeByteError(std::size_t lineNumber, std::string_view line, unsigned char byte);

// A machine that greeted with its start-up banner where a streamed line's reply was due: it
// restarted and lost its job. "Machine restarted: <banner>".
Error machineRestartedError(std::string_view banner);

// Every failure of the USB link: -10 with its own text ("USB disconnected").
Error serialError(std::string description);
// A command's reply wait ran out (on any link): the reply may still come.
bool isReplyTimeout(const Error& error);
// The USB port refused for want of permission (EACCES, EPERM): -15 with the system's text.
Error serialPermissionError(std::string description);

Error bleNotConnectedError();              // -2 "BLE is disconnected; reconnect and try again"
Error bleDeviceNotFoundError();            // -10 "Device not found"
Error bleConnectFailedError();             // -11 "Connection failed. Move closer and retry."
Error bleCancelledError();                 // -12 "Cancelled"
Error bleDisconnectedError();              // -12 "BLE disconnected"
Error blePlatformError(std::string text);  // -13, the stack's text
Error bleCharacteristicsMissingError();    // -14 "NUS characteristics missing"
Error bleNotifyFailedError();              // -14 "Notify failed"

}  // namespace pelkor
