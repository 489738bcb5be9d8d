// app_settings_view.cpp - The phone settings screen.
#include "phone/me/app_settings_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <limits>

#include "app/store/app_store.h"
#include "desktop/bars/bar_widgets.h"
#include "desktop/style/card_style.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/me/precision_settings_view.h"
#include "phone/me/segmented_choice.h"
#include "phone/phone_symbol.h"
#include "phone/phone_widgets.h"

namespace pelkor {

namespace {

// Builds the settings form once and keeps it as the first page of a stack, over which the language
// list and the precision screen are pushed. Controls pass each change to screen_ at once, and sync
// writes the current texts and values back from the store, at the start, after a page is popped
// and on the store's changes. The syncing_ flag keeps that writing back from being taken for
// input. A confirmed reset runs on in the store, and the change that reports its end closes the
// screen.
QLabel* sectionHeader(QWidget* parent) {
    return styledLabel(parent, 1.0, true, QPalette::PlaceholderText);
}

// A row that pushes a page: label, value and a chevron.
QPushButton* navigationRow(QWidget* parent, QLabel*& label, QLabel*& value) {
    // The label and value are created empty and handed back through the reference parameters, so
    // that sync can fill them in later.
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    // A QPushButton takes its size from its own text and icon, not from a layout placed inside it,
    // so the height has to be set.
    row->setMinimumHeight(40);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 4, 4, 4);
    label = new QLabel(row);
    value = new QLabel(row);
    value->setForegroundRole(QPalette::PlaceholderText);
    auto* chevron = new QLabel(row);
    // The arrow is drawn once as a picture, with the direction and colour the parent has at this
    // moment.
    chevron->setPixmap(phoneSymbolIcon(parent->layoutDirection() == Qt::RightToLeft
                                           ? "chevron.left"
                                           : "chevron.right",
                                       parent->palette().color(QPalette::PlaceholderText), 14)
                           .pixmap(14, 14));
    line->addWidget(label);
    line->addStretch(1);
    line->addWidget(value);
    line->addWidget(chevron);
    return row;
}

// A page pushed inside the screen: a back button and a centred title over its content.
QWidget* pushedPage(QWidget* parent, const QString& title, QWidget* content,
                    std::function<void()> back) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    QPushButton* leave = makeBackButton(page);
    // The page is the context object of the connection, so the callback cannot fire once the page
    // is deleted.
    QObject::connect(leave, &QPushButton::clicked, page, std::move(back));
    column->addLayout(titleBar(leave, principalTitleToolbarItem(title, page), nullptr, 64));
    column->addWidget(content, 1);
    return page;
}

// The language mark: an accent dot, or a transparent one of the same size.
QIcon markIcon(bool chosen) {
    // The dot spans 7 to 17 of 24 pixels, which leaves 7 free on either side. Rows without a mark
    // get an icon of the same size, so the names line up.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    if (chosen) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(Palette::accent));
        painter.drawEllipse(QRectF(7, 7, 10, 10));
    }
    return QIcon(pixmap);
}

}  // namespace

AppSettingsView::AppSettingsView(AppStore& store, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      store_(store),
      close_(std::move(close)),
      screen_(store),
      stack_(new QStackedWidget(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack_);
    // The form has to be the first page, because popPage returns to index 0.
    stack_->addWidget(buildForm());
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // Closes only when this screen started the reset and the store is no longer resetting. The
        // change at the start of a reset fails the last test and falls through to sync, which
        // shows the spinner.
        if (touches(change, StoreChange::Resetting) && resetRunning_ && !store_.resetting()) {
            resetRunning_ = false;
            if (close_) {
                close_();
            }
            // No sync here, since the screen has just been asked to close.
            return;
        }
        if (touches(change, StoreChange::OtherState | StoreChange::Resetting)) {
            sync();
        }
    });
    sync();
}

AppSettingsView::~AppSettingsView() {
    // The subscription ends first, so that no store change can reach sync while the view is being
    // taken down.
    storeConnection_.reset();
    delete resetAlert_.data();
}

