// start_findings_test.cpp - What start-up tells of the stored data, without a window.
#include "desktop/model/shell/start_findings.h"

#include <gtest/gtest.h>

#include "app/store_fixture.h"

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

}  // namespace
}  // namespace pelkor
