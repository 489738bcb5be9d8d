// app_links.h - The maker's web addresses that the help screens and the menus open.
#pragma once

#include <string_view>

namespace pelkor {

inline constexpr std::string_view kCompanySiteUrl = "https://www.pelkor.com";
// The address as the About card writes it out.
inline constexpr std::string_view kCompanySiteText = "www.pelkor.com";
inline constexpr std::string_view kSupportSiteUrl = "https://www.pelkor.com/pages/support";
inline constexpr std::string_view kPrivacyPolicyUrl =
    "https://www.pelkor.com/policies/privacy-policy";

}  // namespace pelkor
