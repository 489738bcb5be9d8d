// kept_file_test.cpp - Reading the files the program keeps aside: which projects come back and
// which stay kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/files/kept_file.h"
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
    room.present = {{"proj_b", 3}, {"proj_c", 7}};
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

}  // namespace
}  // namespace pelkor
