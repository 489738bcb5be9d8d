// mac_menu_bar.cpp - The main window's menu bar drawn from the menu commands.
#include "desktop/menus/mac_menu_bar.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/menus/mac_commands.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Builds the window's menu bar from the command entries and keeps each action's text, enabled
// state and check mark in step with them. The constructor refreshes the commands, creates menus
// and actions through addRows() and then fills them in with apply(). Later changes in the
// connected models only call schedule(), which queues one flush() for the event loop; flush()
// refreshes the commands and applies the indexes they return. The vector of actions runs parallel
// to the commands' entries, so an index means the same row in both. Triggered rows go back to the
// commands by id.
QString rowText(const MenuEntry& entry, const std::string& title) {
    QString text = qs(title);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));  // no accelerators from titles
    if (!entry.shownKey.empty()) {
        // Qt shows the text after a tab in the shortcut column in place of the action's own key,
        // so the shown key may differ from the one that triggers the row.
        text += QLatin1Char('\t') + QString::fromStdString(entry.shownKey);
    }
    return text;
}

// Fields and lists that move their text caret, value or current row with the arrow and page
// keys.
bool isEditableField(const QWidget& widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        // A read-only field has no use for these keys, so they stay with the menu rows; the same
        // holds for the three kinds of field below.
        return !line->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget)) {
        return !spin->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        return !plain->isReadOnly();
    }
    // Combo boxes and item views count whatever their edit settings, as the keys change their
    // current row.
    return qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(&widget) != nullptr;
}

}  // namespace

MacMenuBar::MacMenuBar(MacCommands& commands, const MenuParts& parts, QMainWindow& window)
    : QObject(&window), commands_(commands), window_(window) {
    // The refresh comes before anything is built, because the entries size the action vector and
    // the states are read by apply(). The language is noted here so that flush() can tell when
    // titles have to change.
    commands_.refresh(true);
    language_ = macLanguageSetting();
    actions_.assign(commands_.entries().size(), nullptr);
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("macMenuBar"));
    for (const MenuTop& top : commands_.menus()) {
        QMenu* menu = bar->addMenu(qs(top.title()));
        menu->setObjectName(QStringLiteral("menu.") + QString::fromStdString(top.id));
        topMenus_.emplace_back(top.id, menu);
        addRows(*menu, top.items);
    }
    // addRows() creates rows and submenus with empty texts; this pass gives them their first
    // titles and states.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        apply(i);
    }
    // A shortcut is offered to the focused widget first, as a ShortcutOverride event; the
    // fields of Qt do not claim these keys, so they are claimed for them here.
    qApp->installEventFilter(this);
    // The handlers only schedule, so a burst of changes from several models ends in a single
    // refresh.
    auto later = [this] { schedule(); };
    // A status report alone changes no command's state.
    connections_.push_back(parts.store.changed().connect([later](StoreChange change) {
        if (touchesBeyond(change, StoreChange::Device)) {
            later();
        }
    }));
    connections_.push_back(parts.ws.changed().connect([later](WsChange) { later(); }));
    connections_.push_back(parts.menu.changed().connect(later));
    connections_.push_back(parts.file.changed().connect(later));
    connections_.push_back(parts.arrange.changed().connect(later));
    if (parts.measure != nullptr) {
        connections_.push_back(parts.measure->changed().connect(later));
    }
    if (parts.tools != nullptr) {
        connections_.push_back(parts.tools->changed().connect(later));
    }
}

MacMenuBar::~MacMenuBar() {
    // The handlers capture this object, so they are dropped before the members they reach go away.
    connections_.clear();
}

void MacMenuBar::addRows(QMenu& into, const std::vector<MenuEntry>& rows) {
    for (const MenuEntry& row : rows) {
        if (row.kind == MenuEntry::Kind::Separator) {
            into.addSeparator();
            continue;
        }
        // The entries are pointers to the rows of the menu tree itself, and the search compares
        // addresses. The rows must therefore be passed by reference down the recursion: a copy
        // would not be found, its index would equal the size, and its action would be left out of
        // the vector.
        const auto& entries = commands_.entries();
        const std::size_t index = static_cast<std::size_t>(
            std::find(entries.begin(), entries.end(), &row) - entries.begin());
        QAction* action = nullptr;
        if (row.kind == MenuEntry::Kind::Submenu || row.kind == MenuEntry::Kind::RecentFiles) {
            QMenu* sub = into.addMenu(QString());
            sub->setObjectName(QStringLiteral("menu.") + QString::fromStdString(row.id));
            menus_.emplace_back(row.id, sub);
            if (row.kind == MenuEntry::Kind::RecentFiles) {
                // The list is rebuilt each time the submenu is about to show, so it follows the
                // recent files without a signal of its own. It is also filled once now, so the
                // submenu has its rows before the first opening.
                connect(sub, &QMenu::aboutToShow, this, [this, sub] { fillRecent(*sub); });
                fillRecent(*sub);
            } else {
                addRows(*sub, row.children);
            }
            action = sub->menuAction();
            if (!row.key.empty()) {
                addOpener(into, *sub, row.key);
            }
        } else {
            action = into.addAction(QString());
            QList<QKeySequence> keys;
            // The main key goes in before the alternative one, since Qt treats the first of the
            // list as the action's primary shortcut.
            for (const std::string& key : {row.key, row.altKey}) {
                if (!key.empty()) {
                    keys.push_back(QKeySequence::fromString(QString::fromStdString(key),
                                                            QKeySequence::PortableText));
                }
            }
            action->setShortcuts(keys);
            // Both keys of the row are collected, and eventFilter() checks key presses against
            // this list.
            if (row.yieldsToFields) {
                fieldKeys_.append(keys);
            }
            // Whether a row can be checked is settled here, once; apply() leaves the check mark of
            // other rows alone.
            action->setCheckable(static_cast<bool>(row.checked));
            const std::string id = row.id;
            connect(action, &QAction::triggered, this, [this, id] { commands_.trigger(id); });
        }
        action->setObjectName(QString::fromStdString(row.id));
        action->setShortcutVisibleInContextMenu(true);
        if (index < actions_.size()) {
            actions_[index] = action;
        }
    }
}

