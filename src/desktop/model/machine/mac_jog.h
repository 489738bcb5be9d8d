// mac_jog.h - Moves of the connected machine outside a job: the guard, jogs, moves to a point,
// the user origin, the status poll of the move panel and the arrow-key jog.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/workspace/workspace_peers.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/device/device_state.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"

namespace pelkor {

class AppStore;
class MacMove;
class MacWS;

// Every move passes the same guard (connected, no job streaming or uploading, not in alarm,
// idle or jogging), is clamped to the work area where it has a target there, goes out as one
// "$J=" jog line (plain moves when the machine's profile has "$J=" jogging off) on a task that
// stops at the first error or alarm reply and then asks for a fresh status. The store is the
// workspace's, so menus and keys move the machine before the move panel was ever shown.
// Main thread only; `changed()` follows a change of `warn`.
class MacJog final : public MoveControls {
  public:
    static constexpr Millis kPollInterval{250};
    // Feeds are kept within this range where they are used.
    static constexpr double kMinFeed = 1;
    static constexpr double kMaxFeed = 30000;

    MacJog(MacWS& ws, MacMove& move);
    ~MacJog() override;
    MacJog(const MacJog&) = delete;
    MacJog& operator=(const MacJog&) = delete;

    Signal<>& changed() { return changed_; }
    AppStore* store() const;
    MacMove& move() const { return move_; }
    // The machine profile jogs with "$J=" (which 0x85 stops); without a store, true.
    bool jogJ() const;
    // The last clamp warning; none when the last clamped target lay on the work area.
    const std::optional<std::string>& warn() const { return warn_; }
    // Shows a clamp warning as the floating notice over the canvas.
    void setNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

    // The guard: on refusal the banner says why (nothing without a store).
    bool canMove();
    // The same conditions without a message, for enabling buttons.
    bool isReady() const;
    bool jobBusy() const;
    std::optional<DeviceState> deviceState() const;
    // The target kept on the work area; a coordinate that is no number becomes 0. A target
    // that had to move sets `warn` and shows it through the notice.
    Point clampToBed(double x, double y);

    // Relative X/Y jog, clamped to the work area; nothing when the clamped move is nil.
    void jogXY(double dx, double dy, double feed);
    void jogZ(double dz, double feed);
    // Absolute move to the work-area edge in the directions (-1, 0 or 1; 0 keeps the axis).
    void moveTo(int sx, int sy, double feed);
    // Absolute move to a point, clamped to the work area.
    void jogTo(double x, double y, std::optional<double> z, double feed);
    // The real-time jog cancel, on any connected link and in any machine state.
    void cancelJog();
    // The head position becomes the user origin; nothing is sent to the machine.
    void setUserOrigin();
    // Clears the user origin and the machine's G92 offset.
    void clearUserOrigin();
    // Sends the lines one by one, stops at the first reply beginning "error" or "alarm"
    // (the banner shows the line and the reply), then refreshes the status once.
    TaskHandle<void> sendCommands(std::vector<std::string> lines);

    // The move panel's status poll: one poll every 250 ms while at least one view asked.
    void beginPolling();
    void endPolling();
    int pollers() const { return pollers_; }
    bool polling() const { return pollTask_.valid(); }

    // ---- MoveControls
    // Jogs by the stored steps while the move panel shows, nothing is selected and no field
    // has the keyboard; true when it took the key, also when the guard refused the move.
    bool arrowJog(double dx, double dy, double dz) override;
    double jogSpeed() const override;
    std::optional<Point> userOrigin() const override;

  private:
    // What the tasks reach; a new one for every store, so that a task of the old store stops.
    struct Life {
        AppStore* store = nullptr;
    };
    static AppStore* storeOf(const std::weak_ptr<Life>& life);
    static Task<void> sendLines(std::weak_ptr<Life> life, std::vector<std::string> lines);
    static Task<void> pollLoop(std::weak_ptr<Life> life);
    void followStore();
    // The line through the profile's "$J=" switch, sent on a task of its own.
    void sendMove(const std::string& line);
    void setWarn(std::optional<std::string> warn);

    MacWS& ws_;
    MacMove& move_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    Connection wsConnection_;
    std::function<void(const std::string&)> notice_;
    std::optional<std::string> warn_;
    TaskHandle<void> pollTask_;
    int pollers_ = 0;
    Signal<> changed_;
};

// The feed word's number: whole mm/min, its fraction cut off, within 1-30000; a feed that is
// no number counts as `fallback`.
long long jogFeed(double feed, double fallback);

// The X/Y extent of the feed moves (lines beginning "G1"; "G0" lines only move the current
// point), as (min X, min Y, width, height); (+inf, +inf, -inf, -inf) without any.
Rect gcodeBounds(const std::vector<std::string>& lines);

}  // namespace pelkor
