// cuts_panel_view.cpp - The layers tab of the dock: the layer list, the buttons beside it and
// the settings of the picked layer or of the shapes without one.
#include "desktop/dock/cuts_panel_view.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/num_field.h"
#include "desktop/dock/dock_glyphs.h"
#include "desktop/house/house_style.h"
#include "desktop/house/lb_switch.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/layer_palette.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Presents the layers as a list with buttons beside it and a settings form below, built from a
// snapshot that cutsPanelView() takes of the workspace. User actions change the workspace or the
// store, not the panel's widgets; the change signals then queue one refresh(), which compares a
// new snapshot with the old one and rebuilds what differs. Header and rows share the widths that
// fitColumns() works out, so it runs before the rows are made. fields_ names the number fields of
// the present form and is emptied before they are deleted.
constexpr int kChipCell = 40;
constexpr int kNameCell = 46;
constexpr int kSpeedCell = 78;
constexpr int kSwitchCell = 34;
constexpr int kFieldWidth = 72;
// A layer's name longer than this is cut short, with the whole name as its hover help.
constexpr int kNameCellMax = 120;

QString wsText(const char* key) {
    return qs(macWorkspaceText(key));
}

QColor toColor(const Rgba& c) {
    return toQColor(c);
}

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A text's width in `font`, with a pixel either side for antialiasing.
int textWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text) + 2;
}

// A width of 0 leaves the label free to take its natural size and its text uncut. With a fixed
// width, text that does not fit is elided and moves whole into the tooltip.
QLabel* cell(const QString& text, int width, Qt::Alignment align, const QFont& font,
             QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
    if (width > 0) {
        label->setFixedWidth(width);
        if (textWidth(font, text) > width) {
            // The 2 pixels are those textWidth() adds: in a cell of 120 the shortened text gets at
            // most 118.
            label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width - 2));
            label->setToolTip(text);
        }
    }
    return label;
}

// A layer's colour chip with its label, display only.
class ChipView : public QWidget {
  public:
    ChipView(QColor fill, QString label, QSize size, QFont font, QWidget* parent)
        : QWidget(parent), fill_(fill), label_(std::move(label)), font_(std::move(font)) {
        setFixedSize(size);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintLayerChip(painter, QRectF(rect()), fill_, label_, Qt::white, font_, 3);
    }

  private:
    QColor fill_;
    QString label_;
    QFont font_;
};

// A row of the list: the whole area takes taps; the picked row has the accent behind it.
class RowView : public QWidget {
  public:
    RowView(bool picked, std::function<void()> tap, QWidget* parent)
        : QWidget(parent), picked_(picked), tap_(std::move(tap)) {
        setProperty("picked", picked);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && tap_) {
            // The tap may change the workspace, but the rows are rebuilt by a queued refresh, so
            // this row still exists when the tap returns. Presses on the row's labels and chip
            // arrive here too, as those widgets leave them unhandled.
            tap_();
        }
    }
    void paintEvent(QPaintEvent*) override {
        if (picked_) {
            QPainter painter(this);
            // The alpha of 0.18 makes this a tint over the list's background, so the row's text
            // stays readable on it.
            painter.fillRect(rect(), toQColor(Rgba{0.31, 0.486, 1.0, 0.18}));
        }
    }

  private:
    bool picked_;
    std::function<void()> tap_;
};

}  // namespace

