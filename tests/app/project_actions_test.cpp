// project_actions_test.cpp - Creating, renaming, archiving and deleting projects; profile edits.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

#include "app/import/import_blob.h"
#include "app/store/app_store.h"
#include "app/store/project_order.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "model/device/device_profile.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using test::projectNamed;
using test::StoreTest;

// Checks the store's actions on projects and the profile by the state they leave, the banner they
// flash and what gets saved. openWith() stores a state and opens a store on it; a test then calls
// actions on the returned reference and runs finishSaves() before it reads the stored state or
// checks that no new save is pending. The reference belongs to the fixture's `store`, so it must
// not be used after store.reset(). The size tests set `maxStateBytes` before opening the store
// they examine.
class ProjectActions : public StoreTest {
  protected:
    // A store holding `projects`, language English.
    AppStore& openWith(std::vector<Project> projects) {
        AppState state;
        // The tests compare names and banners word for word, so the language has to be fixed.
        state.settings.language = "en";
        state.projects = std::move(projects);
        // The projects are stored and read back by open(), so they come in the way a saved library
        // does at a start.
        storeState(state);
        return open();
    }
    ProjectCategory addCategory(AppStore& s, std::string id) {
        ProjectCategory c;
        c.id = std::move(id);
        c.name = c.id;
        c.sortOrder = 1;
        s.edit([&](AppState& st) { st.categories.push_back(c); });
        return c;
    }
};

TEST_F(ProjectActions, ABlankNameGivesANumberedProjectAtTheFrontMadeActive) {
    AppStore& s = openWith({projectNamed("a"), projectNamed("b"), projectNamed("c")});
    // Spaces alone count as no name. The number given matches the size of the library with the new
    // project in it: three stored projects lead to "Project 4", the next one to "Project 5".
    SharedProject made = s.createProject("   ");
    EXPECT_EQ(made->name, "Project 4");
    EXPECT_EQ(s.projects()[0], made);
    EXPECT_EQ(s.state().activeProjectId, made->id);
    EXPECT_EQ(s.createProject()->name, "Project 5");
    EXPECT_EQ(s.flash(), std::nullopt);  // the calling screen flashes
    EXPECT_TRUE(s.savePending());
}

// The library holds at most 200 projects while the program runs too: at the next start nothing
// would be cut.
TEST_F(ProjectActions, AFullLibraryRefusesEveryNewProjectAndSaysSo) {
    std::vector<Project> full;
    for (int i = 0; i < 200; ++i) {
        // The second argument is the project's time, so p199 is the newest. p0 is still expected
        // in front below, because opening keeps the stored order.
        full.push_back(projectNamed("p" + std::to_string(i), i));
    }
    AppStore& s = openWith(full);
    const std::string refusal =
        "The library is full: it holds at most 200 projects. Delete some under Window › Mobile "
        "UI › Home (a project's menu) to make room.";
    ImportBlob gcode;
    gcode.name = "job.nc";
    gcode.ext = "nc";
    gcode.data = "G0 X1\n";
    ImportBlob svg;
    svg.name = "a.svg";
    svg.ext = "svg";
    svg.data = R"(<rect x="1" y="1" width="5" height="5"/>)";
    // Wraps each way of adding in a function that returns whether something was added: the create
    // calls signal a refusal with null, importFile() with false.
    const std::pair<const char*, std::function<bool()>> additions[] = {
        {"a blank project", [&] { return s.createProject("new") != nullptr; }},
        {"a generator", [&] { return s.createProjectFromGenerator("kid-star", "x") != nullptr; }},
        {"a case", [&] { return s.createProjectFromCase("case-plain", true) != nullptr; }},
        {"G-code", [&] { return s.importFile(gcode, false); }},
        {"a drawing", [&] { return s.importFile(svg, false); }},
    };
    for (const auto& [name, add] : additions) {
        SCOPED_TRACE(name);
        // Without clearing it, the banner left by the case before would satisfy the check even if
        // this addition said nothing.
        s.setFlash(std::nullopt);
        EXPECT_FALSE(add());
        EXPECT_EQ(s.flash(), refusal);
        EXPECT_EQ(s.projects().size(), 200u);
        EXPECT_EQ(s.projects()[0]->name, "p0");
    }
    // The newest console line is at index 0.
    EXPECT_EQ(s.state().consoleLog[0],
              "! the library holds at most 200 projects: nothing was added");
    finishSaves();
    std::optional<AppState> after = storedState();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->projects.size(), 200u);

    // The limit is on the present count: 200 less the deleted one leaves 199, and the new project
    // brings it back to 200.
    s.deleteProject(s.projects()[0]->id);
    EXPECT_TRUE(s.createProject("room again"));
    EXPECT_EQ(s.projects().size(), 200u);
}

