// shape_dialog_views.cpp - The offset and circular-array tool dialogs.
#include "desktop/tools/shape_dialog_views.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/tool_dialogs.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"
#include "model/text/number_text.h"

namespace pelkor {

// Builds the offset and circular-array dialogs from rows tied to fields of the tools' shown state.
// Number rows read and write their field through a member pointer and tools.update(), so OK needs
// to hand only the workspace and the tools to the apply function. The callbacks hold the tools by
// reference, so the tools must outlive the dialogs. The offset dialog keeps its set of rows once
// built, while the circular-array dialog listens to the tools and lets showCentreRows() swap its
// rows.
DlgBinding toolsNumber(MacTools& tools, double ToolsShown::*field) {
    return {[&tools, field] { return tools.shown().*field; },
            [&tools, field](double v) { tools.update([&](ToolsShown& s) { s.*field = v; }); }};
}

DlgSwitch* toolsSwitch(const ToolDialogParts& parts, const QString& label, bool ToolsShown::*field,
                       QWidget* parent) {
    // The switch takes the flag's value once, here; afterwards this function only carries changes
    // from the switch to the tools.
    auto* toggle = new DlgSwitch(label, parts.tools.shown().*field, parts.fontScale, parent);
    // Captures the tools themselves and not `parts`, which is a constructor's parameter in the
    // dialogs and is gone by the time the switch is used.
    toggle->onToggle = [&tools = parts.tools, field](bool on) {
        tools.update([&](ToolsShown& s) { s.*field = on; });
    };
    return toggle;
}

QVBoxLayout* dialogColumn(QWidget* owner, int spacing, int width) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(spacing);
    owner->setFixedWidth(width);
    return column;
}

// Cancel closes through the tools, not by hiding a widget, because the host adds and removes
// sheets by the tools' state. Values already edited are not put back here.
DlgButtons* okButtons(const ToolDialogParts& parts, std::function<void()> ok, QWidget* parent) {
    auto* buttons = new DlgButtons(macTextFor(parts.store, "取消", "Cancel"),
                                   macTextFor(parts.store, "确定", "OK"), std::move(ok), parent);
    buttons->onCancel = [&tools = parts.tools] { closeToolDialog(tools); };
    return buttons;
}

MacOffsetDialog::MacOffsetDialog(ToolDialogParts parts, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("offsetDialog"));
    QVBoxLayout* column = dialogColumn(this, 14, 520);
    // Texts are looked up in the store's language while the dialog is built. The lambda refers to
    // the constructor's parameter, so it must not be kept in a callback.
    const auto t = [&](const char* zh, const char* en) { return macTextFor(parts.store, zh, en); };
    column->addWidget(dlgTitle(t("偏移图形", "Offset Shapes"), parts.fontScale, this));
    distance_ =
        new DlgNum({t("偏移距离（+ 向外 / − 向内）", "Distance (+ out / − in)"),
                    {-100, 100},
                    0.5,
                    2,
                    QStringLiteral("mm")},
                   toolsNumber(parts.tools, &ToolsShown::ofDist), parts.store.executor(), this);
    column->addWidget(distance_);

    // The order must match the labels given to DlgSegments below, since the picked index selects
    // the string to store. Being static, the table is still there when onPick runs after the
    // constructor has returned.
    static const char* const kJoins[] = {"round", "miter", "bevel"};
    // A stored value that matches no entry shows as index 0, "round", without being written back;
    // "bevel" gives 2.
    int join = 0;
    for (int i = 0; i < 3; ++i) {
        if (parts.tools.shown().ofJoin == kJoins[i]) {
            join = i;
        }
    }
    auto* joins =
        new DlgSegments({t("圆角", "Round"), t("尖角", "Miter"), t("斜角", "Bevel")}, join, this);
    joins->setObjectName(QStringLiteral("joins"));
    joins->onPick = [&tools = parts.tools](int i) {
        tools.update([&](ToolsShown& s) { s.ofJoin = kJoins[i]; });
    };
    column->addWidget(dlgLabelledRow(t("拐角", "Corners"), 170, joins, this));

    DlgSwitch* remove =
        toolsSwitch(parts, t("删除原图形", "Delete original"), &ToolsShown::ofDelete, this);
    remove->setObjectName(QStringLiteral("deleteOriginal"));
    column->addWidget(remove);
    column->addWidget(
        dlgNote(t("所选图形会先合并再偏移；开放路径只能向外偏移（变成闭合轮廓）。",
                  "Selected shapes are merged before offsetting; open paths only offset outward "
                  "(into a closed outline)."),
                parts.fontScale, this));
    buttons_ = okButtons(
        parts, [&ws = parts.ws, &tools = parts.tools] { applyOffsetDialog(ws, tools); }, this);
    column->addWidget(buttons_);
}

