// window_registry.cpp - The application's window groups: one window per group and value.
#include "desktop/shell/window_registry.h"

#include <cassert>

namespace pelkor {

// Open windows are deleted outright, without a close event. Each deletion turns its QPointer null
// but leaves the entry in the map, so the loop's iterator stays valid.
WindowRegistry::~WindowRegistry() {
    prune();
    for (auto& [key, window] : windows_) {
        delete window.data();
    }
}

void WindowRegistry::addGroup(std::string id, KeyOf keyOf, Make make) {
    groups_[std::move(id)] = Group{std::move(keyOf), std::move(make)};
}

// A closed window deletes itself without telling the registry; its QPointer then reads null, and
// the entry is dropped here at the next lookup or count.
void WindowRegistry::prune() const {
    std::erase_if(windows_, [](const auto& entry) { return entry.second.isNull(); });
}

QWidget* WindowRegistry::find(std::string_view id, const std::optional<std::string>& value) const {
    auto group = groups_.find(id);
    if (group == groups_.end()) {
        return nullptr;
    }
    prune();
    auto found = windows_.find({std::string(id), group->second.keyOf(value)});
    return found == windows_.end() ? nullptr : found->second.data();
}

QWidget* WindowRegistry::open(std::string_view id, const std::optional<std::string>& value) {
    auto group = groups_.find(id);
    assert(group != groups_.end() && "open a window group that was added");
    if (group == groups_.end()) {
        return nullptr;
    }
    QWidget* window = find(id, value);
    if (window == nullptr) {
        const std::string key = group->second.keyOf(value);
        window = group->second.make(key);
        if (window == nullptr) {
            return nullptr;  // the group has nothing to show for this key
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        windows_[{std::string(id), key}] = window;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

int WindowRegistry::openCount() const {
    prune();
    return static_cast<int>(windows_.size());
}

void WindowRegistry::closeAll() {
    prune();
    // Closing runs window code that may call back into the registry and prune the map, so the loop
    // walks a copy; the null check covers a window that went away with an earlier one.
    auto windows = windows_;
    for (auto& [key, window] : windows) {
        if (window) {
            window->close();
        }
    }
}

// The action holds a plain pointer to the registry, so it must not be called once the registry is
// gone.
OpenWindowAction WindowRegistry::openAction() {
    return
        [this](std::string_view id, const std::optional<std::string>& value) { open(id, value); };
}

}  // namespace pelkor
