// editor_view.cpp - Building the editor screen and keeping it in step with its model.
#include "phone/editor/editor_view.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/job/job_safety_dialog.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/editor/editor_canvas.h"
#include "phone/editor/editor_dialogs.h"
#include "phone/editor/editor_style.h"
#include "phone/editor/eraser_bar.h"
#include "phone/editor/properties_panel.h"
#include "phone/home/home_controls.h"

namespace pelkor {

namespace {

// QProgressBar counts in whole numbers, so the banner's fraction is spread over this many steps: a
// bar of 0.256 becomes step 256, where a range of 100 would round it to 26.
constexpr int kBarSteps = 1000;

QString accentCss(double alpha) {
    return cssRgba(toQColor(Palette::accent), alpha);
}

// A tool button without an icon shows its text instead. The text the callers set afterwards is
// thus what appears when the icon theme has no icon of this name.
QToolButton* iconButton(const char* name, const char* icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    b->setAutoRaise(true);
    b->setFixedSize(32, 32);
    return b;
}

}  // namespace

// Builds in a fixed order: the model, then both pages, then the subscription to the model, and
// last the first fill. The canvas, eraser bar and properties panel take a reference to the model,
// and refresh() touches nearly every widget, so neither step can move ahead of what it uses.
EditorView::EditorView(AppStore& store, EditorHost host, QWidget* parent)
    : QWidget(parent), store_(store), host_(std::move(host)) {
    setObjectName(QStringLiteral("editorView"));
    // Reads the member host_, since the parameter has already been moved from.
    model_ = std::make_unique<EditorModel>(store_, host_.dismiss, host_.onMonitor);
    pages_ = new QStackedLayout(this);

    noProject_ = new QWidget(this);
    auto* empty = new QVBoxLayout(noProject_);
    empty->setSpacing(12);
    empty->addStretch(1);
    noProjectText_ = new QLabel(noProject_);
    noProjectText_->setObjectName(QStringLiteral("noProject"));
    noProjectText_->setAlignment(Qt::AlignCenter);
    noProjectCancel_ = new QPushButton(noProject_);
    noProjectCancel_->setObjectName(QStringLiteral("noProjectCancel"));
    empty->addWidget(noProjectText_);
    empty->addWidget(noProjectCancel_, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    // Without a draft there is nothing to commit.
    connect(noProjectCancel_, &QPushButton::clicked, this, [this] {
        if (host_.dismiss) {
            host_.dismiss();
        }
    });

    editor_ = buildEditor();
    pages_->addWidget(noProject_);
    pages_->addWidget(editor_);

    modelConnection_ = model_->changed().connect([this] { refresh(); });
    // Storing the language first means the refresh() below sees no change of language and sets no
    // fixed texts, so retranslate() has to be called here explicitly.
    language_ = store_.state().settings.language;
    retranslate();
    refresh();
}

// The subscribed callback captures this. The connection is replaced with an empty one in the
// destructor's body, which runs before the members and the child widgets are destroyed.
EditorView::~EditorView() {
    modelConnection_ = Connection();
}

// Lays the page out from top to bottom and stores the widgets that refresh() and retranslate()
// later fill; most texts are still empty when it returns. It needs model_ to exist already.
QWidget* EditorView::buildEditor() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QGridLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    cancel_ = new QPushButton(page);
    cancel_->setObjectName(QStringLiteral("editorCancel"));
    cancel_->setFlat(true);
    title_ = principalTitleToolbarItem(QString(), page);
    // Page 0 is the Next button and page 1 the busy bar. refresh() switches by these indexes, so
    // the order of the two addWidget calls below matters.
    start_ = new QStackedWidget(page);
    next_ = new QPushButton(start_);
    next_->setObjectName(QStringLiteral("editorNext"));
    next_->setFlat(true);
    next_->setFont(captionFont(next_, 1, QFont::Bold));
    auto* spinner = new QProgressBar(start_);
    spinner->setObjectName(QStringLiteral("editorSpinner"));
    spinner->setRange(0, 0);  // busy
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 8);
    start_->addWidget(next_);
    start_->addWidget(spinner);
    bar->addWidget(cancel_, 0, 0, Qt::AlignLeading);
    bar->addWidget(title_, 0, 1);
    bar->addWidget(start_, 0, 2, Qt::AlignTrailing);
    bar->setColumnStretch(1, 1);
    // Equal minimum widths on both sides, with just the middle column stretching, keep the title
    // centred as long as neither side needs more than 88.
    bar->setColumnMinimumWidth(0, 88);
    bar->setColumnMinimumWidth(2, 88);
    column->addLayout(bar);
    connect(cancel_, &QPushButton::clicked, this, [this] { model_->closeEditor(); });
    connect(next_, &QPushButton::clicked, this, [this] { model_->startFromEditor(); });

