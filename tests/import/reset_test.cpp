// reset_test.cpp - The application reset: its waits, what it clears, and what it leaves alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

#include "app/store_fixture.h"
#include "platform/paths.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Missing parent folders are created first, because opening the stream would otherwise fail
// without an error. An existing file is overwritten.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "data";
}

// The order of a directory iterator is unspecified, so the names are sorted to give a stable
// result. Hidden entries are included, and a missing folder throws.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A store whose home, XDG folders and temporary folder all lie in a test folder, with its
// key-value store where the program keeps it: in the data folder.
class Reset : public ::testing::Test {
  protected:
    // The variables are set before appDataDir() is called, so that the key-value store opens below
    // the test home and not in the real one of whoever runs the tests. The TMPDIR folder has to be
    // made here, since setting the variable does not create it.
    Reset() {
        setProcessClock(&clock);
        home = temp.path() / "home";
        setVariable("HOME", home);
        setVariable("XDG_DATA_HOME", home / ".local/share");
        setVariable("XDG_CONFIG_HOME", home / ".config");
        setVariable("XDG_CACHE_HOME", home / ".cache");
        setVariable("XDG_DOCUMENTS_DIR", home / "Documents");
        setVariable("TMPDIR", temp.path() / "tmp");
        fs::create_directories(temp.path() / "tmp");
        kv = std::make_unique<KeyValueStore>(appDataDir() / "store.sqlite3");
    }
    // The order matters. The store goes first because it uses the executor and the key-value
    // store; runReady() then lets tasks that are already due finish while kv still exists. The
    // clock is unset at the end of the body, before the clock member is destroyed, so the process
    // is not left with a dangling pointer.
    ~Reset() override {
        store.reset();
        executor.runReady();
        kv.reset();
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                // An empty optional means the variable was not set before the test, which is
                // different from being set to an empty string.
                unsetenv(name.c_str());
            }
        }
        setProcessClock(nullptr);
    }

    void setVariable(const std::string& name, const fs::path& value) {
        const char* old = std::getenv(name.c_str());
        // emplace() does not replace an existing entry, so setting a variable twice still restores
        // its first value. The old text is copied into a string before setenv(), which may
        // invalidate the pointer from getenv().
        saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    // The store owns the fakes that the two factories make; session and runner are just views of
    // them and dangle once that store is gone. On a second call the new store is built before the
    // old one is destroyed, both on the same kv. The argument changes only the data folder handed
    // to the store, while kv stays in appDataDir().
    AppStore& open(std::optional<fs::path> dataDir = std::nullopt) {
        AppStoreServices s;
        s.designs = &designs;
        s.makeDeviceSession = [this](AppStore&) {
            auto made = std::make_unique<test::FakeDeviceSession>();
            session = made.get();
            return made;
        };
        s.makeJobRunner = [this](AppStore& st) {
            auto made = std::make_unique<test::FakeJobRunner>(st);
            runner = made.get();
            return made;
        };
        s.keepAwake = &keepAwake;
        s.dataDir = dataDir.value_or(appDataDir());
        store = std::make_unique<AppStore>(executor, *kv, std::move(s));
        store->device();
        return *store;
    }

    // A used application: changed state and settings, files in every folder of its own.
    void useTheApplication(AppStore& s) {
        s.edit([](AppState& st) {
            st.onboardingDone = true;
            st.profile.name = "Ada";
        });
        s.persist(true);
        kv->setString("mac.prefs.v1", "{}");
        kv->setBool("pk.smoothDraw", false);
        s.setFlash("Photo added");
        s.setBtScanning(true);
        s.setBtDevices({BleScanDevice{"Laser", "uuid", -40}});
        s.setJobEstimate("5 min");
        s.setJobEstimateMs(300000);
        // A file in a subfolder and a hidden file check that the wipe goes beyond plain files at
        // the top level.
        touch(appDataDir() / "imports" / "img_0123456789.jpg");
        touch(appDataDir() / ".hidden");
        touch(configDir() / "settings.ini");
        touch(cacheDir() / "tiles" / "a.bin");
        touch(privateTempDir() / "upload.gcode");
    }

    bool stillResetting() const { return store->resetting(); }

    ManualClock clock{1'700'000'000'000};
    test::TempDir temp;
    fs::path home;
    std::map<std::string, std::optional<std::string>> saved;
    // Time here is virtual and moves when a test advances it, so waits can be checked to the
    // millisecond without real delay.
    VirtualExecutor executor;
    std::unique_ptr<KeyValueStore> kv;
    test::FakeDesignLibrary designs;
    test::FakeKeepAwake keepAwake;
    test::FakeDeviceSession* session = nullptr;
    test::FakeJobRunner* runner = nullptr;
    std::unique_ptr<AppStore> store;
};

