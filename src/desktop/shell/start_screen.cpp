// start_screen.cpp - The screen shown while the start reads a large library: the program's name
// and how much is read.
#include "desktop/shell/start_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/stored_state_read.h"

namespace pelkor {

namespace {
constexpr int kSteps = 1000;
}  // namespace

StartScreen::StartScreen() {
    setWindowTitle(QApplication::applicationName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(16);
    auto* name = new QLabel(QApplication::applicationName(), this);
    QFont font = name->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    name->setFont(font);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    layout->addWidget(bar_);
}

void StartScreen::showProgress(double share) {
    bar_->setValue(static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kSteps)));
}

double StartScreen::shownProgress() const {
    return static_cast<double>(bar_->value()) / kSteps;
}

std::shared_ptr<StoredState> waitShowingProgress(StoredStateRead& read,
                                                 std::chrono::milliseconds showAfter) {
    if (!read.finished()) {
        std::unique_ptr<StartScreen> screen;
        QElapsedTimer since;
        since.start();
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (read.finished()) {
                loop.quit();
                return;
            }
            if (!screen && since.elapsed() >= showAfter.count()) {
                screen = std::make_unique<StartScreen>();
                screen->show();
            }
            if (screen) {
                screen->showProgress(read.progress());
            }
        });
        poll.start();
        loop.exec();
    }
    return read.take();
}

}  // namespace pelkor
