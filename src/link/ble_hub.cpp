// ble_hub.cpp - The program's one Bluetooth LE central: scan, Nordic UART connection, reply lines.
#include "link/ble_hub.h"
#include "link/status_handler.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "link/ble_peripheral_id.h"
#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/link_errors.h"

namespace pelkor {

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Turns an event-driven Bluetooth LE central into blocking calls: scan, connect, send a line and
// wait for its reply. Callers sleep on changed_ while the central's callbacks advance the current
// attempt, write or receive buffer under mutex_ and wake them. A connection passes through
// onConnected, onServicesDiscovered, onCharacteristicsDiscovered and onNotifyEnabled; the first
// three start the next step and the last completes the attempt. Incoming bytes become lines and
// status reports, and the reply ledger decides which sent line a reply belongs to. Calls into the
// central are made with mutex_ released.
constexpr std::size_t kBufferLimit = 1 << 20;
constexpr int kNameBonus = 80;  // our own machines come first in the list

// Generic Access and Generic Attribute: every peripheral has them and they never carry data.
constexpr std::string_view kGenericAccess = "00001800-0000-1000-8000-00805F9B34FB";
constexpr std::string_view kGenericAttribute = "00001801-0000-1000-8000-00805F9B34FB";

// Guards the pointer below, not the hub it points to.
std::mutex sharedMutex;
BleHub* sharedHub = nullptr;

// A hook that was not set counts as "no"; calling an empty std::function would throw.
bool ask(const std::function<bool()>& flag) {
    return flag && flag();
}

bool writable(const BleCharacteristic& c) {
    return (c.properties & (bleprop::kWrite | bleprop::kWriteWithoutResponse)) != 0;
}

bool notifiable(const BleCharacteristic& c) {
    return (c.properties & bleprop::kNotify) != 0;
}

// The characteristic with `uuid` when it can do what is asked, else the first one that can.
std::optional<BleCharacteristic> pick(const std::vector<BleCharacteristic>& list,
                                      std::string_view uuid,
                                      bool (*able)(const BleCharacteristic&)) {
    // The wanted uuid is looked for through the whole list first, so it wins even when another
    // usable characteristic stands before it.
    for (const auto& c : list) {
        if (c.uuid == uuid && able(c)) {
            return c;
        }
    }
    for (const auto& c : list) {
        if (able(c)) {
            return c;
        }
    }
    return std::nullopt;
}

// An error without a text, or no error at all as on a plain disconnect, is reported as
// `otherwise`.
Error stackError(const BleStackError& error, Error otherwise) {
    if (error && !error->empty()) {
        return blePlatformError(*error);
    }
    return otherwise;
}

std::string withLineEnd(std::string_view line) {
    std::string bytes(line);
    if (bytes.empty() || bytes.back() != '\n') {
        bytes.push_back('\n');
    }
    return bytes;
}

}  // namespace

// One connection attempt, shared by the waiting connect(), the timer and the callbacks. Its state
// changes under mutex_, and once `done` is set the error is final, which is why connect() may read
// it afterwards without the lock.
struct BleHub::Attempt {
    std::string id;
    bool done = false;
    std::optional<Error> error;
    TimerHandle timer;
    // Services to look through, the Nordic UART service first, and the one being examined.
    std::vector<std::string> candidates;
    // Index of the service being examined; equal to the size of `candidates` once all have been
    // tried.
    std::size_t next = 0;
    // The link goes through other characteristics than the two of the UART service: the machine
    // must prove itself before the link is handed out.
    bool needsHandshake = false;
};

// One acknowledged piece of a write. The writer and writeWait_ share it, so a confirmation that
// arrives after the writer gave up still finds valid memory. No error means success.
struct BleHub::WriteWait {
    bool done = false;
    std::optional<Error> error;
};

// Lets the main thread's connect timer reach the hub only while it exists.
struct BleHub::Lifetime {
    // Held for the whole run of the timeout handler. The destructor takes it too and therefore
    // waits for a handler already running.
    std::mutex mutex;
    BleHub* hub = nullptr;
};

// The clock is compared by address: any clock but the system one makes nap() sleep through that
// clock instead of waiting on the condition variable. Events are switched on last, when the
// members they touch are built.
BleHub::BleHub(std::shared_ptr<BleCentral> central, Executor& mainExecutor, const SteadyTime& time,
               BleTimings timings)
    : central_(std::move(central)),
      executor_(mainExecutor),
      time_(time),
      timings_(timings),
      realTime_(&time == &systemSteadyTime()),
      life_(std::make_shared<Lifetime>()) {
    life_->hub = this;
    central_->setEvents(this);
}

