// window_titles.h - The titles of the program's windows: the default one and the dialogs'.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

struct AppState;
class KeyValueStore;

// The window's own title, or the program's name when it has none.
std::string defaultWindowTitle(std::string_view title);

// The connected machine's name; else the stored product model's name; else the current device
// type in capitals ("V75").
std::string currentDeviceName(const AppState& state, const KeyValueStore& settings);

// "Device settings for <device>" for "device", "Settings" for every other kind, in the
// interface language of `state`.
std::string dialogWindowTitle(std::string_view kind, const AppState& state,
                              const KeyValueStore& settings);

}  // namespace pelkor
