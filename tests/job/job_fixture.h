// job_fixture.h - A store with the real job runner on virtual time and a simulated machine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "app/store_fixture.h"
#include "job/live_job_runner.h"
#include "job/status_to_store.h"
#include "link/grbl_responder.h"
#include "link/simulator_transport.h"
#include "link/wifi_transport.h"
#include "model/text/json_record.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/steady_time.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor::test {

// Wall-clock time that moves with the simulated machine's steady time and with the executor's
// virtual time, and that a test may set back or forward as a clock synchronisation does.
class SteadyWallClock final : public Clock {
  public:
    SteadyWallClock(const SteadyTime& time, const Executor& executor, double startMs)
        : time_(time), executor_(executor), startMs_(startMs) {}
    double nowMs() const override { return startMs_ + stepMs_.load() + steadyMs(); }
    void step(double ms) { stepMs_ = stepMs_.load() + ms; }
    // The steady time under it, which no step moves.
    double steadyMs() const {
        return std::chrono::duration<double, std::milli>(time_.now()).count() +
               static_cast<double>(executor_.now().count());
    }

  private:
    const SteadyTime& time_;
    const Executor& executor_;
    double startMs_;
    std::atomic<double> stepMs_{0};
};

// Whether the console log holds `line`.
inline bool consoleHas(const AppState& state, std::string_view line) {
    return std::find(state.consoleLog.begin(), state.consoleLog.end(), line) !=
           state.consoleLog.end();
}

// G21, G90, a laser line, `moves` feed moves inside a 300 × 200 bed and M5.
inline std::vector<std::string> programOf(int moves) {
    std::vector<std::string> lines = {"G21", "G90", "M4 S0"};
    for (int i = 0; i < moves; ++i) {
        lines.push_back("G1 X" + std::to_string(i % 250) + " Y" + std::to_string(i % 150) +
                        " S500 F3000");
    }
    lines.emplace_back("M5");
    return lines;
}

// Makes the real runner and notes it in `made`.
inline std::function<std::unique_ptr<JobRunner>(AppStore&)> liveRunnerInto(LiveJobRunner*& made) {
    return [&made](AppStore& st) {
        auto runner = std::make_unique<LiveJobRunner>(st);
        made = runner.get();
        return runner;
    };
}

// The one project of a job test: "Coaster" on a 300 × 200 mm bed, holding `program` as
// imported G-code.
inline Project coasterProject(std::vector<std::string> program) {
    Project project;
    project.id = "proj_ABCDEF1234";
    project.name = "Coaster";
    project.bedW = 300;
    project.bedH = 200;
    project.importedGcode = std::move(program);
    return project;
}

// Makes `project` the store's only project, and the active one.
inline void installOnlyProject(AppStore& store, const Project& project) {
    store.editProjects([&project](ProjectList& list) {
        list.clear();
        list.push_back(std::make_shared<const Project>(project));
    });
    store.edit([&project](AppState& st) { st.activeProjectId = project.id; });
}

// A 40 × 40 mm rectangle to cut, its corner at `x`, `y`.
inline DesignElement rectAt(std::string id, double x, double y) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "rect";
    e.mode = "cut";
    e.x = x;
    e.y = y;
    e.w = 40;
    e.h = 40;
    return e;
}

class JobTest : public ::testing::Test {
  public:
    static constexpr double kStartMs = 1'700'000'000'000;

    JobTest() { setProcessClock(&clock); }
    ~JobTest() override {
        store.reset();
        executor.runReady();
        setProcessClock(nullptr);
    }

    // Opens the store with a connected simulator (unless `connected` is false) and one
    // project holding `program` as imported G-code.
    AppStore& open(std::vector<std::string> program = programOf(20)) {
        AppStoreServices s;
        s.designs = &designs;
        s.makeDeviceSession = [this](AppStore& st) -> std::unique_ptr<DeviceSession> {
            if (makeSession) {
                return makeSession(st);
            }
            auto made = std::make_unique<FakeDeviceSession>();
            session = made.get();
            session->installedLink = link;
            return made;
        };
        s.makeJobRunner = [this](AppStore& st) {
            LiveJobRunner::Hooks given = hooks;
            if (!given.steadyMs) {
                given.steadyMs = [this] { return clock.steadyMs(); };
            }
            if (hooksOfStore) {
                hooksOfStore(st, given);
            }
            auto made = std::make_unique<LiveJobRunner>(st, std::move(given));
            runner = made.get();
            return made;
        };
        s.keepAwake = keepAwake;
        s.dataDir = temp.path() / "data";
        s.beforeStateWrite = [this] { writes.step(); };
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        store->edit([](AppState& st) {
            st.settings.language = "en";
            st.settings.preferSdJob = false;
        });
        setProject(coasterProject(std::move(program)));
        store->device();  // made now so that tests can reach the session
        return *store;
    }

