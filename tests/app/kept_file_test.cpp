// kept_file_test.cpp - Reading the files the program keeps aside: which projects come back and
// which stay kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/files/kept_file.h"
#include "app/files/kept_versions.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "platform/temp_dir.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;

Project kept(const std::string& name, double updatedAt, std::size_t padding = 0) {
    Project p = test::projectNamed(name, updatedAt);
    p.id = "proj_" + name;
    p.importedGcode = std::vector<std::string>{std::string(padding, 'G')};
    return p;
}

std::string text(const Project& p) {
    return *encodeJsonText(p);
}

std::vector<std::string> namesOf(const std::vector<Project>& projects) {
    std::vector<std::string> names;
    for (const Project& p : projects) {
        names.push_back(p.name);
    }
    return names;
}

class KeptFileTest : public ::testing::Test {
  protected:
    fs::path write(const std::string& content) {
        const fs::path file = temp.path() / ("kept-" + std::to_string(++written) + ".json");
        writeFileAtomically(file, content);
        return file;
    }
    KeptFileTake take(const std::string& content, KeptFileRoom room) {
        return takeFromKeptFile(write(content), temp.path() / "imports", room);
    }
    static KeptFileRoom roomFor(std::size_t projects) {
        KeptFileRoom room;
        room.projects = projects;
        room.bytes = std::numeric_limits<std::uint64_t>::max();
        return room;
    }

    test::TempDir temp;
    int written = 0;
};

