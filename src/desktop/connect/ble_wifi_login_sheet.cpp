// ble_wifi_login_sheet.cpp - The Wi-Fi set-up sheet's widgets.
#include "desktop/connect/ble_wifi_login_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/model/connect/join_controls.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// A wrapping label; a secondary one takes the palette's placeholder colour, so it stays dimmed in
// whichever theme is set.
QLabel* caption(const QString& text, QWidget* parent, bool secondary = true) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (secondary) {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

}  // namespace

// Ties the dialog to its model: the model's state is shown by rebuild, the widgets write back into
// the model, and closing runs through the callback given here. The change handler and the first
// content are in place before the scan starts, so its reports find a sheet to update.
BleWifiLoginSheet::BleWifiLoginSheet(AppStore& store, std::function<void()> onConnected,
                                     QWidget* parent)
    : QDialog(parent),
      store_(store),
      model_(store, std::move(onConnected),
             [this] {
                 // Set before the dialog closes, so that a reject arriving from then on no longer
                 // cancels the model. The base class is called directly because this class's own
                 // reject does not close anything.
                 closing_ = true;
                 QDialog::reject();
             }),
      layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("bleWifiLoginSheet"));
    setWindowTitle(phoneText(store_, "fcWifiTitle"));
    layout_->setContentsMargins(16, 16, 16, 16);
    model_.setOnChange([this] {
        // Rebuilding while a keystroke is being stored would replace the field the user is typing
        // in, so change reports are passed over for that moment.
        if (!editing_) {
            rebuild();
        }
    });
    rebuild();
    model_.scanNetworks();
    resize(460, 420);
}

BleWifiLoginSheet::~BleWifiLoginSheet() = default;

// Escape and the window's close button arrive here. They only ask the model to cancel; the dialog
// itself closes through the callback set up in the constructor.
void BleWifiLoginSheet::reject() {
    if (!closing_) {
        model_.cancel();
    }
}

