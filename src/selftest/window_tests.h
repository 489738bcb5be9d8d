// window_tests.h - The self-tests that drive the workspace window over time and end with a
// screenshot.
#pragma once

namespace pelkor {

class SelfTestContext;

// The out-of-bounds notice: shapes outside the work area reach the floating notice (not the
// banner or the start confirmation), the device switch turns it off, a clamped jog raises it,
// a second warning replaces it and restarts its time; "mac-oob-toast", then
// "oob-toast-test.txt".
void oobToastSelfTest(const SelfTestContext& context);
// The two settings dialogs in every tab, language and height, hosted in the main window and
// then in their own windows: footers in place, tabs that fit, one window per kind, titles in
// the language, closing; "mac-device-gcode" and "mac-device-gcode-de-min" on the way, then
// "dialog-fit-test.txt".
void dialogFitSelfTest(const SelfTestContext& context);
// The preferences stored, read back, applied and acting on the workspace (16 checks), then the
// five tabs of the Settings dialog, "mac-settings-1" to "-5"; "settings-test.txt".
void settingsSelfTest(const SelfTestContext& context);
// The dock's Variable Text tab with a translated label, shown in Chinese, English and German
// ("mac-vartext-zh", "-en", "-de") with the tab strip's layout; "vartext-test.txt".
void varTextSelfTest(const SelfTestContext& context);
// The device profile of the current model: defaults, the dialog's OK, and its effect on the
// program, the framing outline, jogs, the start confirmation and the estimate (21 checks), then
// the four tabs of the Device settings dialog, "mac-device-1" to "-4";
// "device-settings-test.txt".
void deviceSettingsSelfTest(const SelfTestContext& context);
// The project file: a project with every kind of element written and read back, the document
// workflow (link, recent files, edited marker, Save, Save As, the save-changes question),
// older and newer files, errors, the recent list and the question in other languages (45
// checks); "file-selftest.txt".
void fileSelfTest(const SelfTestContext& context);
// Eight handle hover hints of a rectangle, upright and turned 30°, on one sheet,
// "hover-shot.png"; then the exit rule.
void hoverShot(const SelfTestContext& context);
// The transform frame of a rectangle at zoom 4 over a light grid, "handles-shot.png"; then the
// exit rule.
void handleShot(const SelfTestContext& context);
// Six ruler checks on standard output, then the canvas panned into negative coordinates with
// the cursor readout, "ruler-shot.png"; then the exit rule.
void rulerSelfTest(const SelfTestContext& context);
// The Measure tool: opening and closing, the totals and rows of eight shapes, hovered and clicked
// segments, inches and the row labels in five languages; "mac-measure2", then
// "measure-selftest.txt".
void measureSelfTest(const SelfTestContext& context);
// Letter and line spacing, alignment, distortion, welding and the serial mode of a text, and
// the edit bar's layout in the window; "mac-editbar", then the bar alone at 1200 and 1800 pt in
// Chinese, English and German ("mac-editbar2-<width>-<code>"); "editbar-selftest.txt".
void editBarSelfTest(const SelfTestContext& context);
// Move to edge, pack, align and the rotation lock with their options (21 checks);
// "mac-edge2", "mac-edge2-options", then "edge-selftest.txt".
void edgeSelfTest(const SelfTestContext& context);
// Node editing: a rectangle's nodes dragged, clicked, inserted and deleted, a rotated ellipse
// entered by double click, the node tool's hit test and the node counts of other shapes (29
// checks); "mac-nodes", then "node-selftest.txt".
void nodeSelfTest(const SelfTestContext& context);
// Edit Nodes with its toolbar: selection by click and marquee, node and handle drags, the
// nudge, B and Delete, the ten node commands, then an ellipse's Bézier nodes, an exact split,
// the G-code of a curve and SVG path data (38 checks); "mac-nodes2", then "node2-selftest.txt".
void node2SelfTest(const SelfTestContext& context);
// The Trim tool: the hovered piece between crossings, a click, a drag, a shape without
// crossings, the hover time over 180 shapes and Esc (15 checks); "mac-trim", then
// "trim-selftest.txt".
void trimSelfTest(const SelfTestContext& context);
// Holding tabs with the Tabs tool, Add Tabs, their gaps in the G-code, the layer's switches,
// scaling, the project file and a curve (21 checks); "mac-tabs", then "tabs-selftest.txt".
void tabsSelfTest(const SelfTestContext& context);
// Each page of the laser tool sheet, "mac-lt-mattest" to "mac-lt-rotary", then the canvas with
// a material test, "mac-lt-canvas"; then the exit rule.
void laserToolsShot(const SelfTestContext& context);
// Booleans, weld, offsets, a circular array and its group, trim, node editing, a serial text, the
// program and the JSON on a project "Tools demo" that stays open (20 checks); "tools-demo.txt",
// then a window snapshot 2.5 s later. It never ends the process.
void toolsDemoSelfTest(const SelfTestContext& context);

}  // namespace pelkor
