// device_session.h - The live connection to one machine, as the store and the screens call it.
#pragma once

namespace pelkor {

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
};

}  // namespace pelkor
