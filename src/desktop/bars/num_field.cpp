// num_field.cpp - The workspace's number field: a label, the value as text, and a unit.
#include "desktop/bars/num_field.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "desktop/house/house_style.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

constexpr int kCompactHeight = 21;
// The compact box is wider than the nominal width by the inner padding it adds.
constexpr double kCompactWidthFactor = 26.0 / 23.0;

// The compact field's box: the system background and an outline that shows focus.
class FieldBox : public QWidget {
  public:
    FieldBox(QWidget* parent, QLineEdit* field) : QWidget(parent), field_(field) {
        field_->setParent(this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = systemBackground(palette());
        fill.setAlphaF(isEnabled() ? 1.0f : 0.5f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 4, 4);
        const bool focused = field_->hasFocus();
        const QColor line =
            focused ? toQColor(Palette::accent) : QColor::fromRgbF(0.7f, 0.7f, 0.7f);
        painter.setPen(QPen(line, focused ? 1.5 : 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
    }

  private:
    QLineEdit* field_;
};

QFont fieldFont(bool compact) {
    return houseFont(compact ? 13 : 14);
}

QFont digitsFont(bool compact) {
    QFont font = fieldFont(compact);
    font.setStyleHint(QFont::TypeWriter);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    return font;
}

// The width a line edit needs to show `text` whole without scrolling: the text, the cursor, the
// edit's own margins and its frame, measured with the font in use.
int lineEditWidthFor(const QLineEdit& edit, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    constexpr int kEditMargins = 2 * 2;  // the edit's horizontal margin on each side
    constexpr int kCursor = 1;
    const QMargins textMargins = edit.textMargins();
    const int content = edit.fontMetrics().horizontalAdvance(text) + kCursor + kEditMargins +
                        textMargins.left() + textMargins.right();
    return edit.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option,
                           QSize(content, edit.fontMetrics().height()), &edit)
        .width();
}

}  // namespace

NumField::NumField(const QString& label, NumFieldLook look, MacWS* ws, QWidget* parent)
    : QWidget(parent), model_(look.digits), label_(new QLabel(label, this)), field_(new QLineEdit) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    label_->setFont(fieldFont(look.compact));
    label_->setVisible(!label.isEmpty());
    row->addWidget(label_);

    field_->setFont(digitsFont(look.compact));
    // The nominal width, or more where the font in use needs it for the widest value.
    const QString widest = QString::fromStdString(model_.widestText());
    // Only a click gives a field the keyboard: a window that opens must not take the
    // workspace's shortcuts away.
    field_->setFocusPolicy(Qt::ClickFocus);
    if (look.compact) {
        box_ = new FieldBox(this, field_);
        auto* inner = new QHBoxLayout(box_);
        inner->setContentsMargins(3, 0, 3, 0);
        field_->setFrame(false);
        // Transparent by its palette, not a style sheet: a style sheet would fix the field's
        // colours at the theme it was first shown in.
        QPalette clear = field_->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        field_->setPalette(clear);
        inner->addWidget(field_);
        const int needed = lineEditWidthFor(*field_, widest);
        const int innerMargins = 3 + 3;
        box_->setFixedSize(std::max(static_cast<int>(std::lround(look.width * kCompactWidthFactor)),
                                    needed + innerMargins),
                           kCompactHeight);
    } else {
        box_ = field_;
        field_->setParent(this);
        field_->setFixedWidth(
            std::max(static_cast<int>(std::lround(look.width)), lineEditWidthFor(*field_, widest)));
    }
    row->addWidget(box_);
    if (look.suffix) {
        suffix_ = new QLabel(*look.suffix, this);
        suffix_->setFont(fieldFont(look.compact));
        row->addWidget(suffix_);
    }

    if (ws != nullptr) {
        model_.onFocus = [ws](bool focused) { ws->setFieldFocused(focused); };
    }
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setText(text.toStdString()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { model_.submit(); });
    showModelText();
}

void NumField::setValue(double value) {
    model_.setValue(value);
    showModelText();
}

void NumField::setLabel(const QString& label) {
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
}

void NumField::setSuffix(const QString& suffix) {
    if (suffix_ != nullptr) {
        suffix_->setText(suffix);
    }
}

void NumField::showModelText() {
    const QString text = QString::fromStdString(model_.text());
    if (field_->text() != text) {
        field_->setText(text);
    }
}

bool NumField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            model_.setFocused(true);
            box_->update();
            break;
        case QEvent::FocusOut:
            // A context menu of the field keeps what is being typed.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                model_.setFocused(false);
                showModelText();
            }
            box_->update();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) {
                break;
            }
            const StepKeys keys{.alt = (key->modifiers() & Qt::AltModifier) != 0,
                                .shift = (key->modifiers() & Qt::ShiftModifier) != 0};
            if (model_.arrowKey(key->key() == Qt::Key_Up ? 1 : -1, keys)) {
                showModelText();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pelkor
