// dlg_row_views.cpp - The tool dialogs' rows: a number with a stepper, a slider with its value,
// a segmented choice, a labelled switch, and Cancel/OK.
#include "desktop/tools/dlg_row_views.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "desktop/bars/bar_widgets.h"
#include "desktop/house/house_style.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// Builds the rows that tool dialogs are put together from. The number and slider rows keep no
// value of their own: they read and write the owner's through a DlgBinding, so refresh() has to be
// called after the owner changes it. User input goes the other way, into the binding first and
// then to onChange, so a handler already finds the new value there. Segments, switches and buttons
// hold just what is shown and report clicks through callbacks. Slider positions run from 0 to this
// number whatever the value range is.
constexpr int kSliderSteps = 1000;

// Read anew on each call; formatting and parsing both use it, so a shown number can be read back.
std::string decimalPoint() {
    return QLocale().decimalPoint().toStdString();
}

QHBoxLayout* rowLayout(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

QLabel* leadingLabel(const QString& text, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QFont monospacedDigits(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font sized in pixels reports a point size of -1; the fixed font then keeps its own size.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : font.pointSizeF());
    return font;
}

// Return in the number field belongs to the field: it clamps and does not reach the dialog's
// default button.
class ReturnField : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    std::function<void()> onReturn;
    std::function<void()> onFocusOut;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (onReturn) {
                onReturn();
            }
            // An accepted key does not travel on to the dialog, where Return would press the
            // default button.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (onFocusOut) {
            onFocusOut();
        }
    }
};

}  // namespace

DlgNum::DlgNum(Format format, DlgBinding value, Executor& executor, QWidget* parent)
    : QWidget(parent), format_(std::move(format)), value_(std::move(value)) {
    QHBoxLayout* row = rowLayout(this);
    row->addWidget(leadingLabel(format_.label, 170, this));
    auto* field = new ReturnField(this);
    field_ = field;
    field_->setFixedWidth(100);
    field_->setFont(monospacedDigits(font()));
    row->addWidget(field_);
    stepper_ = new MacNumSpin(executor, format_.step, this);
    row->addWidget(stepper_);
    if (!format_.suffix.isEmpty()) {
        auto* suffix = new QLabel(format_.suffix, this);
        suffix->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(suffix);
    }
    row->addStretch(1);

    // textEdited fires for user edits but not for setText, so refresh() never writes the value
    // back.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
    field->onReturn = [this] { returned(); };
    // By the time focus is lost the guard in refresh() no longer holds, so unfinished text gives
    // way to the owner's value.
    field->onFocusOut = [this] { refresh(); };
    stepper_->setOnStep([this](double delta) { stepped(delta); });
    refresh();
}

void DlgNum::refresh() {
    // Setting the text now would replace a half-typed number and move the cursor. setText clears
    // the modified flag, so it is set only after the user has edited.
    if (field_->hasFocus() && field_->isModified()) {
        return;
    }
    field_->setText(qs(dlgNumText(value_.get(), format_.digits, decimalPoint())));
}

void DlgNum::typed(const QString& text) {
    // Text that does not parse leaves the owner's value as it was. A parsed number is not clamped,
    // since the first digits of a valid number may lie below the range.
    if (const std::optional<double> v = dlgNumParse(text.toStdString(), decimalPoint())) {
        value_.set(*v);
        changed();
    }
}

void DlgNum::returned() {
    // Takes the text first, then clamps: with a range of 25 to 1000, typing 5 and Return writes 5
    // and then 25. onChange may therefore run twice, once from typed() and once at the end.
    typed(field_->text());
    value_.set(dlgClamp(value_.get(), format_.range));
    // The field still has the focus here, so without this refresh() would skip it and the clamped
    // number would not show.
    field_->setModified(false);
    refresh();
    changed();
}

void DlgNum::stepped(double delta) {
    // Only the sign of delta counts; the size of the step comes from the format.
    value_.set(dlgStep(value_.get(), format_.step, delta < 0 ? -1 : 1, format_.range));
    field_->setModified(false);
    refresh();
    changed();
}

void DlgNum::changed() {
    if (onChange) {
        onChange();
    }
}

DlgSlider::DlgSlider(QString label, DlgRange range, int digits, DlgBinding value, QWidget* parent)
    : QWidget(parent), range_(range), digits_(digits), value_(std::move(value)) {
    QHBoxLayout* row = rowLayout(this);
    QLabel* caption = leadingLabel(label, 130, this);
    // A longer caption widens rather than being cut off.
    caption->setMinimumWidth(std::max(130, caption->sizeHint().width()));
    // leadingLabel fixed both the least and the greatest width, so the upper limit has to be
    // lifted as well.
    caption->setMaximumWidth(QWIDGETSIZE_MAX);
    row->addWidget(caption);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, kSliderSteps);
    row->addWidget(slider_, 1);
    shown_ = new QLabel(this);
    shown_->setFixedWidth(52);
    shown_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    shown_->setFont(monospacedDigits(font()));
    row->addWidget(shown_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const double span = range_.hi - range_.lo;
        const double v = range_.lo + span * position / kSliderSteps;
        // Less than half a step from the stored value means the handle already stands for it, and
        // writing would only round it. In 0.2 to 3.0 the value 1.0 sits at position 286, which
        // reads back as 1.0008; the difference is below half a step (0.0014), so 1.0 stays.
        if (std::abs(v - value_.get()) * kSliderSteps < std::abs(span) * 0.5) {
            return;  // the position the value itself set
        }
        value_.set(v);
        // Reads the value back instead of showing v, because the setter may round: a setter that
        // drops fractions turns 128.01 into 128.
        shown_->setText(qs(dlgSliderText(value_.get(), digits_)));
        if (onChange) {
            onChange();
        }
    });
    refresh();
}

