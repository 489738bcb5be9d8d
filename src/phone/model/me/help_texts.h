// help_texts.h - The help screen's texts: numbered lists, version and build, product guides.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/device/product_profile.h"

namespace pelkor {

class AppStore;

// The build's version and build number, as CMake gave them; "2.2.73" and "3" when it gave none.
std::string appShortVersion();
std::string appBuildNumber();
// A value given by the build, or the fallback when it is empty.
std::string buildValueOr(std::string_view value, std::string_view fallback);

// "1. <text>", "2. <text>", ... of the keys in the interface language.
std::vector<std::string> helpListLines(const AppStore& store,
                                       std::initializer_list<std::string_view> keys);
// "PELKOR Studio v<version>" and "build <code>" in the interface language.
std::string helpAboutVersionLine(const AppStore& store);
std::string helpAboutBuildLine(const AppStore& store);

// "<name> product guide" and the guide of a built-in machine model.
std::string productManualTitle(const AppStore& store, const ProductProfile& profile);
std::string productManualText(const AppStore& store, const ProductProfile& profile);

}  // namespace pelkor
