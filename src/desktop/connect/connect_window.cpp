// connect_window.cpp - The connection window's widgets, the window lights and their painting.
#include "desktop/connect/connect_window.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/connect/ble_wifi_login_sheet.h"
#include "desktop/connect/hotspot_panel_view.h"
#include "desktop/model/connect/usb_connect_card.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/serial_port.h"

namespace pelkor {

namespace {

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// The colour arrives by value, so the caller's own colour stays as it was. The alpha runs from 0
// (clear) to 1 (solid).
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A card: the base colour, a 16-point rounded outline, 14 points of inset.
QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("connectCard"));
    // The id selector keeps the border and the rounding on the frame itself; a bare rule would
    // cascade to the labels and buttons placed inside it.
    frame->setStyleSheet(
        QStringLiteral("#connectCard { background: palette(base); border: 1px solid "
                       "palette(mid); border-radius: 16px; }"));
    return frame;
}

// Giving the owner to the constructor installs the layout on it, so the owner must not have a
// layout yet. Widgets added later become the owner's children, which is why several builders can
// create their widgets without a parent, and why col->parentWidget() gives the owner back.
QVBoxLayout* column(QWidget* owner, int spacing, int margin) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

QLabel* label(const QString& text, QWidget* parent, bool secondary = false, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (secondary) {
        // A palette role instead of a fixed colour lets secondary text follow the theme.
        l->setForegroundRole(QPalette::PlaceholderText);
    }
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A capsule button, filled with the text colour when selected.
QPushButton* capsule(const QString& text, bool selected, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // A click flips the checked state, but the style sheet below is chosen once from the selected
    // flag. The fill therefore changes only when the button is built again with the new selection.
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        selected ? QStringLiteral("QPushButton { background: palette(window-text); color: "
                                  "palette(window); border-radius: 12px; padding: 5px 12px; "
                                  "font-weight: 600; border: none; }")
                 : QStringLiteral("QPushButton { background: rgba(128,128,128,0.15); color: "
                                  "palette(window-text); border-radius: 12px; padding: 5px 12px; "
                                  "font-weight: 600; border: none; }"));
    return button;
}

// One flag sets both the enabled state and the colours that go with it, so callers work out
// whether the action is possible before they create the button.
QPushButton* primary(const QString& text, bool disabled, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setEnabled(!disabled);
    button->setMinimumHeight(36);
    button->setStyleSheet(
        disabled ? QStringLiteral("QPushButton { background: rgba(128,128,128,0.6); color: "
                                  "palette(window); border-radius: 12px; font-weight: 600; "
                                  "border: none; }")
                 : QStringLiteral("QPushButton { background: palette(window-text); color: "
                                  "palette(window); border-radius: 12px; font-weight: 600; "
                                  "border: none; }"));
    return button;
}

// The Bluetooth settings tools known to be installed with common desktops, tried in order.
bool openKnownBluetoothSettings() {
    struct Tool {
        const char* program;
        QStringList arguments;
    };
    const Tool tools[] = {{"gnome-control-center", {QStringLiteral("bluetooth")}},
                          {"blueman-manager", {}},
                          {"systemsettings", {QStringLiteral("kcm_bluetooth")}}};
    for (const Tool& tool : tools) {
        // The lookup goes through PATH and gives an empty string for a tool that is not installed,
        // which moves the loop on to the next one.
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
        if (!path.isEmpty()) {
            // The first tool found settles the result: if it fails to start, false is returned and
            // the later tools are not tried. Detached, it keeps running after this program ends.
            return QProcess::startDetached(path, tool.arguments);
        }
    }
    return false;
}

}  // namespace

ConnectWindowServices defaultConnectWindowServices() {
    ConnectWindowServices s;
    s.listPorts = [] { return listSerialPorts("/dev"); };
    // Finding the configuration directory can throw. An Error is answered with the system's
    // temporary directory, so the caller still gets a usable path and the window can be built;
    // other exception types pass through to the caller.
    try {
        s.configDir = configDir();
    } catch (const Error&) {
        s.configDir = std::filesystem::temp_directory_path();
    }
    s.openBluetoothSettings = openKnownBluetoothSettings;
    return s;
}

// The light is fixed to its size hint of 19 by 19, and the painting derives its measures from that
// rectangle. The action may be empty, in which case a click only shows the pressed shade.
MacTrafficLight::MacTrafficLight(Kind kind, std::function<void()> action, QWidget* parent)
    : QWidget(parent), kind_(kind), action_(std::move(action)) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void MacTrafficLight::setShowGlyph(bool show) {
    glyph_ = show;
    update();
}

void MacTrafficLight::setZoomed(bool zoomed) {
    zoomed_ = zoomed;
    update();
}

