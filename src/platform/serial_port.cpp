// serial_port.cpp - A serial device over Linux termios: raw 8N1 at any bit rate, DTR, wakeable
// reads.
#include "platform/serial_port.h"

// termios2 comes from the kernel's headers, which clash with <termios.h>: this file uses only
// the kernel's definitions.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/tcp_socket.h"

namespace pelkor {

namespace {

namespace fs = std::filesystem;

// Pairs a bit rate with the termios constant that selects it in c_cflag. The two differ, since the
// constant is a bit pattern and not the rate.
struct RateCode {
    std::uint32_t rate;
    unsigned code;
};

// The rates a driver knows by code; any other goes out as BOTHER with the number itself.
constexpr std::array<RateCode, 30> kStandardRates = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

// Linear search of the table: 115200 gives B115200, while 250000 is not listed and gives BOTHER,
// which tells the driver to take the rate from c_ispeed and c_ospeed.
unsigned speedCode(std::uint32_t baud) {
    for (const auto& entry : kStandardRates) {
        if (entry.rate == baud) {
            return entry.code;
        }
    }
    return BOTHER;
}

// Changes only the bits named here, so `t` must already hold the device's current settings; open()
// fetches them first.
void configure(termios2& t, std::uint32_t baud) {
    // What cfmakeraw does: no echo, no canonical input, no signals, no translation.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8N1, no hardware flow control, modem lines ignored, receiver on.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // A read needs at least one byte and has no timer. On the non-blocking descriptor an idle line
    // then fails with EAGAIN; with VMIN at 0 it would return 0, which read() reports as ended.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // Output and input speed alike; with BOTHER the numbers below are the rate itself.
    const unsigned code = speedCode(baud);
    // Both speed fields must be emptied first, or the old code's bits would mix with the new ones.
    // The input code sits IBSHIFT bits above the output code.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= code | (code << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
}

// Owns the descriptor while open() can still throw, so that each failure closes it. release()
// leaves -1 behind, which the destructor skips.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int release() { return std::exchange(fd_, -1); }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Follows symbolic links, so a by-id link counts when its target is a character device. A missing
// path or a failed query gives false, not an exception.
bool isCharacterDevice(const fs::path& path) {
    std::error_code error;
    return fs::is_character_file(path, error);
}

bool hasUsbTtyName(const std::string& name) {
    return name.starts_with("ttyUSB") || name.starts_with("ttyACM");
}

}  // namespace

SerialPort SerialPort::open(const std::string& path, std::uint32_t baud, bool raiseDtr) {
    // O_NONBLOCK keeps the open from waiting for a carrier, and later makes a full or empty driver
    // buffer show as EAGAIN, which writeAll() and read() rely on.
    FdGuard fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int code = errno;
        throw SerialPortError(SerialPortError::Stage::open, systemErrorText(code), code);
    }
    // Two programs writing to one machine interleave their commands: refuse a port that is
    // already held, and keep others out while it is ours.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is reported as EBUSY, the same code an open gets on a port under
        // TIOCEXCL, so callers see one "busy" error for both.
        const int code = errno == EWOULDBLOCK ? EBUSY : errno;
        throw SerialPortError(SerialPortError::Stage::open, systemErrorText(code), code);
    }
    ::ioctl(fd.get(), TIOCEXCL);

    termios2 settings{};
    if (::ioctl(fd.get(), TCGETS2, &settings) != 0) {
        throw SerialPortError(SerialPortError::Stage::setup, systemErrorText(errno));
    }
    configure(settings, baud);
    if (::ioctl(fd.get(), TCSETS2, &settings) != 0) {
        throw SerialPortError(SerialPortError::Stage::setup, systemErrorText(errno));
    }
    ::ioctl(fd.get(), TCFLSH, TCIOFLUSH);
    if (raiseDtr) {
        int bits = TIOCM_DTR;
        ::ioctl(fd.get(), TIOCMBIS, &bits);  // a device without modem lines ignores it
    }
    // Created last: nothing after it can fail, so it needs no guard of its own.
    int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        throw SerialPortError(SerialPortError::Stage::setup, systemErrorText(errno));
    }
    return SerialPort(fd.release(), wakeFd);
}

SerialPort::~SerialPort() {
    close();
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), wakeFd_(std::exchange(other.wakeFd_, -1)) {}

// Closes the port held so far before taking over the other's descriptors; the self check keeps an
// object from closing its own.
SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        wakeFd_ = std::exchange(other.wakeFd_, -1);
    }
    return *this;
}

