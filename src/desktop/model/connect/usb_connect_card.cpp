// usb_connect_card.cpp - The USB card's port list and connect.
#include "desktop/model/connect/usb_connect_card.h"

#include <algorithm>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Keeps a snapshot of the port list and a picked path, and hands that path to the device session.
// The constructor lists the ports but leaves the pick empty, so connect takes the first listed
// port until pick or refreshPorts has set one. The caller hears of an attempt through begin_, and
// the session gets finish_ for the result.
UsbConnectCard::UsbConnectCard(AppStore& store, PortLister lister, Begin begin, Finish finish)
    : store_(store),
      lister_(std::move(lister)),
      begin_(std::move(begin)),
      finish_(std::move(finish)) {
    ports_ = lister_();
}

void UsbConnectCard::refreshPorts() {
    ports_ = lister_();
    // An empty pick is not in the list either, so a refresh replaces it with the first port.
    if (std::find(ports_.begin(), ports_.end(), picked_) == ports_.end()) {
        picked_ = ports_.empty() ? std::string() : ports_.front();
    }
}

void UsbConnectCard::connect() {
    const std::string path = !picked_.empty() ? picked_
                             : ports_.empty() ? std::string()
                                              : ports_.front();
    if (path.empty()) {
        return;
    }
    // Called before the session starts, so that a result reported at once still follows the
    // announcement.
    begin_("USB " + portName(path));
    store_.device().connectUsb(path, finish_);
}

std::string UsbConnectCard::statusLine() const {
    const std::string baud = std::to_string(store_.state().settings.baudRate);
    return MacI18n::text("USB 串口 · " + baud + " 波特率", "USB serial · " + baud + " baud",
                         store_.state().settings.language);
}

std::string UsbConnectCard::portName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pelkor
