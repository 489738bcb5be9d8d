// quit_bench.cpp - Quitting with the 177 MB library, as the program ends: the main window shown
// over a store that read the library, then one way out (SIGTERM, SIGHUP, File › Quit, the
// window's close, a logout without leave to ask) run by the Qt event loop, and the window, the
// store and the key-value store let go in the order main() lets them go; and how long the window
// stays on screen after a quit with a change unsaved. Beside them, in the same run, the read of
// the library at start, which no way out touches.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/large_state.h"
#include "app/services/job_runner.h"
#include "app/services/template_design_library.h"
#include "app/services/unavailable_services.h"
#include "app/store/app_store.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/quit_on_signal.h"
#include "desktop/style/button_label_style.h"
#include "device/live_device_session.h"
#include "model/text/json_record.h"
#include "platform/key_value_store.h"
#include "platform/memory_tuning.h"
#include "platform/qt/qt_executor.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;

constexpr double kMegabyte = 1 << 20;

// 200 projects of 545 polylines of 40 points and a 300 KB picture each: 177 MB, written once.
struct LargeLibrary {
    LargeLibrary() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        AppState state = test::largeState(
            {.projects = 200, .polylines = 545, .points = 40, .pictureBytes = 300'000});
        state.onboardingDone = true;
        state.settings.language = "en";
        const std::string text = *encodeJsonText(state);
        bytes = text.size();
        KeyValueStore kv(folder / "store.sqlite3");
        kv.setBytes(kAppStateKey, KvBytes(text.begin(), text.end()));
        kv.setBytes(kAppStateKey + std::string(".pristine"), KvBytes(text.begin(), text.end()));
    }
    ~LargeLibrary() { std::filesystem::remove_all(folder); }
    // Every run starts from the library as written: a way out that saved leaves it as it was.
    void restore() const {
        KeyValueStore kv(folder / "store.sqlite3");
        std::optional<KvBytes> pristine = kv.getBytes(kAppStateKey + std::string(".pristine"));
        kv.setBytes(kAppStateKey, *pristine);
    }

    std::filesystem::path folder;
    std::size_t bytes = 0;
};

const LargeLibrary& library() {
    static const LargeLibrary made;
    return made;
}

// Runs the Qt event loop for `time`, as the program's would run.
void runLoopFor(std::chrono::milliseconds time) {
    QTimer::singleShot(time, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// What the store is made with, as main() makes it: the live device session, no machine.
AppStoreServices servicesWith(const TemplateDesignLibrary& designs) {
    AppStoreServices services;
    services.designs = &designs;
    services.makeDeviceSession = [](AppStore& s) {
        return std::make_unique<LiveDeviceSession>(s, DeviceLinkOptions{});
    };
    services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
    services.dataDir = library().folder;
    return services;
}

// The program as main() makes it, over the library.
struct Program {
    Program() {
        kv = std::make_unique<KeyValueStore>(library().folder / "store.sqlite3");
        AppStoreServices services = servicesWith(designs);
        store = std::make_unique<AppStore>(executor, *kv, services);
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1500, 1000);
        main->show();
        runLoopFor(300ms);
    }
    // A project other than the open one renamed, its save still waiting.
    void renameOne() {
        Project renamed = *store->projects()[7];
        renamed.name = "Renamed before quitting";
        store->updateProject(std::move(renamed));
    }
    // What main() lets go once its loop ended, in its order.
    void end() {
        app.reset();
        store.reset();
        kv.reset();
    }

    QtExecutor executor;
    TemplateDesignLibrary designs;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

// A quit that never comes ends the loop after `limit`, and the run fails.
class HangGuard {
  public:
    explicit HangGuard(std::chrono::seconds limit) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            hung_ = true;
            QCoreApplication::exit(1);
        });
        timer_.start(limit);
    }
    void stop() { timer_.stop(); }
    bool hung() const { return hung_; }

  private:
    QTimer timer_;
    bool hung_ = false;
};

enum class Way { Sigterm, Sighup, Menu, WindowClose, Logout };

