// device_settings_pages.cpp - The four pages of the device settings dialog over its working copy.
#include "desktop/dialogs/device_settings_pages.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/dialogs/scan_offset_table.h"
#include "desktop/house/house_text.h"
#include "desktop/house/lb_group.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_picker.h"
#include "desktop/house/lb_radio.h"
#include "desktop/house/lb_switch.h"
#include "desktop/house/locale_number.h"
#include "desktop/model/dialogs/device_settings.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// Builds the pages of the device settings dialog over one shared DeviceSettings model. Controls
// write into the model as soon as the user changes them, and many also put a closure in syncs_
// that copies the model's state back into the widget. sync() runs that whole list, both at the end
// of each page builder and from handlers whose change can affect other controls. The closures hold
// raw widget pointers, so clear() has to empty the list before the pages are built again or sync()
// runs after their widgets are gone.
constexpr double kFieldMax = 100000;

// Returns the widget and hands its layout back through the reference, so a caller can fill the
// layout while placing the widget. The widget has no parent until the caller adds it somewhere.
QWidget* column(QVBoxLayout*& layout, int spacing = 12) {
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QLabel* note(const QString& text, bool red = false) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (red) {
        label->setStyleSheet(QStringLiteral("color: red;"));
    }
    return label;
}

}  // namespace

DeviceSettingsPages::DeviceSettingsPages(AppStore& store, DeviceSettings& model, QLocale locale)
    : store_(store), model_(model), locale_(std::move(locale)) {}

// The language is chosen at the moment of the call. Labels and tooltips made with it keep that
// text, and sync() does not translate them again; only a rebuilt page picks up another language.
QString DeviceSettingsPages::t(std::string_view zh, std::string_view en) const {
    return macTextFor(store_, zh, en);
}

// Forgets the widgets but deletes none of them. Without it, closures of an earlier build would
// stay in syncs_ and the next sync() would call into widgets that may no longer exist, and
// scripts_ would hold old editors ahead of the new ones.
void DeviceSettingsPages::clear() {
    syncs_.clear();
    readButton_ = nullptr;
    scanTable_ = nullptr;
    scripts_.clear();
}

// All pages built since the last clear() share this list, so a change on one page also refreshes
// the others. Handlers such as onToggle call this function, and the closures call setters such as
// setOn(); a setter that reported every call as a user action would therefore loop.
void DeviceSettingsPages::sync() {
    for (const auto& refresh : syncs_) {
        refresh();
    }
}

// The member pointer selects the profile field, so one function serves all plain on/off options. A
// toggle ends in sync() because other controls may take their enabled state from this field. An
// empty enabled function means the switch can always be used, and the tooltip is set only when
// tipEn has text.
QWidget* DeviceSettingsPages::boolSwitch(std::string_view zh, std::string_view en,
                                         bool DeviceProfile::*field, std::function<bool()> enabled,
                                         std::string_view tipZh, std::string_view tipEn) {
    auto* sw = new LBSwitch(t(zh, en));
    if (!tipEn.empty()) {
        sw->setToolTip(t(tipZh, tipEn));
    }
    sw->onToggle = [this, field](bool on) {
        model_.profile().*field = on;
        sync();
    };
    syncs_.push_back([this, sw, field, enabled] {
        sw->setOn(model_.profile().*field);
        // The empty case must be tested first, since calling an empty std::function throws
        // std::bad_function_call.
        sw->setEnabled(!enabled || enabled());
    });
    return sw;
}

// Works like boolSwitch for a double field, with one difference: the value handler stores the
// number and does not call sync(). A control that depends on a number therefore catches up only
// when something else triggers a sync. The field gets its value at construction and again on every
// sync, which also shows changes the model makes by itself.
LBNum* DeviceSettingsPages::number(std::optional<QString> label, LBNumFormat format,
                                   double DeviceProfile::*field, int width,
                                   std::function<bool()> enabled, std::string_view tipZh,
                                   std::string_view tipEn) {
    auto* num = new LBNum(std::move(label), std::move(format), model_.profile().*field, width,
                          Qt::AlignLeading);
    if (!tipEn.empty()) {
        num->setToolTip(t(tipZh, tipEn));
    }
    num->onValue = [this, field](double value) { model_.profile().*field = value; };
    syncs_.push_back([this, num, field, enabled] {
        num->setValue(model_.profile().*field);
        num->setEnabled(!enabled || enabled());
    });
    return num;
}

