// macro_run.cpp - A macro's command lines and their paced run.
#include "desktop/model/machine/macro_run.h"

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "link/line_text.h"
#include "model/text/text_lines.h"
#include "model/text/unicode_text.h"
#include "platform/awaitables.h"

namespace pelkor {

std::vector<std::string> macroLines(std::string_view gcode) {
    std::vector<std::string> lines;
    for (std::string_view piece : splitAtLineBreaks(gcode)) {
        const std::string_view line = spaceTrimmed(piece);
        if (!line.empty() && !line.starts_with(';')) {
            lines.emplace_back(line);
        }
    }
    return lines;
}

bool macroMustStop(const AppStore& store) {
    const DeviceState& device = store.state().device;
    return !device.connected || store.jobPreparing() || store.jobStreaming() ||
           toLowerCase(device.state).starts_with("alarm");
}

MacroRunner::MacroRunner(AppStore& store) : store_(store) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // The machine's state word stops a macro on an alarm: a status report counts here.
        if (touches(change, StoreChange::OtherState | StoreChange::Device | StoreChange::Job)) {
            check();
        }
    });
}

MacroRunner::~MacroRunner() {
    storeConnection_.reset();
    stop();
}

void MacroRunner::start(std::string_view gcode) {
    stop();
    std::vector<std::string> lines = macroLines(gcode);
    if (lines.empty()) {
        return;
    }
    // Held for the whole run: no half of a macro beside a stop's reset or a job's lines.
    MachineOwner::Lease lease = store_.machine().take(MachineUse::Macro);
    if (!lease) {
        if (const std::optional<MachineUse> holder =
                store_.machine().refusedBy(MachineUse::Macro)) {
            store_.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Macro));
        }
        return;
    }
    lease_ = std::make_shared<MachineOwner::Lease>(std::move(lease));
    task_ = spawn(store_.executor(), run(store_, std::move(lines), lease_));
}

void MacroRunner::stop() {
    task_.cancel();
    task_ = {};
    // Let go now: the task sees its cancellation only at its next step.
    if (lease_) {
        lease_->release();
        lease_.reset();
    }
}

bool MacroRunner::running() const {
    return task_.valid() && !task_.done();
}

void MacroRunner::check() {
    if (running() && macroMustStop(store_)) {
        stop();
    }
}

Task<void> MacroRunner::run(AppStore& store, std::vector<std::string> lines,
                            std::shared_ptr<MachineOwner::Lease> lease) {
    for (const std::string& line : lines) {
        if (!lease->holds() || macroMustStop(store)) {
            co_return;
        }
        store.device().sendTextHeld(*lease, line);
        co_await sleepFor(kPace);
    }
    // Its last lines (a homing, a move) still run on the machine once handed.
    Task<void> rest = store.device().untilAtRest(*lease);
    co_await rest;
    lease->release();
}

}  // namespace pelkor
