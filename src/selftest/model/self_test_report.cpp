// self_test_report.cpp - The reports of the built-in self-tests: check lines, summary, exit rule.
#include "selftest/model/self_test_report.h"

#include <algorithm>

#include "gcode/check/check_lines.h"
#include "selftest/model/check_format.h"

namespace pelkor {

CheckLines newCheckLines() {
    return std::make_shared<std::vector<std::string>>();
}

void recordSelfTestCheck(bool passed, std::string_view text, const CheckLines& lines) {
    appendCheckLine(passed, text, *lines);
}

std::size_t passedCount(std::span<const std::string> lines) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.starts_with("PASS"); }));
}

std::string joinCheckLines(std::span<const std::string> lines) {
    return joinTexts(lines, "\n");
}

namespace {

std::string withSummary(std::span<const std::string> lines, std::string_view tail) {
    std::string report = joinCheckLines(lines);
    report += '\n';
    report += std::to_string(passedCount(lines));
    report += '/';
    report += std::to_string(lines.size());
    report += tail;
    report += '\n';
    return report;
}

}  // namespace

std::string selfTestReport(std::span<const std::string> lines, std::string_view name) {
    return withSummary(lines, " " + std::string(name) + " checks passed");
}

std::string geometryReport(std::span<const std::string> lines) {
    return withSummary(lines, " passed");
}

bool hasLaunchArgument(std::span<const std::string> arguments, std::string_view argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

}  // namespace pelkor
