// live_device_session_commands.cpp - One-off machine commands: console, jog, origin, zero, air.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>

#include "app/store/app_store.h"
#include "device/grbl_setting_value.h"
#include "device/live_device_session.h"
#include "link/device_transport.h"
#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "model/device/device_profile.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Feed limits in millimetres per minute for the move to the work origin; goToOrigin clamps the jog
// feed setting into this range.
constexpr std::int64_t kOriginFeedMin = 50;
constexpr std::int64_t kOriginFeedMax = 15000;

// A number with `decimals` places and a point, whatever the process locale.
std::string fixed(double value, int decimals) {
    // Negative zero compares equal to 0, so this branch also catches the -0.0 that a zero
    // direction times a negative step gives.
    if (value == 0) {
        value = 0;  // no "-0.000"
    }
    // to_chars writes no terminating null, so the string below is built from the range up to
    // `end`.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A number too long for the buffer makes to_chars report an error, and the result is "0"
    // rather than a cut-off number.
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Runs one blocking link call on a worker; a failure comes back as its description.
struct Reply {
    // What the machine answered, which can itself be a refusal; empty when the call failed.
    // Callers look at `failure` first and only then judge this text.
    std::string text;
    std::optional<std::string> failure;
    bool timedOut = false;  // the link gave up waiting: the reply may still come
};

// Parameters are taken by value because the coroutine outlives the caller's arguments, and the
// captured shared_ptr keeps the link alive while the worker uses it. Exceptions become a Reply, so
// callers have one path on which to lower their counters and release their leases.
Task<Reply> sendLine(WorkerGroup::Ref workers, std::shared_ptr<DeviceTransport> link,
                     std::string line) {
    Reply reply;
    try {
        auto call = onWorker(workers, [link, line = std::move(line)](const CancelToken& t) {
            return link->send(line, t);
        });
        reply.text = co_await call;
    } catch (const CancelledError&) {
        reply.failure = "Cancelled";
    } catch (const Error& error) {
        reply.failure = error.what();
        // Only this call records a timeout. A homing needs the difference, since its reply may be
        // late although the motion succeeded.
        reply.timedOut = isReplyTimeout(error);
    } catch (const std::exception& error) {
        reply.failure = error.what();
    }
    co_return reply;
}

// Works as sendLine does, but over the link's real-time call; a timeout here is an ordinary
// failure and leaves `timedOut` false.
Task<Reply> sendRealtime(WorkerGroup::Ref workers, std::shared_ptr<DeviceTransport> link,
                         std::string command) {
    Reply reply;
    try {
        auto call = onWorker(workers, [link, command = std::move(command)](const CancelToken& t) {
            return link->sendRealtime(command, t);
        });
        reply.text = co_await call;
    } catch (const CancelledError&) {
        reply.failure = "Cancelled";
    } catch (const std::exception& error) {
        reply.failure = error.what();
    }
    co_return reply;
}

// A failure leaves `text` empty, so readSettingTask can parse the result without checking and
// simply go on to its next command.
Task<Reply> queryLines(WorkerGroup::Ref workers, std::shared_ptr<DeviceTransport> link,
                       std::string command, std::chrono::milliseconds window) {
    Reply reply;
    try {
        auto call =
            onWorker(workers, [link, command = std::move(command), window](const CancelToken& t) {
                return link->query(command, window, std::nullopt, t);
            });
        reply.text = co_await call;
    } catch (const CancelledError&) {
        reply.failure = "Cancelled";
    } catch (const std::exception& error) {
        reply.failure = error.what();
    }
    co_return reply;
}

// The machine refused the line or locked itself with an alarm: whatever the line asked of it
// does not move it.
bool refusedByMachine(const Reply& reply) {
    // A failed call carries no verdict from the machine. It counts as not refused, so a homing
    // whose reply timed out is still waited for.
    if (reply.failure) {
        return false;
    }
    const ReplyClass kind = classifyReply(trimmed(reply.text));
    return kind == ReplyClass::rejection || kind == ReplyClass::alarm;
}

// One console entry must be one line: the gate classifies the entry as a whole, so "G0 X1", a
// newline and "$H" would otherwise pass under a single classification.
bool isConsoleLine(std::string_view command) {
    return !command.empty() && command.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

// ---- The gate

bool LiveDeviceSession::refusedFor(MachineUse use) {
    // Returns true when the use must not go ahead, and by then the user has been told who holds
    // the machine. It only asks and takes no lease, so a use that must keep others out has to call
    // take() instead.
    if (const std::optional<MachineUse> holder = store_.machine().refusedBy(use)) {
        flashKey(MachineOwner::refusalKey(*holder, use));
        return true;
    }
    return false;
}

// The silent counterpart of refusedFor for plain commands: it returns the localized reason instead
// of flashing it, or nullopt when a command may be sent.
std::optional<std::string> LiveDeviceSession::machineRefusal() const {
    if (const std::optional<MachineUse> holder = store_.machine().refusedBy(MachineUse::Command)) {
        return store_.localText(MachineOwner::refusalKey(*holder, MachineUse::Command));
    }
    return std::nullopt;
}

// A null result means the caller just returns. `flashNoLink` silences only the message about a
// missing link; a refusal by the machine's holder is flashed either way.
std::shared_ptr<DeviceTransport> LiveDeviceSession::linkForLine(bool flashNoLink) {
    std::shared_ptr<DeviceTransport> link = connectedLinkOrFlash(flashNoLink);
    if (!link || refusedFor(MachineUse::Command)) {
        return nullptr;
    }
    return link;
}

// ---- Console

void LiveDeviceSession::sendText(const std::string& text) {
    // Without a lease the line has to pass the gate on its own.
    sendConsoleLine(text, nullptr);
}

// The lease is checked during this call only and is not handed to the spawned task.
void LiveDeviceSession::sendTextHeld(const MachineOwner::Lease& lease, const std::string& text) {
    sendConsoleLine(text, &lease);
}

// Settles everything that can refuse the line before a task is spawned: a link, a single line,
// then the right to the machine. That right depends on the line: real-time commands need none, a
// held run shows its lease, a homing takes a lease, and the rest only ask.
void LiveDeviceSession::sendConsoleLine(const std::string& text, const MachineOwner::Lease* held) {
    std::shared_ptr<DeviceTransport> link = connectedLinkOrFlash(true);
    if (!link) {
        return;
    }
    // This is a view into `text`, which ends with the caller, so the spawned task below gets its
    // own string.
    const std::string_view command = trimmed(text);
    if (!isConsoleLine(command)) {
        flashKey("flashInvalidCommand");
        return;
    }
    const std::optional<MachineUse> use = consoleLineUse(command);
    MachineOwner::Lease home;
    if (!use) {
        // A real-time byte passes whoever holds the machine.
    } else if (held != nullptr) {
        // A lease can be lost while its owner still has the object, so having a pointer is not
        // enough.
        if (!held->holds()) {
            // The run was overtaken (a stop, a connect): its holder says why, if one holds.
            if (const std::optional<MachineUse> holder = store_.machine().holder()) {
                flashKey(MachineOwner::refusalKey(*holder, MachineUse::Command));
            }
            return;
        }
    } else if (use == MachineUse::Home) {
        // Asking would not do here: the hold must last until the machine is home, so the lease
        // moves into runCommand, which releases it.
        home = store_.machine().take(MachineUse::Home);
        if (!home) {
            // Called for its message only; the line is dropped whatever it returns.
            refusedFor(MachineUse::Home);
            return;
        }
    } else if (refusedFor(*use)) {
        return;
    }
    // Counted before the task is spawned, so the line is in flight by the time this function
    // returns. runCommand takes it off again after the reply.
    ++linesInFlight_;
    spawn(store_.executor(),
          runCommand(Self(self_), std::move(link), std::string(command), std::move(home)));
}

// Sends one accepted line and shows its reply. `home` holds a lease only for a homing that had
// none from its caller; for other lines it is empty and the wait for rest is skipped.
Task<void> LiveDeviceSession::runCommand(Self self, std::shared_ptr<DeviceTransport> link,
                                         std::string command, MachineOwner::Lease home) {
    // The session can be destroyed during any co_await, so the raw pointer is good only until the
    // next suspension and is looked up again after each one.
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    s->log("> " + command);
    const bool status = command == "?";
    // The same classification as in sendConsoleLine, so a command that skipped the gate also
    // travels as a real-time one.
    const bool realtimeCommand = !consoleLineUse(command);
    Task<Reply> call = realtimeCommand ? sendRealtime(workersOf(self), link, command)
                                       : sendLine(workersOf(self), link, command);
    Reply reply = co_await call;
    s = alive(self);
    if (!s) {
        co_return;
    }
    // Lowered before the reply is judged, so a failed line does not stay counted.
    --s->linesInFlight_;
    // Shown as it comes: a homing may hold the machine long after its reply.
    if (!reply.failure && !reply.text.empty() && (!realtimeCommand || status)) {
        s->log("< " + reply.text);
        // A status asked for by hand is parsed like any other report, not just printed.
        if (status) {
            s->parseStatusReport(reply.text);
        }
    }
    if (home && !refusedByMachine(reply)) {
        // The reply may come before the machine is home, or after the link gave up waiting:
        // the machine's word ends the hold, and a homing it saw end did not fail.
        Task<bool> rest = awaitRest(self, home);
        const bool rests = co_await rest;
        if (!(s = alive(self))) {
            co_return;
        }
        // Only a timeout is forgiven. If "$H" times out and the machine is then seen at rest,
        // nothing is flashed; if it never rests, or the link failed in another way, the failure
        // stays.
        if (rests && reply.timedOut) {
            reply.failure.reset();
        }
    }
    home.release();
    if (reply.failure) {
        s->flashText(*reply.failure);
    }
}

// The result is nullopt when the line was not sent or the link failed. A refusal by the machine
// comes back as ordinary text, so the caller must read the reply.
Task<std::optional<std::string>> LiveDeviceSession::sendAndWait(std::string command) {
    return askAndWait(Self(self_), std::move(command), nullptr);
}

// The coroutine keeps a pointer to the lease and reads it again after suspending, so the caller
// must keep the lease alive until the task has finished.
Task<std::optional<std::string>> LiveDeviceSession::sendAndWaitHeld(
    const MachineOwner::Lease& lease, std::string command) {
    return askAndWait(Self(self_), std::move(command), &lease);
}

// The awaitable form of the console path: it applies the same lease rules and homing wait, but
// hands the reply back to the caller.
Task<std::optional<std::string>> LiveDeviceSession::askAndWait(Self self, std::string command,
                                                               const MachineOwner::Lease* held) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return std::nullopt;
    }
    std::shared_ptr<DeviceTransport> link = s->connectedLinkOrFlash(true);
    if (!link) {
        co_return std::nullopt;
    }
    // A homing holds the machine until it is home: its "ok" may come before the machine
    // rests, or after the link gave up waiting for it.
    const bool homing = consoleLineUse(trimmed(command)) == MachineUse::Home;
    // Declared at this level because `held` may point to it until the end of the coroutine.
    MachineOwner::Lease home;
    if (held != nullptr) {
        // An overtaken run gets nullopt, plus the reason if someone holds the machine now.
        if (!held->holds()) {
            if (const std::optional<MachineUse> holder = s->store_.machine().holder()) {
                s->flashKey(MachineOwner::refusalKey(*holder, MachineUse::Command));
            }
            co_return std::nullopt;
        }
    } else if (homing) {
        home = s->store_.machine().take(MachineUse::Home);
        if (!home) {
            s->refusedFor(MachineUse::Home);
            co_return std::nullopt;
        }
        // From here the wait below uses one lease, whether it is the caller's or this one.
        held = &home;
    } else if (s->refusedFor(MachineUse::Command)) {
        co_return std::nullopt;
    }
    s->log("> " + command);
    ++s->linesInFlight_;
    Task<Reply> replyCall = sendLine(workersOf(self), link, command);
    Reply reply = co_await replyCall;
    s = alive(self);
    if (!s) {
        co_return std::nullopt;
    }
    --s->linesInFlight_;
    if (!reply.failure && !reply.text.empty()) {
        s->log("< " + reply.text);  // as it comes, not once the homing has ended
    }
    // `held` is not null here: a homing either came with a lease or took its own above. Unlike in
    // runCommand, a homing under the caller's lease is waited for too.
    if (homing && !refusedByMachine(reply)) {
        Task<bool> rest = awaitRest(self, *held);
        const bool rests = co_await rest;
        if (!(s = alive(self))) {
            co_return std::nullopt;
        }
        if (rests && reply.timedOut) {
            reply.failure.reset();  // the machine is home: its reply came after the wait
        }
    }
    // Gives back only the lease taken here; one passed in stays with its owner.
    home.release();
    if (reply.failure) {
        s->flashText(*reply.failure);
        co_return std::nullopt;
    }
    co_return reply.text;
}

