// mac_jog.cpp - Moves of the connected machine outside a job: the guard, jogs, moves to a point,
// the user origin, the status poll of the move panel and the arrow-key jog.
#include "desktop/model/machine/mac_jog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "link/device_transport.h"
#include "model/device/device_profile.h"
#include "model/text/number_text.h"
#include "model/text/unicode_text.h"
#include "platform/awaitables.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Turns requests for movement into G-code for the connected machine and keeps its status fresh. A
// relative X/Y jog passes canMove, has its target fitted to the bed, gets a feed from jogFeed and
// goes through sendMove and sendCommands to the coroutine sendLines. The coroutines hold only a
// weak reference to the current Life, so replacing it when the workspace changes its store, or
// destroying the object, ends them at their next lookup. Polling is counted, so beginPolling and
// endPolling must be called in pairs.
constexpr double kTolerance = 0.000001;  // mm

// Only `text` is lowered, so both prefixes must be passed in lower case.
bool beginsWithEither(std::string_view text, std::string_view a, std::string_view b) {
    const std::string lower = toLowerCase(text);
    return lower.starts_with(a) || lower.starts_with(b);
}

std::string feedWord(double feed, double fallback) {
    return " F" + std::to_string(jogFeed(feed, fallback));
}

}  // namespace

MacJog::MacJog(MacWS& ws, MacMove& move) : ws_(ws), move_(move) {
    life_->store = ws_.store();
    wsConnection_ = ws_.changed().connect([this](WsChange) { followStore(); });
}

// Only the poll is cancelled by hand. Tasks still sending lines lose their Life with this object
// and stop after the reply they are waiting for.
MacJog::~MacJog() {
    pollTask_.cancel();
}

void MacJog::followStore() {
    if (ws_.store() == life_->store) {
        return;
    }
    // The tasks of the old store stop at their next step.
    life_ = std::make_shared<Life>(Life{ws_.store()});
    pollTask_.cancel();
    pollTask_ = {};
    // Views that asked for polling earlier, even while there was no store, get it from the new
    // store without asking again.
    if (pollers_ > 0 && life_->store != nullptr) {
        pollTask_ = spawn(life_->store->executor(), pollLoop(life_));
    }
}

AppStore* MacJog::store() const {
    return ws_.store();
}

// The pointer holds only until the next suspension: a store switch during a co_await drops the
// Life, so the tasks look the store up again after waiting.
AppStore* MacJog::storeOf(const std::weak_ptr<Life>& life) {
    std::shared_ptr<Life> live = life.lock();
    return live ? live->store : nullptr;
}

std::optional<DeviceState> MacJog::deviceState() const {
    if (AppStore* s = store()) {
        return s->state().device;
    }
    return std::nullopt;
}

bool MacJog::jobBusy() const {
    AppStore* s = store();
    return s != nullptr && (s->jobStreaming() || s->jobs().sdUploading());
}

bool MacJog::isReady() const {
    AppStore* s = store();
    if (s == nullptr || !s->state().device.connected || jobBusy()) {
        return false;
    }
    // "Jog" counts as ready so that further jogs can be sent while one is still running.
    return beginsWithEither(s->state().device.state, "idle", "jog");
}

// The first check to fail picks the message, so the order matters. Alarm is tested before isReady,
// which would refuse it too, but only as a busy machine.
bool MacJog::canMove() {
    AppStore* s = store();
    if (s == nullptr) {
        return false;
    }
    if (!s->state().device.connected) {
        s->flashKey("flashConnectFirst");
        return false;
    }
    if (jobBusy()) {
        macFlash(ws_, "作业进行中，不能移动", "A job is running");
        return false;
    }
    const std::string& state = s->state().device.state;
    if (toLowerCase(state).starts_with("alarm")) {
        macFlash(ws_, "机器报警，请先解锁（$X）", "Machine in Alarm: unlock ($X) first");
        return false;
    }
    if (isReady()) {
        return true;
    }
    macFlash(ws_, "机器忙（" + state + "）", "Machine busy (" + state + ")");
    return false;
}

// Also sets or clears the warning: on a 400 x 300 bed, (410, 50) gives (400, 50) with a warning,
// and (20, 50) comes back unchanged and clears it.
Point MacJog::clampToBed(double x, double y) {
    const AppStore* s = store();
    const double w = currentBedW(s);
    const double h = currentBedH(s);
    const auto clamp = [](double v, double high) {
        // std::max and std::min would hand a NaN through here, so it is caught first. An infinite
        // value simply ends at 0 or `high`.
        return std::isnan(v) ? 0.0 : std::min(std::max(v, 0.0), high);
    };
    const Point clamped{clamp(x, w), clamp(y, h)};
    // A coordinate that is no number always counts as moved.
    const bool movedX = !(std::abs(clamped.x - x) <= kTolerance);
    const bool movedY = !(std::abs(clamped.y - y) <= kTolerance);
    if (!movedX && !movedY) {
        setWarn(std::nullopt);
        return clamped;
    }
    const std::string wText = std::to_string(clampedTruncate<long long>(w));
    const std::string hText = std::to_string(clampedTruncate<long long>(h));
    setWarn(macTextWithStoreLanguage(
        "超出工作区，已限制在 0–" + wText + " × 0–" + hText + " mm",
        "Outside the bed; clamped to 0–" + wText + " × 0–" + hText + " mm"));
    // The notice comes at every clamped target, even when the text is unchanged and setWarn
    // therefore stayed silent.
    if (notice_) {
        notice_(*warn_);
    }
    return clamped;
}