void MacTrafficLight::paintEvent(QPaintEvent*) {
    struct Colours {
        QColor top, middle, bottom, rim;
    };
    // The rows are indexed by the numeric value of Kind, so they must stay in the order close,
    // min, zoom, and a new kind needs a row of its own here. The table is built once, at the first
    // paint, and shared by the lights.
    static const Colours colours[] = {
        {rgb(235, 115, 102), rgb(233, 126, 114), rgb(230, 144, 134), rgb(190, 90, 80)},
        {rgb(241, 189, 80), rgb(244, 198, 82), rgb(246, 213, 99), rgb(196, 145, 48)},
        {rgb(125, 206, 74), rgb(143, 209, 99), rgb(167, 216, 133), rgb(78, 158, 58)},
    };
    const Colours& c = colours[static_cast<int>(kind_)];
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget: a width of 19 gives a box
    // 18 wide. The ellipse is drawn another 0.25 inside that, so the outer edge of its 0.5-wide
    // rim falls exactly on the box.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, c.top);
    gradient.setColorAt(0.5, c.middle);
    gradient.setColorAt(1, c.bottom);
    p.setBrush(gradient);
    p.setPen(QPen(c.rim, 0.5));
    p.drawEllipse(box.adjusted(0.25, 0.25, -0.25, -0.25));
    // The shade uses the full box without the extra 0.25 inset, so it darkens the rim together
    // with the fill. It is drawn before the glyph, which therefore stays on top.
    if (pressed_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 41));  // 16 % black while held
        p.drawEllipse(box);
    }
    if (!glyph_) {
        return;
    }
    p.setPen(QPen(QColor(0, 0, 0, 140), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF m = box.center();
    // The glyph scales with the light: a box 18 wide gives r = 3.96, so the cross reaches about 4
    // to each side of the centre, and the strokes lengthened by 1.2 reach about 4.75.
    const double r = box.width() * 0.22;
    switch (kind_) {
        case Kind::close:
            p.drawLine(m + QPointF(-r, -r), m + QPointF(r, r));
            p.drawLine(m + QPointF(-r, r), m + QPointF(r, -r));
            break;
        case Kind::min:
            p.drawLine(m + QPointF(-r * 1.2, 0), m + QPointF(r * 1.2, 0));
            break;
        case Kind::zoom:
            if (zoomed_) {  // arrows pointing inwards
                p.drawLine(m + QPointF(-r * 1.2, -r * 1.2), m + QPointF(-r * 0.2, -r * 0.2));
                p.drawLine(m + QPointF(r * 1.2, r * 1.2), m + QPointF(r * 0.2, r * 0.2));
                p.drawLine(m + QPointF(-r * 0.2, -r * 0.2), m + QPointF(-r * 0.9, -r * 0.2));
                p.drawLine(m + QPointF(r * 0.2, r * 0.2), m + QPointF(r * 0.9, r * 0.2));
            } else {
                p.drawLine(m + QPointF(-r * 1.2, 0), m + QPointF(r * 1.2, 0));
                p.drawLine(m + QPointF(0, -r * 1.2), m + QPointF(0, r * 1.2));
            }
            break;
    }
}

// Accepting the press makes Qt deliver the matching release to this light even when the pointer
// has moved off it by then. pressed_ records that the click began here with the left button.
void MacTrafficLight::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void MacTrafficLight::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press on this same light; a release of another button
    // leaves the pressed state as it is.
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    update();
    // Letting go outside the light cancels the click. The timer gets its own copy of the action
    // and runs it after this handler has returned, and with the light as its context it is dropped
    // if the light is destroyed first.
    if (rect().contains(event->position().toPoint()) && action_) {
        // The action may close and delete this light's window.
        QTimer::singleShot(0, this, [action = action_] { action(); });
    }
}

