// mac_move.h - The move settings: jog steps and feeds, machine model, saved positions, macros,
// the finish and last job positions and the user origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/machine/move_records.h"
#include "geometry/shapes/point.h"
#include "platform/signal.h"

namespace pelkor {

class KeyValueStore;
class MacWS;
struct KeptAside;

// Every value is written to the key-value store the moment it is set, and read once, when the
// object is made. A stored list or position that cannot be read is moved aside under a key of
// its own before the empty value is installed, and the user is told on the console and the
// banner (as soon as the workspace has a store). Main thread only; `changed()` follows every
// change.
class MacMove {
  public:
    static constexpr std::string_view kPositionsKey = "mac.savedPositions";
    static constexpr std::string_view kMacrosKey = "mac.macros";
    static constexpr std::string_view kFinishKey = "mac.finishPos";
    static constexpr std::string_view kLastJobXKey = "mac.lastJobX";
    static constexpr std::string_view kLastJobYKey = "mac.lastJobY";
    static constexpr std::string_view kShowLastKey = "mac.showLast";
    static constexpr std::string_view kDistKey = "mac.jogDist";
    static constexpr std::string_view kSpeedKey = "mac.jogSpeed";
    static constexpr std::string_view kZDistKey = "mac.zDist";
    static constexpr std::string_view kZSpeedKey = "mac.zSpeed";
    static constexpr std::string_view kProfileKey = "mac.profile";
    static constexpr std::string_view kUserOriginKey = "mac.userOrigin";

    static constexpr double kDefaultDist = 10;     // mm
    static constexpr double kDefaultSpeed = 800;   // mm/min
    static constexpr double kDefaultZDist = 10;    // mm
    static constexpr double kDefaultZSpeed = 250;  // mm/min

    MacMove(KeyValueStore& settings, MacWS& ws);
    MacMove(const MacMove&) = delete;
    MacMove& operator=(const MacMove&) = delete;

    Signal<>& changed() { return changed_; }

    // The lists and the finish position are refused whole, published and stored value left as
    // they were, when they hold a number that is not finite (false, and the user is told).
    const std::vector<MacSavedPos>& positions() const { return positions_; }
    bool savePositions(std::vector<MacSavedPos> positions);
    const std::vector<MacMacro>& macros() const { return macros_; }
    bool saveMacros(std::vector<MacMacro> macros);
    const std::optional<MacSavedPos>& finishPos() const { return finishPos_; }
    bool setFinishPosition(std::optional<MacSavedPos> position);

    // Where the head was when the last job ended; a point that is not finite clears it.
    const std::optional<Point>& lastJobPos() const { return lastJobPos_; }
    void setLastJobPosition(std::optional<Point> position);
    bool showLast() const { return showLast_; }
    void setShowLast(bool show);

    // Steps (mm) and feeds (mm/min); a value that is not finite is refused (false).
    double dist() const { return dist_; }
    bool setDist(double value);
    double speed() const { return speed_; }
    bool setSpeed(double value);
    double zDist() const { return zDist_; }
    bool setZDist(double value);
    double zSpeed() const { return zSpeed_; }
    bool setZSpeed(double value);
    // The machine model chosen in the job panel.
    const std::string& profile() const { return profile_; }
    void setProfile(std::string profile);

    // The user origin (machine mm), read from the store on first use.
    std::optional<Point> userOrigin() const;
    // A point that is not finite is refused (false).
    bool setUserOrigin(std::optional<Point> origin);

    // Reads every value again, as settings brought back into the store left them; writes
    // nothing.
    void reload();

  private:
    // Reads every value; `writable`: writes each back under its key.
    void load(bool writable);
    struct Notice {
        std::string console;  // the console line
        std::string zh;       // the banner's pair
        std::string en;
    };

    // Stores the list, then publishes it; a list that cannot be stored is refused and reported.
    template <class List>
    bool saveList(std::string_view key, List& member, List value);
    void storeLastJobPosition();
    bool setNumber(double& member, std::string_view key, double value);
    // Tells the user now, or once the workspace has a store.
    void reportKeptAside(const KeptAside& kept);
    void reportNotSaved(std::string_view key, const std::string& reason);
    void report(Notice notice);
    void deliverReports();
    void notify();

    KeyValueStore& settings_;
    MacWS& ws_;
    Connection wsConnection_;
    std::vector<Notice> pending_;

    std::vector<MacSavedPos> positions_;
    std::vector<MacMacro> macros_;
    std::optional<MacSavedPos> finishPos_;
    std::optional<Point> lastJobPos_;
    bool showLast_ = false;
    double dist_ = kDefaultDist;
    double speed_ = kDefaultSpeed;
    double zDist_ = kDefaultZDist;
    double zSpeed_ = kDefaultZSpeed;
    std::string profile_ = "V75";
    mutable std::optional<std::optional<Point>> userOrigin_;  // outer: loaded yet

    Signal<> changed_;
};

// The user origin stored under "mac.userOrigin": a JSON list of exactly two numbers [X, Y];
// anything else is no origin. Saving none removes the key.
std::optional<Point> loadUserOrigin(const KeyValueStore& settings);
void saveUserOrigin(KeyValueStore& settings, const std::optional<Point>& origin);

// The value clamped into [low, high] (a value that is not finite gives low); when it had to
// change, the banner says "Allowed range <low>–<high>; adjusted" (when the workspace has a
// store).
double moveRangeMessage(MacWS& ws, double value, double low, double high);

}  // namespace pelkor