// Cuts off the timer first, then the central's events, then the shared pointer. Callers blocked in
// scan, connect or a command are neither woken nor awaited, so they must have returned before the
// hub is destroyed.
BleHub::~BleHub() {
    {
        std::lock_guard lock(life_->mutex);
        life_->hub = nullptr;
    }
    central_->setEvents(nullptr);
    std::lock_guard lock(sharedMutex);
    if (sharedHub == this) {
        sharedHub = nullptr;
    }
}

// The lock covers only the lookup. The reference stays good as long as the owner of the hub keeps
// it alive.
BleHub& BleHub::shared() {
    std::lock_guard lock(sharedMutex);
    if (sharedHub == nullptr) {
        throw std::logic_error("no Bluetooth hub is installed");
    }
    return *sharedHub;
}

// Takes no ownership; null uninstalls the hub.
void BleHub::installShared(BleHub* hub) {
    std::lock_guard lock(sharedMutex);
    sharedHub = hub;
}

void BleHub::setOnStatus(std::function<void(const std::string&)> handler) {
    onStatus_.set(std::move(handler));
}

void BleHub::setOnDropped(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    buffer_.setOnDropped(std::move(handler));
}

std::string BleHub::peripheralId() const {
    std::lock_guard lock(mutex_);
    return peripheral_;
}

// --- Scanning ---------------------------------------------------------------------------

std::vector<BleScanDevice> BleHub::rankedLocked() const {
    std::vector<BleScanDevice> list;
    list.reserve(found_.size());
    for (const auto& [id, device] : found_) {
        list.push_back(device);
    }
    // The rssi includes the name bonus, which brings our own machines to the top. The stable sort
    // leaves devices of equal strength in the order found_ gives them.
    std::stable_sort(list.begin(), list.end(), [](const BleScanDevice& a, const BleScanDevice& b) {
        return a.rssi > b.rssi;
    });
    return list;
}

std::vector<BleScanDevice> BleHub::scan(milliseconds period, ScanUpdate onUpdate,
                                        const CancelToken& token) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        found_.clear();
        scanCallback_ = std::move(onUpdate);
        scanning_ = true;
        // The number tells this scan at its end whether another has started since. Only the latest
        // may clear the callback and stop the radio; an overtaken one returns what the newer scan
        // has found so far.
        generation = ++scanGeneration_;
    }
    // With the radio off nothing starts here. scanning_ is already set, so onPoweredOn starts the
    // scan when the radio comes up within the period.
    if (central_->poweredOn()) {
        central_->startScan();
    }
    try {
        time_.sleepFor(std::max(period, 0ms), token);
    } catch (const CancelledError&) {
        // A cancelled scan ends early with what it found.
    }
    bool current = false;
    {
        std::lock_guard lock(mutex_);
        current = generation == scanGeneration_;
        if (current) {
            scanCallback_ = nullptr;
            scanning_ = false;
        }
    }
    if (current) {
        central_->stopScan();  // a newer scan keeps the radio scanning
    }
    std::lock_guard lock(mutex_);
    return rankedLocked();
}

// Does not wake a scan() that is still sleeping: that call returns at the end of its period or on
// cancellation, with the devices found until then.
void BleHub::stopScan() {
    central_->stopScan();
    std::lock_guard lock(mutex_);
    scanCallback_ = nullptr;
    scanning_ = false;
}

void BleHub::onPoweredOn() {
    bool scanning = false;
    {
        std::lock_guard lock(mutex_);
        scanning = scanning_;
    }
    if (scanning) {
        central_->startScan();
    }
}

void BleHub::onDiscovered(const BleAdvertisement& advertisement) {
    // An id without a canonical form is kept as reported, so the device is still listed. connect()
    // refuses such an id.
    const std::string id = canonicalPeripheralId(advertisement.id).value_or(advertisement.id);
    if (id.empty()) {
        return;
    }
    BleScanDevice device;
    device.name = advertisement.name.empty() ? unnamedPeripheralName(id) : advertisement.name;
    device.uuid = id;
    // The bonus outweighs usual signal differences: a PELKOR machine at -70 counts as 10 and
    // stands before a stranger at -40. The listed value is therefore a rank, not the measured
    // strength.
    device.rssi =
        advertisement.rssi + (startsWithIgnoringCase(device.name, "PELKOR") ? kNameBonus : 0);
    ScanUpdate callback;
    std::vector<BleScanDevice> list;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the strength check and not cleared by a new scan, so connect() accepts a
        // device from any earlier scan.
        seen_.insert(id);
        auto it = found_.find(id);
        if (it != found_.end() && it->second.rssi >= device.rssi) {
            return;  // a weaker or equal report changes nothing
        }
        found_[id] = device;
        if (!scanCallback_) {
            return;
        }
        // Callback and list are copied so that the call below runs without mutex_; the callback
        // may then call the hub itself.
        callback = scanCallback_;
        list = rankedLocked();
    }
    callback(list);
}

