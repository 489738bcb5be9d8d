// connect_checks.cpp - The read-only checks run on the machine right after each connection.
#include "desktop/model/connect/connect_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "device/grbl_setting_value.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "link/device_transport.h"
#include "model/device/device_profile.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/text_pattern.h"

namespace pelkor {

namespace {

// The reply of a multi-line query, or "" when the link fails.
Task<std::string> queryOrEmpty(WorkerGroup::Ref workers, std::shared_ptr<DeviceTransport> link,
                               std::string command, Millis window) {
    // The worker gets its own copies of the link and the command, so the link stays alive for as
    // long as the query runs.
    auto call = onWorker(std::move(workers), [link, command, window](const CancelToken& token) {
        try {
            return link->query(command, window, std::nullopt, token);
        } catch (const Error&) {
            // The error is caught on the worker, so a failed link looks like an empty reply, in
            // which the callers find no settings and no offset.
            return std::string();
        }
    });
    co_return co_await call;
}

std::size_t settingLineCount(std::string_view reply) {
    const std::vector<std::string_view> lines = splitAtLineBreaks(reply);
    // A reply of "$0=10", "$1=25" and "ok" counts as 2.
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](std::string_view line) { return line.starts_with('$'); }));
}

// $30 truncated toward zero; none when it is missing, not finite or beyond a 64-bit integer.
// A value that is no number counts as 0.
std::optional<std::int64_t> spindleMax(std::string_view reply) {
    const std::optional<std::string> value = grblSettingValue(reply, 30);
    if (!value) {
        return std::nullopt;
    }
    // The 0 for unreadable text is later skipped by checkSpindleMax, which ignores values below 1.
    const double number = parseDecimal(*value).value_or(0);
    // "1000.9" becomes 1000. The range is tested before the cast below, because converting a
    // double that does not fit is undefined. The lower bound itself, -2^63, does fit and is let
    // through.
    const double whole = std::trunc(number);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(whole);
}

// The shortest decimal text that reads back as the same number, always with a point or an
// exponent ("12.5", "-3.0").
std::string exactDecimal(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // "12" becomes "12.0", while "1e+30" already has its exponent. The "n" in the set keeps "inf"
    // and "nan" as they are.
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
    }
    return text;
}

void checkSpindleMax(AppStore& store, std::string_view reply) {
    const std::optional<std::int64_t> n = spindleMax(reply);
    const std::int64_t m = store.state().settings.grblMaxS;
    // Silent when the value is missing, zero, negative or equal to the setting. A $30 of 1000
    // against a setting of 255 gives the warning.
    if (!n || *n < 1 || *n == m) {
        return;
    }
    const std::string ns = std::to_string(*n);
    const std::string ms = std::to_string(m);
    const std::string warning =
        MacI18n::text("控制器 $30 = " + ns + "，与 S 最大值 " + ms + " 不同",
                      "Controller $30 = " + ns + " differs from S-value Max " + ms,
                      store.state().settings.language);
    store.setFlash(warning);
}

void checkWorkOffset(AppStore& store, std::string_view reply) {
    const std::optional<G54Offset> offset = parseG54Offset(reply);
    // Both axes must lie within 0.001 of zero to stay silent: X0.0005 Y0 says nothing, X0 Y-12.5
    // warns.
    if (!offset || (std::abs(offset->x) <= 0.001 && std::abs(offset->y) <= 0.001)) {
        return;
    }
    const std::string fx = DeviceProfile::formatNumber(offset->x);
    const std::string fy = DeviceProfile::formatNumber(offset->y);
    const std::string warning =
        MacI18n::text("工件坐标偏移 G54 X" + fx + " Y" + fy,
                      "Workpiece offset G54 X" + fx + " Y" + fy, store.state().settings.language);
    store.setFlash(warning);
    // The console gets the exact numbers, the message above the formatted ones.
    store.appendConsole("< G54 offset " + exactDecimal(offset->x) + ", " + exactDecimal(offset->y));
}

// The link a check may query now: none once the user's work (a job, a frame, a macro) holds
// the machine, whose lines the query's would mix with.
std::shared_ptr<DeviceTransport> queryLink(const AppStore& store, const DeviceSession& session) {
    return store.machine().refusedBy(MachineUse::Command) ? nullptr : session.transport();
}

