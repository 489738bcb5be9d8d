// held_link.h - A link that relays every call to another and holds what a test wants held: the
// soft reset's pause between 0x18 and "$X", and chosen command lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "link/device_transport.h"
#include "platform/error.h"

namespace pelkor::test {

class HeldLink final : public DeviceTransport {
  public:
    explicit HeldLink(std::shared_ptr<DeviceTransport> inner) : inner_(std::move(inner)) {}

    std::string_view type() const override { return inner_->type(); }
    bool isVirtual() const override { return inner_->isVirtual(); }
    bool connected() const override { return inner_->connected(); }
    void disconnect() override { inner_->disconnect(); }
    std::string send(std::string_view cmd, const CancelToken& token) override {
        if (holds(cmd)) {
            // Held until the caller gives up on it, as a machine that has not answered yet.
            const CancelRegistration wake = wakeWaitersOnCancel(token, mutex_, changed_);
            std::unique_lock lock(mutex_);
            ++heldSends_;
            changed_.notify_all();
            changed_.wait(lock, [&token] { return token.cancelled(); });
            throw CancelledError();
        }
        return inner_->send(cmd, token);
    }
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override {
        return inner_->query(cmd, window, until, token);
    }
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override {
        return inner_->sendRealtime(cmd, token);
    }
    // 0x18, the pause (held while `holdResets` is set), then "$X", as the links do.
    void softReset(const CancelToken& token) override {
        inner_->sendRealtime("\x18", token);
        {
            const CancelRegistration wake = wakeWaitersOnCancel(token, mutex_, changed_);
            std::unique_lock lock(mutex_);
            ++pauses_;
            changed_.notify_all();
            changed_.wait(lock, [this, &token] { return !holdResets_ || token.cancelled(); });
        }
        token.throwIfCancelled();
        try {
            inner_->send("$X", token);
        } catch (const Error&) {
        }
    }
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override {
        inner_->stream(lines, hooks, token);
    }

    void holdResets(bool hold) {
        std::lock_guard lock(mutex_);
        holdResets_ = hold;
        changed_.notify_all();
    }
    // Sends of a command for which `held` holds wait until their caller is cancelled.
    void holdSends(std::function<bool(std::string_view)> held) {
        std::lock_guard lock(mutex_);
        holdSend_ = std::move(held);
    }
    // Waits (up to 10 s) until `count` resets have reached their pause.
    bool waitForPauses(int count) {
        return waitFor([this, count] { return pauses_ >= count; });
    }
    int heldSends() {
        std::lock_guard lock(mutex_);
        return heldSends_;
    }
    // Waits (up to 10 s) until a held send is waiting.
    bool waitForHeldSend() {
        return waitFor([this] { return heldSends_ > 0; });
    }

  private:
    bool holds(std::string_view cmd) {
        std::lock_guard lock(mutex_);
        return holdSend_ && holdSend_(cmd);
    }
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), done);
    }

    std::shared_ptr<DeviceTransport> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdResets_ = false;
    int pauses_ = 0;
    int heldSends_ = 0;
    std::function<bool(std::string_view)> holdSend_;
};

}  // namespace pelkor::test
