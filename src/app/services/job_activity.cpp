// job_activity.cpp - Whether a job holds the machine: prepared, uploaded, streamed or running.
#include "app/services/job_activity.h"

#include "app/store/app_store.h"

namespace pelkor {

bool jobIsBusy(const AppStore& store) {
    if (store.jobPreparing() || store.jobStreaming() || store.sdUpload().active) {
        return true;
    }
    const std::optional<JobState>& job = store.state().job;
    return job && (job->status == "running" || job->status == "paused");
}

}  // namespace pelkor