// The initialisers run in the order the members are declared, and hotspot_ reads
// services_.configDir, so services_ must stay declared before it. The body wires the panels and
// the change notices first, then fills the models, and draws last.
ConnectWindow::ConnectWindow(AppStore& store, MacWS* ws, ConnectWindowServices services,
                             QWidget* parent)
    : QWidget(parent),
      store_(store),
      ws_(ws),
      services_(std::move(services)),
      view_(store, ws,
            [self = QPointer<ConnectWindow>(this)] {
                // The guarded pointer turns null when the window is destroyed, so a close request
                // that arrives late does nothing.
                if (self) {
                    self->window()->close();  // itself, or the sheet that holds it
                }
            }),
      hotspot_(store.keyValueStore(), services_.configDir),
      scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("connectWindow"));
    // Closing deletes the window, so it must be created with new, and whoever keeps a pointer to
    // it must expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(t("connect"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The minimised strip is smaller than the content would ask for.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The content follows the width of the scroll area, which lets the word-wrapped labels wrap
    // instead of making the view scroll sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_);

    hotspotPanel_ = std::make_unique<HotspotJoinPanel>(store_, hotspot_,
                                                       [this] { view_.startWifiConnect("ap"); });
    // The hotspot's password is what the user needs to join it; only the home network's
    // password hides behind the set-up sheet's show switch.
    hotspotPanel_->showPassword = true;
    // This panel rebuilds at once, without the queue used for the view and the store. That works
    // from inside a click handler because rebuild() puts off deleting the old widgets.
    hotspotPanel_->setOnChange([this] { rebuild(); });
    // The card does the USB side and hands the connection text to the view, so a USB attempt goes
    // through the same view_ as the other kinds of connection.
    usb_ = std::make_unique<UsbConnectCard>(
        store_, services_.listPorts,
        [this](std::string text) { view_.beginExternalConnect(std::move(text)); },
        view_.finishGuard());

    // Merges bursts of changes into one rebuild. If three notices arrive during one event, the
    // first sets rebuildQueued_ and starts the timer, the other two return at once, and the
    // content is rebuilt a single time when the event loop runs again. A notice that arrives while
    // editing_ is set is dropped, not postponed, so the field being typed in keeps its focus and
    // cursor.
    const auto queue = [self = QPointer<ConnectWindow>(this)] {
        if (!self || self->editing_ || self->rebuildQueued_) {
            return;
        }
        self->rebuildQueued_ = true;
        QTimer::singleShot(0, self, [self] {
            if (self) {
                // The flag is cleared before the rebuild, so a change raised while rebuilding can
                // queue another one instead of being lost.
                self->rebuildQueued_ = false;
                self->rebuild();
            }
        });
    };
    view_.setOnChange(queue);
    // A change that mixes a machine report with something else takes the first branch, and the
    // full rebuild refreshes the device row as well. The connection is kept in the last declared
    // member, which is destroyed before view_ and the panels that this handler leads to.
    storeConnection_ = store_.changed().connect([this, queue](StoreChange change) {
        if (touchesBeyond(change, kMachineReports)) {
            queue();
        } else if (touches(change, StoreChange::Device)) {
            showDevice();  // a status report: the device row's words alone, nothing rebuilt
        }
    });
    resize(kNormalSize);
    // The view and the port list are filled before the first rebuild, because the cards are drawn
    // from them. That rebuild is called directly: a queued one would leave the window without
    // content until the event loop runs.
    view_.seed();
    usb_->refreshPorts();
    rebuild();
}

// Defaulted here and not in the header, because unique_ptr needs the complete UsbConnectCard to
// delete it and the header only declares the name.
ConnectWindow::~ConnectWindow() = default;

QString ConnectWindow::t(std::string_view key) const {
    return phoneText(store_, key);
}
// For wording that is written out in this code in both languages, where t() looks its text up by
// key.
QString ConnectWindow::mac(std::string_view zh, std::string_view en) const {
    return macTextFor(store_, zh, en);
}

void ConnectWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // This repeats the seeding done in the constructor. Qt also sends a show event when the system
    // restores a minimised window, so seed() has to bear being called many times in the life of
    // one window.
    view_.seed();
}

void ConnectWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the view, as the close light does, so both ways of closing follow
        // one path. Returning without the base call keeps the key from travelling on to a parent,
        // such as a dialog that would act on Escape itself.
        view_.close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ConnectWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the strip, so entering it anywhere shows the glyphs of the three lights
    // together. The comparison with lights_ ignores late events from a strip that a rebuild has
    // already replaced. The event is only observed here and goes on through the base class.
    if (watched == lights_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        lightsHover_ = event->type() == QEvent::Enter;
        for (MacTrafficLight* light : lights_->findChildren<MacTrafficLight*>()) {
            light->setShowGlyph(lightsHover_);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConnectWindow::applyWindowSize() {
    // Placed inside another widget, the window leaves its size to whatever holds it. Without a
    // workspace there are no flags to read.
    if (!isWindow() || ws_ == nullptr) {
        return;
    }
    // Minimised is tested first, so the strip size wins if both flags are set.
    if (ws_->connectMin()) {
        resize(kStripSize);
        return;
    }
    if (ws_->connectMax()) {
        // The area is the owner's window if there is one, else the free part of the screen, else
        // 1280 by 800. It is shrunk by 16 each way, with a floor of 600 by 480: the fallback gives
        // 1264 by 784, while an owner of 500 by 400 gives 600 by 480.
        QRect bounds = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        if (QWidget* owner = parentWidget(); owner != nullptr) {
            bounds = owner->window()->geometry();
        }
        resize(std::max(600, bounds.width() - 16), std::max(480, bounds.height() - 16));
        return;
    }
    resize(kNormalSize);
}

QWidget* ConnectWindow::buildLights() {
    // Each rebuild makes a new strip and points lights_ at it. It has no parent until the layout
    // in rebuild() takes it in.
    lights_ = new QWidget;
    lights_->setObjectName(QStringLiteral("windowLights"));
    auto* row = new QHBoxLayout(lights_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const bool zoomed = view_.maximized();
    const auto add = [&](MacTrafficLight::Kind kind, QString text, std::function<void()> action,
                         const char* name) {
        auto* light = new MacTrafficLight(kind, std::move(action), lights_);
        light->setObjectName(QString::fromLatin1(name));
        light->setToolTip(text);
        light->setAccessibleName(text);
        light->setZoomed(zoomed);
        // The new lights take over the last known hover state, so the glyphs do not vanish when a
        // rebuild replaces the strip under a resting pointer.
        light->setShowGlyph(lightsHover_);
        row->addWidget(light);
    };
    add(
        MacTrafficLight::Kind::close, mac("关闭", "Close"), [this] { view_.close(); },
        "lightClose");
    add(
        MacTrafficLight::Kind::min, mac("最小化", "Minimize"),
        [this] {
            // The toggle comes first because applyWindowSize() reads the workspace flags
            // afterwards; the other way round, the window would get the size of the state it is
            // leaving.
            view_.toggleMinimize();
            applyWindowSize();
        },
        "lightMin");
    add(
        MacTrafficLight::Kind::zoom, zoomed ? mac("还原", "Restore") : mac("最大化", "Maximize"),
        [this] {
            view_.toggleMaximize();
            applyWindowSize();
        },
        "lightZoom");
    lights_->installEventFilter(this);
    return lights_;
}

QWidget* ConnectWindow::buildProductCard() {
    QFrame* frame = card(nullptr);
    QVBoxLayout* col = column(frame, 8, 14);
    auto* head = new QHBoxLayout;
    head->addWidget(label(t("productPreset"), frame, false, true));
    head->addStretch(1);
    auto* help = new QPushButton(QStringLiteral("?"), frame);
    help->setObjectName(QStringLiteral("productHelp"));
    help->setFlat(true);
    help->setAccessibleName(t("connectHelp"));
    // The handler only tells the view. The hint below is read from the view while the card is
    // built, so it appears or goes with the next rebuild.
    connect(help, &QPushButton::clicked, this, [this] { view_.toggleProductHelp(); });
    head->addWidget(help);
    col->addLayout(head);
    if (view_.productHelp()) {
        col->addWidget(label(t("productPresetHint"), frame, true));
    }
    const std::optional<ProductProfile> current = view_.currentProduct();
    auto* menuButton = new QPushButton(current ? qs(current->name) : t("productSelect"), frame);
    menuButton->setObjectName(QStringLiteral("productMenu"));
    // The button is made the menu's parent because setMenu() does not take ownership; this way the
    // menu is deleted along with the button.
    auto* menu = new QMenu(menuButton);
    for (const ProductProfile& profile : productProfiles()) {
        QAction* action = menu->addAction(qs(ConnectView::productLine(profile)));
        // Each action keeps its own copy of the profile, so a later click does not depend on the
        // list that was looped over here.
        connect(action, &QAction::triggered, this,
                [this, profile] { view_.chooseProduct(profile); });
    }
    menuButton->setMenu(menu);
    col->addWidget(menuButton);
    if (current) {
        col->addWidget(
            label(qs(ConnectView::productLine(*current)) + QStringLiteral(" · ") + t("modeWifiAp"),
                  frame));
    }
    return frame;
}

QWidget* ConnectWindow::buildTabs() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    const std::pair<ConnectTab, const char*> tabs[] = {{ConnectTab::wifiAp, "modeWifiAp"},
                                                       {ConnectTab::wifiSta, "modeWifiSta"},
                                                       {ConnectTab::ble, "modeBle"},
                                                       {ConnectTab::simulator, "simulator"}};
    // The selected tab is read from the view and not from the buttons, so the strip shows what the
    // view holds. The object name ends in the numeric value of the tab, so reordering ConnectTab
    // changes these names.
    for (const auto& [tab, key] : tabs) {
        QPushButton* button = capsule(t(key), view_.mode() == tab, strip);
        button->setObjectName(QStringLiteral("tab%1").arg(static_cast<int>(tab)));
        connect(button, &QPushButton::clicked, this, [this, tab] { view_.selectMode(tab); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return strip;
}

QWidget* ConnectWindow::buildDeviceRow() {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("deviceRow"));
    // The colour is written with its alpha included, since the default form of name() would drop
    // it and give a solid background.
    row->setStyleSheet(QStringLiteral("#deviceRow { background: %1; border-radius: 14px; }")
                           .arg(withAlpha(toQColor(Palette::success), 0.12).name(QColor::HexArgb)));
    QVBoxLayout* col = column(row, 8, 12);
    // The labels start empty and showDevice() fills them. The same method rewrites them on status
    // reports, so the wording is made in one place.
    deviceTitle_ = label(QString(), row, false, true);
    deviceSubtitle_ = label(QString(), row, true);
    col->addWidget(deviceTitle_);
    col->addWidget(deviceSubtitle_);
    showDevice();
    auto* disconnect = new QPushButton(t("disconnect"), row);
    disconnect->setObjectName(QStringLiteral("disconnect"));
    connect(disconnect, &QPushButton::clicked, this, [this] { view_.disconnect(); });
    col->addWidget(disconnect);
    return row;
}

void ConnectWindow::showDevice() {
    // Both pointers are null when no device row is drawn, as when disconnected or minimised, and
    // they clear themselves when their label is deleted. A status report can therefore arrive at
    // any time, and with no row there is nothing to update.
    if (deviceTitle_ != nullptr) {
        deviceTitle_->setText(QStringLiteral("✔ ") + qs(view_.deviceTitle()));
    }
    if (deviceSubtitle_ != nullptr) {
        deviceSubtitle_->setText(qs(view_.deviceSubtitle()));
    }
}

QWidget* ConnectWindow::buildStatus() {
    // A running attempt takes precedence: its row carries the message, if there is one, and the
    // cancel button. Otherwise a message becomes a single coloured line, and with no message the
    // result is null, which rebuild() must check before adding it.
    if (view_.connecting()) {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("connectingRow"));
        row->setStyleSheet(
            QStringLiteral("#connectingRow { background: %1; border-radius: 14px; }")
                .arg(withAlpha(toQColor(Palette::warning), 0.15).name(QColor::HexArgb)));
        QVBoxLayout* col = column(row, 10, 12);
        col->addWidget(label(t("connectingInProgress"), row, false, true));
        if (view_.statusMsg()) {
            col->addWidget(label(qs(*view_.statusMsg()), row, true));
        }
        auto* cancel = new QPushButton(QStringLiteral("✕ ") + t("cancelConnect"), row);
        cancel->setObjectName(QStringLiteral("cancelConnect"));
        cancel->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                             "border-radius: 8px; padding: 6px; border: none; }")
                                  .arg(toQColor(Palette::danger).name()));
        connect(cancel, &QPushButton::clicked, this, [this] { view_.cancelConnecting(); });
        col->addWidget(cancel);
        return row;
    }
    if (!view_.statusMsg()) {
        return nullptr;
    }
    QLabel* status = label(qs(*view_.statusMsg()), nullptr);
    status->setObjectName(QStringLiteral("statusLine"));
    status->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(toQColor(view_.statusIsGood() ? Palette::success : Palette::warning).name()));
    return status;
}

