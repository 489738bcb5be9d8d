// lb_num.cpp - The house number field: a label, the value with its unit, and two arrow buttons.
#include "desktop/house/lb_num.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "desktop/house/house_style.h"
#include "desktop/house/house_text.h"

namespace pelkor {

namespace {

// Shows an editable number with two arrow buttons and an optional label, while LBNumModel holds
// the text and the value. Typing, Return, arrow clicks, focus and enabled changes are passed to
// the model. Return, an arrow click, losing the focus and setValue then end in showModelText,
// which copies the model's text back to the field; typing does not, so half-typed input is left
// alone. Values the model writes reach the owner through onValue.
constexpr int kFieldHeight = 22;

// The field's box: the system background when enabled, a faint shade when not, and the outline.
class NumBox : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The outline takes the outermost 1 pt, so the fill covers only what lies inside it.
        painter.fillRect(rect().adjusted(1, 1, -1, -1), isEnabled()
                                                            ? systemBackground(palette())
                                                            : primaryColour(palette(), 0.05));
        strokeRounded(painter, QRectF(rect()), 3, houseGrey(0.55));
    }
};

class ArrowButton : public QAbstractButton {
  public:
    ArrowButton(bool up, QWidget* parent) : QAbstractButton(parent), up_(up) {
        setFixedSize(14, 11);
        // Clicking an arrow leaves the focus in the field, so step runs without a focus-out coming
        // first.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = isEnabled() ? primaryColour(palette(), 0.7)
                                    : palette().color(QPalette::PlaceholderText);
        if (!isEnabled()) {
            colour.setAlphaF(colour.alphaF() * 0.4f);
        }
        const QPointF centre = QRectF(rect()).center();
        const double half = 3;
        QPolygonF triangle;
        // y grows downwards, so a negative tip points up: 3 / 1.4 is about 2.1, which puts the up
        // arrow's point 2.1 above the centre and its base 2.1 below.
        const double tip = up_ ? -half / 1.4 : half / 1.4;
        triangle << QPointF(centre.x() - half, centre.y() - tip)
                 << QPointF(centre.x() + half, centre.y() - tip)
                 << QPointF(centre.x(), centre.y() + tip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(triangle);
    }

  private:
    bool up_;
};

}  // namespace

LBNum::LBNum(std::optional<QString> label, LBNumFormat format, double value, int width,
             Qt::Alignment align, QWidget* parent)
    : QWidget(parent),
      model_(std::move(format), value),
      field_(new QLineEdit),
      up_(new ArrowButton(true, this)),
      down_(new ArrowButton(false, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Without a label, label() stays null.
    if (label) {
        label_ = new HouseText(*label, this);
        row->addWidget(label_);
    }
    auto* box = new NumBox(this);
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // The field was made before its box existed; from here on the box owns it.
    field_->setParent(box);
    field_->setFrame(false);
    QFont digits = houseFont(13);
    digits.setStyleHint(QFont::TypeWriter);
    // Families are tried in order; a monospaced one keeps the digits from shifting as the value
    // steps.
    digits.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    field_->setFont(digits);
    field_->setAlignment(align | Qt::AlignVCenter);
    field_->setFixedSize(width, kFieldHeight);
    field_->setTextMargins(5, 0, 5, 0);
    // Lets NumBox's fill, which depends on the enabled state, show through.
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    field_->installEventFilter(this);
    inner->addWidget(field_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    inner->addLayout(arrows);
    row->addWidget(box);
    row->addStretch(1);

    // onValue is read at each call because the owner can only assign it after construction.
    model_.onValue = [this](double v) {
        if (onValue) {
            onValue(v);
        }
    };
    // textEdited is sent for the user's edits but not for setText, so showModelText does not feed
    // its text back into the model.
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setText(text.toStdString()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        model_.commitText();
        showModelText();
    });
    connect(up_, &QAbstractButton::clicked, this, [this] {
        model_.step(+1);
        showModelText();
    });
    connect(down_, &QAbstractButton::clicked, this, [this] {
        model_.step(-1);
        showModelText();
    });
    showModelText();
}

void LBNum::setValue(double value) {
    model_.setValue(value);
    showModelText();
}

void LBNum::showModelText() {
    const QString text = QString::fromStdString(model_.text());
    // setText moves the cursor to the end and drops the selection and undo history, so an
    // unchanged text is not set again.
    if (field_->text() != text) {
        field_->setText(text);
    }
}

bool LBNum::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::FocusIn) {
        // A popup, such as the field's context menu, takes the focus only for a while, so the
        // focus-out it causes is ignored and the edit goes on.
        model_.setFocused(true);
    } else if (watched == field_ && event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        model_.setFocused(false);
        showModelText();
    }
    return QWidget::eventFilter(watched, event);
}

void LBNum::changeEvent(QEvent* event) {
    // Qt also sends this when a parent is enabled or disabled, so the model follows the effective
    // state.
    if (event->type() == QEvent::EnabledChange) {
        model_.setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

}  // namespace pelkor
