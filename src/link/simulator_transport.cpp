// simulator_transport.cpp - A small simulated GRBL machine behind the link interface.
#include "link/simulator_transport.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/stream_rule.h"

namespace pelkor {

namespace {

using namespace std::chrono_literals;

constexpr auto kLineDelay = 8ms;
constexpr auto kPauseInterval = 40ms;
constexpr double kHomingSeconds = 0.8;
// A homing waited for looks this often whether a reset ended it.
constexpr std::chrono::milliseconds kHomingLook{20};
constexpr double kLimitSlack = 0.001;  // mm a jog may pass the bed edge

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of a number "[-+]?\d*\.?\d+" at the start of `s`, 0 when there is none.
std::size_t numberLength(std::string_view s) {
    // A sign alone counts as no number: "-" gives 0, while "-12X" gives 3.
    std::size_t pos = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    std::size_t intStart = pos;
    while (pos < s.size() && isDigit(s[pos])) {
        ++pos;
    }
    bool hasInt = pos > intStart;
    // A dot counts only with a digit behind it: "12." gives 2 and leaves the dot out, while "-.5"
    // gives 3 without any integer digits.
    if (pos + 1 < s.size() && s[pos] == '.' && isDigit(s[pos + 1])) {
        ++pos;
        while (pos < s.size() && isDigit(s[pos])) {
            ++pos;
        }
        return pos;
    }
    return hasInt ? pos : 0;
}

// The value of the first word of `letter` (either case) directly followed by a number. A
// space after the letter or an exponent is not part of it; a value too large to be a finite
// double counts as not given.
std::optional<double> axisWord(std::string_view text, char letter) {
    // `letter` must be an upper-case ASCII letter, or this offset does not give its lower-case
    // form.
    const char lower = static_cast<char>(letter - 'A' + 'a');
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != letter && text[at] != lower) {
            continue;
        }
        std::string_view rest = text.substr(at + 1);
        std::size_t length = numberLength(rest);
        // A letter without a number does not end the search: in "XX5" the first X is passed over
        // and the second gives 5.
        if (length == 0) {
            continue;
        }
        std::string_view number = rest.substr(0, length);
        bool negative = number.front() == '-';
        // from_chars refuses a leading plus, so the sign is taken off here and a minus is put back
        // on return. The view already ends where numberLength stopped, so "1e3" reads as 1.
        if (number.front() == '-' || number.front() == '+') {
            number.remove_prefix(1);
        }
        double value = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || !std::isfinite(value)) {
            return std::nullopt;
        }
        return negative ? -value : value;
    }
    return std::nullopt;
}

// "%.3f" in the POSIX locale, whatever the process locale is.
std::string formatMm(double value) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    // A value with too many digits for the buffer is reported as zero rather than cut short.
    if (error != std::errc()) {
        return "0.000";
    }
    return std::string(buffer, end);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

SimulatorTransport::SimulatorTransport(const SteadyTime& time) : time_(time), mStart_(time.now()) {}

void SimulatorTransport::setBedSize(double widthMm, double heightMm) {
    std::lock_guard lock(mutex_);
    bedW_ = widthMm;
    bedH_ = heightMm;
}

void SimulatorTransport::setHeld(bool held) {
    std::lock_guard lock(mutex_);
    held_ = held;
}

std::string SimulatorTransport::send(std::string_view cmd, const CancelToken& token) {
    return execute(cmd, token);
}

std::string SimulatorTransport::query(std::string_view cmd, std::chrono::milliseconds,
                                      std::optional<std::string_view>, const CancelToken& token) {
    return execute(cmd, token);
}

// Takes the lock directly instead of going through execute, so it neither waits 8 ms nor queues
// behind a homing. That is what lets a reset reach a homing that other callers are waiting for.
std::string SimulatorTransport::sendRealtime(std::string_view cmd, const CancelToken&) {
    std::lock_guard lock(mutex_);
    if (cmd == realtime::kStatus) {
        return statusLine();
    }
    if (cmd == realtime::kFeedHold) {
        held_ = true;
    } else if (cmd == realtime::kCycleStart) {
        held_ = false;
    } else if (char32_t first = firstCodePoint(cmd); first == 0x18 || first == 0x85) {
        // Reset and jog cancel stop a timed move where it has got to.
        updateMotion();
        // The position has to be brought up to date before this, because updateMotion does nothing
        // once moving_ is false. Clearing homing_ releases the callers in waitWhileHoming at their
        // next look.
        moving_ = false;
        homing_ = false;
        if (first == 0x18) {
            held_ = false;
        }
    }
    return "";
}

