// shell_texts_test.cpp - The window shell in Arabic: every text from the tables, every window
// and bar right to left, and a picture of it in the build folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>

#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/phone_cover.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/start_notices.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "library/generator_catalogue.h"
#include "phone/main_tab_view.h"
#include "phone/model/device/presets_model.h"

namespace pelkor::test {
namespace {

bool hasArabicLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

bool hasLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Every text a person reads in the window: its title, labels, buttons and tabs.
QStringList textsOf(const QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    for (const QTabBar* bar : window.findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            texts << bar->tabText(i);
        }
    }
    return texts;
}

// The texts that are neither Arabic, nor the program's name, nor the name of a project (the
// user's own text), nor the names of links that the Arabic table keeps in Latin letters, nor
// the rows of the built-in material presets (their names, notes and settings are the table's
// own data in every language).
QStringList notArabic(const QWidget& window, const AppStore& store) {
    QStringList own{QStringLiteral("PELKOR Studio"), QStringLiteral("Wi\u2011Fi AP"),
                    QStringLiteral("Wi\u2011Fi STA"), QStringLiteral("BLE"),
                    // The property bar's unit symbols are the same in every language.
                    QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("mm/min")};
    for (const SharedProject& project : store.projects()) {
        own << QString::fromStdString(project->name);
    }
    // The user's own name and e-mail, and the machine's state word as it reports it.
    own << QString::fromStdString(store.state().profile.name)
        << QString::fromStdString(store.state().profile.email)
        << QString::fromStdString(store.state().device.state);
    // The Device tab's status cells say ON and OFF, and the settings screen's machine section
    // reads the same, in every language.
    own << QStringLiteral("ON") << QStringLiteral("OFF") << QStringLiteral("Machine")
        << QStringLiteral("Max S") << QStringLiteral("Laser mode");
    const QRegularExpression machineFigure(QStringLiteral(
        "^([XYFS] -?\\d+(\\.\\d)?|F\\d+ (mm|in)/(min|s) \u00b7 \\d+\\.\\d\\d (mm|in)|"
        "Jog step \\d+\\.\\d mm|Jog feed \\d+)$"));
    // What the user named stays as named: the Home tab shows category names in its chips
    // ("Default (2)") and its project subtitles ("Default · 1 · 300×200 mm", the unit in Latin
    // letters as every Arabic length shows it).
    QStringList named;
    for (const ProjectCategory& category : store.state().categories) {
        named << QString::fromStdString(category.name);
    }
    auto onlyNamed = [&named](QString text) {
        for (const QString& name : named) {
            text.remove(name);
        }
        text.remove(QStringLiteral(" mm"));
        return !hasLetter(text);
    };
    for (const MaterialPreset& preset : materialPresets()) {
        own << QString::fromStdString(preset.name) << QString::fromStdString(preset.note)
            << QString::fromStdString(presetSummary(preset));
    }
    // The template catalogue's titles and descriptions are English outside Chinese; a card may
    // show only their beginning.
    QStringList catalogue;
    for (const DesignGenerator& entry : generatorCatalogue()) {
        catalogue << QString::fromStdString(entry.titleEn) << QString::fromStdString(entry.descEn);
    }
    auto fromCatalogue = [&catalogue](QString text) {
        if (text.endsWith(QChar(0x2026))) {
            text.chop(1);
        }
        return std::any_of(catalogue.begin(), catalogue.end(),
                           [&text](const QString& entry) { return entry.startsWith(text); });
    };
    QStringList foreign;
    for (const QString& text : textsOf(window)) {
        if (hasLetter(text) && !hasArabicLetter(text) && !own.contains(text) && !onlyNamed(text) &&
            !fromCatalogue(text) && !machineFigure.match(text).hasMatch()) {
            foreign << text;
        }
    }
    return foreign;
}

class ShellTextsTest : public UiTest {
  protected:
    ShellTextsTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "ar"; });
        app = std::make_unique<PELKORApp>(*store);
    }
    ~ShellTextsTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    void save(QWidget& window, const char* name) {
        settle();
        const std::filesystem::path file = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / name;
        EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(ShellTextsTest, TheArabicShellShowsArabicTextsInEveryWindowAndMirrorsThem) {
    MainWindow& main = app->showMainWindow();
    settle();
    ASSERT_TRUE(main.rootView()->showsWizard());
    EXPECT_EQ(notArabic(main, *store), QStringList()) << "the first-connect stand-in";
    EXPECT_EQ(main.layoutDirection(), Qt::RightToLeft);
    save(main, "shell-ar-wizard.png");

    store->edit([](AppState& s) { s.onboardingDone = true; });
    settle();
    QStringList workspaceForeign = notArabic(main, *store);
    // The status bar's pointer position names its axes x and y in every language, and the
    // dock's job monitor tab keeps its English title in every language.
    workspaceForeign.removeAll(QStringLiteral("x: \u2014, y: \u2014"));
    workspaceForeign.removeAll(QStringLiteral("Job Monitor"));
    // The move page names the axes X, Y and Z in its read-outs and fields in every language.
    for (const QString& axis : {QStringLiteral("X"), QStringLiteral("Y")}) {
        workspaceForeign.removeAll(axis);
    }
    workspaceForeign.removeIf([](const QString& text) {
        return QRegularExpression(QStringLiteral("^[XYZ]: -?\\d+\\.\\d\\d$"))
            .match(text)
            .hasMatch();
    });
    // The job panel's precision read-out gives its interval and resolution in mm and DPI, and
    // its model picker names the machine model, in every language.
    workspaceForeign.removeIf([](const QString& text) {
        return QRegularExpression(
                   QStringLiteral("^\\d+\\.\\d\\d mm \u00b7 \\d+ DPI$|^PELKOR V\\d+$"))
            .match(text)
            .hasMatch();
    });
    EXPECT_EQ(workspaceForeign, QStringList()) << "the workspace";
    const auto* workspace = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
    ASSERT_NE(workspace, nullptr);
    EXPECT_GT(workspace->toolStrip()->mapTo(workspace, QPoint()).x(),
              workspace->canvas()->mapTo(workspace, QPoint()).x())
        << "the tool strip stands on the right";
    save(main, "shell-ar-workspace.png");

    for (const char* kind : {"settings", "device"}) {
        SCOPED_TRACE(kind);
        QWidget* dialog = app->windows().open(kDialogWindowGroup, std::string(kind));
        settle();
        QStringList foreign = notArabic(*dialog, *store);
        // The axis names and the GCode tab read the same in every language.
        for (const QString& fixed :
             {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("GCode")}) {
            foreign.removeAll(fixed);
        }
        EXPECT_EQ(foreign, QStringList());
        EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    }

    MainTabView* phone = showPhoneCover(*app, [this] { settle(); });
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(notArabic(*phone, *store), QStringList()) << "the phone-style tabs";
    EXPECT_EQ(phone->layoutDirection(), Qt::RightToLeft);
    const QTabBar* bar = phone->tabs()->tabBar();
    ASSERT_EQ(bar->count(), 4);
    EXPECT_TRUE(bar->isRightToLeft());
    EXPECT_GT(bar->tabRect(0).center().x(), bar->tabRect(3).center().x())
        << "the first tab sits on the right";
    save(*phone, "shell-ar-phone.png");

    for (MainTabPresentation what : kMainTabPresentations) {
        SCOPED_TRACE(static_cast<int>(what));
        phone->model().setOpen(what, true);
        settle();
        const QWidget* shown =
            what == MainTabPresentation::Editor ? phone->editorCover() : phone->sheet(what);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(notArabic(*shown, *store), QStringList());
        EXPECT_EQ(shown->layoutDirection(), Qt::RightToLeft);
        phone->model().setOpen(what, false);
        settle();
    }
}

TEST_F(ShellTextsTest, TheStartNoticeIsArabicAndOtherLanguagesGoBackLeftToRight) {
    MainWindow& main = app->showMainWindow();
    StartFindings found;
    found.readOnly = true;
    found.settingsSetAside = "/tmp/store.sqlite3.unreadable-1";
    QMessageBox* notice = showStartNotice(*store, main, found);
    ASSERT_NE(notice, nullptr);
    settle();
    EXPECT_EQ(notArabic(*notice, *store), QStringList());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("/tmp/store.sqlite3.unreadable-1")));
    EXPECT_EQ(notice->layoutDirection(), Qt::RightToLeft);
    save(*notice, "start-notice-ar.png");
    notice->close();

    store->edit([](AppState& s) { s.settings.language = "de"; });
    // The title follows the document's fingerprint, taken on a worker.
    ASSERT_TRUE(settleUntil([&] { return !app->file().busy(); }));
    EXPECT_EQ(main.layoutDirection(), Qt::LeftToRight);
    // The window carries the document's name, which no language changes.
    EXPECT_EQ(main.windowTitle(), QString::fromStdString(store->activeProject()->name));
}

}  // namespace
}  // namespace pelkor::test
