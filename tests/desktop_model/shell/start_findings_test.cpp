// start_findings_test.cpp - What start-up tells of the stored data, without a window.
#include "desktop/model/shell/start_findings.h"

#include <gtest/gtest.h>

#include "app/store_fixture.h"
#include "desktop/model/files/mac_file_texts.h"
#include "i18n/i18n.h"

namespace pelkor {
namespace {

using test::StoreTest;

TEST_F(StoreTest, StartFindingsAreToldInTheStoresLanguageAndLogged) {
    AppState state;
    state.settings.language = "ar";
    storeState(state);
    AppStore& s = open();
    EXPECT_TRUE(reportStartFindings(s, StartFindings()).empty()) << "a good start is quiet";

    StartFindings found;
    found.settingsSetAside = dataDir() / "settings.unreadable-1";
    found.readOnly = true;
    const std::vector<std::string> paragraphs = reportStartFindings(s, found);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_NE(paragraphs[0].find(found.settingsSetAside.string()), std::string::npos);
    EXPECT_EQ(paragraphs[1].find("cannot be written"), std::string::npos) << "Arabic, not English";
    EXPECT_EQ(s.state().consoleLog[0],
              "! the data folder cannot be written; changes will not be saved");
    EXPECT_EQ(s.state().consoleLog[1],
              "! stored projects and settings unreadable; library kept as " +
                  found.settingsSetAside.string());
}

// Told that its store cannot be written, a start has still changed nothing of the user's: the
// end keeps no copy of the state for the console's line, which a later start would tell of.
TEST_F(StoreTest, AStoreThatCannotBeWrittenToldAtStartLeavesNothingUnsaved) {
    open();
    AppStore& s = open();  // reads what the first start stored
    StartFindings found;
    found.readOnly = true;
    ASSERT_EQ(reportStartFindings(s, found).size(), 1u);
    const std::uint64_t saves = s.persistGeneration();
    const TaskHandle<bool> end = spawn(executor, s.persistUnsavedAndConfirm());
    ASSERT_TRUE(executor.runUntil([&end] { return end.done(); }));
    EXPECT_TRUE(end.result());
    EXPECT_EQ(s.persistGeneration(), saves) << "nothing to write";
}

// A store another program held at start is told by that program, in the store's language, not
// as a folder that cannot be written; a holder whose name is unknown is told without one.
TEST_F(StoreTest, AStoreHeldAtStartIsToldByWhatHoldsIt) {
    struct Case {
        const char* language;
        const char* holder;
        const char* told;
    };
    const Case cases[] = {
        {"en", "sqlite3, process 4242",
         "Another program holds the app's data (sqlite3, process 4242): changes made now are "
         "saved once it lets go."},
        {"de", "sqlite3, process 4242",
         "Ein anderes Programm hält die Daten der App (sqlite3, process 4242): Jetzt "
         "vorgenommene Änderungen werden gespeichert, sobald es sie freigibt."},
        {"en", "",
         "Another program holds the app's data: changes made now are saved once it lets go."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        AppState state;
        state.settings.language = c.language;
        storeState(state);
        AppStore& s = open();
        StartFindings found;
        found.readOnly = true;
        found.heldBy = c.holder;
        EXPECT_EQ(reportStartFindings(s, found), std::vector<std::string>{c.told});
        const std::string holder = *c.holder != 0 ? c.holder : "another program";
        EXPECT_EQ(s.state().consoleLog[0],
                  "! " + holder + " holds the store; changes will be saved once it lets go");
    }
}

// One project past the limit is told in the singular, and every advice to delete projects names
// where that is done, in the language's own words for Window › Mobile UI › Home.
TEST_F(StoreTest, OneProjectSetAsideAndWhereToDeleteProjectsAreTold) {
    struct Case {
        const char* language;
        const char* setAside;
        const char* place;
    };
    const Case cases[] = {
        {"en", "1 project past the library's limit of 200 was set aside unchanged in:",
         "Window › Mobile UI › Home"},
        {"ar", "حُفظ مشروع واحد يتجاوز حد المكتبة البالغ 200 دون تغيير في:",
         "نافذة › واجهة الهاتف › الرئيسية"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        AppState state;
        state.settings.language = c.language;
        for (int i = 0; i < 201; ++i) {
            Project p;
            p.id = "proj_" + std::to_string(i);
            p.updatedAt = 1000 + i;
            state.projects.push_back(p);
        }
        storeState(state);
        AppStore& s = open();
        ASSERT_TRUE(s.projectsSetAside());
        ASSERT_EQ(s.projectsSetAside()->count, 1u);
        const std::vector<std::string> paragraphs = reportStartFindings(s, StartFindings());
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_NE(paragraphs[0].find(c.setAside), std::string::npos) << paragraphs[0];
        EXPECT_NE(paragraphs[0].find(c.place), std::string::npos) << paragraphs[0];
        // The full library's banner and the kept file's advice.
        const std::string full = I18n::text("flashLibraryFull", c.language);
        EXPECT_NE(full.find(c.place), std::string::npos) << full;
        EXPECT_NE(makeRoomText(c.language).find(c.place), std::string::npos);
    }
}

}  // namespace
}  // namespace pelkor
