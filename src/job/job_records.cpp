// job_records.cpp - The message-list entries and history entries that the job runner adds.
#include "job/job_records.h"

#include <algorithm>

#include "job/stream_progress.h"
#include "platform/clock.h"

namespace pelkor {

// Adds entries to two capped, newest-first lists in the application state: messages and job
// history. Both functions fill a record, stamp it with the current time, insert it at the front
// and shrink the list from the back, so the oldest entry drops out. They change the state passed
// in directly and leave notifying or saving to the caller.
void postJobMessage(AppState& state, std::string title, std::string body, std::string type) {
    AppMessage message;
    message.title = std::move(title);
    message.body = std::move(body);
    message.type = std::move(type);
    message.read = false;
    message.ts = nowMs();
    state.messages.insert(state.messages.begin(), std::move(message));
    if (state.messages.size() > kMaxMessages) {
        state.messages.resize(kMaxMessages);
    }
}

void addJobHistoryEntry(AppState& state, std::string projectName, std::string material,
                        std::string transport, bool isVirtual, std::int64_t rejectedLines,
                        std::int64_t totalLines) {
    JobHistoryItem item;
    item.projectName = std::move(projectName);
    item.status = rejectedLines > 0 ? "rejected" : "done";
    item.progress =
        rejectedLines > 0
            ? percentOf(std::max<std::int64_t>(totalLines - rejectedLines, 0), totalLines)
            : 100;
    item.material = std::move(material);
    item.transport = std::move(transport);
    item.isVirtual = isVirtual;
    item.finishedAt = nowMs();
    state.jobHistory.insert(state.jobHistory.begin(), std::move(item));
    if (state.jobHistory.size() > kMaxJobHistory) {
        state.jobHistory.resize(kMaxJobHistory);
    }
}

}  // namespace pelkor
