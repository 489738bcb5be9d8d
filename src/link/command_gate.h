// command_gate.h - Lets one command at a time be in flight on a link, first come first served.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace pelkor {

// A ticket lock: acquire blocks until every earlier caller has released, and a release hands
// the gate straight to the oldest waiter, so no newcomer slips in between. Waiting has no
// time-out and is not ended by cancellation: the holder is always on its way to a reply,
// an error or a time-out.
class CommandGate {
  public:
    void acquire();
    void release();
    // Callers blocked in acquire (for tests and diagnostics).
    std::size_t waiting() const;

    // Holds the gate for a scope; release() gives it up early.
    class Hold {
      public:
        explicit Hold(CommandGate& gate) : gate_(&gate) { gate_->acquire(); }
        ~Hold() { release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        void release() {
            if (gate_ != nullptr) {
                gate_->release();
                gate_ = nullptr;
            }
        }

      private:
        CommandGate* gate_;
    };

  private:
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

}  // namespace pelkor
