// status_queue.h - The status reports a link holds for its next status query.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {

// Not thread-safe: the link guards it with its own lock. Reports are queued the moment they
// are read, so a query's clear drops all that came before it; they are held back from the query
// until the link's status listener has been told of them, so whoever asks for the status finds
// the listener already told.
class StatusQueue {
  public:
    // How many reports wait at most; the oldest go first.
    static constexpr std::size_t kLimit = 8;

    // Queues `reports`, held back until told() is called once for them.
    void add(std::vector<std::string> reports);
    // The listener has been told of the reports of one add().
    void told();
    // Drops the reports waiting; those still being told stay counted.
    void clear();
    // The oldest report, once the listener has been told of all that were added.
    std::optional<std::string> take();
    // Whether reports wait that the listener is still being told of: take() gives them soon.
    bool beingTold() const { return telling_ > 0 && !reports_.empty(); }

  private:
    std::deque<std::string> reports_;
    int telling_ = 0;
};

}  // namespace pelkor
