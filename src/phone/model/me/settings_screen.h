// settings_screen.h - The phone settings screen: each row's value and write, the language
// picker's rows and the reset gate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/settings.h"
#include "platform/task.h"

namespace pelkor {

class AppStore;

// The setting when it is one of the 19 codes of the language list, else "system".
std::string selectedLanguageCode(const Settings& settings);
// The text key of the precision row's value: "qDraft", "qFine", "qCustom", else "qStandard".
std::string_view precisionRowKey(std::string_view quality);

// A stepper's range and step.
struct StepperRange {
    double lo;
    double hi;
    double step;
};
inline constexpr StepperRange kJogStepStepper{0.1, 50, 0.5};
inline constexpr StepperRange kJogFeedStepper{100, 15000, 100};
// One press up (+1) or down (-1), limited to the range.
double stepperPress(double value, StepperRange range, int direction);
// Whether a press that way changes the value.
bool stepperCanPress(double value, StepperRange range, int direction);

// One row of the language picker.
struct LanguageRow {
    std::string code;
    std::string name;  // as the interface language shows it
    bool chosen = false;
};

// Writes one field of the settings in place and asks for the debounced save.
class SettingsScreen {
  public:
    explicit SettingsScreen(AppStore& store) : store_(store) {}

    void setTheme(std::string_view theme);
    void setUnit(std::string_view unit);
    void setPreferSdJob(bool on);
    void setShowGrid(bool on);
    // Max S is at least 1: an S of 0 would switch the laser off in every line.
    void setMaxS(std::int64_t maxS);
    void setLaserMode(std::string_view mode);
    void pressJogStep(int direction);
    void pressJogFeed(int direction);
    // The switch kept in the key-value store, written at once.
    bool smoothDraw() const;
    void setSmoothDraw(bool on);
    // "Jog step 5.0 mm" and "Jog feed 3000".
    std::string jogStepLabel() const;
    std::string jogFeedLabel() const;
    // The precision row's value in the interface language.
    std::string precisionValue() const;
    std::string languageValue() const;

    // The 19 rows, the chosen one marked.
    std::vector<LanguageRow> languageRows() const;
    // Stores the code (also the chosen one again) and asks for the debounced save.
    void chooseLanguage(std::string_view code);

    bool resetEnabled() const;
    // Starts the reset unless one runs; the handle ends with it.
    TaskHandle<void> reset();

  private:
    template <class F>
    void write(F&& change);

    AppStore& store_;
};

}  // namespace pelkor
