// help_texts.cpp - The help screen's texts.
#include "phone/model/me/help_texts.h"

#include <cmath>

#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "i18n/i18n.h"
#include "model/text/unicode_text.h"

#ifndef PELKOR_VERSION
// Defined only when the build supplies no value, so appShortVersion has a string to pass on either
// way.
#define PELKOR_VERSION ""
#endif
#ifndef PELKOR_BUILD_NUMBER
#define PELKOR_BUILD_NUMBER ""
#endif

namespace pelkor {

namespace {

std::string wholeMm(double mm) {
    // Decimals are cut, not rounded: 399.9 gives "399".
    return std::to_string(static_cast<long long>(std::trunc(mm)));
}

// A screen text (not a banner) in the interface language, placeholders filled.
std::string screenText(
    const AppStore& store, std::string_view key,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values = {}) {
    // The language is read from the store at each call, so a text made earlier keeps its old
    // language until it is asked for again.
    return fillPlaceholders(I18n::text(key, store.state().settings.language), values);
}

}  // namespace

std::string buildValueOr(std::string_view value, std::string_view fallback) {
    // The result is a copy of its own, so it does not depend on how long either view stays valid.
    return std::string(value.empty() ? fallback : value);
}

std::string appShortVersion() {
    return buildValueOr(PELKOR_VERSION, "2.2.73");
}

std::string appBuildNumber() {
    return buildValueOr(PELKOR_BUILD_NUMBER, "3");
}

std::vector<std::string> helpListLines(const AppStore& store,
                                       std::initializer_list<std::string_view> keys) {
    std::vector<std::string> lines;
    for (std::string_view key : keys) {
        // The number comes from the lines already made: with two in the list the next one starts
        // with "3. ". The keys' order is therefore the numbering.
        lines.push_back(std::to_string(lines.size() + 1) + ". " + screenText(store, key));
    }
    return lines;
}

std::string helpAboutVersionLine(const AppStore& store) {
    // The placeholder values are string views, so the text they point to must live until
    // screenText has built its result. The named local takes care of that here and in the
    // functions below.
    const std::string version = appShortVersion();
    return screenText(store, "helpAboutVersion", {{"{version}", version}});
}

std::string helpAboutBuildLine(const AppStore& store) {
    const std::string code = appBuildNumber();
    return screenText(store, "helpAboutBuild", {{"{code}", code}});
}

std::string productManualTitle(const AppStore& store, const ProductProfile& profile) {
    // The name is passed as a view into the profile, which outlives the call, so it needs no local
    // copy.
    return screenText(store, "productManualTitle", {{"{name}", profile.name}});
}

std::string productManualText(const AppStore& store, const ProductProfile& profile) {
    // A bed of 400 by 300.5 reads "400×300 mm".
    const std::string bed = wholeMm(profile.bedW) + "\u00d7" + wholeMm(profile.bedH) + " mm";
    const std::string board = toUpperCase(profile.mainboard);
    // The number is turned into text first because placeholders take only text; the name, host and
    // port go in straight from the profile.
    const std::string maxS = std::to_string(profile.grblMaxS);
    // Each name in braces must match the placeholder in the translated text exactly, so renaming
    // one means changing the text in every language.
    return screenText(store, "productManualBody",
                      {{"{name}", profile.name},
                       {"{host}", profile.host},
                       {"{port}", profile.port},
                       {"{bed}", bed},
                       {"{board}", board},
                       {"{maxS}", maxS}});
}

}  // namespace pelkor
