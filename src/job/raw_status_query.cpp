// raw_status_query.cpp - The cut watch's bare "?" to a machine, written past the command gate.
#include "job/raw_status_query.h"

#include "link/ble_hub.h"
#include "link/ble_nus_transport.h"
#include "link/line_protocol.h"
#include "link/serial_transport.h"
#include "link/wifi_transport.h"
#include "platform/error.h"

namespace pelkor {

bool sendRawStatusQuery(DeviceTransport& link) {
    if (link.isVirtual() || !link.connected()) {
        return false;
    }
    try {
        if (auto* wifi = dynamic_cast<WifiTransport*>(&link)) {
            wifi->write(realtime::kStatus);
            return true;
        }
        // The USB link's reader hands the report to the session as on Wi-Fi; without this
        // poll a job on USB could never be seen to finish.
        if (auto* usb = dynamic_cast<SerialTransport*>(&link)) {
            usb->write(realtime::kStatus);
            return true;
        }
        if (auto* ble = dynamic_cast<BleNusTransport*>(&link)) {
            return ble->hub().writeStatusQueryUnacknowledged();
        }
    } catch (const Error&) {
        // A lost link shows in `connected` at the next look.
    }
    return false;
}

}  // namespace pelkor