// A refusal's console line is kept as the console's other lines are: it is there after a
// restart, though the refusal changed nothing else.
TEST_F(ProjectActions, ARefusalLineOfTheConsoleIsThereAfterARestart) {
    std::vector<Project> full;
    for (int i = 0; i < 200; ++i) {
        full.push_back(projectNamed("p" + std::to_string(i), i));
    }
    AppStore& s = openWith(full);
    // Saves before the refusal, so the console line is the only thing left that can need saving.
    s.persist(true);
    EXPECT_FALSE(s.createProject("one more"));
    const std::string refusal = "! the library holds at most 200 projects: nothing was added";
    ASSERT_EQ(s.state().consoleLog.at(0), refusal);

    // Opening again stands for the restart, so the line has to come from storage.
    EXPECT_EQ(open().state().consoleLog.at(0), refusal);
}

// Near the saved state's limit every way a project enters the library (Ctrl+N's blank project,
// a template, a generated design) is refused as a too large addition is: the banner says why,
// nothing else of the request is applied, and the state still saves whole.
TEST_F(ProjectActions, ANewProjectPastTheStateLimitIsRefusedAndTheStateStillSaves) {
    // The room left is less than a blank project takes and more than the refusal's console
    // line: the limit is measured once, a blank project added in an unlimited store.
    const std::uint64_t before = openWith({projectNamed("a")}).stateBytes();
    // `store` is the one openWith() has just opened. It must accept the project, or the difference
    // taken next would not be a project's size.
    ASSERT_TRUE(store->createProject());
    const std::uint64_t blank = store->stateBytes() - before;
    store.reset();  // its pending save must not come after the states stored below
    // Keeps the room large enough for the refusal's console line: with at least 201 bytes for a
    // project, three quarters leave 150 or more.
    ASSERT_GT(blank, 200u);
    // With 1000 bytes before and 400 for a blank project, the limit is 1300: a project would need
    // 1400 and is refused, while a console line still fits.
    maxStateBytes = before + blank * 3 / 4;

    const std::pair<const char*, std::function<SharedProject(AppStore&)>> additions[] = {
        {"a blank project", [](AppStore& s) { return s.createProject(); }},
        {"a template", [](AppStore& s) { return s.createProjectFromCase("case-coaster", true); }},
        {"a generated design",
         [](AppStore& s) { return s.createProjectFromGenerator("kid-star", "x"); }},
    };
    for (const auto& [name, add] : additions) {
        SCOPED_TRACE(name);
        // Each case gets a fresh store, because a refusal adds a console line and so uses up part
        // of the measured room.
        AppStore& s = openWith({projectNamed("a")});
        finishSaves();
        // A copy and not a reference, since it has to keep the values from before the request. A
        // template or a generated design also sets parameters, and may set the preset or the laser
        // mode, so comparing these fields shows whether a refused request was applied in part.
        const AppState settingsBefore = s.state();
        EXPECT_EQ(add(s), nullptr);
        EXPECT_TRUE(s.flash().value_or("").starts_with("Not added: your projects would take "))
            << s.flash().value_or("no banner");
        EXPECT_EQ(s.projects().size(), 1u);
        EXPECT_EQ(s.projects().back()->name, "a");
        EXPECT_EQ(s.state().customParams, settingsBefore.customParams);
        EXPECT_EQ(s.state().activePresetId, settingsBefore.activePresetId);
        EXPECT_EQ(s.state().settings, settingsBefore.settings);
        EXPECT_EQ(s.state().activeProjectId, settingsBefore.activeProjectId);

        finishSaves();
        EXPECT_TRUE(s.stateStored()) << "the refusal's own line still saves";
        std::optional<AppState> stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->projects.size(), 1u);
        // The test for an empty log comes first because indexing an empty one is undefined.
        EXPECT_TRUE(!stored->consoleLog.empty() &&
                    stored->consoleLog[0].starts_with("! not added: "));
        store.reset();  // before the next case's state is stored
    }
}

