// home_sheets_view.cpp - The Home tab's sheets as window-modal dialogs: project create and
// edit, the category manager, move to category and the messages.
#include "phone/home/home_sheets_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/home/home_controls.h"
#include "phone/model/home/home_lists.h"

namespace pelkor {

namespace {

// A flat row button: a dot, the label, and a check mark when chosen.
QPushButton* categoryRowButton(const ProjectCategory& category, const QString& label, bool checked,
                               int dotSide, QWidget* parent) {
    // The button has no text or icon of its own. Its face is the inner layout, and QPushButton
    // works out its size hint from its own text and icon, so the minimum height has to be set by
    // hand or the row would be too low for the labels inside.
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setObjectName(QStringLiteral("categoryRow"));
    button->setMinimumHeight(36);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(new ColorDot(toQColor(colorFromHex(category.color)), dotSide, button));
    auto* text = new QLabel(label, button);
    row->addWidget(text, 1);
    // Created even when unchecked, and after the text label, because ProjectSheetDialog::sync()
    // takes the row's last QLabel as the check mark. A label added after this one would be
    // overwritten there.
    auto* check = new QLabel(checked ? QStringLiteral("✓") : QString(), button);
    check->setStyleSheet(
        QStringLiteral("color:%1;font-weight:600;").arg(toQColor(Palette::accent).name()));
    row->addWidget(check);
    return button;
}

// Whether the dark variant is drawn is read from the palette of `on` when the icon is made. An
// icon therefore keeps its look until the widget that shows it is built again.
QIcon symbolIcon(std::string_view name, const QWidget& on) {
    const bool dark = isDarkPalette(on.palette());
    return QIcon(QPixmap::fromImage(styledIconImage(name, 16, true, dark, 2)));
}

// Takes its colour through a palette role and not through a fixed colour, so the text follows a
// later palette change without being set again.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Keeps a line edit's text at the model's capped value after each edit.
void bindCapped(QLineEdit* field, const std::function<std::string(const std::string&)>& set) {
    // `set` stores the typed text in the model and returns what the model kept. textEdited is
    // emitted for the user's edits but not for setText(), so writing the kept text back does not
    // call this slot again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, set](const QString& typed) {
        const QString kept = qs(set(typed.toStdString()));
        // Text that was kept unchanged is left alone, because setText() clears the undo history
        // and moves the cursor to the end.
        if (kept != typed) {
            // Read before setText() moves the cursor, and limited to the new length. If the model
            // kept 10 of 12 characters and the cursor stood at 12, it lands at 10; a cursor at 4
            // stays at 4.
            const int cursor = std::min(field->cursorPosition(), static_cast<int>(kept.size()));
            field->setText(kept);
            field->setCursorPosition(cursor);
        }
    });
}

}  // namespace

// Builds the empty frame: a three-column bar over a body that takes the spare height. Subclasses
// add their widgets through body() and create the buttons they need, so leftButton() and
// rightButton() are null until the matching setter has run.
HomeSheet::HomeSheet(QWidget* parent, const QString& title)
    : QDialog(parent), body_(new QVBoxLayout), bar_(new QGridLayout) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    bar_->addWidget(principalTitleToolbarItem(title, this), 0, 1);
    bar_->setColumnStretch(1, 1);
    // Both outer columns reserve 96 pixels even without a button. The title in the stretching
    // middle column so stays centred on a sheet with one button, as long as that button is no
    // wider than 96.
    bar_->setColumnMinimumWidth(0, 96);
    bar_->setColumnMinimumWidth(2, 96);
    // bar_ and body_ were created without a parent; adding them to the dialog's layout is what
    // hands over their ownership.
    column->addLayout(bar_);
    column->addLayout(body_, 1);
    resize(420, 540);
}

// Call it once per sheet and before connecting to leftButton(). It adds a button to the first
// column and does not replace one that is already there.
void HomeSheet::setLeftButton(const QString& text) {
    left_ = new QPushButton(text, this);
    left_->setObjectName(QStringLiteral("sheetLeft"));
    bar_->addWidget(left_, 0, 0, Qt::AlignLeading);
}

// Call it once, before rightButton() is used. A strong button is also the dialog's default, so
// Enter in a line edit clicks it while it is enabled.
void HomeSheet::setRightButton(const QString& text, bool strong) {
    right_ = new QPushButton(text, this);
    right_->setObjectName(QStringLiteral("sheetRight"));
    right_->setDefault(strong);
    if (strong) {
        QFont font = right_->font();
        font.setBold(true);
        right_->setFont(font);
    }
    bar_->addWidget(right_, 0, 2, Qt::AlignTrailing);
}

