// live_device_session_ble.cpp - Scanning for Bluetooth machines and connecting one as the live
// link.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "app/store/app_store.h"
#include "device/live_device_session.h"
#include "link/ble_hub.h"
#include "link/ble_nus_transport.h"
#include "link/ble_peripheral_id.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Finds Bluetooth machines and makes one of them the live link. Scan and connect both run as
// coroutines in the one connectTask_ slot and make the hub's long calls on workers. A scan guards
// what it publishes by its run number, a connect by the connect generation. A connect releases the
// old link, opens the new one at the hub, probes it if asked, and only then installs it in
// transport_. An attempt that fails while still current ends in endBleAttempt, a successful one in
// finishConnect.
constexpr double kLongestScanSeconds = 600;

Millis scanPeriod(double seconds) {
    // The finite check comes first because clamp would let a NaN through. The rest is held to 0 to
    // 600 s before rounding: 2.5 gives 2500 ms, -1 gives 0 and 1000 gives 600000 ms.
    const double span = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestScanSeconds) : 0;
    return Millis(std::llround(span * 1000));
}

// Starts from a default DeviceState, so nothing of the machine shown before carries over. Firmware
// and temperature are fixed values set here, not readings from the machine.
DeviceState bleConnectedState(const std::string& name) {
    DeviceState d;
    d.connected = true;
    d.isVirtual = false;
    d.connectionType = "ble";
    d.name = "BLE " + name;
    d.firmware = "grbl-ble";
    d.airAssist = false;
    d.temperature = 28;
    return d;
}

}  // namespace

// ---- Scan

void LiveDeviceSession::scanBle(double seconds) {
    {
        auto batch = store_.batch();
        store_.setBtScanning(true);
        store_.setBtDevices({});
    }
    // A scan ends the connect-class task before it but does not supersede it; the machine the
    // ended attempt held is free again.
    connectTask_.cancel();
    connectTask_ = {};
    connectLease_.release();
    // The run number rises before the new task starts, so updates still queued from the previous
    // scan no longer match bleScanRun_ and are dropped.
    connectTask_ =
        spawn(store_.executor(), runBleScan(Self(self_), scanPeriod(seconds), ++bleScanRun_));
}

std::string LiveDeviceSession::bluetoothProblem() const {
    return options_.ble != nullptr ? options_.ble->bluetoothProblem() : std::string();
}

Task<void> LiveDeviceSession::runBleScan(Self self, Millis period, std::uint64_t run) {
    LiveDeviceSession* s = alive(self);
    if (!s) {
        co_return;
    }
    std::vector<BleScanDevice> found;
    // Set on the main executor once the final list is out; later updates are dropped.
    auto finished = std::make_shared<bool>(false);
    // Without a hub the list stays empty and the code below still runs, so btScanning is cleared
    // and the empty result is flashed.
    if (BleHub* hub = s->options_.ble) {
        // May be called off the main executor, so it copies the list and posts it. On arrival the
        // list counts only if the session lives, this scan has not yet published its final list
        // and no newer scan has begun.
        BleHub::ScanUpdate update = [self, run, finished, poster = s->store_.executor().poster()](
                                        const std::vector<BleScanDevice>& list) {
            poster.post([self, run, finished, list] {
                LiveDeviceSession* session = alive(self);
                if (session && !*finished && run == session->bleScanRun_) {
                    session->store_.setBtDevices(list);
                }
            });
        };
        try {
            auto scan = onWorker(workersOf(self), [hub, period, update](const CancelToken& token) {
                return hub->scan(period, update, token);
            });
            found = co_await scan;
        } catch (const std::exception&) {
            // Cancelled before the hub started: nothing was found.
            found.clear();
        }
    }
    s = alive(self);
    if (!s) {
        co_return;
    }
    *finished = true;
    // A newer scan publishes its own end; this one would clear btScanning under it.
    if (run != s->bleScanRun_) {
        co_return;
    }
    auto batch = s->store_.batch();
    // Taken before the move below, after which the vector's size can no longer be relied on.
    const std::size_t count = found.size();
    s->store_.setBtDevices(std::move(found));
    s->store_.setBtScanning(false);
    if (count > 0) {
        s->store_.flashCount("flashFoundBle", count);
    } else {
        s->flashKey("fcScanEmpty");
    }
}

// ---- Connect

void LiveDeviceSession::connectBle(const std::string& id, const std::string& name, bool handshake,
                                   PhaseHandler onPhase, ConnectDone done) {
    // This also cancels a running scan, as both share connectTask_. bleScanRun_ is not raised, so
    // the cancelled scan can still clear btScanning as it ends.
    const std::int64_t generation = beginConnectAttempt();
    if (options_.ble) {
        options_.ble->stopScan();
    }
    connectTask_ = spawn(store_.executor(),
                         runBleConnect(Self(self_), generation,
                                       {id, name, handshake, std::move(onPhase), std::move(done)}));
}

