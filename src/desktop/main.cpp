// main.cpp - Starts PELKOR Studio: the Qt application, the main executor and the main window.
#include <QApplication>

#include "desktop/main_window.h"
#include "desktop/quit_on_signal.h"
#include "platform/qt/qt_executor.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELKOR Studio"));
    QApplication::setOrganizationName(QStringLiteral("PELKOR"));
    pelkor::quitOnTerminationSignals();

    pelkor::QtExecutor executor;
    pelkor::MainWindow window;
    window.show();
    return QApplication::exec();
}