// Creates the widgets and their handlers but leaves translated texts and current values to sync,
// which must therefore run before the form is shown.
QWidget* AppSettingsView::buildForm() {
    auto* page = new QWidget(stack_);
    auto* column = new QVBoxLayout(page);
    title_ = principalTitleToolbarItem(QString(), page);
    save_ = new QPushButton(page);
    save_->setFlat(true);
    save_->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(toQColor(Palette::accent).name()));
    // Nothing is stored here, because each control has already passed on its change. The button
    // only closes the screen.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (close_) {
            close_();
        }
    });
    column->addLayout(titleBar(nullptr, title_, save_, 80));

    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* form = scrollPage(scroll, content, page);
    form->setSpacing(8);
    // Adds an optional header and a card below it, and returns the card's grid. Column 0 takes the
    // spare width, which pushes the controls in column 1 to the trailing edge.
    auto card = [&](QLabel* header) {
        if (header != nullptr) {
            form->addWidget(header);
        }
        auto* c = new CardStyle(content);
        auto* grid = new QGridLayout(c);
        grid->setColumnStretch(0, 1);
        form->addWidget(c);
        return grid;
    };

    QGridLayout* language = card(nullptr);
    languageRow_ = navigationRow(content, languageLabel_, languageValue_);
    connect(languageRow_, &QPushButton::clicked, this, [this] { pushLanguages(); });
    language->addWidget(languageRow_, 0, 0, 1, 2);

    appearanceHeader_ = sectionHeader(content);
    QGridLayout* appearance = card(appearanceHeader_);
    themeLabel_ = new QLabel(content);
    // The values are given in the same order as the labels that sync sets: system, light, dark. A
    // change to one list needs the same change in the other.
    theme_ = new SegmentedChoice(
        {"system", "light", "dark"}, [this](const std::string& v) { screen_.setTheme(v); },
        content);
    appearance->addWidget(themeLabel_, 0, 0);
    appearance->addWidget(theme_, 0, 1);

    unitsHeader_ = sectionHeader(content);
    QGridLayout* units = card(unitsHeader_);
    unitsLabel_ = new QLabel(content);
    // As with the theme, mm and inch must keep the order of the labels in sync.
    unit_ = new SegmentedChoice(
        {"mm", "inch"}, [this](const std::string& v) { screen_.setUnit(v); }, content);
    units->addWidget(unitsLabel_, 0, 0);
    units->addWidget(unit_, 0, 1);

    QGridLayout* precision = card(nullptr);
    precisionRow_ = navigationRow(content, precisionLabel_, precisionValue_);
    connect(precisionRow_, &QPushButton::clicked, this, [this] { pushPrecision(); });
    precision->addWidget(precisionRow_, 0, 0, 1, 2);

    QGridLayout* switches = card(nullptr);
    // The label and switch pointers are passed by reference, so the helper fills the members that
    // sync uses later.
    auto addSwitch = [&](int row, QLabel*& label, LinuxSwitch*& s, std::function<void(bool)> on) {
        label = new QLabel(content);
        s = new LinuxSwitch(1.0, content);
        s->onToggle = std::move(on);
        switches->addWidget(label, row, 0);
        switches->addWidget(s, row, 1, Qt::AlignTrailing);
    };
    addSwitch(0, preferSdLabel_, preferSd_, [this](bool on) { screen_.setPreferSdJob(on); });
    addSwitch(1, gridLabel_, grid_, [this](bool on) { screen_.setShowGrid(on); });
    addSwitch(2, smoothLabel_, smooth_, [this](bool on) {
        screen_.setSmoothDraw(on);
        // The switch shows what screen_.smoothDraw() reports and not a settings field directly, so
        // the form is read again after the change.
        sync();
    });

    auto* machineHeader = sectionHeader(content);
    machineHeader->setText(QStringLiteral("Machine"));
    QGridLayout* machine = card(machineHeader);
    machine->addWidget(new QLabel(QStringLiteral("Max S"), content), 0, 0);
    maxS_ = new QSpinBox(content);
    // The same limits are used for the clamp in sync, so a stored value always fits the box.
    maxS_->setRange(1, std::numeric_limits<int>::max());
    maxS_->setGroupSeparatorShown(true);
    // The value is reported when editing ends and not at each key. Typing 1000 does not send 1, 10
    // and 100 first.
    maxS_->setKeyboardTracking(false);
    connect(maxS_, &QSpinBox::valueChanged, this, [this](int v) {
        // setValue in sync also emits valueChanged; without this test the clamped display value
        // would be written back to the settings.
        if (!syncing_) {
            screen_.setMaxS(v);
        }
    });
    machine->addWidget(maxS_, 0, 1);
    machine->addWidget(new QLabel(QStringLiteral("Laser mode"), content), 1, 0);
    laserMode_ = new QComboBox(content);
    laserMode_->addItem(QStringLiteral("M3"), QStringLiteral("M3"));
    laserMode_->addItem(QStringLiteral("M4"), QStringLiteral("M4"));
    // The activated signal comes only from a choice by the user, so setCurrentIndex in sync needs
    // no guard here.
    connect(laserMode_, &QComboBox::activated, this, [this](int index) {
        screen_.setLaserMode(laserMode_->itemData(index).toString().toStdString());
    });
    machine->addWidget(laserMode_, 1, 1);
    // Builds a pair of buttons that report only a direction, -1 or 1. How far one press goes is
    // decided in screen_.
    auto stepper = [&](int row, QLabel*& label, QPushButton*& down, QPushButton*& up,
                       std::function<void(int)> press) {
        label = new QLabel(content);
        down = new QPushButton(QStringLiteral("−"), content);
        up = new QPushButton(QStringLiteral("+"), content);
        for (QPushButton* b : {down, up}) {
            b->setFixedWidth(40);
        }
        // The callback is captured by copy, because the parameter is gone once this helper returns
        // while the buttons live on.
        connect(down, &QPushButton::clicked, this, [press] { press(-1); });
        connect(up, &QPushButton::clicked, this, [press] { press(1); });
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(0);
        buttons->addWidget(down);
        buttons->addWidget(up);
        machine->addWidget(label, row, 0);
        machine->addLayout(buttons, row, 1, Qt::AlignTrailing);
    };
    stepper(2, jogStepLabel_, stepDown_, stepUp_, [this](int d) { screen_.pressJogStep(d); });
    stepper(3, jogFeedLabel_, feedDown_, feedUp_, [this](int d) { screen_.pressJogFeed(d); });

    QGridLayout* resetCard = card(nullptr);
    reset_ = new QPushButton(content);
    reset_->setFlat(true);
    auto* resetLine = new QHBoxLayout(reset_);
    resetLabel_ = new QLabel(reset_);
    resetLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(Palette::danger).name()));
    resetSpinner_ = new QProgressBar(reset_);
    // A range from 0 to 0 turns the progress bar into a busy indicator without a percentage.
    resetSpinner_->setRange(0, 0);
    resetSpinner_->setFixedWidth(48);
    resetSpinner_->setTextVisible(false);
    resetLine->addWidget(resetLabel_);
    resetLine->addWidget(resetSpinner_);
    resetLine->addStretch(1);
    // As the label and spinner sit in a layout inside the button, its own size hint does not count
    // them and a height is needed.
    reset_->setMinimumHeight(36);
    connect(reset_, &QPushButton::clicked, this, [this] { askReset(); });
    resetCard->addWidget(reset_, 0, 0, 1, 2);

    form->addStretch(1);
    column->addWidget(scroll, 1);
    return page;
}

