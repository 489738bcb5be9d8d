// store_fixture.h - A store on virtual time over a real key-value store, with fake services.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/services/design_library.h"
#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/services/keep_awake.h"
#include "app/store/app_store.h"
#include "app/store/stored_state.h"
#include "model/text/json_record.h"
#include "platform/awaitables.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor::test {

// Templates give one text element naming the template and its text; two generators and two
// cases are known.
class FakeDesignLibrary final : public DesignLibrary {
  public:
    // Gives two elements: the text one and a second whose id is el_frame and whose other fields
    // keep their defaults. Template "kid-star" with text "Ann" gives id "el_kid-star" and text
    // "kid-star:Ann".
    std::vector<DesignElement> generateDesign(std::string_view templateId,
                                              std::optional<std::string_view> text) const override {
        DesignElement element;
        element.id = "el_" + std::string(templateId);
        element.type = "text";
        // A missing text shows as a dash, so "kid-star:-" means no text was passed while
        // "kid-star:" means an empty one was.
        element.text = std::string(templateId) + ":" + std::string(text.value_or("-"));
        DesignElement frame;
        frame.id = "el_frame";
        return {element, frame};
    }
    // Looks the id up in the list as it stands at the call, so a test may change the list first.
    // The result is a copy; an unknown id gives nullopt.
    std::optional<DesignGenerator> findGenerator(std::string_view id) const override {
        for (const DesignGenerator& g : generators) {
            if (g.id == id) {
                return g;
            }
        }
        return std::nullopt;
    }
    std::optional<ProcessCaseItem> caseItem(std::string_view id) const override {
        for (const ProcessCaseItem& c : cases) {
            if (c.id == id) {
                return c;
            }
        }
        return std::nullopt;
    }
    // The argument is ignored: whatever is asked for, the whole list comes back.
    std::vector<ProcessCaseItem> items(std::string_view) const override { return cases; }
    std::vector<DesignElement> elementsForCase(const ProcessCaseItem& item) const override {
        DesignElement element;
        element.type = "text";
        // Cuts the title to its first 16 bytes; "Slate coaster" has 13 and stays whole. The
        // element's id keeps its default.
        element.text = item.titleEn.substr(0, 16);
        return {element};
    }

    std::vector<DesignGenerator> generators = {
        {.id = "kid-star",
         .titleEn = "Star badge",
         .titleZh = "星星徽章",
         .descEn = "A star to engrave",
         .descZh = "可雕刻的星星",
         .category = "kids",
         .icon = "star",
         .power = 60,
         .speed = 1200,
         .passes = 1,
         .mode = "engrave"},
        {.id = "kid-box",
         .titleEn = "Finger-joint box with a very long title that goes on",
         .titleZh = "指接盒",
         .descEn = "A box that slots together",
         .descZh = "插接盒子",
         .category = "kids",
         .icon = "shippingbox",
         .power = 90,
         .speed = 400,
         .passes = 2,
         .mode = "cut"},
    };
    // The two differ in overscan and constant power, and the second leaves its preset id unset, so
    // tests can take both sides of each.
    std::vector<ProcessCaseItem> cases = {
        {.id = "case-coaster",
         .titleEn = "Slate coaster",
         .titleZh = "石板杯垫",
         .mode = "engrave",
         .power = 70,
         .speed = 800,
         .passes = 2,
         .overscan = false,
         .constantPower = true,
         .presetId = "slate-5mm"},
        {.id = "case-plain",
         .titleEn = "Plain cut",
         .titleZh = "普通切割",
         .mode = "cut",
         .power = 100,
         .speed = 300,
         .passes = 3,
         .overscan = true,
         .constantPower = false},
    };
};

