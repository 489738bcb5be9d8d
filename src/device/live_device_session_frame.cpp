// live_device_session_frame.cpp - Framing: tracing the design's outline once or continuously.
#include <algorithm>
#include <chrono>
#include <exception>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "device/live_device_session.h"
#include "gcode/emit/frame_program.h"
#include "i18n/i18n.h"
#include "i18n/mac_i18n.h"
#include "link/device_transport.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "model/design/default_process_params.h"
#include "model/device/device_profile.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Traces the design's outline on the machine by sending a generated program line by line, for one
// pass or for repeated ones. A press enters frame(), which either ends a running loop or checks
// the link, builds the program, takes the machine and spawns runFrame. That task awaits
// framePasses for the sending and then awaitRest for the head to stop. The press and the task
// share frameLooping_, the wish to go on, and frameRun_, the number that tells the newest run from
// older ones.
constexpr Millis kIdlePollPeriod{100};
constexpr int kIdlePollLimit = 600;  // about a minute of waiting for idle after a pass
// Bounds continuous framing, which ends after this many passes even if nobody presses again.
constexpr int kPassLimit = 200;
constexpr double kFrameMarginMm = 2.0;

// Case and outer whitespace do not matter: " alarm:1" and "error:9" end the run, while "ok" and an
// empty reply let it go on.
bool endsFraming(std::string_view reply) {
    const std::string_view t = trimmed(reply);
    return startsWithIgnoringCase(t, "ALARM") || startsWithIgnoringCase(t, "error");
}

}  // namespace

void LiveDeviceSession::frame() {
    // A press during continuous framing always stops it, whatever the design holds now.
    if (frameLooping_) {
        // Clearing the flag is all it takes: the running task reads it before its next line and
        // after each idle poll, so a line already sent still gets its reply.
        frameLooping_ = false;
        flashText(MacI18n::text("已停止连续走边框", "Continuous framing stopped",
                                store_.state().settings.language));
        return;
    }
    std::shared_ptr<DeviceTransport> link = connectedLinkOrFlash(true);
    // The outline's moves would go between a job's lines, meet a stop's reset and "$X", or
    // mix with a macro's or a homing's.
    if (!link || refusedFor(MachineUse::Frame)) {
        return;
    }
    const Project* active = store_.activeProject();
    if (!active) {
        flashKey("frameEmpty");
        return;
    }
    // Work on a copy, since the filter and the shift below change the elements and the stored
    // design must stay as it is.
    Project copy = *active;
    // No selection and an empty selection both mean the whole design is framed.
    if (const auto& only = store_.jobOnlyIds(); only && !only->empty()) {
        std::erase_if(copy.elements,
                      [&](const DesignElement& element) { return !only->contains(element.id); });
    }
    // A shift that returns false ends the press before a program is built.
    if (const AppStore::JobShift& shift = store_.jobShift(); shift && !shift(copy)) {
        return;
    }
    Gcode::FrameResult program = Gcode::outlineProgram(
        store_.keyValueStore(), copy, defaultProcessParams(store_.state()), kFrameMarginMm);
    switch (program.kind) {
        case Gcode::FrameResult::Kind::NothingToFrame:
            flashKey("frameEmpty");
            return;
        case Gcode::FrameResult::Kind::OutsideWorkArea: {
            std::string text = I18n::text("frameOutside", store_.state().settings.language);
            if (toast_) {
                toast_(text);
            } else {
                flashText(std::move(text));
            }
            return;
        }
        case Gcode::FrameResult::Kind::FrameProgram:
            break;
    }
    if (frameHook_) {
        frameHook_();
    }
    // The check further up reserves nothing; only the lease does, and it can still come back
    // empty. The refusal is then asked for again, its result unused because the press ends either
    // way.
    MachineOwner::Lease lease = store_.machine().take(MachineUse::Frame);
    if (!lease) {
        refusedFor(MachineUse::Frame);
        return;
    }
    const bool loop = currentProfile().frameLoop;
    // Set before the task starts, because a looping run checks the flag ahead of its first line.
    // For a single pass it stays false, so the next press is not taken for a stop.
    frameLooping_ = loop;
    // The raised run number makes an older task that is still winding down see itself as replaced.
    // The lease moves into the task, which keeps it past this method's return.
    spawn(store_.executor(), runFrame(Self(self_), std::move(link), std::move(program.lines), loop,
                                      ++frameRun_, std::move(lease)));
}

