// pointer_self_test.h - The start and the end that the self-tests driving the canvas pointer
// share.
#pragma once

#include <optional>
#include <string_view>

#include "geometry/shapes/point.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"

namespace pelkor {

class SelfTestContext;

// Pins the pointer's modifiers to none held, takes the workspace snapshot and zooms on the
// design point. None without a store; the modifiers follow the keyboard again then.
std::optional<SelfTestWorkspaceSnapshot> beginPointerSelfTest(const SelfTestContext& context,
                                                              Point centre, double zoom);
// The tool left when asked, the workspace handed back, the modifiers released, the report.
void finishPointerSelfTest(const SelfTestContext& context,
                           const SelfTestWorkspaceSnapshot& snapshot, const CheckLines& lines,
                           bool exitTool, std::string_view name, std::string_view fileName);

}  // namespace pelkor
