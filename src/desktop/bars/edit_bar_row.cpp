// edit_bar_row.cpp - One row of the property bar: position, size, anchor, rotation, unit, text,
// transform menus, laser buttons and arrange actions, full or compact.
#include "desktop/bars/edit_bar_row.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/bars/bar_widgets.h"
#include "desktop/bars/num_field.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/dialogs/font_picker_view.h"
#include "desktop/house/house_style.h"
#include "desktop/model/bars/arrange_controls.h"
#include "desktop/model/bars/edit_bar_text.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// The text is fetched at the call, so a label set once keeps its old wording. That is why the
// refresh methods set the labels again each time.
QString pair(const char* zh, const char* en) {
    return qs(macText(zh, en));
}
QString key(const char* k) {
    return qs(macWorkspaceText(k));
}

// `suffix` has three uses here: nullopt for fields without a unit, an empty string for the
// lengths, whose unit refresh() fills in, and a fixed "%" for the percent fields.
NumFieldLook look(double width, int digits, std::optional<QString> suffix, bool compact = true) {
    return {.width = width, .digits = digits, .suffix = std::move(suffix), .compact = compact};
}

QFrame* barDivider(QWidget* parent, int height) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame is drawn in the foreground role's colour, so the line takes a muted tone from
    // the palette and follows a theme change.
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(height);
    return line;
}

// `into` takes ownership of the new layout. `align` places the column as a whole within `into`;
// how a widget sits inside the column is given to addWidget separately.
QVBoxLayout* column(int spacing, QBoxLayout* into, Qt::Alignment align) {
    auto* c = new QVBoxLayout;
    c->setSpacing(spacing);
    c->setContentsMargins(0, 0, 0, 0);
    into->addLayout(c);
    c->setAlignment(align);
    return c;
}

QHBoxLayout* rowOf(int spacing, QBoxLayout* into) {
    auto* r = new QHBoxLayout;
    r->setSpacing(spacing);
    r->setContentsMargins(0, 0, 0, 0);
    into->addLayout(r);
    return r;
}

// The icon of a symbol at 15 pt in ink, or dimmed; the set's own symbols where it has them,
// else a drawn stand-in.
QIcon barIcon(const QWidget& widget, const std::string& symbol, bool usable) {
    const int size = 18;
    // The pixmap has 36 × 36 pixels at a ratio of 2, so all drawing below uses coordinates from 0
    // to 18 and stays sharp on dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1.5 leaves a 15 × 15 box whose centre is (9, 9).
    const QRectF box(1.5, 1.5, size - 3, size - 3);
    if (hasIconSymbol(symbol)) {
        painter.setOpacity(usable ? 1.0 : 0.28);
        paintStyledIcon(painter, box, symbol, true, isDarkPalette(widget.palette()));
        return QIcon(pixmap);
    }
    painter.setPen(QPen(barInk(widget, usable), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = box.center();
    if (symbol == "scope") {
        // A ring, a small centre circle and four ticks. The ticks run from 4 to 8 off the centre,
        // so they cross the ring at 5.5 and end at 1 and 17, inside the 18 of the icon.
        painter.drawEllipse(c, 5.5, 5.5);
        painter.drawEllipse(c, 1.2, 1.2);
        for (const QPointF& d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
            painter.drawLine(c + d * 4, c + d * 8);
        }
    } else {
        // Two arrows meeting in the middle.
        painter.drawLine(c + QPointF(-6.5, -6.5), c + QPointF(-1.5, -1.5));
        // The head's corner lies on the tip of the shaft, with arms 3 long pointing back along the
        // axes. The second arrow is the first mirrored through the centre.
        painter.drawPolyline(
            QPolygonF{c + QPointF(-4.5, -1.5), c + QPointF(-1.5, -1.5), c + QPointF(-1.5, -4.5)});
        painter.drawLine(c + QPointF(6.5, 6.5), c + QPointF(1.5, 1.5));
        painter.drawPolyline(
            QPolygonF{c + QPointF(4.5, 1.5), c + QPointF(1.5, 1.5), c + QPointF(1.5, 4.5)});
    }
    return QIcon(pixmap);
}

QToolButton* iconButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // This matches the size barIcon() draws at, so the picture is not rescaled.
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A popover: its owner hears when it opens and when it closes, also by a click elsewhere.
class Popover : public QFrame {
  public:
    // Qt::Popup makes this a window of its own that closes on a click elsewhere, while `owner`
    // still deletes it as its parent. Adding `content` to the layout makes it a child of the
    // popover, so callers may build it without a parent. `onShown` must not be empty, because it
    // is called unchecked.
    Popover(QWidget* content, QWidget* owner, std::function<void(bool)> onShown)
        : QFrame(owner, Qt::Popup), onShown_(std::move(onShown)) {
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(content);
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QFrame::showEvent(event);
        onShown_(true);
    }
    // Closing by the handle and closing by a click elsewhere both end in this event, so the flag
    // kept by the owner is cleared either way.
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        onShown_(false);
    }

  private:
    std::function<void(bool)> onShown_;
};

}  // namespace