// The model's create or edit sheet has to exist before this runs, because the name and the chosen
// category are read from it here. The base class is built before model_ is set, which is why the
// title comes from the `model` parameter.
ProjectSheetDialog::ProjectSheetDialog(HomeModel& model, bool create, QWidget* parent)
    : HomeSheet(parent, qs(model.text(create ? "projCreateTitle" : "projEditTitle"))),
      model_(model),
      create_(create),
      name_(new QLineEdit(this)) {
    setObjectName(create ? QStringLiteral("createSheet") : QStringLiteral("editSheet"));
    setLeftButton(qs(model.text("cancel")));
    setRightButton(qs(model.text(create ? "create" : "save")), true);
    // Cancelling rejects the dialog, while confirming just calls the model and leaves the dialog's
    // result untouched here.
    connect(leftButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(rightButton(), &QPushButton::clicked, this,
            [this] { create_ ? model_.createConfirmed() : model_.editSaved(); });

    name_->setObjectName(QStringLiteral("projectName"));
    name_->setPlaceholderText(qs(model.text("projName")));
    // Filling the field from code emits no textEdited, so the model is not written to while the
    // dialog is being built.
    name_->setText(qs(sheet().name()));
    // The order matters: the name is stored first, then sync() judges the stored name for the Save
    // button, and last the stored name goes back to the field in case it differs from what was
    // typed.
    bindCapped(name_, [this](const std::string& typed) {
        sheet().setName(typed);
        sync();
        return sheet().name();
    });
    body()->addWidget(name_);

    auto* header = new QLabel(qs(model.text(create ? "catName" : "projCategory")), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    body()->addWidget(header);
    // The rows start unchecked; the sync() call at the end of the constructor puts the mark on the
    // sheet's present category.
    for (const ProjectCategory& category : model.orderedCategories()) {
        QPushButton* row = categoryRowButton(
            category, qs(categoryRowLabel(category, model.lookup(), " (", ")")), false, 10, this);
        // The id is copied into the slot, so a later click does not depend on the loop's category
        // still existing.
        connect(row, &QPushButton::clicked, this, [this, id = category.id] {
            sheet().selectCategory(id);
            sync();
        });
        // The pointers are not owning. The rows are children of this dialog and are not rebuilt,
        // so they stay valid as long as it does.
        rows_.emplace_back(category.id, row);
        body()->addWidget(row);
    }
    auto* manage = new QPushButton(qs(model.text("catManage")), this);
    manage->setObjectName(QStringLiteral("manageCategories"));
    connect(manage, &QPushButton::clicked, this,
            [this] { create_ ? model_.createManage() : model_.editManage(); });
    body()->addWidget(manage);

    // Opening, archiving and deleting need an existing project, so these buttons are left out of
    // the create sheet.
    if (!create) {
        const bool archived = model.editing() && model.editing()->archived;
        body()->addSpacing(12);
        // The key serves as both the text key and the object name. For an archived project the
        // second button is thus "unarchive" in both, yet it calls the same editArchive() as
        // "archive" does.
        const std::pair<const char*, std::function<void()>> actions[] = {
            {"projOpen", [this] { model_.editOpen(); }},
            {archived ? "unarchive" : "archive", [this] { model_.editArchive(); }},
            {"delete", [this] { model_.editDelete(); }},
        };
        for (const auto& [key, action] : actions) {
            auto* button = new QPushButton(qs(model.text(key)), this);
            button->setObjectName(QString::fromLatin1(key));
            // Wrapped in a string_view because comparing two char pointers with == would compare
            // addresses, not characters.
            if (std::string_view(key) == "delete") {
                QPalette danger = button->palette();
                danger.setColor(QPalette::ButtonText, toQColor(Palette::danger));
                button->setPalette(danger);
            }
            // connect() stores its own copy of the function, so the local array may end with the
            // constructor.
            connect(button, &QPushButton::clicked, this, action);
            body()->addWidget(button);
        }
    }
    body()->addStretch(1);
    // Must come after the rows and the right button exist, since sync() updates both.
    sync();
}

// Asks the model each time and keeps no pointer to the sheet. Callers must know that the sheet is
// open; sync() tests for null itself before it comes here.
ProjectSheet& ProjectSheetDialog::sheet() const {
    ProjectSheet* sheet = create_ ? model_.createSheet() : model_.editSheet();
    Q_ASSERT(sheet != nullptr);  // the dialog lives only while its sheet is open
    return *sheet;
}

// Returns null for an id that had no row when the dialog was built.
QPushButton* ProjectSheetDialog::categoryRow(const std::string& id) const {
    for (const auto& [rowId, row] : rows_) {
        if (rowId == id) {
            return row;
        }
    }
    return nullptr;
}

// Brings the check marks, and on the edit sheet the Save button, in line with the model. When the
// model has already closed the sheet it returns early and leaves the widgets as they are, because
// sheet() must not be called then.
void ProjectSheetDialog::sync() {
    if ((create_ ? model_.createSheet() : model_.editSheet()) == nullptr) {
        return;
    }
    for (const auto& [id, row] : rows_) {
        // findChildren() lists the children in the order they were added, so the last label is the
        // check mark that categoryRowButton() created last.
        auto* check = row->findChildren<QLabel*>().back();
        check->setText(id == sheet().categoryId() ? QStringLiteral("✓") : QString());
    }
    // The create button is not switched here and stays enabled whatever the name is.
    if (!create_) {
        rightButton()->setEnabled(sheet().canSave());
    }
}

// The fixed widgets are made once here: the hint, the scrolling list, and the name field and
// button for a new category. What depends on the categories or the chosen colours is filled in by
// rebuild(). There is no left button, so leftButton() stays null.
CategoryManagerDialog::CategoryManagerDialog(HomeModel& model, QWidget* parent)
    : HomeSheet(parent, qs(model.text("catManageTitle"))),
      model_(model),
      list_(new QWidget(this)),
      draftName_(new QLineEdit(this)),
      add_(new QPushButton(this)) {
    setObjectName(QStringLiteral("categorySheet"));
    setRightButton(qs(model.text("close")), false);
    connect(rightButton(), &QPushButton::clicked, this, &QDialog::reject);
    body()->addWidget(caption(qs(model.text("catManageHint")), this));
    // rebuild() casts list_->layout() to QVBoxLayout, so list_ has to come out of this call with
    // such a layout.
    QScrollArea* scroll = scrollingList(list_, this);
    body()->addWidget(scroll, 1);
    auto* header = new QLabel(qs(model.text("catNew")), this);
    body()->addWidget(header);
    draftName_->setObjectName(QStringLiteral("newCategoryName"));
    draftName_->setPlaceholderText(qs(model.text("catName")));
    // The button is judged after the name is stored, so canAdd() sees the new name and not the
    // previous one.
    bindCapped(draftName_, [this](const std::string& typed) {
        model_.categoryManager().setDraftName(typed);
        add_->setEnabled(model_.categoryManager().canAdd());
        return model_.categoryManager().draftName();
    });
    body()->addWidget(draftName_);
    auto* swatches = new QWidget(this);
    // rebuild() finds this widget by its object name, so the two strings have to stay the same.
    swatches->setObjectName(QStringLiteral("draftSwatches"));
    new QHBoxLayout(swatches);
    body()->addWidget(swatches);
    add_->setObjectName(QStringLiteral("addCategory"));
    add_->setText(QStringLiteral("+ ") + qs(model.text("catCreate")));
    // clear() emits no textEdited, so the callback bound above does not run and the button has to
    // be disabled by hand.
    connect(add_, &QPushButton::clicked, this, [this] {
        model_.categoryAdd();
        draftName_->clear();
        add_->setEnabled(false);
    });
    body()->addWidget(add_);
    add_->setEnabled(false);
    // Projects count as well as categories, because each plain row shows how many projects its
    // category holds.
    storeConnection_ = model.store().changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            rebuild();
        }
    });
    rebuild();
}

