// pos_manager_view.cpp - The saved-positions manager window.
#include "desktop/machine/pos_manager_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextOption>
#include <QVBoxLayout>

#include "desktop/bars/styled_icon.h"
#include "desktop/house/house_style.h"
#include "desktop/house/lb_footer.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/model/machine/pos_manager.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Builds the dialog for editing saved positions and keeps its widgets in step with a
// PosManagerModel. Input takes one path: a widget's signal or callback calls a model method, then
// refresh() reads the model back into the list, the edit box and the Delete button. A change made
// to the model from elsewhere therefore shows only after a call to refresh(). The constructor has
// to run both builders before its own refresh(), which uses the pointers they set.
constexpr int kNameColumn = 150;
constexpr int kFieldWidth = 148;

// A row of the list: the name in its column, the position after it; clicking selects.
class PosRow : public QAbstractButton {
  public:
    // The row copies its texts and selected flag and keeps no link to the model, so refresh()
    // replaces rows instead of updating them.
    PosRow(const PosManagerRow& row, QWidget* parent)
        : QAbstractButton(parent), name_(qs(row.name)), position_(qs(row.position)) {
        setObjectName(QStringLiteral("posRow"));
        setFont(houseFont(13));
        selected_ = row.selected;
        setMinimumHeight(24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {kNameColumn + 160, 24}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (selected_) {
            painter.fillRect(rect(), primaryColour(palette(), 0.08));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect inner = rect().adjusted(8, 0, -8, 0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a row 310 wide, inner runs from 8 to 301: the name takes 8 to 157, and the position
        // starts at 166 with 294 - 150 - 8 = 136 pixels.
        QRect name(inner.left(), inner.top(), kNameColumn, inner.height());
        QRect position(inner.left() + kNameColumn + 8, inner.top(), inner.width() - kNameColumn - 8,
                       inner.height());
        // Right-to-left mirrors the two columns by hand: in the same 310 pixel row the name moves
        // to 152 to 301 and the position to 8 to 143.
        if (rtl) {
            name.moveRight(inner.right());
            position.moveRight(inner.right() - kNameColumn - 8);
        }
        const QFontMetrics metrics = fontMetrics();
        painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeading,
                         metrics.elidedText(name_, Qt::ElideRight, name.width()));
        // Coordinates read left to right in every language.
        QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        // With the direction pinned, Qt no longer mirrors the alignment, which is why the option
        // above picks left or right itself.
        option.setTextDirection(Qt::LeftToRight);
        // QTextOption wraps at words by default, which could push part of a position onto a second
        // line.
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(position, metrics.elidedText(position_, Qt::ElideRight, position.width()),
                         option);
    }

  private:
    QString name_;
    QString position_;
    bool selected_ = false;
};

// The trash symbol, or for none a plus in a circle, in the button text's colour.
QIcon buttonIcon(const QWidget& owner, const char* symbol) {
    const double ratio = owner.devicePixelRatioF();
    // At a ratio of 2 this is 28 × 28 real pixels, while the drawing below still works in 14 × 14
    // coordinates because the pixmap carries the ratio.
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined contents, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor ink = owner.palette().color(QPalette::ButtonText);
    if (symbol != nullptr) {
        paintSymbol(painter, QRectF(0, 0, 14, 14), symbol, ink);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink, 1.3));
        painter.drawEllipse(QRectF(1, 1, 12, 12));
        painter.drawLine(QPointF(7, 4), QPointF(7, 10));
        painter.drawLine(QPointF(4, 7), QPointF(10, 7));
    }
    return QIcon(pixmap);
}

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(houseFont(13));
    return label;
}

}  // namespace

// The fixed width is shared out as 640 - 24 for margins - 14 for spacing - 248 for the side
// column, which leaves 354 for the list.
MacPosManager::MacPosManager(AppStore& store, MacMove& move, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<PosManagerModel>(store, move)) {
    setObjectName(QStringLiteral("posManager"));
    setWindowTitle(qs(macMovePanelText("savedPos")));
    setFixedSize(640, 400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    body->addWidget(buildList(), 1);
    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    side->addWidget(smallLabel(qs(macMovePanelText("editInfo")), this));
    side->addWidget(buildEditBox());
    sort_ = new QPushButton(qs(macMovePanelText("sortByName")), this);
    sort_->setObjectName(QStringLiteral("posSort"));
    // Push buttons in a QDialog are auto-default, so Return in a field could otherwise press Sort;
    // Add and Delete are switched off below for the same reason.
    sort_->setAutoDefault(false);
    connect(sort_, &QPushButton::clicked, this, [this] {
        model_->sortByName();
        refresh();
    });
    side->addWidget(sort_);
    side->addStretch(1);
    auto* sideBox = new QWidget(this);
    sideBox->setFixedWidth(248);
    // Installing the layout also reparents the label, edit box and Sort button from the dialog to
    // sideBox.
    sideBox->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    body->addWidget(sideBox, 0, Qt::AlignTop);
    column->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    add_ = new QPushButton(buttonIcon(*this, nullptr), qs(macMovePanelText("addNew")), this);
    add_->setObjectName(QStringLiteral("posAdd"));
    delete_ = new QPushButton(buttonIcon(*this, "trash"), qs(macMovePanelText("delete")), this);
    delete_->setObjectName(QStringLiteral("posDelete"));
    for (QPushButton* b : {add_, delete_}) {
        b->setAutoDefault(false);
        b->setFont(houseFont(13));
        buttons->addWidget(b);
    }
    connect(add_, &QPushButton::clicked, this, [this] {
        model_->addPosition();
        refresh();
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        model_->deleteSelected();
        refresh();
    });
    buttons->addSpacing(8);
    footer_ = new LBFooter(
        store, [this] { reject(); },
        [this] {
            // When commit() returns false the dialog stays open, so the user can go on editing or
            // cancel.
            if (model_->commit()) {
                accept();
            }
        },
        this);
    buttons->addWidget(footer_, 1);
    column->addLayout(buttons);
    refresh();
}

// Defined here because the header only forward-declares PosManagerModel, and unique_ptr needs the
// complete type to delete it.
MacPosManager::~MacPosManager() = default;

QWidget* MacPosManager::buildList() {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("posList"));
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(box);
    header->setFixedHeight(26);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, primaryColour(palette(), 0.06));
    header->setPalette(headerPalette);
    auto* headerRow = new QHBoxLayout(header);
    // This margin and kNameColumn match the ones in PosRow::paintEvent(); change them together, or
    // the headings drift away from their columns.
    headerRow->setContentsMargins(8, 0, 8, 0);
    headerRow->setSpacing(0);
    QLabel* name = smallLabel(qs(macMovePanelText("name")), header);
    name->setFixedWidth(kNameColumn);
    headerRow->addWidget(name);
    auto* rule = new QFrame(header);
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedHeight(18);
    headerRow->addWidget(rule);
    headerRow->addSpacing(8);
    headerRow->addWidget(smallLabel(qs(macMovePanelText("posCol")), header), 1);
    column->addWidget(header);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A permanent bar keeps the rows the same width whether or not the list overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* rows = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch takes the spare height and keeps the rows at the top; refresh() inserts them
    // ahead of it.
    rowsLayout_->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    return box;
}