// Unlike the offset dialog, this one keeps its parts, because showCentreRows() reads the
// workspace, the tools and the store long after construction.
MacCircArrayDialog::MacCircArrayDialog(ToolDialogParts parts, QWidget* parent)
    : QWidget(parent), parts_(parts) {
    setObjectName(QStringLiteral("circArrayDialog"));
    QVBoxLayout* column = dialogColumn(this, 12, 560);
    const auto t = [&](const char* zh, const char* en) { return macTextFor(parts.store, zh, en); };
    Executor& executor = parts.store.executor();
    MacTools& tools = parts.tools;
    column->addWidget(dlgTitle(t("环形阵列", "Circular Array"), parts.fontScale, this));
    // The count is stored as a double like the other numbers, since toolsNumber() takes only
    // double members.
    count_ = new DlgNum({t("数量（含原图形）", "Count (incl. original)"), {2, 500}, 1, 0, {}},
                        toolsNumber(tools, &ToolsShown::caCount), executor, this);
    column->addWidget(count_);

    auto* mode = new DlgSegments({t("按半径", "By radius"), t("指定中心点", "Center point")},
                                 tools.shown().caUseCenter ? 1 : 0, this);
    mode->setObjectName(QStringLiteral("centreMode"));
    // Index 1 is the centre point. The pick only stores the flag; the rows change when the tools
    // report it and showCentreRows() runs.
    mode->onPick = [&tools](int i) {
        tools.update([&](ToolsShown& s) { s.caUseCenter = i == 1; });
    };
    column->addWidget(dlgLabelledRow(t("中心", "Center"), 170, mode, this));

    const QString mm = QStringLiteral("mm");
    const QString degrees = QStringLiteral("°");
    // Each way of setting the centre has its own container, so one call hides a whole group and
    // the column closes the gap.
    pointRows_ = new QWidget(this);
    auto* pointColumn = new QVBoxLayout(pointRows_);
    pointColumn->setContentsMargins(0, 0, 0, 0);
    pointColumn->setSpacing(12);
    for (auto [zh, en, field] : {std::tuple{"中心 X", "Center X", &ToolsShown::caCX},
                                 std::tuple{"中心 Y", "Center Y", &ToolsShown::caCY}}) {
        auto* row = new DlgNum({t(zh, en), {-2000, 2000}, 1, 2, mm}, toolsNumber(tools, field),
                               executor, pointRows_);
        // The radius in the note depends on both coordinates, so an edit of either one works it
        // out again.
        row->onChange = [this] { showCentreRows(); };
        pointColumn->addWidget(row);
    }
    // Starts empty; showCentreRows() supplies the text. As a child of pointRows_, the note
    // disappears with that group whatever its own visibility.
    radiusNote_ = dlgNote({}, parts.fontScale, pointRows_);
    pointColumn->addWidget(radiusNote_);
    column->addWidget(pointRows_);

    radiusRows_ = new QWidget(this);
    auto* radiusColumn = new QVBoxLayout(radiusRows_);
    radiusColumn->setContentsMargins(0, 0, 0, 0);
    radiusColumn->setSpacing(12);
    radiusColumn->addWidget(new DlgNum({t("半径", "Radius"), {0, 2000}, 1, 2, mm},
                                       toolsNumber(tools, &ToolsShown::caRadius), executor,
                                       radiusRows_));
    radiusColumn->addWidget(
        new DlgNum({t("原图形所在角度", "Start angle (original)"), {-360, 360}, 15, 1, degrees},
                   toolsNumber(tools, &ToolsShown::caStart), executor, radiusRows_));
    column->addWidget(radiusRows_);

    column->addWidget(new DlgNum({t("总角度", "Total angle"), {-360, 360}, 15, 1, degrees},
                                 toolsNumber(tools, &ToolsShown::caTotal), executor, this));
    column->addWidget(
        toolsSwitch(parts, t("旋转副本", "Rotate copies"), &ToolsShown::caRotate, this));
    column->addWidget(dlgNote(t("360° 时副本平均分布一圈；小于 360° 时首尾各放一个。",
                                "At 360° copies are spread evenly; below 360° the first and last "
                                "copies sit at the ends."),
                              parts.fontScale, this));
    buttons_ = okButtons(
        parts, [&ws = parts.ws, &tools] { applyCircArrayDialog(ws, tools); }, this);
    column->addWidget(buttons_);

    // The signal reports only later changes, so the first state is applied by hand. This has to
    // follow the creation of both groups and the note, which the method uses without null checks.
    showCentreRows();
    toolsConnection_ = tools.changed().connect([this] { showCentreRows(); });
}

// Brings the rows in line with the stored flag: exactly one of the two groups is left visible. It
// only reads the tools, so running it from their change signal cannot set off another change.
void MacCircArrayDialog::showCentreRows() {
    const ToolsShown& s = parts_.tools.shown();
    pointRows_->setVisible(s.caUseCenter);
    radiusRows_->setVisible(!s.caUseCenter);
    // Without a radius the note is hidden and its old text stays unseen until a new value replaces
    // it.
    const std::optional<double> radius = circArrayNoteRadius(parts_.ws, s);
    radiusNote_->setVisible(radius.has_value());
    if (radius) {
        // Both translations must contain exactly "%.2f", the mark that is searched for and
        // replaced. A radius of 12.5 is formatted with two decimals and reads "Radius 12.50 mm" in
        // English.
        radiusNote_->setText(
            qs(fillInOrder(macTextFor(parts_.store, "半径 %.2f mm（选区中心到中心点）",
                                      "Radius %.2f mm (selection center to center point)")
                               .toStdString(),
                           "%.2f", {formatFixed(*radius, 2)})));
    }
}

}  // namespace pelkor
