// job_bench.cpp - A 300,000-line job streamed to a GRBL machine on loopback TCP: the main
// thread's time per acknowledged line, how soon Stop's reset byte reaches the machine, and the
// longest single piece of work the main thread does from the start to the end of a job, also
// with the device session polling the machine while the state is saved.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/store_fixture.h"
#include "device/live_device_session.h"
#include "job/live_job_runner.h"
#include "job/resume_preamble.h"
#include "job/status_to_store.h"
#include "link/grbl_responder.h"
#include "link/wifi_transport.h"
#include "platform/clock.h"
#include "platform/temp_dir.h"
#include "timed_executor.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using bench::mainThreadCpuUs;
using bench::TimedExecutor;

const int kLines = getenv("BENCH_LINES") ? atoi(getenv("BENCH_LINES")) : 300000;

// An imported program of short raster moves: the store's saves carry it whole.
std::vector<std::string> rasterProgram(int lines) {
    std::vector<std::string> program = {"G21", "G90", "M4 S0"};
    for (int i = 3; i < lines - 1; ++i) {
        program.push_back("G1 X" + std::to_string(i % 200) + ".5 Y" + std::to_string(i / 2000) +
                          " S" + std::to_string(i % 1000));
    }
    program.emplace_back("M5");
    return program;
}

// The device session the job runs under: a stand-in handing the runner a link made here, or the
// program's own session connected over Wi-Fi, whose heartbeat polls the machine each second
// while no job owns the link.
enum class Session { Fake, Live };

// The store, the real job runner and a Wi-Fi link to the responder; virtual time follows the
// real time the stream takes, so the runner's watchers tick as they would. The machine reports
// Run until it has every line, and Idle once it has run them.
struct StreamingJob {
    explicit StreamingJob(Session kind = Session::Fake) : responder(false) {
        responder.onLine([this](const std::string& line) {
            if (line == "[ESP210]") {
                return std::string("No SD card [SD Free: 0 B]\r\n");
            }
            ++received;
            return std::string("ok\r\n");
        });
        responder.onRealtime([this](char byte) {
            if (byte == '\x18' && !resetAt.load().time_since_epoch().count()) {
                resetAt = SteadyClock::now();
            }
            if (byte != '?') {
                return std::string();
            }
            ++polls;
            const bool running = received.load() < expected.load() || ++reportsAfterEnd <= 2;
            return running ? std::string("<Run|MPos:0,0,0|FS:3000,500>\r\n")
                           : std::string("<Idle|MPos:0,0,0|FS:0,0>\r\n");
        });
        if (kind == Session::Fake) {
            link = connectedLink();
        }

        AppStoreServices services;
        services.designs = &designs;
        services.makeDeviceSession = [this, kind](AppStore& st) -> std::unique_ptr<DeviceSession> {
            if (kind == Session::Live) {
                return std::make_unique<LiveDeviceSession>(st, DeviceLinkOptions{});
            }
            auto made = std::make_unique<test::FakeDeviceSession>();
            made->installedLink = link;
            session = made.get();
            return made;
        };
        services.makeJobRunner = [this](AppStore& st) {
            auto made = std::make_unique<LiveJobRunner>(st);
            runner = made.get();
            return made;
        };
        services.dataDir = temp.path() / "data";
        store = std::make_unique<AppStore>(timed, kv, std::move(services));
        store->edit([](AppState& st) { st.settings.preferSdJob = false; });
        Project project;
        project.id = "proj_BENCH00001";
        project.name = "Raster";
        project.bedW = 300;
        project.bedH = 200;
        project.importedGcode = rasterProgram(kLines);
        store->editProjects([&project](ProjectList& list) {
            list.push_back(std::make_shared<const Project>(std::move(project)));
        });
        store->edit([](AppState& st) { st.activeProjectId = "proj_BENCH00001"; });
        store->device();
        if (kind == Session::Live) {
            connectSession();
        }
    }
    ~StreamingJob() {
        if (runner->jobTaskRunning()) {
            runner->requestStop();
        }
        runFor([this] { return !runner->jobTaskRunning(); }, 60s);
        store.reset();
        executor.runReady();
    }

    // A new Wi-Fi link to the responder. Status reports reach the store's device state as the
    // session would put them there; without them the runner's watch would take the machine for
    // silent.
    std::shared_ptr<WifiTransport> connectedLink() {
        auto made = std::make_shared<WifiTransport>("127.0.0.1", responder.port(), 2s);
        test::reportStatusToStore(*made, timed.poster(), store);
        CancelToken token;
        made->connect(token);
        responder.waitForClient();
        return made;
    }

    // The program's session connects to the responder as the user's Connect does.
    void connectSession() {
        std::optional<bool> connected;
        store->device().connectWifi(
            "127.0.0.1", responder.port(), "ap",
            [&connected](bool ok, const std::optional<std::string>&) { connected = ok; });
        if (!runFor([&connected] { return connected.has_value(); }, 60s) || !*connected) {
            throw std::runtime_error("the device session did not connect");
        }
    }