TEST_F(KeptFileTest, TheNewestThatFitComeBackAndTheRestStayKeptNewestFirst) {
    AppState state;
    state.projects = {kept("a", 1), kept("b", 3), kept("c", 2)};
    const std::string a = text(state.projects[0]);
    const std::string b = text(state.projects[1]);
    const std::string c = text(state.projects[2]);
    const std::string list = "[" + a + "," + b + "," + c + "]";
    struct Case {
        const char* name;
        std::string content;
    };
    const Case forms[] = {
        {"a bare list", list},
        {"an object of projects", "{\"projects\":" + list + "}"},
        {"a whole state", *encodeJsonText(state)},
        {"a state with its projects between other keys",
         "{\"x\":{\"projects\":[]},\"projects\": " + list + " ,\"y\":[\"]\"]}"},
    };
    for (const Case& form : forms) {
        SCOPED_TRACE(form.name);
        KeptFileTake got = take(form.content, roomFor(1));
        ASSERT_EQ(got.outcome, KeptFileTake::Outcome::Read);
        EXPECT_EQ(namesOf(got.back), std::vector<std::string>{"b"});
        EXPECT_EQ(got.rest, (std::vector<std::string_view>{c, a}));
        EXPECT_EQ(got.backBytes, b.size() + 1);
    }

    // Those found in the library as they are stay neither back nor kept.
    KeptFileRoom room = roomFor(5);
    room.present = HeldVersions({std::make_shared<const Project>(kept("b", 3)),
                                 std::make_shared<const Project>(kept("c", 7))},
                                {});
    KeptFileTake got = take(list, room);
    EXPECT_EQ(namesOf(got.back), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(got.alreadyBack, 1u);
    EXPECT_TRUE(got.rest.empty());

    // The rest written aside open the same way.
    got = take(list, roomFor(1));
    const std::optional<std::string> restFile = keepRestOf(got, temp.path());
    ASSERT_TRUE(restFile);
    EXPECT_TRUE(isKeptFile(*restFile, temp.path()));
    EXPECT_EQ(readFileLimited(*restFile, 1 << 20), "{\"projects\":[" + c + "," + a + "]}");
    EXPECT_EQ(namesOf(takeFromKeptFile(*restFile, temp.path(), roomFor(9)).back),
              (std::vector<std::string>{"c", "a"}));
}

TEST_F(KeptFileTest, ByteRoomSkipsALargeProjectForSmallerOlderOnes) {
    const std::string big = text(kept("big", 9, 5000));
    const std::string small = text(kept("small", 1));
    KeptFileRoom room = roomFor(5);
    room.bytes = small.size() + 100;
    KeptFileTake got = take("[" + big + "," + small + "]", room);
    EXPECT_EQ(namesOf(got.back), std::vector<std::string>{"small"});
    EXPECT_EQ(got.rest, std::vector<std::string_view>{big});
}

TEST_F(KeptFileTest, AListCutShortGivesItsWholeProjectsAndOtherFilesAreTold) {
    const std::string a = text(kept("a", 1));
    const std::string b = text(kept("b", 2));
    KeptFileTake cut = take("{\"projects\": [" + a + "," + b + ",{\"id\":\"proj_c", roomFor(9));
    ASSERT_EQ(cut.outcome, KeptFileTake::Outcome::Read);
    EXPECT_EQ(namesOf(cut.back), (std::vector<std::string>{"b", "a"}));

    for (const std::string& content : {std::string("{\"projects\": ["), std::string("{\"x\":1}"),
                                       std::string("not json"), std::string()}) {
        SCOPED_TRACE(content);
        EXPECT_EQ(take(content, roomFor(9)).outcome, KeptFileTake::Outcome::NotProjects);
    }
    EXPECT_EQ(takeFromKeptFile(temp.path() / "gone.json", temp.path(), roomFor(9)).outcome,
              KeptFileTake::Outcome::NotFound);
}

TEST_F(KeptFileTest, OnlyJsonFilesDirectlyInTheDataFolderAreKeptFiles) {
    const fs::path data = temp.path() / "data";
    fs::create_directories(data / "sub");
    EXPECT_TRUE(isKeptFile(data / "projects-set-aside-1.json", data));
    EXPECT_TRUE(isKeptFile(data / "sub" / ".." / "state-too-large-1.json", data));
    EXPECT_FALSE(isKeptFile(data / "sub" / "a.json", data));
    EXPECT_FALSE(isKeptFile(temp.path() / "a.json", data));
    EXPECT_FALSE(isKeptFile(data / "a.pelkor", data));
    EXPECT_FALSE(isKeptFile(data / "a.json", fs::path()));
}

// Which versions a library holds, and how surely: its projects, what its records say came back
// as one of them while it holds that one, and a record of an older version that cannot say what
// it became, likely held only while a project of its very update time is there. A kept project
// resolves through its file's own records to the versions it was before.
TEST(KeptVersionsTest, ALibraryHoldsItsOwnVersionsAndWhatItsRecordsSayCameBack) {
    const ProjectList library = {std::make_shared<const Project>(kept("x", 5)),
                                 std::make_shared<const Project>(kept("z", 9))};
    const std::vector<KeptBack> records = {
        {"f.json", "proj_a", 9, "proj_z"},     // a came back as z
        {"f.json", "proj_gone", 4, "proj_g"},  // g was let go
        {"f.json", "proj_b", 9, ""},           // older: z has its time
        {"f.json", "proj_x", 6, ""},           // older: no project of its time
    };
    const HeldVersions held(library, records);
    struct Case {
        const char* name;
        std::string id;
        double updatedAt;
        std::optional<std::string> holder;
        bool surely;
    };
    const Case cases[] = {
        {"its own", "proj_x", 5, "proj_x", true},
        {"its own, other time", "proj_x", 4, std::nullopt, false},
        {"came back", "proj_a", 9, "proj_z", true},
        {"came back, other time", "proj_a", 8, std::nullopt, false},
        {"let go", "proj_gone", 4, std::nullopt, false},
        {"older record, its time held", "proj_b", 9, "proj_z", false},
        {"older record, its time not held", "proj_x", 6, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<KeptBack> versions = versionsOf("k.json", c.id, c.updatedAt, {});
        EXPECT_EQ(held.holder(versions), c.holder);
        EXPECT_EQ(held.holdsSurely(versions), c.surely);
    }

    // A kept state's project w that came back to its own library from a: w is a's version too.
    const std::vector<KeptBack> fileRecords = {{"f.json", "proj_a", 9, "proj_w"},
                                               {"f.json", "proj_q", 9, "proj_other"}};
    const std::vector<KeptBack> w = versionsOf("k.json", "proj_w", 9, fileRecords);
    EXPECT_EQ(w, (std::vector<KeptBack>{{"k.json", "proj_w", 9, ""}, {"f.json", "proj_a", 9, ""}}));
    EXPECT_EQ(held.holder(w), "proj_z");
    EXPECT_TRUE(held.holdsSurely(w));
    EXPECT_FALSE(held.holds(versionsOf("k.json", "proj_w", 8, fileRecords)));

    // Tidied: the let-go record goes, the older one of a held time stays, the other goes; an
    // older one naming a version the library holds as it is says so.
    std::vector<KeptBack> settled = records;
    settled.push_back({"f.json", "proj_x", 5, ""});
    EXPECT_TRUE(settleKeptRecords(settled, library));
    EXPECT_EQ(settled, (std::vector<KeptBack>{{"f.json", "proj_a", 9, "proj_z"},
                                              {"f.json", "proj_b", 9, ""},
                                              {"f.json", "proj_x", 5, "proj_x"}}));
    EXPECT_FALSE(settleKeptRecords(settled, library));
}

}  // namespace
}  // namespace pelkor
