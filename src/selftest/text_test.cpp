// text_test.cpp - The text tool self-test in the running application.
#include "desktop/shell/pelkor_app.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/text_tool_checks.h"
#include "selftest/self_test_context.h"
#include "selftest/window_free_tests.h"

namespace pelkor {

// The check function runs on the live application's workspace with a pinned set of test fonts.
// When it returns no value, neither the report nor the exit rule follows, so the process simply
// carries on.
void textSelfTest(const SelfTestContext& context) {
    const std::optional<std::vector<std::string>> lines =
        textToolCheckLines(context.app().workspace(), pinnedTextTestFonts());
    if (!lines) {
        return;
    }
    context.printAndWrite(selfTestReport(*lines, "text"), "text-selftest.txt");
    context.exitRule();
}

}  // namespace pelkor