// ---- Text layout group

TextLayoutGroup::TextLayoutGroup(EditBarParts parts, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      hSpace_(new NumField(key("hSpace"), look(37, 2, std::nullopt), &parts.model.ws(), this)),
      vSpace_(new NumField(key("vSpace"), look(37, 2, std::nullopt), &parts.model.ws(), this)),
      alignX_(new OptionMenuButton(54, this)),
      alignY_(new OptionMenuButton(54, this)),
      mode_(new OptionMenuButton(60, this)),
      offset_(new NumField(key("offsetT"), look(40, 2, std::nullopt), &parts.model.ws(), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    QVBoxLayout* spacing = column(3, row, Qt::AlignRight | Qt::AlignVCenter);
    spacing->addWidget(hSpace_, 0, Qt::AlignRight);
    spacing->addWidget(vSpace_, 0, Qt::AlignRight);
    auto* aligns = new QGridLayout;
    aligns->setSpacing(3);
    alignXLabel_ = new QLabel(this);
    alignYLabel_ = new QLabel(this);
    aligns->addWidget(alignXLabel_, 0, 0, Qt::AlignRight);
    aligns->addWidget(alignX_, 0, 1);
    aligns->addWidget(alignYLabel_, 1, 0, Qt::AlignRight);
    aligns->addWidget(alignY_, 1, 1);
    row->addLayout(aligns);
    QVBoxLayout* mode = column(3, row, Qt::AlignLeft | Qt::AlignVCenter);
    mode->addWidget(mode_, 0, Qt::AlignLeft);
    mode->addWidget(offset_, 0, Qt::AlignLeft);
    // Being disabled on its own account, the field stays so when refresh() enables the whole
    // group, and its value remains 0.
    offset_->setEnabled(false);
    offset_->setValue(0);

    // The callbacks refer to the EditBarText object itself, not to this local name, so they stay
    // valid after the constructor but need that object to outlive the group.
    EditBarText& text = parts_.text;
    hSpace_->setCommit([&text](double v) { text.commitHSpace(v); });
    vSpace_->setCommit([&text](double v) { text.commitVSpace(v); });
    alignX_->onChoose = [&text](const std::string& id) { text.setAlignX(id); };
    alignY_->onChoose = [&text](const std::string& id) { text.setAlignY(id); };
    // This one captures `this` because it needs `element_` as it stands when the user chooses,
    // which is the text of the latest refresh().
    mode_->onChoose = [this](const std::string& id) { parts_.text.setVarTextMode(id, element_); };
}

// Shows the single selected text. Without one the group is disabled and shows neutral values: 0
// for both spacings, "middle" for both alignments and "normal" for the mode.
void TextLayoutGroup::refresh(const EditBarValues& values) {
    hSpace_->setLabel(key("hSpace"));
    vSpace_->setLabel(key("vSpace"));
    alignXLabel_->setText(key("alignX"));
    alignYLabel_->setText(key("alignY"));
    offset_->setLabel(key("offsetT"));
    offset_->setToolTip(pair("沿路径排列文字的偏移（暂不支持沿路径文字）",
                             "Offset for text on a path (text on a path is not supported yet)"));
    // `element_` is a copy kept for the mode menu's callback, and `e` points into it. The pointer
    // holds only until the next assignment, so it must not be stored.
    element_ = values.singleText ? values.single : std::nullopt;
    const DesignElement* e = element_ ? &*element_ : nullptr;
    hSpace_->setValue(e != nullptr ? e->hSpace.value_or(0) : 0);
    vSpace_->setValue(e != nullptr ? e->vSpace.value_or(0) : 0);
    alignX_->setOptions(alignXOptions(), e != nullptr ? e->alignX.value_or("middle") : "middle");
    alignY_->setOptions(alignYOptions(), e != nullptr ? e->alignY.value_or("middle") : "middle");
    // The condition is the whole of `e != nullptr && e->vt`, so a text without `vt` also shows
    // "normal".
    mode_->setOptions(varTextModeOptions(), e != nullptr && e->vt ? e->vt->mode : "normal");
    setEnabled(e != nullptr);
}

// ---- Arrange options

MacArrangeBar::MacArrangeBar(EditBarParts parts, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      group_(new BarSwitch(QString(), BarSwitch::Look::Green, this)),
      inner_(new BarSwitch(QString(), BarSwitch::Look::Green, this)),
      rotation_(new BarSwitch(QString(), BarSwitch::Look::Green, this)),
      padding_(new NumField(QString(), look(52, 1, std::nullopt, false), &parts.model.ws(), this)),
      buffer_(new NumField(QString(), look(52, 1, std::nullopt, false), &parts.model.ws(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    QHBoxLayout* first = rowOf(14, layout);
    first->addWidget(group_);
    MacArrange& ar = parts_.arrange;
    Executor& executor = parts_.store.executor();
    // Ties a field and a spin pair to one length setting of MacArrange. A typed value, an arrow
    // step and a spin step each pass through their own function before the setter, so the three
    // can follow different rules.
    auto lengthGroup = [&](NumField* field, double (MacArrange::*get)() const,
                           void (MacArrange::*set)(double)) {
        QHBoxLayout* pairRow = rowOf(3, first);
        pairRow->addWidget(field);
        auto* spin = new MacNumSpin(executor, 0.5, this);
        pairRow->addWidget(spin);
        field->setCommit([&ar, set](double t) { (ar.*set)(arrangeFieldCommit(t)); });
        // The current value is read at each step, not when the callback is made, so repeated steps
        // build on one another. `get` and `set` are captured by copy because the helper's
        // parameters are gone by then.
        field->setArrowStep(
            [&ar, get, set](double s) { (ar.*set)(arrangeFieldStep((ar.*get)(), s)); });
        spin->setOnStep([&ar, get, set](double s) { (ar.*set)(arrangeSpinStep((ar.*get)(), s)); });
    };
    lengthGroup(padding_, &MacArrange::padding, &MacArrange::setPadding);
    lengthGroup(buffer_, &MacArrange::edgeBuffer, &MacArrange::setEdgeBuffer);
    QHBoxLayout* second = rowOf(14, layout);
    second->addWidget(inner_);
    second->addWidget(rotation_);
    second->addStretch(1);
    // The switches only write to MacArrange. The row holds two of these panels on the same
    // MacArrange, one in the popover and one inline, and refresh() is what brings both to the same
    // state.
    group_->onToggle = [&ar](bool on) { ar.setMoveAsGroup(on); };
    inner_->onToggle = [&ar](bool on) { ar.setLockInner(on); };
    rotation_->onToggle = [&ar](bool on) { ar.setLockRotation(on); };
    // The controls were built with empty labels; this gives them their texts and first values.
    refresh();
}

void MacArrangeBar::refresh() {
    group_->setText(pair("整体移动", "Move as group"));
    inner_->setText(pair("锁定内部对象", "Lock inner objects"));
    rotation_->setText(pair("旋转时锁定对象", "Lock objects for rotation"));
    padding_->setLabel(pair("间距：", "Padding:"));
    buffer_->setLabel(pair("边缘留白：", "Edge Buffer:"));
    padding_->setToolTip(pair("对象之间保留的间隙（毫米）", "Gap kept between objects (mm)"));
    buffer_->setToolTip(
        pair("与工作区边缘保持的距离（毫米）", "Distance kept from the work-area edge (mm)"));
    group_->setToolTip(pair("开启：整个选区作为一个整体移动；关闭：每个对象各自移到边缘",
                            "On: the selection moves as one block. Off: each object moves to the "
                            "edge by itself"));
    inner_->setToolTip(pair("完全位于另一个闭合图形内的对象随其一起移动",
                            "Objects fully inside another closed shape move with it"));
    rotation_->setToolTip(pair("开启：多选时整体旋转；关闭：每个对象绕自身中心旋转",
                               "On: a multi-selection rotates as one block. Off: each object "
                               "rotates around its own centre"));
    const MacArrange& ar = parts_.arrange;
    group_->setOn(ar.moveAsGroup());
    inner_->setOn(ar.lockInner());
    rotation_->setOn(ar.lockRotation());
    padding_->setValue(ar.padding());
    buffer_->setValue(ar.edgeBuffer());
}

// ---- The row

EditBarRow::EditBarRow(EditBarParts parts, bool full, QWidget* parent)
    : QWidget(parent), parts_(parts), full_(full) {
    EditBarModel& model = parts_.model;
    MacWS& ws = model.ws();
    setFont(houseFont(13));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(3);

    QVBoxLayout* position = column(3, row, Qt::AlignRight | Qt::AlignVCenter);
    x_ = new NumField(key("xPos"), look(50, 3, QString()), &ws, this);
    y_ = new NumField(key("yPos"), look(50, 3, QString()), &ws, this);
    position->addWidget(x_, 0, Qt::AlignRight);
    position->addWidget(y_, 0, Qt::AlignRight);
    // The commit callbacks pass `values_` as it is at the time of the commit, so an edit is worked
    // out against the state last shown by refresh().
    x_->setCommit([this](double t) { parts_.model.commitX(t, values_); });
    y_->setCommit([this](double t) { parts_.model.commitY(t, values_); });

    lock_ = iconButton(this);
    lock_->setObjectName(QStringLiteral("lockAspect"));
    lock_->setFixedSize(18, 30);
    connect(lock_, &QToolButton::clicked, this, [this] { parts_.model.toggleLockAspect(); });
    row->addWidget(lock_);

    QVBoxLayout* size = column(3, row, Qt::AlignRight | Qt::AlignVCenter);
    QHBoxLayout* widthRow = rowOf(4, size);
    QHBoxLayout* heightRow = rowOf(4, size);
    w_ = new NumField(key("width"), look(54, 3, QString()), &ws, this);
    // The percent fields are for entry only: a typed 50 goes to commitWidthPercent(), and the next
    // refresh() sets the field back to 100, the current size.
    wPercent_ = new NumField(QString(), look(54, 3, QStringLiteral("%")), &ws, this);
    h_ = new NumField(key("height"), look(54, 3, QString()), &ws, this);
    hPercent_ = new NumField(QString(), look(54, 3, QStringLiteral("%")), &ws, this);
    widthRow->addWidget(w_);
    widthRow->addWidget(wPercent_);
    heightRow->addWidget(h_);
    heightRow->addWidget(hPercent_);
    w_->setCommit([this](double t) { parts_.model.commitWidth(t, values_); });
    h_->setCommit([this](double t) { parts_.model.commitHeight(t, values_); });
    wPercent_->setCommit([this](double t) { parts_.model.commitWidthPercent(t, values_); });
    hPercent_->setCommit([this](double t) { parts_.model.commitHeightPercent(t, values_); });

    anchor_ = new AnchorGrid(11, this);
    anchor_->onSet = [this](int i) { parts_.model.setAnchor(i); };
    row->addWidget(anchor_);

    QHBoxLayout* rotation = rowOf(3, row);
    rotation_ = new NumField(key("rotate"), look(48, 2, std::nullopt), &ws, this);
    spin_ = new MacNumSpin(parts_.store.executor(), 1.0, this);
    rotation->addWidget(rotation_);
    rotation->addWidget(spin_);
    rotation_->setCommit([this](double t) { parts_.model.commitRotation(t); });
    // Each step, from the first press or from a repeat, calls rotateStep(). The end of the gesture
    // is reported separately, so the model can tell one long hold from several presses.
    spin_->setOnStep([this](double d) { parts_.model.rotateStep(d); });
    spin_->setOnGestureEnd([this] { parts_.model.endRotationGesture(); });

    QVBoxLayout* unit = column(5, row, Qt::AlignLeft | Qt::AlignVCenter);
    // Both radio buttons have this row as their parent, which makes them exclude each other
    // without a button group.
    mm_ = new QRadioButton(QStringLiteral("mm"), this);
    inch_ = new QRadioButton(QStringLiteral("in"), this);
    unit->addWidget(mm_);
    unit->addWidget(inch_);
    // `clicked` comes from the user only. With `toggled`, the setChecked() calls in refresh()
    // would write the unit back to the model.
    connect(mm_, &QRadioButton::clicked, this, [this] { parts_.model.setDesignUnit("mm"); });
    connect(inch_, &QRadioButton::clicked, this, [this] { parts_.model.setDesignUnit("inch"); });

    row->addWidget(barDivider(this, 50));
    row->addWidget(buildTextSection());
    // The text layout controls sit in the row itself or behind a handle, so only one of
    // `layoutGroup_` and `popoverGroup_` is built. refresh() tests both for null for this reason.
    if (full_) {
        layoutGroup_ = new TextLayoutGroup(parts_, this);
        row->addWidget(layoutGroup_);
    } else {
        textHandle_ = new HandleButton(this);
        // Built without a parent; the popover takes it over through its layout.
        popoverGroup_ = new TextLayoutGroup(parts_);
        textPopover_ = new Popover(popoverGroup_, this,
                                   [this](bool shown) { parts_.model.setShowMore(shown); });
        connect(textHandle_, &QAbstractButton::clicked, this,
                [this] { togglePopover(textPopover_, textHandle_); });
        row->addWidget(textHandle_);
    }
    row->addWidget(barDivider(this, 50));
    row->addWidget(buildTransformColumn());
    row->addWidget(barDivider(this, 40));
    row->addWidget(buildArrange());
    row->addStretch(1);
    // This has to come last: refresh() touches the widgets of all the sections above, and it also
    // fills `values_` for the callbacks.
    refresh();
}

EditBarRow::~EditBarRow() = default;

// All controls of the section are children of `textSection_`, so refresh() can switch them off
// together with one call on it.
QWidget* EditBarRow::buildTextSection() {
    textSection_ = new QWidget(this);
    auto* section = new QVBoxLayout(textSection_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(1);
    QHBoxLayout* fontRow = rowOf(4, section);
    fontLabel_ = new QLabel(key("font"), textSection_);
    font_ = new MacFontPicker(true, textSection_);
    textHeight_ = new NumField(key("textHeight"), look(44, 2, std::nullopt), &parts_.model.ws(),
                               textSection_);
    fontRow->addWidget(fontLabel_);
    fontRow->addWidget(font_);
    fontRow->addWidget(textHeight_);
    fontRow->addStretch(1);
    QHBoxLayout* styleRow = rowOf(6, section);
    QVBoxLayout* first = column(2, styleRow, Qt::AlignLeft | Qt::AlignTop);
    QVBoxLayout* second = column(2, styleRow, Qt::AlignLeft | Qt::AlignTop);
    bold_ = new BarSwitch(key("bold"), BarSwitch::Look::Blue, textSection_);
    italic_ = new BarSwitch(key("italic"), BarSwitch::Look::Blue, textSection_);
    caps_ = new BarSwitch(key("caps"), BarSwitch::Look::Blue, textSection_);
    distort_ = new BarSwitch(key("distort"), BarSwitch::Look::Blue, textSection_);
    weld_ = new BarSwitch(key("welded"), BarSwitch::Look::Blue, textSection_);
    first->addWidget(bold_);
    first->addWidget(italic_);
    second->addWidget(caps_);
    second->addWidget(distort_);
    styleRow->addWidget(weld_, 0, Qt::AlignTop);
    styleRow->addStretch(1);
    EditBarText& text = parts_.text;
    // Font, height, bold and italic pass on whether a single text is selected, because without one
    // they change the text tool's defaults. Caps, distort and weld need no such flag: refresh()
    // disables them unless a single text is selected.
    font_->setOnPick([this](const std::string& family, const std::optional<std::string>& face) {
        parts_.text.pickFont(family, face, values_.singleText);
    });
    textHeight_->setCommit(
        [this](double v) { parts_.text.commitTextHeight(v, values_.singleText); });
    bold_->onToggle = [this](bool on) { parts_.text.setBold(on, values_.singleText); };
    italic_->onToggle = [this](bool on) { parts_.text.setItalic(on, values_.singleText); };
    caps_->onToggle = [&text](bool on) { text.setCaps(on); };
    distort_->onToggle = [&text](bool on) { text.setDistort(on); };
    weld_->onToggle = [&text](bool on) { text.setWeld(on); };
    return textSection_;
}

// Builds two small columns: the rotate and align menus, and the two laser buttons. The menu
// entries get no text here; they are listed in `menuTexts_` and refresh() words them.
QWidget* EditBarRow::buildTransformColumn() {
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    QVBoxLayout* menus = column(6, layout, Qt::AlignCenter);
    rotateMenu_ = iconButton(holder);
    // The menu opens on the press itself, and the style sheet removes Qt's arrow so that only the
    // icon is seen.
    rotateMenu_->setPopupMode(QToolButton::InstantPopup);
    rotateMenu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    alignMenu_ = iconButton(holder);
    alignMenu_->setPopupMode(QToolButton::InstantPopup);
    alignMenu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menus->addWidget(rotateMenu_);
    menus->addWidget(alignMenu_);
    // setMenu() does not take ownership, so the button is also given as the menu's parent to have
    // it deleted.
    rotateMenu_->setMenu(new QMenu(rotateMenu_));
    alignMenu_->setMenu(new QMenu(alignMenu_));
    // Built once: a status poll redraws the bar while a menu may be open.
    EditBarModel& model = parts_.model;
    // Adds an action with an empty text and records its wording. `menuTexts_` keeps the bare
    // pointers, so `zh`, `en` and `after` must be string literals or live as long as the row.
    auto add = [this](QMenu* menu, const char* zh, const char* en, std::function<void()> run,
                      const char* after = "") {
        QAction* action = menu->addAction(QString(), std::move(run));
        menuTexts_.push_back({action, zh, en, after});
    };
    QMenu* turns = rotateMenu_->menu();
    add(turns, "顺时针旋转 90°", "Rotate 90° Clockwise", [&model] { model.rotateQuarter(true); });
    add(turns, "逆时针旋转 90°", "Rotate 90° Counter-Clockwise",
        [&model] { model.rotateQuarter(false); });
    turns->addSeparator();
    add(turns, "水平翻转", "Flip Horizontal", [&model] { model.flipSelection(true); });
    add(turns, "垂直翻转", "Flip Vertical", [&model] { model.flipSelection(false); });
    QMenu* aligns = alignMenu_->menu();
    // `mode` is copied into a string of the callback's own, because the callback runs long after
    // this helper has returned.
    auto align = [&](const char* zh, const char* en, const char* mode, const char* after = "") {
        add(
            aligns, zh, en, [&model, m = std::string(mode)] { model.alignSelectionTo(m); }, after);
    };
    // The last argument is only appended to the shown text; no key is bound here.
    align("水平和垂直居中对齐", "Align Both Vertical and Horizontal Centers", "center",
          "  Alt+Home");
    align("左对齐", "Align Left", "left");
    align("水平居中", "Align Centers Horizontally", "hcenter");
    align("右对齐", "Align Right", "right");
    aligns->addSeparator();
    align("顶部对齐", "Align Top", "top");
    align("垂直居中", "Align Centers Vertically", "vcenter");
    align("底部对齐", "Align Bottom", "bottom");

    QVBoxLayout* laser = column(6, layout, Qt::AlignCenter);
    laserTo_ = iconButton(holder);
    toLaser_ = iconButton(holder);
    laser->addWidget(laserTo_);
    laser->addWidget(toLaser_);
    connect(laserTo_, &QToolButton::clicked, this, [this] {
        // `jog` may be null, and a click then does nothing. The other button needs no such check,
        // as it moves the selection and not the laser.
        if (parts_.jog != nullptr) {
            parts_.model.moveLaserToAnchor(values_.anchorMm, *parts_.jog);
        }
    });
    connect(toLaser_, &QToolButton::clicked, this,
            [this] { parts_.model.moveSelectionToLaser(values_.anchorMm); });
    return holder;
}

QWidget* EditBarRow::buildArrange() {
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const MacArrange::Item& item : MacArrange::menuItems()) {
        auto* button = new ArrangeIconButton(item.id, QSize(19, 24), holder);
        // The id is copied into the callback, since `item` ends with its turn of the loop.
        connect(button, &QAbstractButton::clicked, this,
                [this, id = item.id] { runArrangeAction(parts_.arrange, parts_.model.ws(), id); });
        // The buttons are kept in the order of menuItems(), which refresh() relies on to match
        // tooltips by index.
        arrangeButtons_.push_back(button);
        layout->addWidget(button);
    }
    arrangeHandle_ = new HandleButton(holder);
    layout->addSpacing(3);
    layout->addWidget(arrangeHandle_);
    // The options as the popover shows them, laid into the bar itself while the preview is on.
    inlineArrangePanel_ = new MacArrangeBar(parts_, holder);
    // The panel's constructor sets margins of 14 and a spacing of 10 for the popover; the bar has
    // less height, so they are tightened here.
    inlineArrangePanel_->layout()->setContentsMargins(8, 0, 0, 0);
    inlineArrangePanel_->layout()->setSpacing(2);
    // It starts hidden; refresh() shows it when `previewInline` asks for it.
    inlineArrangePanel_->setVisible(false);
    layout->addWidget(inlineArrangePanel_);
    arrangePanel_ = new MacArrangeBar(parts_);
    arrangePopover_ =
        new Popover(arrangePanel_, this, [this](bool shown) { parts_.arrange.setShowBar(shown); });
    connect(arrangeHandle_, &QAbstractButton::clicked, this,
            [this] { togglePopover(arrangePopover_, arrangeHandle_); });
    return holder;
}

// Opens the popover centred under its handle, or closes it when it is already open. The flags in
// the models are not set here but by the popover's show and hide events.
void EditBarRow::togglePopover(QWidget* popover, QWidget* anchor) {
    if (popover->isVisible()) {
        popover->hide();
        return;
    }
    // The size must be settled before the move, because the position depends on the popover's
    // width.
    popover->adjustSize();
    // The position is in screen coordinates, as a popup is a window of its own. For a handle 13
    // wide and 40 high and a popover 213 wide, the offset is 6 - 106 = -100 across and 44 down.
    popover->move(anchor->mapToGlobal(
        QPoint(anchor->width() / 2 - popover->width() / 2, anchor->height() + 4)));
    popover->show();
}

// Redraws the whole row from one snapshot. `values_` is taken first, and it serves both the code
// below and the callbacks until the next refresh, so what a commit works from is what the user
// saw.
void EditBarRow::refresh() {
    values_ = parts_.model.values();
    const EditBarValues& v = values_;
    MacWS& ws = parts_.model.ws();
    const QString unit = QString::fromLatin1(v.unit());
    x_->setLabel(key("xPos"));
    y_->setLabel(key("yPos"));
    w_->setLabel(key("width"));
    h_->setLabel(key("height"));
    lock_->setToolTip(key("lockAspect"));
    anchor_->setToolTip(key("anchor"));
    rotation_->setLabel(key("rotate"));
    textHeight_->setLabel(key("textHeight"));
    bold_->setText(key("bold"));
    italic_->setText(key("italic"));
    caps_->setText(key("caps"));
    distort_->setText(key("distort"));
    weld_->setText(key("welded"));
    distort_->setToolTip(pair("开启后拖动尺寸可自由拉伸文字；关闭则恢复原始比例",
                              "On: resizing stretches the text freely. Off: restores the normal "
                              "proportions"));
    weld_->setToolTip(
        pair("把重叠的字母合并为一个轮廓", "Merges overlapping letters into one outline"));
    if (textHandle_ != nullptr) {
        textHandle_->setToolTip(pair("文字间距、对齐和模式", "Text spacing, alignment and mode"));
    }
    for (NumField* field : {x_, y_, w_, h_}) {
        field->setSuffix(unit);
    }
    x_->setValue(v.shown(v.anchorMm.x));
    y_->setValue(v.shown(v.anchorMm.y));
    // The sign is applied for display only: a shown width of 20 with a `widthSign` of -1 reads
    // -20.
    w_->setValue(v.shown(v.bounds.width) * v.widthSign);
    h_->setValue(v.shown(v.bounds.height) * v.heightSign);
    wPercent_->setValue(100);
    hPercent_->setValue(100);
    anchor_->setValue(ws.anchor());
    // With several elements selected there is no single angle to show, so the field reads 0 yet
    // stays enabled and can still turn the selection.
    rotation_->setValue(v.single ? v.single->rotation : 0);
    rotation_->setEnabled(v.hasSelection);
    // An empty function takes the arrow step away while nothing is selected, so no rotation is
    // sent to the model.
    rotation_->setArrowStep(v.hasSelection ? std::function<void(double)>(
                                                 [this](double d) { parts_.model.rotateStep(d); })
                                           : nullptr);
    spin_->setEnabled(v.hasSelection);
    mm_->setChecked(!v.inch);
    inch_->setChecked(v.inch);

    // The text section edits the single text, or the text tool's defaults.
    const DesignElement* e = v.singleText ? &*v.single : nullptr;
    // `textActive` decides on the section as a whole, apart from whether a single text is
    // selected. When it is on without one, the controls show the workspace's text defaults.
    textSection_->setEnabled(v.textActive);
    fontLabel_->setText(key("font"));
    font_->setCurrent(e != nullptr ? e->fontFamily : ws.textFamily(),
                      e != nullptr ? e->fontFace : ws.textFace());
    textHeight_->setValue(e != nullptr ? e->fontSize : ws.textSize());
    bold_->setOn(e != nullptr ? e->bold : ws.textBold());
    italic_->setOn(e != nullptr ? e->italic : ws.textItalic());
    // Without a text capsShown() gets nullopt and settles the state itself, whereas distort and
    // weld simply show off.
    caps_->setOn(capsShown(e != nullptr ? std::optional<DesignElement>(*e) : std::nullopt));
    distort_->setOn(e != nullptr && e->distort.value_or(false));
    weld_->setOn(e != nullptr && e->weld.value_or(false));
    // These three act on an existing text only, so they stay disabled while the rest of the
    // section edits the defaults.
    for (BarSwitch* s : {caps_, distort_, weld_}) {
        s->setEnabled(e != nullptr);
    }
    if (layoutGroup_ != nullptr) {
        layoutGroup_->refresh(v);
    }
    if (popoverGroup_ != nullptr) {
        popoverGroup_->refresh(v);
    }

    rotateMenu_->setEnabled(v.hasSelection);
    alignMenu_->setEnabled(v.hasSelection);
    rotateMenu_->setToolTip(pair("旋转 / 翻转所选图形", "Rotate / flip the selection"));
    alignMenu_->setToolTip(pair("对齐所选图形", "Align the selection"));
    // Only the texts change; the actions and their callbacks stay, so an open menu is not torn
    // down under the user.
    for (const MenuText& item : menuTexts_) {
        item.action->setText(pair(item.zh, item.en) + QString::fromLatin1(item.after));
    }

    // Both directions need a selection and a connection. refreshIcons() works out the same
    // condition and must keep to it, or an icon would look dimmed on a button that is enabled.
    const bool laserUsable = v.hasSelection && v.connected;
    laserTo_->setEnabled(laserUsable);
    toLaser_->setEnabled(laserUsable);
    laserTo_->setToolTip(pair("把激光头移动到所选图形（按定位点）",
                              "Move the laser to the selection (at the anchor point)"));
    toLaser_->setToolTip(pair("把所选图形移动到激光头位置（按定位点）",
                              "Move the selection to the laser position (at the anchor point)"));

    const std::vector<MacArrange::Item> items = MacArrange::menuItems();
    // The second bound guards the index into a list fetched anew, should it ever be shorter than
    // the row of buttons.
    for (std::size_t i = 0; i < arrangeButtons_.size() && i < items.size(); ++i) {
        arrangeButtons_[i]->setEnabled(v.hasSelection);
        arrangeButtons_[i]->setToolTip(qs(items[i].title + " — " + items[i].detail));
    }
    arrangeHandle_->setToolTip(pair("移到边缘 / 排列…", "Move to Edge / Arrange…"));
    arrangePanel_->refresh();
    // Equal values mean a mismatch: hidden while the preview is on, or shown while it is off.
    // isHidden() gives the panel's own state; isVisible() would also be false while the bar around
    // it is not on screen.
    if (inlineArrangePanel_->isHidden() == parts_.arrange.previewInline()) {
        inlineArrangePanel_->setVisible(parts_.arrange.previewInline());
        // The bar sizes and picks its rows right after this, not a turn later.
        inlineArrangePanel_->parentWidget()->updateGeometry();
    }
    // This runs even while the panel is hidden, so it is up to date at the moment it appears.
    inlineArrangePanel_->refresh();
    refreshIcons();
}

// Redraws the icons from the stored `values_` without asking the model again, so it can also run
// on a theme change alone. The lock keeps full ink in both states, as its button is usable without
// a selection.
void EditBarRow::refreshIcons() {
    const EditBarValues& v = values_;
    const bool laserUsable = v.hasSelection && v.connected;
    lock_->setIcon(
        barIcon(*this, parts_.model.ws().lockAspect() ? "lock.fill" : "lock.open.fill", true));
    rotateMenu_->setIcon(barIcon(*this, "rotate.right", v.hasSelection));
    alignMenu_->setIcon(barIcon(*this, "align.horizontal.center", v.hasSelection));
    laserTo_->setIcon(barIcon(*this, "scope", laserUsable));
    toLaser_->setIcon(barIcon(*this, "arrow.down.right.and.arrow.up.left", laserUsable));
}

void EditBarRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icons are pictures in the theme's ink: a theme switch reaches this row after the
    // store's change has redrawn them in the old one.
    if (event->type() == QEvent::PaletteChange && toLaser_ != nullptr) {
        // `toLaser_` is the last created of the buttons that refreshIcons() uses, so once it is
        // set the others exist too. A palette change during construction, before that point, is
        // skipped, and the constructor's own refresh() draws the icons.
        refreshIcons();
    }
}

}  // namespace pelkor
