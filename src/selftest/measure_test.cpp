// measure_test.cpp - The Measure tool on the open workspace: the window opening and closing,
// the totals and rows of eight shapes, hovered and clicked segments, inches and the row labels
// in five languages; "mac-measure2", then "measure-selftest.txt".
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/text/text_measure.h"
#include "i18n/mac_i18n.h"
#include "library/element_builders.h"
#include "platform/ids.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// Drives the Measure window through selection, tool and pointer, and compares its numbers and
// texts with values worked out beforehand. The fixtures are built once; MeasureRun loads some of
// them, selects them and opens the window, and the check functions read totals and rows back into
// one shared list of lines. Order matters, since a step starts from the window the previous one
// left. The open workspace is kept in a snapshot first and put back in the last callback, before
// the report is written.
struct Fixtures {
    DesignElement rect;
    DesignElement rotated;
    DesignElement polyline;
    DesignElement ellipse;
    DesignElement circle;
    DesignElement text;
    DesignElement holed;
    DesignElement negative;
};

// The new id lets the selection tell the elements apart; a size of 0 × 0 serves shapes whose box
// is fitted later from their points.
DesignElement shape(std::string_view type, double x, double y, double w, double h,
                    double rotation = 0) {
    DesignElement e = shapeElement(type, x, y, w, h, "cut");
    e.id = makeId("el");
    e.rotation = rotation;
    return e;
}

