// first_connect_view.cpp - The wizard's frame: toolbar, scroll area, rebuilds and prompts.
#include "onboarding/first_connect_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "onboarding/fc_symbol.h"

namespace pelkor {

namespace {

// The step column grows to this width at most; in a wider window the stretches beside it take the
// rest.
constexpr int kColumnWidth = 460;

}  // namespace

// The model's change callback and the store's signal both end in queueRebuild, so the widgets are
// redrawn from the model as a whole and not patched one by one. The first rebuild runs directly,
// which gives the view its content before the constructor returns.
FirstConnectView::FirstConnectView(AppStore& store, std::filesystem::path configDir,
                                   QWidget* parent)
    : QWidget(parent),
      store_(store),
      model_(store),
      hotspot_(store.keyValueStore(), std::move(configDir)),
      layout_(new QVBoxLayout(this)),
      scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("firstConnectView"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout_->addWidget(scroll_);
    model_.setOnChange([this] { queueRebuild(); });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // Other kinds of store change are ignored; without this filter every store edit would
        // throw away and rebuild the whole page.
        if (touches(change, StoreChange::OtherState | StoreChange::Bluetooth)) {
            queueRebuild();
        }
    });
    rebuild();
}

FirstConnectView::~FirstConnectView() {
    if (prompt_) {
        // Disconnected first, so that closing the box cannot reach the `finished` handler and pass
        // an answer to a model that is going away.
        prompt_->disconnect(this);
        delete prompt_;
    }
    // The step's widgets reach the join controls and the model: they go first.
    delete scroll_->takeWidget();
}

QString FirstConnectView::t(std::string_view key) const {
    return phoneText(store_, key);
}

// Merges a burst of changes into one rebuild: three calls before the event loop runs again start
// one timer. The delay also matters for clicks, since a button's action can change the model and
// the rebuild deletes that very button, which must not happen inside its own signal.
void FirstConnectView::queueRebuild() {
    if (rebuildQueued_) {
        return;
    }
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change raised while rebuilding queues another pass and
        // isn't lost.
        rebuildQueued_ = false;
        rebuild();
    });
}

// Takes down what the user would miss (focused field, cursor, scroll position), builds a new
// toolbar and page from the model, swaps them in, puts the noted state back and then brings the
// prompt into line.
void FirstConnectView::rebuild() {
    // The field being typed in keeps its focus and cursor across the rebuild.
    QString focusName;
    int cursor = 0;
    // The field is found again by object name, so a line edit without a name loses its focus on a
    // rebuild.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && isAncestorOf(edit)) {
        focusName = edit->objectName();
        cursor = edit->cursorPosition();
    }
    const int scrolled = scroll_->verticalScrollBar()->value();
    // Each step has join controls of its own, and a message that named a password goes when
    // passwords are hidden again.
    if (!hotspotPanel_ || model_.step() != joinStep_ || model_.showPass() != joinShowPass_) {
        // The step and password look are noted so that later rebuilds of the same step keep the
        // panel and whatever it holds. On the first pass there is no panel yet, which forces one
        // to be made.
        joinStep_ = model_.step();
        joinShowPass_ = model_.showPass();
        hotspotPanel_ = std::make_unique<HotspotJoinPanel>(store_, hotspot_,
                                                           [this] { model_.connectHotspot(); });
        hotspotPanel_->setOnChange([this] { queueRebuild(); });
        staJoin_.reset();
    }

    if (toolbar_ != nullptr) {
        // Deletion waits for the event loop, while the new bar goes in at index 0, above the
        // scroll area.
        toolbar_->deleteLater();
    }
    toolbar_ = buildToolbar();
    layout_->insertWidget(0, toolbar_);

    // The page has no parent while it is built; setWidget below hands it to the scroll area, which
    // then owns it.
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kColumnWidth);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 12, 0, 0);
    col->setSpacing(20);
    col->addWidget(new FcSymbol(FcSymbol::Kind::laser, 44, toQColor(Palette::accent), column), 0,
                   Qt::AlignHCenter);
    col->addWidget(buildStep());
    col->addStretch(1);
    // Weights of 1, 10 and 1 give the column most of a narrow window; once it reaches its maximum
    // width, the two equal stretches keep it centred.
    outer->addStretch(1);
    outer->addWidget(column, 10);
    outer->addStretch(1);
    // takeWidget gives ownership back, so the old page must be deleted here. On the first pass it
    // returns null, and deleting null does nothing.
    delete scroll_->takeWidget();
    scroll_->setWidget(page);
    // The scroll bar clamps the value to its range, so a shorter page simply ends up at its
    // bottom.
    scroll_->verticalScrollBar()->setValue(scrolled);

    if (!focusName.isEmpty()) {
        // Only the new page is searched. If the step has changed and no field has that name, focus
        // is left alone.
        if (auto* edit = page->findChild<QLineEdit*>(focusName)) {
            edit->setFocus();
            edit->setCursorPosition(cursor);
        }
    }
    syncPrompt();
}

