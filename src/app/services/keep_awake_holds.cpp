// keep_awake_holds.cpp - When to ask for, keep and let go of the desktop's idle holds.
#include "app/services/keep_awake_holds.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "i18n/i18n.h"

namespace pelkor {

KeepAwakeHolds::KeepAwakeHolds(std::vector<std::unique_ptr<IdleHold>> ways) {
    ways_.reserve(ways.size());
    for (auto& hold : ways) {
        ways_.push_back(Way{std::move(hold)});
    }
}

// The ways let go of what they hold as they go.
KeepAwakeHolds::~KeepAwakeHolds() = default;

void KeepAwakeHolds::setKeepAwake(bool awake) {
    // The store tells the flag at every recomputation; only a change means anything.
    if (awake == wanted_) {
        return;
    }
    wanted_ = awake;
    if (!awake) {
        // An ask still out is let go of when its answer comes.
        for (Way& way : ways_) {
            if (way.phase == Phase::held) {
                way.hold->letGo();
                way.phase = Phase::idle;
            }
        }
        return;
    }
    const std::string reason = text("keepAwakeReason");
    for (std::size_t i = 0; i < ways_.size(); ++i) {
        if (ways_[i].phase != Phase::idle) {
            continue;
        }
        ways_[i].phase = Phase::asking;
        ways_[i].hold->ask(reason, [this, i](bool held) { answered(i, held); });
    }
}

bool KeepAwakeHolds::holding() const {
    return std::any_of(ways_.begin(), ways_.end(),
                       [](const Way& way) { return way.phase == Phase::held; });
}

void KeepAwakeHolds::answered(std::size_t index, bool held) {
    Way& way = ways_[index];
    way.phase = held ? Phase::held : Phase::idle;
    if (held && !wanted_) {
        way.hold->letGo();
        way.phase = Phase::idle;
    }
    const bool waiting = std::any_of(ways_.begin(), ways_.end(),
                                     [](const Way& w) { return w.phase == Phase::asking; });
    if (held || waiting || holding() || told_ || store_ == nullptr) {
        return;
    }
    // Every way has answered and none holds: the computer may go idle during the job.
    told_ = true;
    store_->appendConsole("> " + text("keepAwakeUnavailable"));
}

std::string KeepAwakeHolds::text(const char* key) const {
    return I18n::text(key, store_ != nullptr ? store_->state().settings.language : "system");
}

}  // namespace pelkor