TEST_F(Reset, WithoutJobOrLinkEverythingGoesInOneTurn) {
    AppStore& s = open();
    useTheApplication(s);
    // What is not the application's: the documents, the shared temporary folder, and what a
    // link in the data folder points at.
    const fs::path documents = home / "Documents" / "design.pelkor";
    const fs::path shared = temp.path() / "tmp" / "other-program.tmp";
    const fs::path outside = temp.path() / "elsewhere" / "keep.txt";
    touch(documents);
    touch(shared);
    touch(outside);
    // The wipe must remove these links themselves. Following them would delete keep.txt, which is
    // checked further down.
    fs::create_directory_symlink(outside.parent_path(), appDataDir() / "folder-link");
    fs::create_symlink(outside, configDir() / "file-link");

    TaskHandle<void> reset = s.resetApp();
    // The flag is already up before the executor has run anything.
    EXPECT_TRUE(s.resetting());
    executor.runReady();
    ASSERT_TRUE(reset.done());
    EXPECT_FALSE(s.resetting());
    EXPECT_EQ(executor.now(), Millis(0));  // no wait
    EXPECT_EQ(runner->stops, 0);
    // The session is cancelled even with no job and no link, whereas disconnecting is kept for a
    // live link.
    EXPECT_EQ(session->cancels, 1);
    EXPECT_EQ(session->disconnects, 0);

    // The folders stay, emptied; the key-value store is cleared through its own connection.
    for (const fs::path& folder : {configDir(), cacheDir(), privateTempDir()}) {
        SCOPED_TRACE(folder.string());
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
    }
    for (const std::string& name : namesIn(appDataDir())) {
        // The prefix also admits the side files SQLite may keep next to its database. Anything
        // else left, such as "imports", ".hidden" or "folder-link", fails here.
        EXPECT_TRUE(name.starts_with("store.sqlite3")) << name;
    }
    EXPECT_TRUE(fs::exists(documents));
    EXPECT_TRUE(fs::exists(shared));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(kv->has("mac.prefs.v1"));
    EXPECT_FALSE(kv->has("pk.smoothDraw"));

    // The first-run state, shown and stored.
    EXPECT_FALSE(s.state().onboardingDone);
    EXPECT_EQ(s.state().profile.name, Profile().name);
    ASSERT_EQ(s.projects().size(), 2u);
    EXPECT_EQ(s.projects()[0]->name, "Welcome PELKOR");
    // The stored bytes are read and decoded separately, because a reset that changed just the
    // state in memory would bring the old data back at the next start.
    std::optional<KvBytes> stored = kv->getBytes(kAppStateKey);
    ASSERT_TRUE(stored);
    std::optional<AppState> decoded =
        decodeJsonText<AppState>(std::string(stored->begin(), stored->end()));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->onboardingDone);
    EXPECT_EQ(decoded->projects.size(), 2u);

    // The transient values.
    EXPECT_FALSE(s.flash());
    EXPECT_FALSE(s.btScanning());
    EXPECT_TRUE(s.btDevices().empty());
    EXPECT_EQ(s.jobEstimate(), "");
    EXPECT_EQ(s.jobEstimateMs(), 0);
    EXPECT_EQ(s.sdUpload(), SdUploadState());

    // The store goes on working on the same file.
    kv->setString("after", "reset");
    // A second connection opens the file by its path. Had the wipe deleted the file under the open
    // connection, the write would have gone to an unlinked file and would not be found here.
    EXPECT_EQ(KeyValueStore(appDataDir() / "store.sqlite3").getString("after"), "reset");
}

// Both waits apply here: the job is stopped at 0 ms, the session is cancelled and disconnected at
// 1200 ms, and the data is cleared at 2000 ms. Each limit is approached to within 1 ms and then
// crossed, so a shorter or longer wait fails.
TEST_F(Reset, AStreamingJobIsStoppedAndTheLinkDroppedBeforeTheWipe) {
    AppStore& s = open();
    useTheApplication(s);
    s.setJobStreaming(true);
    session->link = true;

    TaskHandle<void> reset = s.resetApp();
    executor.runReady();
    EXPECT_EQ(runner->stops, 1);
    EXPECT_EQ(session->cancels, 0);
    executor.advance(1199ms);
    EXPECT_EQ(session->cancels, 0);
    executor.advance(1ms);
    EXPECT_EQ(session->cancels, 1);
    EXPECT_EQ(session->disconnects, 1);
    executor.advance(799ms);
    EXPECT_TRUE(stillResetting());
    EXPECT_TRUE(s.state().onboardingDone);  // nothing cleared yet
    EXPECT_TRUE(fs::exists(configDir() / "settings.ini"));
    executor.advance(1ms);
    EXPECT_TRUE(reset.done());
    EXPECT_FALSE(stillResetting());
    EXPECT_FALSE(s.state().onboardingDone);
    EXPECT_FALSE(fs::exists(configDir() / "settings.ini"));
    EXPECT_FALSE(s.jobStreaming());
    EXPECT_FALSE(s.jobKeepAwake());
    // The last request to the keep-awake service must be a release, or the machine would be kept
    // from sleeping after the job is gone.
    EXPECT_EQ(keepAwake.calls.back(), false);
}