// The second argument: 0, nothing unsaved; 1, a project other than the open one renamed just
// before, its save still waiting (the quit writes the whole state then).
void quit(benchmark::State& state, Way way) {
    keepFreedMemory();  // the allocator as the program sets it
    quitOnTerminationSignals();
    const bool unsaved = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (unsaved) {
            library().restore();
        }
        Program program;
        if (unsaved) {
            program.renameOne();
        }
        HangGuard guard(60s);
        state.ResumeTiming();
        switch (way) {
            case Way::Sigterm:
                ::kill(::getpid(), SIGTERM);
                break;
            case Way::Sighup:
                ::kill(::getpid(), SIGHUP);
                break;
            case Way::Menu:
                QTimer::singleShot(0, [&program] { program.app->file().quitApp(); });
                break;
            case Way::WindowClose:
                QTimer::singleShot(0, [&program] { program.main->close(); });
                break;
            case Way::Logout:
                // The session manager's question, then the end it sends.
                QTimer::singleShot(0, [&program] {
                    if (program.app->mayEndSession(false)) {
                        QCoreApplication::exit(0);
                    }
                });
                break;
        }
        QApplication::exec();
        guard.stop();
        program.end();
        if (guard.hung()) {
            state.SkipWithError("the program did not end");
            return;
        }
    }
    state.counters["state_MB"] = static_cast<double>(library().bytes) / kMegabyte;
}

void BM_QuitOnSigterm(benchmark::State& state) {
    quit(state, Way::Sigterm);
}
BENCHMARK(BM_QuitOnSigterm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuitOnSighup(benchmark::State& state) {
    quit(state, Way::Sighup);
}
BENCHMARK(BM_QuitOnSighup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuitFromMenu(benchmark::State& state) {
    quit(state, Way::Menu);
}
BENCHMARK(BM_QuitFromMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuitByClosingTheWindow(benchmark::State& state) {
    quit(state, Way::WindowClose);
}
BENCHMARK(BM_QuitByClosingTheWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuitOnLogout(benchmark::State& state) {
    quit(state, Way::Logout);
}
BENCHMARK(BM_QuitOnLogout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Tells when the window it watches goes from the screen.
class HideWatch final : public QObject {
  public:
    explicit HideWatch(std::function<void()> hidden) : hidden_(std::move(hidden)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            hidden_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> hidden_;
};

// File › Quit with one unsaved change (a project other than the open one renamed, its save still
// waiting): how long the window stays on screen after the request (`shown_ms`), the longest the
// event loop did not answer until it went (`longest_item_ms`, measured between the turns of a
// timer that fires on every turn), and how long until the program could end (`ended_ms`, the
// state then on disk). Each the most of the iterations.
void BM_QuitWindowShownAfterRequest(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration span) {
        return std::chrono::duration<double, std::milli>(span).count();
    };
    keepFreedMemory();
    double shownMs = 0;
    double longestMs = 0;
    double endedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        library().restore();
        Program program;
        program.renameOne();
        HangGuard guard(120s);
        Clock::time_point asked;
        Clock::time_point last;
        std::optional<Clock::time_point> hidden;
        double longest = 0;
        HideWatch watch([&] {
            if (!hidden) {
                hidden = Clock::now();
                longest = std::max(longest, ms(*hidden - last));
            }
        });
        program.main->installEventFilter(&watch);
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            if (!hidden) {
                longest = std::max(longest, ms(now - last));
            }
            last = now;
        });
        state.ResumeTiming();
        QTimer::singleShot(0, [&] {
            asked = Clock::now();
            last = asked;
            beat.start();
            program.app->file().quitApp();
        });
        QApplication::exec();
        const Clock::time_point ended = Clock::now();
        beat.stop();
        guard.stop();
        state.PauseTiming();
        program.end();
        state.ResumeTiming();
        if (guard.hung() || !hidden) {
            state.SkipWithError("the program did not end");
            return;
        }
        shownMs = std::max(shownMs, ms(*hidden - asked));
        longestMs = std::max(longestMs, longest);
        endedMs = std::max(endedMs, ms(ended - asked));
    }
    state.counters["shown_ms"] = shownMs;
    state.counters["longest_item_ms"] = longestMs;
    state.counters["ended_ms"] = endedMs;
    state.counters["state_MB"] = static_cast<double>(library().bytes) / kMegabyte;
}
BENCHMARK(BM_QuitWindowShownAfterRequest)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference in the same run: the store's read of the library, as the start makes it.
void BM_ReadLibraryAtStart(benchmark::State& state) {
    for (auto _ : state) {
        {
            QtExecutor executor;
            TemplateDesignLibrary designs;
            KeyValueStore kv(library().folder / "store.sqlite3");
            AppStore store(executor, kv, servicesWith(designs));
            benchmark::DoNotOptimize(store.projects().size());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadLibraryAtStart)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