QWidget* ConnectWindow::buildWifiPanel(QVBoxLayout* col, bool ap) {
    // The column was installed on the card, so its parent widget is that card; new fields and
    // buttons are parented to it, and it is also what the method returns.
    QWidget* owner = col->parentWidget();
    auto* hostField = new QLineEdit(qs(view_.host()), owner);
    hostField->setObjectName(QStringLiteral("host"));
    hostField->setPlaceholderText(t("hostIp"));
    auto* portField = new QLineEdit(qs(view_.port()), owner);
    portField->setObjectName(QStringLiteral("port"));
    portField->setPlaceholderText(t("port"));
    QPushButton* connectButton =
        primary(t(ap ? "connectWifiAp" : "connectWifiSta"), view_.primaryDisabled(), owner);
    connectButton->setObjectName(QStringLiteral("connectWifi"));
    // textEdited fires for typing but not for setText(). While editing_ is set, a change notice
    // from setHost() queues no rebuild, which would replace the field in the middle of a word. As
    // no redraw follows, the connect button is brought up to date by hand.
    connect(hostField, &QLineEdit::textEdited, this, [this, connectButton](const QString& text) {
        editing_ = true;
        view_.setHost(text.toStdString());
        editing_ = false;
        connectButton->setEnabled(!view_.primaryDisabled());
    });
    connect(portField, &QLineEdit::textEdited, this, [this, portField](const QString& text) {
        editing_ = true;
        view_.setPort(text.toStdString());
        editing_ = false;
        // The view may keep something other than what was typed, and the field then shows what was
        // kept. The comparison matters because setText() moves the cursor to the end, which would
        // disturb typing in the middle. The write does not call this handler again, since
        // textEdited ignores setText().
        if (qs(view_.port()) != text) {
            portField->setText(qs(view_.port()));
        }
    });
    col->addWidget(hostField);
    col->addWidget(portField);
    // A chip is filled when its value equals the view's current one exactly. Its click leaves
    // editing_ unset, unlike typing, so the change notice can queue the rebuild that puts the
    // value into the field and moves the fill.
    const auto chips = [&](const std::vector<std::string>& values, bool host) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const std::string& value : values) {
            QPushButton* chip =
                capsule(qs(value), value == (host ? view_.host() : view_.port()), owner);
            connect(chip, &QPushButton::clicked, this,
                    [this, value, host] { host ? view_.setHost(value) : view_.setPort(value); });
            row->addWidget(chip);
        }
        row->addStretch(1);
        col->addLayout(row);
    };
    chips(ap ? connectApHosts() : connectStaHosts(), true);
    chips(connectWifiPorts(), false);
    connect(connectButton, &QPushButton::clicked, this,
            [this, ap] { view_.startWifiConnect(ap ? "ap" : "sta"); });
    col->addWidget(connectButton);
    if (ap) {
        col->addWidget(buildHotspotPanelView(store_, *hotspotPanel_, hotspotError_, false, nullptr,
                                             [this] { rebuild(); }));
    }
    // The reference is used only while the rows are built. Each handler copies its entry, because
    // the settings may have changed by the time of the click. The entry is reconnected in the mode
    // of the tab on which it is shown.
    const std::vector<std::string>& recent = store_.state().settings.recentWifi;
    if (!recent.empty()) {
        col->addWidget(label(t("recentConnections"), owner, false, true));
        for (const std::string& entry : recent) {
            auto* row = new QPushButton(
                QStringLiteral("↻  ") + qs(entry) + QStringLiteral("   ") + t("reconnect"), owner);
            row->setObjectName(QStringLiteral("recent"));
            row->setEnabled(!view_.connecting());
            connect(row, &QPushButton::clicked, this,
                    [this, entry, ap] { view_.connectRecent(entry, ap ? "ap" : "sta"); });
            col->addWidget(row);
        }
    }
    return owner;
}

