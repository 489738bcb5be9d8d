// job_sd_route_test.cpp - The SD-card route of a job on scripted machines of both boards: the
// file uploaded, checked and started on the card, and every way back to streaming.
#include <gtest/gtest.h>

#include <algorithm>

#include "held_link.h"
#include "job/scripted_transport.h"
#include "job_fixture.h"
#include "link/line_text.h"
#include "platform/thread_starts.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedTransport;

// A machine with a card, as far as the card route asks it; faults are switched on per test.
// Touched only by the link's thread while a job runs, and by the test once it has ended.
struct CardMachine {
    bool marlin = true;
    bool card = true;
    std::string freeText;  // the access-point listing's free space, "" for none
    int rejectLine = 0;    // the data line (from 1) the card does not write
    bool rejectStarts = false;
    bool startLinkFails = false;
    int listingsBeforeFailure = -1;  // listings answered before the link fails them
    bool listsFiles = true;          // false: the listing never names a file
    bool cutsLaterListings = false;  // listings after the first lack their closing line

    std::string writing;
    std::vector<std::string> files;
    std::vector<std::string> written;
    int listings = 0;

    std::string answer(const ScriptedTransport::Call& call) {
        const std::string& cmd = call.command;
        if (cmd == "M20" || cmd == "[ESP210]") {
            if (listingsBeforeFailure >= 0 && listings >= listingsBeforeFailure) {
                throw Error(-1, "Connection lost");
            }
            ++listings;
            std::string text = listing();
            if (cutsLaterListings && listings > 1) {
                text = text.substr(0, text.find(marlin ? "End file list" : "[SD Free:"));
            }
            return text;
        }
        if (cmd.starts_with("M28 ")) {
            writing = cmd.substr(4);
            written.clear();
            return card ? "Writing to file: " + writing + "\nok" : "echo:No SD card\nok";
        }
        if (cmd == "M29") {
            if (!writing.empty()) {
                files.push_back(writing);
                writing.clear();
            }
            return "Done saving file.\nok";
        }
        if (!writing.empty()) {
            written.push_back(cmd);
            return static_cast<int>(written.size()) == rejectLine ? "error: write failed" : "ok";
        }
        const bool start = cmd.starts_with("M23 ") || cmd == "M24" || cmd.starts_with("[ESP220]") ||
                           cmd.starts_with("$SD/Run=");
        if (start && startLinkFails) {
            throw Error(-1, "Connection lost");
        }
        if (start && rejectStarts) {
            return "Error: command not found";
        }
        if (cmd.starts_with("M23 ")) {
            return "File opened: " + cmd.substr(4) + " Size: 1234\nFile selected\nok";
        }
        return "ok";
    }

    std::string listing() const {
        if (!card) {
            return marlin ? "echo:No SD card\nok" : "No SD card";
        }
        std::string text;
        if (marlin) {
            text = "Begin file list\n";
            for (const std::string& file : listsFiles ? files : std::vector<std::string>()) {
                text += file + " 1234\n";
            }
            return text + "End file list\nok";
        }
        for (const std::string& file : listsFiles ? files : std::vector<std::string>()) {
            text += "[FILE:" + file + "|1234]\n";
        }
        return text + "[SD Free:" + (freeText.empty() ? std::string("1.5 GB") : freeText) + "]";
    }
};

bool consoleHasPrefix(const AppState& state, std::string_view prefix) {
    return std::ranges::any_of(
        state.consoleLog, [prefix](const std::string& line) { return line.starts_with(prefix); });
}

class SdRouteTest : public JobTest {
  protected:
    // 24 lines: the program of 20 moves.
    void openOn(bool marlin, int moves = 20) {
        machine.marlin = marlin;
        scripted->respond(
            [this](const ScriptedTransport::Call& call) { return machine.answer(call); });
        link = scripted;
        open(programOf(moves));
        store->edit([marlin](AppState& s) {
            s.settings.mainboard = marlin ? "Marlin" : "esp";
            s.settings.preferSdJob = true;
        });
        // Each phase as the store announces it: a look between steps misses one that a slower
        // run passes within a single turn.
        phaseWatch = store->changed().connect([this](StoreChange change) {
            if (touches(change, StoreChange::SdUpload)) {
                notePhase();
            }
        });
    }

