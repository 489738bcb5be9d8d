// command_gate.cpp - Lets one command at a time be in flight on a link, first come first served.
#include "link/command_gate.h"

#include <cassert>

namespace pelkor {

void CommandGate::acquire() {
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = nextTicket_++;
    turn_.wait(lock, [&] { return serving_ == ticket; });
}

void CommandGate::release() {
    {
        std::lock_guard lock(mutex_);
        assert(serving_ < nextTicket_ && "release without acquire");
        ++serving_;
    }
    turn_.notify_all();
}

std::size_t CommandGate::waiting() const {
    std::lock_guard lock(mutex_);
    auto queued = nextTicket_ - serving_;
    return queued > 0 ? static_cast<std::size_t>(queued - 1) : 0;
}

}  // namespace pelkor
