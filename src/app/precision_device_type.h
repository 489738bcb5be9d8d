// precision_device_type.h - The machine type that the engraving-precision settings are kept for.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

class KeyValueStore;

inline constexpr std::string_view kPrecisionDeviceTypeKey = "pelkor.precision.deviceType";

// The stored type in lower case, or "v75" when none is stored. Only reads.
std::string precisionDeviceType(const KeyValueStore& store);

// The type of a machine model: "v9" when the lower-cased model contains "v9", else "v75".
std::string deviceTypeOfModel(std::string_view model);

}  // namespace pelkor