    void setProject(const Project& project) { installOnlyProject(*store, project); }

    // Runs the job task to its end (workers included). Virtual time stands still while the
    // program streams and then moves on in steps of `step` while its end is supervised.
    void finishJob(Millis step = Millis(200)) {
        for (int round = 0; round < 100000; ++round) {
            ASSERT_TRUE(executor.runUntil(
                [this] { return !runner->jobTaskRunning() || runner->supervising(); }));
            if (!runner->jobTaskRunning()) {
                settleSaves();
                return;
            }
            executor.advance(step);
        }
        FAIL() << "the job's supervision never ended";
    }
    // Lets the saves and file removals that left the main thread finish (a debounced save
    // waiting for its virtual time stays pending).
    void settleSaves() {
        executor.runReady();
        executor.runUntil([this] { return !store->savePending(); }, std::chrono::seconds(2));
        runner->waitForFileRemovals();
    }
    // Runs the job to its end, the machine reported running for a second after the last line,
    // then idle.
    void finishRunningThenIdle() {
        ASSERT_TRUE(executor.runUntil(
            [this] { return runner->supervising() || !runner->jobTaskRunning(); }));
        const double began = nowMs();
        while (runner->supervising() && nowMs() - began < 60000) {
            const bool running = nowMs() - began < 1000;
            store->edit([running](AppState& st) {
                st.device.state = running ? "Run" : "Idle";
                st.device.lastStatusAt = nowMs();
            });
            executor.advance(Millis(100));
        }
        finishJob();
    }
    void startAndFinish() {
        runner->start();
        finishJob();
    }

    // A Wi-Fi link to `responder`, connected, whose status reports reach the store's device
    // state on the main thread as the session would put them there.
    std::shared_ptr<WifiTransport> wifiTo(testing::GrblResponder& responder) {
        auto wifi =
            std::make_shared<WifiTransport>("127.0.0.1", responder.port(), std::chrono::seconds(2));
        reportStatusToStore(*wifi, executor.poster(), store);
        CancelToken token;
        wifi->connect(token);
        EXPECT_TRUE(responder.waitForClient());
        return wifi;
    }

    const AppState& state() const { return store->state(); }
    std::optional<AppState> storedState() const {
        std::optional<KvBytes> bytes = kv.getBytes(kAppStateKey);
        if (!bytes) {
            return std::nullopt;
        }
        return decodeJsonText<AppState>(std::string(bytes->begin(), bytes->end()));
    }
    std::filesystem::path jobFolder() const { return temp.path() / "data" / "gcode"; }

    ManualSteadyTime steady;
    VirtualExecutor executor;
    SteadyWallClock clock{steady, executor, kStartMs};
    TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
    FakeDesignLibrary designs;
    std::shared_ptr<SimulatorTransport> simulator = [this] {
        auto sim = std::make_shared<SimulatorTransport>(steady);
        sim->setConnected(true);
        return sim;
    }();
    std::shared_ptr<DeviceTransport> link = simulator;
    LiveJobRunner::Hooks hooks;
    // Makes the store's session in place of the fake one (`session` then stays null).
    std::function<std::unique_ptr<DeviceSession>(AppStore&)> makeSession;
    // Hooks that need the store, added to `hooks` when the runner is made.
    std::function<void(AppStore&, LiveJobRunner::Hooks&)> hooksOfStore;
    KeepAwake* keepAwake = nullptr;    // none: the store keeps nobody awake
    HeldStateWrites writes{executor};  // counts where the state is written
    std::unique_ptr<AppStore> store;
    LiveJobRunner* runner = nullptr;
    FakeDeviceSession* session = nullptr;
};

}  // namespace pelkor::test