// Empties the draft swatches and the category list and builds them again from the model. A
// half-typed name in the editor row comes back, because each edit was already stored in the
// manager and the new field starts from editName().
void CategoryManagerDialog::rebuild() {
    CategoryManager& manager = model_.categoryManager();
    auto swatchRow = [this](QLayout* row, const std::string& chosen,
                            const std::function<void(std::string_view)>& pick) {
        for (std::string_view color : kCategoryPalette) {
            auto* swatch = new ColorSwatch(toQColor(colorFromHex(color)), sameColor(color, chosen),
                                           row->parentWidget());
            // `pick` is copied into the slot, since the reference parameter ends with this call. A
            // swatch gets its chosen state when constructed, so the rebuild is what moves the mark
            // to the new colour.
            connect(swatch, &QAbstractButton::clicked, this, [this, pick, color] {
                pick(color);
                rebuild();
            });
            row->addWidget(swatch);
        }
    };
    // The new category's swatches.
    auto* draftRow = findChild<QWidget*>(QStringLiteral("draftSwatches"));
    clearLayout(draftRow->layout());
    // `manager` is itself a reference, so [&manager] refers to the model's CategoryManager and not
    // to a local of rebuild(). The slot can use it after this function has returned.
    swatchRow(draftRow->layout(), manager.draftColor(),
              [&manager](std::string_view c) { manager.setDraftColor(c); });

    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    // This also removes the stretch left by the previous run, which is why one is added again at
    // the end.
    clearLayout(layout);
    for (const ProjectCategory& category : model_.orderedCategories()) {
        auto* rowWidget = new QWidget(list_);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 2, 0, 2);
        // The category being edited gets an editor in place of its plain row. The editor branch
        // ends with `continue`, so the dot, count and icon buttons are not added to it.
        if (manager.editingId() == category.id) {
            auto* editor = new QVBoxLayout;
            auto* name = new QLineEdit(qs(manager.editName()), rowWidget);
            name->setObjectName(QStringLiteral("editCategoryName"));
            name->setPlaceholderText(qs(model_.text("catName")));
            auto* swatches = new QHBoxLayout;
            swatchRow(swatches, manager.editColor(),
                      [&manager](std::string_view c) { manager.setEditColor(c); });
            auto* buttons = new QHBoxLayout;
            auto* cancel = new QPushButton(qs(model_.text("cancel")), rowWidget);
            auto* save = new QPushButton(qs(model_.text("save")), rowWidget);
            save->setObjectName(QStringLiteral("saveCategory"));
            // Sets the state for the name as it stands; the callback below changes it after the
            // user's next edit.
            save->setEnabled(manager.canSaveEdit());
            bindCapped(name, [&manager, save](const std::string& typed) {
                manager.setEditName(typed);
                save->setEnabled(manager.canSaveEdit());
                return manager.editName();
            });
            connect(cancel, &QPushButton::clicked, this, [this] {
                model_.categoryManager().stopEditing();
                rebuild();
            });
            connect(save, &QPushButton::clicked, this, [this] {
                model_.categorySave();
                rebuild();
            });
            buttons->addWidget(cancel);
            buttons->addStretch(1);
            buttons->addWidget(save);
            editor->addWidget(name);
            editor->addLayout(swatches);
            editor->addLayout(buttons);
            // The edit swatches had no parent so far, because their layout belonged to no widget
            // when they were made. Joining the row's layout makes them children of rowWidget.
            row->addLayout(editor, 1);
            layout->addWidget(rowWidget);
            continue;
        }
        row->addWidget(new ColorDot(toQColor(colorFromHex(category.color)), 12, rowWidget));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name =
            new QLabel(qs(categoryRowLabel(category, model_.lookup(), " · ", "")), rowWidget);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        texts->addWidget(caption(
            qs(categoryCountLine(managerProjectCount(model_.store().projects(), category.id),
                                 model_.lookup())),
            rowWidget));
        row->addLayout(texts, 1);
        auto* edit = new QPushButton(symbolIcon("pencil.tip", *this), QString(), rowWidget);
        edit->setObjectName(QStringLiteral("editCategory"));
        edit->setFlat(true);
        edit->setToolTip(qs(model_.text("edit")));
        // The category is copied, as the click comes long after the loop has ended.
        connect(edit, &QPushButton::clicked, this, [this, category] {
            model_.categoryManager().startEditing(category);
            rebuild();
        });
        row->addWidget(edit);
        if (categoryDeletable(category)) {
            auto* trash = new QPushButton(symbolIcon("trash", *this), QString(), rowWidget);
            trash->setObjectName(QStringLiteral("deleteCategory"));
            trash->setFlat(true);
            trash->setToolTip(qs(model_.text("delete")));
            connect(trash, &QPushButton::clicked, this, [this, category] {
                // categoryDeleteConfirmed() takes no argument, so the category has to be recorded
                // in the manager before the question opens.
                model_.categoryManager().askDelete(category);
                // Counted again at the click, so the question does not repeat a number from when
                // the row was built.
                const int count = managerProjectCount(model_.store().projects(), category.id);
                // The question is a child of the dialog and not of the row, so a rebuild that
                // throws the row away leaves it standing.
                question_ =
                    new QMessageBox(QMessageBox::Warning, qs(model_.text("catDeleteTitle")),
                                    qs(categoryDeleteMessage(category, count, model_.lookup())),
                                    QMessageBox::NoButton, this);
                question_->setWindowModality(Qt::WindowModal);
                QPushButton* yes =
                    question_->addButton(qs(model_.text("delete")), QMessageBox::DestructiveRole);
                question_->addButton(qs(model_.text("cancel")), QMessageBox::RejectRole);
                keepTitleWhole(*question_);
                // The clicked button is compared because the result code of a box with custom
                // buttons is not a standard button value. The delete runs before clearDelete()
                // forgets the category, and the box is released with deleteLater() since its own
                // signal is still running.
                connect(question_, &QMessageBox::finished, this, [this, yes] {
                    if (question_->clickedButton() == yes) {
                        model_.categoryDeleteConfirmed();
                    }
                    model_.categoryManager().clearDelete();
                    question_->deleteLater();
                    question_ = nullptr;
                });
                // open() returns at once; the answer arrives in the slot above, and until then
                // deleteQuestion() returns the box.
                question_->open();
            });
            row->addWidget(trash);
        }
        layout->addWidget(rowWidget);
    }
    layout->addStretch(1);
}