// --- Connecting -------------------------------------------------------------------------

std::shared_ptr<BleHub::Attempt> BleHub::attemptFor(const std::string& id) const {
    // Callers hold mutex_. Null for another peripheral, or once the attempt has ended or been
    // replaced, which makes late events of an old connection fall through.
    if (attempt_ && attempt_->id == id && peripheral_ == id) {
        return attempt_;
    }
    return nullptr;
}

// The first completion wins. The result is true only for the call that ended the attempt, which
// tells connect() and the timer whether dropping the connection is still up to them.
bool BleHub::completeAttempt(const std::shared_ptr<Attempt>& attempt, std::optional<Error> error) {
    if (!attempt) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (attempt->done || attempt_ != attempt) {
            return false;
        }
        attempt->done = true;
        attempt->error = std::move(error);
        attempt_.reset();
        // Set in the same locked step that retires the attempt, so disconnect() sees either a
        // pending attempt or a finished link, nothing between.
        connected_.store(!attempt->error.has_value());
        attempt->timer.cancel();
    }
    changed_.notify_all();
    return true;
}

// Ignores a wait that is null or already ended. writeWait_ is cleared only if it still holds this
// wait, as a later write may have put its own there.
void BleHub::completeWrite(const std::shared_ptr<WriteWait>& wait, std::optional<Error> error) {
    if (!wait) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (wait->done) {
            return;
        }
        wait->done = true;
        wait->error = std::move(error);
        if (writeWait_ == wait) {
            writeWait_.reset();
        }
    }
    changed_.notify_all();
}

// Retires the old connection, registers a new attempt, starts the timer and the central, then
// sleeps until a callback, the timer, a newer call or the token ends the attempt. Returns normally
// only with notifications on and, for other characteristics than the UART pair, a machine that
// answered like GRBL.
void BleHub::connect(std::string_view id, const CancelToken& token) {
    const auto canonical = canonicalPeripheralId(id);
    if (!canonical) {
        throw bleDeviceNotFoundError();
    }
    const std::string& peripheral = *canonical;
    std::shared_ptr<Attempt> superseded;
    std::string previous;
    bool seen = false;
    {
        std::lock_guard lock(mutex_);
        superseded = std::exchange(attempt_, nullptr);
        previous = std::exchange(peripheral_, std::string());
        buffer_.replies().forgive();  // what the last connection owed never comes on this one
        buffer_.clear();
        statuses_.clear();
        writeChar_.reset();
        notifyChar_.reset();
        service_.clear();
        connected_.store(false);
        seen = seen_.count(peripheral) != 0;
        if (superseded) {
            superseded->done = true;
            superseded->error = bleCancelledError();
            superseded->timer.cancel();
        }
    }
    // Wakes the superseded connect(), which finds its attempt done and throws the cancelled error.
    changed_.notify_all();
    if (!previous.empty()) {
        central_->cancelConnection(previous);
    }
    // By now the previous link has been dropped, so asking for an unknown device also ends the
    // current connection.
    if (!seen && !central_->knows(peripheral)) {
        throw bleDeviceNotFoundError();
    }
    token.throwIfCancelled();

    auto attempt = std::make_shared<Attempt>();
    attempt->id = peripheral;
    {
        std::lock_guard lock(mutex_);
        if (attempt_) {
            throw bleCancelledError();  // a newer connect came in meanwhile
        }
        attempt_ = attempt;
        peripheral_ = peripheral;
    }
    // The bound covers connection, discovery and notification set-up together.
    std::weak_ptr<Lifetime> life = life_;
    // The timer may outlive the hub, so it holds only a weak pointer to the Lifetime and calls the
    // hub under that mutex, and only while the pointer is set.
    TimerHandle timer = executor_.after(timings_.connectTimeout, [life, attempt] {
        if (auto alive = life.lock()) {
            std::lock_guard lock(alive->mutex);
            if (alive->hub != nullptr) {
                alive->hub->connectTimedOut(attempt);
            }
        }
    });
    {
        std::lock_guard lock(mutex_);
        attempt->timer = timer;
        // The attempt may have ended before its timer handle was stored; completeAttempt could not
        // cancel the timer then, so it is done here.
        if (attempt->done) {
            timer.cancel();
        }
    }
    central_->connect(peripheral);

    {
        // Registered before the lock is taken and, as locals are destroyed in reverse order,
        // withdrawn after the lock is released. The wait has no time limit of its own: the timer
        // ends the attempt.
        auto wake = wakeOnCancel(token);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return attempt->done || token.cancelled(); });
    }
    if (token.cancelled()) {
        if (completeAttempt(attempt, bleCancelledError())) {
            central_->cancelConnection(peripheral);
        } else if (!attempt->error) {
            disconnect();  // it came up just as the caller gave up
        }
        throw CancelledError();
    }
    if (attempt->error) {
        throw *attempt->error;
    }
    if (!attempt->needsHandshake) {
        return;
    }
    bool grbl = false;
    try {
        // The question travels over the link just made, so every way out but a "yes" has to take
        // that link down again.
        grbl = answersLikeGrbl(token);
    } catch (...) {
        disconnect();
        throw;
    }
    if (!grbl) {
        disconnect();
        throw bleCharacteristicsMissingError();
    }
}

