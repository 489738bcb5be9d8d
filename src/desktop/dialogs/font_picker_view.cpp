// font_picker_view.cpp - The family button, its popup of families and the face menu.
#include "desktop/dialogs/font_picker_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/house/house_style.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "geometry/text/make_font.h"
#include "i18n/mac_i18n.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

// Lets the user choose a font family from a searchable popup and a face from a menu, with both
// views working on the one FontPickerModel that MacFontPicker owns. The popup hands a picked name
// to the model, and the model's callback passes choices on to the host's onPick_. The buttons
// change in setCurrent(), which brings the model up to date first and then reads the texts, font
// and faces back from it. A popup exists for one opening: hiding it runs a callback that clears
// the picker's pointer, and the popup then deletes itself.
constexpr int kNameRole = Qt::UserRole + 1;  // the family or built-in name a row picks
// A bool taken from the model when the row is built, so a mark is as fresh as the last fill().
constexpr int kCheckRole = Qt::UserRole + 2;
constexpr double kCompactTextWidth = 97.21739130434781;
constexpr double kTextWidth = 150;

QFont familyFont(const QString& family, int pixelSize) {
    // Starting from the application font keeps its weight and other traits; just the family and
    // the size are replaced.
    QFont font = QApplication::font();
    font.setFamilies({family});
    font.setPixelSize(pixelSize);
    return font;
}

// A built-in design in the fonts that stand for it.
QFont designFont(std::string_view design, int pixelSize) {
    QStringList families;
    // Order matters here: Qt prefers the earlier families and turns to the later ones as
    // substitutes.
    for (const std::string& family : Gcode::designFamilies(design)) {
        families << qs(family);
    }
    QFont font = QApplication::font();
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    return font;
}

// Rows as plain text with a check mark at the far end of the current one.
class RowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text area shrinks before the base class paints, so a long name is elided short of
        // the mark. In a current row 300 px wide starting at 0, right() is 299, the text ends at
        // 275 and the mark's box covers 277 to 292.
        opt.rect = option.rect.adjusted(6, 0, index.data(kCheckRole).toBool() ? -24 : -6, 0);
        QStyledItemDelegate::paint(painter, opt, index);
        if (index.data(kCheckRole).toBool()) {
            // The view paints its rows with the same painter, so the mark's font and pen must not
            // leak into the next row.
            painter->save();
            painter->setFont(houseFont(12));
            painter->setPen(option.palette.color(QPalette::Text));
            const QRect mark(option.rect.right() - 22, option.rect.top(), 16, option.rect.height());
            painter->drawText(mark, Qt::AlignCenter, QStringLiteral("\u2713"));
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base hint follows the row's own font, so heights differ between families. A size
        // hint set on the item replaces that measurement, but the 8 px are added to it as well.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(size.height() + 8);
        return size;
    }
};

// The family button: the shown name in a fixed width and the up-down chevron, over a grey
// rounded outline.
class FamilyButton : public QAbstractButton {
  public:
    FamilyButton(double textWidth, QWidget* parent)
        : QAbstractButton(parent), textWidth_(textWidth) {
        setCursor(Qt::PointingHandCursor);
    }

    void setShown(const QString& text, const QFont& font) {
        shown_ = text;
        shownFont_ = font;
        // The height comes from the shown font, so the layout has to ask for the hint again; the
        // width never depends on the name.
        updateGeometry();
        update();
    }
    const QString& shown() const { return shown_; }

    QSize sizeHint() const override {
        const int h = QFontMetrics(shownFont_).height() + 6;
        // Left margin 6, text, gap 4, chevrons 8 and right margin 6: a text width of 150 gives
        // 174, and the compact width is rounded up to 98 and gives 122.
        return {static_cast<int>(std::ceil(textWidth_)) + 6 + 4 + 8 + 6, h};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the outline on the edge pixels; drawn on the bare
        // rectangle, half of a one-pixel line would fall outside the widget.
        strokeRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, houseGrey(0.45));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(shownFont_);
        const QFontMetrics metrics(shownFont_);
        const QRectF text(6, 0, textWidth_, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(shown_, Qt::ElideRight, static_cast<int>(textWidth_)));
        // Two small chevrons, one up and one down.
        const double x = 6 + textWidth_ + 4 + 4;
        // With a text width of 150, x is 164, so the arms run from 161 to 167 inside the 8 px kept
        // for them. The lower chevron mirrors the upper one about this middle line.
        const double y = height() / 2.0;
        QPen pen(palette().color(QPalette::WindowText), 1.2, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{{x - 3, y - 2}, {x, y - 5}, {x + 3, y - 2}});
        painter.drawPolyline(QPolygonF{{x - 3, y + 2}, {x, y + 5}, {x + 3, y + 2}});
    }

  private:
    double textWidth_;
    QString shown_;
    QFont shownFont_;
};

