// pty_machine.h - A GRBL machine stand-in at the far end of a pseudo-terminal, for USB tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelkor::testing {

// Opens a pseudo-terminal and plays the machine on its master side, on its own thread: the
// slave side is the serial device the link opens. Real-time bytes ("?", "!", "~", 0x18, 0x85)
// are taken out of the stream as GRBL does; other bytes make lines ending in LF. Each handler
// returns the bytes to answer with.
class PtyMachine {
  public:
    using LineHandler = std::function<std::string(const std::string& line)>;
    using RealtimeHandler = std::function<std::string(char byte)>;

    static constexpr const char* kIdleReport = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>";

    // By default every line gets "ok\r\n" and "?" gets an idle report. Where no pseudo-terminal
    // can be opened it stands idle with no device (see available()); tests then skip.
    PtyMachine();
    ~PtyMachine();
    PtyMachine(const PtyMachine&) = delete;
    PtyMachine& operator=(const PtyMachine&) = delete;

    // The device node of the slave side, such as "/dev/pts/3".
    const std::string& devicePath() const { return devicePath_; }
    bool available() const { return master_ >= 0; }
    void onLine(LineHandler handler);
    void onRealtime(RealtimeHandler handler);

    void sendRaw(const std::string& bytes);
    // Closes the master side, as a machine whose cable is pulled.
    void closeFarEnd();
    // Whether no one holds the slave side open.
    bool deviceClosed() const;

    std::vector<std::string> lines() const;
    std::string rawBytes() const;
    bool waitForLines(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForRaw(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    void serve();
    void handleBytes(const char* data, std::size_t size, std::string& reply);

    int master_ = -1;
    int wake_ = -1;
    std::string devicePath_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool closeRequested_ = false;
    LineHandler onLine_;
    RealtimeHandler onRealtime_;
    std::string partial_;
    std::vector<std::string> lines_;
    std::string raw_;
    std::mutex sendMutex_;
};

}  // namespace pelkor::testing