// Stands in for the machine: calls are counted or noted in public fields, and answers come from
// fields the test fills beforehand. The connect calls drop their ConnectDone, so none of them
// reports an outcome; only the provisioning and network scan callbacks are kept for the test to
// call.
class FakeDeviceSession final : public DeviceSession {
  public:
    void reconnectLast() override { ++reconnects; }
    void cancelConnect() override { ++cancels; }
    void disconnect() override { ++disconnects; }
    void connectSimulator() override { ++simulatorConnects; }
    void connectSimulator(ConnectDone) override { ++simulatorConnects; }
    void connectWifi(const std::string& host, int, const std::string&, ConnectDone) override {
        wifiHosts.push_back(host);
    }
    void connectUsb(const std::string& path, ConnectDone) override { usbPaths.push_back(path); }
    // Either field is enough. With only the flag set there is a link but transport() still hands
    // out null; installing a transport gives both.
    bool hasLink() const override { return link || installedLink; }
    void scanBle(double) override { ++bleScans; }
    std::string bluetoothProblem() const override { return {}; }
    void connectBle(const std::string& id, const std::string&, bool,
                    std::function<void(const std::string&)>, ConnectDone) override {
        bleIds.push_back(id);
    }
    int bleScans = 0;
    std::vector<std::string> bleIds;
    void sendText(const std::string& text) override { sentTexts.push_back(text); }
    // A lease that no longer holds drops the text without a trace, so a test checks for the loss
    // by its absence from sentTexts.
    void sendTextHeld(const MachineOwner::Lease& lease, const std::string& text) override {
        if (lease.holds()) {
            sentTexts.push_back(text);
        }
    }
    // Notes the command before looking for an answer, so one that gets no reply is still seen.
    // Each call takes the front of the queue. Queue "ok", nullopt, "ok" to have just the second of
    // three commands go unanswered.
    Task<std::optional<std::string>> sendAndWait(std::string command) override {
        sentTexts.push_back(command);
        if (replies.empty()) {
            co_return std::nullopt;
        }
        std::optional<std::string> reply = replies.front();
        replies.pop_front();
        co_return reply;
    }
    Task<std::optional<std::string>> sendAndWaitHeld(const MachineOwner::Lease& lease,
                                                     std::string command) override {
        // Without the lease nothing is noted and no reply is used up, so the queue stays in step
        // with the commands really sent.
        if (!lease.holds()) {
            co_return std::nullopt;
        }
        // Goes through sendAndWait, so held and plain commands share one log and one queue of
        // replies.
        Task<std::optional<std::string>> reply = sendAndWait(std::move(command));
        co_return co_await reply;
    }
    Task<void> untilAtRest(const MachineOwner::Lease&) override { co_return; }
    void jog(int dx, int dy, std::optional<double>) override {
        ++commands;
        calls.push_back("jog " + std::to_string(dx) + " " + std::to_string(dy));
    }
    // Counted, but not named in calls; unlock() is the same. After a jog and a cancelJog, commands
    // is 2 while calls has one entry.
    void cancelJog() override { ++commands; }
    void goToOrigin() override {
        ++commands;
        calls.emplace_back("origin");
    }
    void setZero() override {
        ++commands;
        calls.emplace_back("zero");
    }
    void unlock() override { ++commands; }
    void toggleAir() override {
        ++commands;
        calls.emplace_back("air");
    }
    Task<std::optional<std::string>> readSetting(int) override { co_return std::nullopt; }
    Task<void> refreshStatus() override {
        ++statusRefreshes;
        co_return;
    }
    void frame() override {
        ++commands;
        calls.emplace_back("frame");
    }
    void provisionStaViaSettings(const std::string& ssid, const std::string&, PhaseReport,
                                 ConnectDone) override {
        staSetups.push_back(ssid);
    }
    Task<std::optional<std::int64_t>> readWifiModeSetting() override { co_return std::nullopt; }
    std::vector<std::string> staSetups;
    // Only starts the exchange: the test plays the device by calling provisionPhase and then
    // provisionDone. A second call replaces both callbacks, so answer the first before making
    // another.
    void provisionWifi(const std::string& ssid, const std::string& password, PhaseReport phase,
                       ProvisionDone done) override {
        wifiProvisions.push_back(ssid);
        provisionPasswords.push_back(password);
        provisionPhase = std::move(phase);
        provisionDone = std::move(done);
    }
    std::vector<std::string> wifiProvisions;
    std::vector<std::string> provisionPasswords;
    PhaseReport provisionPhase;
    ProvisionDone provisionDone;
    void confirmStaJoin() override { ++joinConfirms; }
    int joinConfirms = 0;
    // Answers from the networks field before the task ends, unlike startWifiNetworkScan, which
    // leaves the answer to the test. An empty callback is allowed.
    Task<void> scanWifiNetworks(NetworkList done) override {
        if (done) {
            done(networks);
        }
        co_return;
    }
    void startWifiNetworkScan(NetworkList done) override {
        ++networkScans;
        // Just the latest callback is kept; a second scan started before the first is answered
        // replaces it.
        pendingScan = std::move(done);
    }
    int networkScans = 0;
    NetworkList pendingScan;  // answered by the test
    std::vector<std::string> networks;
    Task<bool> probeHost(std::string host, std::uint16_t) override {
        probedHosts.push_back(host);
        co_return false;
    }
    Task<std::optional<std::string>> scanLan(std::uint16_t, Millis,
                                             std::shared_ptr<LanScanProgress>) override {
        ++lanScans;
        co_return std::nullopt;
    }
    std::optional<std::string> localAddress() const override { return std::nullopt; }
    // Of all the details only the mac is kept, one entry for each call, repeats included.
    void rememberDevice(const std::string&, const std::string& mac, const std::string&,
                        const std::string&, const std::string&, const std::optional<std::string>&,
                        bool) override {
        remembered.push_back(mac);
    }
    std::vector<std::string> probedHosts;
    int lanScans = 0;
    std::vector<std::string> remembered;
    // The three hooks are dropped, so nothing the fake does calls back into the store through
    // them.
    void setConnectedHook(std::function<void(DeviceSession&)>) override {}
    void setToast(std::function<void(const std::string&)>) override {}
    void setFrameHook(std::function<void()>) override {}
    std::vector<std::string> wifiHosts;
    std::vector<std::string> usbPaths;
    int commands = 0;
    std::vector<std::string> calls;  // the machine commands by name, in order
    std::vector<std::string> sentTexts;
    std::deque<std::optional<std::string>> replies;  // sendAndWait's answers, in order; then none
    int statusRefreshes = 0;
    std::shared_ptr<DeviceTransport> transport() const override { return installedLink; }
    void restartHeartbeat() override { ++heartbeatRestarts; }
    std::optional<bool> sdPresentCached() const override { return sdPresent; }
    void setSdPresentCached(bool present) override { sdPresent = present; }
    // Unset until a test or setSdPresentCached gives a value, which keeps "not known" apart from
    // "no card".
    std::optional<bool> sdPresent;
    int reconnects = 0;
    int simulatorConnects = 0;
    int cancels = 0;
    int disconnects = 0;
    bool link = false;
    std::shared_ptr<DeviceTransport> installedLink;  // what transport() hands the runner
    int heartbeatRestarts = 0;
};