// Does nothing when the attempt has already ended, so a timer firing late cannot drop a link that
// came up.
void BleHub::connectTimedOut(const std::shared_ptr<Attempt>& attempt) {
    if (completeAttempt(attempt, bleConnectFailedError())) {
        central_->cancelConnection(attempt->id);
    }
}

void BleHub::disconnect() {
    std::string id;
    {
        // One step under the lock, so that a connect completing meanwhile cannot bring the
        // link back up.
        std::lock_guard lock(mutex_);
        connected_.store(false);
        if (attempt_) {
            attempt_->done = true;
            attempt_->error = bleCancelledError();
            attempt_->timer.cancel();
            attempt_.reset();
        }
        if (writeWait_) {
            writeWait_->done = true;
            writeWait_->error = bleDisconnectedError();
            writeWait_.reset();
        }
        // With peripheral_ empty, later events of this connection match nothing and are ignored,
        // its own onDisconnected included. Buffered bytes stay until the next connect() clears
        // them.
        id = std::exchange(peripheral_, std::string());
        writeChar_.reset();
        notifyChar_.reset();
        service_.clear();
    }
    changed_.notify_all();
    if (!id.empty()) {
        central_->cancelConnection(id);
    }
}

void BleHub::onConnected(const std::string& id) {
    {
        std::lock_guard lock(mutex_);
        if (!attemptFor(id)) {
            return;
        }
    }
    central_->discoverServices(id);
}

void BleHub::onConnectFailed(const std::string& id, const BleStackError& error) {
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        if (peripheral_ != id) {
            return;
        }
        connected_.store(false);
        attempt = attemptFor(id);
    }
    completeAttempt(attempt, stackError(error, bleConnectFailedError()));
}

// peripheral_ keeps its value, so peripheralId() still names the lost device. Attempt and write
// are copied under the lock and completed after it, since both completions take mutex_ themselves.
void BleHub::onDisconnected(const std::string& id, const BleStackError& error) {
    std::shared_ptr<Attempt> attempt;
    std::shared_ptr<WriteWait> write;
    {
        std::lock_guard lock(mutex_);
        if (peripheral_ != id) {
            return;
        }
        connected_.store(false);
        attempt = attemptFor(id);
        write = writeWait_;
    }
    completeAttempt(attempt, stackError(error, bleDisconnectedError()));
    // No confirmation comes for a write to a peripheral that is gone.
    completeWrite(write, bleDisconnectedError());
    changed_.notify_all();
}

void BleHub::onServicesDiscovered(const std::string& id, const std::vector<std::string>& services,
                                  const BleStackError& error) {
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        attempt = attemptFor(id);
        if (!attempt) {
            return;
        }
        if (!error) {
            // With the UART service third of four, [Generic Access, X, UART, Generic Attribute]
            // becomes [UART, X]. Other services remain as a fallback, in the order reported.
            attempt->candidates.clear();
            attempt->next = 0;
            if (std::find(services.begin(), services.end(), nus::kService) != services.end()) {
                attempt->candidates.emplace_back(nus::kService);
            }
            for (const auto& service : services) {
                if (service != nus::kService && service != kGenericAccess &&
                    service != kGenericAttribute) {
                    attempt->candidates.push_back(service);
                }
            }
        }
    }
    if (error) {
        completeAttempt(attempt, stackError(error, bleConnectFailedError()));
        return;
    }
    discoverNextCandidate(attempt);
}

// Services are examined one at a time; the answer comes back through onCharacteristicsDiscovered,
// which advances the index and calls this again. When the list is used up the name stays empty and
// the attempt fails.
void BleHub::discoverNextCandidate(const std::shared_ptr<Attempt>& attempt) {
    std::string service;
    {
        std::lock_guard lock(mutex_);
        if (attempt->done) {
            return;
        }
        if (attempt->next < attempt->candidates.size()) {
            service = attempt->candidates[attempt->next];
        }
    }
    if (service.empty()) {
        completeAttempt(attempt, bleCharacteristicsMissingError());
        return;
    }
    central_->discoverCharacteristics(attempt->id, service);
}