MacCutsPanel::MacCutsPanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent)
    : QWidget(parent), store_(store), ws_(ws), fontScale_(fontScale) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(4);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("layerList"));
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(0);

    // Kept as a member because fitColumns() measures the titles in this same font at each rebuild
    // of the rows.
    headerFont_ = houseFont(static_cast<int>(std::lround(13 * fontScale_)), true);
    auto* header = new QWidget(box);
    header->setObjectName(QStringLiteral("layerHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 4, 4, 4);
    headerRow->setSpacing(4);
    const Qt::Alignment lead = Qt::AlignLeading;
    // The cells take their widths from the titles and the rows (see fitColumns).
    headerRow->addWidget(cell(QStringLiteral("#"), kChipCell, lead, headerFont_, header));
    headerName_ = cell(wsText("layer"), 0, lead, headerFont_, header);
    headerRow->addWidget(headerName_);
    headerRow->addWidget(cell(wsText("mode"), 0, lead, headerFont_, header), 1);
    headerSpeed_ = cell(wsText("spdPwr"), 0, lead, headerFont_, header);
    headerRow->addWidget(headerSpeed_);
    for (const char* key : {"output", "show", "air"}) {
        QLabel* title = cell(wsText(key), 0, Qt::AlignHCenter, headerFont_, header);
        // Remembered so that fitColumns() can give the three switch titles one common width.
        headerSwitches_.push_back(title);
        headerRow->addWidget(title);
    }
    for (QLabel* label : header->findChildren<QLabel*>()) {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    boxColumn->addWidget(header);
    boxColumn->addWidget(rule(box));

    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the viewport's width, so the stretching mode column has the room left over
    // by the fixed ones.
    scroll->setWidgetResizable(true);
    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(1);
    // Hands the host to the scroll area, which owns it from here. Its layout is installed
    // beforehand, as QScrollArea needs it to size the widget.
    scroll->setWidget(rowsHost_);
    boxColumn->addWidget(scroll, 1);
    top->addWidget(box, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    struct Action {
        DockGlyph glyph;
        const char* key;
        std::function<void()> run;
    };
    const Action actions[] = {
        {DockGlyph::ChevronUp, "up", [this] { moveSelectedLayer(ws_, -1); }},
        {DockGlyph::ChevronDown, "down", [this] { moveSelectedLayer(ws_, +1); }},
        {DockGlyph::Cross, "delete", [this] { deleteSelectedLayer(ws_); }},
        {DockGlyph::Duplicate, "copyLayer", [this] { duplicateSelectedLayer(ws_); }},
    };
    for (const Action& action : actions) {
        auto* button = new GlyphButton(action.glyph, 15, QSize(30, 28), true, this);
        button->setToolTip(wsText(action.key));
        button->setAccessibleName(wsText(action.key));
        // The connection keeps its own copy of `run`, so it does not matter that the array ends
        // with the constructor.
        QObject::connect(button, &QAbstractButton::clicked, this, action.run);
        buttons->addWidget(button);
        layerButtons_.push_back(button);
    }
    buttons->addStretch(1);
    top->addLayout(buttons);
    column->addLayout(top, 1);
    column->addWidget(rule(this));

    // This host stays for the panel's life; buildSettings() replaces only what is inside it.
    settingsHost_ = new QWidget(this);
    column->addWidget(settingsHost_);

    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Project | WsChange::Layers)) {
            scheduleRefresh();
        }
    });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            scheduleRefresh();
        }
    });
    // The first build is direct, not queued, so the rows and fields exist as soon as the
    // constructor returns.
    refresh();
}

MacCutsPanel::~MacCutsPanel() {
    wsConnection_.reset();
    storeConnection_.reset();
    // Runs in the destructor's body, while fields_ and the child widgets still exist. The
    // connections are gone by then, so a change caused by the lost focus queues no refresh.
    releaseFieldFocus();
}

// A field that goes away with the keyboard hands the workspace's shortcuts back first.
void MacCutsPanel::releaseFieldFocus() {
    for (const auto& [name, field] : fields_) {
        if (field->model().focused()) {
            // clearFocus() delivers the focus-out at once, while the field is alive. A workspace
            // change that follows from it can only queue a refresh, so fields_ is not altered
            // under this loop.
            field->field()->clearFocus();
        }
    }
}

// Gives null for a name the present form lacks, such as "interval" while no layer is picked. The
// pointer is good only until the form is next rebuilt, so look it up again instead of keeping it.
QLineEdit* MacCutsPanel::field(const QString& name) const {
    const auto found = fields_.find(name);
    return found != fields_.end() ? found->second->field() : nullptr;
}

