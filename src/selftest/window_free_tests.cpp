// window_free_tests.cpp - The self-tests that check the engine and the workspace state without
// looking at a window.
#include "selftest/window_free_tests.h"

#include <syslog.h>

#include "app/store/app_store.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/shell/pelkor_app.h"
#include "selftest/model/geometry_checks.h"
#include "selftest/model/i18n_checks.h"
#include "selftest/model/laser_tools_checks.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/start_from_checks.h"
#include "selftest/self_test_context.h"

namespace pelkor {

// The report is written whether or not the process ends. With the exit flag, the state is
// persisted before endProcess, since nothing after that call can be relied on to run.
void geometrySelfTest(const SelfTestContext& context) {
    const std::vector<std::string> lines = geometryCheckLines(context.store().keyValueStore());
    context.printAndWrite(geometryReport(lines), "geo-selftest.txt");
    if (context.has(kExitAfterTest)) {
        context.store().persist(true);
        context.endProcess(0);
    }
}

void i18nSelfTest(const SelfTestContext& context) {
    context.printAndWrite(selfTestReport(i18nCheckLines(), "i18n"), "i18n-selftest.txt");
    context.exitRule();
}

// The store, the current cut options and the window tabbing setting are read here and passed in,
// so the checks see the running application's values.
void laserToolsSelfTest(const SelfTestContext& context) {
    const std::vector<std::string> lines = laserToolsCheckLines(
        context.store().keyValueStore(), context.cutOrder().options(), readWindowTabbingAllowed());
    context.printLine(selfTestReport(lines, "laser tools"));
    if (context.has(kExitAfterTest)) {
        context.endProcess(0);
    }
}

// When the checks return no value, the function leaves before the exit is scheduled and the
// process keeps running.
void startFromSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    const std::optional<std::vector<std::string>> lines =
        startFromCheckLines(app.workspace(), app.move(), context.cutOrder().options());
    if (!lines) {
        return;
    }
    // The file is written first because the log entry below names the path this call returns.
    const std::filesystem::path file =
        context.writeOutput("startfrom-test.txt", joinCheckLines(*lines), true);
    syslog(LOG_NOTICE, "PELKOR StartFromTest → %s", file.c_str());
    for (const std::string& line : *lines) {
        // The line is passed as an argument and not as the format, so a percent sign in a check's
        // text is logged as it stands.
        syslog(LOG_NOTICE, "PELKOR StartFromTest %s", line.c_str());
    }
    // The exit is only scheduled here, so this function returns first; the context is captured by
    // reference and must still exist when the callback runs.
    context.after(Millis(300), [&context] { context.endProcess(0); });
}

}  // namespace pelkor
