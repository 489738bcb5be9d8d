// state_size_test.cpp - The state's saved size, known a project at a time: exact where learnt,
// a bound that never falls short where not, and learnt without the main thread measuring the
// library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/large_state.h"
#include "app/store/state_size.h"
#include "app/store/state_snapshot.h"
#include "model/app/state_text_layout.h"
#include "platform/files.h"
#include "store_fixture.h"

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

    // Each project's size as the save counts it while it encodes.
    std::vector<std::uint64_t> bytes;
    ASSERT_TRUE(encodeSnapshot(snapshot, nullptr, &bytes));
    ASSERT_EQ(bytes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bytes[i], StateSizes::measure(*snapshot.projects[i])) << i;
    }
}

// Whatever changed, the bounds never fall short of the exact size: from the counts alone, and
// from the version learnt before plus what changed since.
TEST(StateSizes, BoundsNeverFallShortOfTheSize) {
    Project base = test::largeState({.projects = 1, .polylines = 30, .points = 20}).projects[0];
    base.elements[3].text = "label";
    struct Case {
        const char* what;
        std::function<void(Project&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Project&) {}},
        {"points moved to long numbers",
         [](Project& p) {
             for (int e = 0; e < 10; ++e) {
                 std::vector<PointF> points = *p.elements[e].points;
                 for (PointF& point : points) {
                     point.x = -1.2345678901234567e-300;
                     point.y = 2.0 / 3;
                 }
                 p.elements[e].points = points;
             }
         }},
        {"handles added",
         [](Project& p) {
             std::vector<PointF> points = *p.elements[0].points;
             for (PointF& point : points) {
                 point.ix = point.iy = point.ox = point.oy = 1.0 / 7;
             }
             p.elements[0].points = points;
         }},
        {"a text of control characters",
         [](Project& p) { p.elements[3].text = std::string(200, '\x01'); }},
        {"renamed", [](Project& p) { p.name = "\"quoted\" \x02 name"; }},
        {"elements added",
         [](Project& p) {
             for (int i = 0; i < 5; ++i) {
                 p.elements.push_back(p.elements[i]);
                 p.elements.back().id = "el_new_" + std::to_string(i);
                 p.elements.back().vt = VarText();
             }
         }},
        {"an element removed", [](Project& p) { p.elements.erase(p.elements.begin()); }},
        {"imported program",
         [](Project& p) { p.importedGcode = std::vector<std::string>(300, "G1 X1.25 Y\x1F"); }}};
    const std::uint64_t before = StateSizes::measure(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project now = base;
        c.change(now);
        const std::uint64_t exact = StateSizes::measure(now);
        EXPECT_GE(projectSizeBound(now), exact);
        EXPECT_GE(before + projectGrowthBound(base, now), exact);
    }
    // Unchanged elements weigh nothing: what one moved element adds is bounded by it alone.
    Project moved = base;
    moved.elements[5].x += 1;
    EXPECT_LT(projectGrowthBound(base, moved), projectSizeBound(base) / 10);
}

using StoreSizes = test::StoreTest;

// The start's reader passed each project: the library's sizes are known at once, exactly, and
// the room left is the limit less the stored state, with nothing measured.
TEST_F(StoreSizes, ALibraryReadAtStartKnowsEachProjectsSizeFromTheText) {
    storeState(test::largeState({.projects = 20, .polylines = 10, .points = 12}));
    AppStore& s = open();
    EXPECT_TRUE(s.projectSizesKnown());
    EXPECT_EQ(s.stateRoomBytes(), s.editLimitBytes() - storedText()->size());
    EXPECT_EQ(s.stateBytes(), storedText()->size());
}

