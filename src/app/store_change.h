// store_change.h - What one change notification of the store says has changed.
#pragma once

#include <cstdint>

namespace pelkor {

// Bits of a notification; one batch of changes sends them together.
enum class StoreChange : std::uint32_t {
    None = 0,
    State = 1u << 0,     // the persisted state, its projects excepted
    Projects = 1u << 1,  // the project list or a project in it
    Flash = 1u << 2,
    Job = 1u << 3,  // preparing, progress, keep-awake, streaming, estimate, job project
    SdUpload = 1u << 4,
    Bluetooth = 1u << 5,  // scan results and the scanning flag
    Resetting = 1u << 6,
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

}  // namespace pelkor
