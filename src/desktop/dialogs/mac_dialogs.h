// mac_dialogs.h - The dialog windows, one per kind ("settings", "device"): opened sized, titled
// and centred, closed by kind.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/dialogs/dialog_frames.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class MacWS;
class WindowRegistry;

// The kind a dialog window shows: its value, or "settings" when it carries none.
std::string dialogKind(const std::optional<std::string>& value);

// Owned by the application, over its window registry and its "macdlg" group. Main thread only.
class MacDialogs {
  public:
    MacDialogs(AppStore& store, WindowRegistry& windows);
    ~MacDialogs();
    MacDialogs(const MacDialogs&) = delete;
    MacDialogs& operator=(const MacDialogs&) = delete;

    // Opens the kind's window, or raises it when it is open; null for a kind without content.
    QWidget* open(std::string_view kind);
    // Closes the kind's window and clears a matching pending sheet request of the workspace.
    void close(std::string_view kind);
    // The window of the group's maker, the kind's content itself: requested, titled, sized, and
    // centred by timed passes. Null for a kind without content.
    QWidget* makeWindow(const std::string& kind);
    // The window of `kind`; a kind without one has no window.
    using ContentMaker = std::function<QWidget*()>;
    void setContent(std::string kind, ContentMaker make);

    void setWorkspace(MacWS* workspace) { frames_.setWorkspace(workspace); }
    // Keeps one main window: a second one while the first is open goes (it must be made with
    // new). The first gets its
    // minimum size (1200 × 800, less where the screen is smaller) and the default title.
    void prepareAtLaunch(QWidget& main);
    QWidget* mainWindow() const { return main_.data(); }
    bool isDialogWindow(const QWidget* window) const;
    // Retitles the open dialog windows in the store's language.
    void updateTitles();

    DialogFrames& frames() { return frames_; }
    const DialogFrames& frames() const { return frames_; }

  private:
    AppStore& store_;
    WindowRegistry& windows_;
    DialogFrames frames_;
    QPointer<QWidget> main_;
    // The windows made per kind; a closed one reads as null.
    std::map<std::string, QPointer<QWidget>, std::less<>> made_;
    std::map<std::string, ContentMaker, std::less<>> contents_;
    // The context of the windows' connections: they end with the registry.
    QObject guard_;
    Connection storeConnection_;
};

}  // namespace pelkor
