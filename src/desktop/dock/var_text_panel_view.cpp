// var_text_panel_view.cpp - The dock's variable-text panel: serial numbers and CSV merging for
// the one selected text.
#include "desktop/dock/var_text_panel_view.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/house/house_style.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/dlg_row_views.h"

namespace pelkor {

namespace {

// Edits the variable-text record of the one selected text through a panel model. build makes every
// row once, for all modes, and sorts the rows into lists by the mode they belong to; refresh then
// reads the record, fills the fields and shows the rows that fit. User edits go straight to the
// model's setters, and changes in the workspace selection, the project or the store bring refresh
// back. Fields whose signals also fire on a programmed change are filled with signals blocked, so
// that showing a value does not count as editing it.
const char* const kModes[] = {"normal", "serial", "csv"};

// Rounds to the nearest whole size: 13 at a scale of 1.25 is 16.25 and gives 16.
int scaled(double points, double fontScale) {
    return static_cast<int>(std::lround(points * fontScale));
}

// Takes the font scale and not a size, and applies it to a base of 13. A caller that wants another
// size bends the scale.
QLabel* secondary(const QString& text, double fontScale, QWidget* parent, bool semibold = false) {
    auto* label = new QLabel(text, parent);
    label->setFont(houseFont(scaled(13, fontScale), semibold));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

// Draws the icon for the widget's palette and pixel ratio at the time of the call; the icon is a
// finished image and does not change with them later.
QIcon symbol(const char* name, const QWidget& widget) {
    return QIcon(QPixmap::fromImage(styledIconImage(name, 14, true, isDarkPalette(widget.palette()),
                                                    widget.devicePixelRatioF())));
}

}  // namespace

// build must come before refresh, which uses the widgets without checking them, and both come
// before the subscriptions that call refresh again.
MacVarTextPanel::MacVarTextPanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent)
    : QWidget(parent), store_(store), ws_(ws), fontScale_(fontScale), model_(ws) {
    setObjectName(QStringLiteral("varTextPanel"));
    build();
    refresh();
    // What the panel shows: the one selected text and its record in the project.
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Selection | WsChange::Project)) {
            refresh();
        }
    });
    // The job's advance writes the project through the store.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::Projects)) {
            refresh();
        }
    });
}

// Both callbacks capture this and end in refresh, so they are cut before the model and the widgets
// are destroyed.
MacVarTextPanel::~MacVarTextPanel() {
    wsConnection_.reset();
    storeConnection_.reset();
}

// Adds a caption and a number field on a line widget of their own and returns the field. Callers
// reach the line through the field's parentWidget, so that hiding it takes the caption along.
QSpinBox* MacVarTextPanel::integerRow(QVBoxLayout* column, const QString& label,
                                      std::function<void(std::int64_t)> change) {
    auto* line = new QWidget(editor_);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, line);
    // 150 lines up the fields of neighbouring rows, and a caption that needs more room gets its
    // own width, so it is not cut off.
    caption->setMinimumWidth(std::max(150, caption->sizeHint().width()));
    row->addWidget(caption);
    auto* field = new QSpinBox(line);
    field->setRange(static_cast<int>(-kVarTextNumberLimit), static_cast<int>(kVarTextNumberLimit));
    field->setGroupSeparatorShown(false);
    field->setKeyboardTracking(false);  // a typed number counts on Return or leaving the field
    field->setFixedWidth(scaled(110, fontScale_));
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    row->addWidget(field);
    row->addStretch(1);
    // valueChanged also fires when code sets the value, not only on user input, which is why
    // refresh blocks signals around setValue.
    connect(field, &QSpinBox::valueChanged, this,
            [change = std::move(change)](int v) { change(v); });
    column->addWidget(line);
    return field;
}

