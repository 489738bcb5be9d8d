// var_text_tab_test.cpp - The dock's Variable Text tab: a translated label, and a tab strip
// that finds a layout in Chinese, English and German.
#include <array>
#include <memory>
#include <string>

#include "app/store/app_store.h"
#include "desktop/model/dock/right_dock.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "i18n/mac_i18n.h"
#include "selftest/model/self_test_report.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

constexpr std::array<const char*, 3> kLanguages = {"zh", "en", "de"};
// The wait between switching the language and reading the tab strip's layout, which languageStep
// takes from the most recent state.
constexpr Millis kStep{1500};

// State shared by the delayed steps. Each callback holds the shared pointer, so the run lives
// until the last step has written the report. language and topTab keep the user's values for the
// restore.
struct VarTextRun {
    CheckLines lines = newCheckLines();
    std::string language;
    std::string topTab;
};
using Run = std::shared_ptr<VarTextRun>;

std::string tabLabel() {
    return macWorkspaceText("varText");
}

// Also serves to restore the user's language at the end. It always switches to the Variable Text
// tab, so a caller that wants another tab must set it afterwards.
void showLanguage(const SelfTestContext& context, const std::string& code) {
    context.store().edit([&](AppState& s) { s.settings.language = code; });
    context.store().persist(false);
    context.app().workspace().setTopTab("vartext");
    context.store().setFlash(std::nullopt);
}

// Checks the language already on show at index, then switches to the next one and schedules itself
// for it. With three languages it runs for index 0, 1 and 2, and the last run restores the
// settings and writes the report.
void languageStep(const SelfTestContext& context, const Run& run, std::size_t index) {
    const std::map<std::string, int>& layouts = panelTabLayouts();
    const auto found = layouts.find("cuts");
    // -1 stands for a strip that has recorded no layout under "cuts", and it fails the check
    // below.
    const int variant = found != layouts.end() ? found->second : -1;
    recordSelfTestCheck(variant >= 0,
                        std::string(kLanguages[index]) + ": right panel tabs laid out (variant " +
                            std::to_string(variant) +
                            ": 0 full, 1 tight, 2 short, 3 two rows), label '" + tabLabel() + "'",
                        run->lines);
    if (index + 1 < kLanguages.size()) {
        showLanguage(context, kLanguages[index + 1]);
        context.runAfter(std::string("mac-vartext-") + kLanguages[index + 1], kStep,
                         [&context, run, index] { languageStep(context, run, index + 1); });
        return;
    }
    showLanguage(context, run->language);
    // Has to come after showLanguage, which has just selected the Variable Text tab.
    context.app().workspace().setTopTab(run->topTab);
    context.writeReport(*run->lines, "Variable Text tab", "vartext-test.txt");
}

}  // namespace

void varTextSelfTest(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    if (ws.store() == nullptr) {
        return;
    }
    auto run = std::make_shared<VarTextRun>();
    // Language and tab are read before the first showLanguage call, which overwrites both.
    run->language = context.store().state().settings.language;
    run->topTab = ws.topTab();
    // Tested in the user's own language, before the first switch. A label equal to its key counts
    // as untranslated.
    recordSelfTestCheck(tabLabel() != "varText",
                        "Variable Text label is a translated string, not a raw key", run->lines);
    showLanguage(context, kLanguages[0]);
    context.runAfter(std::string("mac-vartext-") + kLanguages[0], kStep,
                     [&context, run] { languageStep(context, run, 0); });
}

}  // namespace pelkor