// The title and the check mark are taken from the moving project when the dialog is built and are
// not updated afterwards. With no project moving, the title is empty.
MoveSheetDialog::MoveSheetDialog(HomeModel& model, QWidget* parent)
    : HomeSheet(parent, qs(model.moving() ? moveSheetTitle(*model.moving(), model.lookup())
                                          : std::string())),
      model_(model) {
    setObjectName(QStringLiteral("moveSheet"));
    setLeftButton(qs(model.text("close")));
    connect(leftButton(), &QPushButton::clicked, this, &QDialog::reject);
    body()->addWidget(caption(qs(model.text("catMoveHint")), this));
    const std::string current = model.moving() ? model.moving()->categoryId : std::string();
    for (const ProjectCategory& category : model.orderedCategories()) {
        QPushButton* row =
            categoryRowButton(category, qs(categoryRowLabel(category, model.lookup(), " (", ")")),
                              category.id == current, 12, this);
        // The click passes the category's id to the model and does not close the dialog here.
        connect(row, &QPushButton::clicked, this, [this, id = category.id] { model_.moveTo(id); });
        body()->addWidget(row);
    }
    body()->addStretch(1);
}

// Works on the store directly and not through the HomeModel. Clicks write to the store, and the
// list and the right button are refreshed when the store reports a change of OtherState.
MessagesDialog::MessagesDialog(AppStore& store, QWidget* parent)
    : HomeSheet(parent, phoneText(store, "messages")), store_(store), list_(new QWidget(this)) {
    setObjectName(QStringLiteral("messagesSheet"));
    setLeftButton(phoneText(store, "close"));
    setRightButton(phoneText(store, "markAllRead"), false);
    connect(leftButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(rightButton(), &QPushButton::clicked, this, [this] { store_.markAllMessagesRead(); });
    QScrollArea* scroll = scrollingList(list_, this);
    body()->addWidget(scroll, 1);
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            rebuild();
        }
    });
    rebuild();
}

