// app_state_text_test.cpp - The state read a project at a time gives what reading the whole
// document gives: the same state, or the same failure with the same message.
#include "model/app/app_state_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/text/json_record.h"
#include "platform/clock.h"
#include "record_samples.h"

namespace pelkor {
namespace {

using json = JsonValue;

// Compares two ways of reading a stored state: decodeJsonText on the whole document, and
// decodeAppStateText, which takes the projects one at a time. The whole-document reading is the
// reference, so most tests build a text and hand it to expectSameReading, which wants equal states
// or equal error messages. The texts cover damaged members, broken JSON, repeated keys and unusual
// spellings. A fixed process clock keeps times stamped by the two readings equal.
class AppStateText : public ::testing::Test {
  protected:
    void SetUp() override { setProcessClock(&clock); }
    void TearDown() override { setProcessClock(nullptr); }

    // Both readings of `text`: equal states, or both failing with the same message.
    static void expectSameReading(const std::string& text) {
        std::string wholeError;
        std::string streamedError;
        const std::optional<AppState> whole = decodeJsonText<AppState>(text, &wholeError);
        const std::optional<AppState> streamed = decodeAppStateText(text, &streamedError);
        // This must stop the function on a mismatch, since the next step dereferences both
        // results. It returns from this helper only, so the calling test goes on with its next
        // text.
        ASSERT_EQ(streamed.has_value(), whole.has_value()) << wholeError << " / " << streamedError;
        if (whole) {
            EXPECT_EQ(*streamed, *whole);
        } else {
            EXPECT_EQ(streamedError, wholeError);
            EXPECT_FALSE(streamedError.empty());
        }
    }

