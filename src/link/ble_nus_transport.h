// ble_nus_transport.h - The Bluetooth LE link to a machine: the link interface over the hub.
#pragma once

#include <string>

#include "link/ble_hub.h"
#include "link/device_transport.h"

namespace pelkor {

// A machine reached through the Nordic UART service. It keeps no connection of its own: the
// hub owns it, so every link object drives the hub's one peripheral. The session creates the
// object, points the hub's status handler at itself and connects through BleHub::connect.
class BleNusTransport final : public DeviceTransport {
  public:
    // `id` is the peripheral's identifier; `displayName` is for the session, the link does not
    // read it.
    BleNusTransport(BleHub& hub, std::string id, std::string displayName);

    const std::string& id() const { return id_; }
    const std::string& displayName() const { return displayName_; }
    // The hub the link drives (the job runner's bare status query goes to it directly).
    BleHub& hub() const { return hub_; }

    std::string_view type() const override { return linkkind::kBle; }
    bool isVirtual() const override { return false; }
    bool connected() const override { return hub_.connected(); }

    void disconnect() override { hub_.disconnect(); }
    // Waits up to 8 s for the reply; -3 "Device response timed out" after that.
    std::string send(std::string_view cmd, const CancelToken& token) override;
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override;
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override;
    // 0x18, a 200 ms pause, then "$X" whose reply and failure do not matter.
    void softReset(const CancelToken& token) override;
    // Stops on an alarm or an untolerated rejection with -4; each line may wait 180 s for its
    // reply, pauses not counted.
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override;

  private:
    BleHub& hub_;
    const std::string id_;
    const std::string displayName_;
};

}  // namespace pelkor