// The common end of an attempt that failed or was cancelled while still current. With an error it
// logs and flashes; without one it stays quiet and only passes "Cancelled" to the callback.
void LiveDeviceSession::endBleAttempt(const BleConnectRequest& request, bool droppedPrevious,
                                      const std::optional<std::string>& error) {
    connectLease_.release();
    {
        auto batch = store_.batch();
        transport_ = nullptr;
        // The link the machine panel still shows was closed by this attempt.
        if (droppedPrevious && store_.state().device.connected) {
            resetDeviceState();
            store_.persist(false);
        }
        if (error) {
            log("! ble " + *error);
            flashKey("fcConnectFail");
        }
    }
    // Called after the block above has closed its batch, so the store is settled before the
    // callback runs, even if that starts another connect.
    if (request.done) {
        request.done(false, error.value_or("Cancelled"));
    }
}

Task<void> LiveDeviceSession::runBleConnect(Self self, std::int64_t generation,
                                            BleConnectRequest request) {
    LiveDeviceSession* s = alive(self);
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    // Noted before the old link is released, because endBleAttempt must know later whether this
    // attempt took one down.
    const bool droppedPrevious = s->transport_ != nullptr;
    Task<void> release = releasePrevious(self);
    co_await release;
    s = alive(self);
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    // The reference is sound across waits because the request is a by-value parameter and lives in
    // the coroutine's frame.
    const auto phase = [&request](const char* name) {
        if (request.onPhase) {
            request.onPhase(name);
        }
    };

    phase("gatt");
    BleHub* hub = s->options_.ble;
    if (!hub) {
        s->endBleAttempt(request, droppedPrevious, std::string("Bluetooth is not available"));
        co_return;
    }
    auto link = std::make_shared<BleNusTransport>(*hub, request.id, request.name);
    // The handlers go in before the connection opens, so a report the machine sends straight away
    // is not lost.
    hub->setOnStatus(s->statusHandler());
    hub->setOnDropped(s->droppedHandler());
    phase("services");

    bool cancelled = false;
    std::optional<std::string> error;
    try {
        auto open = onWorker(workersOf(self), [hub, id = request.id](const CancelToken& token) {
            hub->connect(id, token);
        });
        co_await open;
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    s = alive(self);
    // A superseded attempt leaves the hub alone and does not call done: the hub is shared, and its
    // connection may by now belong to the newer attempt.
    if (!s || !s->isCurrent(generation)) {
        co_return;
    }
    if (cancelled || error) {
        s->endBleAttempt(request, droppedPrevious, error);
        co_return;
    }

    phase("notify");
    phase("handshake");
    auto ownToken = currentToken();
    // The token is read by hand because without a handshake no further wait follows that could
    // throw CancelledError, and a cancelled attempt would go on to install its link.
    const CancelToken token = co_await ownToken;
    if (!s->isCurrent(generation)) {
        co_return;
    }
    cancelled = token.cancelled();
    if (!cancelled && request.handshake) {
        try {
            // The probe is handed the link itself, which is not in transport_ yet.
            Task<void> check = s->probe(link);
            co_await check;
        } catch (const CancelledError&) {
            cancelled = true;
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        s = alive(self);
        if (!s || !s->isCurrent(generation)) {
            co_return;
        }
    }
    if (cancelled || error) {
        // Still current, so the hub's connection is this attempt's own: let the machine go.
        auto close = onWorkerEvenIfCancelled(workersOf(self), [link] { link->disconnect(); });
        // The close has to run even though this task may already be cancelled; otherwise the
        // machine would stay connected with no link installed for it.
        co_await close;
        s = alive(self);
        if (!s || !s->isCurrent(generation)) {
            co_return;
        }
        s->endBleAttempt(request, droppedPrevious, error);
        co_return;
    }

    // The id may come in any case, so its canonical form is stored where there is one, and the id
    // as given where there is none.
    const std::string address = canonicalPeripheralId(request.id).value_or(request.id);
    {
        auto batch = s->store_.batch();
        s->transport_ = link;
        // An offset learned from the machine before must not be applied to this one's positions.
        s->wco_ = {};
        s->store_.edit([&](AppState& state) {
            state.settings.lastTransport = "ble";
            state.settings.lastBtAddress = address;
            state.settings.lastBtName = request.name;
            state.device = bleConnectedState(request.name);
        });
        s->log("> ble " + request.name + " ok (NUS)");
        s->flashKey("flashBleConnected");
    }
    s->finishConnect(request.done);
}

}  // namespace pelkor