    // Runs the job task to its end, noting each upload phase as it shows; virtual time moves
    // only while the task waits for it.
    void drive(const std::function<bool()>& stopEarly = {}) {
        for (int round = 0; round < 20000; ++round) {
            const bool settled = executor.runUntil(
                [this, &stopEarly] {
                    notePhase();
                    return !runner->jobTaskRunning() || runner->supervising() ||
                           (stopEarly && stopEarly());
                },
                100ms);
            if (stopEarly && stopEarly()) {
                return;
            }
            if (settled && !runner->jobTaskRunning()) {
                executor.runReady();
                notePhase();
                return;
            }
            executor.advance(500ms);
        }
        FAIL() << "the job never ended";
    }
    void notePhase() {
        const std::string& phase = store->sdUpload().phase;
        if (phases.empty() || phases.back() != phase) {
            phases.push_back(phase);
        }
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const ScriptedTransport::Call& call : scripted->calls()) {
            out.push_back(call.command);
        }
        return out;
    }
    std::size_t countOf(std::string_view command) const {
        const auto all = commands();
        return static_cast<std::size_t>(std::ranges::count(all, command));
    }
    bool sentAnyStartingWith(std::string_view prefix) const {
        const auto all = commands();
        return std::ranges::any_of(
            all, [prefix](const std::string& c) { return c.starts_with(prefix); });
    }
    // The program went over the link line by line instead.
    void expectStreamed() {
        ASSERT_TRUE(state().job);
        EXPECT_EQ(state().job->transport, "usb-serial");
        EXPECT_TRUE(consoleHas(state(), "> start job 24 lines (stream)"));
    }

    // A status reply one heartbeat after the last, as the session hands it on.
    void poll(const std::string& reply) {
        executor.advance(1s);
        runner->onMachineStatus(reply);
    }
    std::string idleReply() const {
        return machine.marlin ? "M997 IDLE" : "<Idle|MPos:0.000,0.000,0.000|FS:0,0>";
    }
    std::string runReply() const {
        return machine.marlin ? "M997 PRINTING" : "<Run|MPos:1.000,2.000,0.000|FS:3000,500>";
    }

    CardMachine machine;
    std::shared_ptr<ScriptedTransport> scripted = std::make_shared<ScriptedTransport>("usb-serial");
    std::vector<std::string> phases;
    Connection phaseWatch;
};

class SdRouteBoardTest : public SdRouteTest, public ::testing::WithParamInterface<bool> {};

bool inOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    auto at = seen.begin();
    for (const std::string& phase : wanted) {
        at = std::find(at, seen.end(), phase);
        if (at == seen.end()) {
            return false;
        }
    }
    return true;
}

TEST_P(SdRouteBoardTest, AJobIsUploadedCheckedAndStartedOnTheCard) {
    const bool marlin = GetParam();
    openOn(marlin);
    runner->start();
    drive();

    ASSERT_EQ(machine.files.size(), 1u);
    const std::string name = machine.files.front();
    EXPECT_TRUE(name.starts_with("Coaster_") && name.ends_with(".nc")) << name;
    EXPECT_EQ(machine.written, programOf(20));

    const std::vector<std::string> expected = {
        marlin ? "> SD probe: SD present \u00b7 need 8 KB"
               : "> SD probe: SD present \u00b7 free 1.50 GB \u00b7 need 8 KB",
        "> M28/M29 " + name + " (24 lines)",
        "> verifying SD file " + name + "\u2026",
        "> SD verify ok: " + name + " found \u00b7 24 lines local",
        marlin ? "> M23 " + name + " / M24" : "> [ESP220]/" + name,
        "> job on SD: " + name + " \u00b7 24 lines",
    };
    for (const std::string& line : expected) {
        EXPECT_TRUE(consoleHas(state(), line)) << line << "\n"
                                               << ::testing::PrintToString(state().consoleLog);
    }
    EXPECT_TRUE(consoleHasPrefix(state(), "> SD upload " + name + " (24 lines \u00b7 est "));
    EXPECT_TRUE(consoleHasPrefix(state(), "> SD job start ok \u00b7 est "));
    EXPECT_EQ(countOf(marlin ? "M24" : "[ESP220]/" + name), 1u);
    EXPECT_FALSE(sentAnyStartingWith("$SD/Run="));

    EXPECT_TRUE(inOrder(phases, {"reading", "uploading", "closing", "done"}))
        << ::testing::PrintToString(phases);
    EXPECT_EQ(store->sdUpload().percent, 100);
    EXPECT_EQ(store->sdUpload().fileName, name);
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(store->jobPrepareProgress(), 1.0);
    EXPECT_FALSE(store->jobStreaming());
    EXPECT_FALSE(runner->sdUploading());

    ASSERT_TRUE(state().job);
    EXPECT_EQ(state().job->status, "running");
    EXPECT_EQ(state().job->transport, "usb-serial+sd");
    EXPECT_EQ(state().job->total, 24);
    EXPECT_FALSE(runner->machineJobSeenMotion());
    EXPECT_EQ(session->sdPresent, std::optional<bool>(true));
    ASSERT_FALSE(state().settings.sdFiles.empty());
    EXPECT_EQ(state().settings.sdFiles.front(), name);
    EXPECT_GE(session->heartbeatRestarts, 1);

    executor.advance(2200ms);
    EXPECT_EQ(store->sdUpload(), SdUploadState{});
}

