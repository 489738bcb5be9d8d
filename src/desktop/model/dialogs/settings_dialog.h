// settings_dialog.h - The Settings dialog without widgets: its working copy, the tab shown, the
// rows' edits and what OK writes.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/dialogs/house_controls.h"
#include "desktop/model/dialogs/settings_rows.h"

namespace pelkor {

class AppStore;
class MacPrefs;
class MacWS;

struct SettingsTab {
    std::string_view id;
    std::string_view icon;  // a symbol of the program's icon set
    TextPair title;
};

// One per opening. Nothing is written before commit; the selected tab lives in MacPrefs and so
// outlives the dialog. Every edit of a disabled row is ignored, and commit writes the loaded value
// of each disabled row back. Main thread only.
class SettingsDialog {
  public:
    // `close` ends the dialog in its host (the dialog window or the workspace sheet).
    SettingsDialog(AppStore& store, MacPrefs& prefs, MacWS& ws, std::function<void()> close);

    static std::span<const SettingsTab> tabs();
    // The selected tab when it is one of the five, else "editor".
    std::string_view page() const;
    void selectTab(std::string_view id);

    // Fills the working copy from the stored values; later calls do nothing.
    void loadOnAppear();
    bool loaded() const { return loaded_; }
    const SettingsDraft& draft() const { return draft_; }

    void setSwitch(const SwitchRow& row, bool on);
    // A value that is not finite is ignored; others are held to the row's range.
    void setNumber(const NumRow& row, double value);
    void pickRadio(const RadioRow& row);
    void setSlider(const SliderRow& row, int index);
    void setFont(std::string family);
    void setTheme(std::string theme);
    void pickContrast(std::string_view id);

    // The font pop-up: the four built-in designs, then `installed` as they come.
    static PickerItems fontItems(const std::vector<std::string>& installed);
    static PickerItems contrastItems();
    static PickerItems themeItems();
    // The contrast pop-up's selection: the stored integer as decimal text.
    static std::string contrastId(std::int64_t contrast);
    // A picked id read as an integer; 0 for text that is not a whole number.
    static std::int64_t contrastOfId(std::string_view id);

    // Writes nothing and closes.
    void cancel();
    // Saves the preferences, the unit and theme (one change), asks for the state's save, sets
    // the Text tool's family and height, stores the curve tolerance under the scope left by that
    // save, and closes.
    void commit();

  private:
    AppStore& store_;
    MacPrefs& prefs_;
    MacWS& ws_;
    std::function<void()> close_;
    SettingsDraft draft_;
    SettingsDraft loadedDraft_;
    bool loaded_ = false;
};

}  // namespace pelkor
