// serial_port.h - A serial device over Linux termios: raw 8N1 at any bit rate, DTR, wakeable reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// A failure of the system's terminal layer. `stage` says whether the device could not be opened
// (the text is the system's, such as "Device or resource busy") or not be set up.
class SerialPortError : public std::runtime_error {
  public:
    enum class Stage { open, setup, io };
    SerialPortError(Stage stage, const std::string& systemText, int systemCode = 0)
        : std::runtime_error(systemText), stage_(stage), systemCode_(systemCode) {}
    Stage stage() const noexcept { return stage_; }
    // The errno value behind the text (0 when there was none).
    int systemCode() const noexcept { return systemCode_; }

  private:
    Stage stage_;
    int systemCode_;
};

// One open serial device. One thread reads while others write; wake() may be called from any
// thread and ends a blocked read. Move-only; closes on destruction.
class SerialPort {
  public:
    enum class ReadStatus { data, nothing, woken, ended, failed };
    struct ReadResult {
        ReadStatus status;
        std::size_t count = 0;
        int error = 0;  // errno of a failed read
    };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `path` for this program alone (a port another program holds fails as busy), without
    // making it the controlling terminal, raw, 8 data bits, no parity, one stop bit, no flow
    // control, receiver on, at `baud` bits per second (a standard rate by its code, any other
    // through termios2), with pending bytes discarded and DTR raised when asked.
    static SerialPort open(const std::string& path, std::uint32_t baud, bool raiseDtr);

    bool valid() const { return fd_ >= 0; }
    // Waits until bytes or the end can be read, wake() is called or `timeout` passes (nothing);
    // a negative timeout waits for ever. Reads at most `capacity` bytes.
    ReadResult read(char* buffer, std::size_t capacity, std::chrono::milliseconds timeout);
    // Writes every byte; while the driver's buffer is full it waits, giving up silently once
    // `keepGoing` returns false. Throws SerialPortError with the system's text.
    void writeAll(std::string_view bytes, const std::function<bool()>& keepGoing);
    void wake();
    void close();

    // The bit rate the driver reports for output (tests and diagnostics).
    std::uint32_t outputSpeed() const;

  private:
    SerialPort(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

    int fd_ = -1;
    int wakeFd_ = -1;
};

// The serial devices of USB adapters under `deviceRoot` (normally "/dev"), as full paths in
// ascending order: the stable names of "serial/by-id", and "ttyUSB*" and "ttyACM*" devices that
// no such name leads to. Only character devices count; an unreadable folder gives none.
std::vector<std::string> listSerialPorts(const std::string& deviceRoot);

}  // namespace pelkor