// Both calls take mutex_ themselves and it is not recursive, so this method must not hold it.
void SimulatorTransport::softReset(const CancelToken& token) {
    setHeld(false);
    sendRealtime(realtime::kSoftReset, token);
}

void SimulatorTransport::stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                                const CancelToken& token) {
    StreamRuleValues values{.pauseInterval = kPauseInterval, .examineReplies = false};
    runStreamRule(lines, hooks, token, values, time_,
                  [&](std::string_view entry) { return execute(entry, token); });
}

std::string SimulatorTransport::execute(std::string_view cmd, const CancelToken& token) {
    std::string t = upperCased(trimmed(cmd));
    ensureOneLine(t);
    // Slept without the lock, so status requests and resets from other threads are still answered
    // during the delay.
    time_.sleepFor(kLineDelay, token);
    // Homing is split off before the lock is taken because it waits for its own end; under the
    // lock neither a reset nor a status request could get in.
    if (t == "$H") {
        return home(token);
    }
    // GRBL reads no line while it homes: one that came meanwhile runs once the machine is home.
    waitWhileHoming(token);
    std::lock_guard lock(mutex_);
    return runCommand(t);
}

std::string SimulatorTransport::home(const CancelToken& token) {
    waitWhileHoming(token);  // a second homing waits for the first, as any line does
    {
        // The lock must end with this block, since waitWhileHoming takes it again. updateMotion
        // comes first so that homing starts from where a running jog has got to, not from the last
        // computed position.
        std::lock_guard lock(mutex_);
        updateMotion();
        startMove(Point{}, kHomingSeconds);
        homing_ = true;
        alarm_ = false;
    }
    // Answered once the machine is home (or a reset ended the homing).
    waitWhileHoming(token);
    return "ok";
}

void SimulatorTransport::waitWhileHoming(const CancelToken& token) {
    while (true) {
        SteadyTime::Duration left{};
        {
            std::lock_guard lock(mutex_);
            updateMotion();
            if (!homing_) {
                return;
            }
            const auto length = std::chrono::duration_cast<SteadyTime::Duration>(
                std::chrono::duration<double>(mDur_));
            // Sleeps for the time left, but within 1 to 20 ms: with 300 ms left it sleeps 20, with
            // 5 left it sleeps 5. The upper bound notices a reset soon, and the lower one keeps a
            // remainder rounded to zero from spinning the loop.
            left =
                std::clamp<SteadyTime::Duration>(mStart_ + length - time_.now(), 1ms, kHomingLook);
        }
        time_.sleepFor(left, token);
    }
}

// The order of the tests matters: the status request and the unlock come before the alarm check,
// so both are answered in an alarm.
std::string SimulatorTransport::runCommand(const std::string& t) {
    if (t == "?") {
        return statusLine();
    }
    if (t == "$X") {
        alarm_ = false;
        return "ok";
    }
    if (alarm_ && !startsWith(t, "$")) {
        return "error:9";
    }
    if (startsWith(t, "$J=")) {
        return jog(std::string_view(t).substr(3));
    }
    // Tested before "G92", which is a prefix of it and would otherwise catch it.
    if (startsWith(t, "G92.1")) {
        updateMotion();
        ox_ = oy_ = oz_ = 0;
        return "ok";
    }
    if (startsWith(t, "G92")) {
        updateMotion();
        std::string_view words = std::string_view(t).substr(3);
        if (auto x = axisWord(words, 'X')) {
            // The offset is chosen so that the current place reads as the given value: at machine
            // X 120, "G92 X20" stores 100, and a later absolute X0 means machine 100. Axes not
            // named keep their offsets.
            ox_ = mx_ - *x;
        }
        if (auto y = axisWord(words, 'Y')) {
            oy_ = my_ - *y;
        }
        if (auto z = axisWord(words, 'Z')) {
            oz_ = mz_ - *z;
        }
        return "ok";
    }
    // Lines that match nothing above are acknowledged too, even when they change nothing.
    applyModalAndMove(t);
    return "ok";
}

