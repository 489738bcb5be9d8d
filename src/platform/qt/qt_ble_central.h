// qt_ble_central.h - The Bluetooth LE central on QtBluetooth (BlueZ), on a thread of its own.
#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ble_central.h"

namespace pelkor {

// Every QtBluetooth object lives on the central's own thread, whose event loop delivers the
// stack's signals; calls from other threads are queued to it (a WorkInbox) and events are sent
// from it.
// Without a Bluetooth adapter every scan and connect fails cleanly with the stack's words
// ("Cannot find local adapter"), which problem() also gives. Construct it after the
// application object, which the stack's D-Bus connection needs.
class QtBleCentral final : public BleCentral {
  public:
    QtBleCentral();
    ~QtBleCentral() override;
    QtBleCentral(const QtBleCentral&) = delete;
    QtBleCentral& operator=(const QtBleCentral&) = delete;

    void setEvents(BleCentralEvents* events) override;
    bool poweredOn() const override;
    std::string problem() const override;

    void startScan() override;
    void stopScan() override;
    bool knows(const std::string& id) const override;
    void connect(const std::string& id) override;
    void cancelConnection(const std::string& id) override;
    void discoverServices(const std::string& id) override;
    void discoverCharacteristics(const std::string& id, const std::string& service) override;
    void enableNotify(const std::string& id, const std::string& service,
                      const std::string& characteristic) override;
    void write(const std::string& id, const std::string& service, const std::string& characteristic,
               std::string bytes, bool withResponse) override;
    std::size_t maximumWriteLength(const std::string& id) const override;

  private:
    class Worker;
    friend class Worker;

    // Sends an event to the receiver, if any; from the central's thread only.
    template <class Fn>
    void emitEvent(Fn&& fn);
    void setProblem(std::string text);
    // Runs `work` on the central's thread, after what is queued there.
    template <class Fn>
    void queue(Fn&& work);

    QThread thread_;
    Worker* worker_ = nullptr;  // lives on thread_
    std::mutex handOver_;       // orders the worker's end on thread_ before its deletion
    std::condition_variable workerEnded_;

    std::recursive_mutex eventsMutex_;  // held while an event is delivered
    BleCentralEvents* events_ = nullptr;

    mutable std::mutex stateMutex_;
    std::string problem_;
    std::atomic<bool> poweredOn_{false};
    std::atomic<int> mtu_{23};
};

}  // namespace pelkor
