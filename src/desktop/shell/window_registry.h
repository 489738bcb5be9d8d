// window_registry.h - The application's window groups: one window per group and value.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pelkor {

// The dialog windows, one per dialog kind ("settings", "device").
inline constexpr std::string_view kDialogWindowGroup = "macdlg";
// The connection window.
inline constexpr std::string_view kConnectWindowGroup = "connect";

// How any part of the program opens a window: the group's id and an optional value.
using OpenWindowAction =
    std::function<void(std::string_view id, const std::optional<std::string>& value)>;

// Each group maps the value it is opened with to a key; a window is made per key and raised
// when asked for again. Windows are top-level, deleted when closed, and closed with the
// registry. Main thread only.
class WindowRegistry {
  public:
    using KeyOf = std::function<std::string(const std::optional<std::string>& value)>;
    // Makes the window for a key, or null when there is none for it; the registry shows it.
    using Make = std::function<QWidget*(const std::string& key)>;

    WindowRegistry() = default;
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    void addGroup(std::string id, KeyOf keyOf, Make make);

    // Shows and raises the group's window for the value, making it first when there is none;
    // null for an unknown group or a value the group makes no window for.
    QWidget* open(std::string_view id, const std::optional<std::string>& value = std::nullopt);
    // The open window of the group for the value, or null.
    QWidget* find(std::string_view id, const std::optional<std::string>& value) const;
    // Open windows of all groups.
    int openCount() const;
    void closeAll();

    OpenWindowAction openAction();

  private:
    struct Group {
        KeyOf keyOf;
        Make make;
    };
    using WindowKey = std::pair<std::string, std::string>;  // group id, key

    void prune() const;

    std::map<std::string, Group, std::less<>> groups_;
    mutable std::map<WindowKey, QPointer<QWidget>> windows_;
};

}  // namespace pelkor
