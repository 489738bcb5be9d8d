// ids.h - Record identifiers: a prefix, "_" and ten upper-case hex digits of a fresh UUID.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

// A fresh random UUID in its 36-character form with upper-case hex digits.
std::string makeUuid();
// "el_3F2A9C01BD" for the prefix "el".
std::string makeId(std::string_view prefix);

}  // namespace pelkor
