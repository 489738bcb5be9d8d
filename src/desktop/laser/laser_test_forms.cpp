// laser_test_forms.cpp - The material-test and line-interval-test forms.
#include "desktop/laser/laser_test_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/laser/laser_test_preview_card.h"
#include "desktop/model/dialogs/lb_num_model.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Two forms that edit the settings of a generated test pattern and show the pattern as it changes.
// Each lays out a note and two columns of fields bound to its own part of the sheet, then calls
// finish() of the shared base for the labels switch and the preview. From then on an edit writes
// the sheet first and runs changed() second, which asks the sheet for a new design, gives it to
// the preview and informs the owner.
constexpr int kColumnGap = 18;
constexpr int kRowGap = 6;

// The new layout has no parent until addLayout() hands it to `columns`, which then owns it. The
// fields placed in it have the form as their parent.
QVBoxLayout* column(QHBoxLayout* columns) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(kRowGap);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    columns->addLayout(stack);
    return stack;
}

QHBoxLayout* twoColumns(QVBoxLayout* form) {
    auto* columns = new QHBoxLayout;
    columns->setSpacing(kColumnGap);
    columns->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    form->addLayout(columns);
    return columns;
}

// Installs the stack as the form's own layout, so it can be called once per form. The margins are
// zero because the surrounding sheet brings its own padding.
QVBoxLayout* formStack(QWidget* form) {
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    return stack;
}

// Binds a whole-number setting to a number field that works in doubles. The field is held by
// reference and must outlive the returned setter. `changed` is copied, because callers pass a
// lambda that becomes a temporary std::function and is gone once the call ends.
std::function<void(double)> intoInt(std::int64_t& field, const std::function<void()>& changed) {
    return [&field, changed](double v) {
        field = roundedSetting(v);
        changed();
    };
}

// The counterpart of intoInt() for settings that are already doubles, so the value is stored as it
// comes. The same lifetime rules apply: the field by reference, the callback by copy.
std::function<void(double)> intoDouble(double& field, const std::function<void()>& changed) {
    return [&field, changed](double v) {
        field = v;
        changed();
    };
}

}  // namespace

