// qt_ble_central.cpp - The Bluetooth LE central on QtBluetooth (BlueZ), on a thread of its own.
#include "platform/qt/qt_ble_central.h"

#include "platform/qt/work_inbox.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <algorithm>
#include <map>
#include <utility>

namespace pelkor {

namespace {

// Runs a Bluetooth LE central on a thread of its own. Public calls that touch the stack post work
// to the worker's inbox and return, and the outcome arrives later as a BleCentralEvents call made
// on that thread. The worker keeps one connection at a time: connect comes first, then service
// discovery, then the characteristics of a service, then notifications and writes. Power, MTU and
// problem text go the other way, written by the worker and read directly by callers. Strings name
// devices and UUIDs throughout, and work for a device other than the current one is dropped.
constexpr int kDefaultMtu = 23;  // what every connection starts with
// An ATT write spends one byte on its opcode and two on the handle, so an MTU of 23 carries 20
// bytes of value.
constexpr int kAttHeader = 3;

// Upper case without braces is the form in which UUIDs found by the stack appear in events, for
// example 0000180D-0000-1000-8000-00805F9B34FB.
std::string uuidText(const QBluetoothUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

QBluetoothUuid toUuid(const std::string& text) {
    return QBluetoothUuid(QString::fromStdString(text));
}

// This text is the device id in events and the key of seen_, so an id given to connect must be
// spelled the same way to find its scan entry.
std::string addressText(const QBluetoothAddress& address) {
    return address.toString().toUpper().toStdString();
}

}  // namespace

// The part that lives on the central's thread: the stack's objects and their signals.
class QtBleCentral::Worker {
  public:
    // The constructor runs on the thread that creates the central, before the inbox moves away;
    // home_ remembers that thread so that shutDown can send the inbox back.
    explicit Worker(QtBleCentral& owner) : owner_(owner), home_(QThread::currentThread()) {}

    WorkInbox* context() { return &context_; }

    // Has to run on the central's thread, because a QObject and its parent must live on the same
    // one and context_ has moved there. The first updatePower is called by hand, as the signal
    // tells only of later changes.
    void start() {
        local_ = new QBluetoothLocalDevice(&context_);
        QObject::connect(local_, &QBluetoothLocalDevice::hostModeStateChanged, &context_,
                         [this](QBluetoothLocalDevice::HostMode) { updatePower(); });
        updatePower();
    }

    // Ends every stack object on this thread and hands the context back for its deletion.
    void shutDown() {
        dropController();
        // Controllers and services that dropController has just marked for deleteLater are still
        // children of the context and go here as well. Only direct children are listed, since
        // deleting them takes their own children along; a recursive list would delete those twice.
        qDeleteAll(context_.findChildren<QObject*>(Qt::FindDirectChildrenOnly));
        agent_ = nullptr;
        local_ = nullptr;
        // A QObject can be moved only from the thread it lives on, so this cannot wait until the
        // thread has ended.
        context_.moveToThread(home_);
    }

    void startScan() {
        // The agent is made on the first scan and reused, so its signals are connected once and a
        // device is not reported twice per sighting.
        if (agent_ == nullptr) {
            agent_ = new QBluetoothDeviceDiscoveryAgent(&context_);
            agent_->setLowEnergyDiscoveryTimeout(0);  // until stopped
            QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &context_,
                             [this](const QBluetoothDeviceInfo& info) { report(info); });
            QObject::connect(
                agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &context_,
                [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields fields) {
                    // Other updates, such as changed manufacturer data alone, are passed over; a
                    // new signal strength makes a fresh onDiscovered.
                    if (fields.testFlag(QBluetoothDeviceInfo::Field::RSSI)) {
                        report(info);
                    }
                });
            QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &context_,
                             [this](QBluetoothDeviceDiscoveryAgent::Error) {
                                 // The text stays until the next scan error or the next
                                 // updatePower replaces it.
                                 owner_.setProblem(agent_->errorString().toStdString());
                             });
        }
        if (!agent_->isActive()) {
            agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        }
    }

    void stopScan() {
        if (agent_ != nullptr && agent_->isActive()) {
            agent_->stop();
        }
    }

