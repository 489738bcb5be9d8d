// first_connect_steps.cpp - The content of each wizard step.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/connect/hotspot_panel_view.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "model/device/ble_scan_device.h"
#include "onboarding/busy_spinner.h"
#include "onboarding/fc_symbol.h"
#include "onboarding/first_connect_view.h"

namespace pelkor {

namespace {

// Builds the widgets of the wizard's current step from the state held in model_ and store_.
// buildStep() makes a new page and hands its column layout to the builder for that step, which
// takes the layout's parent widget as owner of what it adds. Input goes the other way: clicks and
// edits call the model. A page shows the state at the time it was built, so later changes appear
// when it is built again. What has to outlast a page is kept in the model or in members such as
// staJoin_.
enum class Look { body, secondary, title, headline, caption, danger };

// Makes a wrapping label whose text can be selected with the mouse. The font is copied from the
// label, changed by `look` and set back after the switch, so sizes are relative to the inherited
// one: from 10 points a title gets 15 and a caption 8.5.
QLabel* text(const QString& value, QWidget* parent, Look look = Look::body, bool centred = true) {
    auto* l = new QLabel(value, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (centred) {
        l->setAlignment(Qt::AlignHCenter);
    }
    QFont f = l->font();
    switch (look) {
        case Look::body:
            break;
        case Look::secondary:
            // A palette role instead of a fixed colour, so the label follows the palette in force.
            // The danger look below writes its colour into a style sheet instead.
            l->setForegroundRole(QPalette::PlaceholderText);
            break;
        case Look::title:
            f.setPointSizeF(f.pointSizeF() * 1.5);
            f.setBold(true);
            break;
        case Look::headline:
            f.setBold(true);
            break;
        case Look::caption:
            f.setPointSizeF(f.pointSizeF() * 0.85);
            l->setForegroundRole(QPalette::PlaceholderText);
            break;
        case Look::danger:
            l->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(Palette::danger).name()));
            break;
    }
    l->setFont(f);
    return l;
}

QColor success() {
    return toQColor(Palette::success);
}
QColor accent() {
    return toQColor(Palette::accent);
}

// Adds a centred symbol to the column. The column must already be installed on a widget, which
// becomes the symbol's parent.
void symbol(QVBoxLayout* col, FcSymbol::Kind kind, int size, QColor color) {
    col->addWidget(new FcSymbol(kind, size, color, col->parentWidget()), 0, Qt::AlignHCenter);
}

// The spinner over the text that says what runs.
QWidget* busyLine(const QString& value, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* col = new QVBoxLayout(line);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // The spinner stores this colour, so a later palette change reaches it only through a newly
    // built line.
    col->addWidget(new BusySpinner(24, line->palette().color(QPalette::WindowText), line), 0,
                   Qt::AlignHCenter);
    QLabel* l = text(value, line, Look::headline);
    l->setObjectName(QStringLiteral("fcBusy"));
    col->addWidget(l);
    return line;
}

// Accent-coloured text without a frame, for the plain buttons of the steps.
void plain(QPushButton* b) {
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px; }")
                         .arg(accent().name()));
}

}  // namespace

// Returns the page without a parent, so the caller has to place it or delete it. Constructing the
// column with `step` installs it there, which is what lets the builders find their owner through
// col->parentWidget(). The switch has no default: a new FcStep without a case here would give an
// empty page.
QWidget* FirstConnectView::buildStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("fcStep"));
    auto* col = new QVBoxLayout(step);
    col->setContentsMargins(0, 0, 0, 0);
    switch (model_.step()) {
        case FcStep::welcome:
            buildWelcome(col);
            break;
        case FcStep::scan:
            buildScan(col);
            break;
        case FcStep::connecting:
            buildConnecting(col);
            break;
        case FcStep::wifi:
            buildWifi(col);
            break;
        case FcStep::testing:
            buildTesting(col);
            break;
        case FcStep::done:
            buildDone(col);
            break;
        case FcStep::apJoin:
            buildApJoin(col);
            break;
        case FcStep::apConnecting:
            buildApConnecting(col);
            break;
        case FcStep::apReady:
            buildApReady(col);
            break;
        case FcStep::staForm:
            buildStaForm(col);
            break;
        case FcStep::staWriting:
            buildStaWriting(col);
            break;
        case FcStep::staSwitch:
            buildStaSwitch(col);
            break;
        case FcStep::staScan:
            buildStaScan(col);
            break;
        case FcStep::staNotFound:
            buildStaNotFound(col);
            break;
    }
    return step;
}

