// tools_demo.cpp - The tools demo in the running application; it leaves its project on the
// canvas and never ends the process.
#include "desktop/shell/pelkor_app.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/tools_demo_checks.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"
#include "selftest/window_tests.h"

namespace pelkor {

void toolsDemoSelfTest(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    const std::optional<std::vector<std::string>> lines =
        toolsDemoCheckLines(ws, context.app().tools());
    if (!lines) {
        return;
    }
    ws.fitToBed();
    context.app().menu().showRightPanel("vartext");
    // The window needs its layout and a paint before the finished demo is worth a picture.
    context.after(Millis(2500), [&context] { takeWindowSnapshot(context); });
    context.printAndWrite(selfTestReport(*lines, "demo"), "tools-demo.txt");
}

}  // namespace pelkor
