// help_view.cpp - The help screen.
#include "phone/me/help_view.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/card_style.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "model/app/app_links.h"
#include "model/device/product_profile.h"
#include "phone/me/help_sheet.h"
#include "phone/model/me/help_texts.h"
#include "phone/phone_symbol.h"
#include "phone/phone_widgets.h"

namespace pelkor {

namespace {

// Builds a scrolling help page of cards and keeps its wording in step with the store. Construction
// records most labels with their text keys, and retranslate later fills them, so a change in the
// store needs no rebuilding of widgets. Manuals and the privacy text open in a HelpSheet, one at a
// time, while web addresses go out through the OpenUrl callback given by the owner.
QLabel* styled(QWidget* parent, double scale, bool bold, QPalette::ColorRole role) {
    QLabel* l = styledLabel(parent, scale, bold, role);
    l->setWordWrap(true);
    return l;
}

QString accentSheet() {
    return QStringLiteral("color: %1;").arg(toQColor(Palette::accent).name());
}

}  // namespace

// The view carries its own length and need not end in a zero byte, so the size is passed on.
// Strict parsing rejects malformed addresses, and those are dropped without a message.
OpenUrl systemOpenUrl() {
    return [](std::string_view url) {
        const QUrl address(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                           QUrl::StrictMode);
        if (address.isValid()) {
            QDesktopServices::openUrl(address);
        }
    };
}

// build() has to run before the first retranslate(), which dereferences the widgets it creates.
// openUrl must hold a function, because the link buttons call it without the test that the other
// two callbacks get.
HelpView::HelpView(AppStore& store, std::function<void()> back,
                   std::function<void()> onUseSimulator, OpenUrl openUrl, QWidget* parent)
    : QWidget(parent),
      store_(store),
      goBack_(std::move(back)),
      onUseSimulator_(std::move(onUseSimulator)),
      openUrl_(std::move(openUrl)) {
    build();
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // Other kinds of store change leave the texts alone, which saves resetting every label.
        if (touches(change, StoreChange::OtherState)) {
            retranslate();
        }
    });
    retranslate();
}

// The connection goes first so that no store change can reach retranslate() during teardown. The
// sheet is deleted while openUrl_, which its actions use, still exists; if none is open, deleting
// null does nothing.
HelpView::~HelpView() {
    storeConnection_.reset();
    delete sheet_.data();
}

