// signal.h - Change notification for the observable models: connect, emit, disconnect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pelkor {

// Ends a connection when destroyed (or on reset). Movable, not copyable.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }

    void reset() {
        if (auto disconnect = std::exchange(disconnect_, {})) {
            disconnect();
        }
    }

  private:
    std::function<void()> disconnect_;
};

// Observers of one kind of change. Used on one thread (the main executor). An observer may
// connect or disconnect observers, itself included, while the signal is being emitted: one
// disconnected meanwhile is not called; one connected meanwhile is called from the next emit.
// A Connection may outlive its Signal.
template <class... Args>
class Signal {
  public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(std::function<void(Args...)> observer) {
        auto slot = std::make_shared<Slot>(Slot{std::move(observer), true});
        slots_->push_back(slot);
        // Weak on both: the signal, and with it the slot, may be gone by the time this runs.
        std::weak_ptr<Slots> slots = slots_;
        std::weak_ptr<Slot> weakSlot = slot;
        return Connection([slots, weakSlot] {
            auto live = weakSlot.lock();
            if (!live) {
                return;
            }
            live->connected = false;
            if (auto list = slots.lock()) {
                std::erase(*list, live);
            }
        });
    }

    void emit(const Args&... args) const {
        // A copy, so that observers may change the list while it is walked.
        auto current = *slots_;
        for (const auto& slot : current) {
            if (slot->connected) {
                slot->observer(args...);
            }
        }
    }

    std::size_t size() const { return slots_->size(); }

  private:
    struct Slot {
        std::function<void(Args...)> observer;
        bool connected;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace pelkor
