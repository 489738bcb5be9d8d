// status_order.h - Whether a link's status listener hears the answer to a status query before
// the query returns it, the check every link's tests run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cancel_token.h"

namespace pelkor::testing {

// Asks `link` for its status once. The listener holds on a while when it hears a report, to
// give the query every chance to return first. Sets `answer` to what the query returned; true
// when the listener heard the report before that. Replaces the link's status listener.
template <class Link>
bool listenerHeardBeforeTheQueryReturned(Link& link, const CancelToken& token,
                                         std::string& answer) {
    using namespace std::chrono_literals;
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::optional<bool> returnedWhenHeard;
    link.setOnStatus([&](const std::string&) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 200ms, [&] { return returned; });
        if (!returnedWhenHeard) {
            returnedWhenHeard = returned;
        }
        changed.notify_all();
    });
    answer = link.sendRealtime("?", token);
    std::unique_lock lock(mutex);
    returned = true;
    changed.notify_all();
    const bool heard = changed.wait_for(lock, 5s, [&] { return returnedWhenHeard.has_value(); });
    lock.unlock();
    link.setOnStatus(nullptr);
    return heard && !*returnedWhenHeard;
}

}  // namespace pelkor::testing
