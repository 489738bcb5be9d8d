// mac_move.cpp - The move settings: jog steps and feeds, machine model, saved positions, macros,
// the finish and last job positions and the user origin.
#include "desktop/model/machine/mac_move.h"

#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/prefs/stored_settings.h"
#include "desktop/model/workspace/mac_ws.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Keeps the move settings in memory beside their copies in the key-value store. The constructor
// and reload fill the members through load; after that the setters write a change to the store and
// emit changed(). The lists and the finish position are stored first and published only if that
// worked. The user origin stays out of load and is read when first asked for. Problems with stored
// values become notices, which wait in a queue until the workspace has an AppStore to show them;
// each workspace change tries to deliver them again.
bool isFinitePoint(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The finish position: JSON null is none; a position otherwise.
std::optional<MacSavedPos> loadFinishPosition(KeyValueStore& settings,
                                              std::optional<KeptAside>& kept) {
    std::optional<std::string> text = storedJsonText(settings, MacMove::kFinishKey, kept);
    if (!text) {
        return std::nullopt;
    }
    std::string reason;
    if (std::optional<JsonValue> json = parseJsonText(*text, &reason)) {
        // A stored null is the "no position" that saveFinishPosition writes, so it is not treated
        // as unreadable.
        if (json->is_null()) {
            return std::nullopt;
        }
        if (std::optional<MacSavedPos> position = decodeJson<MacSavedPos>(*json, &reason)) {
            return position;
        }
    }
    // Reached when the text is not JSON or the JSON is not a position; `reason` then comes from
    // the step that failed.
    kept = keepStoredValueAside(settings, MacMove::kFinishKey, std::move(reason));
    return std::nullopt;
}

bool saveFinishPosition(KeyValueStore& settings, const std::optional<MacSavedPos>& position,
                        std::string* error) {
    // None is written as the word null instead of removing the key; loadFinishPosition reads it
    // back as none.
    if (!position) {
        const std::string null = "null";
        settings.setBytes(MacMove::kFinishKey, KvBytes(null.begin(), null.end()));
        return true;
    }
    return saveDefaultsJson(settings, MacMove::kFinishKey, *position, error);
}

}  // namespace

MacMove::MacMove(KeyValueStore& settings, MacWS& ws) : settings_(settings), ws_(ws) {
    // Each value goes back under its key, so the keys always hold a readable value after
    // start; whatever could not be read was moved aside first. A read-only run writes nothing.
    load(!settings_.readOnly());
    wsConnection_ = ws_.changed().connect([this](WsChange) { deliverReports(); });
}

void MacMove::reload() {
    // load does not touch the user origin; emptying the outer optional makes the next userOrigin()
    // read it again.
    userOrigin_.reset();
    load(false);
    notify();
}

