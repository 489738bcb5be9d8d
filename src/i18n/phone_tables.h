// phone_tables.h - The phone-style text tables, each group built once on first use (internal).
#pragma once

#include <string_view>

#include "i18n/text_table.h"

namespace pelkor::phone_tables {

const TextTable& english();
const TextTable& chinese();
// The table of any other interface language; nullptr when the program carries none.
const TextTable* other(std::string_view code);

}  // namespace pelkor::phone_tables
