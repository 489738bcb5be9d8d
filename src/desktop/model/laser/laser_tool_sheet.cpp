// laser_tool_sheet.cpp - The laser tool sheet's titles, buttons, lines and actions.
#include "desktop/model/laser/laser_tool_sheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "app/store/app_store.h"
#include "desktop/model/files/export_write.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/precision_settings.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/text/text_measure.h"
#include "i18n/mac_i18n.h"
#include "model/device/device_profile.h"
#include "model/text/number_text.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"
#include "platform/paths.h"

namespace pelkor {

namespace {

namespace fs = std::filesystem;

// An id picks one of five sheet kinds, and the kind decides the title, the buttons and which test
// design is generated. Add to Canvas takes that design, refits its boxes, appends it to the
// project and selects it. The focus test can instead become a G-code program adapted to the stored
// device profile, which is either saved on a worker or written to a temporary folder and imported.
// Print and cut and the rotary set-up edit the sheet's own points and settings, which reach the
// project or the store only through their own action.
constexpr double kMinDivisor = 0.0001;

// The types whose box prepareGeneratedElements recomputes with refitBounds. Text has its own
// refit, and a type in neither group keeps the box its generator gave it.
bool isPointBuilt(const std::string& type) {
    return type == "polyline" || type == "draw" || type == "barcode" || type == "path";
}

std::string addToCanvasText() {
    return macText("添加到画布", "Add to Canvas");
}

// A folder of its own for one send, so that the file keeps its plain name.
fs::path freshSendFolder() {
    const fs::path base = privateTempDir();
    // create_directory gives false without an error when the folder already exists, so a name
    // clash tries again with a new id, while a real failure throws at once. Eight clashes in a row
    // end in the throw below the loop.
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path folder = base / makeId("send");
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            return folder;
        }
        if (error) {
            throw Error(errc::kStorageFailed, "Cannot create " + folder.string());
        }
    }
    throw Error(errc::kStorageFailed, "No fresh folder under " + base.string());
}

}  // namespace

LaserSheetKind laserSheetKind(std::string_view id) {
    if (id == "mattest") {
        return LaserSheetKind::Material;
    }
    if (id == "inttest") {
        return LaserSheetKind::Interval;
    }
    if (id == "focustest") {
        return LaserSheetKind::Focus;
    }
    if (id == "printcut") {
        return LaserSheetKind::PrintCut;
    }
    return LaserSheetKind::Rotary;
}

// Compares the ids itself because laserSheetKind turns an unknown id into Rotary and so cannot
// reject one.
bool isLaserToolSheet(std::string_view id) {
    return id == "mattest" || id == "inttest" || id == "focustest" || id == "printcut" ||
           id == "rotary";
}

std::string laserSheetTitle(std::string_view id) {
    switch (laserSheetKind(id)) {
        case LaserSheetKind::Material:
            return macText("材料测试", "Material Test");
        case LaserSheetKind::Interval:
            return macText("间隔测试", "Interval Test");
        case LaserSheetKind::Focus:
            return macText("焦距测试", "Focus Test");
        case LaserSheetKind::PrintCut:
            return macText("打印并切割", "Print and Cut");
        case LaserSheetKind::Rotary:
            break;
    }
    return macText("旋转轴设置", "Rotary Setup");
}

std::vector<LayerParams> mergeLayerRecords(const std::vector<LayerParams>& existing,
                                           const std::vector<LayerParams>& generated) {
    // Only existing records are filtered against this set. Existing indices 0, 1, 2 with generated
    // 1, 5 give 0, 2, 1, 5; two generated records with the same index would both stay.
    std::set<std::int64_t> replaced;
    for (const LayerParams& layer : generated) {
        replaced.insert(layer.index);
    }
    std::vector<LayerParams> merged;
    for (const LayerParams& layer : existing) {
        if (!replaced.contains(layer.index)) {
            merged.push_back(layer);
        }
    }
    merged.insert(merged.end(), generated.begin(), generated.end());
    return merged;
}

void prepareGeneratedElements(MacWS& ws, std::vector<DesignElement> elements,
                              const std::vector<LayerParams>& layers) {
    IdSet ids;
    // The elements came in by value, so the refits change this copy before it is inserted and
    // never an element already in the project.
    for (DesignElement& element : elements) {
        if (element.type == "text") {
            Gcode::refitTextBox(element);
        } else if (isPointBuilt(element.type)) {
            VectorOps::refitBounds(element);
        }
        ids.insert(element.id);
    }
    // Without a project nothing is added and the selection stays as it was.
    if (ws.project() == nullptr) {
        return;
    }
    // Elements and layer records change inside one edit, so one undo takes both back. A project
    // without a layer list is treated as having an empty one.
    ws.edit(true, [&](Project& project) {
        project.elements.insert(project.elements.end(), elements.begin(), elements.end());
        project.layers =
            mergeLayerRecords(project.layers.value_or(std::vector<LayerParams>{}), layers);
    });
    // Selected after the edit, when the ids name elements that are already in the project.
    ws.setSel(std::move(ids));
}

