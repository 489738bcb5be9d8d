// layer_palette.h - The display colour and the short label of a colour layer number.
#pragma once

#include <cstdint>
#include <string>

#include "i18n/palette.h"

namespace pelkor {

// One of 32 fixed colours; numbers below 0 count as 0, above 31 as 31.
Rgba layerColorAt(std::int64_t index);

// "00" to "29" (any number below 30 as "%02d", so -1 gives "-1"), then "T1", "T2"... from 30.
std::string layerLabel(std::int64_t index);

}  // namespace pelkor