// The face menu's button: the text-format mark in compact form (accent while a face is set),
// else the current style's name.
class FaceButton : public QAbstractButton {
  public:
    FaceButton(bool compact, QWidget* parent) : QAbstractButton(parent), compact_(compact) {
        setFixedWidth(compact ? 22 : 104);
        setCursor(Qt::PointingHandCursor);
    }

    void setShown(const QString& label, bool faceSet) {
        label_ = label;
        faceSet_ = faceSet;
        update();
    }

    // The constructor has already fixed the width, so width() is 22 or 104 here and the hint
    // agrees with it.
    QSize sizeHint() const override { return {width(), 22}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (compact_) {
            painter.setFont(houseFont(12, true));
            painter.setPen(faceSet_ ? toQColor(Palette::accent)
                                    : palette().color(QPalette::WindowText));
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Aa"));
            return;
        }
        painter.setFont(houseFont(14));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, 0, 90, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(label_, Qt::ElideRight, 90));
    }

  private:
    bool compact_;
    QString label_;
    bool faceSet_ = false;
};

}  // namespace

FontPickerPopup::FontPickerPopup(FontPickerModel& model, std::function<void()> closed,
                                 QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model), closed_(std::move(closed)) {
    // The popup frees itself after closing, so whoever holds a pointer to it must drop that
    // pointer when `closed` is called.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    search_ = new QLineEdit(this);
    search_->setFont(houseFont(14));
    search_->setPlaceholderText(qs(macText("搜索字体", "Search fonts")));
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    rows_ = new QListWidget(this);
    // A view does not take ownership of its delegate; the parent given here is what frees it.
    rows_->setItemDelegate(new RowDelegate(rows_));
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rows_->setUniformItemSizes(false);
    column->addWidget(rows_, 1);
    count_ = new QLabel(this);
    count_->setFont(houseFont(11));
    count_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(count_);

    // textEdited reports the user's edits and stays silent when code calls setText(), so a
    // programmatic change of the field does not filter the rows.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.setQuery(text.toStdString());
        fill();
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // When pickFirst() returns false the popup stays open with the query still in the field.
        if (model_.pickFirst()) {
            close();
        }
    });
    connect(rows_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString name = item->data(kNameRole).toString();
        // The divider carries no name, so a click on it neither picks nor closes.
        if (!name.isEmpty()) {
            model_.pick(name.toStdString());
            close();
        }
    });
    // The rows must exist before the current one can be looked up. A family that is not listed
    // gives null, and the list then stays at the top.
    fill();
    if (QListWidgetItem* current = row(qs(model_.family()))) {
        rows_->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    }
    search_->setFocus();
}

