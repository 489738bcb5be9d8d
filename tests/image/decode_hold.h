// decode_hold.h - Holds a picture's decode at its first step, where the test wants it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <type_traits>

#include "image/decode_step.h"
#include "platform/cancel_token.h"

namespace pelkor::test {

// While it lives, the first step of a decode (on any thread) is held: until the decode's stop
// token is cancelled, or, when `heedStop` is false, until release(); at the latest until the
// hang guard passes, so that a failing test never leaves a thread held. Later steps pass. One
// at a time.
class DecodeHold {
  public:
    static constexpr std::chrono::seconds kGuard{10};

    explicit DecodeHold(bool heedStop = true) {
        State& s = state();
        {
            std::lock_guard lock(s.mutex);
            s.reset();
            s.active = true;
            s.heedStop = heedStop;
        }
        observeDecodeSteps(&DecodeHold::step);
    }
    ~DecodeHold() {
        release();
        waitFor([](const State& s) { return !s.holding; });
        observeDecodeSteps(nullptr);
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.active = false;
    }
    DecodeHold(const DecodeHold&) = delete;
    DecodeHold& operator=(const DecodeHold&) = delete;

    // Waits (with the guard) until a decode is held at its first step.
    bool waitUntilHeld() {
        return waitFor([](const State& s) { return s.held; });
    }
    // Waits (with the guard) until the held decode has gone on from its step.
    bool waitUntilLeft() {
        return waitFor([](const State& s) { return s.left; });
    }
    void release() {
        State& s = state();
        {
            std::lock_guard lock(s.mutex);
            s.released = true;
        }
        s.changed.notify_all();
    }
    bool holding() const {
        return read([](const State& s) { return s.holding; });
    }
    // Whether the held step saw its stop token cancelled before it went on.
    bool sawStop() const {
        return read([](const State& s) { return s.sawStop; });
    }
    // The steps seen so far, of every decode.
    int steps() const {
        return read([](const State& s) { return s.steps; });
    }

  private:
    // Outlives every test: a decode no longer waited for may still take a step after the hold.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool active = false;
        bool heedStop = true;
        bool held = false;
        bool holding = false;
        bool left = false;
        bool released = false;
        bool sawStop = false;
        int steps = 0;

        void reset() {
            active = false;
            heedStop = true;
            held = holding = left = released = sawStop = false;
            steps = 0;
        }
    };
    static State& state() {
        static State* const s = new State;
        return *s;
    }
    static void step(const CancelToken& stop) {
        State& s = state();
        CancelRegistration wake;
        {
            std::lock_guard lock(s.mutex);
            if (!s.active || s.steps++ > 0) {
                return;
            }
        }
        // Outside the lock: a token cancelled already calls back at once.
        wake = wakeWaitersOnCancel(stop, s.mutex, s.changed);
        std::unique_lock lock(s.mutex);
        s.held = true;
        s.holding = true;
        s.changed.notify_all();
        s.changed.wait_for(lock, kGuard,
                           [&] { return s.released || (s.heedStop && stop.cancelled()); });
        s.sawStop = stop.cancelled();
        s.holding = false;
        s.left = true;
        s.changed.notify_all();
        lock.unlock();  // before the registration goes: its callback takes the lock
    }
    template <class Done>
    bool waitFor(Done done) const {
        State& s = state();
        std::unique_lock lock(s.mutex);
        return s.changed.wait_for(lock, kGuard, [&] { return done(s); });
    }
    template <class Read>
    std::invoke_result_t<Read, const State&> read(Read r) const {
        State& s = state();
        std::lock_guard lock(s.mutex);
        return r(s);
    }
};

}  // namespace pelkor::test