    // Runs the executor, moving virtual time with real time, until `done` holds.
    bool runFor(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto end = SteadyClock::now() + limit;
        while (SteadyClock::now() < end) {
            if (executor.runUntil(done, 20ms)) {
                return true;
            }
            executor.advance(20ms);
        }
        return false;
    }

    pelkor::testing::GrblResponder responder;
    std::atomic<SteadyClock::time_point> resetAt{};
    std::atomic<int> received{0};
    std::atomic<int> expected{kLines};  // lines the machine gets while it reports Run
    std::atomic<int> reportsAfterEnd{0};
    std::atomic<int> polls{0};  // status queries the machine had
    std::shared_ptr<WifiTransport> link;
    VirtualExecutor executor;
    TimedExecutor timed{executor};
    test::TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
    test::FakeDesignLibrary designs;
    std::unique_ptr<AppStore> store;
    LiveJobRunner* runner = nullptr;
    test::FakeDeviceSession* session = nullptr;
};

// From the first line out to the last acknowledged: the main thread's CPU time over the lines.
void BM_StreamMainThreadPerLine(benchmark::State& state) {
    for (auto _ : state) {
        StreamingJob job;
        job.runner->start();
        if (!job.runFor([&job] { return job.store->jobStreaming(); }, 300s)) {
            state.SkipWithError("the job never began to stream");
            break;
        }
        const double cpuBefore = mainThreadCpuUs();
        const auto wallBefore = SteadyClock::now();
        job.runFor(
            [&job] { return job.runner->streamSent() >= kLines || !job.store->jobStreaming(); },
            600s);
        const bool streamed = job.runner->streamSent() >= kLines;
        const double cpuUs = mainThreadCpuUs() - cpuBefore;
        const double wallS = std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
        if (!streamed) {
            state.SkipWithError("the job did not stream to its end");
            break;
        }
        state.counters["main_us_per_line"] = cpuUs / kLines;
        state.counters["lines_per_s"] = kLines / wallS;
    }
}
BENCHMARK(BM_StreamMainThreadPerLine)->Iterations(1)->Unit(benchmark::kSecond);

// Stop pressed on the running job, until the machine has the reset byte: 20 jobs, each
// stopped once it has streamed a few thousand lines more than the one before.
void BM_StopLatency(benchmark::State& state) {
    constexpr int kStops = 20;
    for (auto _ : state) {
        std::vector<double> stops;
        for (int i = 0; i < kStops; ++i) {
            StreamingJob job;
            job.runner->start();
            const std::int64_t at = std::min<std::int64_t>(5000 + 2000 * i, kLines / 2);
            if (!job.runFor(
                    [&job, at] {
                        return job.runner->streamSent() >= at || !job.runner->jobTaskRunning();
                    },
                    600s) ||
                !job.store->jobStreaming()) {
                state.SkipWithError("the job did not stream");
                return;
            }
            const auto pressed = SteadyClock::now();
            job.runner->requestStop();
            const bool reset = job.runFor(
                [&job] { return job.resetAt.load().time_since_epoch().count() != 0; }, 30s);
            if (!reset) {
                state.SkipWithError("no reset byte reached the machine");
                return;
            }
            stops.push_back(
                std::chrono::duration<double, std::milli>(job.resetAt.load() - pressed).count());
        }
        std::sort(stops.begin(), stops.end());
        state.counters["p50_ms"] = stops[stops.size() / 2];
        state.counters["p100_ms"] = stops.back();
    }
}
BENCHMARK(BM_StopLatency)->Iterations(1)->Unit(benchmark::kSecond);