// A library filled by edits to a few bytes short of what edits may fill: a refused addition's
// own console line, a job's message, its history entry and its record still save, and so does
// the next edit that fits; the next start reads it.
TEST_F(ProjectActions, WhatTheProgramAddsNeverMakesAStateThatFittedUnsaveable) {
    // Runs once with fifty earlier lines and once with none, so the refusal's line either joins a
    // filled console or starts an empty one.
    for (const bool withConsole : {true, false}) {
        SCOPED_TRACE(withConsole ? "with console lines" : "with an empty console");
        AppState state;
        state.settings.language = "en";
        Project big = projectNamed("big");
        big.id = "proj_big";
        state.projects = {big};
        for (int i = 0; withConsole && i < 50; ++i) {
            state.consoleLog.push_back("> an earlier line " + std::to_string(i));
        }
        storeState(state);
        // Gives the library 1 MiB (1 << 20 bytes) beyond its present text, which the program line
        // below then fills.
        maxStateBytes = storedText()->size() + (std::uint64_t{1} << 20);
        AppStore& s = open();
        // One program line, grown to 10 bytes short of what edits may fill.
        ASSERT_TRUE(s.editProject("proj_big",
                                  [](Project& p) { p.importedGcode = {std::string(1000, 'X')}; }));
        const std::uint64_t room = s.editLimitBytes() - s.stateBytes();
        // The difference is unsigned: with less than 10 bytes of room, `room - 10` would wrap to a
        // huge length.
        ASSERT_GT(room, 10u);
        ASSERT_TRUE(s.editProject("proj_big", [room](Project& p) {
            // Each added X costs one byte of state, so the room can be filled exactly: a room of
            // 5000 takes 4990 characters and leaves 10. The check after it confirms this.
            p.importedGcode->front().append(static_cast<std::size_t>(room - 10), 'X');
        }));
        ASSERT_EQ(s.stateBytes(), s.editLimitBytes() - 10);
        // Twenty more characters do not fit in the 10 bytes left. editProject() returns false and
        // the line stays as it was.
        EXPECT_FALSE(s.editProject("proj_big", [](Project& p) {
            p.importedGcode->front().append(20, 'X');
        })) << "an edit past what edits may fill is refused";
        s.persist(false);
        finishSaves();
        ASSERT_TRUE(s.stateStored());

        // A new project needs far more than 10 bytes. The console line of its refusal is added all
        // the same, since a state somewhat above editLimitBytes() can still be saved.
        EXPECT_EQ(s.createProject(), nullptr);
        EXPECT_TRUE(s.flash().value_or("").starts_with("Not added: ")) << s.flash().value_or("");
        // edit() is not held to the limit that editProject() keeps: the message body alone is 300
        // bytes where 10 were left. This is how the program's own records come in.
        s.edit([](AppState& st) {
            AppMessage message;
            message.title = "Job finished: big";
            message.body = std::string(300, 'b');
            message.type = "success";
            st.messages.insert(st.messages.begin(), message);
            JobHistoryItem item;
            item.projectName = "big";
            item.status = "done";
            item.material = "Birch plywood 3 mm";
            item.transport = "tcp";
            st.jobHistory.insert(st.jobHistory.begin(), item);
            JobState job;
            job.projectId = "proj_big";
            job.projectName = "big";
            job.status = "done";
            st.job = job;
        });
        s.persist(false);
        finishSaves();
        EXPECT_TRUE(s.stateStored()) << "stored after the refusal and the job's records";
        EXPECT_TRUE(s.state().consoleLog.at(0).starts_with("! not added: "))
            << "the refusal's own line is kept";
        EXPECT_TRUE(s.flash().value_or("").starts_with("Not added: ")) << "no save failed";

        // "bag" is as long as "big", so this edit goes through although the state is already past
        // what edits may fill.
        ASSERT_TRUE(s.editProject("proj_big", [](Project& p) { p.name = "bag"; }));
        s.persist(false);
        finishSaves();
        EXPECT_TRUE(s.stateStored()) << "the next edit that fits is stored";
        std::optional<AppState> stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->projects.at(0).name, "bag");
        // The long program line must come back whole, not cut to make the state fit.
        EXPECT_EQ(stored->projects.at(0).importedGcode, s.projects()[0]->importedGcode);
        EXPECT_EQ(stored->jobHistory.size(), 1u);
        EXPECT_EQ(open().projects().at(0)->name, "bag");
    }
}