void MacVarTextPanel::build() {
    // Picks the Chinese or the English text through the store when the widgets are built.
    const auto t = [this](const char* zh, const char* en) { return macTextFor(store_, zh, en); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("varTextEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(10, 40, 10, 10);
    emptyColumn->setSpacing(8);
    auto* mark = new QLabel(empty_);
    mark->setPixmap(QPixmap::fromImage(styledIconImage(
        "textformat.123", 28, false, isDarkPalette(palette()), devicePixelRatioF())));
    mark->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(mark);
    // The scale is multiplied by 14/13 because secondary starts from 13: 13 × 14/13 gives a size
    // of 14 at scale 1.
    auto* hint = secondary(t("选择一个文字对象来设置序列号或 CSV 合并",
                             "Select one text object to set up serial numbers or CSV merge"),
                           fontScale_ * 14 / 13, empty_);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    outer->addWidget(empty_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always there, the editor keeps its width when a change of mode makes the
    // content taller or shorter.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_ = new QWidget(scroll);
    editor_->setObjectName(QStringLiteral("varTextEditor"));
    editor_->setFont(houseFont(scaled(14, fontScale_)));
    // setWidget moves the editor under the scroll area's viewport, so the scroll area is its
    // grandparent; refresh climbs these two steps to hide it.
    scroll->setWidget(editor_);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignTop);

    auto* modeLine = new QWidget(editor_);
    auto* modeRow = new QHBoxLayout(modeLine);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(new QLabel(t("模式", "Mode"), modeLine));
    // The order of the segments is that of kModes, since a pick is used as an index into it.
    // refresh maps the modes back to 0, 1 and 2 in the same order.
    mode_ = new DlgSegments(
        {t("普通", "Normal"), t("序列号", "Serial number"), t("CSV 合并", "Merge CSV")}, 0,
        modeLine);
    mode_->onPick = [this](int i) { model_.setMode(kModes[i]); };
    modeRow->addWidget(mode_, 1);
    column->addWidget(modeLine);
    column->addWidget(secondary(t("文字模板", "Text template"), fontScale_, editor_, true));
    template_ = new QLineEdit(editor_);
    template_->setPlaceholderText(t("文字模板", "Template"));
    // textEdited fires only on user input, so the setText in refresh does not come back as an
    // edit.
    connect(template_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setTemplate(text.toStdString()); });
    column->addWidget(template_);

    // Each row pairs its captions with the setter it drives. The order must match the values array
    // in refresh, which fills the fields by index, and the digits must stay at index 3, where
    // their range is narrowed below.
    const struct {
        const char* zh;
        const char* en;
        void (VarTextPanelModel::*set)(std::int64_t);
    } serial[] = {{"起始值", "Start", &VarTextPanelModel::setStart},
                  {"结束值", "End", &VarTextPanelModel::setEnd},
                  {"增量", "Increment", &VarTextPanelModel::setIncrement},
                  {"位数（补零）", "Digits (zero pad)", &VarTextPanelModel::setDigits},
                  {"当前值", "Current", &VarTextPanelModel::setCurrent}};
    for (const auto& row : serial) {
        // The setter pointer is copied into the handler because the table is local to build and
        // gone by the time a value changes.
        QSpinBox* field = integerRow(column, t(row.zh, row.en),
                                     [this, set = row.set](std::int64_t v) { (model_.*set)(v); });
        numbers_.push_back(field);
        // The whole line is listed, not the field, so the caption hides with it.
        serialRows_.push_back(field->parentWidget());
    }
    numbers_[3]->setRange(-1, 20);  // stored within 0 … 12 by the model
    serialRows_.push_back(secondary(t("模板里用 {n} 或 %n 表示序号；不写则整段文字就是序号。",
                                      "Use {n} or %n in the template for the number; without it "
                                      "the text is the number."),
                                    fontScale_, editor_));
    column->addWidget(serialRows_.back());

    auto* loadLine = new QWidget(editor_);
    auto* loadRow = new QHBoxLayout(loadLine);
    loadRow->setContentsMargins(0, 0, 0, 0);
    auto* load = new QPushButton(t("载入 CSV…", "Load CSV…"), loadLine);
    load->setObjectName(QStringLiteral("loadCsv"));
    loadRow->addWidget(load);
    header_ = new DlgSwitch(t("首行是标题", "First row is header"), model_.csvHasHeader(),
                            fontScale_, loadLine);
    // The switch is set here as well, so it shows the new state even when no refresh follows.
    header_->onToggle = [this](bool on) {
        model_.setCsvHasHeader(on);
        header_->setOn(on);
    };
    loadRow->addWidget(header_, 1);
    connect(load, &QPushButton::clicked, this, [this] {
        // A chooser set in chooseFile_ takes the place of the file dialog. An empty name, as after
        // a cancelled choice, loads nothing and leaves the record alone.
        const QString file =
            chooseFile_
                ? chooseFile_()
                : chooseFileToOpen(this, QStringLiteral("CSV (*.csv *.tsv *.txt *.text);;*"));
        if (!file.isEmpty()) {
            model_.loadCsv(file.toStdString());
        }
    });
    column->addWidget(loadLine);
    // This list holds what shows throughout CSV mode. The info line, the row field and the column
    // list are left out because each has a further condition in refresh.
    csvRows_.push_back(loadLine);
    csvInfo_ = secondary({}, fontScale_, editor_);
    column->addWidget(csvInfo_);
    csvRow_ = integerRow(column, t("当前行（从 1 开始）", "Current row (1-based)"),
                         [this](std::int64_t v) { model_.setCsvRowShown(v); });
    csvRowLine_ = csvRow_->parentWidget();
    columns_ = new QWidget(editor_);
    columnsLayout_ = new QVBoxLayout(columns_);
    columnsLayout_->setContentsMargins(0, 0, 0, 0);
    columnsLayout_->setSpacing(2);
    column->addWidget(columns_);
    csvRows_.push_back(secondary(t("模板里用 %0、%1… 表示第几列，或用 {列标题}。",
                                   "Use %0, %1… for columns, or {Header name}."),
                                 fontScale_, editor_));
    column->addWidget(csvRows_.back());

    auto* divider = new QFrame(editor_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    // The rows from here on serve serial and CSV mode alike and are hidden in normal mode.
    variableRows_.push_back(divider);
    variableRows_.push_back(secondary(t("预览", "Preview"), fontScale_, editor_, true));
    column->addWidget(variableRows_.back());
    preview_ = new QLabel(editor_);
    preview_->setObjectName(QStringLiteral("varTextPreview"));
    preview_->setFont(houseFont(scaled(15, fontScale_), true));
    preview_->setContentsMargins(6, 6, 6, 6);
    // A label does not fill its background by default, so without this the Base role set next
    // would not be seen.
    preview_->setAutoFillBackground(true);
    preview_->setBackgroundRole(QPalette::Base);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(preview_);
    variableRows_.push_back(preview_);
    count_ = secondary({}, fontScale_, editor_);
    column->addWidget(count_);
    variableRows_.push_back(count_);

    auto* stepLine = new QWidget(editor_);
    auto* stepRow = new QHBoxLayout(stepLine);
    stepRow->setContentsMargins(0, 0, 0, 0);
    previous_ = new QPushButton(symbol("chevron.left", *this), t("上一个", "Previous"), stepLine);
    next_ = new QPushButton(symbol("chevron.right", *this), t("下一个", "Next"), stepLine);
    next_->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
    reset_ = new QPushButton(t("回到开头", "Reset"), stepLine);
    // The pointers are members so that they can be reached later; the line they sit on is what
    // gets hidden.
    for (QPushButton* b : {previous_, next_, reset_}) {
        stepRow->addWidget(b);
    }
    stepRow->addStretch(1);
    connect(previous_, &QPushButton::clicked, this, [this] { model_.step(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { model_.step(1); });
    connect(reset_, &QPushButton::clicked, this, [this] { model_.reset(); });
    column->addWidget(stepLine);
    variableRows_.push_back(stepLine);
    // The true is only a starting value; refresh sets the switch from the record.
    autoAdvance_ =
        new DlgSwitch(t("每次作业完成后自动前进", "Advance automatically after each job"), true,
                      fontScale_, editor_);
    autoAdvance_->onToggle = [this](bool on) { model_.setAutoAdvance(on); };
    column->addWidget(autoAdvance_);
    variableRows_.push_back(autoAdvance_);
}

// Brings the panel in line with the model. With no element only the hint shows, and the fields
// keep their old contents while hidden; otherwise the record decides what is filled and which rows
// are visible.
void MacVarTextPanel::refresh() {
    const std::optional<DesignElement> e = model_.element();
    empty_->setVisible(!e);
    editor_->parentWidget()->parentWidget()->setVisible(e.has_value());  // the scroll area
    if (!e) {
        return;
    }
    const VarText vt = model_.record();
    const bool serial = vt.mode == "serial";
    const bool csv = vt.mode == "csv";
    // A mode that is neither "serial" nor "csv" is shown as normal.
    mode_->setSelected(serial ? 1 : csv ? 2 : 0);
    // setText moves the cursor to the end, so a field the user is typing in is left alone. An
    // empty one has no cursor position to lose and is filled even with the focus.
    if (!template_->hasFocus() || template_->text().isEmpty()) {
        template_->setText(qs(vt.templateText));
    }
    // In the order in which build added the fields, since the loop pairs them by index.
    const std::int64_t values[] = {vt.start, vt.end, vt.increment, vt.digits, vt.current};
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        // Without the block each setValue that changes a number would run its setter, and showing
        // a record would write to it.
        const QSignalBlocker block(numbers_[i]);
        numbers_[i]->setValue(static_cast<int>(values[i]));
    }
    for (QWidget* w : serialRows_) {
        w->setVisible(serial);
    }
    for (QWidget* w : csvRows_) {
        w->setVisible(csv);
    }
    // Runs over its own list, so a row needed in both modes is entered once here and not in the
    // two lists above.
    for (QWidget* w : variableRows_) {
        w->setVisible(serial || csv);
    }
    csvInfo_->setText(qs(model_.csvInfo()));
    // The info line needs only a file name, while the row field and the columns below need rows: a
    // named file without rows shows just the info.
    csvInfo_->setVisible(csv && !vt.csvName.empty());
    const bool rows = csv && !vt.csvRows.empty();
    csvRowLine_->setVisible(rows);
    // The range reaches one beyond both ends, so 10 rows give 0 to 11. The count is capped before
    // the cast to int.
    csvRow_->setRange(0, static_cast<int>(std::min<std::size_t>(vt.csvRows.size() + 1, INT32_MAX)));
    {
        const QSignalBlocker block(csvRow_);
        csvRow_->setValue(static_cast<int>(model_.csvRowShown()));
    }
    columns_->setVisible(rows);
    // takeAt hands over the layout item but does not delete the label it holds, so both are
    // deleted. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = columnsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The labels are made anew on each refresh, because the number of columns and their texts can
    // differ from one record to the next.
    for (const std::string& line : model_.columnLines()) {
        auto* label = new QLabel(qs(line), columns_);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font comes with its own size; this sets it in pixels, scaled like the
        // other text.
        mono.setPixelSize(scaled(13, fontScale_));
        label->setFont(mono);
        columnsLayout_->addWidget(label);
    }
    preview_->setText(qs(model_.preview()));
    count_->setText(qs(model_.valueCountText()));
    header_->setOn(model_.csvHasHeader());
    autoAdvance_->setOn(vt.autoAdvance);
}

// The cast holds because refresh puts only QLabel widgets into this layout. The pointers are good
// until the next refresh, which deletes these labels.
std::vector<QLabel*> MacVarTextPanel::columnLabels() const {
    std::vector<QLabel*> out;
    for (int i = 0; i < columnsLayout_->count(); ++i) {
        out.push_back(static_cast<QLabel*>(columnsLayout_->itemAt(i)->widget()));
    }
    return out;
}

}  // namespace pelkor