// Rebuilt after the event that caused the change: a field or button that started it must not
// go away under its own signal.
void MacCutsPanel::scheduleRefresh() {
    // Changes that arrive before the event loop runs share one rebuild: three signals in a row
    // post a single call.
    if (refreshPending_) {
        return;
    }
    refreshPending_ = true;
    // With `this` as the context object, Qt drops the queued call if the panel is destroyed before
    // it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the work, so that a change raised during refresh() queues another pass
            // instead of being lost.
            refreshPending_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void MacCutsPanel::refresh() {
    CutsPanelView next = cutsPanelView(ws_);
    // built_ makes the first call build even if the snapshot equals the default-constructed view_.
    if (built_ && next == view_) {
        return;
    }
    // Worked out before view_ is overwritten. A change seen only in the rows leaves the form
    // alone, and with it the focus and any half-typed number.
    const bool settingsChanged =
        !built_ || next.picked != view_.picked || next.defaults != view_.defaults;
    // Must come before the builders, which read view_ and not `next`.
    view_ = std::move(next);
    built_ = true;
    buildRows();
    if (settingsChanged) {
        buildSettings();
    }
    for (GlyphButton* button : layerButtons_) {
        button->setEnabled(view_.buttonsEnabled());
    }
}

// The name, speed and switch columns are as wide as their titles and every row's text need, so
// that the header and the rows line up and nothing is cut; only a long layer name is shortened.
void MacCutsPanel::fitColumns() {
    const QFont font = rowFont();
    // Starts from the larger of the minimum and the title, then grows with the rows. With a title
    // of 30 and names of 60 and 200 the width goes 46, 60, 120, and cell() shortens the last name.
    // The cap applies to the names alone: a title wider than 120 keeps its full width.
    columns_.name = std::max(kNameCell, textWidth(headerFont_, headerName_->text()));
    columns_.speed = std::max(kSpeedCell, textWidth(headerFont_, headerSpeed_->text()));
    for (const CutsRow& row : view_.rows) {
        columns_.name =
            std::max(columns_.name, std::min(kNameCellMax, textWidth(font, qs(row.name))));
        // No cap here, so a long speed and power text widens the column instead of being cut.
        columns_.speed = std::max(columns_.speed, textWidth(font, qs(row.speedPower)));
    }
    columns_.toggle = kSwitchCell;
    for (QLabel* title : headerSwitches_) {
        columns_.toggle = std::max(columns_.toggle, textWidth(headerFont_, title->text()));
    }
    // The header labels are resized in place, while the rows, which are made afterwards, read the
    // same numbers from columns_.
    headerName_->setFixedWidth(columns_.name);
    headerSpeed_->setFixedWidth(columns_.speed);
    for (QLabel* title : headerSwitches_) {
        title->setFixedWidth(columns_.toggle);
    }
}

QFont MacCutsPanel::rowFont() const {
    return houseFont(static_cast<int>(std::lround(14 * fontScale_)));
}

void MacCutsPanel::buildRows() {
    fitColumns();
    // Emptied before the widgets are deleted, so that it holds no dangling pointers in between.
    rowWidgets_.clear();
    // takeAt() passes ownership of the item but not of its widget, so both are deleted. The
    // closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CutsRow& row : view_.rows) {
        QWidget* widget = rowWidget(row);
        rowsLayout_->addWidget(widget);
        rowWidgets_.push_back(widget);
    }
    if (view_.hint) {
        auto* hint = new QLabel(wsText("layerHint"), rowsHost_);
        hint->setObjectName(QStringLiteral("layerHint"));
        hint->setWordWrap(true);
        hint->setFont(houseFont(static_cast<int>(std::lround(13 * fontScale_))));
        hint->setForegroundRole(QPalette::PlaceholderText);
        hint->setMargin(8);
        rowsLayout_->addWidget(hint);
    }
    // Takes up the spare height, so that a short list stays at the top.
    rowsLayout_->addStretch(1);
}