void BleHub::onCharacteristicsDiscovered(const std::string& id, const std::string& service,
                                         const std::vector<BleCharacteristic>& characteristics,
                                         const BleStackError& error) {
    std::shared_ptr<Attempt> attempt;
    std::optional<BleCharacteristic> write;
    std::optional<BleCharacteristic> notify;
    {
        std::lock_guard lock(mutex_);
        attempt = attemptFor(id);
        // Only the answer for the service now under examination counts. A repeated or late one
        // would otherwise advance the index past a service not yet looked at.
        if (!attempt || attempt->next >= attempt->candidates.size() ||
            attempt->candidates[attempt->next] != service) {
            return;
        }
        if (!error) {
            write = pick(characteristics, nus::kWrite, writable);
            notify = pick(characteristics, nus::kNotify, notifiable);
            if (!write || !notify) {
                ++attempt->next;  // not usable: look at the next service
            } else {
                // The handshake is skipped only when service, write and notify characteristic are
                // all the UART ones; one substitute is enough to require it.
                attempt->needsHandshake = service != nus::kService || write->uuid != nus::kWrite ||
                                          notify->uuid != nus::kNotify;
                // Stored before notifications are requested, because onNotifyEnabled and onValue
                // compare against notifyChar_.
                service_ = service;
                writeChar_ = write;
                notifyChar_ = notify;
            }
        }
    }
    // An error ends the attempt at once; only a service that was read and found unusable leads on
    // to the next.
    if (error) {
        completeAttempt(attempt, stackError(error, bleCharacteristicsMissingError()));
        return;
    }
    if (!write || !notify) {
        discoverNextCandidate(attempt);
        return;
    }
    central_->enableNotify(id, service, notify->uuid);
}

void BleHub::onNotifyEnabled(const std::string& id, const std::string& characteristic,
                             const BleStackError& error) {
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        attempt = attemptFor(id);
        if (!attempt || !notifyChar_ || notifyChar_->uuid != characteristic) {
            return;
        }
    }
    // Without notifications no reply could ever arrive: such a link is no link.
    if (error) {
        completeAttempt(attempt, stackError(error, bleNotifyFailedError()));
        return;
    }
    // This is the one place where an attempt succeeds and connected_ becomes true.
    completeAttempt(attempt, std::nullopt);
}

// Asks for a status report first and, when none comes in time, for the version lines. An Error on
// the way counts as "no", and connect() then drops the link.
bool BleHub::answersLikeGrbl(const CancelToken& token) {
    try {
        if (isStatusReport(sendRealtime(realtime::kStatus, token))) {
            return true;
        }
        std::string info = query("$I", timings_.handshakeWait, "ok", token);
        return containsIgnoringCase(info, "[VER:") || containsIgnoringCase(info, "grbl");
    } catch (const Error&) {
        return false;
    }
}

// --- Receiving --------------------------------------------------------------------------

void BleHub::onValue(const std::string& id, const std::string& characteristic,
                     std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    std::vector<std::string> reports;
    {
        std::lock_guard lock(mutex_);
        if (peripheral_ != id || !notifyChar_ || notifyChar_->uuid != characteristic) {
            return;
        }
        // Splits status reports off from the reply lines: the reports come back here, the lines
        // stay in the buffer for waitLine. The limit is 1 << 20 bytes, or 1 MiB.
        reports = buffer_.appendBounded(bytes, kBufferLimit);
        if (!reports.empty()) {
            statuses_.add(reports);
        }
    }
    changed_.notify_all();
    if (reports.empty()) {
        return;
    }
    // Runs on the central's thread without mutex_. The waiters were woken before it, so those
    // after a reply line need not wait for the listener; told() and the second wake-up are for
    // sendRealtime, which holds out while a report is being told.
    onStatus_.deliver(reports);
    {
        std::lock_guard lock(mutex_);
        statuses_.told();
    }
    changed_.notify_all();
}

CancelRegistration BleHub::wakeOnCancel(const CancelToken& token) {
    return wakeWaitersOnCancel(token, mutex_, changed_);
}

void BleHub::nap(std::unique_lock<std::mutex>& lock, SteadyTime::Duration span,
                 const CancelToken& token) {
    // On the system clock a notification ends the nap early. Either way the nap may end before
    // `span` is over, so callers check their condition and deadline again.
    if (realTime_) {
        changed_.wait_for(lock, span);
        return;
    }
    lock.unlock();
    try {
        time_.sleepFor(std::min<SteadyTime::Duration>(span, timings_.linePoll), token);
    } catch (...) {
        // The caller's lock must be held again when the exception leaves, just as on a normal
        // return.
        lock.lock();
        throw;
    }
    lock.lock();
}