// Offers the three ways on from the start: the hotspot road as the wide button, the Bluetooth scan
// as an ordinary one, and leaving setup for later as plain text.
void FirstConnectView::buildWelcome(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    col->addWidget(text(t("fcTitle"), owner, Look::title));
    col->addWidget(text(t("fcSubtitle"), owner, Look::secondary));
    col->addWidget(text(t("fcPermHint"), owner, Look::caption));
    if (model_.error()) {
        col->addWidget(text(qs(*model_.error()), owner, Look::danger));
    }
    col->addWidget(wideButton("apTitle", owner, [this] { model_.startHotspotRoad(); }));
    col->addWidget(button("apUseBle", owner, [this] { model_.startBleScan(); }));
    QPushButton* later = button("fcSkipLater", owner, [this] { model_.skipSetup(); });
    plain(later);
    col->addWidget(later);
}

// Shows the spinner while a scan runs, and the model's message when no scan runs and nothing was
// found. The device rows do not depend on the scan state, so devices already in the store's list
// can be picked during a scan.
void FirstConnectView::buildScan(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(12);
    const std::vector<BleScanDevice>& devices = store_.btDevices();
    if (store_.btScanning()) {
        col->addWidget(busyLine(t("fcScanning"), owner));
    } else if (devices.empty()) {
        QLabel* message = text(qs(model_.scanMessage()), owner, Look::secondary);
        message->setObjectName(QStringLiteral("fcScanMessage"));
        col->addWidget(message);
    }
    for (const BleScanDevice& device : devices) {
        // The first eight characters of the identifier are enough to tell devices with equal names
        // apart at a glance. An identifier shorter than that is shown whole, as substr() stops at
        // the end.
        const QString caption = qs(device.uuid.substr(0, 8)) + QStringLiteral("… · ") +
                                t("fcRssi") + QStringLiteral(" ") + QString::number(device.rssi);
        auto* row = new QPushButton(qs(device.name) + QStringLiteral("\n") + caption +
                                        QStringLiteral("    ") + t("connect"),
                                    owner);
        row->setObjectName(QStringLiteral("fcDevice"));
        // While the model is busy no row can be clicked, so a second connection cannot be started
        // from here on top of the first.
        row->setEnabled(!model_.busy());
        row->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 12px; "
                           "border: 1px solid palette(mid); border-radius: 12px; }"));
        // The device is captured by copy: `devices` refers to the store's own list, which may have
        // changed by the time of the click.
        connect(row, &QPushButton::clicked, this,
                [this, device] { model_.connectScannedDevice(device); });
        col->addWidget(row);
    }
    // During a scan the button stays in place, disabled and with another label, so the layout does
    // not jump. Its object name is the same in both states.
    QPushButton* again = button(store_.btScanning() ? "preparing" : "fcScanAgain", owner,
                                [this] { model_.startBleScan(); });
    again->setObjectName(QStringLiteral("fcScanAgain"));
    again->setEnabled(!store_.btScanning() && !model_.busy());
    col->addWidget(again);
    QPushButton* skip = button("skip", owner, [this] { model_.skipSetup(); });
    plain(skip);
    col->addWidget(skip);
}