// ---- Jogging

void LiveDeviceSession::jog(int dx, int dy, std::optional<double> step) {
    std::shared_ptr<DeviceTransport> link = linkForLine(true);
    if (!link) {
        return;
    }
    const Settings& settings = store_.state().settings;
    // `dx` and `dy` give direction and multiple, and the step gives the length: dx 1 and dy -1
    // with a step of 10 move 10 right and 10 down in X and Y.
    const double length = step.value_or(settings.jogStepMm);
    const double x = dx * length;
    const double y = dy * length;
    // With dx 1, dy 0, step 10 and feed 3000 this is "$J=G91 X10.000 Y0.000 F3000". In GRBL the
    // G91 inside a jog applies to that jog alone, so the machine's distance mode is left as it
    // was.
    const std::string line =
        "$J=G91 X" + fixed(x, 3) + " Y" + fixed(y, 3) + " F" + std::to_string(settings.jogFeed);
    spawn(store_.executor(), runJog(Self(self_), std::move(link), line, x, y));
}

// `x` and `y` are passed along only for the log entry, which shows two decimals where the sent
// line has three.
Task<void> LiveDeviceSession::runJog(Self self, std::shared_ptr<DeviceTransport> link,
                                     std::string line, double x, double y) {
    Task<Reply> replyCall = sendLine(workersOf(self), link, std::move(line));
    Reply reply = co_await replyCall;
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    if (reply.failure) {
        s->flashText(*reply.failure);
        co_return;
    }
    s->log("> jog X" + fixed(x, 2) + " Y" + fixed(y, 2));
}