// The two waits are independent: a job costs 1200 ms and a link 800 ms. A paused job still counts
// as running, but a finished one causes neither a stop nor a wait.
TEST_F(Reset, WhatCountsAsAJobOrALink) {
    struct Case {
        const char* name;
        std::function<void(AppStore&)> setUp;
        int stops;
        int disconnects;
        Millis took;
    };
    const Case cases[] = {
        {"preparing", [](AppStore& s) { s.setJobPreparing(true); }, 1, 0, 1200ms},
        {"uploading",
         [](AppStore& s) {
             SdUploadState upload;
             upload.active = true;
             s.setSdUpload(upload);
         },
         1, 0, 1200ms},
        {"a paused job",
         [](AppStore& s) {
             s.edit([](AppState& st) {
                 st.job = JobState();
                 st.job->status = "paused";
             });
         },
         1, 0, 1200ms},
        {"a finished job",
         [](AppStore& s) {
             s.edit([](AppState& st) {
                 st.job = JobState();
                 st.job->status = "done";
             });
         },
         0, 0, 0ms},
        {"connected", [](AppStore& s) { s.edit([](AppState& st) { st.device.connected = true; }); },
         0, 1, 800ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new store with new fakes, so their counters start afresh. The executor
        // is shared and its time runs on, which is why the duration is measured from started.
        AppStore& s = open();
        c.setUp(s);
        const Millis started = executor.now();
        TaskHandle<void> reset = s.resetApp();
        executor.runReady();
        while (!reset.done()) {
            // The step must divide both 1200 and 800 for the measured time to be exact; steps of
            // 500 ms would report 1500 for a job.
            executor.advance(100ms);
        }
        EXPECT_EQ(executor.now() - started, c.took);
        EXPECT_EQ(runner->stops, c.stops);
        EXPECT_EQ(session->disconnects, c.disconnects);
    }
}

TEST_F(Reset, ASecondRequestWhileOneRunsDoesNothing) {
    AppStore& s = open();
    s.setJobStreaming(true);
    TaskHandle<void> first = s.resetApp();
    executor.runReady();
    TaskHandle<void> second = s.resetApp();
    EXPECT_EQ(runner->stops, 1);
    // This is the sum of both waits, so the first reset is over whether or not a link is dropped.
    // The unchanged counts then show that the second request did not start a run of its own.
    executor.advance(2000ms);
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(second.done());
    EXPECT_EQ(runner->stops, 1);
    EXPECT_EQ(session->cancels, 1);
}

TEST_F(Reset, ACancelledWaitDoesNotStopTheReset) {
    AppStore& s = open();
    useTheApplication(s);
    s.setJobStreaming(true);
    TaskHandle<void> reset = s.resetApp();
    executor.runReady();
    // The cancel arrives during the wait that follows stopping the job. It cuts that wait short,
    // and the remaining steps still run to a normal end; the executor's time stays at 0 to show
    // that no wait was served.
    reset.cancel();
    executor.runReady();
    EXPECT_TRUE(reset.done());
    EXPECT_FALSE(reset.failed());
    EXPECT_FALSE(s.state().onboardingDone);
    EXPECT_EQ(executor.now(), Millis(0));
}

TEST_F(Reset, ASaveWaitingBeforeTheResetNeverWritesTheOldState) {
    AppStore& s = open();
    s.edit([](AppState& st) {
        st.onboardingDone = true;
        st.profile.name = "Old";
    });
    // This leaves a save of the old state outstanding when the reset begins.
    s.persist(false);
    s.resetApp();
    executor.runReady();
    // Three save delays give the outstanding save ample time to fire, and the next step runs until
    // none is pending. Reading the store sooner could miss a late write of "Old".
    executor.advance(AppStore::kSaveDelay * 3);
    ASSERT_TRUE(executor.runUntil([&] { return !s.savePending(); }));
    std::optional<KvBytes> stored = kv->getBytes(kAppStateKey);
    ASSERT_TRUE(stored);
    std::optional<AppState> decoded =
        decodeJsonText<AppState>(std::string(stored->begin(), stored->end()));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->onboardingDone);
    EXPECT_NE(decoded->profile.name, "Old");
}

// The home folder is refused as a folder to empty, yet the reset still completes and clears the
// configuration folder. Without that refusal a wrong data folder would cost the user everything in
// their home.
TEST_F(Reset, AHomeFolderGivenAsDataFolderIsNotCleared) {
    touch(home / "notes.txt");
    AppStore& s = open(home);
    s.resetApp();
    executor.runReady();
    EXPECT_FALSE(s.resetting());
    EXPECT_TRUE(fs::exists(home / "notes.txt"));
    EXPECT_TRUE(fs::is_empty(configDir()));
}

}  // namespace
}  // namespace pelkor
