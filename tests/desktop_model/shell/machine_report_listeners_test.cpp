// machine_report_listeners_test.cpp - The store's listeners under a connected machine and a
// running job: those that show neither do nothing on a status report or a progress step, those
// that show the machine still follow it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "app/views/root_view_model.h"
#include "desktop/model/files/mac_open_sheet.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;

// Checks which listeners react when only the machine's status or the job's progress changes. The
// constructor opens two projects with a connected machine and a running job, and reports() then
// sends pairs of device and progress edits through the store, running the executor after each
// pair. The first test counts the signals of three models that show neither, then changes what
// each one shows; the second checks that a macro runner still reacts to the device. Work queued on
// the executor has to be run before a count is read.
class MachineReportListenersTest : public test::WorkspaceTest {
  protected:
    MachineReportListenersTest() {
        Project first = test::projectNamed("First", 20);
        first.id = "proj_first";
        first.elements = {rectAt("r", 10, 10, 40, 30)};
        Project second = test::projectNamed("Second", 10);
        second.id = "proj_second";
        openWith({first, second});
        machine(true, "Idle", 0, 0);
        store->edit([](AppState& s) {
            JobState job;
            job.projectId = s.activeProjectId.value_or("");
            job.total = 1000;
            s.job = job;
        });
        // Runs what the setup has queued, so that none of it is left over for the tests.
        executor.runReady();
    }

    // What a connected machine and a running job send several times a second.
    void reports(int count) {
        for (int i = 1; i <= count; ++i) {
            store->editDevice([i](DeviceState& d) {
                d.mposX = i;
                // The state alternates, so each report changes the state text as well as the
                // position and the time.
                d.state = i % 2 == 0 ? "Run" : "Idle";
                d.lastStatusAt += 1000;
            });
            store->editJobProgress(
                [i](std::optional<JobState>& job, std::optional<JobCheckpoint>&) {
                    // Needs the job set by the constructor. With a total of 1000, sent = 10 × i
                    // matches a progress of i percent.
                    job->sent = 10 * i;
                    job->progress = i;
                });
            executor.runReady();
        }
    }
};

TEST_F(MachineReportListenersTest,
       ListenersThatShowNoMachineDoNothingOnReportsYetFollowWhatTheyShow) {
    MacOpenSheet sheet(*store, executor, {}, {});
    RootViewModel root(*store);
    MacMeasure measure(*ws, *store);
    ws->setSel({"r"});
    measure.start();
    ASSERT_TRUE(measure.isOpen());
    // Lets the reactions to the selection and to the opened tool finish before the counters are
    // connected.
    executor.runReady();

    struct Listener {
        const char* name;
        int changes = 0;
        std::function<void()> showsChange;  // a change of what it shows
    };
    // The order matters: the connections below count by index 0, 1 and 2.
    std::vector<Listener> listeners = {
        {"the Project Library sheet", 0,
         [&] { store->editProject("proj_second", [](Project& p) { p.name = "Renamed"; }); }},
        {"the root view", 0, [&] { store->setFlash("Saved"); }},
        {"the measure tool", 0,
         [&] { store->editProject(active().id, [](Project& p) { p.elements[0].w = 50; }); }},
    };
    // Declared after the models and the list, so it is destroyed before the things its callbacks
    // refer to.
    std::vector<Connection> connections;
    connections.push_back(sheet.changed().connect([&] { ++listeners[0].changes; }));
    connections.push_back(root.changed().connect([&](StoreChange) { ++listeners[1].changes; }));
    connections.push_back(measure.changed().connect([&] { ++listeners[2].changes; }));

    reports(5);
    for (const Listener& l : listeners) {
        EXPECT_EQ(l.changes, 0) << l.name << " followed a status report or a progress step";
    }
    // Without this half, a listener that never signals at all would pass the check above. Only a
    // rise is asked for, as one edit may signal more than once.
    for (Listener& l : listeners) {
        const int before = l.changes;
        l.showsChange();
        executor.runReady();
        EXPECT_GT(l.changes, before) << l.name << " missed a change of what it shows";
    }
    EXPECT_EQ(sheet.rows()[1].name, "Renamed");
}

TEST_F(MachineReportListenersTest, AListenerThatShowsTheMachineStillFollowsAStatusReport) {
    // A macro runs only while no job holds the machine.
    store->edit([](AppState& s) { s.job->status = "done"; });
    MacroRunner runner(*store);
    runner.start("G0 X1\nG0 X2\nG0 X3\nG0 X4");
    executor.runReady();
    // The check for a stopped macro means something only if the macro was running before the
    // alarm.
    ASSERT_TRUE(runner.running());
    store->editDevice([](DeviceState& d) { d.state = "Alarm:1"; });
    // Read with no runReady() in between, so the stop must not wait for a queued task.
    EXPECT_FALSE(runner.running()) << "an alarm in a status report stops the macro";
}

}  // namespace
}  // namespace pelkor
