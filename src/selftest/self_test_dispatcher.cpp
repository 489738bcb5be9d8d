// self_test_dispatcher.cpp - Starts the self-tests a launch asks for, once.
#include "selftest/self_test_dispatcher.h"

#include <functional>
#include <map>
#include <string_view>

#include "selftest/language_shots.h"
#include "selftest/model/self_test_plan.h"
#include "selftest/self_test_context.h"
#include "selftest/window_free_tests.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

using Test = std::function<void(const SelfTestContext&, const std::string& value)>;

// The operation of each argument of the plan's table.
const std::map<std::string_view, Test>& tests() {
    // Built on the first call and kept for the life of the process, so the iterators and functions
    // taken from it stay valid. Each entry receives the value given with its argument, but only
    // the kI18nShotArgument entry uses it, as a code. The order here has no effect on the order of
    // running, which follows from the plan's delays. A new argument needs an entry here as well as
    // in the plan.
    static const std::map<std::string_view, Test> table = {
        {"-PELKORDialogFitTest", [](const SelfTestContext& c, auto&) { dialogFitSelfTest(c); }},
        {"-PELKOROOBToastTest", [](const SelfTestContext& c, auto&) { oobToastSelfTest(c); }},
        {"-PELKORStartFromTest", [](const SelfTestContext& c, auto&) { startFromSelfTest(c); }},
        {"-PELKORI18nTest", [](const SelfTestContext& c, auto&) { i18nSelfTest(c); }},
        {kI18nShotArgument, [](const SelfTestContext& c, auto& code) { i18nShot(c, code); }},
        {"-PELKORLaserToolsTest", [](const SelfTestContext& c, auto&) { laserToolsSelfTest(c); }},
        {"-PELKORShearTest", [](const SelfTestContext& c, auto&) { shearSelfTest(c); }},
        {"-PELKORSettingsTest", [](const SelfTestContext& c, auto&) { settingsSelfTest(c); }},
        {"-PELKORVarTextTest", [](const SelfTestContext& c, auto&) { varTextSelfTest(c); }},
        {"-PELKORDeviceSettingsTest",
         [](const SelfTestContext& c, auto&) { deviceSettingsSelfTest(c); }},
        {"-PELKORHoverShot", [](const SelfTestContext& c, auto&) { hoverShot(c); }},
        {"-PELKORHandleShot", [](const SelfTestContext& c, auto&) { handleShot(c); }},
        {"-PELKORRulerShot", [](const SelfTestContext& c, auto&) { rulerSelfTest(c); }},
        {"-PELKORTextTest", [](const SelfTestContext& c, auto&) { textSelfTest(c); }},
        {"-PELKORResizeTest", [](const SelfTestContext& c, auto&) { resizeSelfTest(c); }},
        {"-PELKORFileTest", [](const SelfTestContext& c, auto&) { fileSelfTest(c); }},
        {"-PELKORMeasureTest", [](const SelfTestContext& c, auto&) { measureSelfTest(c); }},
        {"-PELKOREditBarTest", [](const SelfTestContext& c, auto&) { editBarSelfTest(c); }},
        {"-PELKOREdgeTest", [](const SelfTestContext& c, auto&) { edgeSelfTest(c); }},
        {"-PELKORNodeTest", [](const SelfTestContext& c, auto&) { nodeSelfTest(c); }},
        {"-PELKORNode2Test", [](const SelfTestContext& c, auto&) { node2SelfTest(c); }},
        {"-PELKORTrimTest", [](const SelfTestContext& c, auto&) { trimSelfTest(c); }},
        {"-PELKORTabsTest", [](const SelfTestContext& c, auto&) { tabsSelfTest(c); }},
        {"-PELKORLaserToolsShot", [](const SelfTestContext& c, auto&) { laserToolsShot(c); }},
        {"-PELKORToolsDemo", [](const SelfTestContext& c, auto&) { toolsDemoSelfTest(c); }},
    };
    return table;
}

}  // namespace

void SelfTestDispatcher::dispatch() {
    if (dispatched_) {
        return;
    }
    // Set before any work is started, so a further call made while the tests below are being
    // scheduled returns at once.
    dispatched_ = true;
    // Taken as a local reference so that the lambdas below capture the context itself and not this
    // dispatcher. Pending tests then depend only on the context's lifetime.
    const SelfTestContext& context = context_;
    // Each timer starts in this loop, so a delay counts from the dispatch and not from the end of
    // the test before it. Two entries with delays of 1 s and 3 s start 2 s apart, however long the
    // first one runs.
    for (const PlannedSelfTest& planned : planSelfTests(context.arguments())) {
        // A planned argument without an operation in the table is passed over, and the remaining
        // ones are still scheduled.
        const auto test = tests().find(planned.argument);
        if (test == tests().end()) {
            continue;
        }
        // The function and the value are copied into the lambda, because the plan is a temporary
        // that is gone when the loop ends, before the timers fire.
        context.after(planned.delay, [&context, run = test->second, value = planned.value] {
            run(context, value);
        });
    }
    if (context.has(kMainShotArgument)) {
        startMainShot(context);
    }
    if (context.has(kGeoTestArgument)) {
        // Called directly and not through a timer, so its work is done inside this dispatch.
        geometrySelfTest(context);
    }
}

}  // namespace pelkor