void MacMove::load(bool writable) {
    dist_ = storedNumber(settings_, kDistKey).value_or(kDefaultDist);
    speed_ = storedNumber(settings_, kSpeedKey).value_or(kDefaultSpeed);
    zDist_ = storedNumber(settings_, kZDistKey).value_or(kDefaultZDist);
    zSpeed_ = storedNumber(settings_, kZSpeedKey).value_or(kDefaultZSpeed);
    profile_ = settings_.getString(kProfileKey).value_or("V75");

    std::optional<KeptAside> kept;
    positions_ = loadDefaultsJson<std::vector<MacSavedPos>>(settings_, kPositionsKey, kept)
                     .value_or(std::vector<MacSavedPos>{});
    if (kept) {
        // One variable serves three reads, so it is emptied here; otherwise this report would be
        // made again after the next read.
        reportKeptAside(*std::exchange(kept, std::nullopt));
    }
    if (writable) {
        saveDefaultsJson(settings_, kPositionsKey, positions_);
    }
    macros_ = loadDefaultsJson<std::vector<MacMacro>>(settings_, kMacrosKey, kept)
                  .value_or(std::vector<MacMacro>{});
    if (kept) {
        reportKeptAside(*std::exchange(kept, std::nullopt));
    }
    if (writable) {
        saveDefaultsJson(settings_, kMacrosKey, macros_);
    }
    finishPos_ = loadFinishPosition(settings_, kept);
    if (kept) {
        reportKeptAside(*kept);
    }
    if (writable) {
        saveFinishPosition(settings_, finishPos_, nullptr);
    }

    const std::optional<double> x = storedNumber(settings_, kLastJobXKey);
    const std::optional<double> y = storedNumber(settings_, kLastJobYKey);
    lastJobPos_.reset();
    // A position needs both numbers; an X without its Y counts as none.
    if (x && y && std::isfinite(*x) && std::isfinite(*y)) {
        lastJobPos_ = Point{*x, *y};
        if (writable) {
            storeLastJobPosition();
        }
    }
    // The flag holds only together with a position: a stored true without one becomes false here,
    // and a writable load stores that false.
    showLast_ = settings_.getBool(kShowLastKey).value_or(false) && lastJobPos_.has_value();
    if (writable) {
        storeBoolRefreshingWorkspace(settings_, ws_, kShowLastKey, showLast_);
    }
}

// The order matters: the member is replaced and listeners are told only after the list was stored,
// so a failed save does not leave a list on show that would be gone after a restart.
template <class List>
bool MacMove::saveList(std::string_view key, List& member, List value) {
    std::string error;
    if (!saveDefaultsJson(settings_, key, value, &error)) {
        reportNotSaved(key, error);
        return false;
    }
    member = std::move(value);
    notify();
    return true;
}

bool MacMove::savePositions(std::vector<MacSavedPos> positions) {
    return saveList(kPositionsKey, positions_, std::move(positions));
}

bool MacMove::saveMacros(std::vector<MacMacro> macros) {
    return saveList(kMacrosKey, macros_, std::move(macros));
}

bool MacMove::setFinishPosition(std::optional<MacSavedPos> position) {
    std::string error;
    if (!saveFinishPosition(settings_, position, &error)) {
        reportNotSaved(kFinishKey, error);
        return false;
    }
    finishPos_ = std::move(position);
    notify();
    return true;
}

void MacMove::setLastJobPosition(std::optional<Point> position) {
    lastJobPos_ = position;
    storeLastJobPosition();
    notify();
}

void MacMove::storeLastJobPosition() {
    // Both keys are written or removed together, so a later load does not pair an old X with a new
    // Y.
    if (!lastJobPos_ || !isFinitePoint(*lastJobPos_)) {
        settings_.remove(kLastJobXKey);
        settings_.remove(kLastJobYKey);
    } else {
        settings_.setDouble(kLastJobXKey, lastJobPos_->x);
        settings_.setDouble(kLastJobYKey, lastJobPos_->y);
    }
    ws_.announceChange(WsChange::Options);
}

void MacMove::setShowLast(bool show) {
    showLast_ = show;
    storeBoolRefreshingWorkspace(settings_, ws_, kShowLastKey, showLast_);
    notify();
}

// No range is checked here: a speed of 50000 is stored as it is, and jogFeed brings it down to
// 30000 when a jog line is built. A refused value changes nothing and sends no signal.
bool MacMove::setNumber(double& member, std::string_view key, double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    setAndStoreDouble(settings_, key, member, value);
    notify();
    return true;
}

bool MacMove::setDist(double value) {
    return setNumber(dist_, kDistKey, value);
}

bool MacMove::setSpeed(double value) {
    return setNumber(speed_, kSpeedKey, value);
}

bool MacMove::setZDist(double value) {
    return setNumber(zDist_, kZDistKey, value);
}

bool MacMove::setZSpeed(double value) {
    return setNumber(zSpeed_, kZSpeedKey, value);
}

