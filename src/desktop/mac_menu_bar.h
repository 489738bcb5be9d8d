// mac_menu_bar.h - The main window's menu bar drawn from the menu commands: one QAction per row,
// updated once per event-loop turn with only the titles and states that changed.
#pragma once

#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/signal.h"

class QAction;
class QMainWindow;
class QMenu;

namespace pelkor {

class MacCommands;
struct MenuEntry;
struct MenuParts;

class MacMenuBar : public QObject {
  public:
    // Installs the bar on the window; lives as long as the window.
    MacMenuBar(MacCommands& commands, const MenuParts& parts, QMainWindow& window);
    ~MacMenuBar() override;

    // The action of a row, or none.
    QAction* action(const std::string& id) const;
    QMenu* menu(const std::string& topId) const;
    // Applies a pending refresh now (tests; otherwise the event loop does).
    void flush();
    // How many times the states were refreshed (one per event-loop turn at most).
    int refreshes() const { return refreshes_; }

  private:
    void addRows(QMenu& into, const std::vector<MenuEntry>& rows);
    void fillRecent(QMenu& into);
    void schedule();
    void apply(std::size_t index);

    MacCommands& commands_;
    std::vector<QAction*> actions_;  // parallel to the commands' entries
    std::vector<std::pair<std::string, QMenu*>> menus_;
    std::vector<std::pair<std::string, QPointer<QMenu>>> topMenus_;
    std::string language_;
    bool pending_ = false;
    int refreshes_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace pelkor
