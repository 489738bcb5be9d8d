// scripted_transport.cpp - A machine link that answers from a script, for the job runner's tests.
#include "job/scripted_transport.h"

namespace pelkor::testing {

void ScriptedTransport::reply(std::string text) {
    std::lock_guard lock(mutex_);
    script_.emplace_back(std::move(text));
}

void ScriptedTransport::fail(int code, std::string description) {
    // The error is queued with the replies, so it is thrown at its turn in the script, by the call
    // that would have received that reply.
    std::lock_guard lock(mutex_);
    script_.emplace_back(Error(code, std::move(description)));
}

void ScriptedTransport::respond(std::function<std::string(const Call&)> responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<ScriptedTransport::Call> ScriptedTransport::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::string ScriptedTransport::next(Call call, const CancelToken& token) {
    // This check comes before anything is recorded or taken, so a cancelled call leaves both the
    // call list and the script as they were.
    token.throwIfCancelled();
    std::lock_guard lock(mutex_);
    // Recording comes before the answer is chosen, so calls that end in a scripted error are
    // listed too.
    calls_.push_back(call);
    if (script_.empty()) {
        // The responder serves only once the script is used up. It runs while mutex_ is held, so
        // it should work from its argument and not call back into this transport.
        return responder_ ? responder_(call) : "ok";
    }
    auto answer = std::move(script_.front());
    script_.pop_front();
    if (auto* error = std::get_if<Error>(&answer)) {
        throw *error;
    }
    return std::get<std::string>(std::move(answer));
}

std::string ScriptedTransport::send(std::string_view cmd, const CancelToken& token) {
    return next({"send", std::string(cmd), {}, {}}, token);
}

std::string ScriptedTransport::query(std::string_view cmd, std::chrono::milliseconds window,
                                     std::optional<std::string_view> until,
                                     const CancelToken& token) {
    // The window is recorded, not waited for, and a missing end marker is recorded as an empty
    // string.
    return next({"query", std::string(cmd), window, std::string(until.value_or(""))}, token);
}

std::string ScriptedTransport::sendRealtime(std::string_view cmd, const CancelToken& token) {
    return next({"realtime", std::string(cmd), {}, {}}, token);
}

void ScriptedTransport::softReset(const CancelToken& token) {
    // A reset does not go through next(), so it uses up no scripted answer and has to check the
    // token and lock for itself.
    token.throwIfCancelled();
    std::lock_guard lock(mutex_);
    calls_.push_back({"reset", {}, {}, {}});
}

void ScriptedTransport::stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                               const CancelToken& token) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line takes one scripted answer and is listed as a "send". A scripted error or a
        // cancelled token leaves the loop by exception, so progress counts only the lines that
        // were answered.
        send(lines[i], token);
        if (hooks.progress) {
            hooks.progress(i + 1, lines.size());
        }
    }
}

}  // namespace pelkor::testing
