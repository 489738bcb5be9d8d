// device_view.cpp - The Device tab.
#include "phone/device/device_view.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "desktop/job/job_safety_dialog.h"
#include "desktop/style/card_style.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/device/jog_bar.h"
#include "phone/home/job_progress_line.h"
#include "phone/model/device/job_progress.h"
#include "phone/phone_symbol.h"
#include "phone/phone_widgets.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Shows the connected machine's state and lets the user jog it, run actions and resume an
// interrupted job. The constructor builds the cards once; sync then sets their texts, visibility
// and enabled states, and runs again on each store change that touches the state, the job or the
// SD upload. Clicks go to the model, the job runner or the host's callbacks, and their effect on
// the page comes back through the store. While progress is shown, refreshProgress repeats on a
// timer, so the estimate moves between store changes. pad_ and tiles_ run parallel to the tables
// kPad and kTiles, so one index serves both.
struct PadCell {
    int dx;
    int dy;
    const char* symbol;
};
// Row by row from the top; up is +Y.
constexpr std::array<PadCell, 9> kPad{{
    {-1, 1, "arrow.up.left"},
    {0, 1, "arrow.up"},
    {1, 1, "arrow.up.right"},
    {-1, 0, "arrow.left"},
    {0, 0, "smallcircle.filled.circle"},
    {1, 0, "arrow.right"},
    {-1, -1, "arrow.down.left"},
    {0, -1, "arrow.down"},
    {1, -1, "arrow.down.right"},
}};

// One tile of the action card. sync looks up `key` for the caption each time, while `symbol` is
// drawn once when the tile is built. Console and monitor have no entry, because they go to the
// host and not to a DeviceAction.
struct TileText {
    DeviceAction action;
    const char* key;
    const char* symbol;
};
// The order matters: buildActionCard places the tiles by their index in this table.
constexpr std::array<TileText, 5> kTiles{{
    {DeviceAction::Frame, "frame", "square.dashed"},
    {DeviceAction::Air, "air", "wind"},
    {DeviceAction::SetZero, "setZero", "scope"},
    {DeviceAction::Estop, "estop", "stop.circle.fill"},
    {DeviceAction::Disconnect, "disconnect", "cable.connector.slash"},
}};

// name() yields #rrggbb without alpha, so a translucent colour comes out opaque here.
QString colorSheet(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name());
}

QString tintedBackground(double alpha, const QColor& text) {
    QColor fill = toQColor(Palette::accent);
    fill.setAlphaF(alpha);
    return QStringLiteral(
               "background: rgba(%1,%2,%3,%4); color: %5; border: none; "
               "border-radius: 12px; padding: 4px;")
        .arg(fill.red())
        .arg(fill.green())
        .arg(fill.blue())
        .arg(fill.alphaF())
        .arg(text.name());
}

// Restyling repolishes the widget: only when the look really changes.
void setSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) {
        widget->setStyleSheet(sheet);
    }
}