void LiveDeviceSession::cancelJog() {
    // This asks for a link but not for the machine, so a jog can be cancelled whoever holds it. A
    // missing link is not reported.
    if (std::shared_ptr<DeviceTransport> link = connectedLinkOrFlash(false)) {
        spawn(store_.executor(), runCancelJog(Self(self_), std::move(link)));
    }
}

Task<void> LiveDeviceSession::runCancelJog(Self self, std::shared_ptr<DeviceTransport> link) {
    // GRBL picks this byte out of the input at once; an ordinary line would wait behind those
    // already queued.
    Task<Reply> replyCall = sendRealtime(workersOf(self), link, std::string(realtime::kJogCancel));
    Reply reply = co_await replyCall;
    LiveDeviceSession* s = alive(self);
    if (s && !reply.failure) {
        s->log("> jog cancel (0x85)");
    }
}

// ---- Origin, zero, unlock

void LiveDeviceSession::goToOrigin() {
    std::shared_ptr<DeviceTransport> link = linkForLine(true);
    if (!link) {
        return;
    }
    // A setting of 20 gives F50, 3000 stays as it is, and 20000 gives F15000.
    const long feed = static_cast<long>(
        std::clamp(store_.state().settings.jogFeed, kOriginFeedMin, kOriginFeedMax));
    spawn(store_.executor(), runGoToOrigin(Self(self_), std::move(link), feed));
}

