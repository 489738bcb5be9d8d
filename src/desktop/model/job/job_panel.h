// job_panel.h - The dock's job panel: machine state, job buttons, framing, start point and
// scope, origin moves, G-code save and run, and the engraving precision section.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/machine_owner.h"
#include "desktop/model/files/gcode_doc.h"
#include "geometry/shapes/point.h"
#include "model/design/project.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
class KeyValueStore;
class MacJog;
class MacMove;
class MacOptimize;
class MacWS;
class PrecisionLive;
struct JobState;
struct StartSnap;

// The flags every row of the panel is enabled by.
struct JobPanelFlags {
    bool busy = false;       // a job runs or streams
    bool paused = false;     // the job is paused
    bool linkReady = false;  // connected and nothing streams
};
JobPanelFlags jobPanelFlags(const AppStore& store);

// The state line of the header; `alarm` draws it red and shows Unlock.
struct JobPanelHeader {
    std::string text;
    bool alarm = false;
};
JobPanelHeader jobPanelHeader(const AppStore& store);

// Which buttons are enabled; `resume` names the Start button Resume.
struct JobPanelButtons {
    bool pause = false;
    bool stop = false;
    bool start = false;
    bool resume = false;
    bool linked = false;  // Run GCode, Home, the outline frame, Go to Origin
    // Frame: also while framing holds the machine, as a press then stops continuous framing.
    bool frame = false;
};
JobPanelButtons jobPanelButtons(const AppStore& store);

// The progress row of a job at `nowMs` (ms since 1970): the bar's percent, and the remaining
// time when there is one to show.
struct JobPanelProgress {
    int percent = 0;
    std::string percentText;
    std::optional<std::string> remaining;
};
JobPanelProgress jobPanelProgress(const JobState& job, double nowMs, const AppStore& store);

// The quality ids of the precision section, in button order.
inline constexpr std::string_view kPrecisionQualities[] = {"draft", "standard", "fine", "custom"};
std::string precisionQualityTitle(const AppStore& store, std::string_view id);
// "0.10 mm · 254 DPI", with the high-power hint when automatic material widens the interval.
std::string precisionInfoText(const AppStore& store, const PrecisionLive& precision);

// The suggested file name of a saved program: the project's name made safe, else "job".
std::string gcodeExportName(const Project* project);

// The device picker's text: the machine's name or its link kind while connected, else
// "No Machine".
std::string jobPanelDeviceText(const AppStore& store);
// A serial port's menu title: the last part of its path.
std::string serialPortTitle(const std::string& path);
// The machine models of the model menu, in order.
inline constexpr std::string_view kMachineModels[] = {"V75", "V9"};

// The panel's actions and the job-end handler. Lives as long as the workspace, so a job that
// ends while another tab shows still records its position and clears the scope. Main thread.
class JobPanel {
  public:
    static constexpr Millis kFinishDelay{800};
    static constexpr Millis kTraceStep{60};
    static constexpr Millis kScopeClear{500};
    static constexpr Millis kProgressTick{500};
    // Work that takes longer than this shows its progress.
    static constexpr Millis kBusyShown{500};

    using PortLister = std::function<std::vector<std::string>()>;

    JobPanel(MacWS& ws, MacMove& move, MacJog& jog, MacOptimize& optimize,
             PrecisionLive& precision);
    ~JobPanel();
    JobPanel(const JobPanel&) = delete;
    JobPanel& operator=(const JobPanel&) = delete;

    MacWS& ws() const { return ws_; }
    MacMove& move() const { return move_; }
    MacOptimize& optimize() const { return optimize_; }
    PrecisionLive& precision() const { return precision_; }
    // Follows the panel's own state: the program being made, the ports.
    Signal<>& changed() { return changed_; }

    // ---- Job buttons
    void pause();
    // Resume when paused, else apply the scope and ask for the start confirmation.
    void startOrResume();
    void stop();
    void unlock();
    void home();

    // ---- Scope and the project a job started now would run
    void applyCutSelected();
    std::optional<Project> frameProject();

    // ---- Exports made on a worker under the panel's busy mark (saving(), savingShown()); a
    // request while one is being made is ignored. `make` runs on the worker and gives the
    // file's bytes, none when there is nothing to write, or throws when they cannot be made;
    // `take` hears the outcome on the main thread while the panel lives.
    struct ExportOutcome {
        std::optional<std::string> bytes;
        bool failed = false;
    };
    using ExportMake = std::function<std::optional<std::string>()>;
    using ExportTake = std::function<void(ExportOutcome)>;
    void makeExport(ExportMake make, ExportTake take);