Task<void> LiveDeviceSession::runFrame(Self self, std::shared_ptr<DeviceTransport> link,
                                       std::vector<std::string> lines, bool loop, std::uint64_t run,
                                       MachineOwner::Lease lease) {
    // The lease goes by reference, which is sound because this coroutine owns it and outlives the
    // awaited passes; it is still held during the wait for rest.
    Task<bool> passes = framePasses(self, link, std::move(lines), loop, run, lease);
    if (!co_await passes) {
        co_return;  // no line went that the machine moves for (refused at the first)
    }
    // The last acknowledgement comes while the head still moves.
    Task<bool> rest = awaitRest(self, lease);
    co_await rest;
}

Task<bool> LiveDeviceSession::framePasses(Self self, std::shared_ptr<DeviceTransport> link,
                                          std::vector<std::string> lines, bool loop,
                                          std::uint64_t run, const MachineOwner::Lease& lease) {
    // Continuous framing goes on while the session lives, the flag holds and no newer framing
    // started.
    auto looping = [&self, run]() {
        LiveDeviceSession* s = alive(self);
        return s && s->frameLooping_ && s->frameRun_ == run;
    };
    // Clears the flag only for its own run; an older run ending late would otherwise switch off
    // the newer one.
    auto stopLoop = [&self, run]() {
        LiveDeviceSession* s = alive(self);
        if (s && s->frameRun_ == run) {
            s->frameLooping_ = false;
        }
    };

    // Whether a line went to the machine that it did not refuse.
    bool moved = false;
    for (int passes = 0;; ++passes) {
        for (const std::string& line : lines) {
            if (line.starts_with(";")) {
                continue;
            }
            // Asked only when looping: a single pass runs with the flag false and would stop at
            // once.
            if (loop && !looping()) {
                stopLoop();
                co_return moved;
            }
            // A stop or a connect that took the machine meanwhile keeps it: the outline gives way.
            if (!lease.holds()) {
                stopLoop();
                co_return moved;
            }
            std::string reply;
            std::optional<std::string> failure;
            try {
                // The worker's call gets its own copies of the link and the line, so it does not
                // depend on this coroutine's variables.
                auto call = onWorker(workersOf(self), [link, line](const CancelToken& token) {
                    return link->send(line, token);
                });
                reply = co_await call;
            } catch (const Error& error) {
                failure = error.description();
                moved = moved || isReplyTimeout(error);  // the machine may run it still
            } catch (const std::exception& error) {
                failure = error.what();
            }
            // The session may have gone while the line was out, so it is looked up again before
            // its members are used.
            LiveDeviceSession* s = alive(self);
            if (!s) {
                co_return moved;
            }
            if (failure) {
                s->flashText(*failure);
                stopLoop();
                co_return moved;
            }
            if (endsFraming(reply)) {
                s->log("! frame " + reply);
                s->flashText(reply);
                stopLoop();
                co_return moved;
            }
            moved = true;
        }
        LiveDeviceSession* s = alive(self);
        if (!s) {
            co_return moved;
        }
        // Reported after the first pass only, so a loop does not repeat the message on every
        // round.
        if (passes == 0) {
            s->log("> frame " + std::to_string(lines.size()) + " lines");
            s->flashKey("frameSent");
        }
        if (!loop) {
            co_return moved;
        }

        // Holds the next pass back until the machine reports idle, as acknowledgements arrive
        // ahead of the motion. After the last permitted poll the next pass starts even without an
        // idle report.
        for (int polls = 0;; ++polls) {
            try {
                co_await sleepFor(kIdlePollPeriod);
            } catch (const CancelledError&) {
                // Only the flag stops framing.
            }
            if (!(s = alive(self))) {
                co_return moved;
            }
            // Polls the session's present link, which a reconnect may have made a different one
            // from the link the lines go over.
            std::shared_ptr<DeviceTransport> current = s->transport_;
            if (s->linkConnected() && !s->jobOwnsLink() && !s->marlinBoard()) {
                std::string reply;
                try {
                    auto ask = onWorker(workersOf(self), [current](const CancelToken& token) {
                        return current->sendRealtime("?", token);
                    });
                    reply = co_await ask;
                } catch (...) {
                    // A failed query counts as no answer; the stored state stays and the next poll
                    // tries again.
                    reply.clear();
                }
                if (!(s = alive(self))) {
                    co_return moved;
                }
                if (!reply.empty()) {
                    s->parseStatusReport(reply);
                }
            }
            if (!looping()) {
                stopLoop();
                co_return moved;
            }
            if (startsWithIgnoringCase(s->store_.state().device.state, "idle") ||
                polls == kIdlePollLimit - 1) {
                break;
            }
        }
        // The counter starts at 0, so after the 200th pass it is 199, and 199 + 1 reaches the
        // limit.
        if (passes + 1 >= kPassLimit || !looping()) {
            stopLoop();
            co_return moved;
        }
    }
}

}  // namespace pelkor