// Creates the widgets once, mostly without text. Anything given a fixed text here, such as a
// product name, is not touched by retranslate().
void HelpView::build() {
    auto* column = new QVBoxLayout(this);
    back_ = makeBackButton(this);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (goBack_) {
            goBack_();
        }
    });
    title_ = principalTitleToolbarItem(QString(), this);
    column->addLayout(titleBar(back_, title_, nullptr, 96));

    QScrollArea* scroll = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* cards = scrollPage(scroll, page, this);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);
    auto keyed = [this](QWidget* parent, std::string_view key, int number, double scale, bool bold,
                        QPalette::ColorRole role = QPalette::WindowText) {
        QLabel* l = styled(parent, scale, bold, role);
        // The key is stored as a view, not a copy, so it must outlive this screen. The string
        // literals passed below do.
        labels_.push_back({l, key, number});
        return l;
    };
    // Adds a card with a title and numbered lines, and returns its layout so that a caller can
    // append more, as the device card does with the simulator button.
    auto listCard = [&](std::string_view title, std::initializer_list<std::string_view> items) {
        auto* card = new CardStyle(page);
        auto* c = new QVBoxLayout(card);
        c->setSpacing(6);
        c->addWidget(keyed(card, title, 0, 1.0, true));
        int n = 0;
        for (std::string_view item : items) {
            // The number is raised before use, so the first item gets 1. The title passes 0, which
            // retranslate() shows without a number.
            c->addWidget(keyed(card, item, ++n, 1.0, false));
        }
        cards->addWidget(card);
        return c;
    };
    listCard("helpQuick", {"helpQ1", "helpQ2", "helpQ3"});
    listCard("helpGestures", {"helpG1", "helpG2", "helpG3"});
    QVBoxLayout* device = listCard("helpDevice", {"helpD1", "helpD2", "helpD3", "helpD4"});
    simulator_ = new QPushButton(page);
    connect(simulator_, &QPushButton::clicked, this, [this] {
        if (onUseSimulator_) {
            onUseSimulator_();
        }
    });
    device->addWidget(simulator_, 0, Qt::AlignLeading);

    auto* manuals = new CardStyle(page);
    auto* m = new QVBoxLayout(manuals);
    m->setSpacing(10);
    m->addWidget(keyed(manuals, "productManuals", 0, 1.0, true));
    m->addWidget(keyed(manuals, "productManualsHint", 0, 0.9, false, QPalette::PlaceholderText));
    const auto profiles = productProfiles();
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        auto* row = new QPushButton(manuals);
        row->setFlat(true);
        row->setMinimumHeight(52);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 12, 6);
        line->setSpacing(10);
        auto* book = new QLabel(row);
        book->setPixmap(phoneSymbolIcon("book", toQColor(Palette::accent), 20).pixmap(20, 20));
        auto* name = styled(row, 1.0, true, QPalette::WindowText);
        name->setText(QStringLiteral("PELKOR ") + qs(profiles[i].name));
        auto* view = styled(row, 0.9, true, QPalette::WindowText);
        // The style sheet colour takes precedence over the palette role passed to styled().
        view->setStyleSheet(accentSheet());
        line->addWidget(book);
        line->addWidget(name);
        line->addStretch(1);
        line->addWidget(view);
        row->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid rgba(128,128,128,64); border-radius: 12px; }"));
        // The index is captured by value because the loop variable is gone by the time of a click.
        // openManual() looks the profile up again by this position, so productProfiles() must keep
        // its order.
        connect(row, &QPushButton::clicked, this, [this, i] { openManual(i); });
        m->addWidget(row);
        manualRows_.push_back(row);
        manualViews_.push_back(view);
    }
    support_ = new QPushButton(manuals);
    connect(support_, &QPushButton::clicked, this, [this] { openUrl_(kSupportSiteUrl); });
    m->addWidget(support_);
    cards->addWidget(manuals);

    auto* privacy = new CardStyle(page);
    auto* p = new QVBoxLayout(privacy);
    p->setSpacing(10);
    p->addWidget(keyed(privacy, "privacyTitle", 0, 1.0, true));
    p->addWidget(keyed(privacy, "privacySummary", 0, 0.9, false, QPalette::PlaceholderText));
    auto* buttons = new QHBoxLayout;
    privacyRead_ = new QPushButton(privacy);
    privacyOnline_ = new QPushButton(privacy);
    buttons->addWidget(privacyRead_, 1);
    buttons->addWidget(privacyOnline_, 1);
    p->addLayout(buttons);
    connect(privacyRead_, &QPushButton::clicked, this, [this] { openPrivacy(); });
    connect(privacyOnline_, &QPushButton::clicked, this, [this] { openUrl_(kPrivacyPolicyUrl); });
    cards->addWidget(privacy);

    auto* about = new CardStyle(page);
    auto* a = new QVBoxLayout(about);
    a->setSpacing(6);
    QLabel* aboutTitle = keyed(about, "helpAbout", 0, 1.0, true);
    // These two lines are not keyed: their text comes from functions of the store, so
    // retranslate() sets them separately.
    version_ = styled(about, 1.0, false, QPalette::WindowText);
    build_ = styled(about, 0.9, false, QPalette::PlaceholderText);
    QLabel* stack = keyed(about, "helpAboutStack", 0, 0.9, false, QPalette::PlaceholderText);
    QLabel* company = keyed(about, "companyWebsite", 0, 0.9, true);
    for (QLabel* l : {aboutTitle, version_, build_, stack, company}) {
        l->setAlignment(Qt::AlignCenter);
        a->addWidget(l);
    }
    // The site's text is the same in every language, so it is set once here.
    website_ = new QPushButton(qs(std::string(kCompanySiteText)), about);
    website_->setFlat(true);
    website_->setStyleSheet(accentSheet());
    visit_ = new QPushButton(about);
    visit_->setDefault(true);
    connect(website_, &QPushButton::clicked, this, [this] { openUrl_(kCompanySiteUrl); });
    connect(visit_, &QPushButton::clicked, this, [this] { openUrl_(kCompanySiteUrl); });
    a->addWidget(website_);
    a->addWidget(visit_);
    cards->addWidget(about);
    // The stretch takes up spare height, so the cards stay at the top of a tall window.
    cards->addStretch(1);
    column->addWidget(scroll, 1);
}