// A short job whose board opens the file later than the idle wait: its estimate is long past,
// but only the machine's word tells that the file ran. The job ends unconfirmed and keeps the
// machine, a Start meanwhile is refused, and the file's own run brings the job back to its end.
TEST_P(SdRouteBoardTest, AShortJobWhoseFileStartsLateIsNotRecordedDoneBeforeItRuns) {
    const bool marlin = GetParam();
    openOn(marlin);
    runner->start();
    drive();
    ASSERT_TRUE(state().job);
    ASSERT_EQ(state().job->status, "running");
    ASSERT_GT(store->jobEstimateMs(), 0);
    ASSERT_LT(store->jobEstimateMs(), 19'000);
    const std::string name = machine.files.front();
    for (int i = 0; i < 20; ++i) {
        poll(idleReply());
    }
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "uncertain");
    EXPECT_TRUE(state().jobHistory.empty());
    EXPECT_FALSE(consoleHas(state(), "> job finished (machine idle past the job's estimate)"));
    EXPECT_EQ(store->machine().holder(), MachineUse::Job);

    poll(idleReply());
    const std::size_t calls = scripted->calls().size();
    runner->start();
    EXPECT_EQ(store->flash(), "Job already running");
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(scripted->calls().size(), calls);

    // 25 s after the start command the board runs the file, then falls idle at its end.
    for (int i = 0; i < 3; ++i) {
        poll(idleReply());
    }
    poll(marlin ? runReply() : "<Run|MPos:1.000,2.000,0.000|FS:3000,500|SD:40.0," + name + ">");
    EXPECT_EQ(state().job->status, "running");
    EXPECT_EQ(store->machine().holder(), MachineUse::Job);
    poll(idleReply());
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().jobHistory.size(), 1u);
    EXPECT_TRUE(consoleHas(state(), "> job finished (machine idle)"));
}

// The upload's lines and a Stop's machine commands start on threads made before they were
// needed: the main thread starts none.
TEST_P(SdRouteBoardTest, TheUploadAndAStopStartNoThreadOnTheMainThread) {
    openOn(GetParam());
    const std::size_t started = threadsStartedHere();
    runner->start();
    drive();
    ASSERT_EQ(machine.files.size(), 1u);
    ASSERT_EQ(state().job->status, "running");
    runner->requestStop();
    ASSERT_TRUE(executor.runUntil([this] { return !runner->stopping(); }));
    EXPECT_EQ(state().job->error, "stopped");
    EXPECT_EQ(threadsStartedHere(), started);
}

// A clock set back or forward by an hour while the card job waits for its file: the idle wait
// and the window after it run on steady time.
class SdRouteClockStepTest : public SdRouteTest, public ::testing::WithParamInterface<double> {};

TEST_P(SdRouteClockStepTest, AClockSetDuringACardJobChangesNeitherItsEndNorTheHolder) {
    openOn(false);
    runner->start();
    drive();
    ASSERT_EQ(state().job->status, "running");
    clock.step(GetParam());
    for (int i = 0; i < 19; ++i) {
        poll(idleReply());
        ASSERT_EQ(state().job->status, "running") << i;
    }
    poll(idleReply());
    EXPECT_EQ(state().job->error, "uncertain");
    const Millis endedAt = executor.now();
    while (executor.now() - endedAt < LiveJobRunner::kCardStartWindow - 1s) {
        ASSERT_EQ(store->machine().holder(), MachineUse::Job);
        poll(idleReply());
    }
    executor.advance(2s);
    EXPECT_EQ(store->machine().holder(), std::nullopt);
    runner->start();
    EXPECT_TRUE(store->jobPreparing());
}

