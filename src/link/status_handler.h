// status_handler.h - The status-report handler of a link: set by its owner, called from I/O.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pelkor {

// Safe to set from one thread while the link's I/O thread delivers; the handler runs outside
// the lock, so it may set a new handler or disconnect the link.
class StatusHandler {
  public:
    void set(std::function<void(const std::string&)> handler);
    void deliver(const std::vector<std::string>& reports) const;

  private:
    mutable std::mutex mutex_;
    std::function<void(const std::string&)> handler_;
};

}  // namespace pelkor
