// job_sim.cpp - Fuzzes the job simulation and the progress questions asked of its path.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "gcode/check/job_sim.h"
#include "model/device/device_profile.h"

using namespace pelkor;

// Simulates arbitrary lines as a job, then queries the packed path by line, length and time. Only
// the totals are checked for a value; the other calls are there to show crashes, so their results
// are dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SimMotionLimits limits = DeviceProfile().simMotionLimits();
    std::vector<std::string> lines = fuzz::splitLines(fuzz::asText(data, size));
    bool truncated = false;
    JobSim::Packed packed = JobSim::simulate(lines, limits, &truncated);
    if (!std::isfinite(packed.totalLen) || !std::isfinite(packed.totalDt)) {
        fuzz::fail("a simulation with a length or time that is not finite");
    }
    auto count = static_cast<std::int64_t>(lines.size());
    // Reaches one line before and one past the program. Empty input still splits into one empty
    // line, so count is 1 and the lines asked for are -1, 0, 0, 1 and 2.
    for (std::int64_t line : {std::int64_t{-1}, std::int64_t{0}, count / 2, count, count + 1}) {
        (void)packed.lengthAtLine(line, packed.totalLen);
        (void)packed.lengthBeforeLine(line);
    }
    // The fractions -0.5 and 2.0 ask for points before the start and beyond the end of the path.
    for (double f : {-0.5, 0.0, 0.25, 0.5, 1.0, 2.0}) {
        double length = packed.totalLen * f;
        (void)packed.segmentIndexAtLength(length);
        (void)packed.feedAtLength(length, packed.totalLen);
        (void)packed.pointAtLength(length);
        (void)packed.timeFractionAtLength(length);
        (void)packed.lengthAtTime(packed.totalDt * f);
    }
    (void)JobSim::viewFit(packed.segs, 800, 600, 400, 300);
    for (const std::string& line : lines) {
        (void)JobSim::cleanLine(line);
    }
    return 0;
}
