// main_tab_model.h - The phone-style shell: selected tab, open cover and sheets, action routing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/signal.h"

namespace pelkor {

class AppStore;

// The four tabs, in their order; the value is the tab's tag.
enum class MainTab { Home = 0, Create = 1, Device = 2, Me = 3 };

// What the tab view can show over its tabs: the editor full screen, or a sheet.
enum class MainTabPresentation { Editor, Connect, Monitor, Settings, History, Console, Presets };

inline constexpr std::array<MainTab, 4> kMainTabs{MainTab::Home, MainTab::Create, MainTab::Device,
                                                  MainTab::Me};
inline constexpr std::array<MainTabPresentation, 7> kMainTabPresentations{
    MainTabPresentation::Editor,   MainTabPresentation::Connect, MainTabPresentation::Monitor,
    MainTabPresentation::Settings, MainTabPresentation::History, MainTabPresentation::Console,
    MainTabPresentation::Presets};

// The phone-screen text key of a tab's label ("home", "create", "device", "me").
std::string_view mainTabLabelKey(MainTab tab);

// Owns only which tab is selected and what is open; the hosted screens call the actions below
// and the store does the rest. Starts on the home tab with nothing open. Main thread only.
class MainTabModel {
  public:
    explicit MainTabModel(AppStore& store) : store_(store) {}

    MainTab tab() const { return tab_; }
    void selectTab(MainTab tab);
    bool isOpen(MainTabPresentation what) const;
    // Opening and closing by the presentation itself (its dismiss action, a closed window).
    void setOpen(MainTabPresentation what, bool open);
    // The tab's label in the language of the settings.
    std::string tabLabel(MainTab tab) const;

    // ---- The actions the hosted screens receive
    void openEditor() { setOpen(MainTabPresentation::Editor, true); }
    void goToCreateTab() { selectTab(MainTab::Create); }
    void goToDeviceTab() { selectTab(MainTab::Device); }
    void openConnect() { setOpen(MainTabPresentation::Connect, true); }
    void openMonitor() { setOpen(MainTabPresentation::Monitor, true); }
    void openConsole() { setOpen(MainTabPresentation::Console, true); }
    void openSettings() { setOpen(MainTabPresentation::Settings, true); }
    void openHistory() { setOpen(MainTabPresentation::History, true); }
    // The "me" tab's simulator: starts connecting and shows the device tab at once.
    void useSimulator();
    // The editor hands over to the job monitor: the editor closes, the monitor opens.
    void editorOpensMonitor();

    // Sent after every change of the tab or of what is open.
    Signal<>& changed() { return changed_; }

  private:
    AppStore& store_;
    MainTab tab_ = MainTab::Home;
    std::array<bool, kMainTabPresentations.size()> open_{};
    Signal<> changed_;
};

}  // namespace pelkor