void ConnectWindow::buildBleList(QVBoxLayout* col) {
    QWidget* owner = col->parentWidget();
    // The row appears only if the settings hold an earlier device. Its id goes on a line of its
    // own when showId asks for it.
    if (const std::optional<LastBleDevice> last = lastBleDevice(store_.state().settings)) {
        QString text = t("lastDevice") + QStringLiteral(" · BLE\n") + qs(last->display);
        if (last->showId) {
            text += QStringLiteral("\n") + qs(last->id);
        }
        auto* row = new QPushButton(text + QStringLiteral("   ") + t("reconnect"), owner);
        row->setObjectName(QStringLiteral("lastBle"));
        row->setEnabled(!view_.connecting());
        connect(row, &QPushButton::clicked, this, [this] { view_.connectLastBle(); });
        col->addWidget(row);
    }
    QPushButton* scan =
        primary(t(store_.btScanning() ? "scanning" : "scanBle"), view_.primaryDisabled(), owner);
    scan->setObjectName(QStringLiteral("scanBle"));
    // primary() looked only at whether connecting is possible; this narrows it further, so that a
    // second scan cannot be started from here while one is running.
    scan->setEnabled(!view_.primaryDisabled() && !store_.btScanning());
    connect(scan, &QPushButton::clicked, this, [this] { view_.startBleScan(); });
    col->addWidget(scan);
    auto* settings = new QPushButton(QStringLiteral("⚙ ") + t("openBtSettings"), owner);
    settings->setObjectName(QStringLiteral("openBtSettings"));
    connect(settings, &QPushButton::clicked, this, [this] {
        // The service may be left empty, and calling an empty std::function would throw.
        if (services_.openBluetoothSettings) {
            services_.openBluetoothSettings();  // nothing to do when no tool is installed
        }
    });
    col->addWidget(settings);
    // One row for each device the store holds at this moment. The handler keeps a copy, so a click
    // still names the device that was drawn even if the scan list changes before the next rebuild.
    for (const BleScanDevice& device : store_.btDevices()) {
        auto* row = new QPushButton(qs(device.name) + QStringLiteral("\n") + qs(device.uuid) +
                                        QStringLiteral(" · RSSI ") + QString::number(device.rssi) +
                                        QStringLiteral("   ") + t("connect"),
                                    owner);
        row->setObjectName(QStringLiteral("bleDevice"));
        row->setEnabled(!view_.connecting());
        connect(row, &QPushButton::clicked, this,
                [this, device] { view_.connectBleDevice(device); });
        col->addWidget(row);
    }
}

