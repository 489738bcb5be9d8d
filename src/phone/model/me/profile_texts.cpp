// profile_texts.cpp - How the Me tab and the profile sheet show a profile.
#include "phone/model/me/profile_texts.h"

#include "model/text/unicode_text.h"

namespace pelkor {

std::string profileDisplayName(std::string_view name) {
    std::string trimmed = trimWhitespace(name);
    return trimmed.empty() ? "Maker" : trimmed;
}

std::string profileDisplayEmail(std::string_view email) {
    std::string trimmed = trimWhitespace(email);
    return trimmed.empty() ? "\u2014" : trimmed;
}

std::string avatarInitial(std::string_view name) {
    const std::string first = firstCharacters(trimWhitespace(name), 1);
    return first.empty() ? "M" : toUpperCase(first);
}

}  // namespace pelkor
