// main_shot_steps.h - The store and layout changes around the main-window screenshots.
#pragma once

#include <string>

namespace pelkor {

class AppStore;
class MacMenu;

// Sets the interface language to English and asks for a save; gives the language it replaced.
std::string beginMainShot(AppStore& store);
// Widens the right-hand dock to its largest width for the wide-dock shot.
void widenDockForShot(MacMenu& menu);
// Laser panel 430, dock width from the screen (0.15 of it within 440…720), the language back,
// saved at once.
void restoreAfterMainShot(MacMenu& menu, AppStore& store, const std::string& language,
                          double screenWidth);

}  // namespace pelkor
