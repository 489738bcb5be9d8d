// usb_connect_card.h - The USB card of the connection window: the serial ports and the pick.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {

class AppStore;

class UsbConnectCard {
  public:
    using PortLister = std::function<std::vector<std::string>()>;
    using Begin = std::function<void(std::string)>;
    using Finish = std::function<void(bool, const std::optional<std::string>&)>;

    // `lister` gives the serial devices present (listSerialPorts on "/dev" in the program).
    UsbConnectCard(AppStore& store, PortLister lister, Begin begin, Finish finish);

    const std::vector<std::string>& ports() const { return ports_; }
    const std::string& picked() const { return picked_; }
    void pick(std::string path) { picked_ = std::move(path); }
    // Lists the ports again; a pick that is gone falls back to the first port.
    void refreshPorts();
    // Starts a connect on the picked port through the session; nothing without a port.
    void connect();
    bool canConnect() const { return !ports_.empty(); }
    // "115200 baud" line under the title.
    std::string statusLine() const;

    // "ttyUSB0" for "/dev/ttyUSB0".
    static std::string portName(const std::string& path);

  private:
    AppStore& store_;
    PortLister lister_;
    Begin begin_;
    Finish finish_;
    std::vector<std::string> ports_;
    std::string picked_;
};

}  // namespace pelkor