INSTANTIATE_TEST_SUITE_P(Steps, SdRouteClockStepTest, ::testing::Values(-3.6e6, 3.6e6),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param < 0 ? "HourBack" : "HourForward";
                         });

// The phone editor's Start goes through its safety countdown straight to the runner: while the
// card runs the job, that Start is refused and nothing reaches the machine.
TEST_P(SdRouteBoardTest, AStartWhileTheCardRunsAJobIsRefusedAndUploadsNothing) {
    openOn(GetParam());
    runner->start();
    drive();
    ASSERT_TRUE(state().job);
    ASSERT_EQ(state().job->status, "running");
    const std::size_t calls = scripted->calls().size();
    store->setFlash(std::nullopt);
    runner->start();
    EXPECT_EQ(store->flash(), "Job already running");
    EXPECT_FALSE(store->jobPreparing());
    drive();
    EXPECT_EQ(scripted->calls().size(), calls);
    EXPECT_EQ(machine.files.size(), 1u);
    EXPECT_EQ(state().job->status, "running");
}

// Idle with no sign of the file and within the job's time: the end is not confirmed.
TEST_P(SdRouteBoardTest, AMachineIdleWithinItsJobsTimeEndsUnconfirmed) {
    const bool marlin = GetParam();
    openOn(marlin);
    // A feed held at 1 % gives the job a hundred times its estimate.
    store->edit([](AppState& s) { s.device.ovFeed = 1; });
    runner->start();
    drive();
    ASSERT_EQ(state().job->status, "running");
    ASSERT_GT(store->jobEstimateMs() * 100, 30'000);
    for (int i = 0; i < 19; ++i) {
        poll(idleReply());
    }
    EXPECT_EQ(state().job->status, "running");
    poll(idleReply());
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "uncertain");
    EXPECT_TRUE(state().jobHistory.empty());
    EXPECT_TRUE(consoleHas(state(), "! job not confirmed finished"));
    EXPECT_TRUE(consoleHas(state(), "! machine idle, never seen running"));
    EXPECT_EQ(store->flash(),
              "The machine may still be cutting. Look at the laser and do not open the lid.");
}

// A machine whose file opens some polls after the start: the job runs until the machine has
// run it and fallen idle. One job after another on the same card.
TEST_P(SdRouteBoardTest, AMachineIdleForSomePollsBeforeItRunsIsFollowedToItsOwnEnd) {
    const bool marlin = GetParam();
    openOn(marlin);
    for (int idlePolls : {4, 6, 10}) {
        SCOPED_TRACE(idlePolls);
        runner->start();
        drive();
        ASSERT_TRUE(state().job);
        ASSERT_EQ(state().job->status, "running");
        const std::size_t listed = state().jobHistory.size();
        for (int i = 0; i < idlePolls; ++i) {
            poll(idleReply());
        }
        EXPECT_EQ(state().job->status, "running");
        poll(runReply());
        poll(runReply());
        EXPECT_EQ(state().job->status, "running");
        EXPECT_EQ(state().jobHistory.size(), listed);
        poll(idleReply());
        EXPECT_EQ(state().job->status, "done");
        EXPECT_EQ(state().consoleLog.front(), "> job finished (machine idle)");
        EXPECT_EQ(state().jobHistory.size(), listed + 1);
    }
    EXPECT_EQ(machine.files.size(), 3u);
}