// Every edit stamps its project with the time, whose fraction may take more digits than the
// stamp before: near the limit, and past what edits may fill (the program's own records went
// there), an edit that makes nothing larger still goes through; one that does is refused.
TEST_F(ProjectActions, NearTheLimitAnEditThatGrowsOnlyItsTimeStampGoesThrough) {
    // Both edits put in a value of the same length as the old one: "bag" for "big", and
    // "cat_coaster" for "cat_default", 11 characters each. Only the time stamp can then make the
    // state larger.
    const std::pair<const char*, std::function<void(AppStore&)>> edits[] = {
        {"a rename to a name as long",
         [](AppStore& s) {
             EXPECT_TRUE(s.updateProjectInfo("proj_big", "bag", std::nullopt));
             EXPECT_EQ(s.projects()[0]->name, "bag");
             EXPECT_EQ(s.flash(), "Project updated");
         }},
        {"a move to a category whose id is as long",
         [](AppStore& s) {
             s.moveProject("proj_big", "cat_coaster");
             EXPECT_EQ(s.projects()[0]->categoryId, "cat_coaster");
             EXPECT_EQ(s.flash(), std::nullopt);
         }},
    };
    for (const bool pastTheEditLimit : {false, true}) {
        for (const auto& [what, edit] : edits) {
            SCOPED_TRACE(std::string(what) +
                         (pastTheEditLimit ? ", past what edits may fill" : ", just short of it"));
            clock.set(1'700'000'000'000);  // a stamp without a fraction: its shortest
            AppState state;
            state.settings.language = "en";
            // The project starts with the short stamp of the clock just set, so the later stamp
            // has something to outgrow.
            Project big = projectNamed("big", clock.nowMs());
            big.id = "proj_big";
            big.importedGcode = {std::string(1000, 'X')};
            state.projects = {big};
            ProjectCategory coasters;
            coasters.id = "cat_coaster";
            coasters.name = "Coasters";
            state.categories = {ProjectCategory::builtInDefault(), coasters};
            storeState(state);
            maxStateBytes = storedText()->size() + (std::uint64_t{1} << 20);
            AppStore& s = open();
            const std::uint64_t room = s.editLimitBytes() - s.stateBytes();
            ASSERT_TRUE(s.editProject("proj_big", [room](Project& p) {
                // Leaves 2 bytes, fewer than the fraction of the later stamp takes. The edit
                // therefore ends above editLimitBytes() even in the run that starts below it.
                p.importedGcode->front().append(static_cast<std::size_t>(room - 2), 'X');
            }));
            // The 300 byte body does not fit in those 2 bytes, so in this run the state is past
            // the edit limit before the edit begins.
            if (pastTheEditLimit) {
                s.edit([](AppState& st) {
                    AppMessage message;
                    message.title = "Job finished: big";
                    message.body = std::string(300, 'b');
                    st.messages.insert(st.messages.begin(), message);
                });
            }
            // Taken after the optional message, so the growth measured below comes from the edit
            // alone.
            const std::uint64_t before = s.stateBytes();

            clock.set(1'700'000'000'001.123456);  // the edit's stamp takes more digits
            s.setFlash(std::nullopt);
            edit(s);
            EXPECT_GT(s.stateBytes(), before) << "the stamp took more bytes";
            EXPECT_GT(s.stateBytes(), s.editLimitBytes());

            s.setFlash(std::nullopt);
            // Three characters become thirteen, which is growth beyond the time stamp, so the same
            // call that passed for "bag" is now refused and the old name stays.
            EXPECT_FALSE(s.updateProjectInfo("proj_big", "a longer name", std::nullopt));
            EXPECT_NE(s.projects()[0]->name, "a longer name");
            EXPECT_TRUE(s.flash().value_or("").starts_with("Not changed: "))
                << s.flash().value_or("no banner");
            finishSaves();
            EXPECT_TRUE(s.stateStored());
            // Ends this case's store before the next one sets the clock back and stores a new
            // state.
            store.reset();
        }
    }
}

TEST_F(ProjectActions, NamesAreTrimmedAndCutToFortyEightCharacters) {
    AppStore& s = openWith({});
    EXPECT_EQ(s.createProject("  Coaster\n")->name, "Coaster");
    const std::string sixty(60, 'x');
    EXPECT_EQ(s.createProject(sixty)->name, std::string(48, 'x'));
    // Characters, not bytes: 50 flags of two code points each are cut to 48 flags.
    std::string flags;
    for (int i = 0; i < 50; ++i) {
        flags += "\U0001F1EB\U0001F1F7";
    }
    // A flag is two code points of 4 bytes each, so 48 flags are 384 of the 400 bytes. Counting
    // code points would have kept only 24 flags.
    EXPECT_EQ(s.createProject(flags)->name, flags.substr(0, 48 * 8));
}

