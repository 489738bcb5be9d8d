// language_shots.h - The screenshots that switch the interface language: one language on
// request, and the main window in English with its normal and its widest dock.
#pragma once

#include <string>

namespace pelkor {

class SelfTestContext;

// The language set (not saved), the texts resolved again, and 2 s later "i18n-<code>.png";
// the language then goes back. Any code is taken as it comes.
void i18nShot(const SelfTestContext& context, const std::string& code);
// English and saved; "mac-main-en" 3 s later, the dock widened and "mac-main-en-wide-dock"
// 2 s after that; then the layout from the screen and the language back, saved at once, and
// the process ends 0.5 s later.
void startMainShot(const SelfTestContext& context);

}  // namespace pelkor
