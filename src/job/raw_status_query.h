// raw_status_query.h - The cut watch's bare "?" to a machine, written past the command gate.
#pragma once

namespace pelkor {

class DeviceTransport;

// Writes the single byte "?" straight onto the link, past its command gate, so that it never
// waits behind a streamed line: Wi-Fi and USB write it raw, Bluetooth LE as a write without
// response when the characteristic allows it. The simulated machine and other links get
// nothing. Failures are ignored; the report it provokes reaches the session like any other.
// Returns whether anything was written. May block briefly: run it on a worker.
bool sendRawStatusQuery(DeviceTransport& link);

}  // namespace pelkor
