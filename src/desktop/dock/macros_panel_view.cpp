// macros_panel_view.cpp - The Macros tab of the dock.
#include "desktop/dock/macros_panel_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/dock/macro_editor_view.h"
#include "desktop/house/house_style.h"
#include "desktop/model/dock/macros_panel.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Lists the macros with Run, Edit and Delete buttons and opens the editor for one of them. The
// buttons act on the model only; the list follows through refresh, which the store's and the move
// object's change signals call. It compares the model's rows with those last drawn and rebuilds
// the widgets when they differ, while the Run buttons are enabled or disabled every time.
// openEditor needs a macro being edited in the model, so add or edit comes first. The panel owns
// the model the editor works on, so the editor must go before it.
int scaled(double size, double fontScale) {
    return static_cast<int>(std::lround(size * fontScale));
}

// The trash symbol in the palette's red, for the delete button.
QIcon trashIcon(const QWidget& owner) {
    const double ratio = owner.devicePixelRatioF();
    // Sized in device pixels but drawn in 16 by 16 units: at a ratio of 2 the pixmap has 32 by 32
    // pixels and the symbol stays sharp.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, QRectF(0, 0, 16, 16), "trash", QColor(0xE5, 0x48, 0x4D));
    return QIcon(pixmap);
}

// One line of text that ends in an ellipsis where it does not fit.
class OneLineLabel : public QLabel {
  public:
    // The text is kept here and not given to QLabel, so QLabel's own text() stays empty. The
    // tooltip shows what the ellipsis cuts off.
    OneLineLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
        setToolTip(text);
        // Ignored lets the row set the width, so a long line cannot push the buttons out of view.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_), fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // Shortened at each paint, so the ellipsis follows the current width.
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading,
                         fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

  private:
    QString full_;
};

}  // namespace