QWidget* DeviceSettingsPages::dimsPage() {
    // Passed as the enabled test for options these devices do not offer. Such a control stays
    // visible and still shows the stored value, but it cannot be changed, and where a tooltip is
    // given it tells the user why.
    const auto never = [] { return false; };
    // Evaluated on every sync rather than once here. Switching the pointer offset on writes ptrOn
    // = true and calls sync(), whose closures for X and Y then get true from this test and enable
    // their fields. Switching it off only disables them; ptrX and ptrY keep their numbers.
    const auto pointerOn = [this] { return model_.profile().ptrOn; };
    QVBoxLayout* page = nullptr;
    QWidget* widget = column(page);

    auto* size = new LBGroup(t("工作尺寸", "Working Size"));
    // The order is step, decimals, unit, lower bound, upper bound, as the Row table in morePage()
    // shows. This one steps by 1, shows one decimal and covers 10 to 5000 mm.
    const LBNumFormat mm{1, 1, "mm", 10, 5000};
    size->content()->addWidget(number(t("宽度", "Width"), mm, &DeviceProfile::width, 100, {},
                                      "工作区宽度：画布大小和越界检查都使用它",
                                      "Work-area width: used for the canvas and the "
                                      "out-of-bounds check"));
    size->content()->addWidget(number(t("高度", "Height"), mm, &DeviceProfile::height, 100, {},
                                      "工作区高度：画布大小和越界检查都使用它",
                                      "Work-area height: used for the canvas and the "
                                      "out-of-bounds check"));
    size->content()->addWidget(boolSwitch("CNC 机器", "CNC Machine", &DeviceProfile::cnc, never,
                                          "PELKOR 是激光雕刻机，不是 CNC 铣床",
                                          "PELKOR devices are lasers, not CNC mills"));
    size->content()->addWidget(
        boolSwitch("机器坐标", "Machine Coordinates", &DeviceProfile::machineCoords, never,
                   "作业总是使用工作坐标（G54）", "Jobs always run in work coordinates (G54)"));
    page->addWidget(size);

    auto* offset = new LBGroup(t("激光偏移", "Laser Offset"));
    offset->content()->addWidget(boolSwitch(
        "启用指示光偏移", "Enable pointer offset", &DeviceProfile::ptrOn, {},
        "红色指示光与激光点的距离；“把激光头移到所选图形”会加上该偏移",
        "Distance from the red pointer to the laser spot; Move Laser to Selection adds it"));
    const LBNumFormat pointer{0.1, 2, "mm", -100, 100};
    offset->content()->addWidget(number(QStringLiteral("X"), pointer, &DeviceProfile::ptrX, 110,
                                        pointerOn, "指示光 X 偏移", "Pointer X offset"));
    offset->content()->addWidget(number(QStringLiteral("Y"), pointer, &DeviceProfile::ptrY, 110,
                                        pointerOn, "指示光 Y 偏移", "Pointer Y offset"));
    page->addWidget(offset);

    auto* origin = new LBGroup(t("原点", "Origin"));
    auto* corners = new QGridLayout;
    // The position in this array is the value stored in origin, so reordering the entries would
    // change the meaning of saved profiles as well as the layout.
    const std::pair<const char*, const char*> names[] = {{"左上", "Top left"},
                                                         {"右上", "Top right"},
                                                         {"左下", "Bottom left"},
                                                         {"右下", "Bottom right"}};
    for (int i = 0; i < 4; ++i) {
        // No button group keeps the radios exclusive. The click stores i and calls sync(), where
        // every radio compares its own i with the stored origin, so the previous one is cleared
        // there.
        auto* radio = new LBRadio(t(names[i].first, names[i].second), [this, i] {
            model_.profile().origin = i;
            sync();
        });
        syncs_.push_back([this, radio, i] { radio->setSelected(model_.profile().origin == i); });
        // Two columns, filled row by row: index 2, bottom left, goes to row 1, column 0, and index
        // 3 to row 1, column 1, so the grid mirrors the corners of the work area.
        corners->addWidget(radio, i / 2, i % 2);
    }
    origin->content()->addLayout(corners);
    page->addWidget(origin);

    auto* z = new LBGroup(t("Z 轴控制", "Z Control"));
    z->setToolTip(t("PELKOR 机器没有 Z 轴，作业不输出 Z 移动",
                    "PELKOR machines have no Z axis; jobs contain no Z moves"));
    z->content()->addWidget(
        boolSwitch("启用 Z 轴", "Enable Z Axis", &DeviceProfile::zEnable, never));
    z->content()->addWidget(
        boolSwitch("反转 Z 方向", "Reverse Z Direction", &DeviceProfile::zReverse, never));
    z->content()->addWidget(
        boolSwitch("仅相对 Z 移动", "Relative Z Moves Only", &DeviceProfile::zRelative, never));
    z->content()->addWidget(
        boolSwitch("优化 Z 移动", "Optimize Z Moves", &DeviceProfile::zOptimize, never));
    page->addWidget(z);

    auto* units = new LBGroup(t("设备单位", "Device Units"));
    // Metric comes first because false is the first value. The bool is both the stored setting and
    // what each radio compares itself with on sync.
    for (bool imperial : {false, true}) {
        auto* radio = new LBRadio(imperial ? t("英制（英寸）", "Imperial (Inches)")
                                           : t("公制（毫米）", "Metric (Millimeters)"),
                                  [this, imperial] {
                                      model_.profile().imperial = imperial;
                                      sync();
                                  });
        radio->setToolTip(imperial ? t("G-code 以英寸输出（G20），坐标和速度都换算",
                                       "G-code in inches (G20); coordinates and speeds are "
                                       "converted")
                                   : t("G-code 以毫米输出（G21）", "G-code in millimetres (G21)"));
        syncs_.push_back(
            [this, radio, imperial] { radio->setSelected(model_.profile().imperial == imperial); });
        units->content()->addWidget(radio);
    }
    page->addWidget(units);

    auto* control = new LBGroup(t("控制单位", "Control Units"));
    auto* speed = new LBPicker({{"min", "mm/min"}, {"s", "mm/sec"}}, "min", 146);
    speed->setToolTip(t("图层速度的显示单位", "Unit used to show layer speeds"));
    speed->onPick = [this](const std::string& id) {
        // Only the id "s" selects seconds; any other id counts as minutes.
        model_.profile().ctrlPerSec = id == "s";
        sync();
    };
    syncs_.push_back(
        [this, speed] { speed->setSelected(model_.profile().ctrlPerSec ? "s" : "min"); });
    control->content()->addWidget(speed);
    control->content()->addWidget(
        boolSwitch("关联控制单位和设计单位", "Link Control and Design Units",
                   &DeviceProfile::linkUnits, never, "速度总是以毫米显示（不支持英寸速度）",
                   "Speeds are always shown in millimetres (inch speeds are not supported)"));
    page->addWidget(control);
    page->addStretch(1);
    // The switches and radios above were created without a value, and the fields without their
    // enabled state. This first pass takes both from the profile, so it has to come after the last
    // control is registered.
    sync();
    return widget;
}

