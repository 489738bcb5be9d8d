// status_to_store.h - Puts a link's status reports into the store's device state on the main
// thread, as the device session does, for tests and benchmarks that run without a session.
#pragma once

#include <memory>
#include <string>

#include "app/store/app_store.h"
#include "link/wifi_transport.h"
#include "platform/clock.h"
#include "platform/executor.h"

namespace pelkor::test {

// `store` is read when a report lands, so it may be made after the link and go before it.
inline void reportStatusToStore(WifiTransport& link, Poster poster,
                                const std::unique_ptr<AppStore>& store) {
    link.setOnStatus([&store, poster = std::move(poster)](const std::string& report) {
        std::string word = report.substr(1, report.find_first_of("|:>") - 1);
        poster.post([&store, word = std::move(word)] {
            if (store) {
                store->edit([&word](AppState& s) {
                    s.device.state = word;
                    s.device.lastStatusAt = nowMs();
                });
            }
        });
    });
}

}  // namespace pelkor::test
