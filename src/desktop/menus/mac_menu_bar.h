// mac_menu_bar.h - The main window's menu bar drawn from the menu commands: one QAction per row,
// updated once per event-loop turn with only the titles and states that changed.
#pragma once

#include <QKeySequence>
#include <QList>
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

// Rows whose keys yield to fields (the arrow and page keys) stand back while an editable
// field or list of the window has focus: the key goes to the field.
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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addRows(QMenu& into, const std::vector<MenuEntry>& rows);
    // The key that opens `sub`, a submenu of `parent`.
    void addOpener(QMenu& parent, QMenu& sub, const std::string& key);
    void fillRecent(QMenu& into);
    void schedule();
    void apply(std::size_t index);

    MacCommands& commands_;
    QMainWindow& window_;
    QList<QKeySequence> fieldKeys_;  // the keys of the rows that yield to fields
    std::vector<QAction*> actions_;  // parallel to the commands' entries
    std::vector<std::pair<std::string, QMenu*>> menus_;
    std::vector<std::pair<std::string, QPointer<QMenu>>> topMenus_;
    std::string language_;
    bool pending_ = false;
    int refreshes_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace pelkor
