// self_test_plan.h - Which self-tests a launch asks for, and when each of them runs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/executor.h"

namespace pelkor {

// The arguments the self-test mode knows besides its table.
inline constexpr std::string_view kGeoTestArgument = "-PELKORGeoTest";
inline constexpr std::string_view kI18nShotArgument = "-PELKORI18nShot";
inline constexpr std::string_view kMainShotArgument = "-PELKORMainShot";
inline constexpr std::string_view kOutputDirArgument = "-PELKOROutputDir";

// One scheduled test of the table: its argument and its delay after the workspace appeared.
struct SelfTestRow {
    std::string_view argument;
    Millis delay;
};
// The table in the order the dispatcher examines it ("-PELKORI18nShot" among them).
std::span<const SelfTestRow> selfTestTable();

struct PlannedSelfTest {
    std::string argument;
    Millis delay{0};
    std::string value;  // the language code of "-PELKORI18nShot"; empty otherwise

    bool operator==(const PlannedSelfTest&) const = default;
};

// The tests the arguments ask for, each once, in the order they fall due (equal delays in
// table order). Only whole arguments count; "-PELKORI18nShot" takes the argument after its
// first occurrence, and nothing when it is the last argument.
std::vector<PlannedSelfTest> planSelfTests(std::span<const std::string> arguments);

// Whether the launch runs any self-test: an argument of the table, the geometry test or the
// main-window screenshots. Such a launch runs in a profile of its own.
bool isSelfTestLaunch(std::span<const std::string> arguments);

// The argument that follows the first occurrence of `key`, or none when it is missing or last.
std::optional<std::string> argumentAfter(std::span<const std::string> arguments,
                                         std::string_view key);

}  // namespace pelkor
