// pelkor_app.h - The application: its window groups over the one store, and the theme they follow.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/menus/mac_commands.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/menus/mac_tip.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/shape_clipboard.h"
#include "desktop/shell/qt_pasteboard.h"
#include "desktop/shell/system_beep.h"
#include "desktop/shell/window_registry.h"
#include "desktop/style/mac_theme_host.h"
#include "gcode/emit/precision_live.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

class QObject;

namespace pelkor {

class AppStore;
class MainWindow;

// Made once, after the store; every window shares the store, and the desktop windows share the
// one workspace, its arrangement options, the preferences and the jogging. The groups: the main
// window with the root view, one dialog window per kind ("macdlg", made and sized by MacDialogs),
// and the connection window. Closing the main window closes the others, so that the application
// ends.
class PELKORApp {
  public:
    // Without `pasteboard` shapes go through the desktop's clipboard.
    explicit PELKORApp(AppStore& store, LaunchArguments arguments = {},
                       std::unique_ptr<SystemPasteboard> pasteboard = nullptr);
    ~PELKORApp();
    PELKORApp(const PELKORApp&) = delete;
    PELKORApp& operator=(const PELKORApp&) = delete;

    // Opens the main window, or raises it when it is open.
    MainWindow& showMainWindow();
    MainWindow* mainWindow() const;
    WindowRegistry& windows() { return windows_; }
    MacDialogs& dialogs() { return dialogs_; }

    MacWS& workspace() { return workspace_; }
    MacArrange& arrange() { return arrange_; }
    MacPrefs& prefs() { return prefs_; }
    // The editing tools: the workspace's tool peer and the canvas pointer's handles and groups.
    MacTools& tools() { return tools_; }
    // The window's layout: rulers, the dock and its sizes, the tool strip's captions.
    MacMenu& menu() { return menu_; }
    // The measure tool the tool strip, the canvas and the Measure card share.
    MacMeasure& measure() { return measure_; }
    // The move settings and the jogging the move panel and the arrow keys use.
    MacMove& move() { return move_; }
    MacJog& jog() { return jog_; }
    // The one macro run of the Macros tab, which Escape stops.
    MacroRunner& macros() { return macros_; }
    // The job panel's actions and its job-end handler, alive as long as the workspace.
    JobPanel& jobPanel() { return jobPanel_; }
    // The canvas's pointer input; the workspace window hands it to its canvas.
    MacPointer& pointer() { return pointer_; }
    // The document controller the main window hosts.
    MacFile& file() { return file_; }
    // The menu bar's rows and the hover tips of the workspace's controls.
    MacCommands& commands() { return *commands_; }
    MacTip& tip() { return *tip_; }
    // Copied shapes on the system clipboard while the preferences allow it; the workspace's
    // copy and paste go through it.
    ShapeClipboard& shapeClipboard() { return shapeClipboard_; }
    // The clipboard under it (in memory in a self-test run).
    const SystemPasteboard& pasteboard() const { return *pasteboard_; }
    // Whether the desktop session may end now (a logout): with unsaved changes or a running
    // job and leave to ask (`mayAsk`), the quit questions come up and the answer is no;
    // otherwise a running job is stopped with its checkpoint kept, the state's save starts on
    // a worker (the windows stay live; a state that cannot be saved is kept in a file that
    // Open reads), and yes. The program's end waits for that save (saveBeforeEnd). While a
    // quit's end is under way (its windows gone), yes at once: the session ends with it, and a
    // save that fails then asks nothing.
    bool mayEndSession(bool mayAsk);
    // The session manager's Die (Qt's quit event) after a logout this program said yes to: the
    // windows go and the loops end, with what that logout saved or kept and no question;
    // whether it ended so. Any other quit event goes the way of File › Quit.
    bool endWithSession();
    // SIGTERM, SIGINT or SIGHUP came: the windows go at once, a running job is stopped with
    // its checkpoint kept, the state is saved on a worker (or kept in a file that Open reads)
    // while the event loop runs, and then the loops end. A signal while that runs changes
    // nothing.
    void endOnTerminationSignal();
    // After the main loop ended, however it ended: the windows go and what is still unsaved
    // is written, a save under way waited for, with an event loop running meanwhile; returns
    // once the state is on disk (or kept in a file). A state already kept in a file as it is
    // is not written again.
    void saveBeforeEnd();
    // The end could neither save the state nor keep it in a file: the program's exit status
    // says it failed.
    bool stateLost() const { return stateLost_; }
    // The end is decided: the windows close without a question.
    bool quitting() const { return quitting_; }
    // A second start asks for the window: it comes to the front, unless the windows went for
    // the program's end (they stay away unless its save fails); whether it came.
    bool bringForward();
    // Runs each time the workspace appears, after the preferences attached.
    void setOnWorkspaceAppear(std::function<void()> appear) { onAppear_ = std::move(appear); }

  private:
    MenuParts menuParts();
    // Takes every window off the screen, remembering those to bring back; and brings them back.
    void hideWindows();
    void showHiddenWindows();
    // Saves what is unsaved on a worker, else keeps it in a file; then, `thenEnd`, ends the
    // loops.
    void startSaveOrKeep(bool thenEnd);
    Task<void> saveOrKeep(bool thenEnd);
    // Runs events until every saveOrKeep under way has ended.
    void waitForSaves();
    // Whether the state as it is now was kept in a file, or could be kept nowhere.
    bool keptOrLost() const;

    AppStore& store_;
    LaunchArguments arguments_;
    MacArrange arrange_;
    MacWS workspace_;
    MacTools tools_;
    MacPrefs prefs_;
    MacMenu menu_;
    MacMeasure measure_;
    MacMove move_;
    MacJog jog_;
    MacroRunner macros_;
    // The cut-order options and precision installed as shared, else copies of our own.
    std::unique_ptr<MacOptimize> ownOptimize_;
    std::unique_ptr<PrecisionLive> ownPrecision_;
    JobPanel jobPanel_;
    MacPointer pointer_;
    std::unique_ptr<SystemPasteboard> pasteboard_;
    ShapeClipboard shapeClipboard_;
    MacFile file_;
    SystemBeep beep_;
    std::unique_ptr<MacCommands> commands_;
    std::unique_ptr<MacTip> tip_;
    MacThemeHost theme_;
    // Made before the windows and ended after them: the dialog windows report to it.
    MacDialogs dialogs_;
    WindowRegistry windows_;
    Connection storeConnection_;
    std::function<void()> onAppear_;
    // Set once the quit flows let the program end: the main window then closes.
    bool quitting_ = false;
    // Set once a signal ended the program: its save ends the loops.
    bool signalled_ = false;
    std::vector<QPointer<QWidget>> hidden_;
    bool windowsAway_ = false;
    bool stateLost_ = false;
    std::vector<TaskHandle<void>> saves_;  // saveOrKeep under way
    // The store's change count of the state saveOrKeep last kept in a file, or found no
    // place for (and noted as lost).
    std::optional<std::uint64_t> endedAtChange_;
    // Set while the last logout asked about was answered yes, its save started.
    bool sessionAnswered_ = false;
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
    std::unique_ptr<QObject> sessionGuard_;
    // The workers that keep a state in a file; they use nothing of the application's.
    WorkerGroup workers_;
};

// Whether the desktop lets windows gather in tabs: Linux desktops offer no such switch, so there
// is nothing to turn off and nothing to report.
inline std::optional<bool> readWindowTabbingAllowed() {
    return std::nullopt;
}

}  // namespace pelkor