QWidget* MacCutsPanel::rowWidget(const CutsRow& row) {
    // Copied because the handlers below outlive `row`, which refers into view_ and is replaced by
    // the next refresh. Without a value this is the row of the shapes that have no layer.
    const std::optional<std::int64_t> layer = row.layer;
    auto* widget = new RowView(
        row.picked,
        [this, layer] {
            if (layer) {
                selectLayer(ws_, *layer);
            } else {
                selectDefaultGroup(ws_);
            }
        },
        rowsHost_);
    widget->setObjectName(layer ? QStringLiteral("layerRow") : QStringLiteral("defaultRow"));
    // An invalid QVariant leaves the property unset, so the default row can be told from a layer
    // numbered 0.
    widget->setProperty("layer", layer ? QVariant::fromValue<qlonglong>(*layer) : QVariant());
    const QFont font = rowFont();
    QFont chipFont = houseFont(static_cast<int>(std::lround(13 * fontScale_)));
    chipFont.setBold(true);
    auto* cells = new QHBoxLayout(widget);
    cells->setContentsMargins(4, 5, 4, 5);
    cells->setSpacing(4);

    auto* chipCell = new QWidget(widget);
    // Same width as the "#" title in the header; the chip itself is 30 wide and the stretch fills
    // the rest.
    chipCell->setFixedWidth(kChipCell);
    auto* chipRow = new QHBoxLayout(chipCell);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(
        new ChipView(toColor(row.chip), qs(row.chipLabel), QSize(30, 18), chipFont, chipCell));
    chipRow->addStretch(1);
    cells->addWidget(chipCell);
    cells->addWidget(cell(qs(row.name), columns_.name, Qt::AlignLeading, font, widget));

    if (layer) {
        auto* mode = new QPushButton(qs(row.modeText), widget);
        mode->setObjectName(QStringLiteral("modeMenu"));
        mode->setFlat(true);
        mode->setFont(font);
        mode->setStyleSheet(QStringLiteral("text-align: left; padding: 0 2px;"));
        auto* menu = new QMenu(mode);
        // The choice goes to the workspace by layer id. The button's own text is not touched here;
        // it changes when the rows are rebuilt from the new snapshot.
        for (std::string_view m : kLayerModes) {
            QAction* action = menu->addAction(qs(layerModeText(m)));
            QObject::connect(action, &QAction::triggered, this,
                             [this, id = *layer, m] { setLayerMode(ws_, id, std::string(m)); });
        }
        mode->setMenu(menu);
        // The stretch of 1 matches the mode title's in the header. The other columns have fixed
        // widths, so the mode column takes the same remainder in both and the columns after it
        // line up.
        cells->addWidget(mode, 1);
    } else {
        cells->addWidget(cell(qs(row.modeText), 0, Qt::AlignLeading, font, widget), 1);
    }
    cells->addWidget(cell(qs(row.speedPower), columns_.speed, Qt::AlignLeading, font, widget));

    const struct {
        LayerSwitch which;
        std::optional<bool> on;
        const char* name;
    } switches[] = {{LayerSwitch::Output, row.output, "output"},
                    {LayerSwitch::Show, row.show, "show"},
                    {LayerSwitch::Air, row.air, "air"}};
    for (const auto& s : switches) {
        // No value means that the row does not have this switch. The blank of equal width keeps
        // the following switches under their titles.
        if (!s.on) {
            auto* empty = new QWidget(widget);
            empty->setFixedWidth(columns_.toggle);
            cells->addWidget(empty);
            continue;
        }
        // The glyph is fixed when the row is built; a click flips the value in the workspace, and
        // the rebuilt row shows the other glyph.
        auto* button = new GlyphButton(*s.on ? DockGlyph::CheckOn : DockGlyph::CheckOff, 16,
                                       QSize(columns_.toggle, 22), false, widget);
        button->setObjectName(QString::fromLatin1(s.name));
        if (layer) {
            QObject::connect(
                button, &QAbstractButton::clicked, this,
                [this, id = *layer, which = s.which] { flipLayerSwitch(ws_, id, which); });
        } else {
            // The press goes through to the row beneath, so a tap on the mark picks the default
            // group like a tap elsewhere on the row.
            button->setAttribute(Qt::WA_TransparentForMouseEvents);  // shown, not a button
        }
        cells->addWidget(button);
    }
    return widget;
}

// Return commits a typed finite number; leaving the field without it shows the stored value.
NumField* MacCutsPanel::numberField(const QString& name, double value, int digits,
                                    std::function<void(double)> commit) {
    NumFieldLook look;
    look.width = kFieldWidth;
    look.digits = digits;
    look.compact = false;
    auto* field = new NumField(QString(), look, &ws_, settingsHost_);
    field->setObjectName(name);
    // Set while no commit is attached yet, so filling in the stored value cannot be written back
    // as an edit.
    field->setValue(value);
    field->setCommit(std::move(commit));
    // The name is the key for field(), so it has to be unique within one form. The map does not
    // own the field: settingsHost_ is its parent, and buildSettings() deletes it.
    fields_[name] = field;
    return field;
}