void MacJog::setWarn(std::optional<std::string> warn) {
    if (warn == warn_) {
        return;
    }
    warn_ = std::move(warn);
    changed_.emit();
}

void MacJog::jogXY(double dx, double dy, double feed) {
    if (!canMove()) {
        return;
    }
    // The copy makes the target and the remaining distance come from one reading. At X 395 on a
    // 400 mm wide bed, a jog of +10 is cut to a target of 400 and goes out as +5.
    const DeviceState device = store()->state().device;
    const Point target = clampToBed(device.mposX + dx, device.mposY + dy);
    const double mx = target.x - device.mposX;
    const double my = target.y - device.mposY;
    if (std::abs(mx) <= kTolerance && std::abs(my) <= kTolerance) {
        return;
    }
    sendMove("$J=G91 G21 X" + formatFixed(mx, 3) + " Y" + formatFixed(my, 3) +
             feedWord(feed, MacMove::kDefaultSpeed));
}

// The work area has only a width and a height, so the Z distance goes out as given.
void MacJog::jogZ(double dz, double feed) {
    if (!canMove()) {
        return;
    }
    sendMove("$J=G91 G21 Z" + formatFixed(dz, 3) + feedWord(feed, MacMove::kDefaultZSpeed));
}

void MacJog::moveTo(int sx, int sy, double feed) {
    if (!canMove()) {
        return;
    }
    const AppStore* s = store();
    const DeviceState& device = s->state().device;
    // The line names both axes, so one that should stay put is sent its present position: (1, 0)
    // on a 400 mm wide bed with the head at Y 35 asks for X 400, Y 35.
    const double x = sx > 0 ? currentBedW(s) : sx < 0 ? 0 : device.mposX;
    const double y = sy > 0 ? currentBedH(s) : sy < 0 ? 0 : device.mposY;
    sendMove("$J=G90 G21 X" + formatFixed(x, 3) + " Y" + formatFixed(y, 3) +
             feedWord(feed, MacMove::kDefaultSpeed));
}

void MacJog::jogTo(double x, double y, std::optional<double> z, double feed) {
    if (!canMove()) {
        return;
    }
    const Point target = clampToBed(x, y);
    std::string line = "$J=G90 G21 X" + formatFixed(target.x, 3) + " Y" + formatFixed(target.y, 3);
    if (z) {
        line += " Z" + formatFixed(*z, 3);
    }
    sendMove(line + feedWord(feed, MacMove::kDefaultSpeed));
}

void MacJog::cancelJog() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    // canMove is not asked, since it refuses in alarm and during a job, and a stop must get
    // through then too.
    const std::shared_ptr<DeviceTransport> link = s->device().transport();
    if (link && link->connected()) {
        s->device().cancelJog();
    }
}

void MacJog::setUserOrigin() {
    if (!canMove()) {
        return;
    }
    const DeviceState& device = store()->state().device;
    if (!move_.setUserOrigin(Point{device.mposX, device.mposY})) {
        return;
    }
    const std::string at =
        " X" + formatFixed(device.mposX, 2) + " Y" + formatFixed(device.mposY, 2);
    std::string text = macTextWithStoreLanguage("已设为用户原点", "User origin set") + at;
    store()->setFlash(std::move(text));
}

void MacJog::clearUserOrigin() {
    if (!canMove()) {
        return;
    }
    move_.setUserOrigin(std::nullopt);
    sendMove("G92.1");
    macFlash(ws_, "已清除用户原点", "User origin cleared");
}

bool MacJog::jogJ() const {
    AppStore* s = store();
    if (s == nullptr) {
        return true;
    }
    const KeyValueStore& settings = s->keyValueStore();
    return DeviceProfile::load(settings, precisionDeviceType(settings)).jogJ;
}

// jogLineAsGcode may turn one jog into several plain lines; sendLines then takes the machine lease
// to keep them together.
void MacJog::sendMove(const std::string& line) {
    sendCommands(jogLineAsGcode(line, jogJ()));
}

TaskHandle<void> MacJog::sendCommands(std::vector<std::string> lines) {
    AppStore* s = store();
    if (s == nullptr) {
        return {};
    }
    return spawn(s->executor(), sendLines(life_, std::move(lines)));
}

