// move_panel.h - The move page of the dock: what it shows, which controls it enables and what
// each control does to the machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/model/machine/move_records.h"

namespace pelkor {

class MacJog;
class MacMove;
class MacWS;

// The one-line reason moving is blocked, at most one at a time.
enum class MoveNotice { None, Alarm, JobBusy, NotConnected };

// Every machine action goes through MacJog (guarded and clamped) or, for the status query and
// the unlock, through the store's device session. The typed target and the chosen saved
// position live as long as the page. Main thread only.
class MovePanelModel {
  public:
    static constexpr double kMinDist = 0.01;
    static constexpr double kMaxDist = 500;

    MovePanelModel(MacWS& ws, MacJog& jog);
    ~MovePanelModel();
    MovePanelModel(const MovePanelModel&) = delete;
    MovePanelModel& operator=(const MovePanelModel&) = delete;

    MacMove& move() const;
    MacJog& jog() const { return jog_; }

    // The page is on screen: the status poll runs while it is; a second show or hide in a row
    // changes nothing, so one page is one poller.
    void show();
    void hide();

    bool connected() const;
    bool movable() const;
    bool inAlarm() const;
    MoveNotice notice() const;
    std::string noticeText() const;
    // The state word exactly as reported; empty while not connected.
    std::string stateWord() const;
    // "X: 12.50" for the axis 'X', 'Y' or 'Z'.
    std::string readout(char axis) const;

    double gx() const { return gx_; }
    double gy() const { return gy_; }
    void setGx(double x) { gx_ = x; }
    void setGy(double y) { gy_ = y; }
    void go();

    // The picker: the chosen position's name or "—", and one item per saved position.
    std::string pickerLabel() const;
    std::vector<std::string> pickerItems() const;
    // Fills the move-to row and, when `movable` held as the menu was drawn, moves there.
    void goToSavedPosition(const MacSavedPos& position, bool movable);

    // The jog pad: a tap steps by the stored distance, a hold heads for the bed edge, its end
    // cancels the jog. A hold needs "$J=" jogging, which 0x85 can stop.
    void padTap(int dx, int dy);
    void padHoldStart(int dx, int dy);
    void padHoldEnd();
    bool holdAllowed() const;
    void goHome();
    void zStep(int direction);
    void stop();
    void unlock();

    // The settings column; each value is clamped with the range flash and stored at once.
    void storeDistance(double value);
    void storeSpeed(double value);
    void storeZDistance(double value);
    void storeZSpeed(double value);

    void requestPosition();
    void saveFinishPosition();
    // "Set Finish Position: X120.0 Y80.5" when a finish position is set.
    std::optional<std::string> finishLine() const;

  private:
    MacWS& ws_;
    MacJog& jog_;
    bool shown_ = false;
    double gx_ = 0;
    double gy_ = 0;
    std::string selPos_;
};

}  // namespace pelkor