QMessageBox* AppSettingsView::resetAlert() const {
    return resetAlert_.data();
}

QListWidget* AppSettingsView::languageList() const {
    return languageList_.data();
}

PrecisionSettingsView* AppSettingsView::precisionPage() const {
    return precisionPage_.data();
}

// The list is built anew at each visit, so its mark and names match the current language.
void AppSettingsView::pushLanguages() {
    auto* list = new QListWidget(stack_);
    list->setIconSize(QSize(24, 24));
    list->setFrameShape(QFrame::NoFrame);
    // Selection and focus are off because the dot alone shows the chosen language; a click still
    // arrives through itemClicked.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    const std::vector<LanguageRow> rows = screen_.languageRows();
    for (const LanguageRow& row : rows) {
        auto* item = new QListWidgetItem(markIcon(row.chosen), qs(row.name), list);
        // The code travels with the item, so a click does not depend on the displayed name or on
        // the row number.
        item->setData(Qt::UserRole, qs(row.code));
        item->setData(Qt::AccessibleDescriptionRole, row.chosen);
        item->setSizeHint(QSize(0, 40));
    }
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The code is copied out before popPage, which schedules the list and its items for
        // deletion. Popping first also means that the form is already in front when the language
        // changes.
        const std::string code = item->data(Qt::UserRole).toString().toStdString();
        popPage();
        screen_.chooseLanguage(code);
    });
    languageList_ = list;
    languagePage_ = pushedPage(stack_, phoneText(store_, "language"), list, [this] { popPage(); });
    stack_->addWidget(languagePage_);
    stack_->setCurrentWidget(languagePage_);
}

void AppSettingsView::pushPrecision() {
    precisionPage_ = new PrecisionSettingsView(
        store_, [this] { popPage(); }, stack_);
    stack_->addWidget(precisionPage_);
    stack_->setCurrentWidget(precisionPage_);
}

// Serves both pushed pages: it returns to the form, then removes whichever page is there. With no
// page pushed it does no more than refresh the form.
void AppSettingsView::popPage() {
    stack_->setCurrentIndex(0);
    for (QWidget* page : {static_cast<QWidget*>(languagePage_.data()),
                          static_cast<QWidget*>(precisionPage_.data())}) {
        if (page != nullptr) {
            // removeWidget takes the page out of the stack but does not delete it. Deletion is
            // deferred because the call usually comes from a button or list inside that very page.
            stack_->removeWidget(page);
            page->deleteLater();
        }
    }
    // Cleared at once, since the pages live on until the event loop deletes them and the accessors
    // should already report none.
    languagePage_ = nullptr;
    languageList_ = nullptr;
    precisionPage_ = nullptr;
    // The form shows the values of the pushed pages too, such as the precision text, so they are
    // read again on return.
    sync();
}

