// state_size_test.cpp - The state's saved size, measured a project at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/state_size.h"
#include "app/state_snapshot.h"

namespace pelkor {
namespace {

SharedProject projectOf(std::string name, std::string text) {
    Project p;
    p.id = "proj_" + name;
    p.name = std::move(name);
    DesignElement e;
    e.id = "el_1";
    e.type = "text";
    e.text = std::move(text);
    e.x = 1.0 / 3;
    e.w = 12345.678;
    p.elements = {e};
    return std::make_shared<const Project>(std::move(p));
}

// Escapes, characters of several bytes, a broken one and numbers of every length: the measure
// is the length of what the save writes, byte for byte.
TEST(StateSizes, TheMeasureIsTheLengthOfWhatTheSaveWrites) {
    StateSnapshot snapshot;
    snapshot.state.profile.name = "Zoë \"Quote\" \\ back";
    snapshot.state.consoleLog = {"line\n\ttab", std::string("bad \xC3 byte"), "\x01"};
    StateSizes sizes;
    EXPECT_EQ(sizes.whole(snapshot.state, snapshot.projects), encodeSnapshot(snapshot)->size())
        << "no projects";

    snapshot.projects = {projectOf("a", "plain"), projectOf("b", "汉字 und Ä"),
                         projectOf("c", std::string("ctl \x1F and \xFF"))};
    EXPECT_EQ(sizes.whole(snapshot.state, snapshot.projects), encodeSnapshot(snapshot)->size());

    // A replaced project is measured afresh; the others are known.
    snapshot.projects[1] = projectOf("b", "a much longer text than before");
    EXPECT_EQ(sizes.whole(snapshot.state, snapshot.projects), encodeSnapshot(snapshot)->size());
}

}  // namespace
}  // namespace pelkor