void MacMove::setProfile(std::string profile) {
    profile_ = std::move(profile);
    storeString(settings_, kProfileKey, profile_);
    notify();
}

std::optional<Point> MacMove::userOrigin() const {
    // After the first read the outer optional is set even when there is no origin, so the store is
    // not asked again until reload.
    if (!userOrigin_) {
        userOrigin_ = loadUserOrigin(settings_);
    }
    return *userOrigin_;
}

bool MacMove::setUserOrigin(std::optional<Point> origin) {
    if (origin && !isFinitePoint(*origin)) {
        return false;
    }
    // Setting none fills the outer optional with an empty inner one, so a cleared origin counts as
    // read.
    userOrigin_ = origin;
    saveUserOrigin(settings_, origin);
    notify();
    return true;
}

void MacMove::reportKeptAside(const KeptAside& kept) {
    // The reason goes only into the console line; the banner pair leaves it out.
    report({"Could not read " + kept.key + " (" + kept.reason + "); kept it as " + kept.keptUnder,
            "无法读取 " + kept.key + "，已另存为 " + kept.keptUnder,
            "Could not read " + kept.key + "; kept it as " + kept.keptUnder});
}

void MacMove::reportNotSaved(std::string_view key, const std::string& reason) {
    const std::string name(key);
    report({"Could not save " + name + " (" + reason + "); the previous value is kept",
            "无法保存 " + name + "，已保留原值",
            "Could not save " + name + "; the previous value is kept"});
}

void MacMove::report(Notice notice) {
    pending_.push_back(std::move(notice));
    deliverReports();
}

void MacMove::deliverReports() {
    AppStore* store = ws_.store();
    if (store == nullptr || pending_.empty()) {
        return;
    }
    // The queue is emptied before anything is shown, so if showing a notice changes the workspace
    // and leads back here, no notice comes twice.
    const std::vector<Notice> notices = std::exchange(pending_, {});
    for (const Notice& notice : notices) {
        store->appendConsole(notice.console);
        macFlash(ws_, notice.zh, notice.en);
    }
}

void MacMove::notify() {
    changed_.emit();
}

std::optional<Point> loadUserOrigin(const KeyValueStore& settings) {
    std::optional<KvBytes> bytes = settings.getBytes(MacMove::kUserOriginKey);
    if (!bytes) {
        return std::nullopt;
    }
    std::optional<JsonValue> json = parseJsonText(std::string(bytes->begin(), bytes->end()));
    // The size is checked first, so both indexes below exist. [12.5, 40] becomes X 12.5, Y 40;
    // [12.5] gives none, and the stored value is not moved aside as an unreadable finish position
    // is.
    if (!json || !json->is_array() || json->size() != 2) {
        return std::nullopt;
    }
    std::optional<std::vector<double>> numbers = decodeJson<std::vector<double>>(*json);
    if (!numbers) {
        return std::nullopt;
    }
    return Point{(*numbers)[0], (*numbers)[1]};
}

void saveUserOrigin(KeyValueStore& settings, const std::optional<Point>& origin) {
    if (!origin) {
        settings.remove(MacMove::kUserOriginKey);
        return;
    }
    saveDefaultsJson(settings, MacMove::kUserOriginKey, std::vector<double>{origin->x, origin->y});
}

double moveRangeMessage(MacWS& ws, double value, double low, double high) {
    // `low` must not exceed `high`, as std::clamp requires. 45000 in the range 1 to 30000 gives
    // 30000, but infinity gives `low`.
    const double result = std::isfinite(value) ? std::clamp(value, low, high) : low;
    // NaN equals nothing, so it does not return here and leads to the message.
    if (result == value) {
        return result;
    }
    const std::string lo = formatFixed(low, 3);
    const std::string hi = formatFixed(high, 3);
    macFlash(ws, "超出范围 " + lo + "–" + hi + "，已调整",
             "Allowed range " + lo + "–" + hi + "; adjusted");
    return result;
}

}  // namespace pelkor