std::string SimulatorTransport::jog(std::string_view body) {
    updateMotion();
    // Chained jogs add up from the end of the running one, not from where the machine is now. With
    // a jog to X10 at X4, "$J=G91 X10 F600" aims at X20, covers the remaining 16 mm at 10 mm/s and
    // takes 1.6 s.
    const Point base = moving_ ? mTo_ : position();
    // A mode in the jog line holds for that jog alone; absolute_ is read as the default and not
    // changed.
    bool incremental = contains(body, "G91") ? true : contains(body, "G90") ? false : !absolute_;
    auto feed = axisWord(body, 'F');
    if (!feed || *feed <= 0) {
        return "error:22";
    }
    // Targets are machine coordinates: an absolute word is a work coordinate and needs the offset,
    // while the base already is a machine position.
    auto target = [&](char letter, double baseValue, double offsetValue) {
        auto value = axisWord(body, letter);
        if (!value) {
            return baseValue;
        }
        return incremental ? baseValue + *value : *value + offsetValue;
    };
    const Point to{target('X', base.x, ox_), target('Y', base.y, oy_), target('Z', base.z, oz_)};
    // A refused jog returns before startMove, so a move already running goes on. On a 400 mm bed
    // 400.0005 passes and 400.01 does not.
    if (to.x < -kLimitSlack || to.y < -kLimitSlack || to.x > bedW_ + kLimitSlack ||
        to.y > bedH_ + kLimitSlack) {
        return "error:15";
    }
    const Point from = position();
    double distance =
        std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y) +
                  (to.z - from.z) * (to.z - from.z));
    startMove(to, distance / (*feed / 60.0));
    // startMove sets the flag unconditionally; a jog of no length clears it again so that the
    // status does not read "Jog".
    moving_ = distance > 0;
    return "ok";
}

void SimulatorTransport::applyModalAndMove(const std::string& t) {
    // The mode is set before any axis is moved, so "G91 X5" is already relative. With both words
    // in a line, G91 wins.
    if (contains(t, "G90")) {
        absolute_ = true;
    }
    if (contains(t, "G91")) {
        absolute_ = false;
    }
    if (!startsWith(t, "G0") && !startsWith(t, "G1") && !startsWith(t, "G90") &&
        !startsWith(t, "G91")) {
        return;
    }
    updateMotion();
    moving_ = false;  // a running timed move stops where it is
    auto moveAxis = [&](char letter, double& axis, double offsetValue) {
        if (auto value = axisWord(t, letter)) {
            // With an X offset of 100, "G90 X20" goes to machine 120 and "G91 X5" then to 125.
            axis = *value + (absolute_ ? offsetValue : axis);
        }
    };
    moveAxis('X', mx_, ox_);
    moveAxis('Y', my_, oy_);
    moveAxis('Z', mz_, oz_);
}

// Callers run updateMotion first, because the start point is the stored position.
void SimulatorTransport::startMove(const Point& to, double seconds) {
    mFrom_ = position();
    mTo_ = to;
    mStart_ = time_.now();
    mDur_ = seconds;
    moving_ = true;
}

// No thread moves the machine: its position is worked out from the clock when something asks. A 2
// s move from 0 to 20 stands at 5 after 0.5 s. Each method that reads the position or replaces a
// move must therefore call this first, holding mutex_.
void SimulatorTransport::updateMotion() {
    if (!moving_) {
        return;
    }
    // A move without duration counts as finished, which also avoids dividing by zero.
    double fraction = 1;
    if (mDur_ > 0) {
        // Elapsed time in whole units first, so that a move ends exactly on time.
        double elapsed = std::chrono::duration<double>(time_.now() - mStart_).count();
        fraction = std::min(1.0, elapsed / mDur_);
    }
    mx_ = mFrom_.x + fraction * (mTo_.x - mFrom_.x);
    my_ = mFrom_.y + fraction * (mTo_.y - mFrom_.y);
    mz_ = mFrom_.z + fraction * (mTo_.z - mFrom_.z);
    if (fraction >= 1) {
        moving_ = false;
        homing_ = false;
    }
}

std::string SimulatorTransport::statusLine() {
    updateMotion();
    // The first match wins. Homing is tested before moving because a homing sets both flags.
    const char* state = alarm_    ? "Alarm"
                        : held_   ? "Hold:0"
                        : homing_ ? "Home"
                        : moving_ ? "Jog"
                                  : "Idle";
    return std::string("<") + state + "|MPos:" + formatMm(mx_) + "," + formatMm(my_) + "," +
           formatMm(mz_) + "|FS:0,0|WCO:" + formatMm(ox_) + "," + formatMm(oy_) + "," +
           formatMm(oz_) + ">";
}

}  // namespace pelkor
