// main.cpp - Starts PELKOR Studio: the Qt application, the main executor, the store and its
// windows.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/app_store.h"
#include "app/unavailable_services.h"
#include "desktop/main_window.h"
#include "desktop/pelkor_app.h"
#include "desktop/quit_on_signal.h"
#include "device/live_device_session.h"
#include "i18n/mac_i18n.h"
#include "job/live_job_runner.h"
#include "link/ble_hub.h"
#include "platform/key_value_store.h"
#include "platform/qt/qt_ble_central.h"
#include "platform/qt/qt_executor.h"

namespace {

QString desktopText(std::string_view zh, std::string_view en, std::string_view language) {
    return QString::fromStdString(pelkor::MacI18n::text(zh, en, language));
}

int failToStart(const std::exception& error) {
    std::fprintf(stderr, "pelkor-studio: cannot start: %s\n", error.what());
    QMessageBox::critical(
        nullptr, QStringLiteral("PELKOR Studio"),
        desktopText("PELKOR Studio 无法启动：", "PELKOR Studio cannot start:", "system") +
            QStringLiteral("\n") + QString::fromStdString(error.what()));
    return 1;
}

// The settings file could not be read: it was moved aside, never deleted, and the program
// starts afresh. Says so in the console log and in a notice over the main window.
void tellSetAside(pelkor::AppStore& store, QWidget& window, const std::filesystem::path& kept) {
    std::fprintf(stderr, "pelkor-studio: the settings file could not be read; kept as %s\n",
                 kept.c_str());
    store.appendConsole("! settings file unreadable; kept as " + kept.string());
    store.persist(false);
    const std::string& language = store.state().settings.language;
    auto* notice = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("PELKOR Studio"),
        desktopText("无法读取设置文件。它已原样保留为：",
                    "The settings file could not be read. It was kept unchanged as:", language) +
            QStringLiteral("\n") + QString::fromStdString(kept.string()) + QStringLiteral("\n\n") +
            desktopText("PELKOR Studio 已使用新的设置启动。",
                        "PELKOR Studio has started with fresh settings.", language),
        QMessageBox::Ok, &window);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELKOR Studio"));
    QApplication::setOrganizationName(QStringLiteral("PELKOR"));
    pelkor::quitOnTerminationSignals();

    pelkor::QtExecutor executor;
    std::filesystem::path setAside;
    std::unique_ptr<pelkor::KeyValueStore> kv;
    try {
        kv = pelkor::KeyValueStore::openOrSetAside(pelkor::KeyValueStore::defaultFile(), &setAside);
    } catch (const std::exception& error) {
        return failToStart(error);
    }

    // The process's one Bluetooth hub; it outlives every link and the session.
    pelkor::BleHub bleHub(std::make_shared<pelkor::QtBleCentral>(), executor);
    pelkor::BleHub::installShared(&bleHub);

    // The design library is not built yet: it says so when asked instead of pretending.
    pelkor::UnavailableDesignLibrary designs;
    pelkor::AppStoreServices services;
    services.designs = &designs;
    services.makeDeviceSession = [&bleHub](pelkor::AppStore& store) {
        pelkor::DeviceLinkOptions links;
        links.ble = &bleHub;
        return std::make_unique<pelkor::LiveDeviceSession>(store, std::move(links));
    };
    services.makeJobRunner = [](pelkor::AppStore& store) {
        return std::make_unique<pelkor::LiveJobRunner>(store);
    };
    std::unique_ptr<pelkor::AppStore> store;
    try {
        store = std::make_unique<pelkor::AppStore>(executor, *kv, std::move(services));
    } catch (const std::exception& error) {
        pelkor::BleHub::installShared(nullptr);
        return failToStart(error);
    }

    int status = 0;
    {
        pelkor::PELKORApp application(*store);
        pelkor::MainWindow& window = application.showMainWindow();
        if (!setAside.empty()) {
            tellSetAside(*store, window, setAside);
        }
        status = QApplication::exec();
    }
    // The store goes before the key-value store: a save still waiting is written then.
    store.reset();
    pelkor::BleHub::installShared(nullptr);
    return status;
}