MacMacrosPanel::MacMacrosPanel(AppStore& store, MacMove& move, MacroRunner& runner,
                               double fontScale, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<MacrosPanelModel>(store, move, runner)),
      fontScale_(fontScale) {
    setObjectName(QStringLiteral("macrosPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    auto* title = new QLabel(qs(macMovePanelText("macros")), this);
    QFont bold = houseFont(scaled(14, fontScale));
    bold.setBold(true);
    title->setFont(bold);
    title->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(title);
    header->addStretch(1);
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("macroAdd"));
    add_->setText(QStringLiteral("+"));
    add_->setToolTip(qs(macMovePanelText("addMacro")));
    connect(add_, &QToolButton::clicked, this, [this] {
        // Must precede openEditor, which does nothing unless the model has a macro being edited.
        model_->add();
        openEditor();
    });
    header->addWidget(add_);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    list_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(list_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);

    storeConnection_ = store.changed().connect([this](StoreChange change) {
        // A change that leaves the list as it was still matters, because refresh also asks again
        // whether Run is enabled.
        if (touches(change,
                    StoreChange::OtherState | StoreChange::JobProgress | StoreChange::Job)) {
            refresh();
        }
    });
    moveConnection_ = move.changed().connect([this] { refresh(); });
    // The signals report later changes only, so the first rows are built here.
    refresh();
}

MacMacrosPanel::~MacMacrosPanel() {
    // Both handlers call refresh on this panel, so they are disconnected before anything is torn
    // down.
    storeConnection_.reset();
    moveConnection_.reset();
    // The editor's parent is the window around this panel, so it could otherwise outlive model_.
    // Deleting null, when none is open, does nothing.
    delete editor_.data();  // it works on this panel's model
}

MacMacroEditor* MacMacrosPanel::editor() const {
    return editor_.data();
}

QWidget* MacMacrosPanel::makeRow(const MacroRow& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("macroRow"));
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(10, 6, 8, 6);
    line->setSpacing(6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(qs(row.name), widget);
    name->setFont(houseFont(scaled(14, fontScale_), true));
    texts->addWidget(name);
    auto* preview = new OneLineLabel(qs(row.preview), widget);
    preview->setObjectName(QStringLiteral("macroPreview"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(scaled(13, fontScale_));
    preview->setFont(mono);
    preview->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(preview);
    // The texts take all the spare width; the buttons keep their own.
    line->addLayout(texts, 1);

    auto* run = new QPushButton(qs(macMovePanelText("run")), widget);
    run->setObjectName(QStringLiteral("macroRun"));
    run->setDefault(true);
    runButtons_.push_back(run);
    // A copy for the handlers: row refers into rows_, which the next rebuild replaces, while the
    // old buttons live on until their delayed deletion.
    const std::string id = row.id;
    connect(run, &QPushButton::clicked, this, [this, id] { model_->run(id); });
    line->addWidget(run);
    auto* edit = new QPushButton(qs(macMovePanelText("edit")), widget);
    edit->setObjectName(QStringLiteral("macroEdit"));
    connect(edit, &QPushButton::clicked, this, [this, id] {
        model_->edit(id);
        openEditor();
    });
    line->addWidget(edit);
    auto* remove = new QToolButton(widget);
    remove->setObjectName(QStringLiteral("macroDelete"));
    remove->setAutoRaise(true);
    remove->setIcon(trashIcon(*widget));
    remove->setToolTip(qs(macWorkspaceText("delete")));
    connect(remove, &QToolButton::clicked, this, [this, id] { model_->remove(id); });
    line->addWidget(remove);
    return widget;
}

void MacMacrosPanel::refresh() {
    std::vector<MacroRow> rows = model_->rows();
    // rows_ starts out empty, so with no macros the comparison alone would find no difference and
    // the hint would not appear. drawn_ forces the first build.
    if (!drawn_ || rows != rows_) {
        drawn_ = true;
        rows_ = std::move(rows);
        // makeRow adds the new buttons. Old pointers left in here would dangle once their widgets
        // are deleted, and the loop at the end would still use them.
        runButtons_.clear();
        // Later: the button that changed the list may still be in its click.
        while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                // Deletion waits for the event loop, so the old row is hidden at once to keep it
                // from showing among the new ones.
                old->hide();
                old->deleteLater();
            }
            // takeAt hands the item over, so it is deleted here. A stretch has no widget and needs
            // nothing more.
            delete item;
        }
        if (rows_.empty()) {
            auto* empty = new QLabel(qs(macMovePanelText("noMacros")), list_);
            empty->setObjectName(QStringLiteral("macrosEmpty"));
            empty->setFont(houseFont(scaled(14, fontScale_)));
            empty->setForegroundRole(QPalette::PlaceholderText);
            empty->setAlignment(Qt::AlignCenter);
            empty->setWordWrap(true);
            rowsLayout_->addWidget(empty, 1);
        }
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            // Lines go between rows only: three rows get two.
            if (i > 0) {
                auto* rule = new QFrame(list_);
                rule->setFrameShape(QFrame::HLine);
                rule->setFrameShadow(QFrame::Sunken);
                rowsLayout_->addWidget(rule);
            }
            rowsLayout_->addWidget(makeRow(rows_[i], list_));
        }
        // The stretch keeps the rows at the top. The hint has a stretch of its own instead and is
        // centred in the whole area.
        if (!rows_.empty()) {
            rowsLayout_->addStretch(1);
        }
    }
    // Outside the rebuild, because this can change while the rows stay the same.
    const bool runnable = model_->runEnabled();
    for (QPushButton* run : runButtons_) {
        run->setEnabled(runnable);
    }
}

void MacMacrosPanel::openEditor() {
    if (!model_->editing()) {
        return;
    }
    // Only one editor at a time, as a second would write to the same working copy.
    delete editor_.data();
    editor_ = new MacMacroEditor(*model_, fontScale_, window());
    // Closing the dialog frees it, whether by Save or by Cancel.
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->setWindowModality(Qt::WindowModal);
    editor_->resize(560, 460);
    // Returns at once, so the panel goes on handling changes while the editor is up.
    editor_->open();
}

}  // namespace pelkor
