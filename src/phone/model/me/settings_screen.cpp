// settings_screen.cpp - The phone settings screen's rules.
#include "phone/model/me/settings_screen.h"

#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "model/text/number_text.h"
#include "phone/model/editor/freehand.h"
#include "platform/key_value_store.h"

namespace pelkor {

// Turns presses and picks on the phone settings screen into edits of the app store's settings, and
// the stored values back into row texts. Edits of those settings go through one helper, which
// changes the state and then asks for a save; the smooth-drawing switch bypasses it and uses the
// key-value store directly. The class holds nothing but a reference to the store, so its getters
// read the current values at each call. An unlisted language code is presented as "system" but
// stays stored until another choice overwrites it.
std::string selectedLanguageCode(const Settings& settings) {
    return I18n::isListedCode(settings.language) ? settings.language : "system";
}

std::string_view precisionRowKey(std::string_view quality) {
    if (quality == "draft") {
        return "qDraft";
    }
    if (quality == "fine") {
        return "qFine";
    }
    if (quality == "custom") {
        return "qCustom";
    }
    return "qStandard";
}

double stepperPress(double value, StepperRange range, int direction) {
    return std::clamp(value + direction * range.step, range.lo, range.hi);
}

// Here any direction that is not positive counts as down.
bool stepperCanPress(double value, StepperRange range, int direction) {
    return direction > 0 ? value < range.hi : value > range.lo;
}

template <class F>
void SettingsScreen::write(F&& change) {
    // The edit comes before the save request, so the save finds the new value in the state.
    store_.edit([&change](AppState& s) { change(s.settings); });
    store_.persist(false);
}

void SettingsScreen::setTheme(std::string_view theme) {
    write([theme](Settings& s) { s.theme = theme; });
}

void SettingsScreen::setUnit(std::string_view unit) {
    write([unit](Settings& s) { s.unit = unit; });
}

void SettingsScreen::setPreferSdJob(bool on) {
    write([on](Settings& s) { s.preferSdJob = on; });
}

void SettingsScreen::setShowGrid(bool on) {
    write([on](Settings& s) { s.showGrid = on; });
}

void SettingsScreen::setMaxS(std::int64_t maxS) {
    // The explicit template argument is needed because std::max deduces a single type and the
    // literal 1 is an int. Zero and negative input both become 1.
    write([maxS](Settings& s) { s.grblMaxS = std::max<std::int64_t>(maxS, 1); });
}

void SettingsScreen::setLaserMode(std::string_view mode) {
    write([mode](Settings& s) { s.laserMode = mode; });
}

void SettingsScreen::pressJogStep(int direction) {
    const double step = stepperPress(store_.state().settings.jogStepMm, kJogStepStepper, direction);
    write([step](Settings& s) { s.jogStepMm = step; });
}

void SettingsScreen::pressJogFeed(int direction) {
    const double feed = stepperPress(static_cast<double>(store_.state().settings.jogFeed),
                                     kJogFeedStepper, direction);
    // The stepper works in doubles while the setting is an integer, hence the rounding: 14950
    // pressed up is limited to 15000 and stored as that.
    write([feed](Settings& s) { s.jogFeed = static_cast<std::int64_t>(std::llround(feed)); });
}

bool SettingsScreen::smoothDraw() const {
    return smoothDrawEnabled(store_.keyValueStore());
}

void SettingsScreen::setSmoothDraw(bool on) {
    store_.keyValueStore().setBool(kSmoothDrawKey, on);
}

std::string SettingsScreen::jogStepLabel() const {
    // One decimal is enough for values reached by stepping from 0.1 in halves, such as 0.6 or 1.1.
    return "Jog step " + formatFixed(store_.state().settings.jogStepMm, 1) + " mm";
}

std::string SettingsScreen::jogFeedLabel() const {
    return "Jog feed " + std::to_string(store_.state().settings.jogFeed);
}

std::string SettingsScreen::precisionValue() const {
    return store_.localText(precisionRowKey(precisionQuality(store_.keyValueStore())));
}

std::string SettingsScreen::languageValue() const {
    const Settings& settings = store_.state().settings;
    return languageDisplayName(selectedLanguageCode(settings), settings.language);
}

std::vector<LanguageRow> SettingsScreen::languageRows() const {
    const Settings& settings = store_.state().settings;
    // Rows are compared with the code after its fallback, not with the raw setting, so an unlisted
    // setting can only mark a row whose code is "system".
    const std::string chosen = selectedLanguageCode(settings);
    std::vector<LanguageRow> rows;
    for (const I18n::Lang& lang : I18n::languages) {
        const std::string code(lang.code);
        rows.push_back({code, languageDisplayName(code, settings.language), code == chosen});
    }
    return rows;
}

void SettingsScreen::chooseLanguage(std::string_view code) {
    write([code](Settings& s) { s.language = code; });
}

bool SettingsScreen::resetEnabled() const {
    return !store_.resetting();
}

TaskHandle<void> SettingsScreen::reset() {
    return store_.resetApp();
}

}  // namespace pelkor