    // ---- G-code: the program to save is made that way ("Empty G-code" and none without lines,
    // "Could not save the G-code file." when it cannot be made, a picture that cannot be read
    // for one); it goes to `take` when given (the menu's exporter), else exportDoc() holds it
    // for the panel's file dialog, which writes it to the path it gave.
    void saveGcode(std::function<void(GcodeDoc)> take = {});
    bool saving() const { return saving_; }
    // Saving for kBusyShown or longer.
    bool savingShown() const { return savingShown_; }
    const std::optional<GcodeDoc>& exportDoc() const { return exportDoc_; }
    void clearExport();
    // The program made for saving, handed over once (no change is announced).
    std::optional<GcodeDoc> takeExport();
    std::string exportName() const;
    // Writes the program to `path` on a worker (a write while one runs is ignored), then "G-code
    // saved", or "Couldn't save the file" when the write failed, as the menu's exporter says.
    void writeExport(std::shared_ptr<const GcodeDoc> doc, std::filesystem::path path);
    bool writing() const { return writing_; }
    void runFile(const std::filesystem::path& file);

    // ---- Framing: one outline trace at a time; a disconnect or a job start stops it.
    void frameRect();
    void frameHull();
    // From its first move until the machine rests after its last.
    bool tracing() const {
        return trace_.has_value() || (traceRest_.valid() && !traceRest_.done());
    }

    // ---- Origin and last position
    void goToJobOrigin();
    void toggleShowLast();

    // ---- Precision: an id outside the four is ignored.
    void selectQuality(std::string_view id);
    void setCustomMm(double mm);

    // ---- Device and model pickers
    void disconnect();
    void connectUsb(const std::string& path);
    void connectSimulator();
    void openSheet(std::string sheet);
    void setProfile(std::string profile);
    // The USB serial ports of the device menu, as refreshPorts() last found them.
    const std::vector<std::string>& ports() const { return ports_; }
    void refreshPorts();
    // Where the ports come from; listSerialPorts("/dev") unless set.
    void setPortLister(PortLister lister) { portLister_ = std::move(lister); }

  private:
    struct Trace {
        std::vector<Point> path;
        std::size_t next = 0;
        bool isVirtual = false;
        long long feed = 300;
        MachineOwner::Lease lease;  // the machine, held from the first move to the last
    };
    AppStore* store() const;
    void followStore();
    void onStoreChange();
    void jobEnded(const std::string& status);
    void traceStep();
    void cancelTrace();
    // Holds the trace's lease until the machine rests after its last move.
    static Task<void> holdUntilRest(AppStore& store, MachineOwner::Lease lease);
    Task<void> exportTask(ExportMake make, ExportTake take);
    Task<void> writeTask(std::filesystem::path path, std::shared_ptr<const std::string> bytes);

    MacWS& ws_;
    MacMove& move_;
    MacJog& jog_;
    MacOptimize& optimize_;
    PrecisionLive& precision_;
    AppStore* followed_ = nullptr;
    Connection wsConnection_;
    Connection storeConnection_;
    std::optional<std::string> lastStatus_;
    std::optional<Trace> trace_;
    TimerHandle traceTimer_;
    TaskHandle<void> traceRest_;
    TimerHandle finishTimer_;
    TimerHandle scopeTimer_;
    TimerHandle savingTimer_;
    bool saving_ = false;
    bool writing_ = false;  // a program being written to its file
    bool savingShown_ = false;
    std::optional<GcodeDoc> exportDoc_;
    std::vector<std::string> ports_;
    PortLister portLister_;
    Signal<> changed_;
    // A program made on a worker lands only while this lives.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // The exports' making and writing, waited for when the panel goes.
    WorkerGroup workers_;
};

// Imports the G-code file as a new project (the store flashes the outcome); once imported,
// nothing is selected, the bed is fitted and the start confirmation is raised. `imported`
// hears the outcome.
void runProgramFile(MacWS& ws, const std::filesystem::path& file,
                    const std::function<void(bool)>& imported = {});

}  // namespace pelkor
