// status_handler.cpp - The status-report handler of a link: set by its owner, called from I/O.
#include "link/status_handler.h"

#include <utility>

namespace pelkor {

void StatusHandler::set(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void StatusHandler::deliver(const std::vector<std::string>& reports) const {
    if (reports.empty()) {
        return;
    }
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (!handler) {
        return;
    }
    for (const auto& report : reports) {
        handler(report);
    }
}

}  // namespace pelkor