TestPatternForm::TestPatternForm(LaserFormParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {}

// Must be the last step of a derived constructor. It creates the preview that changed() uses
// without a null check, so no setter may fire before it has run. It also puts the switch below the
// rows already in `column` and the card below both columns.
void TestPatternForm::finish(QVBoxLayout* stack, QVBoxLayout* column, bool& labelsField) {
    labels_ = laserSwitch(
        laserText("添加标签", "Add Labels"), labelsField, [this] { changed(); }, this);
    column->addWidget(labels_);
    preview_ = new LaserTestPreviewCard(this);
    stack->addWidget(preview_);
    // The first design goes straight to the card and not through changed(), since the owner's
    // callback must not run while the form is still being built.
    preview_->setDesign(parts_.sheet.testDesign());
    // The stretch takes up spare height below the card, so the rows keep their spacing when the
    // scroll area is taller than the form.
    stack->addStretch(1);
}

// The sheet already holds the new value here, because the setters write before they call. The
// preview is updated before the owner hears of the change, and an empty callback is skipped.
void TestPatternForm::changed() {
    preview_->setDesign(parts_.sheet.testDesign());
    if (parts_.changed) {
        parts_.changed();
    }
}

MaterialTestForm::MaterialTestForm(LaserFormParts parts, QWidget* parent)
    : TestPatternForm(std::move(parts), parent) {
    // Taken from the base's parts_, since `parts` was moved into the base constructor. The setters
    // below keep references to fields of this config inside the sheet.
    LaserToolsGen::MaterialCfg& mat = parts_.sheet.mat;
    // Captures only the form, so the copies held by the setters stay valid after the constructor
    // ends. It also gives them access to the protected changed().
    auto update = [this] { changed(); };
    QVBoxLayout* stack = formStack(this);
    // The count is joined into each language's sentence before it is translated.
    const std::string zh = "按列改变速度、按行改变功率，每格一个图层。最多 " +
                           std::to_string(LaserToolsGen::kMaxCells) + " 格。";
    // Both sentences take the limit from the generator's constant, so the note follows it if the
    // limit changes. With a limit of 100 it would end in "Up to 100 cells."
    const std::string en =
        "Speed changes across columns, power down rows; each cell gets its own layer. Up to " +
        std::to_string(LaserToolsGen::kMaxCells) + " cells.";
    stack->addWidget(dlgNote(qs(macText(zh, en)), parts_.fontScale, this));

    QHBoxLayout* columns = twoColumns(stack);
    QVBoxLayout* left = column(columns);
    const double fs = parts_.fontScale;
    left->addWidget(laserHeading(laserText("速度（列）", "Speed (columns)"), fs, this));
    // The column and row counts are integers in the config. They are cast to double for display
    // and rounded back by intoInt() on the way in.
    left->addWidget(laserNum(laserText("数量", "Count"), {1, 0, "", 1, 10},
                             static_cast<double>(mat.cols), intoInt(mat.cols, update), this));
    left->addWidget(laserNum(laserText("最小", "Min"), {50, 0, " mm/min", 10, 20000}, mat.speedMin,
                             intoDouble(mat.speedMin, update), this));
    left->addWidget(laserNum(laserText("最大", "Max"), {50, 0, " mm/min", 10, 20000}, mat.speedMax,
                             intoDouble(mat.speedMax, update), this));
    left->addWidget(laserHeading(laserText("功率（行）", "Power (rows)"), fs, this));
    left->addWidget(laserNum(laserText("数量", "Count"), {1, 0, "", 1, 10},
                             static_cast<double>(mat.rows), intoInt(mat.rows, update), this));
    left->addWidget(laserNum(laserText("最小", "Min"), {1, 0, " %", 0, 100}, mat.powerMin,
                             intoDouble(mat.powerMin, update), this));
    left->addWidget(laserNum(laserText("最大", "Max"), {1, 0, " %", 0, 100}, mat.powerMax,
                             intoDouble(mat.powerMax, update), this));

    QVBoxLayout* right = column(columns);
    right->addWidget(laserHeading(laserText("图形", "Shape"), fs, this));
    // A mode other than "fill" is shown as Line, and the picker writes back only "fill" or "line".
    mode_ = new DlgSegments({laserText("填充", "Fill"), laserText("线条", "Line")},
                            mat.mode == "fill" ? 0 : 1, this);
    mode_->setFixedWidth(210);
    mode_->onPick = [this](int index) {
        parts_.sheet.mat.mode = index == 0 ? "fill" : "line";
        changed();
    };
    right->addWidget(laserLabelled(laserText("模式", "Mode"), mode_, this));
    right->addWidget(laserNum(laserText("宽度", "Width"), {1, 1, " mm", 2, 100}, mat.cellW,
                              intoDouble(mat.cellW, update), this));
    right->addWidget(laserNum(laserText("高度", "Height"), {1, 1, " mm", 2, 100}, mat.cellH,
                              intoDouble(mat.cellH, update), this));
    right->addWidget(laserNum(laserText("间距", "Spacing"), {0.5, 1, " mm", 0, 50}, mat.gap,
                              intoDouble(mat.gap, update), this));
    right->addWidget(laserNum(laserText("线间隔", "Interval"), {0.01, 2, " mm", 0.02, 1},
                              mat.interval, intoDouble(mat.interval, update), this));
    right->addWidget(laserNum(laserText("遍数", "Passes"), {1, 0, "", 1, 20},
                              static_cast<double>(mat.passes), intoInt(mat.passes, update), this));
    // Adds the labels switch to the right column, under the passes, and draws the first preview
    // from the values bound above.
    finish(stack, right, mat.labels);
}

// Built like the material form but bound to `itv`. Speed and power are single values here and the
// interval has a minimum and a maximum, so both columns hold plain fields without headings.
IntervalTestForm::IntervalTestForm(LaserFormParts parts, QWidget* parent)
    : TestPatternForm(std::move(parts), parent) {
    LaserToolsGen::IntervalCfg& itv = parts_.sheet.itv;
    auto update = [this] { changed(); };
    QVBoxLayout* stack = formStack(this);
    stack->addWidget(dlgNote(laserText("同一功率和速度下用不同线间隔填充，找出最合适的扫描间隔。",
                                       "Fills swatches at one speed and power with different "
                                       "line intervals to find the best scan spacing."),
                             parts_.fontScale, this));
    QHBoxLayout* columns = twoColumns(stack);
    QVBoxLayout* left = column(columns);
    // The number of swatches is the one whole-number setting in this form, so it goes through
    // intoInt() and the rest through intoDouble().
    left->addWidget(laserNum(laserText("数量", "Count"), {1, 0, "", 2, 30},
                             static_cast<double>(itv.steps), intoInt(itv.steps, update), this));
    left->addWidget(laserNum(laserText("最小间隔", "Min Interval"), {0.01, 3, " mm", 0.02, 1},
                             itv.intervalMin, intoDouble(itv.intervalMin, update), this));
    left->addWidget(laserNum(laserText("最大间隔", "Max Interval"), {0.01, 3, " mm", 0.02, 1},
                             itv.intervalMax, intoDouble(itv.intervalMax, update), this));
    left->addWidget(laserNum(laserText("速度", "Speed"), {50, 0, " mm/min", 10, 20000}, itv.speed,
                             intoDouble(itv.speed, update), this));
    left->addWidget(laserNum(laserText("功率", "Power"), {1, 0, " %", 0, 100}, itv.power,
                             intoDouble(itv.power, update), this));
    QVBoxLayout* right = column(columns);
    right->addWidget(laserNum(laserText("宽度", "Width"), {1, 1, " mm", 2, 100}, itv.cellW,
                              intoDouble(itv.cellW, update), this));
    right->addWidget(laserNum(laserText("高度", "Height"), {1, 1, " mm", 1, 50}, itv.cellH,
                              intoDouble(itv.cellH, update), this));
    right->addWidget(laserNum(laserText("间距", "Spacing"), {0.5, 1, " mm", 0, 20}, itv.gap,
                              intoDouble(itv.gap, update), this));
    // Passes the labels flag of `itv`, so the switch here is independent of the one in the
    // material form.
    finish(stack, right, itv.labels);
}

}  // namespace pelkor
