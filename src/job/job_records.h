// job_records.h - The message-list entries and history entries that the job runner adds.
#pragma once

#include <string>

#include "model/app/app_state.h"

namespace pelkor {

inline constexpr std::size_t kMaxMessages = 200;
inline constexpr std::size_t kMaxJobHistory = 150;

// A new unread message, stamped now, at the front of the list, which keeps its 200 newest.
void postJobMessage(AppState& state, std::string title, std::string body, std::string type);

// A "done" entry at 100 % at the front of the history, which keeps its 150 newest. A job whose
// lines the machine partly rejected is entered as "rejected", at the share of lines accepted.
void addJobHistoryEntry(AppState& state, std::string projectName, std::string material,
                        std::string transport, bool isVirtual, std::int64_t rejectedLines = 0,
                        std::int64_t totalLines = 0);

}  // namespace pelkor