QWidget* MacPosManager::buildEditBox() {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("posEditBox"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    QLabel* nameLabel = smallLabel(qs(macMovePanelText("name") + ":"), box);
    nameLabel->setFixedWidth(52);
    nameLabel->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    nameRow->addWidget(nameLabel);
    nameStack_ = new QStackedWidget(box);
    QLabel* none = smallLabel(qs(macMovePanelText("nonePos")), nameStack_);
    none->setObjectName(QStringLiteral("posNameNone"));
    none->setFixedHeight(22);
    none->setContentsMargins(6, 0, 6, 0);
    none->setFrameShape(QFrame::Box);
    // The order of adding matters: refresh() shows page 0, this label, without a selection and
    // page 1, the name field, with one.
    nameStack_->addWidget(none);
    name_ = new QLineEdit(nameStack_);
    name_->setObjectName(QStringLiteral("posName"));
    // textEdited fires for typing but not for setText(), so the setText() in refresh() does not
    // come back here as an edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->setName(text.toStdString());
        refresh();
    });
    nameStack_->addWidget(name_);
    nameStack_->setFixedHeight(name_->sizeHint().height());
    nameRow->addWidget(nameStack_, 1);
    column->addLayout(nameRow);

    const LBNumFormat format{1, 2, "", -100000, 100000};
    auto field = [&](const char* label, void (PosManagerModel::*set)(double)) {
        auto* num =
            new LBNum(QString::fromLatin1(label), format, 0, kFieldWidth, Qt::AlignLeading, box);
        // The callback outlives this function, so it captures the setter by value, unlike the
        // enclosing helper, which captures by reference.
        num->onValue = [this, set](double value) {
            ((*model_).*set)(value);
            refresh();
        };
        column->addWidget(num, 0, Qt::AlignLeading);
        return num;
    };
    x_ = field("X:", &PosManagerModel::setX);
    x_->setObjectName(QStringLiteral("posX"));
    y_ = field("Y:", &PosManagerModel::setY);
    zOn_ = new LBSwitch(qs(macMovePanelText("enableZ")), box);
    zOn_->setObjectName(QStringLiteral("posZOn"));
    zOn_->onToggle = [this](bool on) {
        model_->setZOn(on);
        refresh();
    };
    auto* zRow = new QHBoxLayout;
    // 58 is the name label's 52 plus the name row's spacing of 6, which puts the switch under the
    // name field.
    zRow->addSpacing(58);
    zRow->addWidget(zOn_, 1, Qt::AlignLeading);
    column->addLayout(zRow);
    z_ = field("Z:", &PosManagerModel::setZ);
    return box;
}

void MacPosManager::refresh() {
    for (QWidget* row : rowWidgets_) {
        // Deletion waits for the event loop, so the old row is hidden now to drop out of sight and
        // give up its space in the layout.
        row->hide();
        row->deleteLater();  // the clicked row may still be in its click
    }
    rowWidgets_.clear();
    for (const PosManagerRow& row : model_->rows()) {
        auto* widget = new PosRow(row, rowsLayout_->parentWidget());
        // The handler runs long after this loop, so it holds its own copy of the id; an id also
        // stays right when sorting changes the order.
        const std::string id = row.id;
        connect(widget, &QAbstractButton::clicked, this, [this, id] {
            model_->select(id);
            refresh();
        });
        // Old rows are still in the layout until they are deleted. With three old and three new
        // rows, the new ones go in at 0, 1 and 2, ahead of the hidden ones and the stretch.
        rowsLayout_->insertWidget(static_cast<int>(rowWidgets_.size()), widget);
        rowWidgets_.push_back(widget);
    }

    const bool selected = model_->hasSelection();
    nameStack_->setCurrentIndex(selected ? 1 : 0);
    const QString name = qs(model_->name());
    // refresh() runs on each keystroke, and setText() moves the cursor to the end. Typing b into
    // "ac" gives "abc" on both sides, so the field is left alone and the cursor stays after the b.
    if (name_->text() != name) {
        name_->setText(name);
    }
    x_->setValue(model_->x());
    y_->setValue(model_->y());
    z_->setValue(model_->z());
    zOn_->setOn(model_->zOn());
    delete_->setEnabled(selected);
}

}  // namespace pelkor
