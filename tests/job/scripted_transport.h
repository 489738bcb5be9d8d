// scripted_transport.h - A machine link that answers from a script, for the job runner's tests.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "link/device_transport.h"
#include "platform/error.h"

namespace pelkor::testing {

// Each send or query takes the next scripted answer: a reply text or an error to throw.
// Without a script left, a command is answered "ok". Records every command with its call, the
// soft reset included.
class ScriptedTransport final : public DeviceTransport {
  public:
    struct Call {
        std::string kind;  // "send", "query", "realtime", "reset"
        std::string command;
        std::chrono::milliseconds window{0};
        std::string until;
    };

    explicit ScriptedTransport(std::string type = "wifi-tcp") : type_(std::move(type)) {}

    void reply(std::string text);
    void fail(int code, std::string description);
    // Answers every call once the script is used up (instead of "ok"); it may throw an Error.
    // Called on the link's thread, under the transport's lock.
    void respond(std::function<std::string(const Call&)> responder);
    std::vector<Call> calls() const;

    std::string_view type() const override { return type_; }
    bool isVirtual() const override { return false; }
    bool connected() const override { return connected_; }
    void disconnect() override { connected_ = false; }
    void setConnected(bool connected) { connected_ = connected; }
    std::string send(std::string_view cmd, const CancelToken& token) override;
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override;
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override;
    void softReset(const CancelToken& token) override;
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override;

  private:
    std::string next(Call call, const CancelToken& token);

    std::string type_;
    std::atomic<bool> connected_{true};
    mutable std::mutex mutex_;
    std::deque<std::variant<std::string, Error>> script_;
    std::function<std::string(const Call&)> responder_;
    std::vector<Call> calls_;
};

}  // namespace pelkor::testing
