// keep_awake_holds_test.cpp - When the store's keep-awake flag asks for, keeps and lets go of
// holds.
#include "app/services/keep_awake_holds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "app/store_fixture.h"
#include "i18n/i18n.h"

namespace pelkor::test {
namespace {

// A way that answers when the test says.
class ScriptedHold final : public IdleHold {
  public:
    // Holds one unanswered ask at a time: another ask before answer() would replace the callback.
    // The size of reasons tells how often this way was asked.
    void ask(const std::string& reason, std::function<void(bool held)> answered) override {
        reasons.push_back(reason);
        pending_ = std::move(answered);
    }
    void letGo() override { ++letGoes; }
    // Empties pending_ before the call, so a callback that asks again doesn't lose its new entry.
    // Calling this with no ask out throws std::bad_function_call.
    void answer(bool held) { std::exchange(pending_, {})(held); }

    std::vector<std::string> reasons;
    int letGoes = 0;

  private:
    std::function<void(bool)> pending_;
};

// Runs a real store over KeepAwakeHolds with two scripted ways, so a test decides when each way
// answers and in which order.
class KeepAwakeHoldsTest : public StoreTest {
  protected:
    KeepAwakeHoldsTest() {
        std::vector<std::unique_ptr<IdleHold>> ways;
        ways.push_back(std::make_unique<ScriptedHold>());
        ways.push_back(std::make_unique<ScriptedHold>());
        // The raw pointers are taken before the vector is moved. Moving the unique_ptrs leaves the
        // objects at their addresses, so first and second stay usable while holds owns them.
        first = static_cast<ScriptedHold*>(ways[0].get());
        second = static_cast<ScriptedHold*>(ways[1].get());
        holds = std::make_unique<KeepAwakeHolds>(std::move(ways));
        AppStoreServices s = services();
        s.keepAwake = holds.get();
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        // Store and holds need each other: the store gets the holds through its services, and the
        // holds learn of the store only once it exists.
        holds->attach(store.get());
    }
    // The store keeps a plain pointer to holds, and members of this class are destroyed before
    // those of the base. Without the reset, holds would be gone while the store still lived.
    ~KeepAwakeHoldsTest() override { store.reset(); }

    // A job streams or stops streaming, as the runner tells the store.
    void streaming(bool on) {
        store->setJobStreaming(on);
        store->updateKeepAwake();
    }
    // Counts whole console lines equal to the text in the given language, so a note written in
    // another language isn't counted.
    long notes(const std::string& language) const {
        const std::string line = "> " + I18n::text("keepAwakeUnavailable", language);
        const auto& log = store->state().consoleLog;
        return std::count(log.begin(), log.end(), line);
    }

    std::unique_ptr<KeepAwakeHolds> holds;
    ScriptedHold* first = nullptr;
    ScriptedHold* second = nullptr;
};

TEST_F(KeepAwakeHoldsTest, AJobAsksEveryWayOnceAndLetsGoOfWhatIsHeldWhenItEnds) {
    store->edit([](AppState& s) { s.settings.language = "de"; });
    streaming(true);
    store->updateKeepAwake();  // told again while the asks are out
    const std::vector<std::string> asked{I18n::text("keepAwakeReason", "de")};
    EXPECT_EQ(first->reasons, asked);
    EXPECT_EQ(second->reasons, asked);
    // Shows that the two texts differ; if they were equal, the checks above couldn't tell which
    // language was used.
    EXPECT_NE(asked[0], I18n::text("keepAwakeReason", "en"));

    first->answer(true);
    second->answer(false);
    store->updateKeepAwake();
    EXPECT_TRUE(holds->holding());
    EXPECT_EQ(first->reasons.size(), 1u);
    EXPECT_EQ(second->reasons.size(), 1u) << "a refusal is not asked again during the job";
    EXPECT_EQ(notes("de"), 0) << "one way holds";

    streaming(false);
    // Told again after the end, the holds must not let go a second time, hence the count of 1
    // below.
    store->updateKeepAwake();
    EXPECT_FALSE(holds->holding());
    EXPECT_EQ(first->letGoes, 1);
    // This way refused, so there is nothing to let go of.
    EXPECT_EQ(second->letGoes, 0);

    // The next job asks both again.
    streaming(true);
    EXPECT_EQ(first->reasons.size(), 2u);
    EXPECT_EQ(second->reasons.size(), 2u);
}

TEST_F(KeepAwakeHoldsTest, AHoldAnsweredAfterTheJobEndedIsLetGoAtOnce) {
    streaming(true);
    streaming(false);
    EXPECT_EQ(first->letGoes, 0) << "nothing is held yet";
    first->answer(true);
    second->answer(true);
    EXPECT_EQ(first->letGoes, 1);
    EXPECT_EQ(second->letGoes, 1);
    EXPECT_FALSE(holds->holding());

    // A job that starts again before the answer keeps what the answer holds.
    streaming(true);
    streaming(false);
    streaming(true);
    first->answer(true);
    EXPECT_TRUE(holds->holding());
    // Still the 1 from the first half: the late answer found a job running and was kept.
    EXPECT_EQ(first->letGoes, 1);
    EXPECT_EQ(first->reasons.size(), 2u) << "the ask still out was not repeated";
}

TEST_F(KeepAwakeHoldsTest, WhenNoWayHoldsTheConsoleSaysSoOnceAndJobsGoOn) {
    store->edit([](AppState& s) { s.settings.language = "fr"; });
    streaming(true);
    first->answer(false);
    EXPECT_EQ(notes("fr"), 0) << "the other way has not answered yet";
    second->answer(false);
    EXPECT_EQ(notes("fr"), 1);
    // The store's own flag stays on even though no way holds.
    EXPECT_TRUE(store->jobKeepAwake());

    streaming(false);
    streaming(true);
    first->answer(false);
    second->answer(false);
    EXPECT_EQ(notes("fr"), 1) << "said once";
    // A refusal lasts for one job only: the second job asked again, while the note was not
    // repeated.
    EXPECT_EQ(first->reasons.size(), 2u);
}

}  // namespace
}  // namespace pelkor::test
