// pty_machine.cpp - A GRBL machine stand-in at the far end of a pseudo-terminal, for USB tests.
#include "link/pty_machine.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace pelkor::testing {

namespace {

using namespace std::chrono_literals;

// Plays a GRBL machine on the master side of a pseudo-terminal. One thread polls the master and an
// eventfd, splits what arrives into real-time bytes and lines, asks the handlers for answers and
// writes them back. Tests call in from their own threads: mutex_ guards the handlers, the records
// and the flags, while sendMutex_ keeps whole writes apart. Where both are needed, sendMutex_ is
// taken first. Stopping or closing sets a flag and then writes to the eventfd, so the thread
// notices at once.
bool isRealtimeByte(char byte) {
    return byte == '?' || byte == '!' || byte == '~' || byte == '\x18' || byte == '\x85';
}

}  // namespace

PtyMachine::PtyMachine()
    : onLine_([](const std::string&) { return std::string("ok\r\n"); }), onRealtime_([](char byte) {
          return byte == '?' ? std::string(kIdleReport) + "\r\n" : std::string();
      }) {
    int slave = -1;
    std::array<char, 256> name{};
    if (::openpty(&master_, &slave, name.data(), nullptr, nullptr) != 0) {
        master_ = -1;
        return;  // available() says so; the tests skip
    }
    devicePath_ = name.data();
    ::close(slave);  // the link under test is the one that holds the device
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Must exist before the thread starts, which polls it from its first round on.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
}

PtyMachine::~PtyMachine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (!thread_.joinable()) {
        return;  // never opened
    }
    // An eventfd takes exactly eight bytes per write. Its count stays readable until drained, so a
    // wake sent before the thread reaches poll is not lost.
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    thread_.join();
    // After closeFarEnd() the thread has already closed the master and set it to -1.
    if (master_ >= 0) {
        ::close(master_);
    }
    ::close(wake_);
}

void PtyMachine::onLine(LineHandler handler) {
    std::lock_guard lock(mutex_);
    onLine_ = std::move(handler);
}

void PtyMachine::onRealtime(RealtimeHandler handler) {
    std::lock_guard lock(mutex_);
    onRealtime_ = std::move(handler);
}

void PtyMachine::serve() {
    std::array<char, 4096> chunk{};
    std::string reply;
    while (true) {
        int master = -1;
        {
            // Held across the close so that no sendRaw() is halfway through writing to the
            // descriptor.
            std::lock_guard sending(sendMutex_);
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (closeRequested_ && master_ >= 0) {
                ::close(master_);  // only this thread polls it: no one uses a stale number
                master_ = -1;
                changed_.notify_all();
            }
            master = master_;
        }
        // With the master closed only the eventfd entry is passed, and the wait has no time limit:
        // nothing but a wake can matter then.
        std::array<pollfd, 2> entries{{{wake_, POLLIN, 0}, {master, POLLIN, 0}}};
        ::poll(entries.data(), master >= 0 ? 2 : 1, master >= 0 ? 100 : -1);
        if ((entries[0].revents & POLLIN) != 0 || master < 0) {
            std::uint64_t count = 0;
            // The eventfd is non-blocking, so the loop ends once the count is used up; left
            // unread, it would make each later poll return at once.
            while (::read(wake_, &count, sizeof count) > 0) {
            }
            continue;
        }
        if ((entries[1].revents & POLLIN) == 0) {
            if ((entries[1].revents & POLLHUP) != 0) {
                // While the slave side is closed, poll reports POLLHUP without waiting, and the
                // pause keeps this loop from spinning.
                std::this_thread::sleep_for(5ms);  // nobody holds the device yet, or any more
            }
            continue;
        }
        ssize_t got = ::read(master, chunk.data(), chunk.size());
        if (got <= 0) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        reply.clear();
        handleBytes(chunk.data(), static_cast<std::size_t>(got), reply);
        if (!reply.empty()) {
            // Sent only after handleBytes() has released mutex_, which sendRaw() locks itself.
            sendRaw(reply);
        }
    }
}

void PtyMachine::handleBytes(const char* data, std::size_t size, std::string& reply) {
    // The handlers run with this lock held, so a handler must not call methods of this object that
    // take it, such as sendRaw() or lines().
    std::unique_lock lock(mutex_);
    raw_.append(data, size);
    for (std::size_t i = 0; i < size; ++i) {
        char byte = data[i];
        if (isRealtimeByte(byte)) {
            reply += onRealtime_(byte);
            // A real-time byte is answered even in the middle of a line and leaves no trace in it:
            // "G1?X5\n" gives the line "G1X5".
            continue;
        }
        if (byte != '\n') {
            // An unfinished line stays in partial_ until a later read brings its LF. A CR is kept
            // as part of the line.
            partial_.push_back(byte);
            continue;
        }
        reply += onLine_(partial_);
        lines_.push_back(std::move(partial_));
        partial_.clear();
    }
    lock.unlock();
    changed_.notify_all();
}

void PtyMachine::sendRaw(const std::string& bytes) {
    std::lock_guard sending(sendMutex_);
    int master = -1;
    {
        std::lock_guard lock(mutex_);
        master = master_;
    }
    std::size_t done = 0;
    while (master >= 0 && done < bytes.size()) {
        ssize_t sent = ::write(master, bytes.data() + done, bytes.size() - done);
        if (sent < 0) {
            // The master is non-blocking: a full buffer gives EAGAIN, and the write is retried
            // until the reader makes room.
            if (errno == EAGAIN || errno == EINTR) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

void PtyMachine::closeFarEnd() {
    std::unique_lock lock(mutex_);
    closeRequested_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    // Waiting releases mutex_, which the serving thread needs to do the close. If no device was
    // ever opened, master_ is already negative and this returns at once.
    changed_.wait(lock, [&] { return master_ < 0; });
}

bool PtyMachine::deviceClosed() const {
    std::lock_guard lock(mutex_);
    // A zero timeout makes this a snapshot. After closeFarEnd() the descriptor is -1, which poll
    // ignores, so the answer is false.
    pollfd entry{master_, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP) != 0;
}

std::vector<std::string> PtyMachine::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string PtyMachine::rawBytes() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

bool PtyMachine::waitForLines(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

bool PtyMachine::waitForRaw(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Counts every byte received, real-time bytes and line ends included.
    return changed_.wait_for(lock, timeout, [&] { return raw_.size() >= count; });
}

}  // namespace pelkor::testing
