// sim_panel.cpp - The simulation tab's choice between the live job and the design preview.
#include "desktop/model/dock/sim_panel.h"

#include "app/store/app_store.h"

namespace pelkor {

bool simHasJob(const AppStore& store) {
    return store.state().job.has_value() || store.jobPreparing() || store.sdUpload().active;
}

// A job with any other status still counts for simHasJob() but not here, so the picker can stay
// while the job is no longer live.
bool simJobLive(const AppStore& store) {
    const auto& job = store.state().job;
    const bool runs = job && (job->status == "running" || job->status == "paused");
    return runs || store.jobPreparing() || store.sdUpload().active;
}

// Starts from the present state, so a job already live at construction is not taken for one that
// just went live.
SimPanelChoice::SimPanelChoice(const AppStore& store) : store_(store), live_(simJobLive(store)) {}

bool SimPanelChoice::hasJob() const {
    return simHasJob(store_);
}

bool SimPanelChoice::showsLive() const {
    return hasJob() && !showDesign_;
}

bool SimPanelChoice::observe() {
    const bool live = simJobLive(store_);
    // Only the change from quiet to live counts; a user who picks the design during a running job
    // keeps it.
    const bool turnedLive = live && !live_;
    live_ = live;
    if (turnedLive && showDesign_) {
        showDesign_ = false;
        return true;
    }
    return false;
}

}  // namespace pelkor