void MacMenuBar::addOpener(QMenu& parent, QMenu& sub, const std::string& key) {
    // A submenu takes no shortcut of its own: a window-wide key opens its menu and the submenu
    // in it, where the arrow keys and the rows' letters go on.
    auto* opener = new QAction(&window_);
    opener->setObjectName(sub.objectName() + QStringLiteral(".open"));
    opener->setShortcut(
        QKeySequence::fromString(QString::fromStdString(key), QKeySequence::PortableText));
    opener->setShortcutContext(Qt::WindowShortcut);
    window_.addAction(opener);
    // The opener belongs to the window and may outlive the menus, hence the guarded pointers. The
    // parent menu is activated first, because the submenu can only open from a menu that is itself
    // open.
    connect(opener, &QAction::triggered, this,
            [this, menu = QPointer<QMenu>(&parent), sub = QPointer<QMenu>(&sub)] {
                if (menu.isNull() || sub.isNull()) {
                    return;
                }
                window_.menuBar()->setActiveAction(menu->menuAction());
                menu->setActiveAction(sub->menuAction());
            });
}

void MacMenuBar::fillRecent(QMenu& into) {
    // Clearing deletes the actions the menu owns, and their connections go with them. Rows added
    // here never enter the action vector, so apply() does not touch them and their enabled state
    // is set on the spot.
    into.clear();
    for (const MenuEntry& row : commands_.recentEntries()) {
        if (row.kind == MenuEntry::Kind::Separator) {
            into.addSeparator();
            continue;
        }
        QAction* action = into.addAction(rowText(row, row.title()));
        action->setObjectName(QString::fromStdString(row.id));
        // A row without an enabled check counts as enabled.
        action->setEnabled(!row.enabled || row.enabled());
        // The callback is copied into the handler, which therefore does not depend on the row
        // after the loop.
        connect(action, &QAction::triggered, this, [run = row.run] {
            if (run) {
                run();
            }
        });
    }
}

// Sees the events of the whole application, so it leaves early for other event types, other
// windows and widgets that are not fields. Accepting a ShortcutOverride makes Qt deliver the key
// as an ordinary press to the widget instead of firing the shortcut.
bool MacMenuBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_ || !isEditableField(*widget)) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // macOS marks arrow keys as keypad keys. Without removing that flag, a plain Left would not
    // equal the Left in the list. Other modifiers stay and must match exactly, so Shift+Left is
    // claimed only if it is listed itself.
    const QKeySequence pressed(QKeyCombination(
        key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier), Qt::Key(key->key())));
    if (!fieldKeys_.contains(pressed)) {
        return false;
    }
    event->accept();  // the field takes the key
    return true;
}

QAction* MacMenuBar::action(const std::string& id) const {
    const auto& entries = commands_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->id == id) {
            return actions_[i];
        }
    }
    return nullptr;
}

QMenu* MacMenuBar::menu(const std::string& topId) const {
    // Top menus are searched first, so one of them wins over a submenu with the same id.
    for (const auto& [id, menu] : topMenus_) {
        if (id == topId) {
            return menu;
        }
    }
    for (const auto& [id, menu] : menus_) {
        if (id == topId) {
            return menu;
        }
    }
    return nullptr;
}

void MacMenuBar::schedule() {
    if (pending_) {
        return;
    }
    pending_ = true;
    // The timer is tied to this object, so a queued refresh is dropped if the bar is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { flush(); });
}

void MacMenuBar::flush() {
    // After a direct call the queued timer still fires; with nothing pending it ends here and is
    // not counted as a second refresh.
    if (!pending_) {
        return;
    }
    pending_ = false;
    ++refreshes_;
    // Titles only follow the language; states follow everything else.
    const std::string language = macLanguageSetting();
    const bool titles = language != language_;
    language_ = language;
    for (const std::size_t i : commands_.refresh(titles)) {
        apply(i);
    }
    if (titles) {
        // The pairs were added in the order of the commands' menus, so one index serves both
        // lists; that order must not change after construction.
        for (std::size_t m = 0; m < topMenus_.size(); ++m) {
            if (topMenus_[m].second) {
                topMenus_[m].second->setTitle(qs(commands_.menus()[m].title()));
            }
        }
    }
}

void MacMenuBar::apply(std::size_t index) {
    QAction* action = actions_[index];
    if (action == nullptr) {
        return;
    }
    const MenuEntry& entry = *commands_.entries()[index];
    const MenuItemState& state = commands_.states()[index];
    action->setText(rowText(entry, state.title));
    action->setEnabled(state.enabled);
    if (action->isCheckable()) {
        // Setting the mark from code emits toggled but not triggered, so it does not run the
        // command again.
        action->setChecked(state.checked);
    }
}

}  // namespace pelkor
