// pointer_self_test.cpp - The start and the end that the self-tests driving the canvas pointer
// share.
#include "selftest/pointer_self_test.h"

#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/shell/pelkor_app.h"
#include "selftest/self_test_context.h"

namespace pelkor {

// On the one failing path the modifiers are released before returning, so a caller that gets
// nothing has nothing to undo and no snapshot to hand to finishPointerSelfTest.
std::optional<SelfTestWorkspaceSnapshot> beginPointerSelfTest(const SelfTestContext& context,
                                                              Point centre, double zoom) {
    PELKORApp& app = context.app();
    app.pointer().setTestModifiers(MacPointer::Modifiers{});
    std::optional<SelfTestWorkspaceSnapshot> snapshot =
        snapshotWorkspaceForSelfTest(app.workspace());
    if (!snapshot) {
        app.pointer().setTestModifiers(std::nullopt);
        return std::nullopt;
    }
    // Comes after the snapshot, which therefore holds the workspace as it was before the test
    // moved the view.
    zoomAndCenterForSelfTest(app.workspace(), centre.x, centre.y, zoom);
    return snapshot;
}

void finishPointerSelfTest(const SelfTestContext& context,
                           const SelfTestWorkspaceSnapshot& snapshot, const CheckLines& lines,
                           bool exitTool, std::string_view name, std::string_view fileName) {
    PELKORApp& app = context.app();
    if (exitTool) {
        // Left before the reset, while the test's own design is still loaded, so leaving the tool
        // cannot act on the restored one.
        app.tools().exitTool();
    }
    resetWorkspaceForSelfTest(app.workspace(), snapshot);
    app.pointer().setTestModifiers(std::nullopt);
    // Last, because it saves the state and may queue the end of the process.
    context.writeReport(*lines, name, fileName);
}

}  // namespace pelkor
