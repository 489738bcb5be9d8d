// profile_view.cpp - The Me tab.
#include "phone/me/profile_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/card_style.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/ui_text.h"
#include "phone/me/avatar_view.h"
#include "phone/model/me/profile_texts.h"
#include "phone/phone_symbol.h"

namespace pelkor {

namespace {

// Builds a tab with a profile card and a list of entries, and keeps its texts in step with the
// store. The tab page sits at index 0 of a stack, and the help screen is created on demand, put on
// top and discarded when left. showHelp() switches the stack at once, then slide() covers the
// change with a moving picture of both screens. History and Settings are left to the host's
// callbacks, while the profile sheet is opened here as a dialog. Help, sheet and transition can
// vanish by themselves, so QPointers track them.
QPushButton* listButton(QWidget* parent, const char* symbol) {
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setIcon(phoneSymbolIcon(symbol, parent->palette().color(QPalette::WindowText), 20));
    b->setIconSize(QSize(20, 20));
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 8px; }"));
    b->setMinimumHeight(44);
    return b;
}

}  // namespace

ProfileView::ProfileView(AppStore& store, ProfileHost host, QWidget* parent)
    : QWidget(parent), store_(store), host_(std::move(host)), stack_(new QStackedWidget(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack_);

    auto* page = new QWidget(stack_);
    auto* column = new QVBoxLayout(page);
    title_ = principalTitleToolbarItem(QString(), page);
    column->addWidget(title_);

    auto* profileCard = new CardStyle(page);
    auto* row = new QHBoxLayout(profileCard);
    row->setSpacing(14);
    header_ = new QPushButton(profileCard);
    header_->setFlat(true);
    // A push button's size hint comes from its text and icon, not from a layout placed inside it,
    // so the height is set by hand: the avatar's 56 plus margins of 4 above and below make 64.
    header_->setMinimumHeight(64);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 4, 0, 4);
    headerRow->setSpacing(14);
    avatar_ = new AvatarView(store_.executor(), store_.dataDir(), 56, header_);
    // Lets clicks on the picture fall through to the header button, which opens the sheet.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel(header_);
    QFont headline = name_->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    name_->setFont(headline);
    email_ = new QLabel(header_);
    email_->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(name_);
    texts->addWidget(email_);
    headerRow->addWidget(avatar_);
    headerRow->addLayout(texts, 1);
    connect(header_, &QPushButton::clicked, this, [this] { openProfileSheet(false); });
    row->addWidget(header_, 1);

    menu_ = new QToolButton(profileCard);
    menu_->setFixedSize(36, 36);
    menu_->setAutoRaise(true);
    menu_->setIcon(phoneSymbolIcon("ellipsis", palette().color(QPalette::WindowText), 20));
    menu_->setPopupMode(QToolButton::InstantPopup);
    menu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(menu_);
    // Both actions start without text; sync() fills them in, as it does for the labels and list
    // buttons.
    viewAction_ = menu->addAction(phoneSymbolIcon("person", palette().color(QPalette::WindowText)),
                                  QString());
    editAction_ = menu->addAction(phoneSymbolIcon("pencil", palette().color(QPalette::WindowText)),
                                  QString());
    connect(viewAction_, &QAction::triggered, this, [this] { openProfileSheet(false); });
    connect(editAction_, &QAction::triggered, this, [this] { openProfileSheet(true); });
    menu_->setMenu(menu);
    row->addWidget(menu_);
    column->addWidget(profileCard);

    auto* listCard = new CardStyle(page);
    auto* list = new QVBoxLayout(listCard);
    list->setSpacing(0);
    history_ = listButton(listCard, "clock");
    settings_ = listButton(listCard, "gearshape");
    help_ = listButton(listCard, "questionmark.circle");
    for (QPushButton* b : {history_, settings_, help_}) {
        list->addWidget(b);
    }
    // The host may leave a callback unset, and calling an empty std::function would throw.
    connect(history_, &QPushButton::clicked, this, [this] {
        if (host_.onHistory) {
            host_.onHistory();
        }
    });
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (host_.onSettings) {
            host_.onSettings();
        }
    });
    connect(help_, &QPushButton::clicked, this, [this] { showHelp(true); });
    column->addWidget(listCard);
    column->addStretch(1);
    // Added first, so it gets index 0, which showHelp(false) relies on to come back.
    stack_->addWidget(page);

    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            sync();
        }
    });
    sync();
}

