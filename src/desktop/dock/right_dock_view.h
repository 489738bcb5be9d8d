// right_dock_view.h - The right-hand dock of the workspace window: an upper and a lower area,
// each with its title, panel and tab strip, and the line that sizes the lower one.
#pragma once

#include <QWidget>
#include <string>

#include "platform/signal.h"

class QScrollArea;

namespace pelkor {

class AppStore;
class JobPanel;
class MacJog;
class MacMenu;
class MacPrefs;
class MacPanelTabs;
class MacSplitter;
class MacWS;
class MacroRunner;
class PanelTitle;

// The upper area shows the panel of the workspace's topTab, the lower one the laser panel or
// the material library by laserTab. A panel is made afresh each time its tab is chosen.
class MacRightPanels : public QWidget {
  public:
    // Without `jog` the Move tab stands as a placeholder, without `jog` and `macros` the
    // Macros tab, without `jobPanel` the Laser tab.
    MacRightPanels(AppStore& store, MacWS& ws, MacMenu& menu, MacPrefs& prefs, MacJog* jog,
                   MacroRunner* macros, JobPanel* jobPanel, QWidget* parent = nullptr);
    ~MacRightPanels() override;

    MacPanelTabs* upperTabs() const { return upperTabs_; }
    MacPanelTabs* lowerTabs() const { return lowerTabs_; }
    PanelTitle* upperTitle() const { return upperTitle_; }
    PanelTitle* lowerTitle() const { return lowerTitle_; }
    QWidget* upperPanel() const { return upperPanel_; }
    QWidget* lowerPanel() const { return lowerPanel_; }
    QWidget* lowerArea() const { return lowerArea_; }
    MacSplitter* splitter() const { return splitter_; }
    // The laser panel's measured height with its margin; 0 until measured.
    double laserContentH() const { return laserContentH_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showPanels();
    // Titles, strips and panels again in the interface language, when it changed.
    void followLanguage();
    void showUpper(const std::string& id);
    void showLower(const std::string& id);
    QWidget* makeUpperPanel(const std::string& id);
    void sizeLowerArea();

    AppStore& store_;
    MacWS& ws_;
    MacMenu& menu_;
    MacJog* jog_;
    MacroRunner* macros_;
    JobPanel* jobPanel_;
    double fontScale_;
    PanelTitle* upperTitle_;
    QWidget* upperArea_;
    QWidget* upperPanel_ = nullptr;
    MacPanelTabs* upperTabs_;
    MacSplitter* splitter_;
    PanelTitle* lowerTitle_;
    QWidget* lowerArea_;
    QWidget* lowerPanel_ = nullptr;
    QWidget* laserContent_ = nullptr;
    MacPanelTabs* lowerTabs_;
    std::string upperId_;
    std::string lowerId_;
    double laserContentH_ = 0;
    std::string language_;
    Connection wsConnection_;
    Connection storeConnection_;
    Connection menuConnection_;
};

}  // namespace pelkor