// The caption stays empty here; a button that has one gets it from sync in the current language.
QToolButton* symbolButton(QWidget* parent, const char* symbol, const QColor& color) {
    auto* b = new QToolButton(parent);
    b->setIcon(phoneSymbolIcon(symbol, color, 24));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

// `text` broken at its spaces into lines that each fit `width` in `metrics`; a button shows
// a short caption whole this way instead of cutting its middle out.
QString wrappedToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    // Empty parts are skipped, so repeated spaces collapse and a text of spaces alone gives an
    // empty result.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Greedy filling: for a width of 48, words of 26 and 30 with a space of 3 come to 59, so
        // the second starts a new line.
        if (!lines.isEmpty() &&
            metrics.horizontalAdvance(lines.back() + QLatin1Char(' ') + word) <= width) {
            lines.back() += QLatin1Char(' ') + word;
        } else {
            // A word wider than `width` still gets its own line and is not split.
            lines.push_back(word);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

DeviceView::DeviceView(AppStore& store, DeviceViewHost host, QWidget* parent)
    : QWidget(parent), store_(store), host_(std::move(host)), model_(store) {
    auto* column = new QVBoxLayout(this);
    title_ = principalTitleToolbarItem(QString(), this);
    connect_ = new QPushButton(this);
    connect_->setObjectName(QStringLiteral("deviceConnect"));
    connect_->setFlat(true);
    connect(connect_, &QPushButton::clicked, this, [this] {
        // The host may leave a callback unset, and calling an empty std::function would throw.
        if (host_.onConnect) {
            host_.onConnect();
        }
    });
    column->addLayout(titleBar(nullptr, title_, connect_, 110));

    QScrollArea* scroll = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* cards = scrollPage(scroll, page, this);
    cards->setSpacing(16);
    // All five blocks are always built; which of them can be seen is decided in sync.
    cards->addWidget(buildResumeCard());
    cards->addWidget(buildStatusCard());
    cards->addWidget(buildJogCard());
    cards->addWidget(buildActionCard());
    cards->addWidget(buildPlaceholder());
    cards->addStretch(1);
    column->addWidget(scroll, 1);

    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State | StoreChange::Job | StoreChange::SdUpload)) {
            sync();
        }
    });
    // The first fill; before it the cards have neither captions nor the right visibility.
    sync();
}

DeviceView::~DeviceView() {
    // The timer's callback holds `this`, so it must not fire once the view is going away.
    progressTimer_.cancel();
    storeConnection_.reset();
    // The sheet's callbacks use safety_, store_ and host_. It is deleted here while these still
    // exist; as a mere child it would go only after them.
    delete safety_.data();
}

QWidget* DeviceView::buildResumeCard() {
    resumeCard_ = new CardStyle(this);
    auto* column = new QVBoxLayout(resumeCard_);
    column->setSpacing(8);
    resumeTitle_ = styledLabel(resumeCard_, 1.0, true);
    resumeBody_ = styledLabel(resumeCard_, 0.9, false, QPalette::PlaceholderText);
    resumeBody_->setWordWrap(true);
    column->addWidget(resumeTitle_);
    column->addWidget(resumeBody_);
    auto* row = new QHBoxLayout;
    resume_ = new QPushButton(resumeCard_);
    resume_->setDefault(true);
    discard_ = new QPushButton(resumeCard_);
    row->addWidget(resume_);
    row->addWidget(discard_);
    row->addStretch(1);
    column->addLayout(row);
    // Resuming first asks through the safety sheet, whereas discarding acts on the checkpoint at
    // once.
    connect(resume_, &QPushButton::clicked, this, [this] { openResumeSheet(); });
    connect(discard_, &QPushButton::clicked, this, [this] { store_.jobs().discardCheckpoint(); });
    return resumeCard_;
}