QWidget* FirstConnectView::buildToolbar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("fcToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    // "cancel" goes one step back; it leaves the wizard only on the welcome step, where goBack
    // turns into skipSetup.
    auto* cancel = button("cancel", bar, [this] { model_.goBack(); });
    auto* skip = button("skip", bar, [this] { model_.skipSetup(); });
    for (QPushButton* b : {cancel, skip}) {
        b->setFlat(true);
        QSizePolicy keep = b->sizePolicy();
        keep.setRetainSizeWhenHidden(true);  // the bar keeps its height on the done step
        b->setSizePolicy(keep);
    }
    cancel->setVisible(model_.hasCancel());
    skip->setVisible(model_.hasSkip());
    auto* title = new QLabel(t("fcTitle"), bar);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Both sides take the same room, so the title stays centred.
    const int side = std::max(cancel->sizeHint().width(), skip->sizeHint().width());
    cancel->setMinimumWidth(side);
    skip->setMinimumWidth(side);
    auto* left = new QWidget(bar);
    left->setFixedWidth(side);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(cancel);
    auto* right = new QWidget(bar);
    right->setFixedWidth(side);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addWidget(skip);
    row->addWidget(left);
    row->addStretch(1);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(right);
    return bar;
}

// The text key doubles as the object name, and its length is passed along because a string_view
// need not end in a null. `action` must not be empty, as calling an empty std::function throws.
QPushButton* FirstConnectView::button(std::string_view key, QWidget* parent,
                                      std::function<void()> action) {
    auto* b = new QPushButton(t(key), parent);
    b->setObjectName(QString::fromUtf8(key.data(), static_cast<int>(key.size())));
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

QPushButton* FirstConnectView::wideButton(std::string_view key, QWidget* parent,
                                          std::function<void()> action) {
    QPushButton* b = button(key, parent, std::move(action));
    b->setMinimumHeight(44);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                    "border-radius: 14px; padding: 10px; font-weight: 600; }"
                                    "QPushButton:disabled { background: palette(mid); }")
                         .arg(toQColor(Palette::accent).name()));
    return b;
}

// Makes the open message box match the model, one at a time. If several flags were set, the
// Bluetooth Wi-Fi question would win over the station question, and that over the warning.
void FirstConnectView::syncPrompt() {
    Prompt wanted = Prompt::none;
    if (model_.askLanWifi()) {
        wanted = Prompt::bleWifi;
    } else if (model_.showStaAsk()) {
        wanted = Prompt::staAsk;
    } else if (model_.showStaWarn()) {
        wanted = Prompt::staWarn;
    }
    // An open box of the right kind stays, so rebuilds don't make it flicker. When the kind
    // matches but the box is gone, the QPointer is null and the box is opened again.
    if (wanted == promptKind_ && (wanted == Prompt::none || prompt_)) {
        return;
    }
    if (prompt_) {
        // The model no longer wants this box. Without the disconnect, close() would emit
        // `finished` and count as a "no" from the user.
        prompt_->disconnect(this);
        prompt_->close();
        prompt_->deleteLater();
    }
    promptKind_ = wanted;
    if (wanted != Prompt::none) {
        openPrompt(wanted);
    }
}

void FirstConnectView::openPrompt(Prompt kind) {
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("fcPrompt"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QString title;
    QString body;
    // These hold text keys, not texts: each key gives both the button's label and its object name.
    std::string_view yes;
    std::string_view no;
    switch (kind) {
        case Prompt::bleWifi:
            title = t("bleAskWifiTitle");
            body = t("bleAskWifiBody");
            yes = "bleAskWifiYes";
            no = "bleAskWifiNo";
            break;
        case Prompt::staAsk:
            title = t("staAskTitle");
            body = t("staAskBody");
            yes = "staAskNow";
            no = "staAskLater";
            break;
        case Prompt::staWarn:
            box->setIcon(QMessageBox::Warning);
            title = t("staWarnTitle");
            body = QString::fromStdString(model_.staWarnMessage());
            yes = "staWarnConfirm";
            no = "cancel";
            break;
        case Prompt::none:
            return;
    }
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(body);
    QPushButton* yesButton = box->addButton(
        t(yes), kind == Prompt::staWarn ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    yesButton->setObjectName(QString::fromUtf8(yes.data(), static_cast<int>(yes.size())));
    QPushButton* noButton = box->addButton(t(no), QMessageBox::RejectRole);
    noButton->setObjectName(QString::fromUtf8(no.data(), static_cast<int>(no.size())));
    // Escape counts as the "no" button, so dismissing a prompt never confirms anything.
    box->setEscapeButton(noButton);
    box->setDefaultButton(yesButton);
    keepTitleWhole(*box);
    // The box closes itself first on any button (or Escape); its answer is taken then.
    connect(box, &QMessageBox::finished, this, [this, box, yesButton, kind] {
        // Any way of closing other than the yes button gives false.
        const bool yes = box->clickedButton() == yesButton;
        // Cleared before the model hears the answer, so the next syncPrompt doesn't take the
        // closing box for a live one and can open another, even of the same kind.
        prompt_ = nullptr;
        promptKind_ = Prompt::none;
        switch (kind) {
            case Prompt::bleWifi:
                model_.answerBleWifi(yes);
                break;
            case Prompt::staAsk:
                model_.answerStaAsk(yes);
                break;
            case Prompt::staWarn:
                model_.answerStaWarn(yes);
                break;
            case Prompt::none:
                break;
        }
    });
    prompt_ = box;
    // open() returns at once, unlike exec(); the answer comes later through `finished`.
    box->open();
}

}  // namespace pelkor