QWidget* DeviceSettingsPages::basicPage() {
    const auto never = [] { return false; };
    auto* widget = new QWidget;
    auto* columns = new QHBoxLayout(widget);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    QVBoxLayout* left = nullptr;
    QVBoxLayout* right = nullptr;
    // column() assigns left and right through its reference parameter, so both are null until
    // these two calls have run.
    columns->addWidget(column(left), 1, Qt::AlignTop);
    columns->addWidget(column(right), 1, Qt::AlignTop);

    auto* general = new LBGroup(t("常规选项", "General Options"));
    general->content()->addWidget(
        number(t("桥接脉冲宽度（毫米）", "Tab Pulse Width (mm)"), LBNumFormat{0.01, 2, "", 0, 10},
               &DeviceProfile::tabPulse, 90, never,
               "PELKOR 的桥接是激光关闭的间隙（见“桥接”工具），不使用脉冲",
               "PELKOR tabs are laser-off gaps (see the Tabs tool); no "
               "pulses are used"));
    auto* checklistLine = new QHBoxLayout;
    checklistLine->addWidget(boolSwitch(
        "启用作业检查清单", "Enable Job Checklist", &DeviceProfile::checklistOn, {},
        "开始作业前在确认框中列出检查项", "Lists your checks in the Start confirmation"));
    auto* edit = new QPushButton(t("编辑", "Edit"));
    // As a child of the page the popup is deleted with it, while the Qt::Popup flag makes it a
    // window of its own that closes on a click outside.
    checklistPopup_ = new QWidget(widget, Qt::Popup);
    auto* popupLayout = new QVBoxLayout(checklistPopup_);
    popupLayout->addWidget(new QLabel(t("每行一项", "One item per line")));
    auto* checklist = new QPlainTextEdit(QString::fromStdString(model_.profile().checklist));
    checklist->setMinimumSize(320, 160);
    // Each change stores the whole text. The editor has no closure in syncs_, so a sync during
    // typing cannot reset the text or the cursor; on the other hand, a checklist changed elsewhere
    // in the model appears only after the page is rebuilt. Connecting after the constructor has
    // set the text keeps the initial load from being written back.
    QObject::connect(checklist, &QPlainTextEdit::textChanged, checklist, [this, checklist] {
        model_.profile().checklist = checklist->toPlainText().toStdString();
    });
    popupLayout->addWidget(checklist);
    QObject::connect(edit, &QPushButton::clicked, edit, [popup = checklistPopup_, edit] {
        // A popup window is placed in screen coordinates, so the button's lower left corner is
        // mapped to global first. The position is worked out on every click because the dialog may
        // have moved.
        popup->move(edit->mapToGlobal(QPoint(0, edit->height())));
        popup->show();
    });
    checklistLine->addWidget(edit);
    general->content()->addLayout(checklistLine);
    general->content()->addWidget(boolSwitch(
        "连续走边框", "Frame Continuously", &DeviceProfile::frameLoop, {},
        "“走边框”反复执行，直到再次点击“走边框”", "Frame repeats until you press Frame again"));
    general->content()->addWidget(boolSwitch("交换输出到激光器的 X/Y", "Swap X/Y Output to Laser",
                                             &DeviceProfile::swapXY, {}, "G-code 中 X 和 Y 互换",
                                             "X and Y are exchanged in the G-code"));
    general->content()->addWidget(
        boolSwitch("在项目文件中保存 / 载入旋转轴设置",
                   "Save/Load Rotary Settings with Project Files", &DeviceProfile::rotarySave,
                   never, "PELKOR 机器没有旋转轴", "PELKOR machines have no rotary axis"));
    left->addWidget(general);

    auto* scan = new LBGroup(t("扫描偏移调整", "Scanning Offset Adjust"));
    scan->content()->addWidget(boolSwitch(
        "启用扫描偏移调整", "Enable Scanning Offset Adjustment", &DeviceProfile::scanOn, {},
        "双向图像雕刻时，反向扫描行按表中该速度的偏移量平移",
        "In two-way image engraving, reverse scan lines are shifted by the table value for "
        "their speed"));
    auto* lasers = new QHBoxLayout;
    for (std::int64_t laser : {1, 2}) {
        auto* radio = new LBRadio(laser == 1 ? t("激光 1", "Laser 1") : t("激光 2", "Laser 2"),
                                  [this, laser] {
                                      model_.profile().scanLaser = laser;
                                      sync();
                                  });
        // Disabled here once, and the closure below touches only the selection, so no sync enables
        // it again. A profile that holds scanLaser 2 still shows this radio as selected.
        if (laser == 2) {
            radio->setEnabled(false);
            radio->setToolTip(t("只有一个激光头", "There is only one laser"));
        }
        syncs_.push_back(
            [this, radio, laser] { radio->setSelected(model_.profile().scanLaser == laser); });
        lasers->addWidget(radio);
    }
    scan->content()->addLayout(lasers);
    scanTable_ = new ScanOffsetTable(
        model_, locale_,
        {t("速度", "Speed"), t("行偏移", "Line Shift"), t("初始偏移", "Initial Offset")});
    scan->content()->addWidget(scanTable_);
    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton(t("添加", "Add"));
    add->setToolTip(t("添加一行（速度 mm/s）", "Add a row (speed in mm/s)"));
    auto* remove = new QPushButton(t("删除", "Delete"));
    // The table has no closure in syncs_, so its rows must be rebuilt explicitly after the model
    // has changed. sync() comes last, because the Delete button then reads the selection that the
    // new row and the rebuild have left.
    QObject::connect(add, &QPushButton::clicked, add, [this] {
        model_.addScanRow();
        scanTable_->rebuild();
        sync();
    });
    QObject::connect(remove, &QPushButton::clicked, remove, [this] {
        model_.deleteScanRow();
        scanTable_->rebuild();
        sync();
    });
    // Delete acts on the row selected in the model, so it is enabled only while there is a
    // selection. The onSelect handler below runs sync() to keep the button in step with clicks in
    // the table.
    syncs_.push_back([this, remove] { remove->setEnabled(model_.scanSel().has_value()); });
    scanTable_->onSelect = [this] { sync(); };
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    scan->content()->addLayout(rowButtons);
    auto* fileButtons = new QHBoxLayout;
    auto* import = new QPushButton(t("导入", "Import"));
    import->setToolTip(t("从 CSV 读取（速度, 行偏移, 初始偏移）",
                         "Read a CSV (speed, line shift, initial offset)"));
    auto* exportButton = new QPushButton(t("导出", "Export"));
    exportButton->setToolTip(t("把表格保存为 CSV", "Save the table as CSV"));
    QObject::connect(import, &QPushButton::clicked, import, [this] {
        // The callback is tested at the click, not while building, so the owner may set it after
        // the page exists, and an unset one makes the button do nothing. No refresh follows here;
        // showing imported rows is up to the callback.
        if (onImport) {
            onImport();
        }
    });
    QObject::connect(exportButton, &QPushButton::clicked, exportButton, [this] {
        if (onExport) {
            onExport();
        }
    });
    fileButtons->addWidget(import);
    fileButtons->addWidget(exportButton);
    scan->content()->addLayout(fileButtons);
    left->addWidget(scan);

    right->addWidget(otherOptions());
    // Also covers the controls from otherOptions(), which registers closures but does not sync by
    // itself.
    sync();
    return widget;
}