TEST_F(ProjectActions, TheCategoryOfANewProject) {
    AppStore& s = openWith({});
    addCategory(s, "cat_gifts");
    addCategory(s, "cat_signs");
    struct Case {
        const char* name;
        std::optional<std::string> given;
        std::string selected;
        std::string expected;
    };
    // The category is settled in steps: the given id, trimmed, if the store knows it; else the
    // selected one if known; else cat_default. So "cat_nope" with cat_signs selected gives
    // cat_signs, but with "all" selected, which is no category, it gives cat_default.
    const Case cases[] = {
        {"given with spaces", " cat_gifts ", "all", "cat_gifts"},
        {"unknown, selection used", "cat_nope", "cat_signs", "cat_signs"},
        {"unknown, all selected", "cat_nope", "all", "cat_default"},
        {"none, selection gone", std::nullopt, "cat_deleted", "cat_default"},
        {"none, empty selection", std::nullopt, "", "cat_default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.edit([&](AppState& st) { st.selectedCategoryId = c.selected; });
        EXPECT_EQ(s.createProject("p", c.given)->categoryId, c.expected);
    }
}

TEST_F(ProjectActions, TheBedOfANewBlankProject) {
    AppStore& s = openWith({});
    s.edit([](AppState& st) { st.settings.productModel = "v9"; });
    EXPECT_EQ(s.createProject()->bedW, 160);  // the chosen product

    // An unknown product gives the fallback bed of 300 × 200.
    s.edit([](AppState& st) { st.settings.productModel = "nonesuch"; });
    SharedProject fallback = s.createProject();
    EXPECT_EQ(fallback->bedW, 300);
    EXPECT_EQ(fallback->bedH, 200);

    // A profile stored for the machine type wins over the product model.
    kv.setString(kPrecisionDeviceTypeKey, "V75");
    DeviceProfile profile;
    profile.width = 410;
    profile.height = 390;
    ASSERT_TRUE(profile.save(kv, "v75"));
    // The v9 bed would be 160 wide, so the 410 below can only come from the stored profile.
    s.edit([](AppState& st) { st.settings.productModel = "v9"; });
    SharedProject stored = s.createProject();
    EXPECT_EQ(stored->bedW, 410);
    EXPECT_EQ(stored->bedH, 390);
}

TEST_F(ProjectActions, UpdatingInfo) {
    AppStore& s = openWith({projectNamed("a"), projectNamed("b")});
    addCategory(s, "cat_gifts");
    const std::string id = s.projects()[1]->id;

    EXPECT_FALSE(s.updateProjectInfo("proj_nope", "x", std::nullopt));
    EXPECT_EQ(s.flash(), "Project not found");

    // The category here is a known one, so its staying unchanged shows that a blank name stops the
    // whole update and not just the name's part.
    EXPECT_FALSE(s.updateProjectInfo(id, " \t", "cat_gifts"));
    EXPECT_EQ(s.flash(), "Name required");
    EXPECT_EQ(s.projects()[1]->categoryId, "cat_default");  // nothing applied

    // Moves the time on, so the stamp compared below must come from this update.
    clock.advance(1000);
    // The name is trimmed but the category id is not, unlike in createProject(). An unknown id
    // leaves the category alone and the update still succeeds.
    EXPECT_TRUE(s.updateProjectInfo(id, " Renamed ", " cat_gifts"));  // untrimmed id unknown
    EXPECT_EQ(s.flash(), "Project updated");
    EXPECT_EQ(s.projects()[1]->name, "Renamed");
    EXPECT_EQ(s.projects()[1]->categoryId, "cat_default");
    EXPECT_EQ(s.projects()[1]->updatedAt, clock.nowMs());

    // No name means keep the old one, which differs from a blank name: that is refused.
    EXPECT_TRUE(s.updateProjectInfo(id, std::nullopt, "cat_gifts"));
    EXPECT_EQ(s.projects()[1]->name, "Renamed");
    EXPECT_EQ(s.projects()[1]->categoryId, "cat_gifts");
}

TEST_F(ProjectActions, ArchivingMovesTheActiveProjectToTheFirstOpenOne) {
    AppStore& s = openWith({projectNamed("a"), projectNamed("b"), projectNamed("c")});
    const std::string a = s.projects()[0]->id;
    const std::string b = s.projects()[1]->id;
    s.edit([&](AppState& st) { st.activeProjectId = b; });
    s.archiveProject(b);
    // An archived project keeps its place in the list, so the indexes used here stay valid.
    EXPECT_TRUE(s.projects()[1]->archived);
    EXPECT_EQ(s.state().activeProjectId, a);
    EXPECT_EQ(s.flash(), "Archived");

    s.archiveProject(a);
    // With a and b archived, c is the first project still open.
    EXPECT_EQ(s.state().activeProjectId, s.projects()[2]->id);

    s.setFlash(std::nullopt);
    s.restoreProject(b);
    EXPECT_FALSE(s.projects()[1]->archived);
    EXPECT_EQ(s.state().activeProjectId, s.projects()[2]->id);  // restoring changes no selection
    EXPECT_EQ(s.flash(), "Restored");

    // Restoring a project that is not archived still stamps, saves and flashes.
    finishSaves();
    s.setFlash(std::nullopt);
    clock.advance(50);
    s.restoreProject(b);
    EXPECT_EQ(s.projects()[1]->updatedAt, clock.nowMs());
    EXPECT_TRUE(s.savePending());
    EXPECT_EQ(s.flash(), "Restored");

    // Pending saves are finished and the banner cleared first, so the checks below show that an
    // unknown id causes neither.
    finishSaves();
    s.setFlash(std::nullopt);
    s.archiveProject("proj_nope");
    s.restoreProject("proj_nope");
    EXPECT_FALSE(s.savePending());
    EXPECT_EQ(s.flash(), std::nullopt);
}

TEST_F(ProjectActions, ArchivingTheOnlyProjectKeepsItActive) {
    AppStore& s = openWith({projectNamed("only")});
    const std::string only = s.projects()[0]->id;
    s.edit([&](AppState& st) { st.activeProjectId = only; });
    s.archiveProject(only);
    // There is no open project to move to, so the active id stays on the archived one instead of
    // being cleared.
    EXPECT_EQ(s.state().activeProjectId, only);
}

TEST_F(ProjectActions, Deleting) {
    AppStore& s = openWith({projectNamed("a"), projectNamed("b")});
    const std::string a = s.projects()[0]->id;
    s.edit([&](AppState& st) { st.activeProjectId = a; });
    s.deleteProject(a);
    ASSERT_EQ(s.projects().size(), 1u);
    EXPECT_EQ(s.state().activeProjectId, s.projects()[0]->id);
    EXPECT_EQ(s.flash(), "Deleted");

    finishSaves();
    s.setFlash(std::nullopt);
    // Deleting an unknown id still flashes and asks for a save, unlike archiving or restoring one.
    s.deleteProject("proj_nope");
    EXPECT_EQ(s.flash(), "Deleted");
    EXPECT_TRUE(s.savePending());

    s.deleteProject(s.projects()[0]->id);
    EXPECT_TRUE(s.projects().empty());
    // Once the last project is gone the active id is cleared, so activeProject() gives null and
    // callers have to expect that.
    EXPECT_EQ(s.state().activeProjectId, std::nullopt);
    EXPECT_EQ(s.activeProject(), nullptr);
}

TEST_F(ProjectActions, ApplyingACaseWithoutAProject) {
    AppStore& s = openWith({});
    // With `false` no project is asked for, so null here does not mean failure: the case's preset
    // and parameters are applied and the banner is set.
    EXPECT_EQ(s.createProjectFromCase("case-coaster", false), nullptr);
    EXPECT_EQ(s.state().activePresetId, "slate-5mm");
    EXPECT_EQ(s.state().customParams, (ProcessParams{70, 800, 2, false, true, "engrave"}));
    EXPECT_EQ(s.flash(), "Case: Slate coaster");
    EXPECT_TRUE(s.projects().empty());

    s.createProjectFromCase("case-plain", false);  // no preset: the active one stays
    EXPECT_EQ(s.state().activePresetId, "slate-5mm");

    finishSaves();
    s.setFlash(std::nullopt);
    // An unchanged generation shows that an unknown case asked for no save.
    const auto generation = s.persistGeneration();
    EXPECT_EQ(s.createProjectFromCase("case-nope", true), nullptr);
    EXPECT_EQ(s.persistGeneration(), generation);
    EXPECT_EQ(s.flash(), std::nullopt);
}

TEST_F(ProjectActions, AProjectFromACaseTakesTheBedOfTheFirstProject) {
    Project first = projectNamed("first");
    first.bedW = 123;
    first.bedH = 45;
    AppStore& s = openWith({first});
    s.edit([](AppState& st) {
        // The v9 bed is 160 wide, so the 123 × 45 expected below shows that the first project's
        // bed wins over the product's. The selected category is not in the store, and the project
        // lands in cat_default.
        st.settings.productModel = "v9";
        st.selectedCategoryId = "cat_other";
    });
    SharedProject made = s.createProjectFromCase("case-coaster", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->bedW, 123);
    EXPECT_EQ(made->bedH, 45);
    EXPECT_EQ(made->name, "Slate coaster");
    EXPECT_EQ(made->categoryId, "cat_default");
    EXPECT_EQ(made->elements.size(), 1u);
    EXPECT_EQ(s.projects()[0], made);
    EXPECT_EQ(s.state().activeProjectId, made->id);
}

TEST_F(ProjectActions, AProjectFromAGenerator) {
    AppStore& s = openWith({});
    // The upper-case model still gives the v9 bed of 160. With an empty library there is no first
    // project to take a bed from.
    s.edit([](AppState& st) { st.settings.productModel = "V9"; });
    SharedProject star = s.createProjectFromGenerator("kid-star", "Mia");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->name, "Star badge");
    EXPECT_EQ(star->sourceGeneratorId, "kid-star");
    // The element's text holds both the generator's id and "Mia", which shows that the user's text
    // reached the generator.
    EXPECT_EQ(star->elements[0].text, "kid-star:Mia");
    EXPECT_EQ(star->bedW, 160);
    EXPECT_EQ(s.state().customParams, (ProcessParams{60, 1200, 1, true, true, "engrave"}));
    EXPECT_EQ(s.state().settings.laserMode, "M3");
    EXPECT_EQ(s.flash(), "Generator: Star badge");

    SharedProject box = s.createProjectFromGenerator("kid-box", std::nullopt);
    // Only the project's name is cut to 48 characters; the banner below shows the title in full.
    EXPECT_EQ(box->name,
              std::string("Finger-joint box with a very long title that goes on").substr(0, 48));
    EXPECT_FALSE(s.state().customParams->overscan);  // cut mode
    EXPECT_EQ(s.flash(), "Generator: Finger-joint box with a very long title that goes on");

    // This id yields no project, so the count stays at the star and the box.
    EXPECT_EQ(s.createProjectFromGenerator("gen-nameplate", "x"), nullptr);
    EXPECT_EQ(s.projects().size(), 2u);
}