// Polls the device and the wake descriptor together. A wake() made before the call is not lost, as
// the eventfd stays readable until it is drained here.
SerialPort::ReadResult SerialPort::read(char* buffer, std::size_t capacity,
                                        std::chrono::milliseconds timeout) {
    std::array<pollfd, 2> entries{{{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    // Caps the wait at 24 hours, 86,400,000 ms, which fits poll's int. A timeout of 48 hours thus
    // returns nothing after one day.
    const int millis =
        timeout.count() < 0
            ? -1
            : static_cast<int>(std::min<long long>(timeout.count(), 24LL * 3600 * 1000));
    int ready = ::poll(entries.data(), entries.size(), millis);
    if (ready < 0) {
        return {errno == EINTR ? ReadStatus::nothing : ReadStatus::failed, 0, errno};
    }
    // A wake goes before data; bytes that came in stay with the driver for the next call. Reading
    // resets the counter, so several wakes before one read give a single woken.
    if ((entries[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        while (::read(wakeFd_, &count, sizeof count) > 0) {
        }
        return {ReadStatus::woken};
    }
    // Tests for any event, not just POLLIN: a hang-up or error also goes on to the read below,
    // whose result tells ended from failed.
    if (entries[0].revents == 0) {
        return {ReadStatus::nothing};
    }
    ssize_t got = ::read(fd_, buffer, capacity);
    if (got > 0) {
        return {ReadStatus::data, static_cast<std::size_t>(got)};
    }
    if (got == 0) {
        return {ReadStatus::ended};
    }
    if (errno == EAGAIN || errno == EINTR) {
        return {ReadStatus::nothing};
    }
    return {ReadStatus::failed, 0, errno};
}

// `keepGoing` is asked only when a write is refused or interrupted, about every millisecond while
// the buffer stays full; an empty function means keep trying.
void SerialPort::writeAll(std::string_view bytes, const std::function<bool()>& keepGoing) {
    using namespace std::chrono_literals;
    while (!bytes.empty()) {
        ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
        if (sent >= 0) {
            // The driver may take only part: of 10 bytes it accepts 6, and the next round offers
            // the other 4.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno != EAGAIN && errno != EINTR) {
            throw SerialPortError(SerialPortError::Stage::io, systemErrorText(errno));
        }
        if (keepGoing && !keepGoing()) {
            return;
        }
        // The driver's buffer is full: wait a moment for room.
        pollfd entry{fd_, POLLOUT, 0};
        ::poll(&entry, 1, 1);
    }
}

void SerialPort::wake() {
    if (wakeFd_ >= 0) {
        std::uint64_t one = 1;
        // The result can be ignored: the write is refused only when the counter is full, and then
        // the descriptor is readable anyway.
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

// May be called repeatedly, as each descriptor becomes -1 once closed.
void SerialPort::close() {
    if (fd_ >= 0) {
        ::close(fd_);  // ends the lock and the exclusive use with it
        fd_ = -1;
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}

// Asks the driver afresh instead of remembering the requested rate; 0 means the port is closed or
// the query failed.
std::uint32_t SerialPort::outputSpeed() const {
    termios2 settings{};
    if (fd_ < 0 || ::ioctl(fd_, TCGETS2, &settings) != 0) {
        return 0;
    }
    return settings.c_ospeed;
}

// Two passes: the by-id links come first and record their targets, so that the second pass can
// leave out devices already listed.
std::vector<std::string> listSerialPorts(const std::string& deviceRoot) {
    const fs::path root(deviceRoot);
    std::vector<std::string> ports;
    std::set<fs::path> reached;  // devices that a stable name leads to
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root / "serial" / "by-id", error)) {
        fs::path target = fs::canonical(entry.path(), error);
        // Skips a link whose target is gone, such as one left after unplugging.
        if (error || !isCharacterDevice(entry.path())) {
            error.clear();
            continue;
        }
        ports.push_back(entry.path().string());
        reached.insert(target);
    }
    error.clear();
    for (const auto& entry : fs::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (!hasUsbTtyName(name) || !isCharacterDevice(entry.path())) {
            continue;
        }
        std::error_code ignored;
        // With a by-id link to ttyUSB0, that device is skipped here while an unlinked ttyUSB1 is
        // added. If the path cannot be resolved, the result is empty, matches nothing, and the
        // device is listed.
        if (reached.count(fs::canonical(entry.path(), ignored)) != 0) {
            continue;
        }
        ports.push_back(entry.path().string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable. The order is by
    // character: ttyUSB10 comes before ttyUSB2.
    std::sort(ports.begin(), ports.end());
    return ports;
}

}  // namespace pelkor