    void connect(const std::string& id) {
        // A connection still open is given up silently: its device gets no onDisconnected, even
        // when it is the same id.
        dropController();
        QBluetoothDeviceInfo info;
        if (auto it = seen_.find(id); it != seen_.end()) {
            info = it->second;
        } else {
            // A device not seen in a scan is described by its address alone, and marked as low
            // energy by hand because a bare address says nothing of it.
            info =
                QBluetoothDeviceInfo(QBluetoothAddress(QString::fromStdString(id)), QString(), 0);
            info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        }
        controllerId_ = id;
        linkUp_ = false;
        lastError_.reset();
        // Back to the default, so that the write length of the previous connection is not used for
        // this one.
        owner_.mtu_.store(kDefaultMtu);
        controller_ = QLowEnergyController::createCentral(info, &context_);
        auto* c = controller_;
        QObject::connect(c, &QLowEnergyController::connected, &context_, [this, id] {
            linkUp_ = true;
            // The stack may give a negative number when it does not know the MTU. The larger of
            // the two keeps at least 23, so maximumWriteLength does not fall below 20.
            owner_.mtu_.store(std::max(kDefaultMtu, controller_->mtu()));
            owner_.emitEvent([&](BleCentralEvents& e) { e.onConnected(id); });
        });
        QObject::connect(c, &QLowEnergyController::mtuChanged, &context_,
                         [this](int mtu) { owner_.mtu_.store(std::max(kDefaultMtu, mtu)); });
        QObject::connect(
            c, &QLowEnergyController::errorOccurred, &context_,
            [this, c, id](QLowEnergyController::Error) {
                std::string text = c->errorString().toStdString();
                // The same signal means two things. With the link up, the error is kept for
                // onDisconnected; before that, the attempt itself has failed, and the controller
                // is dropped first so that no disconnected signal adds a second event.
                if (linkUp_) {
                    lastError_ = text;  // the disconnection that follows tells it
                    return;
                }
                dropController();
                owner_.emitEvent([&](BleCentralEvents& e) { e.onConnectFailed(id, text); });
            });
        QObject::connect(c, &QLowEnergyController::disconnected, &context_, [this, id] {
            // Stays without a value when the stack reported no error while the link was up, which
            // tells a plain disconnection from a failed one.
            BleStackError error = lastError_;
            dropController();
            owner_.emitEvent([&](BleCentralEvents& e) { e.onDisconnected(id, error); });
        });
        QObject::connect(c, &QLowEnergyController::discoveryFinished, &context_, [this, c, id] {
            std::vector<std::string> services;
            for (const auto& uuid : c->services()) {
                services.push_back(uuidText(uuid));
            }
            owner_.emitEvent(
                [&](BleCentralEvents& e) { e.onServicesDiscovered(id, services, std::nullopt); });
        });
        // Comes after all the signal connections, so that no early answer is missed.
        c->connectToDevice();
    }

    void cancel(const std::string& id) {
        // A late cancel for an earlier device leaves the present connection alone. No
        // onDisconnected follows, because dropController cuts the signals before it disconnects.
        if (controllerId_ == id) {
            dropController();
        }
    }

    void discoverServices(const std::string& id) {
        if (controller_ != nullptr && controllerId_ == id) {
            controller_->discoverServices();
        }
    }

    void discoverCharacteristics(const std::string& id, const std::string& serviceUuid) {
        if (controller_ == nullptr || controllerId_ != id) {
            return;
        }
        // Needs discoverServices to have finished: until the stack knows the service it makes no
        // object for it, and the answer is the error below.
        QLowEnergyService* service = serviceFor(serviceUuid);
        if (service == nullptr) {
            owner_.emitEvent([&](BleCentralEvents& e) {
                e.onCharacteristicsDiscovered(id, serviceUuid, {},
                                              std::string("Service not found"));
            });
            return;
        }
        // A service already read does not change state again, so waiting for stateChanged would
        // leave the caller without an answer; the list is reported from the object at hand.
        if (service->state() == QLowEnergyService::RemoteServiceDiscovered) {
            reportCharacteristics(id, serviceUuid, service);
            return;
        }
        // The answer comes through the handlers of watch: stateChanged with the list, or
        // errorOccurred with the failure.
        service->discoverDetails();
    }

    void enableNotify(const std::string& id, const std::string& serviceUuid,
                      const std::string& characteristic) {
        QLowEnergyService* service = controllerId_ == id ? serviceFor(serviceUuid) : nullptr;
        if (service == nullptr) {
            return;
        }
        const QLowEnergyCharacteristic c = service->characteristic(toUuid(characteristic));
        const QLowEnergyDescriptor config = c.clientCharacteristicConfiguration();
        // Without this descriptor there is nothing to write that would turn notifications on. The
        // answer carries an error that is present but has an empty text, whereas success carries
        // none at all.
        if (!config.isValid()) {
            owner_.emitEvent(
                [&](BleCentralEvents& e) { e.onNotifyEnabled(id, characteristic, std::string()); });
            return;
        }
        // descriptorWritten names the descriptor and not its characteristic, so the name is
        // remembered here. There is room for one, which means the next ask has to wait for
        // onNotifyEnabled.
        pendingNotify_ = characteristic;
        service->writeDescriptor(config, QLowEnergyCharacteristic::CCCDEnableNotification);
    }

