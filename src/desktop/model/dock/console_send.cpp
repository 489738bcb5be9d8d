// console_send.cpp - The console's typed command and its Send rule, and the log as shown.
#include "desktop/model/dock/console_send.h"

#include <algorithm>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "link/line_text.h"

namespace pelkor {

namespace {

constexpr std::size_t kShownRows = 300;

}  // namespace

ConsoleSend::~ConsoleSend() {
    // A field that goes away with the keyboard hands the shortcuts back.
    if (focused_ && ws_ != nullptr) {
        ws_->setFieldFocused(false);
    }
}

void ConsoleSend::setFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    if (ws_ != nullptr) {
        ws_->setFieldFocused(focused);
    }
}

bool ConsoleSend::sendEnabled() const {
    if (!store_.state().device.connected || command_.empty()) {
        return false;
    }
    // A real-time byte passes whoever holds the machine; any other line waits for its turn.
    const std::optional<MachineUse> use = consoleLineUse(trimmed(command_));
    return !use || !store_.machine().refusedBy(*use);
}

void ConsoleSend::send() {
    if (!command_.empty()) {
        sendAsTyped();
    }
}

void ConsoleSend::sendAsTyped() {
    const std::string command = std::move(command_);
    command_.clear();
    store_.device().sendText(command);
}

std::vector<std::string> consoleRows(const std::vector<std::string>& newestFirst) {
    const std::size_t n = std::min(newestFirst.size(), kShownRows);
    return {newestFirst.rbegin() + static_cast<std::ptrdiff_t>(newestFirst.size() - n),
            newestFirst.rend()};
}

}  // namespace pelkor