void MessagesDialog::rebuild() {
    rightButton()->setEnabled(store_.unreadMessageCount() > 0);
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    clearLayout(layout);
    // A reference into the store, used no longer than this call; the slots below copy the message
    // id instead.
    const std::vector<AppMessage>& messages = store_.state().messages;
    if (messages.empty()) {
        layout->addWidget(caption(phoneText(store_, "messages"), list_), 0, Qt::AlignCenter);
    }
    for (const AppMessage& message : messages) {
        auto* row = new QPushButton(list_);
        row->setFlat(true);
        row->setObjectName(QStringLiteral("messageRow"));
        auto* column = new QVBoxLayout(row);
        auto* top = new QHBoxLayout;
        auto* title = new QLabel(qs(message.title), row);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        top->addWidget(title, 1);
        if (!message.read) {
            top->addWidget(new ColorDot(toQColor(Palette::danger), 8, row));
        }
        column->addLayout(top);
        auto* body = caption(qs(message.body), row);
        column->addWidget(body);
        // The button does not take its height from the inner layout, so it is read from there, and
        // this has to wait until the title and the body text have been added.
        row->setMinimumHeight(column->sizeHint().height());
        connect(row, &QPushButton::clicked, this,
                [this, id = message.id] { store_.markMessageRead(id); });
        layout->addWidget(row);
    }
    layout->addStretch(1);
}

}  // namespace pelkor