QWidget* DeviceSettingsPages::otherOptions() {
    const auto never = [] { return false; };
    // These two tests tie number fields to a switch in the same group: the framing power follows
    // the fire button, and the finish coordinates follow Return to Finish Position. boolSwitch
    // calls sync() on every toggle, so the fields react at once.
    const auto fireOn = [this] { return model_.profile().fireBtn; };
    const auto finishOn = [this] { return model_.profile().retFinish; };
    auto* group = new LBGroup(t("其他选项", "Other options"));
    QVBoxLayout* c = group->content();
    c->addWidget(boolSwitch("启动时自动回原点", "Auto-Home on Startup", &DeviceProfile::autoHome,
                            {}, "连接后发送 $H 回原点（机器必须有限位开关）",
                            "Sends $H after connecting (the machine needs limit switches)"));
    auto* fast = new QHBoxLayout;
    fast->addWidget(boolSwitch("快速空白扫描", "Fast Whitespace Scan", &DeviceProfile::fastWS,
                               never, "图像空白处已经以激光关闭的同速移动跳过",
                               "Blank image areas are already crossed laser-off at scan speed"));
    fast->addWidget(number(std::nullopt, LBNumFormat{1, 0, "", 0, kFieldMax},
                           &DeviceProfile::fastWSSpeed, 90, never));
    c->addLayout(fast);
    c->addWidget(boolSwitch("启用 $J 点动", "Enable $J Jogging", &DeviceProfile::jogJ, {},
                            "“移动”面板使用 $J= 点动（可随时停止）；关闭则用 G91 G0",
                            "The Move panel jogs with $J= (can be stopped); off uses G91 G0"));
    c->addWidget(boolSwitch("启用 DTR 信号", "Enable DTR signal", &DeviceProfile::dtr, {},
                            "USB 串口连接时置位 DTR", "Asserts DTR on USB serial connections"));
    c->addWidget(boolSwitch("启用激光点射按钮", "Enable Laser Fire Button", &DeviceProfile::fireBtn,
                            {}, "允许走边框时以低功率出光（默认关闭）",
                            "Allows low-power laser while framing (off by default)"));
    auto* framing = new QHBoxLayout;
    framing->setContentsMargins(8, 0, 0, 0);
    // Built by hand because its state is not a plain bool field: it is read with framingOn() and
    // written with setFramingOn(). The sync after a toggle lets the power field beside it show
    // whatever framePct the model then holds.
    auto* framingSwitch = new LBSwitch(t("走边框时开启激光", "Laser On When Framing"));
    framingSwitch->setToolTip(t("走边框时以该功率出光（最大 10%）。注意安全！",
                                "Fires the laser at this power while framing (max 10%). Mind "
                                "safety!"));
    framingSwitch->onToggle = [this](bool on) {
        model_.setFramingOn(on);
        sync();
    };
    syncs_.push_back([this, framingSwitch] {
        framingSwitch->setOn(model_.framingOn());
        // Without the fire button, framing with the laser on cannot be switched here. Only the
        // enabled state changes; the switch still shows what framingOn() reports.
        framingSwitch->setEnabled(model_.profile().fireBtn);
    });
    framing->addWidget(framingSwitch);
    // The upper bound of 10 is the limit of 10% that the tooltip of the switch promises, so the
    // two should be changed together.
    framing->addWidget(number(std::nullopt, LBNumFormat{0.5, 2, "%", 0, 10},
                              &DeviceProfile::framePct, 90, fireOn));
    c->addLayout(framing);
    c->addWidget(boolSwitch("启用“越界”警告", "Enable 'Out of Bounds' Warning",
                            &DeviceProfile::oobWarn, {}, "开始作业时，若有图形超出工作区则提示",
                            "Warns at Start when shapes are outside the work area"));
    c->addWidget(boolSwitch("启用 G-code 聚合", "Enable GCode Clustering",
                            &DeviceProfile::clustering, never, "PELKOR 固件不支持聚合 G-code",
                            "PELKOR firmware does not support clustered G-code"));
    c->addWidget(boolSwitch("返回结束位置", "Return to Finish Position", &DeviceProfile::retFinish,
                            {}, "作业结束后移动到下面的位置；关闭则停在原处",
                            "Moves here when the job ends; off stays where it finished"));
    auto* finish = new QHBoxLayout;
    // Negative positions are allowed, with the same limit of 100000 mm on both sides of zero.
    const LBNumFormat position{1, 1, "mm", -kFieldMax, kFieldMax};
    finish->addWidget(number(QStringLiteral("X:"), position, &DeviceProfile::finX, 90, finishOn));
    finish->addWidget(number(QStringLiteral("Y:"), position, &DeviceProfile::finY, 90, finishOn));
    c->addLayout(finish);
    c->addWidget(boolSwitch("定期查询激光头位置", "Query regularly for laser position",
                            &DeviceProfile::query, {}, "连接时每秒发送“?”读取状态",
                            "Sends '?' every second while connected"));
    c->addWidget(new HouseText(t("辅助吹气", "Air Assist")));
    auto* air = new QHBoxLayout;
    // The lambdas keep the bare pointer, which is fine because string literals live as long as the
    // program. The selection below is read through airChoice() rather than from the air field that
    // the click writes.
    for (const char* command : {"M7", "M8"}) {
        auto* radio = new LBRadio(QString::fromLatin1(command), [this, command] {
            model_.profile().air = command;
            sync();
        });
        // The string_view makes this a comparison of characters; two const char pointers would be
        // compared by address.
        radio->setToolTip(std::string_view(command) == "M7"
                              ? t("图层开启吹气时用 M7", "Air-assist layers use M7")
                              : t("图层开启吹气时用 M8", "Air-assist layers use M8"));
        syncs_.push_back(
            [this, radio, command] { radio->setSelected(model_.airChoice() == command); });
        air->addWidget(radio);
        air->addStretch(1);
    }
    c->addLayout(air);

    // number() accepts only double fields, and sMax needs a cast to double, so this field is wired
    // by hand. Its value goes through setSMax() instead of straight into the profile. The lower
    // bound of 1 keeps zero out as the value for full power.
    auto* sMax = new LBNum(t("S 值最大值", "S-value Max"), LBNumFormat{100, 0, "", 1, kFieldMax},
                           static_cast<double>(model_.profile().sMax), 128, Qt::AlignLeading);
    sMax->setToolTip(t("100% 功率对应的 S 值（应与控制器 $30 一致）",
                       "S value for 100% power (should match the controller's $30)"));
    sMax->onValue = [this](double value) { model_.setSMax(value); };
    syncs_.push_back([this, sMax] { sMax->setValue(static_cast<double>(model_.profile().sMax)); });
    c->addWidget(sMax);
    auto* baudLine = new QHBoxLayout;
    baudLine->addWidget(new HouseText(t("波特率", "Baud Rate")));
    PickerItems rates;
    for (std::int64_t rate : kDeviceBaudRates) {
        // The first text is the id that onPick receives and pickBaud() takes; the second is
        // formatted for the user's locale and serves only for display. sync() builds the id with
        // the same baudId(), so the current rate is found among the items.
        rates.emplace_back(DeviceSettings::baudId(rate),
                           formatGroupedInteger(locale_, rate).toStdString());
    }
    auto* baud = new LBPicker(rates, DeviceSettings::baudId(model_.profile().baud), 146);
    baud->setToolTip(t("USB 串口速度", "USB serial speed"));
    baud->onPick = [this](const std::string& id) {
        model_.pickBaud(id);
        sync();
    };
    syncs_.push_back(
        [this, baud] { baud->setSelected(DeviceSettings::baudId(model_.profile().baud)); });
    baudLine->addWidget(baud);
    baudLine->addStretch(1);
    c->addLayout(baudLine);
    auto* transferLine = new QHBoxLayout;
    transferLine->addWidget(new HouseText(t("传输模式", "Transfer mode")));
    // Shows the stored mode but is disabled and has no closure in syncs_, so it keeps the value it
    // had when the page was built. The same holds for the target buffer field below.
    auto* transfer = new LBPicker({{"buffered", t("缓冲", "Buffered").toStdString()},
                                   {"sync", t("同步", "Synchronous").toStdString()}},
                                  model_.profile().transfer, 146);
    transfer->setEnabled(false);
    transfer->setToolTip(
        t("作业总是逐行确认发送", "Jobs are always streamed line by line with acknowledgements"));
    transferLine->addWidget(transfer);
    transferLine->addStretch(1);
    c->addLayout(transferLine);
    auto* buffer =
        new LBNum(t("目标缓冲区", "Target Buffer"), LBNumFormat{1, 0, "", 1, 100000},
                  static_cast<double>(model_.profile().targetBuffer), 128, Qt::AlignLeading);
    buffer->setEnabled(false);
    c->addWidget(buffer);
    return group;
}

