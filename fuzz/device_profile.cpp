// device_profile.cpp - Fuzzes the decoding of a stored device profile and what reads its members.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "model/device/device_profile.h"
#include "model/text/json_record.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<DeviceProfile> profile = decodeJsonText<DeviceProfile>(fuzz::asText(data, size));
    if (!profile) {
        return 0;
    }
    (void)profile->simMotionLimits();
    for (double feed : {-10.0, 0.0, 600.0, 6000.0, 1e9}) {
        (void)profile->scanShift(feed);
    }
    (void)profile->scanOffsetsCsv();
    std::vector<std::string> program = {
        "G21", "G90", "M4 S0", "G0 X10 Y10", "G1 X20 Y10 S500 F1200", "G1 X20 Y20 S0", "M5"};
    (void)profile->adaptProgram(program, profile->width, profile->height);
    (void)profile->adaptProgram(program, 400, 400, false);
    // A profile that loads must save and load again as it was.
    std::optional<std::string> saved = encodeJsonText(*profile);
    if (!saved) {
        fuzz::fail("a loaded device profile cannot be saved");
    }
    std::optional<DeviceProfile> again = decodeJsonText<DeviceProfile>(*saved);
    if (!again || !(*again == *profile)) {
        fuzz::fail("a device profile changes when saved and loaded");
    }
    return 0;
}