TEST_F(ProjectActions, TitlesFollowTheInterfaceLanguage) {
    AppStore& s = openWith({});
    s.edit([](AppState& st) { st.settings.language = "zh-Hant"; });
    EXPECT_EQ(s.createProjectFromGenerator("kid-star", std::nullopt)->name, "星星徽章");
    EXPECT_EQ(s.createProjectFromCase("case-coaster", true)->name, "石板杯垫");

    s.edit([](AppState& st) { st.settings.language = "de"; });
    // There is no German title, so the English one is used, while the banner around it is still
    // German.
    EXPECT_EQ(s.createProjectFromGenerator("kid-star", std::nullopt)->name, "Star badge");
    const std::string german = I18n::text("flashGenerator", "de");
    ASSERT_NE(german.find("{title}"), std::string::npos);
    // The expected banner is put together from the catalogue's own text: what stands before the
    // placeholder, the title, then what follows it. 7 is the length of "{title}".
    EXPECT_EQ(s.flash(), german.substr(0, german.find("{title}")) + "Star badge" +
                             german.substr(german.find("{title}") + 7));
}

TEST_F(ProjectActions, ApplyingAProductProfile) {
    AppStore& s = openWith({projectNamed("a"), projectNamed("b")});
    const std::string b = s.projects()[1]->id;
    s.edit([&](AppState& st) { st.activeProjectId = b; });
    finishSaves();

    // An empty and an unknown model are both ignored: the setting stays empty and no save is asked
    // for.
    s.applyProductProfile("");
    s.applyProductProfile("V100");
    EXPECT_FALSE(s.savePending());
    EXPECT_EQ(s.state().settings.productModel, "");

    s.applyProductProfile("V9");
    const Settings& settings = s.state().settings;
    // The model is stored in lower case, whatever the caller wrote.
    EXPECT_EQ(settings.productModel, "v9");
    EXPECT_EQ(settings.wifiMode, "ap");
    EXPECT_EQ(s.projects()[1]->bedW, 160);
    EXPECT_EQ(s.projects()[0]->bedW, 300);  // only the active project
    EXPECT_TRUE(s.savePending());
    EXPECT_EQ(s.flash(), std::nullopt);
}