std::optional<std::string> BleHub::takeLineLocked() {
    // Blank lines are swallowed here, so an empty line is never taken for a reply.
    while (auto line = buffer_.takeLine()) {
        if (!line->empty()) {
            return line;
        }
    }
    return std::nullopt;
}

// Looks into the buffer before it checks token and deadline: a line already there is returned even
// with a timeout of zero.
std::optional<std::string> BleHub::waitLine(milliseconds timeout, const CancelToken& token) {
    auto wake = wakeOnCancel(token);
    const auto deadline = time_.now() + timeout;
    std::unique_lock lock(mutex_);
    while (true) {
        if (auto line = takeLineLocked()) {
            return line;
        }
        token.throwIfCancelled();
        const auto now = time_.now();
        if (now >= deadline) {
            return std::nullopt;
        }
        nap(lock, deadline - now, token);
    }
}

// Takes whatever is left, an unfinished line included, and empties the buffer.
std::string BleHub::drainRxBuffer() {
    std::lock_guard lock(mutex_);
    std::string rest(trimmed(decodedLine(buffer_.bytes())));
    buffer_.clear();
    return rest;
}

// --- Writing ----------------------------------------------------------------------------

void BleHub::writeUtf8(std::string_view text, const CancelToken& token) {
    // Held for the whole text so that the pieces of two callers cannot mix. mutex_ is taken inside
    // it, never the other way round.
    std::lock_guard writing(writeMutex_);
    std::string id;
    std::string service;
    BleCharacteristic target;
    {
        std::lock_guard lock(mutex_);
        if (!connected_.load() || peripheral_.empty() || !writeChar_) {
            throw bleNotConnectedError();
        }
        // Copies, because a disconnect during the write resets the members.
        id = peripheral_;
        service = service_;
        target = *writeChar_;
    }
    const std::string bytes = realtimeWireBytes(text);
    // Unacknowledged writing is used whenever the characteristic offers it; confirmations are
    // awaited only where there is no other way.
    const bool acknowledged = (target.properties & bleprop::kWriteWithoutResponse) == 0;
    // At least 1, or the loop would not advance. With a limit of 20, 45 bytes go out as 20, 20 and
    // 5.
    const std::size_t piece = std::max<std::size_t>(1, central_->maximumWriteLength(id));
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (at > 0 && !connected_.load()) {
            throw bleNotConnectedError();
        }
        std::string chunk = bytes.substr(at, piece);
        if (!acknowledged) {
            // No flow control but this pause: the peripheral's buffer must keep up.
            central_->write(id, service, target.uuid, std::move(chunk), false);
            time_.sleepFor(timings_.writePause, token);
            continue;
        }
        auto wait = std::make_shared<WriteWait>();
        {
            // The check and the registration share one lock: a disconnect either is seen here or
            // finds the wait and ends it. Apart, the writer could sleep for a confirmation that
            // never comes.
            std::lock_guard lock(mutex_);
            if (!connected_.load()) {
                throw bleNotConnectedError();
            }
            writeWait_ = wait;
        }
        central_->write(id, service, target.uuid, std::move(chunk), true);
        {
            auto wake = wakeOnCancel(token);
            std::unique_lock lock(mutex_);
            // No time limit here: a confirmation, a disconnect or the token ends the wait.
            changed_.wait(lock, [&] { return wait->done || token.cancelled(); });
            if (!wait->done) {
                wait->done = true;
                if (writeWait_ == wait) {
                    writeWait_.reset();
                }
                throw CancelledError();
            }
        }
        if (wait->error) {
            throw *wait->error;
        }
    }
}

// The wait is null when the writer was cancelled or none was registered; completeWrite then does
// nothing.
void BleHub::onWritten(const std::string& id, const std::string& characteristic,
                       const BleStackError& error) {
    std::shared_ptr<WriteWait> wait;
    {
        std::lock_guard lock(mutex_);
        if (peripheral_ != id || !writeChar_ || writeChar_->uuid != characteristic) {
            return;
        }
        wait = writeWait_;
    }
    completeWrite(wait,
                  error ? std::optional<Error>(stackError(error, blePlatformError("Write failed")))
                        : std::nullopt);
}

// Takes no writeMutex_ and waits for nothing, so the query may go out between the pieces of a
// longer write; GRBL picks real-time characters out of the stream wherever they stand. False means
// nothing was sent.
bool BleHub::writeStatusQueryUnacknowledged() {
    std::string id;
    std::string service;
    std::string characteristic;
    {
        std::lock_guard lock(mutex_);
        if (!connected_.load() || peripheral_.empty() || !writeChar_ ||
            (writeChar_->properties & bleprop::kWriteWithoutResponse) == 0) {
            return false;
        }
        id = peripheral_;
        service = service_;
        characteristic = writeChar_->uuid;
    }
    central_->write(id, service, characteristic, std::string(realtime::kStatus), false);
    return true;
}