// Lists the four connection stages, each with a mark for its progress. With an error the page
// offers a new scan, otherwise cancelling; skipping setup is possible either way.
void FirstConnectView::buildConnecting(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(10);
    col->addWidget(text(t("fcConnecting"), owner, Look::title, false));
    // Paired by index with stageMarks() below: title i belongs to mark i. A new stage needs an
    // entry in both arrays, at the same position.
    static constexpr std::array<std::string_view, 4> kTitles = {"fcStepGatt", "fcStepServices",
                                                                "fcStepNotify", "fcStepHandshake"};
    const std::array<StageMark, 4> marks = model_.stageMarks();
    for (std::size_t i = 0; i < kTitles.size(); ++i) {
        auto* row = new QWidget(owner);
        row->setObjectName(QStringLiteral("fcStage"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // Each case must set this. A new StageMark value without a case would pass a null widget
        // to the layout.
        FcSymbol* mark = nullptr;
        switch (marks[i]) {
            case StageMark::passed:
                mark = new FcSymbol(FcSymbol::Kind::check, 18, success(), row);
                break;
            case StageMark::failed:
                mark = new FcSymbol(FcSymbol::Kind::circle, 18, toQColor(Palette::danger), row);
                break;
            case StageMark::running:
                mark = new FcSymbol(FcSymbol::Kind::arrows, 18, accent(), row);
                break;
            case StageMark::waiting:
                // The same circle as for a failed stage, so colour alone separates the two: the
                // palette's mid tone here, the danger colour there.
                mark =
                    new FcSymbol(FcSymbol::Kind::circle, 18, palette().color(QPalette::Mid), row);
                break;
        }
        line->addWidget(mark);
        // The title is left-aligned and takes the spare width, which keeps the marks in one column
        // at the left.
        line->addWidget(text(t(kTitles[i]), row, Look::body, false), 1);
        col->addWidget(row);
    }
    if (model_.error()) {
        col->addWidget(text(qs(*model_.error()), owner, Look::danger, false));
        col->addWidget(wideButton("fcScanAgain", owner, [this] { model_.startBleScan(); }));
    } else {
        col->addWidget(button("cancel", owner, [this] { model_.goBack(); }));
    }
    QPushButton* skip = button("skip", owner, [this] { model_.skipSetup(); });
    plain(skip);
    col->addWidget(skip);
}

// Makes the button that shows or hides passwords. Its checked state and icon come from the model,
// and a click changes nothing but the model's flag. The icon, and the fields that depend on the
// same flag, therefore follow when the page is next built.
QPushButton* FirstConnectView::eyeButton(QWidget* parent) {
    auto* eye = new QPushButton(parent);
    eye->setObjectName(QStringLiteral("fcShowPassword"));
    eye->setCheckable(true);
    eye->setChecked(model_.showPass());
    eye->setFlat(true);
    const QImage icon = styledIconImage(model_.showPass() ? "eye.fill" : "eye", 18, true,
                                        isDarkPalette(palette()), devicePixelRatioF());
    eye->setIcon(QIcon(QPixmap::fromImage(icon)));
    connect(eye, &QPushButton::clicked, this, [this] { model_.toggleShowPass(); });
    return eye;
}

// The password field with its eye button, shared by buildWifi() and buildStaForm(), which differ
// in the placeholder. The field starts with the model's password, so what was typed survives a
// rebuild of the page.
QWidget* FirstConnectView::passwordRow(std::string_view placeholderKey, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(qs(model_.password()), row);
    field->setObjectName(QStringLiteral("fcPasswordField"));
    field->setPlaceholderText(t(placeholderKey));
    field->setEchoMode(model_.showPass() ? QLineEdit::Normal : QLineEdit::Password);
    // textEdited reports the user's edits and not text set by code, so filling the field from the
    // model does not call back into the model.
    connect(field, &QLineEdit::textEdited, this,
            [this](const QString& value) { model_.setPassword(value.toStdString()); });
    line->addWidget(field, 1);
    line->addWidget(eyeButton(row));
    return row;
}

// The form for the network's name and password, with names found nearby as a shortcut for typing.
// Each edit goes straight to the model, so the buttons need no access to the fields.
void FirstConnectView::buildWifi(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(12);
    col->addWidget(text(t("fcWifiTitle"), owner, Look::title));
    col->addWidget(text(t("fcWifiHint"), owner, Look::secondary));
    auto* ssid = new QLineEdit(qs(model_.ssid()), owner);
    ssid->setObjectName(QStringLiteral("fcSsidField"));
    ssid->setPlaceholderText(t("fcSsid"));
    connect(ssid, &QLineEdit::textEdited, this,
            [this](const QString& value) { model_.setSsid(value.toStdString()); });
    col->addWidget(ssid);
    col->addWidget(passwordRow("fcPassword", owner));
    // The check is made while the page is built, as is canProvision() further down, so both
    // describe the form as the model held it at that time.
    if (const std::optional<std::string> problem = model_.wifiFormProblem()) {
        QLabel* refusal = text(qs(*problem), owner, Look::danger);
        refusal->setObjectName(QStringLiteral("fcFormProblem"));
        col->addWidget(refusal);
    }
    auto* header = new QHBoxLayout;
    header->addWidget(text(t("fcNearbyWifi"), owner, Look::caption, false), 1);
    QPushButton* scan = button(model_.scanningWifi() ? "fcScanning" : "fcScanWifi", owner,
                               [this] { model_.startNearbyScan(); });
    scan->setObjectName(QStringLiteral("fcScanWifi"));
    // A running scan or other work in the model locks the button, so scans cannot be started on
    // top of one another from here.
    scan->setEnabled(!model_.scanningWifi() && !model_.busy());
    header->addWidget(scan);
    col->addLayout(header);
    // Three cases: a scan in progress, names to pick from, or neither. The last looks only at the
    // empty list, so its hint appears before a first scan as well as after one that found nothing.
    if (model_.scanningWifi()) {
        col->addWidget(busyLine(t("fcScanning"), owner));
    } else if (!model_.nearby().empty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const std::string& name : model_.nearby()) {
            auto* chip = new QPushButton(qs(name), owner);
            chip->setObjectName(QStringLiteral("fcNearby"));
            // Compared with the name in the form, not with the last click, so a name typed by hand
            // marks its chip too once the page is rebuilt.
            const bool picked = name == model_.ssid();
            // Alpha counts to 255 here: the picked chip has a tint of about 18 percent (46), the
            // others a grey of about 12 percent (31).
            chip->setStyleSheet(
                QStringLiteral("QPushButton { border-radius: 12px; padding: 6px 10px; "
                               "border: none; background: %1; color: %2; }")
                    .arg(picked ? QStringLiteral("rgba(79,124,255,46)")
                                : QStringLiteral("rgba(128,128,128,31)"),
                         picked ? accent().name() : QStringLiteral("palette(text)")));
            // The name is copied because the loop variable refers into the model's list, which the
            // next scan may replace.
            connect(chip, &QPushButton::clicked, this, [this, name] { model_.pickNearby(name); });
            chips->addWidget(chip);
        }
        // Takes up the spare width, so a few chips stay at their natural size on the left instead
        // of spreading over the row.
        chips->addStretch(1);
        col->addLayout(chips);
    } else {
        col->addWidget(text(t("fcScanWifiEmpty"), owner, Look::caption, false));
    }
    QPushButton* provision =
        wideButton("fcProvision", owner, [this] { model_.startProvisioning(); });
    provision->setEnabled(model_.canProvision());
    col->addWidget(provision);
    // Goes to finishBinding() directly and does not depend on canProvision(), so this way on stays
    // open with an empty or refused form.
    QPushButton* bleOnly = button("fcSkipBleOnly", owner,
                                  [this] { model_.finishBinding(false, std::nullopt, false); });
    plain(bleOnly);
    col->addWidget(bleOnly);
    col->addWidget(text(t("fcBleOnlyHint"), owner, Look::caption));
}

// Covers several phases of one step. In "join-phone" the user has to act, so the page explains and
// offers buttons. In the others it shows a busy line: one text for "provision", another for
// whatever else the phase may be. Cancel and skip are there in each case.
void FirstConnectView::buildTesting(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    if (model_.phase() != "join-phone") {
        col->addWidget(
            busyLine(t(model_.phase() == "provision" ? "fcProvisioning" : "fcWifiTesting"), owner));
    } else {
        col->addWidget(text(qs(store_.localText("staJoinPhone", {{"{ssid}", model_.ssid()}})),
                            owner, Look::secondary));
        // Made on the first build that needs it, with the name and password of that moment, and
        // reused afterwards. A new object per build would lose its title, enabled state and
        // message on the very rebuild that its own change callback asks for.
        if (!staJoin_) {
            staJoin_ = std::make_unique<StaJoinButton>(store_, model_.ssid(), model_.password());
            staJoin_->setOnChange([this] { queueRebuild(); });
        }
        // Set on each build, because the object outlives the page while the user may switch
        // password display in between.
        staJoin_->showPassword = model_.showPass();
        auto* join = new QPushButton(qs(staJoin_->title()), owner);
        join->setObjectName(QStringLiteral("staJoin"));
        join->setEnabled(staJoin_->enabled());
        // Goes through the member at the time of the click, so staJoin_ has to stay set as long as
        // this button exists.
        connect(join, &QPushButton::clicked, this, [this] { staJoin_->join(); });
        col->addWidget(join);
        if (staJoin_->msg()) {
            col->addWidget(text(qs(*staJoin_->msg()), owner, Look::danger));
        }
        // Offered whatever join() came to, so a user who joined the network by other means can go
        // on as well.
        col->addWidget(wideButton("staJoinContinue", owner, [this] { model_.confirmStaJoin(); }));
    }
    col->addWidget(button("cancel", owner, [this] { model_.goBack(); }));
    QPushButton* skip = button("skip", owner, [this] { model_.skipSetup(); });
    plain(skip);
    col->addWidget(skip);
}

// The closing page: a status line with dot, link symbol and text, then the model's summary lines,
// then the way into the app.
void FirstConnectView::buildDone(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(12);
    symbol(col, FcSymbol::Kind::check, 44, success());
    col->addWidget(text(t("fcSuccess"), owner, Look::title));
    auto* status = new QWidget(owner);
    status->setObjectName(QStringLiteral("fcStatusLine"));
    auto* line = new QHBoxLayout(status);
    line->setContentsMargins(0, 0, 0, 0);
    // Read once, so that the dot and the symbol beside it agree. No link gives a grey dot and no
    // symbol, Wi-Fi gives the success colour and the Wi-Fi symbol, and any other link the antenna.
    const LinkShown link = model_.linkShown();
    // Together with the equal stretch after the text, this centres the whole group of dot, symbol
    // and text.
    line->addStretch(1);
    line->addWidget(
        new FcSymbol(FcSymbol::Kind::dot, 8,
                     link == LinkShown::none ? palette().color(QPalette::Mid) : success(), status));
    if (link != LinkShown::none) {
        line->addWidget(
            new FcSymbol(link == LinkShown::wifi ? FcSymbol::Kind::wifi : FcSymbol::Kind::antenna,
                         18, palette().color(QPalette::WindowText), status));
    }
    QLabel* statusText = text(qs(model_.statusText()), status, Look::headline, false);
    statusText->setObjectName(QStringLiteral("fcStatusText"));
    line->addWidget(statusText);
    line->addStretch(1);
    col->addWidget(status);
    for (const std::string& doneLine : model_.doneLines()) {
        QLabel* l = text(qs(doneLine), owner, Look::secondary);
        l->setObjectName(QStringLiteral("fcDoneLine"));
        col->addWidget(l);
    }
    col->addWidget(wideButton("fcEnterHome", owner, [this] { model_.enterHome(); }));
}

// Shared by the steps apJoin, staSwitch and staNotFound. hotspotPanel_ must exist before one of
// them is built. `parent` goes only to the eye button; the returned view comes under the page when
// the caller adds it to its layout. Changes in the panel ask for a rebuild, as the view is made
// from the state at build time.
QWidget* FirstConnectView::buildHotspotPanel(QWidget* parent) {
    // The panel's instruction shows the hotspot's password only while the user shows
    // passwords, as its field does.
    hotspotPanel_->showPassword = model_.showPass();
    return buildHotspotPanelView(store_, *hotspotPanel_, hotspotError_, model_.showPass(),
                                 eyeButton(parent), [this] { queueRebuild(); });
}

// The user joins the device's hotspot with the help of the panel, then confirms with the wide
// button. Changing to the Bluetooth scan remains possible from here.
void FirstConnectView::buildApJoin(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    symbol(col, FcSymbol::Kind::wifi, 36, accent());
    col->addWidget(text(t("apTitle"), owner, Look::title));
    col->addWidget(text(t("apHint"), owner, Look::secondary));
    if (model_.error()) {
        col->addWidget(text(qs(*model_.error()), owner, Look::danger));
    }
    col->addWidget(buildHotspotPanel(owner));
    col->addWidget(wideButton("apConnectBtn", owner, [this] { model_.connectHotspot(); }));
    QPushButton* ble = button("apUseBle", owner, [this] { model_.startBleScan(); });
    plain(ble);
    col->addWidget(ble);
}

void FirstConnectView::buildApConnecting(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    col->addWidget(busyLine(t("apConnecting"), owner));
    col->addWidget(button("cancel", owner, [this] { model_.goBack(); }));
}

// Asks whether to set up the Wi-Fi connection now. Agreeing goes through answerStaAsk(true), while
// putting it off calls staLater(), the same call that leaves the form in buildStaForm().
void FirstConnectView::buildApReady(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    symbol(col, FcSymbol::Kind::check, 36, success());
    col->addWidget(text(t("staAskTitle"), owner, Look::title));
    col->addWidget(text(t("staAskBody"), owner, Look::secondary));
    col->addWidget(wideButton("staAskNow", owner, [this] { model_.answerStaAsk(true); }));
    QPushButton* later = button("staAskLater", owner, [this] { model_.staLater(); });
    plain(later);
    col->addWidget(later);
}

// Edits the same name and password in the model as buildWifi(), so values entered in one form
// appear in the other unless the model changes them in between.
void FirstConnectView::buildStaForm(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(12);
    col->addWidget(text(t("staFormTitle"), owner, Look::title));
    col->addWidget(text(t("staFormHint"), owner, Look::secondary));
    auto* ssid = new QLineEdit(qs(model_.ssid()), owner);
    ssid->setObjectName(QStringLiteral("fcSsidField"));
    ssid->setPlaceholderText(t("staSsid"));
    connect(ssid, &QLineEdit::textEdited, this,
            [this](const QString& value) { model_.setSsid(value.toStdString()); });
    col->addWidget(ssid);
    col->addWidget(passwordRow("staPassword", owner));
    const std::optional<std::string> problem = model_.staFormLine();
    if (problem) {
        QLabel* error = text(qs(*problem), owner, Look::danger);
        error->setObjectName(QStringLiteral("fcFormProblem"));
        col->addWidget(error);
    }
    // Unlike the provision button in buildWifi(), this one is not disabled for a bad form, so
    // sendStaForm() can be called with whatever the fields hold, empty ones included.
    col->addWidget(wideButton("staSend", owner, [this] { model_.sendStaForm(); }));
    QPushButton* later = button("staAskLater", owner, [this] { model_.staLater(); });
    plain(later);
    col->addWidget(later);
}

// The one step without a button: from this page the user can neither cancel nor skip, and it stays
// until the model moves on.
void FirstConnectView::buildStaWriting(QVBoxLayout* col) {
    col->setSpacing(14);
    col->addWidget(busyLine(t("staWriting"), col->parentWidget()));
}

void FirstConnectView::buildStaSwitch(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    symbol(col, FcSymbol::Kind::arrows, 36, accent());
    col->addWidget(text(qs(model_.staSwitchText()), owner));
    // A different value from error(), which the welcome, connecting and hotspot pages show. This
    // one is read by the switch and not-found steps.
    if (model_.staError()) {
        col->addWidget(text(qs(*model_.staError()), owner, Look::danger));
    }
    col->addWidget(buildHotspotPanel(owner));
    col->addWidget(wideButton("staSearch", owner, [this] { model_.startLanSearch(); }));
}

// Two pages in one: once something is found it asks whether to connect, and until then it shows
// the progress of the search. The early return keeps the progress bar and the cancel button off
// the first of these.
void FirstConnectView::buildStaScan(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(14);
    if (model_.found()) {
        symbol(col, FcSymbol::Kind::wifi, 36, accent());
        QLabel* ask = text(qs(model_.foundText()), owner, Look::headline);
        ask->setObjectName(QStringLiteral("fcFound"));
        col->addWidget(ask);
        QPushButton* go = wideButton("apConnectBtn", owner, [this] { model_.connectFound(); });
        go->setEnabled(!model_.busy());
        col->addWidget(go);
        QPushButton* again = button("fcScanAgain", owner, [this] { model_.startLanSearch(); });
        again->setEnabled(!model_.busy());
        col->addWidget(again);
        return;
    }
    auto* bar = new QProgressBar(owner);
    bar->setObjectName(QStringLiteral("fcSearchProgress"));
    bar->setRange(0, FirstConnectModel::kSearchHosts);
    // QProgressBar ignores a value outside its range, so without the cap a count past the end
    // would leave this new bar empty instead of full.
    bar->setValue(std::min(model_.searchProgress(), FirstConnectModel::kSearchHosts));
    bar->setTextVisible(false);
    col->addWidget(bar);
    col->addWidget(text(qs(model_.searchText()), owner, Look::headline));
    col->addWidget(button("cancel", owner, [this] { model_.goBack(); }));
}

// Leaves three ways on after a fruitless search: search again, check the hotspot through the
// panel, or type the address by hand.
void FirstConnectView::buildStaNotFound(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    col->setSpacing(12);
    symbol(col, FcSymbol::Kind::warning, 32, toQColor(Palette::warning));
    // A specific error is shown in the danger colour; without one the general text appears in the
    // ordinary look.
    col->addWidget(text(model_.staError() ? qs(*model_.staError()) : t("staScanFail"), owner,
                        model_.staError() ? Look::danger : Look::body));
    col->addWidget(wideButton("staRetry", owner, [this] { model_.startLanSearch(); }));
    col->addWidget(buildHotspotPanel(owner));
    auto* row = new QHBoxLayout;
    auto* address = new QLineEdit(qs(model_.manualIp()), owner);
    address->setObjectName(QStringLiteral("fcManualIp"));
    address->setPlaceholderText(t("staManualIp"));
    // A hint for on-screen keyboards. It does not restrict what can be typed, so the model may
    // receive text that is no address.
    address->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(address, &QLineEdit::textEdited, this,
            [this](const QString& value) { model_.setManualIp(value.toStdString()); });
    // Enter makes the same call as the button. No address is passed, since the model already has
    // it from the edits above.
    connect(address, &QLineEdit::returnPressed, this, [this] { model_.connectManualIp(); });
    row->addWidget(address, 1);
    QPushButton* go = button("apConnectBtn", owner, [this] { model_.connectManualIp(); });
    go->setEnabled(!model_.busy());
    row->addWidget(go);
    col->addLayout(row);
}

}  // namespace pelkor
