// machine_owner.cpp - Who may send lines to the machine now: one owner at a time.
#include "app/services/machine_owner.h"

#include <cassert>
#include <utility>

namespace pelkor {

std::optional<MachineUse> consoleLineUse(std::string_view line) {
    if (line == "?" || line == "!" || line == "~") {
        return std::nullopt;
    }
    if (line.size() >= 2 && line[0] == '$' && (line[1] == 'H' || line[1] == 'h')) {
        return MachineUse::Home;
    }
    return MachineUse::Command;
}

struct MachineOwner::Shared {
    JobHold jobHold;
    std::function<void()> changed;
    bool alive = true;
    std::uint64_t nextId = 0;
    std::uint64_t heldId = 0;  // 0: no lease holds the machine
    MachineUse heldUse = MachineUse::Command;
    std::optional<MachineUse> told;  // the holder the screens last heard of

    std::optional<MachineUse> jobSide() const {
        return alive && jobHold ? jobHold() : std::nullopt;
    }

    // A frame, a macro or a homing the job's side overtook (a stop) is over for good: it does
    // not take up again when the stop ends. A connect or disconnect waits for the stop itself.
    void settle() {
        if (heldId == 0 || heldUse == MachineUse::Connect || heldUse == MachineUse::Disconnect) {
            return;
        }
        if (jobSide()) {
            heldId = 0;
        }
    }

    std::optional<MachineUse> holder() {
        if (std::optional<MachineUse> job = jobSide()) {
            return job;
        }
        settle();
        return heldId != 0 ? std::optional<MachineUse>(heldUse) : std::nullopt;
    }

    // Tells the screens when the holder is not the one they last heard of.
    void recheck() {
        if (!alive) {
            return;
        }
        settle();  // an overtaken lease goes now, not when something next asks
        const std::optional<MachineUse> now = holder();
        if (now == told) {
            return;
        }
        told = now;
        if (changed) {
            changed();
        }
    }
};

MachineOwner::MachineOwner(JobHold jobHold, std::function<void()> changed)
    : shared_(std::make_shared<Shared>()) {
    shared_->jobHold = std::move(jobHold);
    shared_->changed = std::move(changed);
}

MachineOwner::~MachineOwner() {
    close();
}

void MachineOwner::close() {
    // Leases may outlive the owner in tasks that end later; they then hold nothing.
    shared_->alive = false;
    shared_->heldId = 0;
    shared_->jobHold = nullptr;
    shared_->changed = nullptr;
}

MachineOwner::Lease::Lease(Lease&& other) noexcept
    : shared_(std::move(other.shared_)), id_(std::exchange(other.id_, 0)) {}

MachineOwner::Lease& MachineOwner::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        release();
        shared_ = std::move(other.shared_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool MachineOwner::Lease::holds() const {
    if (!shared_ || !shared_->alive) {
        return false;
    }
    shared_->settle();
    return shared_->heldId == id_;
}

void MachineOwner::Lease::release() {
    const std::shared_ptr<Shared> shared = std::exchange(shared_, nullptr);
    if (shared && shared->heldId == std::exchange(id_, 0)) {
        shared->heldId = 0;
        shared->recheck();
    }
}

std::optional<MachineUse> MachineOwner::holder() const {
    return shared_->holder();
}

void MachineOwner::recheck() {
    shared_->recheck();
}

std::optional<MachineUse> MachineOwner::refusedBy(MachineUse use) const {
    if (use == MachineUse::Connect || use == MachineUse::Disconnect) {
        return std::nullopt;  // they end what holds the machine first, as a stop does
    }
    const std::optional<MachineUse> held = holder();
    if (use == MachineUse::Air && (held == MachineUse::Job || held == MachineUse::Preparing)) {
        return std::nullopt;  // a job's air goes on and off as the user asks, but never into a
                              // file the card is writing
    }
    return held;
}

MachineOwner::Lease MachineOwner::take(MachineUse use) {
    assert(use != MachineUse::Command && use != MachineUse::Air && "a single line holds nothing");
    if (refusedBy(use)) {
        return {};
    }
    shared_->heldId = ++shared_->nextId;
    shared_->heldUse = use;
    Lease lease(shared_, shared_->heldId);
    shared_->recheck();
    return lease;
}

void MachineOwner::endLease() {
    shared_->heldId = 0;
    shared_->recheck();
}

std::string_view MachineOwner::refusalKey(MachineUse holder, MachineUse asking) {
    switch (holder) {
        case MachineUse::Stop:
            return "flashStillStopping";
        case MachineUse::Preparing:
            return "flashStillPreparing";
        case MachineUse::Job:
        case MachineUse::Upload:
            return asking == MachineUse::Job ? "flashJobAlreadyRunning" : "flashJobRunning";
        case MachineUse::Connect:
            return "connectingInProgress";
        case MachineUse::Disconnect:
            return "flashDisconnecting";
        case MachineUse::Frame:
            return "flashFraming";
        case MachineUse::Macro:
            return "flashMacroRunning";
        case MachineUse::Home:
            return "flashHoming";
        case MachineUse::Move:
            return "flashMoving";
        case MachineUse::Command:
        case MachineUse::Air:
            break;
    }
    return "flashJobRunning";
}

}  // namespace pelkor