// Throws the whole content away and builds it again from the model's state. Whatever must outlive
// a rebuild, such as the typed name and password, therefore has to be kept in the model and not in
// the widgets.
void BleWifiLoginSheet::rebuild() {
    if (content_ != nullptr) {
        content_->hide();
        // Deleted later, not at once, because rebuild also runs from the click handlers of buttons
        // inside this content, and the sender must outlive its own signal. Hiding it first keeps
        // old and new content from showing together until then.
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto* title = new QLabel(phoneText(store_, "fcWifiTitle"), content_);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    col->addWidget(title);
    col->addWidget(caption(phoneText(store_, "fcWifiHint"), content_));

    auto* ssid = new QLineEdit(QString::fromStdString(model_.ssid), content_);
    ssid->setObjectName(QStringLiteral("ssid"));
    ssid->setPlaceholderText(phoneText(store_, "fcSsid"));
    // textEdited reports the user's typing only, not text set by code, so filling the field during
    // a rebuild does not write back into the model.
    connect(ssid, &QLineEdit::textEdited, this, [this](const QString& text) {
        editing_ = true;
        model_.ssid = text.toStdString();
        editing_ = false;
    });
    col->addWidget(ssid);

    auto* passRow = new QHBoxLayout;
    auto* pass = new QLineEdit(QString::fromStdString(model_.password), content_);
    pass->setObjectName(QStringLiteral("password"));
    pass->setPlaceholderText(phoneText(store_, "fcPassword"));
    pass->setEchoMode(model_.showPass ? QLineEdit::Normal : QLineEdit::Password);
    connect(pass, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.password = text.toStdString(); });
    auto* eye =
        new QPushButton(model_.showPass ? QStringLiteral("◉") : QStringLiteral("◎"), content_);
    eye->setObjectName(QStringLiteral("showPassword"));
    eye->setFlat(true);
    // The echo mode and the button's symbol are both read from showPass while building, so the
    // rebuild is what makes the switch visible.
    connect(eye, &QPushButton::clicked, this, [this] {
        model_.showPass = !model_.showPass;
        rebuild();
    });
    passRow->addWidget(pass, 1);
    passRow->addWidget(eye);
    col->addLayout(passRow);

    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(caption(phoneText(store_, "fcNearbyWifi"), content_));
    scanRow->addStretch(1);
    auto* scan = new QPushButton(phoneText(store_, model_.scanning() ? "fcScanning" : "fcScanWifi"),
                                 content_);
    scan->setObjectName(QStringLiteral("scanNetworks"));
    // No second scan can be started from here while one is running or while the set-up is busy.
    scan->setEnabled(!model_.scanning() && !model_.busy());
    connect(scan, &QPushButton::clicked, this, [this] { model_.scanNetworks(); });
    scanRow->addWidget(scan);
    col->addLayout(scanRow);

    // While scanning, neither names nor the hint about an empty result appear, since the result is
    // not known yet.
    if (!model_.scanning()) {
        if (model_.nearby().empty()) {
            col->addWidget(caption(phoneText(store_, "fcScanWifiEmpty"), content_));
        } else {
            auto* chips = new QHBoxLayout;
            for (const std::string& name : model_.nearby()) {
                auto* chip = new QPushButton(QString::fromStdString(name), content_);
                chip->setCheckable(true);
                chip->setChecked(name == model_.ssid);
                // The name is captured by value, as the list it came from may have changed by the
                // time of the click. The rebuild then puts it into the name field and moves the
                // check mark to this chip.
                connect(chip, &QPushButton::clicked, this, [this, name] {
                    model_.ssid = name;
                    rebuild();
                });
                chips->addWidget(chip);
            }
            chips->addStretch(1);
            col->addLayout(chips);
        }
    }

    if (model_.busy()) {
        // In this phase the user has to act: join the network with the button or by hand, then
        // confirm to go on. The other busy phases show just their text.
        if (model_.phase() == "join-phone") {
            col->addWidget(caption(QString::fromStdString(model_.joinText()), content_, false));
            // Made anew at each rebuild with the current name and password, so a message held by
            // the former object goes with it. The click handler reaches the object through join_
            // and thus uses the latest one.
            join_ = std::make_unique<StaJoinButton>(store_, model_.ssid, model_.password);
            join_->showPassword = model_.showPass;
            auto* joinButton = new QPushButton(QString::fromStdString(join_->title()), content_);
            joinButton->setObjectName(QStringLiteral("staJoin"));
            joinButton->setEnabled(join_->enabled());
            auto* joinMsg = caption(QString(), content_, false);
            joinMsg->setStyleSheet(QStringLiteral("color: #FF5C7A;"));
            joinMsg->hide();
            // The message is read right after join returns and is shown in place, without a
            // rebuild, which would replace join_ and lose it.
            connect(joinButton, &QPushButton::clicked, this, [this, joinMsg] {
                join_->join();
                if (join_->msg()) {
                    joinMsg->setText(QString::fromStdString(*join_->msg()));
                    joinMsg->show();
                }
            });
            col->addWidget(joinButton);
            col->addWidget(joinMsg);
            col->addWidget(caption(phoneText(store_, "hsManualHomeHint"), content_));
            auto* cont = new QPushButton(phoneText(store_, "staJoinContinue"), content_);
            cont->setObjectName(QStringLiteral("staJoinContinue"));
            connect(cont, &QPushButton::clicked, this, [this] { model_.confirmJoin(); });
            col->addWidget(cont);
        } else {
            col->addWidget(caption(QString::fromStdString(model_.phaseText()), content_, false));
        }
    }
    // Independent of the busy part above, so an error is shown whenever the model holds one.
    if (model_.error()) {
        auto* error = caption(QString::fromStdString(*model_.error()), content_, false);
        error->setObjectName(QStringLiteral("provisionError"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(Palette::warning).name()));
        col->addWidget(error);
        col->addWidget(caption(phoneText(store_, "wifiStaNote"), content_));
    }

    auto* go = new QPushButton(phoneText(store_, "fcProvision"), content_);
    go->setObjectName(QStringLiteral("provision"));
    go->setDefault(true);
    go->setEnabled(model_.canProvision());
    // A second handler on the name field, connected after the one that stores the text. Qt calls
    // them in the order of connection, so canProvision already sees the new name. With the button
    // as context, the connection ends when the button is deleted.
    connect(ssid, &QLineEdit::textEdited, go,
            [this, go] { go->setEnabled(model_.canProvision()); });
    connect(go, &QPushButton::clicked, this, [this] { model_.startProvisioning(); });
    col->addWidget(go);
    auto* cancel = new QPushButton(phoneText(store_, "cancel"), content_);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Takes the same way as reject: the model cancels, and its callback closes the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });
    col->addWidget(cancel);
    // Takes up the spare height, so the rows stay together at the top.
    col->addStretch(1);
}

}  // namespace pelkor
