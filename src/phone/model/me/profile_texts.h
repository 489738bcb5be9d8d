// profile_texts.h - How the Me tab and the profile sheet show a profile: name, e-mail, initial.
#pragma once

#include <string>
#include <string_view>

namespace pelkor {

// The trimmed name, or "Maker" when nothing is left.
std::string profileDisplayName(std::string_view name);
// The trimmed e-mail, or "—" when nothing is left.
std::string profileDisplayEmail(std::string_view email);
// The first user-perceived character of the trimmed name in upper case, or "M".
std::string avatarInitial(std::string_view name);

}  // namespace pelkor
