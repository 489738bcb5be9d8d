// start_screen.cpp - The screen shown while the start opens the data and reads a large library:
// the program's name and how much is read.
#include "desktop/shell/start_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace pelkor {

namespace {
constexpr int kSteps = 1000;
constexpr int kBodyWidth = 320;  // the bar's, and the line's, which wraps within it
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
    line_ = new QLabel(this);
    line_->setWordWrap(true);
    line_->setAlignment(Qt::AlignCenter);
    line_->setFixedWidth(kBodyWidth);
    line_->hide();
    layout->addWidget(line_, 0, Qt::AlignHCenter);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(kBodyWidth);
    layout->addWidget(bar_);
    showProgress(-1);
}

void StartScreen::showProgress(double share) {
    if (share < 0) {
        bar_->setRange(0, 0);
        return;
    }
    bar_->setRange(0, kSteps);
    bar_->setValue(static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kSteps)));
}

double StartScreen::shownProgress() const {
    return bar_->maximum() == 0 ? -1 : static_cast<double>(bar_->value()) / kSteps;
}

void StartScreen::showLine(const QString& line) {
    if (line == line_->text()) {
        return;
    }
    line_->setText(line);
    // A wrapped label asks for no more than one line's height of the layout.
    line_->setFixedHeight(line.isEmpty() ? 0 : line_->heightForWidth(kBodyWidth));
    line_->setVisible(!line.isEmpty());
    adjustSize();
}

QString StartScreen::shownLine() const {
    return line_->isVisible() ? line_->text() : QString();
}

void runShowingStartScreen(const std::function<void()>& work,
                           const std::function<double()>& progress,
                           std::chrono::milliseconds showAfter,
                           const std::function<QString()>& line,
                           const std::function<void(StartScreen&)>& shown) {
    std::atomic<bool> finished{false};
    std::thread worker([&work, &finished] {
        work();
        finished.store(true, std::memory_order_release);
    });
    // Built and laid out while the main thread would only wait: the fonts and the style are
    // loaded then, so that showing it is quick once the reading proves long.
    StartScreen screen;
    screen.ensurePolished();
    screen.adjustSize();
    QEventLoop loop;
    auto show = [&] {
        if (finished.load(std::memory_order_acquire) || screen.isVisible()) {
            return;
        }
        screen.show();
        if (shown) {
            shown(screen);
        }
    };
    QTimer reveal;
    reveal.setSingleShot(true);
    QObject::connect(&reveal, &QTimer::timeout, &loop, show);
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load(std::memory_order_acquire)) {
            loop.quit();
            return;
        }
        if (line) {
            const QString text = line();
            screen.showLine(text);
            if (!text.isEmpty()) {
                show();  // a start that waits says why at once
            }
        }
        if (screen.isVisible()) {
            const double share = progress();
            screen.showProgress(share > 0 ? share : -1);
        }
    });
    reveal.start(showAfter);
    poll.start();
    if (!finished.load(std::memory_order_acquire)) {
        loop.exec();
    }
    worker.join();  // the hand-over: what `work` wrote is seen from here on
}

}  // namespace pelkor