// Rebuilds the list from nothing for the model's present query. clear() deletes the items, so a
// pointer obtained from row() is invalid after the next fill.
void FontPickerPopup::fill() {
    rows_->clear();
    const FontList list = model_.list();
    const auto add = [this](const QString& text, const QString& name, const QFont& font) {
        // Passing the list as parent appends the item and gives the list ownership, so the order
        // of the calls is the order of the rows.
        auto* item = new QListWidgetItem(text, rows_);
        item->setData(kNameRole, name);
        item->setData(kCheckRole, model_.isCurrent(name.toStdString()));
        item->setFont(font);
    };
    // Built-in designs come first and are labelled with their shown text, while their name is what
    // gets picked and compared with the current family.
    if (list.builtIns) {
        for (const BuiltInFont& font : builtInFonts()) {
            add(qs(std::string(font.shown)), qs(std::string(font.name)),
                designFont(font.name, kRowFontSize));
        }
        auto* divider = new QListWidgetItem(rows_);
        divider->setFlags(Qt::NoItemFlags);
        // RowDelegate adds 8 to this hint too, so the divider row ends up 17 px high.
        divider->setSizeHint(QSize(0, 9));
        auto* line = new QFrame(rows_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        rows_->setItemWidget(divider, line);
    }
    for (const std::string& family : list.families) {
        add(qs(family), qs(family), familyFont(qs(family), kRowFontSize));
    }
    count_->setText(qs(model_.countText()));
}

// Returns the first match regardless of case, so a built-in name wins over an installed family of
// the same name.
QListWidgetItem* FontPickerPopup::row(const QString& name) const {
    for (int i = 0; i < rows_->count(); ++i) {
        QListWidgetItem* item = rows_->item(i);
        if (item->data(kNameRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return nullptr;
}

// Reports on hiding because deletion after close() is deferred: the owner forgets the popup while
// it is still a valid object, whether a pick or a click outside closed it.
void FontPickerPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (closed_) {
        closed_();
    }
}

MacFontPicker::MacFontPicker(bool compact, QWidget* parent)
    : QWidget(parent),
      compact_(compact),
      model_([this](const std::string& family, const std::optional<std::string>& face) {
          // The host sets onPick_ after construction, so a choice made before that is dropped.
          if (onPick_) {
              onPick_(family, face);
          }
      }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    family_ = new FamilyButton(compact ? kCompactTextWidth : kTextWidth, this);
    row->addWidget(family_, 0, Qt::AlignVCenter);
    face_ = new FaceButton(compact, this);
    faceMenu_ = new QMenu(this);
    face_->setToolTip(qs(macText("字重/样式", "Style")));
    row->addWidget(face_, 0, Qt::AlignVCenter);
    connect(family_, &QAbstractButton::clicked, this, [this] {
        // close() leads to hideEvent(), whose callback clears popup_, so a later click builds a
        // new popup.
        if (popup_ != nullptr) {
            popup_->close();
        } else {
            openPopup();
        }
    });
    connect(face_, &QAbstractButton::clicked, this,
            [this] { faceMenu_->popup(face_->mapToGlobal(QPoint(0, face_->height()))); });
    // Gives both buttons their content before the host names a font. shownLanguage_ is still
    // empty, so this call gets past the early return in setCurrent().
    setCurrent("sans", std::nullopt);
}

MacFontPicker::~MacFontPicker() {
    if (popup_ != nullptr) {
        // Detached first, so that hiding during deletion cannot call back into a picker being
        // destroyed. The popup is deleted here because it refers to model_, which would already be
        // gone when QWidget's destructor frees the children.
        popup_->detach();
        delete popup_;
    }
}

void MacFontPicker::setCurrent(const std::string& family, const std::optional<std::string>& face) {
    // The bar refreshes on every workspace change: fontconfig is asked again only for another
    // font or language.
    std::string language = macText("默认", "Default");
    // The translated word serves as the language's mark: after a switch from English to Chinese
    // "Default" becomes "默认", and the same font and face are shown again with new texts.
    if (language == shownLanguage_ && family == model_.family() && face == model_.face()) {
        return;
    }
    shownLanguage_ = std::move(language);
    // Must come before the reads below, since the button text, the help, the preview choice and
    // the faces all come from the model's current font.
    model_.setCurrent(family, face);
    const int size = compact_ ? 13 : 14;
    const QFont font = model_.previewsFamily() ? familyFont(qs(family), size) : houseFont(size);
    static_cast<FamilyButton*>(family_)->setShown(qs(model_.buttonText()), font);
    family_->setToolTip(qs(model_.buttonHelp()));
    refreshFaces();
}

void MacFontPicker::refreshFaces() {
    faceMenu_->clear();
    const std::vector<FaceMenuItem> items = model_.faceItems();
    // A family without face items has nothing to choose from, so the button disappears instead of
    // opening an empty menu.
    face_->setVisible(!items.empty());
    for (const FaceMenuItem& item : items) {
        QAction* action = faceMenu_->addAction(qs(item.label));
        // Just the checked entry is made checkable, so choosing another one toggles nothing by
        // itself; the mark moves when the menu is rebuilt.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        connect(action, &QAction::triggered, this,
                [this, face = item.face] { model_.pickFace(face); });
    }
    static_cast<FaceButton*>(face_)->setShown(qs(model_.faceLabel()), model_.face().has_value());
}

void MacFontPicker::openPopup() {
    // Expects popup_ to be null, which the button's click handler checks. The model is told first
    // because the popup's constructor already fills its rows from it.
    model_.setOpen(true);
    popup_ = new FontPickerPopup(
        model_,
        [this] {
            model_.setOpen(false);
            popup_ = nullptr;
        },
        this);
    // A popup is a window of its own, so it is placed in global coordinates, 2 px under the
    // button.
    const QPoint below = family_->mapToGlobal(QPoint(0, family_->height() + 2));
    popup_->move(below);
    popup_->show();
}

}  // namespace pelkor
