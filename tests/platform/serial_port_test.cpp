// serial_port_test.cpp - Serial devices: the listing of USB adapters, set-up, exclusive use.
#include "platform/serial_port.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_available.h"
#include "temp_dir.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A pseudo-terminal whose slave side stands in for an adapter's device node.
class Pty {
  public:
    // Keeps only the master open. The slave is closed again, so that SerialPort makes its own
    // first open through the path. A failure is reported with EXPECT because ASSERT returns from
    // the function, which a constructor does not allow.
    Pty() {
        std::array<char, 256> name{};
        int slave = -1;
        EXPECT_EQ(::openpty(&master_, &slave, name.data(), nullptr, nullptr), 0);
        ::close(slave);
        path_ = name.data();
    }
    // Closing the master hangs up the slave side, which the read test uses to end the stream.
    ~Pty() { ::close(master_); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& path() const { return path_; }
    int master() const { return master_; }

  private:
    int master_ = -1;
    std::string path_;
};

// Two entries survive. ttyUSB0 is left out because the by-id link already leads to the same
// device, and ttyUSB9 because it is a regular file. The by-id name comes ahead of ttyACM0.
TEST(SerialPortList, ListsUsbAdaptersByStableNameFirstAndEachDeviceOnce) {
    PELKOR_SKIP_WITHOUT_PTY();
    Pty first;
    Pty second;
    test::TempDir dev;
    const fs::path root = dev.path();
    fs::create_symlink(first.path(), root / "ttyUSB0");
    fs::create_symlink(second.path(), root / "ttyACM0");
    fs::create_symlink(second.path(), root / "ttyS0");  // a built-in port, not an adapter
    std::ofstream(root / "ttyUSB9") << "not a device";
    fs::create_directories(root / "serial" / "by-id");
    // A relative link target is resolved from the link's own folder, so two levels up from
    // serial/by-id is the root.
    fs::create_symlink("../../ttyUSB0",
                       root / "serial" / "by-id" / "usb-1a86_USB_Serial-if00-port0");
    // ttyUSB7 is never created, so this link dangles and must not be listed.
    fs::create_symlink("../../ttyUSB7", root / "serial" / "by-id" / "usb-gone-if00-port0");

    EXPECT_EQ(listSerialPorts(root.string()),
              (std::vector<std::string>{
                  (root / "serial" / "by-id" / "usb-1a86_USB_Serial-if00-port0").string(),
                  (root / "ttyACM0").string(),
              }));
    EXPECT_TRUE(listSerialPorts((root / "missing").string()).empty());
}

TEST(SerialPortOpen, SetsStandardAndOtherRatesAndMovesBytesRaw) {
    PELKOR_SKIP_WITHOUT_PTY();
    Pty pty;
    // 250000 has no speed constant in termios, unlike the other two. Going on to 9600 also checks
    // the way back to a standard rate. Each port closes at the end of its round, which frees the
    // device for the next open.
    for (std::uint32_t baud : {115200u, 250000u, 9600u}) {
        SCOPED_TRACE(baud);
        SerialPort port = SerialPort::open(pty.path(), baud, true);
        EXPECT_EQ(port.outputSpeed(), baud);
    }
    SerialPort port = SerialPort::open(pty.path(), 115200, false);
    port.writeAll("G0\n", [] { return true; });
    std::array<char, 16> got{};
    // Three bytes means raw output: with newline translation the master would read "G0\r\n", which
    // is four.
    ASSERT_EQ(::read(pty.master(), got.data(), got.size()), 3);
    EXPECT_EQ(std::string(got.data(), 3), "G0\n") << "no CR added on output";
    ASSERT_EQ(::write(pty.master(), "ok\r\n", 4), 4);
    auto result = port.read(got.data(), got.size(), 1000ms);
    ASSERT_EQ(result.status, SerialPort::ReadStatus::data);
    EXPECT_EQ(std::string(got.data(), result.count), "ok\r\n") << "no CR turned into LF on input";
}

TEST(SerialPortOpen, APortInUseIsBusyAndAMissingOneFailsToOpen) {
    PELKOR_SKIP_WITHOUT_PTY();
    Pty pty;
    // Stays open through the second open below, which is what makes the device busy.
    SerialPort held = SerialPort::open(pty.path(), 115200, false);
    try {
        SerialPort::open(pty.path(), 115200, false);
        FAIL() << "opened twice";
    } catch (const SerialPortError& error) {
        EXPECT_EQ(error.stage(), SerialPortError::Stage::open);
        EXPECT_STREQ(error.what(), "Device or resource busy");
    }
    try {
        SerialPort::open("/dev/ttyUSB-none", 115200, false);
        FAIL() << "opened";
    } catch (const SerialPortError& error) {
        EXPECT_EQ(error.stage(), SerialPortError::Stage::open);
        EXPECT_STREQ(error.what(), "No such file or directory");
    }
}

TEST(SerialPortRead, WakeEndsAWaitingReadAndAClosedFarEndEndsTheStream) {
    PELKOR_SKIP_WITHOUT_PTY();
    // Held by pointer so that the far end can be closed while the port is still open.
    auto pty = std::make_unique<Pty>();
    SerialPort port = SerialPort::open(pty->path(), 115200, false);
    std::array<char, 16> got{};
    EXPECT_EQ(port.read(got.data(), got.size(), 10ms).status, SerialPort::ReadStatus::nothing);
    // The wake comes before the read begins, so it has to be kept until a read picks it up.
    port.wake();
    EXPECT_EQ(port.read(got.data(), got.size(), -1ms).status, SerialPort::ReadStatus::woken);
    pty.reset();
    // Either status is accepted for a hang-up; what matters is that the read no longer reports
    // data or a plain timeout.
    auto status = port.read(got.data(), got.size(), 1000ms).status;
    EXPECT_TRUE(status == SerialPort::ReadStatus::ended ||
                status == SerialPort::ReadStatus::failed);
}

}  // namespace
}  // namespace pelkor