LaserToolSheet::LaserToolSheet(MacWS& ws, std::string kind) : ws_(ws), kind_(std::move(kind)) {
    // Without a store the rotary settings keep their defaults.
    if (AppStore* store = ws_.store()) {
        rot = RotaryCfg::load(store->keyValueStore());
    }
}

bool LaserToolSheet::connected() const {
    const AppStore* store = ws_.store();
    return store != nullptr && store->state().device.connected;
}

std::vector<LaserSheetButton> LaserToolSheet::buttons() const {
    using Action = LaserSheetButton::Action;
    switch (kind()) {
        case LaserSheetKind::Material:
        case LaserSheetKind::Interval:
            return {{Action::AddToCanvas, addToCanvasText(), true, true}};
        case LaserSheetKind::Focus:
            // Only mode "z" produces a program to save or send; every other mode draws its ramp on
            // the canvas.
            if (foc.mode != "z") {
                return {{Action::AddToCanvas, addToCanvasText(), true, true}};
            }
            // Saving needs no machine, so only the send button depends on the connection.
            return {
                {Action::SaveGcode, macText("保存 GCode…", "Save GCode…"), true, false},
                {Action::SendToLaser, macText("发送到激光器", "Send to Laser"), connected(), true}};
        case LaserSheetKind::PrintCut:
            // Solved again on each call, so the button follows the points as they are edited.
            return {{Action::AlignOutput, macText("对齐输出", "Align Output"), !solution().invalid,
                     true}};
        case LaserSheetKind::Rotary:
            break;
    }
    return {{Action::SaveRotary, macText("确定", "OK"), true, true}};
}

LaserToolsGen::TestDesign LaserToolSheet::testDesign() const {
    switch (kind()) {
        case LaserSheetKind::Material:
            return LaserToolsGen::materialTest(mat);
        case LaserSheetKind::Interval:
            return LaserToolsGen::intervalTest(itv);
        case LaserSheetKind::Focus:
            // The focus mode is not checked here; buttons() is what limits Add to Canvas to the
            // modes other than "z".
            return LaserToolsGen::focusRampElements(foc);
        default:
            return {};
    }
}

std::string LaserToolSheet::focusHeightsLine() const {
    std::string line = "Z: ";
    const std::vector<double> heights = LaserToolsGen::focusSteps(foc);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (i > 0) {
            line += ", ";
        }
        line += DeviceProfile::formatNumber(heights[i]);
    }
    return line + " mm";
}

std::string LaserToolSheet::rotaryInfoLine() const {
    // With 3200 steps per rotation and 80 steps per mm the travel is 40 mm. A chuck holding a 50
    // mm object has a circumference of 157.080 mm, so the Y scale is 40 / 157.080 = 0.25465, or
    // -0.25465 when mirrored. A zero or negative divisor is raised to kMinDivisor, which avoids
    // dividing by zero.
    const double travel = rot.stepsPerRotation / std::max(rot.yStepsPerMm, kMinDivisor);
    // A chuck takes the object's diameter, any other type the roller's. The object circumference
    // at the end of the line uses the object's diameter for both.
    const double diameter = rot.type == "chuck" ? rot.objectDiameter : rot.rollerDiameter;
    const double circumference = std::numbers::pi * diameter;
    const double yScale = (rot.mirror ? -1 : 1) * travel / std::max(circumference, kMinDivisor);
    const double objectCircumference = std::numbers::pi * rot.objectDiameter;
    std::string line = macText("每转 %.3f mm · 周长 %.3f mm · Y 缩放 %.5f · 物体周长 %.2f mm",
                               "%.3f mm per rotation · circumference %.3f mm · Y scale %.5f · "
                               "object circumference %.2f mm");
    // Values meet their placeholders by order, so travel must stay before circumference in both
    // languages.
    line = fillInOrder(line, "%.3f", {formatFixed(travel, 3), formatFixed(circumference, 3)});
    line = fillInOrder(line, "%.5f", {formatFixed(yScale, 5)});
    return fillInOrder(line, "%.2f", {formatFixed(objectCircumference, 2)});
}