// A machine that runs the file after the runner ended the job gets the job back, told, until
// it ends; it keeps the one history entry. Until then the card may still start its file, so no
// frame takes the machine. A bare run word after a confirmed end is the user's own (a frame, a
// macro) on a board that reports no card progress.
TEST_P(SdRouteBoardTest, AMachineSeenRunningAfterTheEndHasItsJobShownRunningAgain) {
    const bool marlin = GetParam();
    openOn(marlin);
    store->edit([](AppState& s) { s.device.ovFeed = 1; });
    runner->start();
    drive();
    ASSERT_EQ(machine.files.size(), 1u);
    const std::string file = machine.files.front();
    for (int i = 0; i < 20; ++i) {
        poll(idleReply());
    }
    ASSERT_EQ(state().job->error, "uncertain");
    EXPECT_FALSE(store->machine().take(MachineUse::Frame));

    // Marlin's poll answers for its card print; the access point's report names the file.
    poll(marlin ? "M997 PRINTING" : "<Run|MPos:1.000,2.000,0.000|SD:40.0,/sd/" + file + ">");
    EXPECT_EQ(state().job->status, "running");
    EXPECT_FALSE(state().job->error);
    EXPECT_EQ(state().consoleLog.front(),
              "! machine still runs the card job: shown running until it ends");
    EXPECT_EQ(store->flash(), "Job running");
    poll(idleReply());
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().jobHistory.size(), 1u);
    EXPECT_FALSE(store->machine().holder());

    if (!marlin) {
        poll("<Run|MPos:5.000,5.000,0.000|FS:3000,0>");
        EXPECT_EQ(state().job->status, "done");
    }
    poll(marlin ? "M997 PRINTING" : "<Run|MPos:5.000,5.000,0.000|SD:60.0,/sd/" + file + ">");
    EXPECT_EQ(state().job->status, "running");
    poll(idleReply());
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().jobHistory.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Boards, SdRouteBoardTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Marlin" : "AccessPoint";
                         });

struct CardProgressCase {
    const char* name;
    // The idle report of a machine whose card field ends with `field`, given the job's file.
    std::function<std::string(const std::string& file)> field;
    bool endsDone;
};