QWidget* ConnectWindow::buildUsbCard() {
    QFrame* frame = card(nullptr);
    frame->setObjectName(QStringLiteral("connectCard"));
    QVBoxLayout* col = column(frame, 10, 14);
    col->addWidget(label(QStringLiteral("USB"), frame, false, true));
    col->addWidget(label(qs(usb_->statusLine()), frame, true));
    if (usb_->ports().empty()) {
        col->addWidget(label(mac("未找到 USB 串口。请插入雕刻机（可能需要 CH340 / CP210x 驱动）。",
                                 "No USB serial port found. Plug in the engraver (CH340 / CP210x "
                                 "driver may be required)."),
                             frame, true));
    } else {
        auto* row = new QHBoxLayout;
        row->addWidget(label(mac("端口", "Port"), frame));
        for (const std::string& path : usb_->ports()) {
            QPushButton* chip =
                capsule(qs(UsbConnectCard::portName(path)), path == usb_->picked(), frame);
            chip->setObjectName(QStringLiteral("usbPort"));
            connect(chip, &QPushButton::clicked, this, [this, path] {
                // Picking a port only changes the card's model, and the capsules fix their fill
                // when created, so the rebuild is what moves the highlight.
                usb_->pick(path);
                rebuild();
            });
            row->addWidget(chip);
        }
        row->addStretch(1);
        col->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton(mac("刷新", "Refresh"), frame);
    refresh->setObjectName(QStringLiteral("usbRefresh"));
    connect(refresh, &QPushButton::clicked, this, [this] {
        // In this window the ports are read at construction and here, so a device plugged in later
        // shows up after a press of this button.
        usb_->refreshPorts();
        rebuild();
    });
    auto* connectUsb = new QPushButton(mac("连接 USB", "Connect USB"), frame);
    connectUsb->setObjectName(QStringLiteral("usbConnect"));
    // Two conditions apply: the card must be able to connect, and the view must have no attempt in
    // progress, so a USB connection is not started on top of another one.
    connectUsb->setEnabled(usb_->canConnect() && !view_.connecting());
    connect(connectUsb, &QPushButton::clicked, this, [this] { usb_->connect(); });
    buttons->addWidget(refresh);
    buttons->addWidget(connectUsb);
    col->addLayout(buttons);
    return frame;
}

QWidget* ConnectWindow::buildLanQuestion() {
    QFrame* frame = card(nullptr);
    frame->setObjectName(QStringLiteral("lanQuestion"));
    QVBoxLayout* col = column(frame, 8, 14);
    col->addWidget(label(t("bleAskWifiTitle"), frame, false, true));
    col->addWidget(label(t("bleAskWifiBody"), frame, true));
    auto* yes = new QPushButton(t("bleAskWifiYes"), frame);
    yes->setObjectName(QStringLiteral("lanYes"));
    // Either answer goes straight to the view. The card is drawn only while askLanWifi() holds, so
    // it leaves with the first rebuild after the question is settled.
    connect(yes, &QPushButton::clicked, this, [this] { view_.acceptLanWifi(); });
    auto* no = new QPushButton(t("bleAskWifiNo"), frame);
    no->setObjectName(QStringLiteral("lanNo"));
    connect(no, &QPushButton::clicked, this, [this] { view_.refuseLanWifi(); });
    col->addWidget(yes);
    col->addWidget(no);
    return frame;
}

QWidget* ConnectWindow::buildTabCard() {
    QFrame* frame = card(nullptr);
    QVBoxLayout* col = column(frame, 10, 14);
    const ConnectHelp& help = connectHelpFor(view_.mode());
    // An empty key means the tab has no note; it is tested first so that no text is looked up for
    // it.
    const QString note = help.noteKey.empty() ? QString() : t(help.noteKey);
    // The simulator tab gets the help button only when it has a note, while the other tabs get it
    // in any case. The same flag guards the panel below, so a help state left open does not show
    // on a tab without the button.
    const bool offersHelp = view_.mode() != ConnectTab::simulator || !note.isEmpty();
    auto* head = new QHBoxLayout;
    QLabel* title = label(t(help.titleKey), frame, false, true);
    head->addWidget(title);
    head->addStretch(1);
    if (offersHelp) {
        auto* toggle = new QPushButton(QStringLiteral("?"), frame);
        toggle->setObjectName(QStringLiteral("helpToggle"));
        toggle->setFlat(true);
        toggle->setAccessibleName(t("connectHelp"));
        connect(toggle, &QPushButton::clicked, this, [this] { view_.toggleHelp(); });
        head->addWidget(toggle);
    }
    col->addLayout(head);
    if (offersHelp && view_.helpOpen()) {
        auto* panel = new QFrame(frame);
        panel->setObjectName(QStringLiteral("helpPanel"));
        panel->setStyleSheet(QStringLiteral(
            "#helpPanel { background: rgba(128,128,128,0.08); border-radius: 10px; }"));
        QVBoxLayout* steps = column(panel, 4, 10);
        steps->addWidget(label(t("connectHelp"), panel, false, true));
        int n = 1;
        // Steps are numbered from 1 in the order of the keys, so two keys give lines that begin
        // with "1. " and "2. ".
        for (const std::string& key : help.stepKeys) {
            steps->addWidget(
                label(QString::number(n++) + QStringLiteral(". ") + t(key), panel, true));
        }
        if (!note.isEmpty()) {
            steps->addWidget(label(note, panel, true));
        }
        col->addWidget(panel);
    }
    // There is no default case, so compilers that check enum switches can point here when a tab is
    // added.
    switch (view_.mode()) {
        case ConnectTab::wifiAp:
        case ConnectTab::wifiSta:
            buildWifiPanel(col, view_.mode() == ConnectTab::wifiAp);
            break;
        case ConnectTab::ble:
            buildBleList(col);
            break;
        case ConnectTab::simulator: {
            QPushButton* sim = primary(t("connectSim"), view_.primaryDisabled(), frame);
            sim->setObjectName(QStringLiteral("connectSim"));
            connect(sim, &QPushButton::clicked, this, [this] { view_.startSimulatorConnect(); });
            col->addWidget(sim);
            break;
        }
    }
    return frame;
}

// Builds the whole content anew from the view, the store and the panels, swaps it into the scroll
// area, and then matches the set-up sheet to the view. Nothing is kept from the old widgets, so
// any state that must last belongs in the models or in the window's members.
void ConnectWindow::rebuild() {
    setWindowTitle(t("connect"));
    // The old labels live on until the event loop deletes them, so the pointers are cleared by
    // hand; otherwise, with no new device row, showDevice() would go on writing to labels that are
    // no longer on display.
    deviceTitle_ = nullptr;
    deviceSubtitle_ = nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("connectContent"));
    QVBoxLayout* col = column(content, 12, 16);
    auto* top = new QHBoxLayout;
    QLabel* header = label(t("connect"), content, false, true);
    QFont big = header->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    header->setFont(big);
    top->addWidget(header);
    top->addStretch(1);
    top->addWidget(buildLights());
    col->addLayout(top);
    // Minimised, only the title and the lights remain. The strip is 56 high and the margins take
    // 16 above and below, which leaves 24 for lights that are 19 high.
    if (ws_ == nullptr || !ws_->connectMin()) {
        col->addWidget(buildProductCard());
        col->addWidget(buildTabs());
        if (store_.state().device.connected) {
            col->addWidget(buildDeviceRow());
        }
        if (view_.askLanWifi()) {
            col->addWidget(buildLanQuestion());
        }
        if (QWidget* status = buildStatus()) {
            col->addWidget(status);
        }
        col->addWidget(buildTabCard());
        if (view_.mode() == ConnectTab::simulator) {
            col->addWidget(buildUsbCard());
        }
    }
    col->addStretch(1);
    // setWidget() deletes the widget it replaces at once, so the old content is taken out first.
    // It is deleted later because a rebuild can run inside the click handler of one of its own
    // buttons, such as the USB refresh, and that button must outlive its handler.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old != nullptr) {
        old->deleteLater();
    }
    // The sheet is a child of the window and not of the content, so it survives the swap and only
    // needs to be opened or closed to match the view.
    syncSheet();
}

// Brings the sheet into line with the view's flag. It runs at the end of each rebuild, so it must
// do nothing when the two already agree: the null test prevents a second sheet, and sheet_ becomes
// null by itself once the closed sheet is deleted.
void ConnectWindow::syncSheet() {
    if (view_.showWifiLogin() && sheet_ == nullptr) {
        sheet_ = new BleWifiLoginSheet(
            store_,
            [self = QPointer<ConnectWindow>(this)] {
                if (self) {
                    self->view_.wifiLoginConnected();
                }
            },
            this);
        sheet_->setAttribute(Qt::WA_DeleteOnClose);
        // finished is emitted whether the dialog is accepted or rejected, so the view hears of the
        // end however the sheet was dismissed.
        connect(sheet_, &QDialog::finished, this, [this] { view_.closeWifiLogin(); });
        // open() shows the sheet modal to this window and returns at once, so rebuild() can
        // finish; exec() would hold it here in a nested event loop.
        sheet_->open();
    } else if (!view_.showWifiLogin() && sheet_ != nullptr) {
        sheet_->close();
    }
}

}  // namespace pelkor