// Prunes as the real runner does, and notes what it saw.
class FakeJobRunner final : public JobRunner {
  public:
    // Keeps a reference to the store that made it, so the runner must not be used once that store
    // is gone.
    explicit FakeJobRunner(AppStore& store) : store_(store) {}
    void pruneCheckpoint() override {
        ++prunes;
        const auto& checkpoint = store_.state().jobCheckpoint;
        // A checkpoint goes when it has no lines to send or all are sent: 100 of 100 is dropped,
        // 40 of 100 stays. The reference points into the store's state, so it is not read again
        // after the edit below.
        if (checkpoint && (checkpoint->total <= 0 || checkpoint->sent >= checkpoint->total)) {
            store_.edit([](AppState& s) { s.jobCheckpoint.reset(); });
            store_.persist(false);
        }
    }
    void requestStop() override { ++stops; }
    void onMachineStatus(const std::string& line) override { statusLines.push_back(line); }
    bool sdUploading() const override { return false; }
    bool stopping() const override { return stoppingNow; }
    bool cardMayStillRun() const override { return cardMayRunNow; }
    // Held while `holdStopCommands` is set, as a stop whose reset is in its pause.
    Task<void> stopCommandsSent() override {
        // Counted on entry, so a test can see that a caller has begun to wait while the hold is
        // still on.
        ++stopCommandWaits;
        // The flag is read again after each sleep of 10 ms, so clearing it ends the wait at the
        // next wake and not at once; the test has to let time pass.
        while (holdStopCommands) {
            co_await sleepFor(Millis(10));
        }
    }
    void start() override { ++starts; }
    void cancelUpload() override { ++uploadCancels; }
    void setPausedFlag(bool paused) override { events.push_back(paused ? "flag on" : "flag off"); }
    Task<void> pause() override {
        events.push_back("pause");
        co_return;
    }
    Task<void> resume() override {
        events.push_back("resume");
        co_return;
    }
    // One list for the flag and both tasks, because their order relative to each other is what a
    // test checks.
    std::vector<std::string> events;  // pause flag, pause and resume, in order
    std::vector<std::string> statusLines;
    bool stoppingNow = false;
    bool cardMayRunNow = false;
    bool holdStopCommands = false;
    int stopCommandWaits = 0;
    int uploadCancels = 0;
    int prunes = 0;
    int starts = 0;
    int stops = 0;