// Sends M5, then the move, and each must be answered with ok before the next goes out. Any other
// outcome ends the sequence, so the head does not travel unless M5 was confirmed.
Task<void> LiveDeviceSession::runGoToOrigin(Self self, std::shared_ptr<DeviceTransport> link,
                                            long feed) {
    Task<Reply> laserOffCall = sendLine(workersOf(self), link, "M5");
    Reply laserOff = co_await laserOffCall;
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    if (laserOff.failure) {
        s->flashText(*laserOff.failure);
        co_return;
    }
    // A refusal arrives as a normal reply, not as a failure, so it needs a check of its own.
    if (!isOkReply(laserOff.text)) {
        s->log("! M5 " + laserOff.text);
        s->flashText(laserOff.text);
        co_return;
    }
    s->log("> M5");

    // G90 and G21 inside the jog hold for this move only: the target is absolute and in
    // millimetres whatever modes the machine is in, and those modes survive.
    std::string move = "$J=G90 G21 X0 Y0 F" + std::to_string(feed);
    // The virtual machine gets no jog line. It is switched to absolute positioning first, because
    // the G0 below carries no G90 itself and would otherwise be read in the current mode; S0 keeps
    // the power at zero.
    if (link->isVirtual()) {
        Task<Reply> absoluteCall = sendLine(workersOf(self), link, "G90");
        Reply absolute = co_await absoluteCall;
        if (!(s = alive(self))) {
            co_return;
        }
        if (absolute.failure) {
            s->flashText(*absolute.failure);
            co_return;
        }
        if (!isOkReply(absolute.text)) {
            s->flashText(absolute.text);
            co_return;
        }
        move = "G0 X0 Y0 S0";
    }
    Task<Reply> movedCall = sendLine(workersOf(self), link, move);
    Reply moved = co_await movedCall;
    if (!(s = alive(self))) {
        co_return;
    }
    if (moved.failure) {
        s->flashText(*moved.failure);
        co_return;
    }
    if (!isOkReply(moved.text)) {
        s->log("! " + move + " " + moved.text);
        s->flashText(moved.text);
        co_return;
    }
    s->log("> " + move);
    s->flashKey("workOrigin");
}

void LiveDeviceSession::setZero() {
    if (std::shared_ptr<DeviceTransport> link = linkForLine(true)) {
        spawn(store_.executor(), runSetZero(Self(self_), std::move(link)));
    }
}

