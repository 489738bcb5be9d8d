// print_cut_form.cpp - The print-and-cut form of the laser tool sheet.
#include "desktop/laser/print_cut_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"

namespace pelkor {

namespace {

// Edits two design points, two laser positions and a scale option, all kept in the sheet's
// `points`. Edits and button clicks change the sheet and then run changed(), which reloads the
// widgets through refresh() and informs the owner. Workspace and store changes call refresh()
// alone, as they alter what is available but not the form's own input.
constexpr int kPointLabelWidth = 24;
constexpr int kPointFieldWidth = 130;

// Returns the row with its stretch already added, so buttons appended by the caller end up at the
// right edge.
QHBoxLayout* titleRow(QVBoxLayout* stack, QLabel* title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addLayout(row);
    return row;
}

}  // namespace

PrintCutForm::PrintCutForm(LaserFormParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    PrintCutPoints& p = parts_.sheet.points;
    const double fs = parts_.fontScale;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    const QString steps =
        laserText("1. 在设计中选两个定位标记（或一个图形，取左下/右上角），点“使用选中”。",
                  "1. Select the two target marks in the design (or one shape: its lower-left / "
                  "upper-right corners) and click Use Selection.") +
        QLatin1Char('\n') +
        laserText("2. 把激光移到印刷品上的第一个标记，点“设为第一点”；第二个标记同理。",
                  "2. Jog the laser onto the first printed mark and click Set First Point; "
                  "repeat for the second.") +
        QLatin1Char('\n') +
        laserText("3. 点“对齐输出”，设计会旋转平移到印刷品上。",
                  "3. Click Align Output to rotate and move the design onto the print.");
    stack->addWidget(dlgNote(steps, fs, this));

    QHBoxLayout* design =
        titleRow(stack, laserHeading(laserText("设计目标点", "Design Targets"), fs, this));
    useSelection_ = new QPushButton(laserText("使用选中", "Use Selection"), this);
    design->addWidget(useSelection_);
    // The button changes only the sheet. The number fields pick up the result when changed()
    // reloads them.
    connect(useSelection_, &QPushButton::clicked, this, [this] {
        parts_.sheet.useSelectionTargets();
        changed();
    });
    // The second argument is the index of the row's X field, and Y takes the next one. The four
    // rows start at 0, 2, 4 and 6 and fill the eight places that refresh() reads in the same
    // order.
    stack->addWidget(pointRow(QStringLiteral("A"), 0, p.dA.x, p.dA.y));
    stack->addWidget(pointRow(QStringLiteral("B"), 2, p.dB.x, p.dB.y));

    QHBoxLayout* laser =
        titleRow(stack, laserHeading(laserText("激光位置", "Laser Positions"), fs, this));
    firstPoint_ = new QPushButton(laserText("设为第一点", "Set First Point"), this);
    secondPoint_ = new QPushButton(laserText("设为第二点", "Set Second Point"), this);
    laser->addWidget(firstPoint_);
    laser->addWidget(secondPoint_);
    connect(firstPoint_, &QPushButton::clicked, this, [this] {
        // True stands for the first point and false for the second. The sheet supplies the
        // position, so nothing is read from the fields.
        parts_.sheet.setLaserPoint(true);
        changed();
    });
    connect(secondPoint_, &QPushButton::clicked, this, [this] {
        parts_.sheet.setLaserPoint(false);
        changed();
    });
    stack->addWidget(pointRow(QStringLiteral("A\u2032"), 4, p.lA.x, p.lA.y));
    stack->addWidget(pointRow(QStringLiteral("B\u2032"), 6, p.lB.x, p.lB.y));

    // The switch writes useScale itself before it calls back, so the callback only has to refresh.
    scale_ = laserSwitch(
        laserText("同时缩放（按两点距离）", "Scale to fit (by point distance)"), p.useScale,
        [this] { changed(); }, this);
    stack->addWidget(scale_);
    preview_ = dlgNote({}, fs, this);
    stack->addWidget(preview_);

    wsConnection_ = parts_.ws.changed().connect([this](const WsChange&) { refresh(); });
    storeConnection_ = parts_.store.changed().connect([this](StoreChange change) {
        // It shows whether a machine is connected, not where its head is.
        if (touchesBeyond(change, kMachineReports)) {
            refresh();
        }
    });
    // Runs once all the widgets it touches exist. It is not changed(), because the owner cannot
    // take a callback while the form is being built.
    refresh();
}

// Ends both subscriptions before the child widgets are deleted, since a late refresh() would use
// fields that are gone.
PrintCutForm::~PrintCutForm() {
    wsConnection_.reset();
    storeConnection_.reset();
}

QWidget* PrintCutForm::pointRow(const QString& label, std::size_t firstField, double& x,
                                double& y) {
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* name = new QLabel(label, line);
    name->setFixedWidth(kPointLabelWidth);
    row->addWidget(name);
    const LBNumFormat format{1, 2, " mm", -2000, 2000};
    // Two passes, X and then Y. With firstField 4 they fill fields_[4] from `x` and fields_[5]
    // from `y`, and the even index selects the X label.
    for (auto [index, value] : {std::pair{firstField, &x}, std::pair{firstField + 1, &y}}) {
        // A plain pointer copy, because a structured binding cannot be captured by a lambda in
        // C++17. It points into the sheet's `points`, so it stays valid after this method returns.
        double* bound = value;
        fields_.at(index) = laserNum(
            index % 2 == 0 ? QStringLiteral("X") : QStringLiteral("Y"), format, *bound,
            [this, bound](double v) {
                *bound = v;
                changed();
            },
            line, kPointFieldWidth);
        fields_.at(index)->field()->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        row->addWidget(fields_.at(index));
    }
    row->addStretch(1);
    return line;
}

// Reloads every widget from the sheet, so it can be called after any change without knowing what
// changed. It writes nothing to the sheet's points and does not call the owner.
void PrintCutForm::refresh() {
    const PrintCutPoints& p = parts_.sheet.points;
    // The order must match the indices given to pointRow(): design A and B first, then laser A and
    // B, X before Y. Swapping two entries would show one point's value in another point's field.
    const std::array<double, 8> values{p.dA.x, p.dA.y, p.dB.x, p.dB.y,
                                       p.lA.x, p.lA.y, p.lB.x, p.lB.y};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->setValue(values[i]);
    }
    scale_->setOn(p.useScale);
    useSelection_->setEnabled(parts_.sheet.canUseSelection());
    // Both buttons depend on the same connection state, so it is read once and they switch
    // together.
    const bool connected = parts_.sheet.connected();
    firstPoint_->setEnabled(connected);
    secondPoint_->setEnabled(connected);
    preview_->setText(qs(parts_.sheet.printCutPreviewLine()));
}

// Called after the sheet has been written. The form is refreshed first, so its fields and preview
// line are current when the owner updates its buttons.
void PrintCutForm::changed() {
    refresh();
    if (parts_.changed) {
        parts_.changed();
    }
}

}  // namespace pelkor