    column->addWidget(buildBanner());
    flash_ = new QLabel(page);
    flash_->setObjectName(QStringLiteral("editorFlash"));
    flash_->setAlignment(Qt::AlignCenter);
    flash_->setWordWrap(true);
    flash_->setContentsMargins(0, 4, 0, 4);
    flash_->setFont(captionFont(flash_, 0.9, QFont::DemiBold));
    flash_->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(Palette::danger).name()));
    column->addWidget(flash_);

    canvas_ = new EditorCanvas(*model_, page);
    // The canvas is the one item with a stretch factor, so it takes the height left over and gives
    // some up when the banner or the flash line appears.
    column->addWidget(canvas_, 1);
    // A child of the canvas and not an item of the column, so it lies over the drawing and takes
    // no height from the layout. The canvas must therefore be created first.
    eraserBar_ = new EraserBar(*model_, canvas_);
    column->addWidget(buildToolBar());
    column->addWidget(buildControlRow());
    inspector_ = new PropertiesPanel(*model_, page);
    column->addWidget(inspector_);
    return page;
}

// Creates the banner's widgets without their contents: refresh() fills them from jobBanner() and
// hides the whole banner when there is no job to show. The Cancel text comes from retranslate().
QWidget* EditorView::buildBanner() {
    banner_ = new QWidget(this);
    banner_->setObjectName(QStringLiteral("jobBanner"));
    auto* column = new QVBoxLayout(banner_);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    bannerTitle_ = new QLabel(banner_);
    bannerTitle_->setFont(captionFont(bannerTitle_, 0.9, QFont::DemiBold));
    bannerPercent_ = new QLabel(banner_);
    bannerPercent_->setObjectName(QStringLiteral("bannerPercent"));
    bannerPercent_->setFont(captionFont(bannerPercent_, 0.9, QFont::Bold));
    bannerPercent_->setStyleSheet(
        QStringLiteral("color: %1;").arg(toQColor(Palette::accent).name()));
    bannerCancel_ = new QPushButton(banner_);
    bannerCancel_->setObjectName(QStringLiteral("bannerCancel"));
    bannerCancel_->setFlat(true);
    bannerCancel_->setFont(captionFont(bannerCancel_, 0.9, QFont::Normal));
    row->addWidget(bannerTitle_);
    row->addStretch(1);
    row->addWidget(bannerPercent_);
    row->addWidget(bannerCancel_);
    column->addLayout(row);
    bannerBar_ = new QProgressBar(banner_);
    bannerBar_->setObjectName(QStringLiteral("bannerBar"));
    bannerBar_->setRange(0, kBarSteps);
    bannerBar_->setTextVisible(false);
    bannerBar_->setMaximumHeight(6);
    column->addWidget(bannerBar_);
    bannerSubtitle_ = new QLabel(banner_);
    bannerSubtitle_->setObjectName(QStringLiteral("bannerSubtitle"));
    bannerSubtitle_->setWordWrap(true);
    bannerSubtitle_->setFont(captionFont(bannerSubtitle_, 0.8, QFont::Normal));
    // A palette role rather than a fixed colour, so the dimmed text follows a change of palette.
    bannerSubtitle_->setForegroundRole(QPalette::PlaceholderText);
    bannerFile_ = new QLabel(banner_);
    bannerFile_->setFont(captionFont(bannerFile_, 0.8, QFont::Normal));
    bannerFile_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(bannerSubtitle_);
    column->addWidget(bannerFile_);
    connect(bannerCancel_, &QPushButton::clicked, this, [this] { model_->cancelJob(); });
    return banner_;
}