QWidget* DeviceSettingsPages::gcodePage(double editorHeight) {
    QVBoxLayout* page = nullptr;
    QWidget* widget = column(page);
    auto* scripts = new LBGroup(t("开始 / 结束脚本", "Start / End Scripts"));
    scripts->content()->addWidget(
        note(t("下面的 G-code "
               "会加到每个作业输出的开头和结尾。不会做任何检查，请自行确保这些命令不会损坏机器。",
               "The following GCode will be added to the start and end of each job output. No "
               "validation is performed and it is up to the user to ensure the commands will not "
               "damage their machine.")));
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Runs over the two string fields by member pointer, start before end. scripts_ gets its
    // editors in that order, so after clear() and one build index 0 is the start script and index
    // 1 the end script.
    for (std::string DeviceProfile::*field : {&DeviceProfile::startG, &DeviceProfile::endG}) {
        const bool start = field == &DeviceProfile::startG;
        scripts->content()->addWidget(
            new HouseText(start ? t("开始 G-code", "Start GCode") : t("结束 G-code", "End GCode")));
        auto* editor = new QPlainTextEdit(QString::fromStdString(model_.profile().*field));
        editor->setFont(mono);
        // The cast drops the fraction, so a height of 120.7 becomes 120 pixels.
        editor->setFixedHeight(static_cast<int>(editorHeight));
        // Stores the text exactly as typed on every change, with no trimming or checking, as the
        // note above tells the user. Like the checklist, the editors are not in syncs_, so a sync
        // never disturbs the cursor, and outside changes to startG or endG do not show here by
        // themselves.
        QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [this, editor, field] {
            model_.profile().*field = editor->toPlainText().toStdString();
        });
        scripts->content()->addWidget(editor);
        scripts_.push_back(editor);
    }
    page->addWidget(scripts);

    auto* more = new LBGroup(t("其他 G-code 设置", "Additional GCode Settings"));
    more->content()->addWidget(
        boolSwitch("过扫描使用 G0 移动", "Use G0 Moves for Overscan", &DeviceProfile::g0Overscan,
                   {}, "激光关闭的过扫描（G1 S0）改为 G0 快速移动",
                   "Laser-off overscan moves (G1 S0) are sent as G0 rapids"));
    more->content()->addWidget(boolSwitch(
        "每条 G1 命令都输出 S 值", "Emit S Value With Every G1 Command", &DeviceProfile::sEvery, {},
        "关闭：S 值只在变化时输出", "Off: S is only written when it changes"));
    more->content()->addWidget(boolSwitch(
        "连接时读取设置", "Fetch Settings on Connect", &DeviceProfile::fetchOnConnect, {},
        "连接后读取 $$（只读），若 $30 与 S 最大值不同则提示",
        "Reads $$ after connecting (read-only) and warns when $30 differs from S-value Max"));
    more->content()->addWidget(boolSwitch(
        "连接时检查工件坐标偏移", "Check for workpiece offsets on Connect",
        &DeviceProfile::checkOffsets, {}, "连接后读取 $#（只读），若 G54 偏移不为零则提示",
        "Reads $# after connecting (read-only) and warns when the G54 offset is not zero"));
    page->addWidget(more);
    page->addStretch(1);
    sync();
    return widget;
}

