// device_card.cpp - The Home tab's device and job card: its state and texts.
#include "phone/model/home/device_card.h"

#include "model/text/number_text.h"
#include "model/text/unicode_text.h"

namespace pelkor {

// Turns the app state into what the device and job card displays, keeping no state of its own.
// deviceCardState reads the device and the optional job and picks the caption by priority: active
// job, then missing connection, then link kind. connectionKindText supplies that kind to caption
// and detail, and machinePositionText adds the coordinates.
std::string machinePositionText(double x, double y) {
    return "X" + formatFixed(x, 1) + " Y" + formatFixed(y, 1);
}

std::string connectionKindText(const DeviceState& device, const TextLookup& text) {
    if (!device.connected) {
        return text("notConnected");
    }
    const std::string kind = toLowerCase(device.connectionType.value_or(""));
    // Matched by prefix, so "WiFi-AP" also counts; the other kinds must match whole. A missing or
    // unknown type ends at "connected".
    if (kind.starts_with("wifi")) {
        return text("fcStatusWifi");
    }
    if (kind == "ble") {
        return text("fcStatusBle");
    }
    if (kind == "simulator") {
        return text("simulator");
    }
    return text("connected");
}

DeviceCardState deviceCardState(const AppState& state, const TextLookup& text) {
    const DeviceState& device = state.device;
    DeviceCardState card;
    card.jobPresent = state.job.has_value();
    // The presence test has to come first, as it guards the dereference of state.job. A job with
    // another status, say "done", keeps its progress bar but gets the device button instead of the
    // monitor button.
    card.jobActive =
        card.jobPresent && (state.job->status == "running" || state.job->status == "paused");
    card.highlighted = device.connected || card.jobPresent;
    const std::string name = device.name && !device.name->empty() ? *device.name : text("device");
    if (card.jobActive) {
        card.caption = name + " · " + state.job->status;
    } else if (!device.connected) {
        card.caption = text("notConnected");
    } else {
        card.caption = name + " · " + connectionKindText(device, text);
    }
    if (!card.jobPresent) {
        card.detail = device.connected ? connectionKindText(device, text) + " · " +
                                             machinePositionText(device.mposX, device.mposY)
                                       : text("connectVia");
    }
    card.deviceButton = !card.jobActive;
    card.deviceButtonOpensDevice = device.connected;
    card.deviceButtonText = text(device.connected ? "device" : "connect");
    card.progressBar = card.jobPresent;
    card.monitorButton = card.jobActive;
    return card;
}

}  // namespace pelkor