// The connection is dropped first so that no store change can call sync() on a half-destroyed
// view. The sheet is deleted here, before the members go, and deleting a null pointer is harmless
// if none is open.
ProfileView::~ProfileView() {
    storeConnection_.reset();
    delete sheet_.data();
}

HelpView* ProfileView::helpView() const {
    return helpView_.data();
}

ProfileInfoSheet* ProfileView::profileSheet() const {
    return sheet_.data();
}

// Does nothing when the requested state already holds, so repeated calls neither stack up help
// screens nor restart the slide.
void ProfileView::showHelp(bool shown) {
    if (shown && helpView_.isNull()) {
        // Grabbed before the switch, while the old screen is still the current one.
        const QPixmap under = stack_->currentWidget()->grab();
        helpView_ = new HelpView(
            store_, [this] { showHelp(false); }, host_.onUseSimulator, host_.openUrl, stack_);
        stack_->addWidget(helpView_);
        // Gives the new screen its full size now, so that the picture grabbed below has the size
        // of the area it slides over.
        helpView_->resize(stack_->size());
        stack_->setCurrentWidget(helpView_);
        slide(under, helpView_->grab(), PushTransition::Way::Push);
        return;
    }
    if (!shown && !helpView_.isNull()) {
        const QPixmap over = helpView_->grab();
        stack_->setCurrentIndex(0);
        // The call can come from the help screen's own back callback, so deleting it at once would
        // destroy the object still running. Clearing the pointer right away lets Help be opened
        // again before the deferred deletion happens.
        helpView_->deleteLater();
        helpView_ = nullptr;
        slide(stack_->currentWidget()->grab(), over, PushTransition::Way::Pop);
    }
}

// A slide still running is removed first, so at most one exists. On a hidden tab the stack has
// already switched and no animation is made.
void ProfileView::slide(const QPixmap& under, const QPixmap& over, PushTransition::Way way) {
    delete transition_.data();
    if (!isVisible()) {
        return;
    }
    transition_ = new PushTransition(this, stack_->geometry(), under, over, way);
}

PushTransition* ProfileView::transition() const {
    return transition_.data();
}

// Replaces a sheet that is still open, dropping its unsaved edits. The new one starts from the
// profile as the store holds it now.
void ProfileView::openProfileSheet(bool editing) {
    delete sheet_.data();
    sheet_ = new ProfileInfoSheet(store_, store_.state().profile, editing, host_.pickImage, this);
    // The sheet deletes itself on closing, which turns sheet_ null. open() returns at once, so
    // nothing here waits for the result.
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->open();
}

// Reads the texts and the profile afresh from the store, so it can run after any change.
void ProfileView::sync() {
    const Profile& profile = store_.state().profile;
    title_->setTitle(phoneText(store_, "me"));
    name_->setText(qs(profileDisplayName(profile.name)));
    email_->setText(qs(profileDisplayEmail(profile.email)));
    avatar_->setProfile(profile.name, profile.avatarPath);
    menu_->setAccessibleName(phoneText(store_, "more"));
    viewAction_->setText(phoneText(store_, "viewProfile"));
    editAction_->setText(phoneText(store_, "editProfile"));
    history_->setText(phoneText(store_, "history"));
    settings_->setText(phoneText(store_, "settings"));
    help_->setText(phoneText(store_, "help"));
}

}  // namespace pelkor