void AppSettingsView::askReset() {
    // At most one alert exists at a time. Deleting a null pointer does nothing, so the first call
    // needs no check.
    delete resetAlert_.data();
    auto* alert =
        new QMessageBox(QMessageBox::Warning, phoneText(store_, "resetAppTitle"),
                        phoneText(store_, "resetAppMessage"), QMessageBox::NoButton, this);
    alert->addButton(phoneText(store_, "cancel"), QMessageBox::RejectRole);
    QPushButton* confirm =
        alert->addButton(phoneText(store_, "reset"), QMessageBox::DestructiveRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    keepTitleWhole(*alert);
    connect(alert, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        // Only the destructive button starts the reset; cancelling, also with Escape, ends here.
        if (button != confirm) {
            return;
        }
        // The screen closes once the store has finished (see the store's Resetting change).
        resetRunning_ = true;
        (void)screen_.reset();
    });
    resetAlert_ = alert;
    // open returns at once, and the answer arrives through buttonClicked, so the method does not
    // block.
    alert->open();
}

// Writes all texts as well as values, which is why a language change needs no separate path. It
// depends on buildForm having created every widget.
void AppSettingsView::sync() {
    syncing_ = true;
    const Settings& settings = store_.state().settings;
    title_->setTitle(phoneText(store_, "settings"));
    save_->setText(phoneText(store_, "save"));
    languageLabel_->setText(phoneText(store_, "language"));
    languageValue_->setText(qs(screen_.languageValue()));
    appearanceHeader_->setText(phoneText(store_, "appearance"));
    themeLabel_->setText(phoneText(store_, "theme"));
    theme_->setLabels({phoneText(store_, "systemAuto"), phoneText(store_, "systemLight"),
                       phoneText(store_, "systemDark")});
    theme_->setValue(settings.theme);
    unitsHeader_->setText(phoneText(store_, "units"));
    unitsLabel_->setText(phoneText(store_, "units"));
    unit_->setLabels({phoneText(store_, "mm"), phoneText(store_, "inch")});
    unit_->setValue(settings.unit);
    precisionLabel_->setText(phoneText(store_, "precisionTitle"));
    precisionValue_->setText(qs(screen_.precisionValue()));
    preferSdLabel_->setText(phoneText(store_, "preferSdJob"));
    preferSd_->setOn(settings.preferSdJob);
    gridLabel_->setText(phoneText(store_, "showGrid"));
    grid_->setOn(settings.showGrid);
    smoothLabel_->setText(phoneText(store_, "smoothDraw"));
    smooth_->setOn(screen_.smoothDraw());
    // While the user is typing in the box its text is left alone, or any unrelated store change
    // would overwrite the unfinished number.
    if (!maxS_->hasFocus()) {
        // The clamp works on 64 bits before the cast to int: a stored 0 shows as 1, and 5000000000
        // shows as 2147483647 and does not wrap around.
        maxS_->setValue(static_cast<int>(
            std::clamp<std::int64_t>(settings.grblMaxS, 1, std::numeric_limits<int>::max())));
    }
    // findData gives -1 for a mode that is not in the list, and the box then shows no choice.
    laserMode_->setCurrentIndex(laserMode_->findData(qs(settings.laserMode)));
    jogStepLabel_->setText(qs(screen_.jogStepLabel()));
    jogFeedLabel_->setText(qs(screen_.jogFeedLabel()));
    // Each button is checked for its own direction, so at one end of the range only the button
    // leading further out is disabled.
    stepDown_->setEnabled(stepperCanPress(settings.jogStepMm, kJogStepStepper, -1));
    stepUp_->setEnabled(stepperCanPress(settings.jogStepMm, kJogStepStepper, 1));
    const auto feed = static_cast<double>(settings.jogFeed);
    feedDown_->setEnabled(stepperCanPress(feed, kJogFeedStepper, -1));
    feedUp_->setEnabled(stepperCanPress(feed, kJogFeedStepper, 1));
    resetLabel_->setText(phoneText(store_, "resetApp"));
    // The spinner follows the store and not resetRunning_, so it also shows for a reset begun
    // elsewhere.
    resetSpinner_->setVisible(store_.resetting());
    reset_->setEnabled(screen_.resetEnabled());
    // Cleared last, once the values are in place, so that later edits of the number box reach the
    // settings again.
    syncing_ = false;
}

}  // namespace pelkor
