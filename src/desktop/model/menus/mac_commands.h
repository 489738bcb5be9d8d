// mac_commands.h - The desktop menu bar as data: every menu, item, key, enabled and ticked
// rule and the action it runs over the workspace models.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/i18n.h"

namespace pelkor {

class AppStore;
class EscapeKey;
class JobPanel;
class MacArrange;
class MacFile;
class MacJog;
class MacMeasure;
class MacMenu;
class MacTools;
class MacWS;
class MacroRunner;

// One row of a menu. Titles are computed in the language of the desktop texts; `key` is in
// Qt's portable form ("Ctrl+Shift+Z"), `altKey` a second key for the same row.
struct MenuEntry {
    enum class Kind { Action, Separator, Submenu, RecentFiles };

    Kind kind = Kind::Action;
    std::string id;  // unique over the bar: "file.new", "tools.rect"…
    std::function<std::string()> title;
    std::string key;
    std::string altKey;
    std::string shownKey;           // written beside the title only: another handler owns the key
    std::function<bool()> enabled;  // none: always enabled
    std::function<bool()> checked;  // none: not a toggle
    std::function<void()> run;
    std::vector<MenuEntry> children;  // a submenu's rows
    // The key is a field's own while an editable field or list has focus (the arrow and page
    // keys of nudging and Z-jogging): the row does nothing then and the field gets the key.
    bool yieldsToFields = false;
};

struct MenuTop {
    std::string id;
    std::function<std::string()> title;
    std::vector<MenuEntry> items;
};

// What a row shows now.
struct MenuItemState {
    std::string title;
    bool enabled = true;
    bool checked = false;

    bool operator==(const MenuItemState&) const = default;
};

// The objects the menus act on; the optional ones leave their rows doing nothing.
struct MenuParts {
    AppStore& store;
    MacWS& ws;
    MacMenu& menu;
    MacFile& file;
    MacArrange& arrange;
    MacTools* tools = nullptr;
    MacMeasure* measure = nullptr;
    MacJog* jog = nullptr;
    MacroRunner* macros = nullptr;
    JobPanel* jobPanel = nullptr;
};

// The whole bar: File, Edit, Tools, Arrange, Laser Tools, Window, Languages, Help. Main thread.
class MacCommands {
  public:
    explicit MacCommands(MenuParts parts);
    ~MacCommands();
    MacCommands(const MacCommands&) = delete;
    MacCommands& operator=(const MacCommands&) = delete;

    const std::vector<MenuTop>& menus() const { return menus_; }
    // Every row of every menu and submenu, depth first; states() follows this order.
    const std::vector<const MenuEntry*>& entries() const { return entries_; }
    const MenuEntry* find(std::string_view id) const;
    const std::vector<MenuItemState>& states() const { return states_; }
    const MenuItemState* state(std::string_view id) const;

    // Re-reads the enabled and ticked rules (and, with `titles`, every title); the indices
    // into entries() whose state changed.
    std::vector<std::size_t> refresh(bool titles);
    // Runs the row when it is enabled now; whether it ran.
    bool trigger(std::string_view id);

    // The rows of the recent-files submenu as the list stands now.
    std::vector<MenuEntry> recentEntries();

    // ---- Rules the rows use
    bool machineReady() const;
    bool singleImageSelected() const;
    // The nudge router: with the move tab in front and nothing selected the machine jogs by
    // the direction times `jogFactor` jog steps, in node editing the selected nodes move, else
    // the selection moves by the direction times `step` mm; nothing while a field has the keys.
    void nudge(double dirX, double dirY, double jogFactor, double step);
    void showPanelTab(bool upper, std::string id);
    void setLanguage(std::string code);
    // The Languages row: left-to-right mark, "•" and an en space on the chosen row (else
    // `blank`, as wide), then the name (native and, when different, the English one).
    std::string languageLabel(const I18n::Lang& lang, std::string_view blank) const;
    void setLanguageBlank(std::string blank) { blank_ = std::move(blank); }

  private:
    void build();
    void index(std::vector<MenuEntry>& rows);

    MenuParts parts_;
    std::unique_ptr<EscapeKey> escape_;
    std::string blank_ = "\u2002\u2002";
    std::vector<MenuTop> menus_;
    std::vector<const MenuEntry*> entries_;
    std::vector<MenuItemState> states_;
};

}  // namespace pelkor