// The four empty values are the node's curve handles, so outlines built from these nodes have
// straight edges.
PointF at(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

Fixtures fixtures() {
    Fixtures f;
    f.rect = shape("rect", 20, 30, 100, 72);
    f.rotated = shape("rect", 60, 60, 100, 72, 30);
    f.polyline = shape("rect", 0, 0, 0, 0);
    f.polyline.type = "polyline";
    f.polyline.points = std::vector{at(10, 10), at(40, 10), at(40, 50)};
    refitIfPathLike(f.polyline);
    f.ellipse = shape("ellipse", 100, 40, 60, 40, 20);
    f.circle = shape("ellipse", 10, 10, 50, 50);
    DesignElement text = textElement("O", 30, 30, 0, 0, 20, "sans", false, "engrave");
    text.id = makeId("el");
    // The text starts without a size; the measured width and height are taken over, while x and y
    // stay at 30, 30.
    const DesignElement fitted = Gcode::textBoxOrigin(text);
    text.w = fitted.w;
    text.h = fitted.h;
    f.text = text;
    f.holed = shape("rect", 0, 0, 0, 0);
    f.holed.type = "path";
    f.holed.paths =
        std::vector<std::vector<PointF>>{{at(0, 0), at(40, 0), at(40, 40), at(0, 40)},
                                         {at(10, 10), at(30, 10), at(30, 30), at(10, 30)}};
    VectorOps::refitBounds(f.holed);
    f.negative = shape("rect", -50, -20, 30, 10);
    return f;
}

bool near(double a, double b, double tolerance = 1e-6) {
    return std::abs(a - b) <= tolerance;
}

// Values the format does not use are ignored, which is why b and c can default to 0; text beyond
// 159 characters is cut off.
std::string printed(const char* format, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The steps share the workspace, the pointer and the measure of the running application.
class MeasureRun {
  public:
    explicit MeasureRun(PELKORApp& app)
        : ws_(app.workspace()),
          pointer_(app.pointer()),
          measure_(app.measure()),
          tools_(app.tools()) {}

    // The elements become the project, all selected, and Measure opens on them.
    void measure(const std::vector<DesignElement>& elements) {
        // Needed before activating: choosing Measure while its window is open closes it, so a
        // second measure() in a row would otherwise end without a window.
        measure_.reset();
        ws_.setTool("select");
        loadElementsForSelfTest(ws_, &pointer_, elements);
        IdSet ids;
        for (const DesignElement& e : elements) {
            ids.insert(e.id);
        }
        // The selection must be in place before the tool is activated, because Measure stays
        // closed with nothing selected.
        ws_.setSel(std::move(ids));
        activateDesktopTool(ws_, "measure");
    }
    void hover(Point mm) { pointer_.hover(ws_.toView(mm)); }
    void click(Point mm) { pointer_.simulateClick(ws_.toView(mm)); }

    MeasureTotals t() const { return measure_.totals(); }
    // Indices the checks rely on: 0 nodes, 3 perimeter, 4 width, 5 height, 6 closed or open, 7
    // area. Reordering the rows breaks them.
    std::string r(std::size_t i) const { return measure_.shapeInfoRows().at(i).value; }
    // For the current segment: 0 length, 1 and 2 its ends, 4 angle, 5 arc radius, 6 arc centre.
    std::string s(std::size_t i) const { return measure_.segmentInfoRows().at(i).value; }
    std::string rLabel(std::size_t i) const { return measure_.shapeInfoRows().at(i).label; }
    std::string sLabel(std::size_t i) const { return measure_.segmentInfoRows().at(i).label; }

    MacWS& ws_;
    MacPointer& pointer_;
    MacMeasure& measure_;
    MacTools& tools_;
};

void checkRectangle(MeasureRun& m, const DesignElement& rect, const CheckLines& lines) {
    m.measure({rect});
    recordSelfTestCheck(m.measure_.isOpen() && m.ws_.tool() == "select",
                        "selection + Measure opens the window", lines);
    MeasureTotals t = m.t();
    recordSelfTestCheck(t.nodes == 4 && t.lines == 4 && t.curves == 0,
                        "rect: 4 nodes, 4 lines, 0 curves", lines);
    recordSelfTestCheck(
        near(t.perimeter, 344) && near(t.area, 7200) && near(t.width, 100) && near(t.height, 72),
        "rect: perimeter 344, area 7200, 100 × 72", lines);
    recordSelfTestCheck(m.r(3) == "344.00 mm" && m.r(4) == "100.00 mm" && m.r(5) == "72.00 mm" &&
                            m.r(7) == "7,200.00 mm^2",
                        "rows: " + m.r(3) + " | " + m.r(4) + " | " + m.r(5) + " | " + m.r(7),
                        lines);
    recordSelfTestCheck(m.r(6) == macText("已关闭", "Closed"), "closed: " + m.r(6), lines);
    recordSelfTestCheck(
        !m.s(0).empty() && m.s(5).empty() && m.s(6).empty(),
        "default first segment, no arc for a line: " + m.s(0) + " " + m.s(1) + "→" + m.s(2), lines);

    // The middle of the top edge, at y = 30 + 72 = 102. The direction of travel is left open, so
    // 0° and 180° both pass.
    m.hover({70, 102});
    recordSelfTestCheck(
        m.s(0) == "100.00 mm" && m.s(1).ends_with("102.00y") && m.s(2).ends_with("102.00y") &&
            (m.s(4) == "180.0°" || m.s(4) == "0.0°"),
        "hover top edge: " + m.s(0) + " " + m.s(1) + " → " + m.s(2) + " " + m.s(3) + " " + m.s(4),
        lines);

    // Copied before the click, so that the comparison below catches a click that moves or alters
    // an element.
    const std::vector<DesignElement> before = m.ws_.project()->elements;
    m.click({20, 66});
    recordSelfTestCheck(m.s(0) == "72.00 mm" && (m.s(4) == "90.0°" || m.s(4) == "-90.0°") &&
                            m.s(1).starts_with("20.00x"),
                        "click left edge: " + m.s(0) + " " + m.s(4), lines);
    recordSelfTestCheck(m.ws_.project()->elements == before && m.ws_.sel() == IdSet{rect.id} &&
                            m.ws_.undoStack().empty(),
                        "clicking a segment changes nothing else", lines);

    m.measure_.setInch(true);
    // 344 / 25.4 = 13.543, 7200 / 645.16 = 11.160 and 72 / 25.4 = 2.835; the last is still the
    // left edge clicked above.
    recordSelfTestCheck(m.r(3) == "13.543 in" && m.r(7) == "11.160 in^2" && m.s(0) == "2.835 in",
                        "inch: " + m.r(3) + " | " + m.r(7) + " | " + m.s(0), lines);
    m.measure_.setInch(false);
    recordSelfTestCheck(m.r(3) == "344.00 mm", "back to mm", lines);
}

void checkShapes(MeasureRun& m, const Fixtures& f, const CheckLines& lines) {
    m.measure({f.rotated});
    MeasureTotals t = m.t();
    recordSelfTestCheck(t.nodes == 4 && near(t.perimeter, 344) && near(t.area, 7200),
                        "rotated rect: perimeter 344, area 7200", lines);
    // Width is 100·cos 30° + 72·sin 30° = 86.60 + 36, height 100·sin 30° + 72·cos 30° = 50 +
    // 62.35.
    recordSelfTestCheck(near(t.width, 122.60254037844388) && near(t.height, 112.35382907247958),
                        printed("rotated rect bounds %.2f × %.2f", t.width, t.height), lines);

    m.measure({f.polyline});
    t = m.t();
    // 30 + 40 = 70: the gap from the last node back to the first is not counted, and an open shape
    // has an empty area row.
    recordSelfTestCheck(t.nodes == 3 && t.lines == 2 && near(t.perimeter, 70) &&
                            m.r(6) == macText("已打开", "Open") && m.r(7).empty(),
                        "open polyline: 3 nodes, 2 lines, 70 mm, Open, no area", lines);

    m.measure({f.ellipse});
    t = m.t();
    const double a = 30;
    // Ramanujan's approximation for half axes 30 and 20: π · (150 − √(110 · 90)) ≈ 158.65.
    const double b = 20;
    const double ramanujan =
        std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    recordSelfTestCheck(t.nodes == 4 && t.curves == 4 && t.lines == 0, "ellipse: 4 nodes, 4 curves",
                        lines);
    // The area must match within 1e-6, the perimeter within 0.1 %, about 0.16 mm, as the reference
    // is itself approximate. Turning the ellipse by 20° changes neither.
    recordSelfTestCheck(
        near(t.area, std::numbers::pi * a * b) && near(t.perimeter, ramanujan, ramanujan * 0.001),
        printed("ellipse area %.2f = πab, perimeter %.2f ≈ %.2f", t.area, t.perimeter, ramanujan),
        lines);
    recordSelfTestCheck(m.s(5).empty(), "ellipse quarter: no single arc radius", lines);

    m.measure({f.circle});
    recordSelfTestCheck(m.s(5) == "25.00 mm" && m.s(6) == "35.00x, 35.00y",
                        "circle arc: radius " + m.s(5) + ", centre " + m.s(6), lines);

    m.measure({f.text});
    t = m.t();
    // The outline of a letter depends on the font, so lower limits are tested instead of exact
    // counts.
    recordSelfTestCheck(t.area > 0 && t.nodes >= 1 && t.curves >= 1,
                        "text 'O': " + std::to_string(t.nodes) + " nodes, " +
                            std::to_string(t.lines) + " lines, " + std::to_string(t.curves) +
                            " curves, area " + m.r(7),
                        lines);

    m.measure({f.holed});
    t = m.t();
    // 40 · 40 − 20 · 20 = 1200: the inner contour is taken off the area, while its four nodes are
    // counted.
    recordSelfTestCheck(t.nodes == 8 && near(t.area, 1200), "path with a hole: area 1200", lines);

    m.measure({f.rect, f.polyline});
    t = m.t();
    // 344 + 70 = 414, and the open polyline adds no area. Together the boxes span x 10 to 120 and
    // y 10 to 102.
    recordSelfTestCheck(t.nodes == 7 && t.lines == 6 && near(t.perimeter, 414) &&
                            near(t.area, 7200) && near(t.width, 110) && near(t.height, 92),
                        "rect + polyline: totals + combined bounds", lines);
    // One shape is closed and one open; looking for the digit 1 avoids depending on the wording of
    // the row.
    recordSelfTestCheck(m.r(6).find('1') != std::string::npos, "mixed closed/open: " + m.r(6),
                        lines);

    m.measure({f.negative});
    // The left edge is at -50, but which end of the default segment touches it is left open.
    recordSelfTestCheck(m.s(1).starts_with("-50.00x") || m.s(2).starts_with("-50.00x"),
                        "negative coordinates: " + m.s(1) + " → " + m.s(2), lines);
}

void checkLanguages(MeasureRun& m, AppStore& store, const CheckLines& lines) {
    const std::string saved = store.state().settings.language;
    const std::pair<const char*, const char*> expected[] = {{"zh", "节点："},
                                                            {"de", "Knoten:"},
                                                            {"ja", "ノード："},
                                                            {"zh-Hant", "節點："},
                                                            {"en", "Nodes:"}};
    for (const auto& [code, label] : expected) {
        // The window stays open on the last shape; the rows are asked for again after the edit, so
        // their labels must follow the setting.
        store.edit([&](AppState& s) { s.settings.language = code; });
        recordSelfTestCheck(
            m.rLabel(0) == label,
            std::string(code) + ": " + m.rLabel(0) + " " + m.rLabel(6) + " " + m.sLabel(0), lines);
    }
    store.edit([&](AppState& s) { s.settings.language = saved; });
}

}  // namespace

void measureSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    if (ws.store() == nullptr) {
        return;
    }
    AppStore& store = *ws.store();
    app.pointer().setTestModifiers(MacPointer::Modifiers{});
    // Must come before the first measure(), which replaces the project.
    const std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    if (!snapshot) {
        return;
    }
    zoomAndCenterForSelfTest(ws, 110, 80, 3);
    const CheckLines lines = newCheckLines();
    MeasureRun m(app);
    const Fixtures f = fixtures();

    m.measure_.reset();
    ws.setSel({});
    activateDesktopTool(ws, "measure");
    recordSelfTestCheck(!m.measure_.isOpen(), "no selection: window stays closed (prompt)", lines);

    checkRectangle(m, f.rect, lines);
    checkShapes(m, f, lines);
    checkLanguages(m, store, lines);

    m.tools_.exitTool();
    recordSelfTestCheck(!m.measure_.isOpen() && ws.tool() == "select", "Esc closes the window",
                        lines);
    m.measure({f.rect});
    activateDesktopTool(ws, "measure");
    recordSelfTestCheck(!m.measure_.isOpen(), "Measure again closes it", lines);

    // Opened once more for the picture, since the check above has just closed it.
    m.measure({f.rect});
    // The prompt of the first step would still cover the card's title.
    store.setFlash(std::nullopt);
    // (70, 66) is the centre of the rectangle: 20 + 50 and 30 + 36.
    zoomAndCenterForSelfTest(ws, 70, 66, 4);
    m.hover({70, 102});
    app.pointer().setTestModifiers(std::nullopt);
    // Runs after this function has returned, so it holds its own copies of the snapshot and of
    // `lines`; `app` and the context are references and must still exist then.
    context.runAfter("mac-measure2", Millis(1200), [&context, &app, snapshot = *snapshot, lines] {
        app.measure().reset();
        resetWorkspaceForSelfTest(app.workspace(), snapshot);
        context.writeReport(*lines, "measure", "measure-selftest.txt");
    });
}

}  // namespace pelkor