  private:
    AppStore& store_;
};

class FakeKeepAwake final : public KeepAwake {
  public:
    // Notes each call, also one that repeats the value before, so needless calls show up.
    void setKeepAwake(bool awake) override { calls.push_back(awake); }
    std::vector<bool> calls;
};

// Holds every write of the state made on a worker, once it is encoded, until released: a test
// sees what happens while a large library would still be written. Writes made on the test's
// own thread are counted and never held (the test could not release them).
class HeldStateWrites {
  public:
    // Build this on the test's own thread: the constructing thread is the one step() lets pass
    // without holding.
    explicit HeldStateWrites(Executor& main) : main_(main) {}
    ~HeldStateWrites() { release(); }
    HeldStateWrites(const HeldStateWrites&) = delete;
    HeldStateWrites& operator=(const HeldStateWrites&) = delete;

    // From now on writes on workers wait for release().
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Opens the hold for all waiting writes and for later ones until hold() is called again.
    // Passes left from letThrough() are not cleared and count towards a later hold.
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }
    // While holding, lets the next `writes` through: a test sees each step of a flow in turn.
    void letThrough(int writes) {
        {
            // Passes add up: two calls with 1 let two writes through, whether they already wait or
            // come later.
            std::lock_guard lock(mutex_);
            passes_ += writes;
        }
        released_.notify_all();
    }
    // The store's step before each write (AppStoreServices::beforeStateWrite).
    void step() {
        // A unique_lock, since the wait below must give up the mutex; otherwise release() and the
        // counters would block for as long as a write is held.
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() == testThread_) {
            ++onTestThread_;
            return;
        }
        // Counted before the wait, so onWorkers() includes writes still held and a test can wait
        // for one to arrive.
        ++onWorkers_;
        main_.post([] {});  // wakes a test waiting for work posted to its executor
        // The guard only keeps a broken test from hanging.
        released_.wait_for(lock, std::chrono::minutes(2),
                           [this] { return !holding_ || passes_ > 0; });
        // A pass is spent only while holding. With two writes waiting and one pass, both wake; the
        // first takes the count from 1 to 0, and the second finds none and waits on. This check
        // and the wait's own run under the same mutex, so one pass cannot serve two writes.
        if (holding_ && passes_ > 0) {
            --passes_;
        }
    }
    // Writes that reached the step on workers, and on the test's thread.
    int onWorkers() const {
        std::lock_guard lock(mutex_);
        return onWorkers_;
    }
    int onTestThread() const {
        std::lock_guard lock(mutex_);
        return onTestThread_;
    }

  private:
    Executor& main_;
    const std::thread::id testThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    int passes_ = 0;
    int onWorkers_ = 0;
    int onTestThread_ = 0;
};

// Tests set up first and open later: they fill the stored state and fields such as maxStateBytes,
// then call open(), which reads those fields through services(). Opening again over the same
// database acts as a restart of the program. Time moves only as the test moves it, while saves
// still run on real workers, hence finishSaves().
class StoreTest : public ::testing::Test {
  protected:
    StoreTest() { setProcessClock(&clock); }
    ~StoreTest() override {
        // Both holds open before the store goes, so that no worker is left parked in step() while
        // it is torn down. The clock is taken away last, as ending the store and its work may
        // still ask for the time.
        heldWrites.release();
        heldReads.release();
        store.reset();
        executor.runReady();  // lets cancelled saves end
        setProcessClock(nullptr);
    }

    AppStoreServices services() {
        AppStoreServices s;
        s.designs = &designs;
        s.makeDeviceSession = [this](AppStore&) {
            ++sessionsMade;
            auto session = std::make_unique<FakeDeviceSession>();
            // The plain pointer is taken before ownership passes to the store, and is good only
            // while that store lives.
            session_ = session.get();
            return session;
        };
        s.makeJobRunner = [this](AppStore& st) {
            auto runner = std::make_unique<FakeJobRunner>(st);
            runner_ = runner.get();
            return runner;
        };
        s.keepAwake = &keepAwake;
        s.dataDir = dataDir();
        s.keepFolders = keepFolders();
        // The last keep folder stands for the one under /tmp, which a restart empties.
        s.emptiedAtRestart = {keepFolders().back()};
        s.maxStateBytes = maxStateBytes;
        // Handed over once: the exchange leaves null, so a further open() reads the state from the
        // database itself.
        s.storedState = std::exchange(storedStateRead, nullptr);
        s.beforeStateWrite = [this] { heldWrites.step(); };
        s.beforePickedFileRead = [this] { heldReads.step(); };
        return s;
    }