// A whole new state comes in: its sizes are measured on a worker. A change before they are
// known is taken at once, without measuring the library; once the worker's measures are in,
// they are exact.
TEST_F(StoreSizes, AChangeBeforeTheSizesAreKnownIsTakenAndTheWorkerLearnsThem) {
    AppStore& s = open();
    s.replaceState(test::largeState({.projects = 30, .polylines = 10, .points = 12}));
    EXPECT_FALSE(s.projectSizesKnown());

    Project changed = *s.projects()[4];
    changed.name = "changed before the sizes are known";
    EXPECT_TRUE(s.updateProject(changed));
    EXPECT_EQ(s.projects()[4]->name, changed.name);
    EXPECT_FALSE(s.projectSizesKnown()) << "the change measured the library";

    // The worker's measure, then the save's, which also counts each project it encodes.
    ASSERT_TRUE(executor.runUntil([&s] { return s.sizeMeasuresPending() == 0; }));
    finishSaves();
    EXPECT_TRUE(s.projectSizesKnown());
    EXPECT_EQ(s.stateRoomBytes(), s.editLimitBytes() - storedText()->size());
}

// What the counts bound of `state`'s projects passes its saved size by: the room a limit between
// the two leaves to a change that knows no sizes.
std::uint64_t countedOvershoot(const AppState& state) {
    ProjectList list;
    for (const Project& p : state.projects) {
        list.push_back(std::make_shared<const Project>(p));
    }
    StateSizes fresh;
    const std::uint64_t counted = StateSizes::rest(state) + fresh.bound(list);
    return counted - std::min(counted, encodeJsonText(state)->size());
}

// A whole state comes in near the limit the start reads, where the bounds from the elements'
// counts pass the limit: only sizes that came with the projects keep the first change, made
// before any pass on a worker, from measuring the library here. Each way in brings the sizes
// its reader found or measured; they are the sizes the save then writes.
TEST_F(StoreSizes, TheFirstChangeOfAStateThatCameInWholeMeasuresNoOtherProject) {
    const AppState library = test::largeState({.projects = 40, .polylines = 10, .points = 12});
    const std::string text = *encodeJsonText(library);
    // The quick reading does not take a key written with escapes: the text is read as a whole.
    std::string escaped = text;
    ASSERT_NE(escaped.find("\"settings\":"), std::string::npos);
    escaped.replace(escaped.find("\"settings\":"), 10, "\"\\u0073ettings\"");
    ASSERT_FALSE(findStateTextLayout(escaped));
    ASSERT_EQ(*decodeJsonText<AppState>(escaped), library);
    const std::filesystem::path picked = temp.path() / "library backup.json";
    writeFileAtomically(picked, text);

    struct Way {
        const char* what;
        std::function<void()> bring;
    };
    const std::vector<Way> ways = {
        {"the start",
         [&] {
             storeState(library);
             open();
         }},
        {"the start, reading the text as a whole",
         [&] {
             kv.setBytes(kAppStateKey, KvBytes(escaped.begin(), escaped.end()));
             open();
         }},
        {"a replace, with the sizes its reader measured",
         [&] {
             std::vector<std::uint64_t> bytes;
             for (const Project& p : library.projects) {
                 bytes.push_back(StateSizes::measure(p));
             }
             open().replaceState(library, bytes);
         }},
        {"a backup", [&] { ASSERT_TRUE(open().importBackup(text)); }},
        {"a backup picked in the Home importer, replaced once asked",
         [&] {
             AppStore& s = open();
             s.importPickedFile(picked, false);
             ASSERT_TRUE(executor.runUntil([&s] { return s.backupToReplace().has_value(); }));
             s.answerBackupToReplace(true);
             ASSERT_TRUE(executor.runUntil([&s] { return s.projects().size() == 40; }));
         }},
    };
    const std::uint64_t room = countedOvershoot(library) / 2;
    ASSERT_GT(room, 10'000u);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        store.reset();  // the store before saves as it goes: nothing of it may stay stored
        executor.runReady();
        kv.remove(kAppStateKey);
        maxStateBytes = text.size() + room;
        way.bring();
        ASSERT_EQ(store->projects().size(), 40u);
        const std::uint64_t measured = store->projectsMeasuredHere();
        Project changed = *store->projects()[5];
        changed.name += " renamed";
        EXPECT_TRUE(store->updateProject(changed));
        EXPECT_LE(store->projectsMeasuredHere() - measured, 1u) << "the change measured others";
        EXPECT_EQ(store->stateBytes(), encodeSnapshot(store->snapshot())->size());
    }
}

