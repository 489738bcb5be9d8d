// status_queue.cpp - The status reports a link holds for its next status query.
#include "link/status_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pelkor {

void StatusQueue::add(std::vector<std::string> reports) {
    std::ranges::move(reports, std::back_inserter(reports_));
    while (reports_.size() > kLimit) {
        reports_.pop_front();
    }
    ++telling_;
}

void StatusQueue::told() {
    telling_ = std::max(telling_ - 1, 0);
}

void StatusQueue::clear() {
    reports_.clear();
}

std::optional<std::string> StatusQueue::take() {
    if (telling_ > 0 || reports_.empty()) {
        return std::nullopt;
    }
    std::string report = std::move(reports_.front());
    reports_.pop_front();
    return report;
}

}  // namespace pelkor
