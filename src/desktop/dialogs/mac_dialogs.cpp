// mac_dialogs.cpp - The dialog windows, one per kind ("settings", "device"): opened sized, titled
// and centred, closed by kind.
#include "desktop/dialogs/mac_dialogs.h"

#include <QScreen>
#include <algorithm>
#include <memory>

#include "app/store/app_store.h"
#include "desktop/dialogs/qt_dialog_window.h"
#include "desktop/model/shell/window_titles.h"
#include "desktop/shell/screen_fit.h"
#include "desktop/shell/window_registry.h"

namespace pelkor {

namespace {
constexpr QSize kMainWindowMinimum{1200, 800};
}  // namespace

MacDialogs::MacDialogs(AppStore& store, WindowRegistry& windows)
    : store_(store), windows_(windows), frames_(store.executor(), store.keyValueStore()) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            updateTitles();
        }
    });
}

MacDialogs::~MacDialogs() {
    storeConnection_.reset();
}

std::string dialogKind(const std::optional<std::string>& value) {
    return value ? *value : std::string("settings");
}

QWidget* MacDialogs::open(std::string_view kind) {
    if (!contents_.contains(kind)) {
        return nullptr;
    }
    frames_.request(kind);
    return windows_.open(kDialogWindowGroup, std::string(kind));
}

void MacDialogs::close(std::string_view kind) {
    frames_.close(kind);
    if (QWidget* window = windows_.find(kDialogWindowGroup, std::string(kind))) {
        window->close();
    }
}

void MacDialogs::setContent(std::string kind, ContentMaker make) {
    contents_[std::move(kind)] = std::move(make);
}

QWidget* MacDialogs::makeWindow(const std::string& kind) {
    const auto content = contents_.find(kind);
    if (content == contents_.end()) {
        return nullptr;
    }
    QWidget* window = content->second();
    window->setWindowTitle(
        QString::fromStdString(dialogWindowTitle(kind, store_.state(), store_.keyValueStore())));
    // Only this program opens windows here (there is no restoring of an earlier run's), so each
    // window made is one asked for.
    frames_.request(kind);
    made_[kind] = window;
    auto port = std::make_shared<QtDialogWindow>(*window);
    frames_.attach(kind, port);
    // Closed by any path, the window's own close control included, the kind is closed.
    QObject::connect(window, &QObject::destroyed, &guard_, [this, kind, port = port.get()] {
        if (frames_.window(kind).get() == port) {
            frames_.close(kind);
        }
    });
    return window;
}

void MacDialogs::prepareAtLaunch(QWidget& main) {
    if (&main == main_.data() || isDialogWindow(&main)) {
        return;
    }
    if (main_ && main_->isVisible()) {
        // Gone without a close event: closing a main window would take every window with it.
        main.hide();
        main.deleteLater();
        return;
    }
    main_ = &main;
    const QSize room = main.screen()
                           ? main.screen()->availableGeometry().size() - kWindowFrameAllowance
                           : kMainWindowMinimum;
    main.setMinimumSize(kMainWindowMinimum.boundedTo(room));
    main.setWindowTitle(
        QString::fromStdString(defaultWindowTitle(main.windowTitle().toStdString())));
}

bool MacDialogs::isDialogWindow(const QWidget* window) const {
    return window != nullptr &&
           std::any_of(made_.begin(), made_.end(),
                       [window](const auto& entry) { return entry.second.data() == window; });
}

void MacDialogs::updateTitles() {
    for (const auto& [kind, window] : made_) {
        if (window == nullptr) {
            continue;
        }
        const QString title =
            QString::fromStdString(dialogWindowTitle(kind, store_.state(), store_.keyValueStore()));
        if (window->windowTitle() != title) {
            window->setWindowTitle(title);
        }
    }
}

}  // namespace pelkor