QWidget* DeviceSettingsPages::morePage() {
    QVBoxLayout* page = nullptr;
    QWidget* widget = column(page);
    auto* group = new LBGroup(t("模拟设置", "Simulation Settings"));
    group->setFixedWidth(560);
    page->addWidget(group, 0, Qt::AlignLeading);
    page->addStretch(1);
    QVBoxLayout* c = group->content();
    c->addWidget(note(t("这些设置用于调整预览 / 模拟的时间。",
                        "These settings are to adjust preview / simulation timing."),
                      true));
    c->addWidget(note(t("它们不会影响控制器。", "They do not affect your controller."), true));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    // One line of the timing grid. A null y means a single value instead of an X/Y pair, and a
    // null zh marks a divider, for which the other members are not read.
    struct Row {
        const char* zh;
        const char* en;
        double DeviceProfile::*x;
        double DeviceProfile::*y;
        double step;
        int digits;
        double lower;
        const char* unit;
    };
    // Speeds and accelerations per axis have a lower bound of 0.1, so zero cannot be entered; the
    // remaining rows allow 0. The upper bound is kFieldMax for all rows and is added in the loop.
    const Row rows[] = {
        {"最大速度 X：", "Maximum Speed X:", &DeviceProfile::maxX, &DeviceProfile::maxY, 1, 1, 0.1,
         "mm/sec"},
        {"切割加速度 X：", "Cut Acceleration X:", &DeviceProfile::cutAccX, &DeviceProfile::cutAccY,
         100, 1, 0.1, "mm/sec^2"},
        {"雕刻加速度 X：", "Engrave Acceleration X:", &DeviceProfile::engAccX,
         &DeviceProfile::engAccY, 100, 1, 0.1, "mm/sec^2"},
        {"快速移动速度：", "Rapid Speed:", &DeviceProfile::rapid, nullptr, 10, 1, 0, "mm/sec"},
        {"拐角精度：", "Corner Accuracy:", &DeviceProfile::cornerAcc, nullptr, 0.001, 3, 0, "mm"},
        {"最小拐角速度：", "Minimum Corner Speed:", &DeviceProfile::minCorner, nullptr, 0.1, 2, 0,
         "mm/sec"},
        {nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr},
        {"切割速度比例：", "Cut Speed Scale:", &DeviceProfile::cutScale, nullptr, 1, 1, 0, "%"},
        {"全局速度比例：", "Global Speed Scale:", &DeviceProfile::globalScale, nullptr, 1, 1, 0,
         "%"},
    };
    int r = 0;
    for (const Row& row : rows) {
        if (row.zh == nullptr) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            // The divider spans all five columns. It advances r itself because continue skips the
            // increment at the end of the loop: the divider, seventh in the table, takes grid row
            // 6 and Cut Speed Scale follows in row 7.
            grid->addWidget(divider, r++, 0, 1, 5);
            continue;
        }
        // The unit is left empty because it gets a label of its own in the grid, which keeps the
        // units aligned and shows one unit for an X/Y pair.
        const LBNumFormat format{row.step, row.digits, "", row.lower, kFieldMax};
        grid->addWidget(new HouseText(t(row.zh, row.en)), r, 0, Qt::AlignTrailing);
        grid->addWidget(number(std::nullopt, format, row.x, 86, {}), r, 1);
        if (row.y != nullptr) {
            grid->addWidget(new HouseText(QStringLiteral("Y:")), r, 2, Qt::AlignTrailing);
            grid->addWidget(number(std::nullopt, format, row.y, 86, {}), r, 3);
            grid->addWidget(new HouseText(QString::fromLatin1(row.unit)), r, 4, Qt::AlignLeading);
        } else {
            // Without a Y field the unit moves up beside the value in column 2 and spans columns 2
            // to 4, so a long unit does not widen the narrow "Y:" column.
            grid->addWidget(new HouseText(QString::fromLatin1(row.unit)), r, 2, 1, 3,
                            Qt::AlignLeading);
        }
        ++r;
    }
    c->addLayout(grid);
    // Created without text; the closure registered below sets the label on each sync, so it can
    // follow the state of the model.
    readButton_ = new QPushButton;
    readButton_->setToolTip(t("连接时读取 $110 / $111（最大速度）和 $120 / $121（加速度）",
                              "Reads $110 / $111 (max speed) and $120 / $121 (acceleration) "
                              "when connected"));
    QObject::connect(readButton_, &QPushButton::clicked, readButton_, [this] {
        // The sync afterwards copies whatever the call has changed in the profile into the fields
        // and updates the button's label.
        model_.readFromController();
        sync();
    });
    // The closure keeps its own copy of the pointer instead of reading the readButton_ member,
    // which clear() sets to null.
    syncs_.push_back([this, button = readButton_] {
        button->setText(QString::fromStdString(model_.readButtonLabel()));
    });
    c->addWidget(readButton_);
    // Besides setting the enabled state of the fields, this gives the read button its first text.
    sync();
    return widget;
}

}  // namespace pelkor