    void write(const std::string& id, const std::string& serviceUuid,
               const std::string& characteristic, const std::string& bytes, bool withResponse) {
        QLowEnergyService* service = controllerId_ == id ? serviceFor(serviceUuid) : nullptr;
        if (service == nullptr) {
            return;  // the connection is gone: the hub hears of it by its own event
        }
        // Only a write with response is confirmed by the device; one without leaves nothing
        // pending, and a later write error is not reported for it.
        if (withResponse) {
            pendingWrite_ = characteristic;
        }
        service->writeCharacteristic(service->characteristic(toUuid(characteristic)),
                                     QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                     withResponse ? QLowEnergyService::WriteWithResponse
                                                  : QLowEnergyService::WriteWithoutResponse);
    }

  private:
    void updatePower() {
        const bool valid = local_->isValid();
        const bool on = valid && local_->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
        // exchange gives the previous state, so onPoweredOn is sent only on the step from off to
        // on. A change between connectable and discoverable sends nothing.
        const bool was = owner_.poweredOn_.exchange(on);
        // Set before the event, so a handler that asks for problem() finds it already up to date.
        owner_.setProblem(!valid ? "Cannot find local adapter"
                          : !on  ? "Bluetooth is turned off"
                                 : "");
        if (on && !was) {
            owner_.emitEvent([](BleCentralEvents& e) { e.onPoweredOn(); });
        }
    }

