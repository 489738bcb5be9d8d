// store_change.h - What one change notification of the store says has changed.
#pragma once

#include <cstdint>

namespace pelkor {

// Bits of a notification; one batch of changes sends them together.
enum class StoreChange : std::uint32_t {
    None = 0,
    OtherState = 1u << 0,  // the persisted state besides the device state and the projects
    Projects = 1u << 1,    // the project list or a project in it
    Flash = 1u << 2,
    Job = 1u << 3,  // preparing, progress, keep-awake, streaming, estimate, job project
    SdUpload = 1u << 4,
    Bluetooth = 1u << 5,  // scan results and the scanning flag
    Resetting = 1u << 6,
    // The device state alone, as a machine status report changes it (every second while
    // connected): views that show no machine leave it alone.
    Device = 1u << 7,
    // The running job's record and its checkpoint line as its progress moves (several times a
    // second in a job).
    JobProgress = 1u << 8,
    Question = 1u << 9,  // a question of the store to the user (a backup that would replace)
    State = OtherState | Device | JobProgress,  // the persisted state, its projects excepted
};

constexpr StoreChange operator|(StoreChange a, StoreChange b) {
    return static_cast<StoreChange>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr StoreChange operator&(StoreChange a, StoreChange b) {
    return static_cast<StoreChange>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr StoreChange& operator|=(StoreChange& a, StoreChange b) {
    return a = a | b;
}
// Whether `changes` includes any of `what`.
constexpr bool touches(StoreChange changes, StoreChange what) {
    return (changes & what) != StoreChange::None;
}
// Whether `changes` includes anything besides `what`: a listener that follows every change but
// a status report and a job's progress steps asks touchesBeyond(change, kMachineReports).
constexpr bool touchesBeyond(StoreChange changes, StoreChange what) {
    return (static_cast<std::uint32_t>(changes) & ~static_cast<std::uint32_t>(what)) != 0;
}
// What the machine's status reports and a running job's progress steps send, several times a
// second: a view that shows neither the machine nor the job's progress leaves them alone.
inline constexpr StoreChange kMachineReports = StoreChange::Device | StoreChange::JobProgress;

}  // namespace pelkor
