// program_check.cpp - Fuzzes the program checker and the work-area test on any program text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "gcode/check/program_check.h"
#include "model/device/device_profile.h"

using namespace pelkor;

// Runs the checker and the bed test over arbitrary lines, with the motion limits of a default
// device profile.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SimMotionLimits limits = DeviceProfile().simMotionLimits();
    std::vector<std::string> lines = fuzz::splitLines(fuzz::asText(data, size));
    Gcode::CheckResult result = Gcode::check(lines, limits);
    // A result must be ok exactly when it lists no errors, carry at most 8 warnings and never
    // estimate a negative time.
    if (result.estimateMs < 0 || result.warnings.size() > 8 || result.ok != result.errors.empty()) {
        fuzz::fail("a check result breaks its own rules");
    }
    (void)Gcode::firstOutOfBedPoint(lines, 400, 300);
    return 0;
}
