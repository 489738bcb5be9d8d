// settings_rows.cpp - The rows of the Settings dialog's pages as data.
#include "desktop/model/dialogs/settings_rows.h"

#include <array>
#include <vector>

namespace pelkor::settings_rows {

namespace {

// The field is a template argument, so each instance is an ordinary function whose address a row
// can hold. It copies the field in its own type, with no detour through double.
// SettingsDialog::commit calls it to put back the loaded value of a disabled row.
template <auto Member>
void keep(SettingsDraft& into, const SettingsDraft& from) {
    into.d.*Member = from.d.*Member;
}
template <auto Member>
double getDouble(const SettingsDraft& s) {
    return s.d.*Member;
}
// Assigns without rounding or range check; SettingsDialog::setNumber clamps to the row's range
// before it calls this. Whole-number fields need a setter of their own, as autosave() has.
template <auto Member>
void setDouble(SettingsDraft& s, double value) {
    s.d.*Member = value;
}

// The limit, in both directions, for number rows that are disabled here. Their range does not
// express a rule for the value; it leaves room to show what was stored, negative numbers included.
constexpr double kWide = 100000;

// Builds the read, write and restore functions from one field, so a row cannot read one field and
// write another. Fields outside the preferences data, such as the text height, cannot use it and
// spell out their row.
template <auto Member>
NumRow prefsNumber(std::optional<TextPair> label, LBNumFormat format, int width, NumAlign align,
                   bool enabled = true, std::optional<TextPair> tip = std::nullopt) {
    return {label,         std::move(format), width, align, &getDouble<Member>, &setDouble<Member>,
            &keep<Member>, enabled,           tip};
}

// Takes the bounds before the suffix, unlike LBNumFormat, where the suffix is the third member.
// This lets the many rows without a suffix leave it out: fmt(1, 2, 0.5, 500) means step 1, two
// decimals and a range of 0.5 to 500.
LBNumFormat fmt(double step, int digits, double lower, double upper, std::string suffix = {}) {
    return {step, digits, std::move(suffix), lower, upper};
}

constexpr TextPair kAlwaysSystemDialogs{"打开和保存总是使用系统对话框",
                                        "Open and Save always use the system dialogs"};
constexpr TextPair kHpglReason{"不支持 HPGL / PLT 文件", "HPGL / PLT files are not supported"};

// Gives tables of different lengths one return type. The span only points into the table, so the
// table must outlive it; the callers below pass function-local statics for that reason.
template <class Row, std::size_t N>
std::span<const Row> rows(const std::array<Row, N>& table) {
    return {table.data(), table.size()};
}

// The value is compiled in, which gives each radio its own plain function. It suits values that
// can be template arguments, such as true, 96 or 1016; the DXF units are text and use dxfUnitIs
// instead.
template <auto Member, auto Value>
bool fieldIs(const SettingsDraft& s) {
    return s.d.*Member == Value;
}

// A disabled radio: it shows whether its field holds its value.
template <auto Member, auto Value>
RadioRow shownRadio(TextPair label, TextPair reason) {
    // The null pick and the false flag each stop SettingsDialog::pickRadio, and keep lets commit
    // restore the field. The reason takes the place of a tip.
    return {label, &fieldIs<Member, Value>, nullptr, &keep<Member>, false, reason};
}

}  // namespace

// Built on the first call; later calls return the same object, so a reference to it stays valid.
// The field is an integer, so the row converts both ways: a typed 2.5 passes the 0 to 120 range
// and is stored as 3. The format shows no decimals to match. Zero is a valid entry and turns the
// backup off.
const NumRow& autosave() {
    static const NumRow row{
        std::nullopt,
        fmt(1, 0, 0, 120),
        64,
        NumAlign::Leading,
        [](const SettingsDraft& s) { return static_cast<double>(s.d.autosaveMin); },
        [](SettingsDraft& s, double value) { s.d.autosaveMin = roundedSetting(value); },
        &keep<&MacPrefsData::autosaveMin>,
        true,
        TextPair{"每隔几分钟把打开的项目备份到应用数据文件夹中的“Autosave”；0 = 关闭",
                 "Every N minutes the open project is backed up to the Autosave folder in the "
                 "app's data folder; 0 = off"}};
    return row;
}

// Each row points to the preferences field it edits, so SettingsDialog::setSwitch needs no code
// per switch. The text at the end of a row explains the switch if it is enabled and tells why it
// is not if it is disabled. The array size must match the number of entries: a larger one compiles
// and adds empty rows at the end, which all() would pass on to commit.
std::span<const SwitchRow> editorLeft() {
    static const std::array<SwitchRow, 10> table{{
        {{"新手模式（简化界面）", "Beginner Mode (Simpler Interface)"},
         &MacPrefsData::beginner,
         false,
         kNotAvailable},
        {{"尽可能忽略超出边界的图形", "Ignore Out-of-Bounds Shapes if Possible"},
         &MacPrefsData::ignoreOOB,
         true,
         TextPair{"完全在工作区外的图形不输出到作业",
                  "Shapes completely outside the work area are left out of the job"}},
        {{"反转鼠标滚轮缩放方向", "Invert Mouse Wheel Zoom Direction"}, &MacPrefsData::invertWheel},
        {{"把“切割选择的图形 / 使用选择项原点”保存到项目",
          "Save Cut Selected / Selection Origin to Project"},
         &MacPrefsData::saveCutSel},
        {{"“切割选择的图形”默认状态", "Default \"Cut Selected\" State"}, &MacPrefsData::defCutSel},
        {{"“使用选择项原点”默认状态", "Default \"Use Selection Origin\" State"},
         &MacPrefsData::defSelOrigin},
        {{"把作业原点保存到项目", "Save Job Origin to Project"}, &MacPrefsData::saveJobOrigin},
        {{"保存移动 / 旋转 / 缩放开关的状态", "Save State of Move / Rotate / Scale Switches"},
         &MacPrefsData::saveSwitches},
        {{"新建或重启时载入默认图层设置", "Load Default Layer Settings on New or Restart"},
         &MacPrefsData::loadDefLayers,
         false,
         TextPair{"新项目总是使用图层的出厂参数",
                  "New projects always start with the factory layer settings"}},
        {{"绘制图形后切换到选择模式", "Switch to Select mode after drawing a shape"},
         &MacPrefsData::switchToSelect},
    }};
    return rows(table);
}

// The update check, the monitor check and the focus switch are disabled. They still show their
// stored values, and commit writes those back unchanged, so opening the dialog and pressing OK
// does not alter them.
std::span<const SwitchRow> editorRight() {
    static const std::array<SwitchRow, 6> table{{
        {{"自动检查更新", "Automatically check for updates"},
         &MacPrefsData::checkUpdates,
         false,
         TextPair{"更新通过软件包管理器 / 安装包提供",
                  "Updates come through your package manager / installer"}},
        {{"使用系统剪贴板", "Use System Clipboard"},
         &MacPrefsData::sysClipboard,
         true,
         TextPair{"复制的图形也放到系统剪贴板，可在其他 PELKOR 窗口中粘贴",
                  "Copied shapes also go to the system clipboard, so other PELKOR windows can "
                  "paste them"}},
        {{"文件发送失败时播放提示音", "Play Error Sound if File Send Fails"},
         &MacPrefsData::playErrorSound},
        {{"显示器关闭 / 睡眠时忽略“开始”按钮", "Ignore 'Start' Button if Monitor is Off / Asleep"},
         &MacPrefsData::ignoreStartOff,
         false,
         kNotAvailable},
        {{"不让“开始”按钮保持键盘焦点", "Don't Let 'Start' Button Hold Keyboard Focus"},
         &MacPrefsData::dontHoldFocus,
         false,
         TextPair{"“开始”按钮本来就不保留键盘焦点", "The Start button never keeps keyboard focus"}},
        {{"保存作业日志", "Save Job Log"},
         &MacPrefsData::saveJobLog,
         true,
         TextPair{"每个作业结束时在应用数据文件夹中的“JobLog.csv”里追加一行",
                  "Adds a line to JobLog.csv in the app's data folder when each job ends"}},
    }};
    return rows(table);
}

// Both radios read the same flag, one for true and one for false, so exactly one of them shows as
// chosen. Neither can be picked.
std::span<const RadioRow> fileDialogs() {
    static const std::array<RadioRow, 2> table{{
        shownRadio<&MacPrefsData::internalDialogs, true>(
            {"使用内置的打开 / 保存对话框", "Use Internal Load / Save Dialogs"},
            kAlwaysSystemDialogs),
        shownRadio<&MacPrefsData::internalDialogs, false>(
            {"绕过系统打开 / 保存对话框", "Bypass System Load / Save Dialogs"},
            kAlwaysSystemDialogs),
    }};
    return rows(table);
}

// The height is a member of the draft itself, not of the preferences data, so there is no keep
// function. On commit it goes to the workspace's text size, where the lower limit of 1 is applied
// again. If this row were ever disabled, it would need a keep function to have its loaded value
// restored.
const NumRow& textHeight() {
    static const NumRow row{
        TextPair{"默认高度", "Default Height"},
        fmt(1, 2, 1, 500),
        200,
        NumAlign::Leading,
        [](const SettingsDraft& s) { return s.height; },
        [](SettingsDraft& s, double value) { s.height = value; },
        nullptr,
        true,
        TextPair{"文字工具新建文字的高度（毫米）", "Height of new text from the Text tool (mm)"}};
    return row;
}

// The right-to-left row is disabled because the text engine does that work without a switch. The
// double-click row chooses between two ways of editing, so its tip describes the off state.
std::span<const SwitchRow> textSwitches() {
    static const std::array<SwitchRow, 2> table{{
        {{"启用从右到左的文字", "Enable Right-To-Left Text Support"},
         &MacPrefsData::rtl,
         false,
         TextPair{"阿拉伯文等从右到左的文字由系统文字引擎自动排版",
                  "Arabic and other right-to-left text is laid out by the system text engine "
                  "automatically"}},
        {{"双击选中项显示文字编辑对话框", "Selection Double-Click Shows Text Edit Dialog"},
         &MacPrefsData::dblClickDialog,
         true,
         TextPair{"关闭：双击文字在画布上直接编辑",
                  "Off: double-click edits the text in place on the canvas"}},
    }};
    return rows(table);
}

// One flag serves both radios, so picking one clears the other without further code. The unit
// becomes text only in commit, as "inch" or "mm". The rows have no keep function, since the flag
// lies outside the preferences data and both are enabled.
std::span<const RadioRow> designUnits() {
    static const std::array<RadioRow, 2> table{{
        {{"毫米", "Millimeters"},
         [](const SettingsDraft& s) { return !s.inch; },
         [](SettingsDraft& s) { s.inch = false; },
         nullptr},
        {{"英寸", "Inches"},
         [](const SettingsDraft& s) { return s.inch; },
         [](SettingsDraft& s) { s.inch = true; },
         nullptr},
    }};
    return rows(table);
}

// These only turn snapping on and off. The distances belong to grids(): the grid row there is in
// length units, the object row in pixels.
std::span<const SwitchRow> snapping() {
    static const std::array<SwitchRow, 2> table{{
        {{"吸附到对象", "Snap to Objects"},
         &MacPrefsData::snapObjects,
         true,
         TextPair{"拖动时，所选内容的边和中心吸附到其他对象的边和中心",
                  "While dragging, the selection's edges and centre snap to other objects' "
                  "edges and centres"}},
        {{"吸附到网格", "Snap to Grid"},
         &MacPrefsData::snapGrid,
         true,
         TextPair{"拖动时，所选内容的角吸附到“网格吸附距离”的倍数",
                  "While dragging, the selection's corner snaps to multiples of the Grid Snap "
                  "Distance"}},
    }};
    return rows(table);
}

// The spacing, the snap distance and the click tolerance have lower bounds above zero, so a zero
// cannot be entered for them; the object snap distance does allow 0. Stepping respects the bounds:
// a snap distance of 0.3 stepped down by 0.5 gives -0.2, which is held at 0.01.
std::span<const NumRow> grids() {
    static const std::array<NumRow, 4> table{{
        prefsNumber<&MacPrefsData::gridSpacing>(TextPair{"可视网格间距", "Visual Grid Spacing"},
                                                fmt(1, 2, 0.5, 500), 168, NumAlign::Leading),
        prefsNumber<&MacPrefsData::gridSnap>(TextPair{"网格吸附距离", "Grid Snap Distance"},
                                             fmt(0.5, 2, 0.01, 500), 168, NumAlign::Leading),
        prefsNumber<&MacPrefsData::clickTol>(
            TextPair{"点选容差（像素）", "Click-Selection Tolerance (pixels)"},
            fmt(0.5, 1, 0.5, 20), 168, NumAlign::Leading),
        prefsNumber<&MacPrefsData::objSnapPx>(
            TextPair{"对象吸附距离（像素）", "Object Snap Distance (pixels)"}, fmt(1, 1, 0, 100),
            168, NumAlign::Leading),
    }};
    return rows(table);
}

// The lower bound of 0.01 keeps an arrow key from moving nothing or moving backwards. An Alt step
// of 0.05 lowered by 0.1 would be -0.05 and is held at 0.01. The three rows are independent:
// nothing here makes the fine step smaller than the plain one.
std::span<const NumRow> moveIncrements() {
    static const std::array<NumRow, 3> table{{
        prefsNumber<&MacPrefsData::nudgeFine>(
            TextPair{"Alt-方向键：", "Alt-Arrow:"}, fmt(0.1, 2, 0.01, 100), 130, NumAlign::Trailing,
            true, TextPair{"按住 Alt 的微调", "Fine nudge with Alt held"}),
        prefsNumber<&MacPrefsData::nudge>(TextPair{"方向键：", "Arrow:"}, fmt(0.5, 2, 0.01, 500),
                                          130, NumAlign::Trailing),
        prefsNumber<&MacPrefsData::nudgeBig>(TextPair{"Shift-方向键：", "Shift-Arrow:"},
                                             fmt(1, 2, 0.01, 1000), 130, NumAlign::Trailing),
    }};
    return rows(table);
}

// Reduced motion and the startup size checks are disabled. For reduced motion the text sends the
// user to the desktop's own setting, which is where the choice is made.
std::span<const SwitchRow> displayLeft() {
    static const std::array<SwitchRow, 6> table{{
        {{"启用抗锯齿（较慢，但更美观）", "Enable Antialiasing (Slower, but Pretty)"},
         &MacPrefsData::antialias},
        {{"填充渲染（较慢）", "Filled Rendering (Slower)"},
         &MacPrefsData::filled,
         true,
         TextPair{"闭合图形以图层颜色填充显示",
                  "Closed shapes are drawn filled with their layer colour"}},
        {{"减少动态效果（较慢）", "Reduce Motion (Slower)"},
         &MacPrefsData::reduceMotion,
         false,
         TextPair{"请使用桌面系统的“减少动画”辅助功能设置",
                  "Use the desktop's reduce-animations accessibility setting"}},
        {{"使用深色背景", "Use Dark Background"}, &MacPrefsData::darkBg},
        {{"显示色板按钮标签", "Show Palette Button Labels"},
         &MacPrefsData::paletteLabels,
         true,
         TextPair{"底部色板上的图层编号", "Layer numbers on the colour palette at the bottom"}},
        {{"启动时检查显示尺寸", "Perform Startup Display Size Checks"},
         &MacPrefsData::startupChecks,
         false,
         kNotAvailable},
    }};
    return rows(table);
}

// The rotary, cylinder and high DPI rows are disabled. The first two name features the program
// does not have; the third names something the canvas does at all times, so its stored value does
// not describe what is drawn.
std::span<const SwitchRow> displayRight() {
    static const std::array<SwitchRow, 5> table{{
        {{"显示全屏十字线光标", "Show Full Screen Line Cursor"}, &MacPrefsData::lineCursor},
        {{"在主窗口显示旋转轴开关", "Show Rotary Enable on Main Window"},
         &MacPrefsData::rotaryMain,
         false,
         TextPair{"PELKOR 机器没有旋转轴", "PELKOR machines have no rotary axis"}},
        {{"在主窗口显示圆柱校正开关", "Show Cylinder Correction Enable on Main Window"},
         &MacPrefsData::cylMain,
         false,
         TextPair{"不支持圆柱校正", "Cylinder correction is not supported"}},
        {{"显示工作区中心十字", "Show Work Area Center Cross"}, &MacPrefsData::centerCross},
        {{"工作区高 DPI 绘制（较慢，细节更清晰）",
          "Workspace High DPI Drawing (slower, finer detail)"},
         &MacPrefsData::highDPI,
         false,
         TextPair{"画布总是按屏幕的原生分辨率绘制",
                  "The canvas is always drawn at the screen's native resolution"}},
    }};
    return rows(table);
}

namespace {
// The position of a name is the integer stored for the setting, and the number of names sets the
// slider's maximum. Inserting or reordering names therefore changes what saved settings mean. The
// lists do not share a scale: "Large" is 1 for the cursors but 2 for the icons, which begin with
// "Small".
constexpr std::array<TextPair, 3> kCursorNames{
    {{"普通", "Normal"}, {"大", "Large"}, {"更大", "Larger"}}};
constexpr std::array<TextPair, 4> kIconNames{
    {{"小", "Small"}, {"普通", "Normal"}, {"大", "Large"}, {"更大", "Larger"}}};
constexpr std::array<TextPair, 3> kCurveNames{{{"低", "Low"}, {"中", "Medium"}, {"高", "High"}}};
constexpr std::array<TextPair, 3> kFontNames{
    {{"默认", "Default"}, {"大", "Large"}, {"更大", "Larger"}}};
}  // namespace

// The number after the names is the row's width. The icon slider has four names and so runs from 0
// to 3, the cursor slider from 0 to 2.
std::span<const SliderRow> slidersLeft() {
    static const std::array<SliderRow, 2> table{{
        {{"光标 / 节点", "Cursors / Nodes"},
         &MacPrefsData::cursorSize,
         kCursorNames,
         130,
         true,
         TextPair{"选择框手柄的大小", "Size of the selection handles"}},
        {{"工具栏图标大小", "Toolbar Icon Size"}, &MacPrefsData::iconSize, kIconNames, 130},
    }};
    return rows(table);
}

// Curve quality is disabled because the canvas does not use it. Output precision is a separate
// value, edited by curveTolerance(), and the text points the user there.
std::span<const SliderRow> slidersRight() {
    static const std::array<SliderRow, 2> table{{
        {{"曲线质量", "Curve Quality"},
         &MacPrefsData::curveQuality,
         kCurveNames,
         100,
         false,
         TextPair{"画布总是以完整精度绘制曲线；输出精度见“导入 / 导出 ▸ 曲线容差”",
                  "The canvas always draws curves at full precision; for output see Import / "
                  "Export ▸ Curve Tolerance"}},
        {{"字体大小", "Font Size"},
         &MacPrefsData::fontSize,
         kFontNames,
         100,
         true,
         TextPair{"右侧面板的文字大小", "Text size of the side panels"}},
    }};
    return rows(table);
}

// Hidden AI layers stay disabled because such files cannot be imported at all.
std::span<const SwitchRow> importLeft() {
    static const std::array<SwitchRow, 2> table{{
        {{"编组导入的图形", "Group Imported Shapes"}, &MacPrefsData::groupImported},
        {{"导入 AI 文件中的隐藏图层", "Import Hidden Layers from AI Files"},
         &MacPrefsData::aiHidden,
         false,
         TextPair{"不支持 AI 文件", "AI files are not supported"}},
    }};
    return rows(table);
}

// Selecting and centring are separate fields, so either can be on without the other. The tool
// layer row is disabled.
std::span<const SwitchRow> importRight() {
    static const std::array<SwitchRow, 3> table{{
        {{"选中导入的图形", "Select Imported Shapes"}, &MacPrefsData::selectImported},
        {{"导入的图形在编辑窗口中居中", "Center Imported Shapes in Edit Window"},
         &MacPrefsData::centerImported},
        {{"允许导入到工具图层", "Allow Importing to Tool Layers"},
         &MacPrefsData::toolLayers,
         false,
         TextPair{"没有工具图层", "There are no tool layers"}},
    }};
    return rows(table);
}

// A row that stands alone comes back by reference instead of in a span. all() has to add such rows
// one by one, so a new one must be listed there too.
const SwitchRow& dxfAutoUnits() {
    static const SwitchRow row{{"尽可能自动检测单位", "Auto-Detect Units if Possible"},
                               &MacPrefsData::dxfAutoUnits,
                               false,
                               kDxfReason};
    return row;
}

namespace {
// A string literal cannot be a template argument, but a named constant array can. That is why each
// unit below has its own constant, whose text must match the stored unit exactly: "m" and "mm" are
// different units.
template <const char* Id>
bool dxfUnitIs(const SettingsDraft& s) {
    return s.d.dxfUnit == Id;
}
constexpr char kMm[] = "mm";
constexpr char kUm[] = "um";
constexpr char kCm[] = "cm";
constexpr char kIn[] = "in";
constexpr char kM[] = "m";
constexpr char kFt[] = "ft";
constexpr char kKm[] = "km";

// The counterpart of shownRadio for the text field: it has no pick function, is disabled, and
// restores the unit on commit.
template <const char* Id>
RadioRow dxfUnitRow(TextPair name) {
    return {name, &dxfUnitIs<Id>, nullptr, &keep<&MacPrefsData::dxfUnit>, false, kDxfReason};
}
}  // namespace

// The seven radios compare one field with seven different texts, so at most one shows as chosen. A
// stored unit that is not in the list leaves them all unmarked, and commit still writes it back as
// loaded.
std::span<const RadioRow> dxfUnits() {
    static const std::array<RadioRow, 7> table{{
        dxfUnitRow<kMm>({"毫米", "Millimeters"}),
        dxfUnitRow<kUm>({"微米", "Microns"}),
        dxfUnitRow<kCm>({"厘米", "Centimeters"}),
        dxfUnitRow<kIn>({"英寸", "Inches"}),
        dxfUnitRow<kM>({"米", "Meters"}),
        dxfUnitRow<kFt>({"英尺", "Feet"}),
        dxfUnitRow<kKm>({"千米", "Kilometers"}),
    }};
    return rows(table);
}

// Disabled with the same reason as the other DXF rows, so the stored flag is shown but cannot be
// changed.
const SwitchRow& dxfIgnoreText() {
    static const SwitchRow row{
        {"忽略文字对象", "Ignore Text Objects"}, &MacPrefsData::dxfIgnoreText, false, kDxfReason};
    return row;
}

// The wide range lets a stored negative tolerance show as it is. Being disabled, the row ignores
// setNumber, so the range never alters the stored value.
const NumRow& dxfAutoClose() {
    static const NumRow row = prefsNumber<&MacPrefsData::dxfAutoClose>(
        TextPair{"自动闭合容差（毫米）", "Auto-Close Tolerance (mm)"}, fmt(0.01, 3, -kWide, kWide),
        64, NumAlign::Leading, false, kDxfReason);
    return row;
}

// True stands for arcs and false for lines, on one flag, so exactly one of the two is marked.
std::span<const RadioRow> dxfExport() {
    static const std::array<RadioRow, 2> table{{
        shownRadio<&MacPrefsData::dxfArcs, true>({"导出圆弧", "Export Arcs"}, kDxfReason),
        shownRadio<&MacPrefsData::dxfArcs, false>({"把圆弧转换为直线", "Convert Arcs to Lines"},
                                                  kDxfReason),
    }};
    return rows(table);
}

// These radios can be picked, so each has a function that writes its number. A stored value other
// than 96 or 72 marks neither and stays until one is picked. The keep function is present but does
// nothing while the rows are enabled, since commit calls it for disabled rows only.
std::span<const RadioRow> svgDpi() {
    static const std::array<RadioRow, 2> table{{
        {{"96 DPI - Inkscape（默认）", "96 DPI - InkScape (default)"},
         &fieldIs<&MacPrefsData::svgDpi, 96>,
         [](SettingsDraft& s) { s.d.svgDpi = 96; },
         &keep<&MacPrefsData::svgDpi>},
        {{"72 DPI - Illustrator", "72 DPI - Illustrator"},
         &fieldIs<&MacPrefsData::svgDpi, 72>,
         [](SettingsDraft& s) { s.d.svgDpi = 72; },
         &keep<&MacPrefsData::svgDpi>},
    }};
    return rows(table);
}

// Independent of svgDpi(): switching this on does not change the stored DPI choice.
const SwitchRow& svgAuto() {
    static const SwitchRow row{
        {"尽可能自动检测", "Auto-detect if possible"},
        &MacPrefsData::svgAuto,
        true,
        TextPair{"使用文件中以毫米 / 英寸给出的尺寸；Illustrator 文件按 72 DPI",
                 "Uses a width given in mm / inches in the file; Illustrator files use 72 DPI"}};
    return row;
}

// The stored number is the count of units to an inch, 1000 or 1016; any other number marks neither
// radio.
std::span<const RadioRow> hpgl() {
    static const std::array<RadioRow, 2> table{{
        shownRadio<&MacPrefsData::hpgl, 1000>({"1\" / 1000", "1\" / 1000"}, kHpglReason),
        shownRadio<&MacPrefsData::hpgl, 1016>({"1\" / 1016", "1\" / 1016"}, kHpglReason),
    }};
    return rows(table);
}

// The value lives in the draft, outside the preferences data, and commit stores it after the
// state's save. The lower bound of 0.005 keeps a zero tolerance out: stepping down from 0.01 gives
// 0, which is held at 0.005. Stepping up from there gives 0.015, and the three decimals are needed
// to show it.
const NumRow& curveTolerance() {
    static const NumRow row{TextPair{"曲线容差（毫米）", "Curve Tolerance (mm)"},
                            fmt(0.01, 3, 0.005, 1.0),
                            190,
                            NumAlign::Leading,
                            [](const SettingsDraft& s) { return s.curveTol; },
                            [](SettingsDraft& s, double value) { s.curveTol = value; },
                            nullptr,
                            true,
                            TextPair{"G-code 中曲线与原始形状的最大偏差",
                                     "Largest distance between a curve and its G-code line "
                                     "segments"}};
    return row;
}

// Disabled, so the wide range serves display only and the stored width survives a commit.
const NumRow& printLine() {
    static const NumRow row = prefsNumber<&MacPrefsData::printLine>(
        TextPair{"线宽（毫米）", "Line Width (mm)"}, fmt(0.05, 3, -kWide, kWide), 190,
        NumAlign::Leading, false,
        TextPair{"此版本不支持打印", "Printing is not supported in this version"});
    return row;
}

// The choice is stored as 0 or 1, and the numbers here must stay as they are for saved settings to
// show the right radio.
std::span<const RadioRow> cameraSystem() {
    static const std::array<RadioRow, 2> table{{
        shownRadio<&MacPrefsData::camSystem, 0>({"后备", "Fallback"}, kCameraReason),
        shownRadio<&MacPrefsData::camSystem, 1>({"推荐", "Recommended"}, kCameraReason),
    }};
    return rows(table);
}

// Works like cameraSystem() on its own field, with 0 for black and white and 1 for full colour.
std::span<const RadioRow> cameraOverlay() {
    static const std::array<RadioRow, 2> table{{
        shownRadio<&MacPrefsData::camOverlay, 0>({"黑白", "Black and White"}, kCameraReason),
        shownRadio<&MacPrefsData::camOverlay, 1>({"全彩", "Full Color"}, kCameraReason),
    }};
    return rows(table);
}

// A fraction from 0 to 1, not a percentage. The step of 0.01 matches the two decimals shown.
const NumRow& cameraQuality() {
    static const NumRow row = prefsNumber<&MacPrefsData::camQuality>(
        TextPair{"预览质量：", "Preview Quality:"}, fmt(0.01, 2, 0, 1), 300, NumAlign::Leading,
        false, kCameraReason);
    return row;
}

// The suffix follows the number directly, so a rate of 30 shows as "30.0fps". Both rows are
// disabled, and commit writes back the loaded numbers, not the rounded text.
std::span<const NumRow> cameraRates() {
    static const std::array<NumRow, 2> table{{
        prefsNumber<&MacPrefsData::camPreviewFps>(
            TextPair{"限制预览帧率：", "Limit Preview Framerate:"},
            fmt(0.5, 1, -kWide, kWide, "fps"), 296, NumAlign::Leading, false, kCameraReason),
        prefsNumber<&MacPrefsData::camFps>(TextPair{"默认摄像头模式：", "Default Camera Mode:"},
                                           fmt(1, 1, -kWide, kWide, "fps"), 296, NumAlign::Leading,
                                           false, kCameraReason),
    }};
    return rows(table);
}

// SettingsDialog::commit walks these lists to restore disabled rows. A disabled row missing here
// would still ignore edits, but its field would no longer be put back, so each new row or group
// above must be added below. The lists are built once, on the first call, and later calls return
// the same object.
const AllRows& all() {
    // Each group's rows are copied into one list, followed by the three switches that stand alone.
    // The groups hold 36 rows, which makes 39 in all. The order has no effect on commit, since
    // each row touches only its own field.
    static const std::vector<SwitchRow> switches = [] {
        std::vector<SwitchRow> list;
        for (std::span<const SwitchRow> part :
             {editorLeft(), editorRight(), textSwitches(), snapping(), displayLeft(),
              displayRight(), importLeft(), importRight()}) {
            list.insert(list.end(), part.begin(), part.end());
        }
        list.push_back(dxfAutoUnits());
        list.push_back(dxfIgnoreText());
        list.push_back(svgAuto());
        return list;
    }();
    // Starts with the two single rows, adds the nine rows of the three groups, then the four
    // remaining single rows: 15 in all.
    static const std::vector<NumRow> numbers = [] {
        std::vector<NumRow> list{autosave(), textHeight()};
        for (std::span<const NumRow> part : {grids(), moveIncrements(), cameraRates()}) {
            list.insert(list.end(), part.begin(), part.end());
        }
        list.push_back(dxfAutoClose());
        list.push_back(curveTolerance());
        list.push_back(printLine());
        list.push_back(cameraQuality());
        return list;
    }();
    // All radios come in groups, 21 rows in eight of them. Radios that share a field are listed
    // separately, so commit may restore one field several times with the same value.
    static const std::vector<RadioRow> radios = [] {
        std::vector<RadioRow> list;
        for (std::span<const RadioRow> part :
             {fileDialogs(), designUnits(), dxfUnits(), dxfExport(), svgDpi(), hpgl(),
              cameraSystem(), cameraOverlay()}) {
            list.insert(list.end(), part.begin(), part.end());
        }
        return list;
    }();
    // Two groups of two. Only the curve quality row is disabled, so it is the one slider that
    // commit restores.
    static const std::vector<SliderRow> sliders = [] {
        std::vector<SliderRow> list;
        for (std::span<const SliderRow> part : {slidersLeft(), slidersRight()}) {
            list.insert(list.end(), part.begin(), part.end());
        }
        return list;
    }();
    // Comes after the four lists because statics in a function are initialised in the order
    // control reaches them.
    static const AllRows rows{switches, numbers, radios, sliders};
    return rows;
}

}  // namespace pelkor::settings_rows
