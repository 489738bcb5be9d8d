// self_test_plan.cpp - Which self-tests a launch asks for, and when each of them runs.
#include "selftest/model/self_test_plan.h"

#include <algorithm>
#include <array>

#include "selftest/model/self_test_report.h"

namespace pelkor {

namespace {

constexpr std::array kTable = {
    SelfTestRow{"-PELKORDialogFitTest", Millis(1500)},
    SelfTestRow{"-PELKOROOBToastTest", Millis(1500)},
    SelfTestRow{"-PELKORStartFromTest", Millis(1500)},
    SelfTestRow{"-PELKORI18nTest", Millis(1000)},
    SelfTestRow{kI18nShotArgument, Millis(1000)},
    SelfTestRow{"-PELKORLaserToolsTest", Millis(1500)},
    SelfTestRow{"-PELKORShearTest", Millis(1500)},
    SelfTestRow{"-PELKORSettingsTest", Millis(1500)},
    SelfTestRow{"-PELKORVarTextTest", Millis(1500)},
    SelfTestRow{"-PELKORDeviceSettingsTest", Millis(1500)},
    SelfTestRow{"-PELKORHoverShot", Millis(1500)},
    SelfTestRow{"-PELKORHandleShot", Millis(1500)},
    SelfTestRow{"-PELKORRulerShot", Millis(1500)},
    SelfTestRow{"-PELKORTextTest", Millis(1500)},
    SelfTestRow{"-PELKORResizeTest", Millis(1500)},
    SelfTestRow{"-PELKORFileTest", Millis(1500)},
    SelfTestRow{"-PELKORMeasureTest", Millis(1500)},
    SelfTestRow{"-PELKOREditBarTest", Millis(1500)},
    SelfTestRow{"-PELKOREdgeTest", Millis(1500)},
    SelfTestRow{"-PELKORNodeTest", Millis(1500)},
    SelfTestRow{"-PELKORNode2Test", Millis(1500)},
    SelfTestRow{"-PELKORTrimTest", Millis(1500)},
    SelfTestRow{"-PELKORTabsTest", Millis(1500)},
    SelfTestRow{"-PELKORLaserToolsShot", Millis(2000)},
    SelfTestRow{"-PELKORToolsDemo", Millis(1500)},
};

}  // namespace

std::span<const SelfTestRow> selfTestTable() {
    return kTable;
}

std::optional<std::string> argumentAfter(std::span<const std::string> arguments,
                                         std::string_view key) {
    auto at = std::find(arguments.begin(), arguments.end(), key);
    if (at == arguments.end() || std::next(at) == arguments.end()) {
        return std::nullopt;
    }
    return *std::next(at);
}

std::vector<PlannedSelfTest> planSelfTests(std::span<const std::string> arguments) {
    std::vector<PlannedSelfTest> planned;
    for (const SelfTestRow& row : kTable) {
        if (row.argument == kI18nShotArgument) {
            if (auto code = argumentAfter(arguments, row.argument)) {
                planned.push_back({std::string(row.argument), row.delay, *code});
            }
        } else if (hasLaunchArgument(arguments, row.argument)) {
            planned.push_back({std::string(row.argument), row.delay, {}});
        }
    }
    std::stable_sort(
        planned.begin(), planned.end(),
        [](const PlannedSelfTest& a, const PlannedSelfTest& b) { return a.delay < b.delay; });
    return planned;
}

bool isSelfTestLaunch(std::span<const std::string> arguments) {
    if (hasLaunchArgument(arguments, kGeoTestArgument) ||
        hasLaunchArgument(arguments, kMainShotArgument)) {
        return true;
    }
    return std::any_of(kTable.begin(), kTable.end(), [&](const SelfTestRow& row) {
        return hasLaunchArgument(arguments, row.argument);
    });
}

}  // namespace pelkor