// Each step awaits the one before; a cancelled run (its owner gone) touches nothing more.
Task<void> runChecks(AppStore& store, DeviceSession& session, ConnectCheckSwitches switches,
                     ConnectCheckWindows windows, WorkerGroup::Ref workers) {
    // The token this run was spawned with; ConnectChecks cancels it in its destructor.
    const CancelToken token = co_await currentToken();
    if (switches.autoHome) {
        Task<std::optional<std::string>> homing = session.sendAndWait("$H");
        const std::optional<std::string> reply = co_await homing;
        // Tested after each wait and before the store is used again, since the owner may have gone
        // in the meantime.
        if (token.cancelled()) {
            co_return;
        }
        store.appendConsole("> $H (auto-home on connect) " + reply.value_or(""));
    }
    if (switches.fetchOnConnect) {
        // Asked only now, after homing, because a job may have taken the machine or the link may
        // have changed while the run was waiting.
        if (std::shared_ptr<DeviceTransport> link = queryLink(store, session)) {
            // Held as part of the connect: no job or macro line mixes with the reply's lines.
            const MachineOwner::Lease held = store.machine().take(MachineUse::Connect);
            Task<std::string> query = queryOrEmpty(workers, link, "$$", windows.settings);
            const std::string reply = co_await query;
            if (token.cancelled()) {
                co_return;
            }
            // A failed query is logged too, as 0 settings, and then raises no spindle warning.
            store.appendConsole("< $$ " + std::to_string(settingLineCount(reply)) + " settings");
            checkSpindleMax(store, reply);
        }
    }
    if (switches.checkOffsets) {
        // The first lease ended with its block, so the machine was free to be taken in between and
        // the link is asked for again.
        if (std::shared_ptr<DeviceTransport> link = queryLink(store, session)) {
            const MachineOwner::Lease held = store.machine().take(MachineUse::Connect);
            Task<std::string> query = queryOrEmpty(workers, link, "$#", windows.offsets);
            const std::string reply = co_await query;
            if (token.cancelled()) {
                co_return;
            }
            checkWorkOffset(store, reply);
        }
    }
}

}  // namespace

ConnectCheckSwitches ConnectCheckSwitches::of(const DeviceProfile& profile) {
    // Filled by position, so the order here must follow the order of the struct's members.
    return {profile.autoHome, profile.fetchOnConnect, profile.checkOffsets};
}

ConnectCheckSwitches ConnectCheckSwitches::current(const KeyValueStore& store) {
    return of(DeviceProfile::load(store, precisionDeviceType(store)));
}

std::optional<G54Offset> parseG54Offset(std::string_view reply) {
    // The pattern stops after the second number, so a third axis is left out. Its character class
    // also lets through text such as "1.2.3", which is left to the parsing below.
    static const TextPattern g54(R"(\[G54:([-\d.]+),([-\d.]+))");
    const std::optional<PatternMatch> match = g54.firstMatch(reply);
    if (!match) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    // Skips the five characters of "[G54:". From "[G54:1.000,-2.500,0.000]" the pieces are "1.000"
    // and "-2.500", giving X 1 and Y -2.5.
    for (std::string_view piece : nonEmptyPieces(match->whole().substr(5), ',')) {
        if (std::optional<double> number = parseDecimal(piece)) {
            numbers.push_back(*number);
        }
    }
    // A piece that does not parse leaves fewer than two numbers, so the whole offset is dropped
    // rather than Y being taken for X.
    if (numbers.size() < 2) {
        return std::nullopt;
    }
    return G54Offset{numbers[0], numbers[1]};
}

ConnectChecks::ConnectChecks(AppStore& store, ConnectCheckWindows windows)
    : store_(store), windows_(windows) {}

ConnectChecks::~ConnectChecks() {
    // Cancelled first, so that a run resumed later stops at its next token check. The hook is then
    // removed because it captures this object, and the workers are closed last.
    token_.cancel();
    if (hooked_ != nullptr) {
        hooked_->setConnectedHook(nullptr);
    }
    workers_.close();
}

void ConnectChecks::installOn(DeviceSession& session) {
    // Kept as a plain pointer for the destructor, so the session must still exist when the checks
    // are destroyed.
    hooked_ = &session;
    session.setConnectedHook([this](DeviceSession& connected) { onConnect(connected); });
}

TaskHandle<void> ConnectChecks::onConnect(DeviceSession& session) {
    // The switches are read from the store at each connection, so a changed profile counts from
    // the next one on.
    return onConnect(session, ConnectCheckSwitches::current(store_.keyValueStore()));
}

TaskHandle<void> ConnectChecks::onConnect(DeviceSession& session,
                                          const ConnectCheckSwitches& switches) {
    // With every check off nothing is spawned and the handle is empty.
    if (!switches.any()) {
        return {};
    }
    // runChecks takes the switches by value, so the caller's reference need not outlive this call,
    // but the store and session are held by reference and must outlast the run. Every run shares
    // token_, so one cancel reaches them all.
    return spawn(store_.executor(), runChecks(store_, session, switches, windows_, workers_),
                 token_);
}

}  // namespace pelkor