void DlgSlider::refresh() {
    const double span = range_.hi - range_.lo;
    // Only the handle is clamped. The owner's value stays untouched, and the label shows it even
    // when it lies outside the range.
    const double v = dlgClamp(value_.get(), range_);
    const int position =
        span > 0 ? static_cast<int>(std::lround((v - range_.lo) / span * kSliderSteps)) : 0;
    // Keeps setValue from running the valueChanged handler, which could write to the owner and
    // call onChange.
    const QSignalBlocker block(slider_);
    slider_->setValue(position);
    shown_->setText(qs(dlgSliderText(value_.get(), digits_)));
}

DlgSegments::DlgSegments(const QStringList& titles, int selected, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], this);
        b->setCheckable(true);
        b->setAutoDefault(false);
        // A click does not take the keyboard focus, so a number field being typed in keeps it.
        b->setFocusPolicy(Qt::TabFocus);
        // The chosen segment in the accent colour, so that it stands out in both themes.
        connect(b, &QPushButton::toggled, b, [b](bool on) {
            // Starts from the parent's palette each time, so a segment switched off loses the
            // accent colours.
            QPalette p = b->parentWidget()->palette();
            if (on) {
                p.setColor(QPalette::Button, p.color(QPalette::Highlight));
                p.setColor(QPalette::ButtonText, p.color(QPalette::HighlightedText));
            }
            b->setPalette(p);
        });
        group_->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    // Comes after the toggled connections, so the first selection gets its colours. idClicked
    // reports clicks, not setChecked, so this calls no onPick.
    setSelected(selected);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (onPick) {
            onPick(id);
        }
    });
}

void DlgSegments::setSelected(int index) {
    // An index without a button leaves the selection as it is.
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
    }
}

int DlgSegments::selected() const {
    // This is -1 while no segment is checked.
    return group_->checkedId();
}

QPushButton* DlgSegments::button(int index) const {
    // The cast holds because the constructor adds only QPushButtons to the group; an unknown index
    // gives null.
    return static_cast<QPushButton*>(group_->button(index));
}

DlgSwitch::DlgSwitch(const QString& label, bool on, double fontScale, QWidget* parent)
    : QWidget(parent), switch_(new LinuxSwitch(fontScale, this)) {
    QHBoxLayout* row = rowLayout(this);
    row->addWidget(new QLabel(label, this));
    row->addWidget(switch_);
    row->addStretch(1);
    // Set before onToggle is connected, so the starting state is not reported as a user's change.
    switch_->setOn(on);
    switch_->onToggle = [this](bool value) {
        if (onToggle) {
            onToggle(value);
        }
    };
}

void DlgSwitch::setOn(bool on) {
    switch_->setOn(on);
}

DlgButtons::DlgButtons(const QString& cancelTitle, const QString& okTitle, std::function<void()> ok,
                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    cancel_ = new QPushButton(cancelTitle, this);
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(okTitle, this);
    ok_->setDefault(true);
    row->addWidget(cancel_);
    row->addWidget(ok_);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel) {
            onCancel();
        }
    });
    // `ok` is called without a check, so it must not be empty; onCancel may be left unset or
    // assigned later.
    connect(ok_, &QPushButton::clicked, this, [ok = std::move(ok)] { ok(); });
}

QPushButton* DlgButtons::addExtra(const QString& title, std::function<void()> action) {
    auto* extra = new QPushButton(title, this);
    extra->setAutoDefault(false);
    // Position 0 lies before the stretch, which keeps the button at the leading edge; a second
    // extra would go in front of the first.
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, extra);
    connect(extra, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return extra;
}

QWidget* dlgLabelledRow(const QString& label, int labelWidth, QWidget* control, QWidget* parent) {
    auto* line = new QWidget(parent);
    QHBoxLayout* row = rowLayout(line);
    row->addWidget(leadingLabel(label, labelWidth, line));
    // The line becomes the control's parent and so its owner; the caller still has to place the
    // line in a layout.
    control->setParent(line);
    row->addWidget(control, 1);
    return line;
}

QLabel* dlgTitle(const QString& text, double fontScale, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    // The size is rounded to a whole number: a scale of 1.25 gives 20.
    QFont font = houseFont(static_cast<int>(std::lround(16 * fontScale)), true);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

QLabel* dlgNote(const QString& text, double fontScale, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setFont(houseFont(static_cast<int>(std::lround(13 * fontScale))));
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setWordWrap(true);
    return note;
}

}  // namespace pelkor
