// status_report.h - Reads a GRBL status report into the device state and the work offset.
#pragma once

#include <string_view>

#include "model/device/device_state.h"

namespace pelkor {

// The work-coordinate offset the machine last reported ("WCO:"), in mm.
struct WorkOffset {
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const WorkOffset&) const = default;
};

// Applies a report "<State|Field:...|...>" to `device` and `offset` and stamps `nowMs`: the
// state word (without its sub-state), "WCO:", "FS:", "Ov:" and the position from "WPos:", else
// from "MPos:" minus the offset (this report's offset taken in first). Values are read by their
// place in a field: one that does not read leaves its member as it was, and the others keep
// their meaning. False, and nothing changed, for text that is not in angle brackets.
bool applyStatusReport(std::string_view text, double nowMs, DeviceState& device,
                       WorkOffset& offset);

// Whether the machine of a report "<State[:n]|...>" stands still and stays so until asked to
// move: idle, locked by an alarm, checking G-code, asleep, behind a door closed or ajar
// ("Door:0", "Door:1"), or at the end of a hold ("Hold:0"). A door that parks or restores
// ("Door:2", "Door:3") and a hold still slowing down ("Hold:1") move; so does anything else.
bool reportSaysAtRest(std::string_view report);

}  // namespace pelkor
