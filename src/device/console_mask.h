// console_mask.h - Keeps Wi-Fi passwords out of the console log.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

// The line with the value after every "$54=" (the station password setting) and every
// "[ESP101]" (the firmware's password command) replaced by "***" up to the end of its line.
// Every console line of the session passes through it.
std::string maskedConsoleLine(std::string_view line);

// The line with every occurrence of `secret` replaced by "***"; unchanged for an empty secret.
// Catches a password the machine echoes where no prefix announces it.
std::string withSecretMasked(std::string_view line, std::string_view secret);

}  // namespace pelkor