// Rewrites each text that depends on the store. A widget added in build() with translated text
// needs either an entry in labels_ or a line here, or it stays blank.
void HelpView::retranslate() {
    title_->setTitle(phoneText(store_, "help"));
    for (const KeyedLabel& k : labels_) {
        const QString text = phoneText(store_, k.key);
        // Number 2 with the text "Load" gives "2. Load". The text is put in last, so a percent
        // sign followed by a digit inside it is not taken for a placeholder.
        k.label->setText(k.number > 0 ? QStringLiteral("%1. %2").arg(k.number).arg(text) : text);
    }
    for (QLabel* view : manualViews_) {
        view->setText(phoneText(store_, "viewManual"));
    }
    simulator_->setText(phoneText(store_, "connectSim"));
    support_->setText(phoneText(store_, "openSupportSite"));
    privacyRead_->setText(phoneText(store_, "privacyRead"));
    privacyOnline_->setText(phoneText(store_, "privacyOnline"));
    version_->setText(qs(helpAboutVersionLine(store_)));
    build_->setText(qs(helpAboutBuildLine(store_)));
    visit_->setText(phoneText(store_, "visitWebsite"));
}

HelpSheet* HelpView::sheet() const {
    return sheet_.data();
}

// Reads labels_ only, in the order they were created. Button captions, manual rows, the version
// line and the build line are not part of the list.
QStringList HelpView::texts() const {
    QStringList out;
    for (const KeyedLabel& k : labels_) {
        out << k.label->text();
    }
    return out;
}

// Takes a sheet that is already built and replaces the one on show, so at most one exists.
void HelpView::showSheet(HelpSheet* sheet) {
    delete sheet_.data();
    sheet_ = sheet;
    // Closing destroys the sheet, which in turn clears sheet_ and makes sheet() return null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the buttons act through their callbacks and not through a result.
    sheet->open();
}

// The index must be below the number of product profiles; the rows pass their own position.
void HelpView::openManual(std::size_t index) {
    const ProductProfile profile = productProfiles()[index];
    const std::string page = productPageFor(profile.id);
    // The page address is copied into the action, since the local variable is gone when the button
    // is pressed. The parent passed last ties the sheet's lifetime to this view.
    showSheet(new HelpSheet(
        qs(productManualTitle(store_, profile)), qs(productManualText(store_, profile)),
        phoneText(store_, "viewProductPage"), [this, page] { openUrl_(page); },
        phoneText(store_, "openSupportSite"), [this] { openUrl_(kSupportSiteUrl); }, this));
}

// The empty leading action makes that button close the sheet and do nothing more.
void HelpView::openPrivacy() {
    showSheet(new HelpSheet(
        phoneText(store_, "privacyTitle"), phoneText(store_, "privacyBody"),
        phoneText(store_, "close"), {}, phoneText(store_, "privacyOnline"),
        [this] { openUrl_(kPrivacyPolicyUrl); }, this));
}

}  // namespace pelkor
