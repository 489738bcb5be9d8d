// dialog_frames.h - The dialog windows' rules without the windows: requests, sizing, centring
// passes and growth to fit the body.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "desktop/model/dialogs/dialog_geometry.h"

namespace pelkor {

class Executor;
class KeyValueStore;
class MacWS;

// What the rules need of a dialog window; the desktop implements it over a real window. Every
// call is harmless on a window that has closed.
class DialogWindowPort {
  public:
    virtual ~DialogWindowPort() = default;

    virtual bool isOpen() const = 0;
    // The window's frame and its screen's bounds, in desktop coordinates.
    virtual Rect frame() const = 0;
    virtual Rect screenArea() const = 0;
    // The size of the window's content, without the frame.
    virtual WindowSize contentSize() const = 0;
    virtual WindowSize minimumSize() const = 0;
    virtual void setMinimumSize(WindowSize size) = 0;
    virtual void setMaximumSize(WindowSize size) = 0;
    virtual void moveTo(Point origin) = 0;
};

// The last measurements of a dialog page, kept for the self-tests.
struct DialogBodyHeights {
    double natural = 0;  // the full height of the content
    double visible = 0;  // the height of the area that shows it

    bool operator==(const DialogBodyHeights&) const = default;
};

// Main thread only. Timed steps run on the executor and hold the window; they skip a closed one.
class DialogFrames {
  public:
    DialogFrames(Executor& executor, KeyValueStore& settings);
    ~DialogFrames();
    DialogFrames(const DialogFrames&) = delete;
    DialogFrames& operator=(const DialogFrames&) = delete;

    // The workspace whose pending sheet request a close clears; none by default.
    void setWorkspace(MacWS* workspace) { workspace_ = workspace; }

    // The user asked for the kind's window.
    void request(std::string_view kind);
    // A window of the kind appeared. False when nobody asked for it: the caller closes it. The
    // first attachment fixes its opening size, relaxes the limits after 0.6 s and centres it
    // after 0.05, 0.25 and 0.75 s.
    bool attach(std::string_view kind, std::shared_ptr<DialogWindowPort> window);
    // The kind's window goes away; a window that is no longer the registered one is ignored.
    void detach(std::string_view kind, const DialogWindowPort* window);
    // Closes the kind: clears a matching sheet request and hands back the window to close.
    std::shared_ptr<DialogWindowPort> close(std::string_view kind);

    std::shared_ptr<DialogWindowPort> window(std::string_view kind) const;
    bool isDialogWindow(const DialogWindowPort* window) const;
    const std::set<std::string, std::less<>>& requested() const { return requested_; }
    const std::set<std::string, std::less<>>& growing() const { return growing_; }

    // A body's measurements: records them and grows the window when the content is more than
    // 3 pt taller than the space shown.
    void reportHeights(std::string_view key, double natural, double visible);
    // Grows the kind's window so that `extra` more points fit, remembers the height, and lets
    // the user shrink it to 480 again after 0.5 s. One growth at a time per kind.
    void fitWindowHeight(std::string_view kind, double extra);
    void recordFooter(std::string_view key, double maxY);
    // Forgets a body's footer, so that the next report is a fresh one.
    void forgetFooter(std::string_view key);

    const std::map<std::string, DialogBodyHeights, std::less<>>& heights() const {
        return heights_;
    }
    const std::map<std::string, double, std::less<>>& footers() const { return footers_; }

  private:
    void scheduleOpeningSteps(std::string kind, const std::shared_ptr<DialogWindowPort>& window);

    Executor& executor_;
    KeyValueStore& settings_;
    MacWS* workspace_ = nullptr;
    std::map<std::string, std::shared_ptr<DialogWindowPort>, std::less<>> windows_;
    std::set<std::string, std::less<>> requested_;
    std::set<std::string, std::less<>> growing_;
    std::map<std::string, DialogBodyHeights, std::less<>> heights_;
    std::map<std::string, double, std::less<>> footers_;
    // Timed steps that outlive the registry find it gone through this.
    std::shared_ptr<DialogFrames*> self_;
};

// Centres the window on its screen unless it is closed, not laid out yet, or already centred.
void centreDialogWindow(DialogWindowPort& window);

}  // namespace pelkor
