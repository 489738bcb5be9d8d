// status_report.cpp - Fuzzes the reading of a GRBL status report into the device state.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "device/status_report.h"
#include "fuzz_input.h"
#include "model/device/device_state.h"
#include "model/text/json_record.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DeviceState device;
    WorkOffset offset;
    const DeviceState before = device;
    if (!applyStatusReport(fuzz::asText(data, size), 1000, device, offset) && !(device == before)) {
        fuzz::fail("a report that is not read changes the state");
    }
    // The device state is saved with the application state: it must stay storable.
    if (!encodeJsonText(device)) {
        fuzz::fail("a status report leaves a state that cannot be saved");
    }
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) {
        fuzz::fail("a work offset that is not finite");
    }
    return 0;
}