std::string LaserToolSheet::printCutPreviewLine() const {
    return pelkor::printCutPreviewLine(solution());
}

void LaserToolSheet::addToCanvas() {
    LaserToolsGen::TestDesign design = testDesign();
    prepareGeneratedElements(ws_, std::move(design.elements), design.layers);
}

std::string LaserToolSheet::focusProgramText() const {
    const AppStore* store = ws_.store();
    // Without a store the program is built for a default profile.
    const DeviceProfile profile =
        store != nullptr ? DeviceProfile::load(store->keyValueStore(),
                                               precisionDeviceType(store->keyValueStore()))
                         : DeviceProfile{};
    // The same profile gives the generator its sMax and then adapts the finished lines to the bed,
    // so both steps must use one loaded copy.
    const std::vector<std::string> lines = profile.adaptProgram(
        LaserToolsGen::focusTestGcode(foc, profile.sMax), ws_.bedW(), ws_.bedH(), true);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

namespace {

// The arguments are taken by value so that they live in the coroutine while it waits. The weak
// pointer expires with the sheet, after which `done` is not called.
Task<void> saveThenTell(Task<bool> save, std::weak_ptr<int> life, std::function<void(bool)> done) {
    const bool written = co_await save;
    if (done && !life.expired()) {
        done(written);
    }
}

}  // namespace

void LaserToolSheet::saveFocusGcode(const std::filesystem::path& file,
                                    std::function<void(bool)> done) {
    AppStore* store = ws_.store();
    // Without a store `done` is not called at all.
    if (store == nullptr) {
        return;
    }
    // The text is built here, before the save starts, so later edits to the focus settings cannot
    // reach the file being written.
    auto bytes = std::make_shared<const std::string>(focusProgramText());
    spawn(store->executor(),
          saveThenTell(saveGcodeFile(workers_, *store, life_, file, std::move(bytes)), life_,
                       std::move(done)));
}

bool LaserToolSheet::sendFocusTest() {
    AppStore* store = ws_.store();
    if (store == nullptr) {
        return false;
    }
    fs::path file;
    // Covers both the folder and the write, since each can throw; either failure leaves before the
    // import starts.
    try {
        file = freshSendFolder() / "pelkor-focus-test.gcode";
        writeFileAtomically(file, focusProgramText());
    } catch (const Error&) {
        store->flashKey("flashGcodeSaveFailed");
        return false;
    }
    // The callback ignores its result, so the folder goes whether or not the import worked.
    // Removing the parent folder is right only because freshSendFolder made it for this one file.
    // The error code keeps a failed removal from throwing.
    runProgramFile(ws_, file, [file](bool) {
        // The program lives in the new project now.
        std::error_code ignored;
        fs::remove_all(file.parent_path(), ignored);
    });
    // True means that the import was handed over; the result given to the callback does not change
    // it.
    return true;
}

bool LaserToolSheet::saveRotary() {
    AppStore* store = ws_.store();
    if (store == nullptr) {
        return false;
    }
    if (!rot.save(store->keyValueStore())) {
        store->flashKey("flashUpdateFailed");
        return false;
    }
    store->flashKey(rot.enabled ? "flashRotaryEnabled" : "flashRotaryDisabled");
    return true;
}

bool LaserToolSheet::alignOutput() {
    return pelkor::alignOutput(ws_, points);
}

bool LaserToolSheet::canUseSelection() const {
    return !ws_.sel().empty();
}

void LaserToolSheet::useSelectionTargets() {
    // Only the design points are replaced. When the selection gives no targets, the points already
    // entered stay.
    const auto targets = selectionTargets(ws_.selectedElements(), ws_.selectionBounds());
    if (!targets) {
        return;
    }
    points.dA = targets->first;
    points.dB = targets->second;
}

void LaserToolSheet::setLaserPoint(bool first) {
    const AppStore* store = ws_.store();
    if (store == nullptr) {
        return;
    }
    const KeyValueStore& kv = store->keyValueStore();
    const DeviceProfile profile = DeviceProfile::load(kv, precisionDeviceType(kv));
    const DeviceState& device = store->state().device;
    // The machine position is converted for the profile's origin corner before it is stored,
    // because solvePrintCut compares laser and design points in the same axes.
    const Point p =
        laserPointInDesign(profile.origin, {device.mposX, device.mposY}, ws_.bedW(), ws_.bedH());
    (first ? points.lA : points.lB) = p;
}

}  // namespace pelkor
