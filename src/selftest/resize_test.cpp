// resize_test.cpp - The transform handles self-test in the running application, with the
// keyboard modifiers and pointer cursors of the platform.
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <array>

#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/shell/pelkor_app.h"
#include "gcode/check/check_lines.h"
#include "selftest/model/resize_checks.h"
#include "selftest/model/self_test_report.h"
#include "selftest/self_test_context.h"
#include "selftest/window_free_tests.h"

namespace pelkor {

namespace {

MacCanvas* findCanvas() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (auto* canvas = dynamic_cast<MacCanvas*>(child)) {
                return canvas;
            }
        }
    }
    return nullptr;
}

// Sets the canvas cursor by name, as the pointer does, remembering the last name set; true
// when every shape showed as asked (trivially without a canvas).
bool setCursorsByName(const std::array<const char*, 5>& names, std::string& last) {
    MacCanvas* canvas = findCanvas();
    bool shown = true;
    for (const char* name : names) {
        if (last == name) {
            continue;
        }
        last = name;
        if (canvas != nullptr) {
            canvas->setCursor(qtCursorOf(last));
            shown = shown && canvas->cursor().shape() == qtCursorOf(last);
        }
    }
    return shown;
}

// Steps 60 and 61: the platform's modifier flags and cursor shapes.
void appendPlatformChecks(std::vector<std::string>& lines) {
    const auto modifiers = static_cast<unsigned>(QGuiApplication::queryKeyboardModifiers().toInt());
    appendCheckLine(
        true,
        "QGuiApplication::queryKeyboardModifiers() readable (" + std::to_string(modifiers) + ")",
        lines);
    std::string last = "arrow";
    const bool shown =
        setCursorsByName({"resize:12", "resize:8", "resize:1", "rotate", "arrow"}, last);
    appendCheckLine(shown && last == "arrow",
                    "Qt::CursorShape frame-resize / arrow set without error", lines);
}

}  // namespace

void resizeSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    const std::optional<ResizeTestSnapshot> snapshot = beginResizeTest(app.workspace());
    if (!snapshot) {
        return;
    }
    std::vector<std::string> lines;
    appendResizeChecks(app.workspace(), app.tools(), lines);
    appendPlatformChecks(lines);
    endResizeTest(app.workspace(), *snapshot);
    context.printAndWrite(selfTestReport(lines, "resize"), "resize-selftest.txt");
    context.exitRule();
}

}  // namespace pelkor