// --- Commands ---------------------------------------------------------------------------

std::optional<ReplyLedger::Ticket> BleHub::awaitTurn(std::string_view line,
                                                     const CancelToken& token) {
    // Lets one line at a time await its reply: the ticket is issued only when no earlier reply is
    // owed. Meanwhile this caller reads lines itself and routes them to the earlier ones. An empty
    // result means the wait ran out and nothing was sent.
    const auto limit = time_.now() + timings_.replyTimeout;
    while (true) {
        SteadyTime::Duration wait = timings_.replySlice;
        {
            std::lock_guard lock(mutex_);
            if (!connected_.load()) {
                throw bleNotConnectedError();  // nothing more can come
            }
            const SteadyTime::Duration now = time_.now();
            if (!buffer_.owesEarlier(now)) {
                // Booked under the same lock as the check above, so two callers cannot both find
                // the way free.
                return buffer_.expect(line);
            }
            if (now >= limit) {
                return std::nullopt;
            }
            wait = std::min(wait, limit - now);
            // Wakes in time for the moment the ledger writes a missing reply off, rather than
            // sleeping a full slice past it.
            if (const auto due = buffer_.replies().writeOffAt()) {
                wait = std::min(wait, *due - now);
            }
        }
        token.throwIfCancelled();
        // Rounded up, as 0.4 ms would become a zero wait and the loop would spin; a write-off time
        // already past also gives 1 ms.
        const auto slice = std::max(std::chrono::ceil<milliseconds>(wait), milliseconds(1));
        if (std::optional<std::string> received = waitLine(slice, token)) {
            std::lock_guard lock(mutex_);
            buffer_.route(*received);
        }
    }
}

void BleHub::abandon(ReplyLedger::Ticket ticket) {
    std::lock_guard lock(mutex_);
    buffer_.replies().giveUp(ticket, time_.now());
}

std::string BleHub::awaitReply(ReplyLedger::Ticket ticket, milliseconds timeout,
                               const StreamHooks* hooks, const CancelToken& token) {
    auto deadline = time_.now() + timeout;
    while (true) {
        if (hooks != nullptr) {
            if (ask(hooks->isCancelled) || token.cancelled()) {
                throw CancelledError();
            }
            if (ask(hooks->isPaused)) {
                // A reply due during a pause cannot time out; the full time runs again after.
                deadline = time_.now() + timeout;
                time_.sleepFor(timings_.pausePoll, token);
                continue;
            }
        }
        token.throwIfCancelled();
        const auto remaining = deadline - time_.now();
        if (remaining <= SteadyTime::Duration::zero()) {
            std::lock_guard lock(mutex_);
            // Another caller may have routed this line's reply at the last moment; it is returned
            // rather than reported as a timeout.
            if (std::optional<std::string> own = buffer_.replies().giveUp(ticket, time_.now())) {
                return std::move(*own);
            }
            throw responseTimedOutError();
        }
        // Short slices bring the loop back to the hooks and the ledger regularly; the lower bound
        // avoids tiny waits just before the deadline.
        const auto slice =
            remaining < timings_.shortestSlice
                ? timings_.shortestSlice
                : std::min(std::chrono::ceil<milliseconds>(remaining), timings_.replySlice);
        {
            // Another caller may have taken this line's reply for it.
            std::lock_guard lock(mutex_);
            if (std::optional<std::string> own = buffer_.replies().take(ticket)) {
                return std::move(*own);
            }
        }
        auto line = waitLine(slice, token);
        if (!line) {
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            buffer_.route(*line);
            // The line just read may belong to someone else. Only the ledger says whether this
            // ticket is now paid, so the raw line is not returned directly.
            if (std::optional<std::string> own = buffer_.replies().take(ticket)) {
                return std::move(*own);
            }
        }
        // At connect the banner answers nothing; mid-job it says the machine lost the job.
        if (hooks != nullptr && isStartupBanner(*line)) {
            throw machineRestartedError(*line);
        }
        // Messages, settings lines, echoes and late replies of earlier lines are passed over.
    }
}

std::string BleHub::writeLineAndAwait(std::string_view cmd, milliseconds timeout,
                                      const StreamHooks* hooks, const CancelToken& token) {
    std::string_view text = newlineTrimmed(cmd);
    // Nothing is sent for an empty line, and no ticket is booked for it.
    if (text.empty()) {
        return "ok";
    }
    // A line break inside the text would make two lines for the machine and two replies for one
    // ticket.
    ensureOneLine(text);
    const std::optional<ReplyLedger::Ticket> ticket = awaitTurn(text, token);
    if (!ticket) {
        throw responseTimedOutError();  // the machine still works on an earlier line
    }
    // Its first piece at least may be out (a write is cancelled only after it): the machine
    // answers the line all the same.
    BookedLine booked([this, t = *ticket] { abandon(t); });
    writeUtf8(withLineEnd(text), token);
    return awaitReply(*ticket, timeout, hooks, token);
}

