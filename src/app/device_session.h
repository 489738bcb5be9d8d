// device_session.h - The live connection to one machine, as the store and the screens call it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pelkor {

class DeviceTransport;

// Made by the store on first use (through the factory it was given) and kept for the store's
// life; it keeps a non-owning reference back to the store. Construction connects nothing.
// Every call returns at once; outcomes appear in the store's device state and console log.
class DeviceSession {
  public:
    virtual ~DeviceSession() = default;

    // Reconnects over the last used kind of link (`Settings::lastTransport`).
    virtual void reconnectLast() = 0;
    // Abandons a connection attempt under way and drops the link.
    virtual void cancelConnect() = 0;
    // Drops the link; a running job is asked to stop first.
    virtual void disconnect() = 0;
    // Connects the built-in simulated machine.
    virtual void connectSimulator() = 0;
    // Whether the session holds a link (connected or not yet closed).
    virtual bool hasLink() const = 0;
    // Sends one console command line (trimmed; an empty or multi-line text is refused with
    // "Invalid command"); the outcome goes to the console log and the flash.
    virtual void sendText(const std::string& text) = 0;

    // ---- What the job runner uses (the session and the runner never include each other)
    // The installed link, or null; it may be a link that is no longer connected.
    virtual std::shared_ptr<DeviceTransport> transport() const = 0;
    // Starts the status heartbeat anew (after a job took the link for its stream).
    virtual void restartHeartbeat() = 0;
    // Whether the machine has an SD card, as the runner's card probe last found it; the
    // session itself neither reads nor clears it.
    virtual std::optional<bool> sdPresentCached() const = 0;
    virtual void setSdPresentCached(bool present) = 0;
};

}  // namespace pelkor