// G92 moves nothing: it shifts the coordinates so that the present position reads X0 Y0, and Z
// keeps its value.
Task<void> LiveDeviceSession::runSetZero(Self self, std::shared_ptr<DeviceTransport> link) {
    Task<Reply> replyCall = sendLine(workersOf(self), link, "G92 X0 Y0");
    Reply reply = co_await replyCall;
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    if (reply.failure) {
        s->flashText(*reply.failure);
        co_return;
    }
    s->log("> G92 X0 Y0");
    s->flashKey("setZero");
}

void LiveDeviceSession::unlock() {
    if (std::shared_ptr<DeviceTransport> link = linkForLine(true)) {
        spawn(store_.executor(), runUnlock(Self(self_), std::move(link)));
    }
}

// "$X" lifts GRBL's alarm lock without homing, so the position is no more certain afterwards than
// before.
Task<void> LiveDeviceSession::runUnlock(Self self, std::shared_ptr<DeviceTransport> link) {
    Task<Reply> replyCall = sendLine(workersOf(self), link, "$X");
    Reply reply = co_await replyCall;
    LiveDeviceSession* s = alive(self);
    if (s && !reply.failure) {
        s->log("> $X");
    }
}

// ---- Air assist

void LiveDeviceSession::toggleAir() {
    // The gate is asked for Air rather than Command, which is why linkForLine does not serve here.
    std::shared_ptr<DeviceTransport> link = connectedLinkOrFlash(true);
    if (link && !refusedFor(MachineUse::Air)) {
        // The target is fixed before the task starts and passed to it, so a state change during
        // the wait does not turn the command around.
        const bool on = !store_.state().device.airAssist;
        spawn(store_.executor(), runToggleAir(Self(self_), std::move(link), on));
    }
}

Task<void> LiveDeviceSession::runToggleAir(Self self, std::shared_ptr<DeviceTransport> link,
                                           bool on) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    // Any profile value other than exactly "M7", an empty one included, gives M8. M9 switches off
    // either of them.
    const std::string onCommand = s->currentProfile().air == "M7" ? "M7" : "M8";
    const std::string command = on ? onCommand : "M9";
    Task<Reply> replyCall = sendLine(workersOf(self), link, command);
    Reply reply = co_await replyCall;
    if (!(s = alive(self))) {
        co_return;
    }
    if (reply.failure) {
        s->flashText(*reply.failure);
        co_return;
    }
    // Nothing below suspends, so the batch is not kept open across a co_await.
    auto batch = s->store_.batch();
    if (!isOkReply(reply.text)) {
        s->log("! air " + command + " " + reply.text);
        if (reply.text.empty()) {
            s->flashKey("airNoAck");
        } else {
            s->flashText(reply.text);
        }
        co_return;
    }
    // The stored flag follows the machine's ok. After a refused M8 it is still false, so the next
    // toggle tries to switch on again.
    s->store_.edit([on](AppState& state) { state.device.airAssist = on; });
    s->log(on ? "> air ON (" + command + ")" : "> air OFF (M9)");
    s->flashKey(on ? "airOn" : "airOff");
    s->store_.persist(false);
}

// ---- Settings

Task<std::optional<std::string>> LiveDeviceSession::readSetting(int n) {
    return readSettingTask(Self(self_), n);
}

Task<std::optional<std::string>> LiveDeviceSession::readSettingTask(Self self, int n) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return std::nullopt;
    }
    // A missing link stays quiet here, but a refusal by the machine's holder is still flashed.
    std::shared_ptr<DeviceTransport> link = s->linkForLine(false);
    if (!link) {
        co_return std::nullopt;
    }
    const std::string name = "$" + std::to_string(n);
    // The full list is tried first, then the single setting: for n = 32 "$$" and, only if that
    // yields no value, "$32". Each has its own time window.
    const std::pair<std::string, std::chrono::milliseconds> attempts[] = {
        {"$$", s->options_.settingsListWindow}, {name, s->options_.settingWindow}};
    for (const auto& [command, window] : attempts) {
        Task<Reply> replyCall = queryLines(workersOf(self), link, command, window);
        Reply reply = co_await replyCall;
        if (!(s = alive(self))) {
            co_return std::nullopt;
        }
        if (std::optional<std::string> value = grblSettingValue(reply.text, n)) {
            // This setting's value is masked in the log only; the caller receives it in full.
            s->log("< " + name + "=" + (n == 54 ? std::string("***") : *value));
            co_return value;
        }
    }
    s->log("< " + name + " unreadable");
    co_return std::nullopt;
}

}  // namespace pelkor