// The tools sit in a strip inside a scroll area without visible bars. The strip widens with the
// area when there is room and keeps its minimum width when there is not, so the tools can then be
// scrolled sideways instead of being squeezed.
QWidget* EditorView::buildToolBar() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editorTools"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    const QString css = QStringLiteral(
                            "QToolButton { border: none; border-radius: 10px; padding: 4px 8px; }"
                            "QToolButton:checked { color: %1; background: %2; }")
                            .arg(toQColor(Palette::accent).name(), accentCss(0.14));
    for (std::size_t i = 0; i < kEditorTools.size(); ++i) {
        const EditorTool& tool = kEditorTools[i];
        auto* b = new QToolButton(strip);
        b->setObjectName(QStringLiteral("tool_") + QString::fromLatin1(tool.id));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(tool.icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The photo tool acts as a plain push button and never stays pressed; refresh() leaves it
        // out of the checked state for the same reason.
        b->setCheckable(tool.id != "photo");
        b->setStyleSheet(css);
        // The click handler outlives this loop, so it captures its own copy of the id.
        const std::string id(tool.id);
        connect(b, &QToolButton::clicked, this, [this, id] { model_->toolTapped(id); });
        row->addWidget(b);
        // tools_[i] must stay the button of kEditorTools[i]: retranslate() and refresh() pair the
        // two by index.
        tools_[i] = b;
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    scroll->setFixedHeight(strip->sizeHint().height());
    return scroll;
}

// Holds the parameters button, the zoom group and the undo pair. The icon buttons get a symbol as
// text here, which retranslate() leaves alone; their translated names go to the tooltip and the
// accessible name.
QWidget* EditorView::buildControlRow() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("editorControls"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    parameters_ = new QPushButton(panel);
    parameters_->setObjectName(QStringLiteral("setParameters"));
    parameters_->setIcon(QIcon::fromTheme(QStringLiteral("configure")));
    parameters_->setFont(captionFont(parameters_, 0.9, QFont::DemiBold));
    row->addWidget(parameters_);

    auto* capsule = new QFrame(panel);
    capsule->setObjectName(QStringLiteral("zoomCapsule"));
    // The rule names the capsule's object name because the divider inside is a QFrame too, and a
    // rule for the type would paint it as well.
    capsule->setStyleSheet(QStringLiteral(
        "#zoomCapsule { background: rgba(127, 127, 127, 0.12); border-radius: 16px; }"));
    auto* zoom = new QHBoxLayout(capsule);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->setSpacing(0);
    zoomOut_ = iconButton("zoomOut", "zoom-out", capsule);
    zoomOut_->setText(QStringLiteral("−"));
    zoomPercent_ = new QLabel(capsule);
    zoomPercent_->setObjectName(QStringLiteral("zoomPercent"));
    zoomPercent_->setMinimumWidth(40);
    zoomPercent_->setAlignment(Qt::AlignCenter);
    zoomPercent_->setFont(captionFont(zoomPercent_, 0.8, QFont::DemiBold));
    zoomIn_ = iconButton("zoomIn", "zoom-in", capsule);
    zoomIn_->setText(QStringLiteral("+"));
    auto* divider = new QFrame(capsule);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    fit_ = iconButton("fitScreen", "zoom-fit-best", capsule);
    fit_->setText(QStringLiteral("⤢"));
    zoom->addWidget(zoomOut_);
    zoom->addWidget(zoomPercent_);
    zoom->addWidget(zoomIn_);
    zoom->addWidget(divider);
    zoom->addWidget(fit_);
    row->addWidget(capsule);
    row->addStretch(1);
    undo_ = iconButton("undo", "edit-undo", panel);
    undo_->setText(QStringLiteral("↶"));
    redo_ = iconButton("redo", "edit-redo", panel);
    redo_->setText(QStringLiteral("↷"));
    row->addWidget(undo_);
    row->addWidget(redo_);

    connect(parameters_, &QPushButton::clicked, this, [this] { model_->openParameters(); });
    // Zooming out multiplies by the reciprocal of the zoom-in step, so one press of each cancels
    // out (s × 1/s = 1) unless the model limits the zoom in between.
    connect(zoomOut_, &QToolButton::clicked, this,
            [this] { model_->zoomBy(1 / EditorModel::kZoomStep); });
    connect(zoomIn_, &QToolButton::clicked, this,
            [this] { model_->zoomBy(EditorModel::kZoomStep); });
    connect(fit_, &QToolButton::clicked, this, [this] { model_->fitTapped(); });
    connect(undo_, &QToolButton::clicked, this, [this] { model_->undoDraft(); });
    connect(redo_, &QToolButton::clicked, this, [this] { model_->redoDraft(); });
    return panel;
}

// Sets the texts that depend on nothing but the language. Texts that come from the draft, the job
// or the flash are set by refresh(). It runs once at construction and again when refresh() finds
// another language in the settings. Every widget named here must exist by then.
void EditorView::retranslate() {
    noProjectText_->setText(phoneText(store_, "noProject"));
    noProjectCancel_->setText(phoneText(store_, "cancel"));
    cancel_->setText(phoneText(store_, "cancel"));
    next_->setText(phoneText(store_, "next"));
    bannerCancel_->setText(phoneText(store_, "cancel"));
    for (std::size_t i = 0; i < kEditorTools.size(); ++i) {
        tools_[i]->setText(phoneText(store_, kEditorTools[i].titleKey));
    }
    parameters_->setText(phoneText(store_, "setParameters"));
    // These buttons show an icon or a symbol, so the translated word is given as a tooltip and,
    // for screen readers, as the accessible name.
    const std::pair<QToolButton*, const char*> named[] = {
        {zoomOut_, "zoomOut"}, {zoomIn_, "zoomIn"}, {fit_, "fitScreen"},
        {undo_, "undo"},       {redo_, "redo"},
    };
    for (const auto& [button, key] : named) {
        const QString text = phoneText(store_, key);
        button->setToolTip(text);
        button->setAccessibleName(text);
    }
}

// Brings the whole screen in line with the model and the store, without tracking what changed. It
// runs on each change the model reports, so every step has to give the same result when repeated.
// The sheets come last, after the page behind them is up to date.
void EditorView::refresh() {
    if (store_.state().settings.language != language_) {
        language_ = store_.state().settings.language;
        retranslate();
    }
    const EditorModel& m = *model_;
    // Without a draft the "no project" page is shown, yet the steps below still run on the hidden
    // editor; the title is the part that needs a draft and is guarded for it.
    pages_->setCurrentWidget(m.draft ? editor_ : noProject_);
    if (m.draft) {
        title_->setTitle(QString::fromStdString(m.draft->name));
    }
    // While a job is being prepared the busy bar takes the place of Next, and the button is
    // disabled as well, so it cannot start a second one meanwhile.
    const bool preparing = store_.jobPreparing();
    start_->setCurrentIndex(preparing ? 1 : 0);
    next_->setEnabled(!preparing);

    const std::optional<EditorJobBanner> banner = m.jobBanner();
    banner_->setVisible(banner.has_value());
    if (banner) {
        bannerTitle_->setText(QString::fromStdString(banner->title));
        bannerPercent_->setText(QStringLiteral("%1%").arg(banner->percent));
        // Rounds to the nearest step: 0.5004 gives 500.4 and so step 500. QProgressBar ignores a
        // value outside its range, so a fraction above 1 would leave the bar where it was.
        bannerBar_->setValue(static_cast<int>(std::lround(banner->bar * kBarSteps)));
        bannerSubtitle_->setText(QString::fromStdString(banner->subtitle));
        bannerFile_->setText(QString::fromStdString(banner->fileName));
        bannerFile_->setVisible(!banner->fileName.empty());
    }
    const std::optional<std::string>& flash = store_.flash();
    // The label is hidden without a flash, so it takes no height from the canvas.
    flash_->setVisible(flash.has_value());
    flash_->setText(flash ? QString::fromStdString(*flash) : QString());

    for (std::size_t i = 0; i < kEditorTools.size(); ++i) {
        // A click has already flipped the button's own check mark; this sets it again from the
        // model's tool, so at most the active tool stays marked. setChecked() does not emit
        // clicked, so toolTapped() is not called from here.
        tools_[i]->setChecked(kEditorTools[i].id != "photo" && m.tool == kEditorTools[i].id);
    }
    zoomPercent_->setText(QStringLiteral("%1%").arg(m.zoomPercent()));
    undo_->setEnabled(!m.undoStack.empty());
    redo_->setEnabled(!m.redoStack.empty());
    eraserBar_->sync();
    inspector_->sync();
    // Schedules a repaint instead of painting now, so several refreshes in a row can end in one
    // paint.
    canvas_->update();
    syncSheets();
}

// Turns the model's "show" flags into dialogs. The safety dialog is built here, the connection and
// preset sheets are asked of the host, and the rest is handled by syncEditSheets(). As it runs on
// every refresh, each branch needs its own guard against opening the same thing twice.
void EditorView::syncSheets() {
    EditorModel& m = *model_;
    if (m.showJobSafety && safety_.isNull()) {
        // safety_ is set before open(), because both callbacks reach the dialog through it. They
        // use deleteLater(), since the dialog may still be running its own code when it calls
        // them. Until the event loop deletes it, safety_ is not null, so a refresh set off by
        // safetyCancelled() or safetyExecuted() cannot build a second dialog.
        safety_ = new JobSafetyDialog(
            store_, true,
            [this] {
                safety_->deleteLater();
                model_->safetyCancelled();
            },
            [this] {
                safety_->deleteLater();
                model_->safetyExecuted();
            },
            this);
        safety_->setObjectName(QStringLiteral("editorSafety"));
        // open() returns at once, unlike exec(), so the refresh that led here can finish while the
        // dialog is up.
        safety_->open();
    }
    // The host shows the connection and preset sheets once per ask.
    if (m.showConnect && !connectAsked_) {
        // Set before the host is called, so that a refresh the host sets off from inside
        // openConnect() does not ask again.
        connectAsked_ = true;
        if (host_.openConnect) {
            host_.openConnect();
        }
    }
    // Remembers the flag for the next refresh. With showConnect at true, true, false, true over
    // four refreshes, the host is asked at the first and the fourth: the false in between arms it
    // again. The flag is read after the host's call, so a change made during that call counts.
    connectAsked_ = m.showConnect;
    // The same once-per-ask rule as for the connection sheet, with a marker of its own, so the two
    // asks do not block each other.
    if (m.showPresets && !presetsAsked_) {
        presetsAsked_ = true;
        if (host_.openPresets) {
            host_.openPresets();
        }
    }
    presetsAsked_ = m.showPresets;
    syncEditSheets();
}

// For each dialog, syncSurface() is given its holder, whether the model wants it shown, how to
// build it, and what to tell the model when it closes. The builders read texts and drafts from the
// model as they run, so a dialog starts with the draft and the language of that moment.
void EditorView::syncEditSheets() {
    EditorModel& m = *model_;
    syncSurface(
        codes_, m.showCodes, [this] { return new CodesSheet(*model_, this); },
        [this](QDialog&) { model_->codesCancelled(); }, this);
    syncSurface(
        textDialog_, m.showTextDlg, [this] { return new TextDialog(*model_, this); },
        [this](QDialog&) { model_->textCancelled(); }, this);
    // The alert waits for the dialog that raised it to go.
    syncSurface(
        emoji_, m.showEmojiWarn && !m.showTextDlg,
        [this] {
            // Created with NoButton so that the translated button added below is the only one.
            // QMessageBox also uses a single button as its escape button, so the Escape key can
            // dismiss the alert.
            auto* box =
                new QMessageBox(QMessageBox::Warning, QString(), phoneText(store_, "emojiRemoved"),
                                QMessageBox::NoButton, this);
            box->setObjectName(QStringLiteral("emojiAlert"));
            box->addButton(phoneText(store_, "ok"), QMessageBox::AcceptRole);
            box->setWindowModality(Qt::WindowModal);
            keepTitleWhole(*box);
            return box;
        },
        [this](QDialog&) { model_->emojiWarnClosed(); }, this);
    syncSurface(
        importer_, m.showImporter,
        [this] {
            QFileDialog* files = newFileDialog(this);
            files->setObjectName(QStringLiteral("editorImporter"));
            // Limits the choice to one existing file, which is why the closing callback looks at
            // no more than the first entry.
            files->setFileMode(QFileDialog::ExistingFile);
            // The second filter lets any file be picked, so what reaches importPhotoFile() need
            // not be one of the image types listed in the first.
            files->setNameFilters({QStringLiteral("*.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic"),
                                   QStringLiteral("*")});
            files->setWindowModality(Qt::WindowModal);
            return files;
        },
        [this](QDialog& dialog) {
            // The cast holds because the builder above returns a QFileDialog and nothing else is
            // put up for this surface.
            auto& files = static_cast<QFileDialog&>(dialog);
            const QStringList chosen = files.selectedFiles();
            // The model hears of the closing after a cancel as well as after a choice, and before
            // any import begins. The result is checked too, because selectedFiles() can name an
            // entry even when the dialog was cancelled.
            model_->importerClosed();
            if (files.result() == QDialog::Accepted && !chosen.isEmpty()) {
                model_->importPhotoFile(std::filesystem::path(chosen.front().toStdString()));
            }
        },
        this);
}

}  // namespace pelkor