// Without hooks there is no pausing, and a startup banner is passed over.
std::string BleHub::send(std::string_view cmd, milliseconds timeout, const CancelToken& token) {
    return writeLineAndAwait(cmd, timeout, nullptr, token);
}

// With hooks the wait can be paused or cancelled from outside, and a startup banner ends it with
// an error.
std::string BleHub::sendAndWait(std::string_view line, milliseconds timeout,
                                const StreamHooks& hooks, const CancelToken& token) {
    return writeLineAndAwait(line, timeout, &hooks, token);
}

// Collects what arrives within `window` instead of waiting for one reply. Running out of time is
// no error here: the text so far is returned, possibly empty.
std::string BleHub::query(std::string_view cmd, milliseconds window,
                          std::optional<std::string_view> until, const CancelToken& token) {
    std::string_view text = newlineTrimmed(cmd);
    if (text.empty()) {
        return "";
    }
    ensureOneLine(text);
    const std::optional<ReplyLedger::Ticket> ticket = awaitTurn(text, token);
    if (!ticket) {
        return "";  // the machine still works on an earlier line: nothing was asked
    }
    // A reply that has not come within the window is owed all the same.
    BookedLine booked([this, t = *ticket] { abandon(t); });
    writeUtf8(withLineEnd(text), token);
    std::string collected;
    collectLines(window, until, collected, token);
    return collected;
}

void BleHub::collectLines(milliseconds window, std::optional<std::string_view> until,
                          std::string& collected, const CancelToken& token) {
    // Whether a line taken belongs in what the query collects, not to an earlier line.
    const auto collects = [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        return buffer_.route(line) != ReplyLedger::Payee::earlier;
    };
    const auto deadline = time_.now() + window;
    while (true) {
        const auto remaining = deadline - time_.now();
        if (remaining <= SteadyTime::Duration::zero()) {
            break;
        }
        auto line = waitLine(
            std::min(std::chrono::ceil<milliseconds>(remaining), timings_.queryLineWait), token);
        if (!line || !collects(*line)) {
            continue;
        }
        collected += *line;
        collected += '\n';
        // Without `until` the query listens for the whole window, and an "ok" ends nothing.
        if (!until) {
            continue;
        }
        // Tested after the line was added, so the closing line is part of the result.
        if (!until->empty() && containsIgnoringCase(*line, *until)) {
            return;
        }
        // The closing "ok" of an SD-card listing.
        if (lowerCased(*line) == "ok" && containsIgnoringCase(collected, "[FILE:")) {
            return;
        }
    }
    // What came at the very end: whole lines, then the unfinished rest.
    while (true) {
        std::optional<std::string> line;
        {
            std::lock_guard lock(mutex_);
            line = takeLineLocked();
        }
        if (!line) {
            break;
        }
        if (collects(*line)) {
            collected += *line;
            collected += '\n';
        }
    }
    std::string rest = drainRxBuffer();
    if (!rest.empty()) {
        collected += rest;
        collected += '\n';
    }
}

// Status queries wait for the report that answers them; any other command returns an empty string
// as soon as it is written.
std::string BleHub::sendRealtime(std::string_view cmd, const CancelToken& token) {
    if (cmd != realtime::kStatus) {
        writeUtf8(cmd, token);
        // A soft reset makes the machine drop the lines it held, so their replies are no longer
        // owed. Left in the ledger, they would hold up the next command in awaitTurn.
        if (cmd == realtime::kSoftReset) {
            std::lock_guard lock(mutex_);
            buffer_.replies().forgive();
        }
        return "";
    }
    {
        std::lock_guard lock(mutex_);
        // Must come before the write: a quick answer could otherwise be wiped out.
        statuses_.clear();  // only a report that answers this query counts
    }
    writeUtf8(cmd, token);
    auto wake = wakeOnCancel(token);
    const auto deadline = time_.now() + timings_.statusTimeout;
    std::unique_lock lock(mutex_);
    while (true) {
        if (std::optional<std::string> report = statuses_.take()) {
            return std::move(*report);
        }
        token.throwIfCancelled();
        if (statuses_.beingTold()) {
            // A report that came in time is the answer even while its listener is still being
            // told, which the central's thread does now.
            changed_.wait(lock);
            continue;
        }
        const auto now = time_.now();
        if (now >= deadline) {
            // An empty string means no report came in time; answersLikeGrbl relies on that and
            // goes on to its second question.
            return "";
        }
        nap(lock, deadline - now, token);
    }
}

}  // namespace pelkor