// Projects a backup merges into a library near the limit come with the sizes the backup's
// reader measured, a project given a new id for a repeated one included: the store measures
// none of them.
TEST_F(StoreSizes, ProjectsMergedNearTheLimitComeWithTheirSizes) {
    storeState(test::largeState({.projects = 20, .polylines = 10, .points = 12}));
    AppState incoming = test::largeState({.projects = 10, .polylines = 10, .points = 12});
    for (Project& p : incoming.projects) {
        p.id = "proj_in_" + p.id;
    }
    incoming.projects[4].id = "proj_3";  // already in the library: it comes in with a new id
    const std::string backup = *encodeJsonText(incoming.projects);
    const std::uint64_t room = countedOvershoot(incoming) / 2;
    ASSERT_GT(room, 10'000u);
    maxStateBytes = storedText()->size() + backup.size() + room;
    AppStore& s = open();
    const std::uint64_t measured = s.projectsMeasuredHere();

    std::size_t notImported = 1;
    ASSERT_TRUE(s.importBackup(backup, &notImported));
    EXPECT_EQ(notImported, 0u);
    EXPECT_EQ(s.projects().size(), 30u);
    EXPECT_EQ(s.projectsMeasuredHere(), measured) << "the merge measured what came in";
    EXPECT_EQ(s.stateBytes(), encodeSnapshot(s.snapshot())->size());
}

// Deleting a category moves its projects to the default one, stamped anew: their sizes follow
// from the ones known, so a change near the limit afterwards still measures only itself.
TEST_F(StoreSizes, ProjectsOfADeletedCategoryKeepTheirKnownSizes) {
    AppState library = test::largeState({.projects = 40, .polylines = 10, .points = 12});
    ProjectCategory gifts;
    gifts.id = "cat_gifts";
    gifts.name = "Gifts";
    gifts.sortOrder = 1;
    library.categories.push_back(gifts);
    for (Project& p : library.projects) {
        p.categoryId = gifts.id;
    }
    storeState(library);
    const std::uint64_t room = countedOvershoot(library) / 2;
    ASSERT_GT(room, 10'000u);
    maxStateBytes = storedText()->size() + room;
    AppStore& s = open();
    ASSERT_TRUE(s.projectSizesKnown());

    ASSERT_EQ(s.deleteCategory(gifts.id), 40);
    const std::uint64_t measured = s.projectsMeasuredHere();
    Project changed = *s.projects()[5];
    changed.name += " renamed";
    EXPECT_TRUE(s.updateProject(changed));
    EXPECT_LE(s.projectsMeasuredHere() - measured, 1u) << "the change measured the moved ones";
    EXPECT_EQ(s.stateBytes(), encodeSnapshot(s.snapshot())->size());
}

// Near the limit the bounds give way to the exact size: a change that fits goes, one past the
// limit is refused, with the sizes learnt from the start.
TEST_F(StoreSizes, NearTheLimitTheExactSizeDecides) {
    storeState(test::largeState({.projects = 5, .polylines = 10, .points = 12}));
    maxStateBytes = limitLettingEditsFill(storedText()->size() + 100);
    AppStore& s = open();
    ASSERT_EQ(s.editLimitBytes(), storedText()->size() + 100);
    Project fits = *s.projects()[2];
    fits.name += std::string(40, 'a');
    EXPECT_TRUE(s.editProject(fits.id, [&fits](Project& p) { p = fits; }));
    Project past = fits;
    past.name += std::string(100, 'b');
    EXPECT_FALSE(s.editProject(past.id, [&past](Project& p) { p = past; }));
    ASSERT_TRUE(s.flash());
    EXPECT_TRUE(s.flash()->starts_with("Not changed: ")) << *s.flash();
}

}  // namespace
}  // namespace pelkor