    void report(const QBluetoothDeviceInfo& info) {
        if (!info.coreConfigurations().testFlag(QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) {
            return;
        }
        const std::string id = addressText(info.address());
        // The latest sighting replaces the earlier one, and connect takes its device description
        // from here. Entries outlive the scan and the connection.
        seen_[id] = info;
        BleAdvertisement advertisement{id, info.name().toStdString(), info.rssi()};
        owner_.emitEvent([&](BleCentralEvents& e) { e.onDiscovered(advertisement); });
    }

    QLowEnergyService* serviceFor(const std::string& uuid) {
        if (controller_ == nullptr) {
            return nullptr;
        }
        // One object for each UUID text and connection. The cache also makes sure watch runs once
        // per object; a second round of signal connections would double its events.
        if (auto it = services_.find(uuid); it != services_.end()) {
            return it->second;
        }
        QLowEnergyService* service = controller_->createServiceObject(toUuid(uuid), &context_);
        if (service == nullptr) {
            return nullptr;
        }
        services_[uuid] = service;
        watch(controllerId_, uuid, service);
        return service;
    }

    // The handlers carry the device id as it was when the service object was made. They can keep
    // it because dropController disconnects them before another device takes over.
    void watch(const std::string& id, const std::string& uuid, QLowEnergyService* service) {
        QObject::connect(service, &QLowEnergyService::stateChanged, &context_,
                         [this, id, uuid, service](QLowEnergyService::ServiceState state) {
                             if (state == QLowEnergyService::RemoteServiceDiscovered) {
                                 reportCharacteristics(id, uuid, service);
                             }
                         });
        QObject::connect(
            service, &QLowEnergyService::characteristicChanged, &context_,
            [this, id](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                // A view into the signal's own array: a receiver of onValue that needs the bytes
                // after it returns must copy them.
                std::string_view bytes(value.constData(), static_cast<std::size_t>(value.size()));
                std::string uuid = uuidText(c.uuid());
                owner_.emitEvent([&](BleCentralEvents& e) { e.onValue(id, uuid, bytes); });
            });
        QObject::connect(
            service, &QLowEnergyService::characteristicWritten, &context_,
            [this, id](const QLowEnergyCharacteristic& c, const QByteArray&) {
                // Cleared so that a later error is not taken for the failure of this write.
                pendingWrite_.clear();
                std::string uuid = uuidText(c.uuid());
                owner_.emitEvent([&](BleCentralEvents& e) { e.onWritten(id, uuid, std::nullopt); });
            });
        QObject::connect(service, &QLowEnergyService::descriptorWritten, &context_,
                         [this, id](const QLowEnergyDescriptor&, const QByteArray&) {
                             // Taken and cleared in one step. An empty name means that no
                             // enableNotify is waiting for this descriptor write, so it is not
                             // announced.
                             std::string characteristic = std::exchange(pendingNotify_, {});
                             if (characteristic.empty()) {
                                 return;
                             }
                             owner_.emitEvent([&](BleCentralEvents& e) {
                                 e.onNotifyEnabled(id, characteristic, std::nullopt);
                             });
                         });
        QObject::connect(
            service, &QLowEnergyService::errorOccurred, &context_,
            [this, id, uuid, service](QLowEnergyService::ServiceError error) {
                const std::string text = serviceErrorText(error);
                // Finds out which request failed. A write error counts only while its name is
                // pending; otherwise, a service whose details are not yet read is taken to have
                // failed its discovery. An error that fits neither, on a service already read,
                // sends no event.
                if (error == QLowEnergyService::DescriptorWriteError && !pendingNotify_.empty()) {
                    std::string characteristic = std::exchange(pendingNotify_, {});
                    owner_.emitEvent(
                        [&](BleCentralEvents& e) { e.onNotifyEnabled(id, characteristic, text); });
                } else if (error == QLowEnergyService::CharacteristicWriteError &&
                           !pendingWrite_.empty()) {
                    std::string characteristic = std::exchange(pendingWrite_, {});
                    owner_.emitEvent(
                        [&](BleCentralEvents& e) { e.onWritten(id, characteristic, text); });
                } else if (service->state() != QLowEnergyService::RemoteServiceDiscovered) {
                    owner_.emitEvent([&](BleCentralEvents& e) {
                        e.onCharacteristicsDiscovered(id, uuid, {}, text);
                    });
                }
            });
    }

    // QLowEnergyService offers only an error code, unlike the controller with its errorString, so
    // the text is made here.
    static std::string serviceErrorText(QLowEnergyService::ServiceError error) {
        switch (error) {
            case QLowEnergyService::CharacteristicWriteError:
                return "Characteristic write failed";
            case QLowEnergyService::DescriptorWriteError:
                return "Descriptor write failed";
            case QLowEnergyService::OperationError:
                return "Operation not allowed in the service's state";
            default:
                return "Bluetooth service error";
        }
    }

    void reportCharacteristics(const std::string& id, const std::string& uuid,
                               QLowEnergyService* service) {
        std::vector<BleCharacteristic> list;
        for (const auto& c : service->characteristics()) {
            // The properties leave as a plain bit mask: a characteristic that can be read (0x02)
            // and notifies (0x10) gives 18.
            list.push_back({uuidText(c.uuid()), static_cast<unsigned>(c.properties().toInt())});
        }
        owner_.emitEvent([&](BleCentralEvents& e) {
            e.onCharacteristicsDiscovered(id, uuid, list, std::nullopt);
        });
    }

    // Forgets the connection without a word: no event follows from it.
    void dropController() {
        for (auto& [uuid, service] : services_) {
            QObject::disconnect(service, nullptr, &context_, nullptr);
            // Deleted later and not at once, because this can run inside a signal of the very
            // object being dropped, as in the controller's disconnected handler; the same holds
            // for the controller below.
            service->deleteLater();
        }
        services_.clear();
        pendingNotify_.clear();
        pendingWrite_.clear();
        if (controller_ != nullptr) {
            // Cut before disconnectFromDevice, whose disconnected signal would otherwise come back
            // here and send onDisconnected for a connection ended on purpose.
            QObject::disconnect(controller_, nullptr, &context_, nullptr);
            controller_->disconnectFromDevice();
            controller_->deleteLater();
            controller_ = nullptr;
        }
        // With the id empty, work still queued for the old device no longer matches and does
        // nothing.
        controllerId_.clear();
        linkUp_ = false;
    }

    QtBleCentral& owner_;
    QThread* const home_;
    WorkInbox context_;  // the queued calls arrive here
    QBluetoothLocalDevice* local_ = nullptr;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    std::map<std::string, QBluetoothDeviceInfo> seen_;
    QLowEnergyController* controller_ = nullptr;
    // Empty while there is no controller; queued work compares its id with this before it acts.
    std::string controllerId_;
    bool linkUp_ = false;
    BleStackError lastError_;
    // The objects belong to context_ as their parent; these pointers hold until dropController
    // empties the map.
    std::map<std::string, QLowEnergyService*> services_;
    std::string pendingNotify_;
    std::string pendingWrite_;
};

QtBleCentral::QtBleCentral() {
    thread_.setObjectName("pelkor.ble");
    worker_ = new Worker(*this);
    // The inbox moves before the thread starts and before anything is posted, so the work, and
    // each stack object it makes, belongs to the new thread.
    worker_->context()->moveToThread(&thread_);
    thread_.start();
    queue([this] { worker_->start(); });
}

QtBleCentral::~QtBleCentral() {
    {
        // Waits for an event call in progress and stops later ones, so the receiver may go away
        // even though work already queued still runs.
        std::lock_guard lock(eventsMutex_);
        events_ = nullptr;
    }
    // The worker's last use on its thread is handed back under a lock of ours, which a race
    // checker sees, unlike the futexes of Qt's blocking calls and QThread::wait.
    bool ended = false;
    queue([this, &ended] {
        worker_->shutDown();
        // The notification is sent with the lock held: the destructor cannot pass its wait, and so
        // cannot destroy workerEnded_ or the local flag, until this is done with them.
        std::lock_guard handedBack(handOver_);
        ended = true;
        workerEnded_.notify_all();
    });
    {
        std::unique_lock handedBack(handOver_);
        // The flag covers a notification that came before the wait began, and a wake-up without
        // one.
        workerEnded_.wait(handedBack, [&ended] { return ended; });
    }
    thread_.quit();
    thread_.wait();
    // Only after the thread has ended. The inbox inside is back on the thread that made the
    // central, so the destructor belongs on that thread too.
    delete worker_;
}

template <class Fn>
void QtBleCentral::queue(Fn&& work) {
    worker_->context()->post(std::forward<Fn>(work));
}

template <class Fn>
void QtBleCentral::emitEvent(Fn&& fn) {
    // Held for the whole call into the receiver; this is what lets setEvents and the destructor
    // promise that no call is still running when they go on.
    std::lock_guard lock(eventsMutex_);
    if (events_ != nullptr) {
        fn(*events_);
    }
}

void QtBleCentral::setProblem(std::string text) {
    std::lock_guard lock(stateMutex_);
    problem_ = std::move(text);
}

// Once this returns, the former receiver is no longer called. Events are not repeated for a new
// one: if the adapter was on before, poweredOn() tells it.
void QtBleCentral::setEvents(BleCentralEvents* events) {
    std::lock_guard lock(eventsMutex_);
    events_ = events;
}

bool QtBleCentral::poweredOn() const {
    return poweredOn_.load();
}

std::string QtBleCentral::problem() const {
    std::lock_guard lock(stateMutex_);
    return problem_;
}

void QtBleCentral::startScan() {
    queue([this] { worker_->startScan(); });
}

void QtBleCentral::stopScan() {
    queue([this] { worker_->stopScan(); });
}

bool QtBleCentral::knows(const std::string& id) const {
    // BlueZ connects by address; whether the device answers is the connect's to find out.
    return !QBluetoothAddress(QString::fromStdString(id)).isNull();
}

void QtBleCentral::connect(const std::string& id) {
    // The id is captured by value, as the caller's string may be gone by the time the work runs.
    queue([this, id] { worker_->connect(id); });
}

void QtBleCentral::cancelConnection(const std::string& id) {
    queue([this, id] { worker_->cancel(id); });
}

void QtBleCentral::discoverServices(const std::string& id) {
    queue([this, id] { worker_->discoverServices(id); });
}

void QtBleCentral::discoverCharacteristics(const std::string& id, const std::string& service) {
    queue([this, id, service] { worker_->discoverCharacteristics(id, service); });
}

void QtBleCentral::enableNotify(const std::string& id, const std::string& service,
                                const std::string& characteristic) {
    queue([this, id, service, characteristic] {
        worker_->enableNotify(id, service, characteristic);
    });
}

void QtBleCentral::write(const std::string& id, const std::string& service,
                         const std::string& characteristic, std::string bytes, bool withResponse) {
    queue([this, id, service, characteristic, bytes = std::move(bytes), withResponse] {
        worker_->write(id, service, characteristic, bytes, withResponse);
    });
}

// The id is ignored, since there is one connection at most. An MTU of 247 gives 244 bytes. After a
// disconnection the last value stays until the next connect.
std::size_t QtBleCentral::maximumWriteLength(const std::string&) const {
    return static_cast<std::size_t>(mtu_.load() - kAttHeader);
}

}  // namespace pelkor
