// precision_device_type.cpp - The machine type that the engraving-precision settings are kept for.
#include "app/precision_device_type.h"

#include "model/unicode_text.h"
#include "platform/key_value_store.h"

namespace pelkor {

std::string precisionDeviceType(const KeyValueStore& store) {
    std::optional<std::string> stored = store.getString(kPrecisionDeviceTypeKey);
    return stored ? toLowerCase(*stored) : std::string("v75");
}

std::string deviceTypeOfModel(std::string_view model) {
    return toLowerCase(model).find("v9") != std::string::npos ? "v9" : "v75";
}

}  // namespace pelkor
