// self_test_report.h - The reports of the built-in self-tests: check lines, summary, exit rule.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// The check lines of a test whose steps run at different times: every delayed step holds the
// same list and appends to it.
using CheckLines = std::shared_ptr<std::vector<std::string>>;
CheckLines newCheckLines();
// appendCheckLine on the shared list.
void recordSelfTestCheck(bool passed, std::string_view text, const CheckLines& lines);

// The lines that begin with "PASS" (a bare prefix test: other lines count in the total only).
std::size_t passedCount(std::span<const std::string> lines);
// The lines joined with a line feed between neighbours, none after the last.
std::string joinCheckLines(std::span<const std::string> lines);
// The lines, a line feed, "passed/total <name> checks passed" and a line feed; an empty list
// gives "\n0/0 <name> checks passed\n".
std::string selfTestReport(std::span<const std::string> lines, std::string_view name);
// The geometry test's report, whose summary names no test: "passed/total passed".
std::string geometryReport(std::span<const std::string> lines);

// Whether one of the launch arguments is exactly `argument`; a longer text holding it is not.
bool hasLaunchArgument(std::span<const std::string> arguments, std::string_view argument);
// The switch that ends the process after a test's report.
inline constexpr std::string_view kExitAfterTest = "-exitAfterTest";
// The switch that also prints each screenshot as base64 on standard output.
inline constexpr std::string_view kShotStdout = "-PELKORShotStdout";

}  // namespace pelkor