// The longest single piece of main-thread work from Start to the job's end: /0 runs the whole
// job to "done" (start, checks, checkpoint, stream, supervision, history), /1 stops it half-way.
void BM_LongestMainThreadItem(benchmark::State& state) {
    const bool stopHalfWay = state.range(0) == 1;
    for (auto _ : state) {
        StreamingJob job;
        job.timed.resetLongest();
        job.runner->start();
        if (stopHalfWay) {
            if (!job.runFor(
                    [&job] {
                        return job.runner->streamSent() >= kLines / 2 ||
                               !job.runner->jobTaskRunning();
                    },
                    600s)) {
                state.SkipWithError("the job did not stream half of its lines");
                return;
            }
            job.runner->requestStop();
        }
        const bool ended = job.runFor(
            [&job] {
                return !job.runner->jobTaskRunning() && !job.store->jobPreparing() &&
                       !job.store->savePending();
            },
            900s);
        const std::optional<JobState>& record = job.store->state().job;
        if (!ended || !record || record->status != (stopHalfWay ? "error" : "done")) {
            state.SkipWithError("the job did not end as it should");
            return;
        }
        state.counters["longest_ms"] = job.timed.longestMs();
    }
}
BENCHMARK(BM_LongestMainThreadItem)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// The longest single piece of main-thread work of a resume: the job is dropped by the machine
// half-way, the link comes back, and Resume runs it from its checkpoint to "done" (the program
// read back, the bed check, the lines that restore the machine's state, the stream, the
// supervision). Resume's own call is timed too.
void BM_ResumeLongestMainThreadItem(benchmark::State& state) {
    for (auto _ : state) {
        StreamingJob job;
        job.runner->start();
        if (!job.runFor([&job] { return job.runner->streamSent() >= kLines / 2; }, 600s)) {
            state.SkipWithError("the job did not stream half of its lines");
            return;
        }
        job.responder.dropClient();
        const bool interrupted = job.runFor(
            [&job] { return !job.runner->jobTaskRunning() && !job.store->savePending(); }, 120s);
        const std::optional<JobCheckpoint>& checkpoint = job.store->state().jobCheckpoint;
        if (!interrupted || !checkpoint || !job.runner->canResume()) {
            state.SkipWithError("the dropped job left no checkpoint to resume");
            return;
        }
        const std::int64_t from = checkpoint->sent;
        job.received = 0;
        job.reportsAfterEnd = 0;
        // The lines that restore the machine's state come first.
        const std::shared_ptr<const std::vector<std::string>>& program = job.runner->liveLines();
        job.expected = static_cast<int>(resumePreamble(modalStateAt(*program, from)).size() +
                                        program->size() - static_cast<std::size_t>(from));
        job.link = job.connectedLink();
        job.session->installedLink = job.link;

        job.timed.resetLongest();
        const auto pressed = SteadyClock::now();
        job.runner->resumeInterrupted();
        const double callMs =
            std::chrono::duration<double, std::milli>(SteadyClock::now() - pressed).count();
        const bool ended = job.runFor(
            [&job] {
                return !job.runner->jobTaskRunning() && !job.store->jobStreaming() &&
                       !job.store->savePending();
            },
            900s);
        const std::optional<JobState>& record = job.store->state().job;
        if (!ended || !record || record->status != "done") {
            state.SkipWithError("the resumed job did not end as it should");
            return;
        }
        state.counters["longest_ms"] = std::max(job.timed.longestMs(), callMs);
        state.counters["resume_call_ms"] = callMs;
        state.counters["from_line"] = static_cast<double>(from);
    }
}
BENCHMARK(BM_ResumeLongestMainThreadItem)->Iterations(1)->Unit(benchmark::kSecond);

// Asks for a background save of the state every 50 ms while it lives: the saves of the whole
// state, which carries the job's program, follow one another without a pause, as the job's own
// checkpoint and progress saves come when the disk is slow.
class KeepSaving {
  public:
    explicit KeepSaving(StreamingJob& job) : job_(job) { ask(); }
    ~KeepSaving() { timer_.cancel(); }
    KeepSaving(const KeepSaving&) = delete;
    KeepSaving& operator=(const KeepSaving&) = delete;

  private:
    void ask() {
        job_.store->persistInBackground();
        timer_ = job_.timed.after(Millis{50}, [this] { ask(); });
    }
    StreamingJob& job_;
    TimerHandle timer_;
};

// The median and the largest of some figures.
void countSpread(benchmark::State& state, const std::string& name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    state.counters[name + "_p50_ms"] = values[values.size() / 2];
    state.counters[name + "_max_ms"] = values.back();
}

// The longest single piece of main-thread work while a job starts (Start pressed until its
// first line is out) and while it stops (Stop pressed until the machine has been polled by
// the heartbeat that comes back after the stop, three times), with the program's device session
// connected and the whole state saved in the background throughout: the heartbeat reads the
// machine's profile from the settings on the main thread each second. Sixteen jobs, stopped after
// 5,000 lines.
void BM_LongestItemWhileSaving(benchmark::State& state) {
    constexpr int kRounds = 16;
    for (auto _ : state) {
        std::vector<double> starts;
        std::vector<double> stops;
        double startCpu = 0;
        double stopCpu = 0;
        for (int round = 0; round < kRounds; ++round) {
            StreamingJob job(Session::Live);
            KeepSaving saving(job);
            job.timed.resetLongest();
            job.runner->start();
            if (!job.runFor([&job] { return job.runner->streamSent() > 0; }, 300s)) {
                state.SkipWithError("the job never began to stream");
                return;
            }
            starts.push_back(job.timed.longestMs());
            startCpu = std::max(startCpu, job.timed.mostCpuMs());
            if (!job.runFor([&job] { return job.runner->streamSent() >= 5000; }, 300s)) {
                state.SkipWithError("the job did not stream");
                return;
            }
            job.timed.resetLongest();
            job.runner->requestStop();
            if (!job.runFor([&job] { return !job.runner->jobTaskRunning(); }, 120s)) {
                state.SkipWithError("the job did not stop");
                return;
            }
            const int polled = job.polls.load();
            if (!job.runFor([&job, polled] { return job.polls.load() >= polled + 3; }, 60s)) {
                state.SkipWithError("the heartbeat did not come back after the stop");
                return;
            }
            stops.push_back(job.timed.longestMs());
            stopCpu = std::max(stopCpu, job.timed.mostCpuMs());
        }
        countSpread(state, "start", starts);
        countSpread(state, "stop", stops);
        state.counters["start_max_cpu_ms"] = startCpu;
        state.counters["stop_max_cpu_ms"] = stopCpu;
    }
}
BENCHMARK(BM_LongestItemWhileSaving)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
