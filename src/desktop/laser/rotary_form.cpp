// rotary_form.cpp - The rotary set-up form of the laser tool sheet.
#include "desktop/laser/rotary_form.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"

namespace pelkor {

// Lays out one column of controls that edit the rotary set-up held by the sheet in parts_. A
// number row or the type picker writes its value into the sheet and then runs changed(), which
// shows the roller row only for the "roller" type, rebuilds the info line from the sheet and calls
// the owner's callback. The switches end in changed() too. The constructor fills the same two
// widgets itself at the end, once they exist.
RotaryForm::RotaryForm(LaserFormParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    RotaryCfg& rot = parts_.sheet.rot;
    const double fs = parts_.fontScale;
    // Makes the commit callback for a number row. Capturing the reference binds to the sheet's own
    // field, so the callback still works after the constructor returns, as long as the sheet
    // lives. The field is written before changed() so that the info line is computed from the new
    // value.
    auto into = [this](double& field) {
        return [this, &field](double v) {
            field = v;
            changed();
        };
    };
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);

    enable_ = laserSwitch(
        laserText("启用旋转轴", "Enable Rotary"), rot.enabled, [this] { changed(); }, this);
    stack->addWidget(enable_);
    // A stored type of neither kind selects neither button.
    const int selected = rot.type == "roller" ? 0 : rot.type == "chuck" ? 1 : -1;
    type_ =
        new DlgSegments({laserText("滚轮", "Roller"), laserText("卡盘", "Chuck")}, selected, this);
    type_->setFixedWidth(260);
    // Index 0 stores "roller" and any other index "chuck". A stored type of neither kind stays in
    // the sheet until the user picks one.
    type_->onPick = [this](int index) {
        parts_.sheet.rot.type = index == 0 ? "roller" : "chuck";
        changed();
    };
    stack->addWidget(laserLabelled(laserText("类型", "Rotary Type"), type_, this));
    stack->addWidget(laserNum(laserText("每转步数", "Steps per Rotation"), {100, 0, "", 1, 100000},
                              rot.stepsPerRotation, into(rot.stepsPerRotation), this));
    stack->addWidget(laserNum(laserText("Y 轴每毫米步数 ($101)", "Y Steps per mm ($101)"),
                              {1, 3, "", 0.001, 10000}, rot.yStepsPerMm, into(rot.yStepsPerMm),
                              this));
    // The row is kept in a member because it is the one number row whose visibility depends on the
    // type.
    roller_ = laserNum(laserText("滚轮直径", "Roller Diameter"), {0.5, 2, " mm", 1, 500},
                       rot.rollerDiameter, into(rot.rollerDiameter), this);
    stack->addWidget(roller_);
    stack->addWidget(laserNum(laserText("物体直径", "Object Diameter"), {1, 2, " mm", 1, 1000},
                              rot.objectDiameter, into(rot.objectDiameter), this));
    mirror_ = laserSwitch(
        laserText("镜像旋转方向", "Mirror Rotary Axis"), rot.mirror, [this] { changed(); }, this);
    stack->addWidget(mirror_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    stack->addWidget(divider);
    info_ = dlgNote({}, fs, this);
    stack->addWidget(info_);
    stack->addWidget(
        dlgNote(laserText("启用后，作业、走边框和导出的 GCode 里的 Y 坐标会按比例换算。"
                          "设计高度 = 物体周长时正好绕一圈。",
                          "When enabled, Y in jobs, framing and exported G-code is "
                          "scaled. A design as tall as the object circumference "
                          "wraps exactly once."),
                fs, this));
    // Set directly rather than through changed(), which would also report a change to the owner
    // while the form is still being built.
    roller_->setVisible(rot.type == "roller");
    info_->setText(qs(parts_.sheet.rotaryInfoLine()));
}

// Expects the sheet to hold the new value already, since both the roller row and the info line are
// read back from it.
void RotaryForm::changed() {
    const RotaryCfg& rot = parts_.sheet.rot;
    roller_->setVisible(rot.type == "roller");
    info_->setText(qs(parts_.sheet.rotaryInfoLine()));
    if (parts_.changed) {
        parts_.changed();
    }
}

}  // namespace pelkor