    ManualClock clock{1'700'000'000'000.5};
};

// A state of three projects, the middle one the sample's, as the store writes it.
json sampleDocument() {
    AppState state = test::sampleAppState();
    state.projects.push_back(test::sampleProject());
    // The added project gets an id of its own so that it differs from the sample it was made from.
    state.projects.back().id = "proj_third";
    return *encodeJson(state);
}

TEST_F(AppStateText, DamagedAndOddDocumentsReadAsTheWholeDocumentReads) {
    struct Case {
        std::string name;
        std::function<void(json&)> change;
        // States whether the document should read at all. Agreement between the two readings alone
        // would also hold if both were wrong in the same way.
        bool reads;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](json&) {}, true},
        {"unknown keys at the top and in a project",
         [](json& j) {
             // The unknown key holds a nested projects list with a bad entry, which must be passed
             // over and not be taken for the state's own projects.
             j["futureKey"] = json::array({1, 2, {{"projects", json::array({5})}}});
             j["projects"][1]["futureKey"] = {{"a", json::array()}};
         },
         true},
        {"no projects", [](json& j) { j.erase("projects"); }, true},
        {"null projects", [](json& j) { j["projects"] = nullptr; }, true},
        {"no project", [](json& j) { j["projects"] = json::array(); }, true},
        {"projects as an object", [](json& j) { j["projects"] = json::object(); }, false},
        {"projects as a number", [](json& j) { j["projects"] = 5; }, false},
        {"a project without bedW", [](json& j) { j["projects"][1].erase("bedW"); }, false},
        {"the first project without an id", [](json& j) { j["projects"][0].erase("id"); }, false},
        {"a project that is a number", [](json& j) { j["projects"][2] = 7; }, false},
        {"a project that is an array", [](json& j) { j["projects"][1] = json::array({1}); }, false},
        {"a project that is null", [](json& j) { j["projects"][0] = nullptr; }, false},
        {"a point of text deep in a project",
         [](json& j) { j["projects"][0]["elements"][0]["points"][1]["x"] = "1"; }, false},
        {"two damaged projects: the first is told",
         [](json& j) {
             // The later project is damaged as well. The message must follow the order of the
             // list, so the fault in projects[1] is the one told.
             j["projects"][2].erase("name");
             j["projects"][1]["bedH"] = true;
         },
         false},
        {"a damaged member read before the projects wins over a damaged project",
         [](json& j) {
             // Reading the projects ahead of all other members would report bedW here, where the
             // whole reading reports homeProjectsView.
             j["settings"]["homeProjectsView"] = 3;
             j["projects"][1].erase("bedW");
         },
         false},
        {"a damaged project wins over a damaged member read after the projects",
         [](json& j) {
             // The opposite trap: leaving the projects until last would report categories in place
             // of the project's missing bedW. Together the two cases fix the projects' place in
             // the reading order.
             j["categories"] = 5;
             j["projects"][1].erase("bedW");
         },
         false},
        {"a damaged member after the projects alone", [](json& j) { j["categories"] = 5; }, false},
        {"a picture's adjustments with a null member",
         [](json& j) { j["projects"][0]["elements"][0]["adjust"]["brightness"] = nullptr; }, true},
        {"not an object",
         [](json& j) {
             j = json::array({{{"projects", json::array()}}});
         },
         false},
        {"a number", [](json& j) { j = 5; }, false},
        {"null", [](json& j) { j = nullptr; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json document = sampleDocument();
        c.change(document);
        const std::string text = document.dump();
        expectSameReading(text);
        EXPECT_EQ(decodeAppStateText(text).has_value(), c.reads);
    }
}

TEST_F(AppStateText, TextsThatAreNotJsonFailWithTheParsersMessage) {
    const std::string good = sampleDocument().dump();
    // In the compact text the key takes 10 characters and the :[{" after it 4 more, so the cut at
    // projects + 14 below ends just inside the first key of the first project.
    const std::size_t projects = good.find("\"projects\"");
    ASSERT_NE(projects, std::string::npos);
    std::vector<std::string> texts = {
        "",
        " ",
        "{",
        "{} x",
        "{}{}",
        R"({"projects": [{"bedW": 1e400}]})",
        R"({"projects": [}])",
        R"({"projects": [], "onboardingDone": 1e999})",
        R"({"projects": [{}, ]})",
        R"({"projects": [{"a": "\ud800"}]})",
        good + ",",
        good.substr(0, projects + 14),
    };
    // Cut off all the way through, inside and outside the projects.
    for (std::size_t cut = 1; cut < good.size(); cut += good.size() / 37) {
        // The step is a 37th of the text: at 3700 bytes it is 100, giving 37 cuts at 1, 101 and so
        // on up to 3601. A text under 37 bytes would make the step 0 and the loop endless. Each
        // cut lacks at least the closing brace, so none is valid JSON.
        texts.push_back(good.substr(0, cut));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        expectSameReading(text);
        // The helper would also be content if both readings succeeded, so failure is asked for
        // separately.
        EXPECT_FALSE(decodeAppStateText(text));
    }
}

TEST_F(AppStateText, ARepeatedProjectsKeyKeepsItsLastValue) {
    // The project is kept as text so that it can be pasted into documents where the same key
    // stands twice.
    const std::string project = sampleDocument()["projects"][1].dump();
    // The text value makes this project unreadable, but that should matter only when it stands in
    // the last top-level projects value.
    const std::string damaged = R"({"bedW": "wide"})";
    const std::vector<std::string> texts = {
        R"({"projects": [)" + project + R"(], "projects": null})",
        R"({"projects": [)" + damaged + R"(], "projects": [)" + project + "]}",
        R"({"projects": [)" + project + R"(], "projects": [)" + damaged + "]}",
        R"({"projects": [)" + project + "," + project + R"(], "projects": [)" + project + "]}",
        R"({"projects": 4, "projects": [)" + project + "]}",
        R"({"projects": [)" + project + R"(], "projects": {"a": []}})",
        R"({"futureKey": {"projects": [)" + damaged + R"(]}, "projects": [)" + project + "]}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 120));
        expectSameReading(text);
    }
    // This text has the damaged list first and a good list of one project second. Reading it gives
    // one project, so the earlier list is dropped along with its error, and the lists are not
    // joined.
    const std::optional<AppState> last = decodeAppStateText(texts[1]);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->projects.size(), 1u);
}

// A state as the store writes it is read through its projects' places in the text: each
// project's length there is told, and the state is the whole document's.
TEST_F(AppStateText, AStoredStateIsReadAProjectAtATimeAndTellsEachProjectsLength) {
    const json document = sampleDocument();
    const std::string text = document.dump();
    StateTextNotes notes;
    std::vector<double> progress;
    // The callback writes into a local vector by reference, so progress has to outlive the
    // decoding call.
    notes.progress = [&progress](double share) { progress.push_back(share); };
    const std::optional<AppState> read = decodeAppStateText(text, nullptr, &notes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *decodeJsonText<AppState>(text));
    ASSERT_EQ(notes.projectBytes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The length covers the project's own object from brace to brace, without the commas and
        // brackets around it, and therefore equals the size of its separate dump.
        EXPECT_EQ(notes.projectBytes[i], document["projects"][i].dump().size()) << i;
    }
    // One call follows each of the three projects, with the share done so far. The doubles are
    // compared exactly, so adding up thirds instead of dividing could break this check.
    EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
}

// Spellings the store never writes but JSON allows read as the whole document reads them.
TEST_F(AppStateText, EveryJsonSpellingReadsAsTheWholeDocument) {
    const std::string project = sampleDocument()["projects"][1].dump();
    auto withBed = [&project](const std::string& bedW) {
        std::string changed = project;
        const std::size_t at = changed.find("\"bedW\":");
        // The new bedW goes in front of the one already there, so withBed("12") gives "bedW":12
        // followed by the project's own bedW. The odd value has to be parsed and handled alike by
        // both readings even though the key comes again.
        changed.insert(at, "\"bedW\":" + bedW + ",");
        return R"({"projects":[)" + changed + "]}";
    };
    const std::vector<std::string> texts = {
        sampleDocument().dump(2),
        "\n\t { \"projects\" :\r\n [ " + project + " , " + project + " ] } \n",
        R"({"pro\u006Aects": [)" + project + "]}",
        R"({"projects": [)" + project + R"(], "consoleLog": ["a \"quoted\" \\ line ]}", "汉字"]})",
        withBed("12"),
        withBed("-0"),
        withBed("1.5e2"),
        withBed("18446744073709551615"),
        withBed("100000000000000000000000"),
        withBed("-9223372036854775808"),
        withBed("1e-400"),
        withBed("\"wide\""),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 120));
        // Only agreement is asked for here; whether a given spelling reads or fails is left to the
        // whole-document reading.
        expectSameReading(text);
    }
}

}  // namespace
}  // namespace pelkor