Task<void> MacJog::sendLines(std::weak_ptr<Life> life, std::vector<std::string> lines) {
    // A move of several lines holds the machine across them: a holder taking it between a
    // "G91" and its "G90" would leave the machine in relative mode for the next job.
    MachineOwner::Lease held;
    if (AppStore* s = storeOf(life); s != nullptr && lines.size() > 1) {
        held = s->machine().take(MachineUse::Move);
        if (!held) {
            if (const std::optional<MachineUse> holder = s->machine().refusedBy(MachineUse::Move)) {
                s->flashKey(MachineOwner::refusalKey(*holder, MachineUse::Move));
            }
            co_return;
        }
    }
    for (const std::string& line : lines) {
        AppStore* s = storeOf(life);
        if (s == nullptr) {
            co_return;
        }
        Task<std::optional<std::string>> call =
            held ? s->device().sendAndWaitHeld(held, line) : s->device().sendAndWait(line);
        const std::optional<std::string> reply = co_await call;
        // No reply: the session has said why; the next line may still go.
        if (reply && beginsWithEither(*reply, "error", "alarm")) {
            if (AppStore* still = storeOf(life)) {
                std::string text = line + ": " + *reply;
                still->setFlash(std::move(text));
            }
            // Later lines may depend on the refused one, so they are dropped; the refresh below
            // still runs and fetches the machine's state.
            break;
        }
    }
    if (AppStore* s = storeOf(life)) {
        Task<void> refresh = s->device().refreshStatus();
        co_await refresh;
    }
}

void MacJog::beginPolling() {
    ++pollers_;
    AppStore* s = store();
    if (!pollTask_.valid() && s != nullptr) {
        pollTask_ = spawn(s->executor(), pollLoop(life_));
    }
}

void MacJog::endPolling() {
    // An extra call stops at 0. Were the count to reach -1, the next beginPolling would only bring
    // it to 0, and followStore would not carry the poll over to a new store.
    pollers_ = std::max(pollers_ - 1, 0);
    if (pollers_ == 0) {
        pollTask_.cancel();
        pollTask_ = {};
    }
}

Task<void> MacJog::pollLoop(std::weak_ptr<Life> life) {
    for (;;) {
        // The wait comes first and each refresh is awaited, so the loop's requests do not overlap
        // and the gap runs from the end of the last one. During a job it keeps waiting without
        // asking.
        co_await sleepFor(kPollInterval);
        AppStore* s = storeOf(life);
        if (s == nullptr) {
            co_return;
        }
        if (s->state().device.connected && !s->jobStreaming() && !s->jobs().sdUploading()) {
            Task<void> refresh = s->device().refreshStatus();
            co_await refresh;
        }
    }
}

bool MacJog::arrowJog(double dx, double dy, double dz) {
    if (ws_.topTab() != "move" || !ws_.sel().empty() || ws_.fieldFocused()) {
        return false;
    }
    // A Z step wins: with dz not 0, dx and dy are ignored. The arguments scale the stored steps,
    // so dx = -1 with a 10 mm step means -10 mm.
    if (dz != 0) {
        jogZ(dz * move_.zDist(), move_.zSpeed());
    } else {
        jogXY(dx * move_.dist(), dy * move_.dist(), move_.speed());
    }
    return true;
}

double MacJog::jogSpeed() const {
    return move_.speed();
}

std::optional<Point> MacJog::userOrigin() const {
    return move_.userOrigin();
}

long long jogFeed(double feed, double fallback) {
    // An infinite feed takes the fallback too, not the upper limit. Otherwise 1200.9 becomes 1200,
    // 0 becomes 1 and 45000 becomes 30000.
    const double usable = std::isfinite(feed) ? feed : fallback;
    return clampedTruncate<long long>(std::clamp(usable, MacJog::kMinFeed, MacJog::kMaxFeed));
}

Rect gcodeBounds(const std::vector<std::string>& lines) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The current point starts at 0, 0 and carries over between lines, so an axis left out keeps
    // its value. "G0 X10 Y5", "G1 X30", "G1 Y25", "G1 X10", "G1 Y5" give (10, 5, 20, 20).
    double x = 0;
    double y = 0;
    double minX = kInf;
    double minY = kInf;
    double maxX = -kInf;
    double maxY = -kInf;
    for (const std::string& line : lines) {
        const bool feed = line.starts_with("G1");
        if (!feed && !line.starts_with("G0")) {
            continue;
        }
        std::string_view rest = line;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view word = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
            if (word.size() < 2 || (word.front() != 'X' && word.front() != 'Y')) {
                continue;
            }
            // A word whose number cannot be read leaves its axis where it was.
            if (const std::optional<double> value = parseDecimal(word.substr(1))) {
                (word.front() == 'X' ? x : y) = *value;
            }
        }
        if (feed) {
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace pelkor