TEST_F(ProjectActions, UpdatingTheProfile) {
    AppStore& s = openWith({});
    const std::filesystem::path picture = temp.path() / "me.jpg";
    // The picture has to exist, since a path that names no regular file is ignored.
    std::ofstream(picture) << "jpeg";
    s.updateProfile("  Ada ", " ada@example.org ", " " + picture.string() + " ");
    EXPECT_EQ(s.state().profile.name, "Ada");
    EXPECT_EQ(s.state().profile.email, "ada@example.org");
    EXPECT_EQ(s.state().profile.avatarPath, picture.string());

    // A path of exactly 512 characters naming a file is taken; one of 513 is not.
    std::filesystem::path deep = temp.path();
    // Each step adds 41 characters, 40 and a separator, so a shorter temporary path ends between
    // 400 and 440. Nesting is needed because file systems commonly limit a single name to 255
    // bytes.
    while (deep.string().size() < 400) {
        deep /= std::string(40, 'd');
    }
    std::filesystem::create_directories(deep);
    // The 1 is for the separator before the file name. If `deep` has 420 characters, room is 91
    // and the path has 420 + 1 + 91 = 512.
    const std::size_t room = 512 - deep.string().size() - 1;
    const std::filesystem::path longest = deep / std::string(room, 'f');
    const std::filesystem::path tooLong = deep / std::string(room + 1, 'f');
    std::ofstream(longest) << "x";
    std::ofstream(tooLong) << "x";
    ASSERT_EQ(longest.string().size(), 512u);
    s.updateProfile("", "", longest.string());
    EXPECT_EQ(s.state().profile.name, "Ada");  // a blank name keeps the old one
    // A blank email clears the stored one, whereas a blank name is ignored.
    EXPECT_EQ(s.state().profile.email, "");
    EXPECT_EQ(s.state().profile.avatarPath, longest.string());

    const std::string kept = longest.string();
    struct Case {
        const char* name;
        std::string path;
    };
    // The 513 character file was really created, so its length alone rules it out. /dev/zero
    // exists too, but it is a device and not a regular file.
    const Case ignored[] = {
        {"513 characters", tooLong.string()},
        {"parent folder", (temp.path() / "x" / ".." / "me.jpg").string()},
        {"missing file", (temp.path() / "gone.jpg").string()},
        {"a folder", temp.path().string()},
        {"not a regular file", "/dev/zero"},
        {"relative", "me.jpg"},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        s.updateProfile("Ada", "", c.path);
        EXPECT_EQ(s.state().profile.avatarPath, kept);
    }
    // No path leaves the picture as it is; a blank one, further down, removes it.
    s.updateProfile("Ada", "", std::nullopt);
    EXPECT_EQ(s.state().profile.avatarPath, kept);
    s.updateProfile("Ada", "", "   ");
    EXPECT_EQ(s.state().profile.avatarPath, std::nullopt);
}

TEST_F(ProjectActions, HomeViewMode) {
    AppStore& s = openWith({});
    s.setHomeProjectsView("LIST");
    EXPECT_EQ(s.state().settings.homeProjectsView, "list");
    s.setHomeProjectsView("Grid");
    EXPECT_EQ(s.state().settings.homeProjectsView, "grid");
    // An unknown mode becomes "list". The mode was "grid" just before, so this is a fallback and
    // not the old value kept.
    s.setHomeProjectsView("tiles");
    EXPECT_EQ(s.state().settings.homeProjectsView, "list");
}

TEST(ProjectOrder, NewestFirstAndStable) {
    std::vector<Project> projects = {projectNamed("a", 5), projectNamed("b", 9),
                                     projectNamed("c", 5), projectNamed("d", 9)};
    sortProjectsByUpdated(projects);
    std::string order;
    for (const Project& p : projects) {
        order += p.name;
    }
    // b and d share time 9, a and c share time 5. Each pair keeps its order in the input, which a
    // sort that is not stable could turn into "dbca".
    EXPECT_EQ(order, "bdac");
}

}  // namespace
}  // namespace pelkor
