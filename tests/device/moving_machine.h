// moving_machine.h - A GRBL machine on loopback TCP that moves until it is reset: a homing
// reports "Home", a move "Run", each answered "ok" at once; a soft reset stops it, greets and
// reports "Idle".
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "link/grbl_responder.h"

namespace pelkor::test {

class MovingMachine {
  public:
    // The responder's handlers share the machine's state, so they may outlive this object.
    explicit MovingMachine(testing::GrblResponder& responder) {
        responder.onLine([state = state_](const std::string& line) {
            std::lock_guard lock(state->mutex);
            if (line.starts_with("$H")) {
                state->word = "Home";
            } else if (line.starts_with("G0") || line.starts_with("G1") ||
                       line.starts_with("$J=")) {
                state->word = "Run";
            }
            return std::string("ok\r\n");
        });
        responder.onRealtime([state = state_](char byte) -> std::string {
            std::lock_guard lock(state->mutex);
            if (byte == '\x18') {
                ++state->resets;
                state->word = "Idle";
                return "\r\nGrbl 1.1h ['$' for help]\r\n";
            }
            if (byte != '?') {
                return "";
            }
            ++state->polls;
            return "<" + state->word + "|MPos:0.000,0.000,0.000|FS:0,0>\r\n";
        });
    }
    int polls() const {
        std::lock_guard lock(state_->mutex);
        return state_->polls;
    }
    int resets() const {
        std::lock_guard lock(state_->mutex);
        return state_->resets;
    }

  private:
    struct State {
        std::mutex mutex;
        std::string word = "Idle";
        int polls = 0;
        int resets = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace pelkor::test