void MacCutsPanel::buildSettings() {
    // The order matters: the focus is released through fields_, then the map is emptied, and only
    // then are the widgets it points to deleted.
    releaseFieldFocus();
    fields_.clear();
    // A widget accepts a new layout only when it has none, so the old one goes first. Deleting it
    // takes the nested grid along but leaves the widgets, which the loop below removes.
    delete settingsHost_->layout();
    // Direct children only: deeper ones go with their parents, and listing them here would delete
    // them twice.
    for (QWidget* child : settingsHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    auto* column = new QVBoxLayout(settingsHost_);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addLayout(grid);
    const QFont font = houseFont(static_cast<int>(std::lround(14 * fontScale_)));
    auto caption = [&](const QString& text) {
        auto* label = new QLabel(text, settingsHost_);
        label->setFont(font);
        label->setWordWrap(true);  // long captions of some languages take two lines
        return label;
    };
    const QString speedCaption = wsText("speed") + QStringLiteral(" (mm/min)");

    // Without a picked layer there is no binding, and the form shows the defaults instead.
    const std::optional<LayerBinding> binding = pickedLayerBinding(ws_);
    if (binding) {
        const LayerParams& layer = binding->copy();
        const std::int64_t id = layer.index;
        // One LayerField picks the value, the digits and the commit together, so a field cannot
        // show one setting and write another.
        auto layerField = [&](const char* name, LayerField which) {
            return numberField(QString::fromLatin1(name), layerFieldValue(layer, which),
                               layerFieldDigits(which), layerFieldCommit(*binding, which));
        };
        QFont chipFont = font;
        chipFont.setBold(true);
        auto* colour = new QWidget(settingsHost_);
        auto* colourRow = new QHBoxLayout(colour);
        colourRow->setContentsMargins(0, 0, 0, 0);
        colourRow->setSpacing(6);
        colourRow->addWidget(
            new ChipView(toColor(layerColorAt(id)), QString(), QSize(46, 20), chipFont, colour));
        colourRow->addWidget(caption(QStringLiteral("C") + qs(layerLabel(id))));
        // The grid has four columns, two pairs of caption and field. The switches in row 3 span a
        // pair each: columns 0 and 1, then 2 and 3.
        grid->addWidget(caption(wsText("layerColor")), 0, 0);
        grid->addWidget(colour, 0, 1);
        grid->addWidget(caption(wsText("passes")), 0, 2);
        grid->addWidget(layerField("passes", LayerField::Passes), 0, 3);
        grid->addWidget(caption(speedCaption), 1, 0);
        grid->addWidget(layerField("speed", LayerField::Speed), 1, 1);
        grid->addWidget(caption(wsText("maxPower")), 1, 2);
        grid->addWidget(layerField("power", LayerField::Power), 1, 3);
        grid->addWidget(caption(wsText("interval") + QStringLiteral(" (mm)")), 2, 0);
        grid->addWidget(layerField("interval", LayerField::Interval), 2, 1);
        grid->addWidget(caption(wsText("minPower")), 2, 2);
        grid->addWidget(layerField("minPower", LayerField::MinPower), 2, 3);

        auto* tabs = new LBSwitch(qs(macText("启用桥接", "Enable Tabs")), settingsHost_);
        tabs->setObjectName(QStringLiteral("tabsOn"));
        // A layer that has no value of its own counts as on here, whereas skipping inner shapes
        // below counts as off.
        tabs->setOn(layer.tabsOn.value_or(true));
        // The handler takes a copy of the binding, as the local one ends with this function while
        // the switch stays. It is attached after setOn(), so the initial state is not reported as
        // a toggle.
        tabs->onToggle = [b = *binding](bool on) { b.setTabsOn(on); };
        auto* skip = new LBSwitch(qs(macText("跳过内部图形", "Skip inner shapes")), settingsHost_);
        skip->setObjectName(QStringLiteral("tabSkipInner"));
        skip->setOn(layer.tabSkipInner.value_or(false));
        skip->setEnabled(skipInnerEnabled(layer));
        skip->onToggle = [b = *binding](bool on) { b.setSkipInner(on); };
        grid->addWidget(tabs, 3, 0, 1, 2);
        grid->addWidget(skip, 3, 2, 1, 2);
    } else {
        // These values come from the snapshot's defaults and are written to the store, not to a
        // layer. The store's change signal then brings the new number back through refresh(),
        // which is why `defaults` is part of its comparison.
        auto defaultField = [&](const char* name, DefaultField which) {
            return numberField(QString::fromLatin1(name), defaultFieldValue(view_.defaults, which),
                               0, defaultFieldCommit(store_, which));
        };
        grid->addWidget(caption(speedCaption), 0, 0);
        grid->addWidget(defaultField("speed", DefaultField::Speed), 0, 1);
        grid->addWidget(caption(wsText("passes")), 0, 2);
        grid->addWidget(defaultField("passes", DefaultField::Passes), 0, 3);
        grid->addWidget(caption(wsText("maxPower")), 1, 0);
        grid->addWidget(defaultField("power", DefaultField::Power), 1, 1);
    }
    auto* note = new QLabel(wsText(binding ? "layerNote" : "defaultNote"), settingsHost_);
    note->setObjectName(QStringLiteral("settingsNote"));
    note->setWordWrap(true);
    note->setFont(houseFont(static_cast<int>(std::lround(13 * fontScale_))));
    note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note);
}

}  // namespace pelkor