void PrintTo(const CardProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class SdRouteProgressTest : public SdRouteTest,
                            public ::testing::WithParamInterface<CardProgressCase> {};

// A card progress at its end ends the job only when it is of the job's own file, however the
// machine writes its name: one left over from an earlier run of another file says nothing of
// this job. A progress that names no file counts.
TEST_P(SdRouteProgressTest, AProgressAtItsEndCountsOnlyForTheJobsOwnFile) {
    const CardProgressCase& c = GetParam();
    openOn(false);
    runner->start();
    drive();
    ASSERT_EQ(machine.files.size(), 1u);
    ASSERT_EQ(state().job->status, "running");
    poll("<Idle|MPos:0.000,0.000,0.000|FS:0,0|SD:100.00," + c.field(machine.files.front()) + ">");
    EXPECT_EQ(state().job->status, c.endsDone ? "done" : "running");
    EXPECT_EQ(state().jobHistory.size(), c.endsDone ? 1u : 0u);
    EXPECT_EQ(store->machine().holder(),
              c.endsDone ? std::nullopt : std::optional<MachineUse>(MachineUse::Job));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SdRouteProgressTest,
    ::testing::Values(
        CardProgressCase{"AnotherFile", [](const std::string&) { return "/sd/yesterday.nc"; },
                         false},
        CardProgressCase{"AnotherFileOfTheSameProject",
                         [](const std::string&) { return "/sd/Coaster_00001.nc"; }, false},
        CardProgressCase{"ItsOwnFileInAFolderAndCapitals",
                         [](const std::string& file) { return "/SD/" + upperCased(file); }, true},
        CardProgressCase{"NoFileNamed", [](const std::string&) { return ""; }, true}),
    [](const ::testing::TestParamInfo<CardProgressCase>& info) {
        return std::string(info.param.name);
    });

struct NoRoomCase {
    const char* name;
    bool marlin;
    bool card;
    const char* freeText;
    const char* console;
};

void PrintTo(const NoRoomCase& c, std::ostream* os) {
    *os << c.name;
}

class SdRouteNoRoomTest : public SdRouteTest, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(SdRouteNoRoomTest, StreamsAtOnce) {
    const NoRoomCase& c = GetParam();
    machine.card = c.card;
    machine.freeText = c.freeText;
    openOn(c.marlin);
    runner->start();
    drive([this] { return store->jobStreaming(); });
    // The upload state is gone the moment the route gives up on the card.
    EXPECT_EQ(store->sdUpload(), SdUploadState{});
    drive();

    EXPECT_TRUE(consoleHas(state(), c.console)) << ::testing::PrintToString(state().consoleLog);
    EXPECT_FALSE(sentAnyStartingWith("M28"));
    expectStreamed();
    EXPECT_EQ(session->sdPresent, std::optional<bool>(c.card));
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SdRouteNoRoomTest,
    ::testing::Values(
        NoRoomCase{"NoCardOnMarlin", true, false, "",
                   "> no SD card \u2014 streaming G-code over link"},
        NoRoomCase{"NoCardOnTheAccessPoint", false, false, "",
                   "> no SD card \u2014 streaming G-code over link"},
        NoRoomCase{
            "FullCard", false, true, " 2 KB",
            "> SD full \u00b7 need 8 KB \u00b7 free 2 KB \u2014 streaming G-code over link"}),
    [](const ::testing::TestParamInfo<NoRoomCase>& info) { return std::string(info.param.name); });

TEST_F(SdRouteTest, CancellingTheUploadEndsWithoutAJobAndClosesTheFileOnce) {
    openOn(true, 200);
    runner->start();
    drive([this] { return store->sdUpload().sent >= 8; });
    ASSERT_GE(store->sdUpload().sent, 8);
    runner->cancelUpload();
    drive();
    // The cancel's own task closes the card's file and says so.
    ASSERT_TRUE(executor.runUntil([this] { return consoleHas(state(), "> SD upload cancelled"); }));
    EXPECT_EQ(store->flash(), "Upload cancelled");

    const auto all = commands();
    const auto close = std::ranges::find(all, "M29");
    ASSERT_NE(close, all.end());
    EXPECT_EQ(countOf("M29"), 1u);
    EXPECT_LT(machine.written.size(), 204u);
    // No stream, no start on the card and no data line follow the close: on the machine
    // such a line would run as a command.
    EXPECT_EQ(std::count_if(close + 1, all.end(),
                            [](const std::string& c) { return c.starts_with("G1"); }),
              0);
    EXPECT_FALSE(sentAnyStartingWith("M23"));
    EXPECT_FALSE(state().job);
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_FALSE(store->jobStreaming());
    EXPECT_EQ(store->sdUpload().phase, "cancelled");
    EXPECT_FALSE(runner->sdUploading());
    EXPECT_TRUE(consoleHasPrefix(state(), "> SD upload cancelled"));
}

// A Start pressed while the stop of an upload is in its reset pause: refused; the next job's
// card file holds its program and nothing of the stop.
TEST_F(SdRouteTest, AStartDuringAStopsResetPauseIsRefusedAndTheNextFileIsClean) {
    openOn(false, 200);
    auto held = std::make_shared<HeldLink>(scripted);
    session->installedLink = held;
    runner->start();
    drive([this] { return store->sdUpload().sent >= 8; });
    held->holdResets(true);
    runner->requestStop();
    ASSERT_TRUE(held->waitForPauses(1));
    executor.runReady();
    runner->start();
    ASSERT_EQ(store->flash(), "Still stopping the last job\u2026");

    held->holdResets(false);
    ASSERT_TRUE(executor.runUntil([this] { return !runner->stopping(); }));
    EXPECT_EQ(countOf("$X"), 1u);
    ASSERT_EQ(machine.files.size(), 1u);  // the stopped upload's file, closed by the stop
    runner->start();
    drive();
    ASSERT_EQ(machine.files.size(), 2u);
    EXPECT_EQ(machine.written, programOf(200));
    ASSERT_TRUE(state().job);
    EXPECT_EQ(state().job->status, "running");
    EXPECT_EQ(state().job->transport, "usb-serial+sd");
    EXPECT_FALSE(state().job->error);
    EXPECT_EQ(countOf("$X"), 1u);
}

class SdRouteQuitTest : public SdRouteTest, public ::testing::WithParamInterface<bool> {};

// The store drops the runner, then the link: the card's file is closed and the machine reset
// first, whether or not the quit stopped the job, and with nothing left to save.
TEST_P(SdRouteQuitTest, AQuitDuringAnUploadClosesTheFileAndResets) {
    const bool quitStops = GetParam();
    openOn(false, 200);
    auto held = std::make_shared<HeldLink>(scripted);
    session->installedLink = held;
    // A data line whose reply has not come when the program goes.
    const std::string inFlight = programOf(200)[20];
    held->holdSends([inFlight](std::string_view cmd) { return cmd == inFlight; });
    runner->start();
    drive([&held] { return held->heldSends() > 0; });
    ASSERT_TRUE(held->waitForHeldSend());
    const std::size_t before = scripted->calls().size();
    if (quitStops) {
        runner->stopKeepingCheckpoint({});
    }
    store.reset();

    const std::vector<ScriptedTransport::Call> calls = scripted->calls();
    std::vector<std::string> after;
    for (std::size_t i = before; i < calls.size(); ++i) {
        after.push_back(calls[i].kind + ":" + calls[i].command);
    }
    const std::vector<std::string> expected = {"send:M29", "realtime:\x18", "send:$X"};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(machine.files.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, SdRouteQuitTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "StopFirst" : "NoStop";
                         });

struct FaultCase {
    const char* name;
    bool marlin;
    std::function<void(CardMachine&)> fault;
    const char* console;
    bool startTried;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class SdRouteFaultTest : public SdRouteTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SdRouteFaultTest, StreamsTheJobInstead) {
    const FaultCase& c = GetParam();
    c.fault(machine);
    openOn(c.marlin);
    runner->start();
    drive();

    EXPECT_TRUE(consoleHas(state(), c.console)) << ::testing::PrintToString(state().consoleLog);
    EXPECT_GE(countOf("M29"), 1u);
    EXPECT_EQ(sentAnyStartingWith(c.marlin ? "M24" : "[ESP220]"), c.startTried);
    expectStreamed();
    EXPECT_FALSE(runner->sdUploading());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SdRouteFaultTest,
    ::testing::Values(
        FaultCase{"DataLineNotWrittenOnMarlin", true, [](CardMachine& m) { m.rejectLine = 5; },
                  "> SD upload failed: line 5 not written: error: write failed", false},
        FaultCase{"DataLineNotWrittenOnTheAccessPoint", false,
                  [](CardMachine& m) { m.rejectLine = 24; },
                  "> SD upload failed: line 24 not written: error: write failed", false},
        FaultCase{
            "EveryStartCommandRejected", false, [](CardMachine& m) { m.rejectStarts = true; },
            "> SD start failed (SD start rejected: Error: command not found) \u2014 streaming",
            true},
        FaultCase{"StartFailingOnTheLink", true, [](CardMachine& m) { m.startLinkFails = true; },
                  "> SD start failed (Connection lost) \u2014 streaming", false},
        FaultCase{"ListingFailingAfterTheUpload", false,
                  [](CardMachine& m) { m.listingsBeforeFailure = 1; },
                  "> SD verify error: Connection lost", false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    bool marlin;
    std::function<void(CardMachine&)> setUp;
    const char* console;
    bool onCard;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class SdRouteCheckTest : public SdRouteTest, public ::testing::WithParamInterface<CheckCase> {};

// Only a complete listing of an empty card, or a file Marlin selects, lets an unlisted file run.
TEST_P(SdRouteCheckTest, DecidesBetweenCardAndStream) {
    const CheckCase& c = GetParam();
    c.setUp(machine);
    openOn(c.marlin);
    runner->start();
    drive();

    EXPECT_TRUE(consoleHasPrefix(state(), c.console))
        << ::testing::PrintToString(state().consoleLog);
    ASSERT_TRUE(state().job);
    if (c.onCard) {
        EXPECT_EQ(state().job->transport, "usb-serial+sd");
    } else {
        expectStreamed();
        EXPECT_TRUE(consoleHas(state(), "> SD verify failed \u2014 stream over link"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, SdRouteCheckTest,
    ::testing::Values(CheckCase{"EmptyListingIsASoftSuccess", false,
                                [](CardMachine& m) { m.listsFiles = false; },
                                "> SD verify soft-ok (list empty after upload)", true},
                      CheckCase{"CutOffListingIsNoSuccess", false,
                                [](CardMachine& m) {
                                    m.listsFiles = false;
                                    m.cutsLaterListings = true;
                                },
                                "> SD verify: ", false},
                      CheckCase{"MarlinSelectsAnUnlistedFile", true,
                                [](CardMachine& m) { m.listsFiles = false; },
                                "> SD verify M23 ok \u00b7 ", true}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(SdRouteTest, AFailedUploadOnALostLinkCreatesNoJob) {
    machine.rejectLine = 3;
    openOn(true);
    scripted->respond([this](const ScriptedTransport::Call& call) {
        std::string reply = machine.answer(call);
        if (reply.starts_with("error")) {
            scripted->setConnected(false);
        }
        return reply;
    });
    runner->start();
    drive();
    EXPECT_TRUE(consoleHas(state(), "> SD upload failed \u2014 streaming over link"));
    EXPECT_FALSE(state().job);
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(session->heartbeatRestarts, 0);
}

}  // namespace
}  // namespace pelkor::test
