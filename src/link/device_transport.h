// device_transport.h - The one interface behind which every way of reaching a machine sits.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cancel_token.h"

namespace pelkor {

// Link kinds as `DeviceTransport::type` reports them.
namespace linkkind {
inline constexpr std::string_view kSimulator = "simulator";
inline constexpr std::string_view kWifi = "wifi-tcp";
inline constexpr std::string_view kUsb = "usb";
inline constexpr std::string_view kBle = "ble";
}  // namespace linkkind

// The job runner's view into a stream. Each may be empty; they are called from the thread
// that runs the stream, never from the main thread, and must be safe there.
struct StreamHooks {
    // Entries finished so far (sent or skipped) and the number of entries.
    std::function<void(std::size_t done, std::size_t total)> progress;
    std::function<bool()> isPaused;
    std::function<bool()> isCancelled;
    // A rejection the stream passed over: the entry's index, the line as sent, the reply.
    std::function<void(std::size_t index, std::string_view line, std::string_view reply)> rejected;
    // The number messages give entry `index` (the program's own line when the handed list
    // starts inside it); none: index + 1.
    std::function<std::size_t(std::size_t index)> lineNumber;
};

// One connection to a machine. A new object is made for every connection; connecting belongs
// to each class, as its arguments differ. Every call blocks its calling thread (the app runs
// them through `onWorker`), is safe from any thread, and throws Error (link failures) or
// CancelledError (`token` cancelled).
class DeviceTransport {
  public:
    virtual ~DeviceTransport() = default;

    virtual std::string_view type() const = 0;
    virtual bool isVirtual() const = 0;
    // A plain flag any thread may read at any time.
    virtual bool connected() const = 0;

    // Closes the link; never fails, and the link then does not report itself lost.
    virtual void disconnect() = 0;
    // Writes one command line and returns the line that ends it: an acknowledgement, a
    // rejection or an alarm, as received (a rejection is a reply, not an error).
    virtual std::string send(std::string_view cmd, const CancelToken& token) = 0;
    // Writes one command and returns the lines received within `window` or up to a line that
    // holds `until`; running out of time is no error.
    virtual std::string query(std::string_view cmd, std::chrono::milliseconds window,
                              std::optional<std::string_view> until, const CancelToken& token) = 0;
    // Writes one real-time command without a line end; for "?" returns the status report
    // (or "" when none comes within 1.5 s), otherwise "".
    virtual std::string sendRealtime(std::string_view cmd, const CancelToken& token) = 0;
    virtual void softReset(const CancelToken& token) = 0;
    // Sends a whole program, one line in flight, by the stream rule.
    virtual void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                        const CancelToken& token) = 0;
};

}  // namespace pelkor