QWidget* DeviceView::buildStatusCard() {
    auto* card = new CardStyle(this);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    dot_ = new QLabel(card);
    // Ten pixels square, so the radius of 5 set in sync turns it into a circle.
    dot_->setFixedSize(10, 10);
    statusText_ = styledLabel(card, 1.1, true);
    stateText_ = styledLabel(card, 0.9, false, QPalette::PlaceholderText);
    header->addWidget(dot_);
    header->addWidget(statusText_);
    header->addStretch(1);
    header->addWidget(stateText_);
    column->addLayout(header);
    caption_ = styledLabel(card, 0.9, false, QPalette::PlaceholderText);
    column->addWidget(caption_);
    cells_ = new QWidget(card);
    auto* grid = new QGridLayout(cells_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    // Eight cells in two rows of four: index 5 lands in row 1, column 1. sync fills them by the
    // same index, in the order deviceStatusCells returns.
    for (int i = 0; i < 8; ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        QLabel* value = styledLabel(cells_, 0.9, true);
        QLabel* label = styledLabel(cells_, 0.8, false, QPalette::PlaceholderText);
        value->setAlignment(Qt::AlignCenter);
        label->setAlignment(Qt::AlignCenter);
        cell->addWidget(value);
        cell->addWidget(label);
        grid->addLayout(cell, i / 4, i % 4);
        grid->setColumnStretch(i % 4, 1);
        cellValues_[static_cast<std::size_t>(i)] = value;
        cellLabels_[static_cast<std::size_t>(i)] = label;
    }
    column->addWidget(cells_);
    return card;
}

QWidget* DeviceView::buildJogCard() {
    jogCard_ = new CardStyle(this);
    auto* column = new QVBoxLayout(jogCard_);
    column->setSpacing(10);
    jogTitle_ = styledLabel(jogCard_, 1.0, true);
    jogTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(jogTitle_);

    const QColor accent = toQColor(Palette::accent);
    // Builds one labelled vertical bar and stores its widgets through the reference parameters, so
    // the feed and step columns share one layout while each sets its own members.
    auto barColumn = [&](QLabel*& title, QLabel*& value, JogBar*& bar, JogBarRange range,
                         const char* bottom, std::function<void(double)> onValue) {
        auto* box = new QWidget(jogCard_);
        // A fixed width keeps the pad in place when the value above the bar gets longer or
        // shorter.
        box->setFixedWidth(56);
        auto* c = new QVBoxLayout(box);
        c->setContentsMargins(0, 6, 0, 6);
        c->setSpacing(4);
        title = styledLabel(box, 0.75, true, QPalette::PlaceholderText);
        value = styledLabel(box, 0.85, true);
        value->setStyleSheet(colorSheet(accent));
        bar = new JogBar(range, std::move(onValue), box);
        QLabel* low = styledLabel(box, 0.75, false, QPalette::PlaceholderText);
        low->setText(QString::fromLatin1(bottom));
        for (QLabel* l : {title, value, low}) {
            l->setAlignment(Qt::AlignCenter);
        }
        c->addWidget(title);
        c->addWidget(value);
        // The bar alone has stretch, so it takes all the height that the three labels leave.
        c->addWidget(bar, 1);
        c->addWidget(low);
        return box;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(barColumn(feedTitle_, feedValue_, feedBar_, kFeedBar, "100",
                             [this](double v) { model_.setFeedFromBar(v); }));
    auto* padBox = new QVBoxLayout;
    padBox->setSpacing(8);
    auto* pad = new QGridLayout;
    pad->setSpacing(8);
    // The table runs row by row, so the index gives the cell: 5 is row 1, column 2, the right
    // arrow with dx 1 and dy 0.
    for (std::size_t i = 0; i < kPad.size(); ++i) {
        const PadCell cell = kPad[i];
        QToolButton* b = symbolButton(jogCard_, cell.symbol, accent);
        b->setFixedSize(56, 56);
        b->setAutoRaise(false);
        b->setStyleSheet(tintedBackground(0.12, accent));
        // Only the centre button carries a caption, so its icon and font shrink to fit both into
        // the 56 pixels.
        if (cell.dx == 0 && cell.dy == 0) {
            QFont small = b->font();
            small.setPixelSize(9);
            small.setBold(true);
            b->setFont(small);
            b->setIconSize(QSize(18, 18));
        }
        // The cell is captured by value. The centre button also goes through padTap, with (0, 0),
        // and the model has to tell it from a move.
        connect(b, &QToolButton::clicked, this, [this, cell] { model_.padTap(cell.dx, cell.dy); });
        pad->addWidget(b, static_cast<int>(i / 3), static_cast<int>(i % 3));
        pad_[i] = b;
    }
    // Together with the stretch after the summary, this centres the pad vertically between the
    // bars.
    padBox->addStretch(1);
    padBox->addLayout(pad);
    summary_ = styledLabel(jogCard_, 0.75, false, QPalette::PlaceholderText);
    summary_->setAlignment(Qt::AlignCenter);
    padBox->addWidget(summary_);
    padBox->addStretch(1);
    row->addLayout(padBox, 1);
    row->addWidget(barColumn(stepTitle_, stepValue_, stepBar_, kStepBar, "0.1",
                             [this](double v) { model_.setStepFromBar(v); }));
    auto* rowBox = new QWidget(jogCard_);
    // The pad points at the machine's axes: right is +X in every language.
    rowBox->setLayoutDirection(Qt::LeftToRight);
    // Installing the layout also moves the bars and pad buttons under rowBox, so they take over
    // its left-to-right direction.
    rowBox->setLayout(row);
    // The pad needs 3 × 56 + 2 × 8 = 184 of this height; the rest holds the summary line and the
    // slack around it.
    rowBox->setFixedHeight(248);
    column->addWidget(rowBox);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(6);
    for (std::size_t i = 0; i < kStepPresets.size(); ++i) {
        auto* b = new QPushButton(qs(stepLabel(kStepPresets[i])), jogCard_);
        // A copy of its own for each button, so the handler does not depend on the loop index.
        const double mm = kStepPresets[i];
        connect(b, &QPushButton::clicked, this, [this, mm] { model_.pickPreset(mm); });
        presets->addWidget(b, 1);
        presets_[i] = b;
    }
    column->addLayout(presets);
    return jogCard_;
}

QWidget* DeviceView::buildActionCard() {
    actionCard_ = new CardStyle(this);
    auto* column = new QVBoxLayout(actionCard_);
    column->setSpacing(10);
    // Read once: the icons are tinted when the tiles are built and are not redrawn by sync.
    const QColor ink = palette().color(QPalette::WindowText);
    auto tile = [this](const char* symbol, const QColor& color) {
        QToolButton* b = symbolButton(actionCard_, symbol, color);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(64);
        return b;
    };
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
        const TileText t = kTiles[i];
        // The emergency stop alone is drawn in the danger colour, to stand out from the other
        // tiles.
        const QColor color = t.action == DeviceAction::Estop ? toQColor(Palette::danger) : ink;
        tiles_[i] = tile(t.symbol, color);
        connect(tiles_[i], &QToolButton::clicked, this, [this, t] { model_.run(t.action); });
    }
    console_ = tile("terminal", ink);
    monitor_ = tile("gauge.with.dots.needle.33percent", ink);
    connect(console_, &QToolButton::clicked, this, [this] {
        if (host_.onConsole) {
            host_.onConsole();
        }
    });
    connect(monitor_, &QToolButton::clicked, this, [this] {
        if (host_.onMonitor) {
            host_.onMonitor();
        }
    });
    // Gives Frame, Air and console in the first row, then monitor, SetZero and Estop. The indexes
    // refer to kTiles, so a change of order there has to be followed here.
    const std::array<std::array<QToolButton*, 3>, 2> rows{{
        {tiles_[0], tiles_[1], console_},
        {monitor_, tiles_[2], tiles_[3]},
    }};
    for (const auto& r : rows) {
        auto* line = new QHBoxLayout;
        for (QToolButton* b : r) {
            line->addWidget(b, 1);
        }
        column->addLayout(line);
    }
    // The last entry, Disconnect, gets a row of its own across the full width.
    column->addWidget(tiles_[4]);
    progress_ = new QProgressBar(actionCard_);
    // Matches the percent value that refreshProgress writes.
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    column->addWidget(progress_);
    progressLine_ = new JobProgressLine(store_, actionCard_);
    column->addWidget(progressLine_);
    return actionCard_;
}

// Stands in for the jog and action cards while no machine is connected; sync shows either this or
// those two.
QWidget* DeviceView::buildPlaceholder() {
    placeholder_ = new QWidget(this);
    auto* column = new QVBoxLayout(placeholder_);
    column->setContentsMargins(0, 40, 0, 40);
    auto* icon = new QLabel(placeholder_);
    icon->setPixmap(phoneSymbolIcon("wifi.slash", palette().color(QPalette::PlaceholderText), 40)
                        .pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    placeholderTitle_ = styledLabel(placeholder_, 1.3, true);
    placeholderText_ = styledLabel(placeholder_, 1.0, false, QPalette::PlaceholderText);
    for (QLabel* l : {placeholderTitle_, placeholderText_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    column->addWidget(icon);
    column->addWidget(placeholderTitle_);
    column->addWidget(placeholderText_);
    return placeholder_;
}

// Searches kPad for the direction and returns the button at the same index. A direction outside
// the grid, such as (2, 0), gives null.
QToolButton* DeviceView::padButton(int dx, int dy) const {
    for (std::size_t i = 0; i < kPad.size(); ++i) {
        if (kPad[i].dx == dx && kPad[i].dy == dy) {
            return pad_[i];
        }
    }
    return nullptr;
}

// Null for an action that has no tile in kTiles.
QToolButton* DeviceView::actionTile(DeviceAction action) const {
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
        if (kTiles[i].action == action) {
            return tiles_[i];
        }
    }
    return nullptr;
}

JobSafetyDialog* DeviceView::safetySheet() const {
    return safety_.data();
}

void DeviceView::openResumeSheet() {
    // A second tap while the sheet exists does nothing. The pointer clears itself when the dialog
    // is deleted, and the sheet can then be opened again.
    if (!safety_.isNull()) {
        return;
    }
    safety_ = new JobSafetyDialog(
        store_, false, [this] { safety_->deleteLater(); },
        [this] {
            // Deleted later and not at once, because this callback is called by the dialog and is
            // stored with it; the rest of the lambda still has to run.
            safety_->deleteLater();
            store_.jobs().resumeInterrupted();
            // After resuming, the user is taken to the monitor if the host offers one.
            if (host_.onMonitor) {
                host_.onMonitor();
            }
        },
        this);
    safety_->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the outcome arrives only through the two callbacks above.
    safety_->open();
}

// Writes the whole page from the store's current state and keeps no record of what changed, so it
// may run at any time and as often as needed. The texts are looked up on each run, which lets a
// language change show without rebuilding the cards.
void DeviceView::sync() {
    const AppState& state = store_.state();
    const DeviceState& device = state.device;
    const bool connected = device.connected;
    const QColor accent = toQColor(Palette::accent);
    const QColor green = toQColor(Palette::success);
    title_->setTitle(phoneText(store_, "device"));
    connect_->setText(phoneText(store_, connected ? "connected" : "connect"));
    setSheet(connect_, colorSheet(connected ? green : accent));

    resumeCard_->setVisible(model_.resumeCardShown());
    resumeTitle_->setText(phoneText(store_, "jobResumeTitle"));
    resumeBody_->setText(qs(model_.resumeBody()));
    resume_->setText(phoneText(store_, "jobResume"));
    // Whether the card is shown and whether the job can be resumed are separate questions: the
    // card may be visible with its button disabled.
    resume_->setEnabled(model_.resumeEnabled());
    discard_->setText(phoneText(store_, "jobResumeDiscard"));

    const QColor dot = connected ? green : palette().color(QPalette::PlaceholderText);
    // The placeholder colour can be translucent, so its alpha is passed along, here on the scale
    // from 0 to 255.
    setSheet(dot_, QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 5px;")
                       .arg(dot.red())
                       .arg(dot.green())
                       .arg(dot.blue())
                       .arg(dot.alpha()));
    statusText_->setText(phoneText(store_, connected ? "connected" : "notConnected"));
    stateText_->setVisible(connected);
    stateText_->setText(qs(device.state));
    const std::string caption = deviceCaption(device);
    // An empty caption is hidden and not just blank, so that it leaves no gap in the card.
    caption_->setVisible(connected && !caption.empty());
    caption_->setText(qs(caption));
    cells_->setVisible(connected);
    const auto cells = deviceStatusCells(device);
    // The labels were built for eight cells, so deviceStatusCells must not return more than that.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cellValues_[i]->setText(qs(cells[i].value));
        // "mm" is a unit and not a text key, so it is shown as it stands in each language.
        cellLabels_[i]->setText(cells[i].labelKey == "mm" ? QStringLiteral("mm")
                                                          : phoneText(store_, cells[i].labelKey));
    }

    jogCard_->setVisible(connected);
    actionCard_->setVisible(connected);
    placeholder_->setVisible(!connected);
    placeholderTitle_->setText(phoneText(store_, "notConnected"));
    placeholderText_->setText(phoneText(store_, "connectDevice"));

    const Settings& settings = state.settings;
    jogTitle_->setText(phoneText(store_, "jog"));
    feedTitle_->setText(phoneText(store_, "feedBar"));
    stepTitle_->setText(phoneText(store_, "stepBar"));
    feedValue_->setText(QString::number(settings.jogFeed));
    stepValue_->setText(qs(stepLabel(settings.jogStepMm)));
    // The bars are set from the stored settings, so they also follow a step chosen with a preset
    // button.
    feedBar_->setValue(static_cast<double>(settings.jogFeed));
    stepBar_->setValue(settings.jogStepMm);
    summary_->setText(qs(jogSummary(settings)));
    const bool padOn = model_.padEnabled();
    for (std::size_t i = 0; i < kPad.size(); ++i) {
        pad_[i]->setEnabled(padOn);
        if (kPad[i].dx == 0 && kPad[i].dy == 0) {
            QToolButton* origin = pad_[i];
            // The button is fixed at 56 wide and its style pads 4 on each side, so the caption is
            // wrapped to 48.
            origin->setText(wrappedToWidth(phoneText(store_, "workOrigin"), origin->fontMetrics(),
                                           origin->width() - 8));
            // The unbroken text serves as the accessible name, since the shown caption may contain
            // line breaks.
            origin->setAccessibleName(phoneText(store_, "workOrigin"));
        } else {
            // The arrow buttons show no text, so a screen reader depends on this name.
            pad_[i]->setAccessibleName(phoneText(store_, "jog"));
        }
    }
    const QColor ink = palette().color(QPalette::WindowText);
    for (std::size_t i = 0; i < kStepPresets.size(); ++i) {
        const bool selected = stepPresetSelected(settings.jogStepMm, kStepPresets[i]);
        QColor fill = selected ? accent : palette().color(QPalette::PlaceholderText);
        // The chosen preset gets a stronger accent fill of 18 %, the others a faint neutral one of
        // 8 %.
        fill.setAlphaF(selected ? 0.18 : 0.08);
        setSheet(
            presets_[i],
            QStringLiteral("QPushButton { background: rgba(%1,%2,%3,%4); color: %5; border: none;"
                           " border-radius: 8px; padding: 6px 0; font-weight: 600; }")
                .arg(fill.red())
                .arg(fill.green())
                .arg(fill.blue())
                .arg(fill.alphaF())
                .arg((selected ? accent : ink).name()));
        // Records the selection on the widget where other code can read it; the look comes from
        // the sheet above and not from this property.
        presets_[i]->setProperty("selected", selected);
    }
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
        tiles_[i]->setText(phoneText(store_, kTiles[i].key));
        // Asked for each tile on every run, so the buttons follow the machine and the job as they
        // change.
        tiles_[i]->setEnabled(deviceActionAllowed(store_, kTiles[i].action));
    }
    console_->setText(phoneText(store_, "console"));
    monitor_->setText(phoneText(store_, "monitor"));

    const bool showProgress = deviceProgressShown(state);
    progress_->setVisible(showProgress);
    progressLine_->setVisible(showProgress);
    // Passing no job while hidden keeps the line from holding on to a job that is no longer shown.
    progressLine_->setJob(showProgress ? state.job : std::nullopt);
    // The pending tick is dropped before a new one is started. Otherwise each store change during
    // a job would add another chain of timers.
    progressTimer_.cancel();
    if (showProgress) {
        refreshProgress();
    }
}

// Writes the current estimate and then arms itself for the next tick. It ends by not arming again,
// and a later sync starts it anew.
void DeviceView::refreshProgress() {
    const std::optional<JobState>& job = store_.state().job;
    // The job may have ended between two ticks, so both conditions are checked again before the
    // value is used.
    if (!job || !deviceProgressShown(store_.state())) {
        return;
    }
    // The cast drops the fraction: 99.9 shows as 99, so the bar is not full before the estimate
    // reaches 100.
    progress_->setValue(static_cast<int>(jobProgressEstimate(*job, nowMs(), store_).percent));
    // The handle is kept so that sync and the destructor can cancel the one pending tick.
    progressTimer_ = store_.executor().after(Millis(500), [this] { refreshProgress(); });
}

}  // namespace pelkor
