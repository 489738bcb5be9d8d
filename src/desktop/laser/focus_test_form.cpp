// focus_test_form.cpp - The focus-test form: Z steps or a ramp.
#include "desktop/laser/focus_test_form.h"

#include <QLabel>
#include <QVBoxLayout>

#include "desktop/house/lb_num.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"

namespace pelkor {

namespace {

// Edits the sheet's `foc` settings through one picker, two groups of rows and four shared fields.
// Each control writes its value straight into the sheet and then runs changed(), which shows the
// rows of the current mode, rewrites the heights line and tells the owner through the parts'
// callback. The setters keep references to fields inside the sheet, so the sheet must outlive this
// form.
QVBoxLayout* stackOf(QWidget* widget) {
    auto* stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    return stack;
}

}  // namespace

FocusTestForm::FocusTestForm(LaserFormParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    LaserToolsGen::FocusCfg& foc = parts_.sheet.foc;
    const double fs = parts_.fontScale;
    // Makes a setter for one double field. It captures the field inside the sheet by reference,
    // not the local `foc` alias, so it stays valid after the constructor returns.
    auto into = [this](double& field) {
        return [this, &field](double v) {
            field = v;
            changed();
        };
    };
    QVBoxLayout* stack = stackOf(this);
    // A mode other than "z" is shown as Ramp, the same test that decides which rows are visible.
    method_ = new DlgSegments({laserText("Z 轴分级", "Z Steps"), laserText("斜坡", "Ramp")},
                              foc.mode == "z" ? 0 : 1, this);
    method_->setFixedWidth(260);
    method_->onPick = [this](int index) {
        parts_.sheet.foc.mode = index == 0 ? "z" : "ramp";
        changed();
    };
    stack->addWidget(laserLabelled(laserText("方式", "Method"), method_, this));

    rampRows_ = new QWidget(this);
    QVBoxLayout* ramp = stackOf(rampRows_);
    ramp->addWidget(
        dlgNote(laserText("把板子斜放，激光沿长线走一遍；线最细处到板面的高度就是焦距。",
                          "Tilt the board and burn one long line; the height at the "
                          "thinnest spot is the focus distance."),
                fs, rampRows_));
    ramp->addWidget(laserNum(laserText("长度", "Length"), {5, 0, " mm", 10, 400}, foc.rampLength,
                             into(foc.rampLength), rampRows_));
    ramp->addWidget(laserNum(laserText("刻度间隔", "Tick Spacing"), {1, 0, " mm", 1, 50}, foc.tick,
                             into(foc.tick), rampRows_));
    stack->addWidget(rampRows_);

    zRows_ = new QWidget(this);
    QVBoxLayout* z = stackOf(zRows_);
    z->addWidget(
        dlgNote(laserText("每条线用不同的 Z 高度，最细的一条就是最佳焦距。需要带 Z 轴的机器。",
                          "One line per Z height; the thinnest line is the best focus. "
                          "Needs a machine with a Z axis."),
                fs, zRows_));
    z->addWidget(laserNum(
        laserText("线条数", "Lines"), {1, 0, "", 2, 30}, static_cast<double>(foc.steps),
        [this](double v) {
            // The number field hands over a double while `steps` is a whole number, so this setter
            // rounds instead of using into().
            parts_.sheet.foc.steps = roundedSetting(v);
            changed();
        },
        zRows_));
    z->addWidget(laserNum(laserText("起始 Z", "Start Z"), {0.1, 2, " mm", -20, 20}, foc.zStart,
                          into(foc.zStart), zRows_));
    z->addWidget(laserNum(laserText("Z 步进", "Z Step"), {0.1, 2, " mm", -5, 5}, foc.zStep,
                          into(foc.zStep), zRows_));
    z->addWidget(laserNum(laserText("线长", "Line Length"), {1, 0, " mm", 2, 200}, foc.length,
                          into(foc.length), zRows_));
    z->addWidget(laserNum(laserText("线距", "Line Spacing"), {0.5, 1, " mm", 1, 50}, foc.spacing,
                          into(foc.spacing), zRows_));
    // Created empty and filled at the end of the constructor. As a child of zRows_ it disappears
    // together with the Z rows.
    heights_ = dlgNote({}, fs, zRows_);
    z->addWidget(heights_);
    stack->addWidget(zRows_);

    stack->addWidget(laserNum(laserText("速度", "Speed"), {50, 0, " mm/min", 10, 20000}, foc.speed,
                              into(foc.speed), this));
    stack->addWidget(laserNum(laserText("功率", "Power"), {1, 0, " %", 0, 100}, foc.power,
                              into(foc.power), this));
    stack->addWidget(
        laserNum(QStringLiteral("X"), {1, 1, " mm", 0, 1000}, foc.x0, into(foc.x0), this));
    stack->addWidget(
        laserNum(QStringLiteral("Y"), {1, 1, " mm", 0, 1000}, foc.y0, into(foc.y0), this));
    // The first state is set by hand and not through changed(), because that would call the
    // owner's callback. The laser tool sheet builds its form before its button row exists, and its
    // callback works on that row.
    const bool zSteps = foc.mode == "z";
    zRows_->setVisible(zSteps);
    rampRows_->setVisible(!zSteps);
    heights_->setText(qs(parts_.sheet.focusHeightsLine()));
}

// Visibility is read back from the sheet and not from the picker, so the mode must be written
// before this runs. The heights line is refreshed in ramp mode too, so it is current when the Z
// rows come back. The owner is told last, once the form matches the sheet.
void FocusTestForm::changed() {
    const bool zSteps = parts_.sheet.foc.mode == "z";
    zRows_->setVisible(zSteps);
    rampRows_->setVisible(!zSteps);
    heights_->setText(qs(parts_.sheet.focusHeightsLine()));
    if (parts_.changed) {
        parts_.changed();
    }
}

}  // namespace pelkor