    AppStore& open() {
        // The old store ends, and its posted work runs, before the new one is built, so two stores
        // do not work on one database at once. The session pointer is cleared because its session
        // went with the old store.
        store.reset();
        session_ = nullptr;
        executor.runReady();
        // Unlike storedStateRead, storeKv stays set after use, so later opens take it too until
        // the test clears it. storeState() and storedText() keep to kv regardless.
        store = std::make_unique<AppStore>(executor, storeKv ? *storeKv : kv, services());
        return *store;
    }

    std::filesystem::path dataDir() const { return temp.path() / "data"; }
    // Where a state the data folder refuses goes: the state, cache and temporary folders.
    std::vector<std::filesystem::path> keepFolders() const {
        return {temp.path() / "state", temp.path() / "cache", temp.path() / "tmp"};
    }

    // Writes straight to the database, past any open store, so call it before open().
    void storeState(const AppState& state) {
        const std::string json = *encodeJsonText(state);
        kv.setBytes(kAppStateKey, KvBytes(json.begin(), json.end()));
    }
    std::optional<std::string> storedText() const {
        std::optional<KvBytes> bytes = kv.getBytes(kAppStateKey);
        if (!bytes) {
            return std::nullopt;
        }
        return std::string(bytes->begin(), bytes->end());
    }
    // Gives nullopt both when nothing is stored and when the text does not decode; storedText()
    // tells the two apart.
    std::optional<AppState> storedState() const {
        std::optional<std::string> text = storedText();
        return text ? decodeJsonText<AppState>(*text) : std::nullopt;
    }
    // Lets the debounce pass and the save worker finish.
    void finishSaves() {
        // Time must pass the debounce first, or the save may not have begun. Release held writes
        // before calling this, as a parked one keeps the save pending.
        executor.advance(AppStore::kSaveDelay);
        ASSERT_TRUE(executor.runUntil([this] { return !store->savePending(); }));
    }
    // Needs a store that has already made its runner; there is no null check here as there is for
    // a caller of session().
    FakeJobRunner& runner() { return *runner_; }
    // The session the store made; null before its first use.
    FakeDeviceSession* session() { return session_; }

    ManualClock clock{1'700'000'000'000};
    // Declared before the database whose file lies in it, so the database is closed before the
    // folder goes.
    TempDir temp;
    VirtualExecutor executor;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
    FakeDesignLibrary designs;
    FakeKeepAwake keepAwake;
    int sessionsMade = 0;
    std::uint64_t maxStateBytes = 0;  // 0: the store's own limit
    // The store's limit at which edits may fill `bytes` (the rest is kept for the program's own
    // records).
    static std::uint64_t limitLettingEditsFill(std::uint64_t bytes) {
        // Undoes max - max / share. If the share were 10, 1000 bytes would give 1000 + 1000 / 9 =
        // 1111, and 1111 - 111 leaves 1000 for edits. The share must be above 1, or this divides
        // by zero.
        std::uint64_t max = bytes + bytes / (kOwnRecordsShare - 1);
        // Integer division rounds down, so this makes sure the room for edits does not end up
        // short of what was asked.
        while (max - max / kOwnRecordsShare < bytes) {
            ++max;
        }
        return max;
    }
    std::shared_ptr<StoredState> storedStateRead;  // handed to the next store opened
    KeyValueStore* storeKv = nullptr;              // in place of `kv` for the next store opened
    HeldStateWrites heldWrites{executor};
    // The same hold for the reads of picked files (AppStoreServices::beforePickedFileRead).
    HeldStateWrites heldReads{executor};
    // Declared after the executor, database and fakes it refers to, so it would be destroyed
    // before them even without the explicit reset.
    std::unique_ptr<AppStore> store;

  private:
    FakeJobRunner* runner_ = nullptr;
    FakeDeviceSession* session_ = nullptr;
};

// The id keeps its default, so a test that puts several of these into one library must give them
// ids of their own.
inline Project projectNamed(std::string name, double updatedAt = 0) {
    Project p;
    p.name = std::move(name);
    p.updatedAt = updatedAt;
    return p;
}

}  // namespace pelkor::test
