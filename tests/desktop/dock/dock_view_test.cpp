// dock_view_test.cpp - The right-hand dock, the palette bar and the status bar as widgets in the
// workspace window: the strip's layouts under the real splitter, chip clicks, layer fields, the
// console on the simulated machine, and pictures of them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "desktop/bars/palette_bar_view.h"
#include "desktop/bars/status_bar_view.h"
#include "desktop/dock/console_panel_view.h"
#include "desktop/dock/cuts_panel_view.h"
#include "desktop/dock/mac_splitter_view.h"
#include "desktop/dock/panel_tabs.h"
#include "desktop/dock/right_dock_view.h"
#include "desktop/dock/sim_panel_view.h"
#include "desktop/looks.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/dock/right_dock.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "desktop/workspace_window_fixture.h"
#include "device/session_fixture.h"
#include "geometry/region_fixtures.h"
#include "model/record_samples.h"

namespace pelkor {
namespace {

using test::saveShot;

// Our widgets carry no meta-object of their own, so findChild<T> cannot tell them apart.
template <class T>
T* childNamed(QWidget& root, const char* name) {
    return dynamic_cast<T*>(root.findChild<QWidget*>(QString::fromLatin1(name)));
}

class DockViewTest : public test::UiTest {
  protected:
    ~DockViewTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    MacWorkspaceView& openWorkspace(const std::string& language = "en",
                                    const std::string& theme = "light") {
        openWorkspaceStore(language, theme, [](Project& p) {
            p.bedW = 200;
            p.bedH = 120;
            DesignElement disc = test::rect("disc", 30, 30, 40, 40);
            disc.layer = 2;
            DesignElement tag = test::rect("tag", 90, 40, 50, 30);
            tag.layer = 5;
            tag.fill = true;
            p.elements = {disc, tag, test::rect("loose", 150, 60, 30, 30)};
            p.layers =
                std::vector<LayerParams>{test::plainLayer(2, "line"), test::plainLayer(5, "fill")};
        });
        app = std::make_unique<PELKORApp>(*store);
        return test::showWorkspaceWindow(*app, main, 1600, 1000, [this] { settle(); });
    }
    MacRightPanels& dockOf(MacWorkspaceView& view) {
        auto* dock = dynamic_cast<MacRightPanels*>(view.dock());
        EXPECT_NE(dock, nullptr);
        return *dock;
    }
    MacCutsPanel* cutsPanel(MacWorkspaceView& view) {
        return dynamic_cast<MacCutsPanel*>(dockOf(view).upperPanel());
    }
    MacWS& ws() { return app->workspace(); }

    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

TEST_F(DockViewTest, TheDockShowsTheTabsPanelsAndBarsInPlaceOfTheStandIns) {
    MacWorkspaceView& view = openWorkspace();
    MacRightPanels& dock = dockOf(view);
    EXPECT_EQ(dock.upperTitle()->title(), QStringLiteral("Move"));
    EXPECT_EQ(dock.upperTabs()->buttons().size(), 7u);
    EXPECT_TRUE(dock.upperTabs()->buttons()[1]->selected());
    EXPECT_EQ(childNamed<MacRightPanels>(view, "rightDock"), &dock);
    EXPECT_NE(childNamed<MacPaletteBar>(view, "paletteBar"), nullptr);
    EXPECT_NE(childNamed<MacStatusBar>(view, "statusBar"), nullptr);

    // A tap on a tab writes its id; an old name shows the layers under their own title and
    // no tab drawn as selected.
    QTest::mouseClick(dock.upperTabs()->buttons()[3], Qt::LeftButton);
    settle();
    EXPECT_EQ(ws().topTab(), "console");
    EXPECT_NE(dynamic_cast<MacConsolePanel*>(dock.upperPanel()), nullptr);
    QTest::mouseClick(dock.upperTabs()->buttons()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(ws().topTab(), "sim");
    EXPECT_NE(dynamic_cast<MacSimPanel*>(dock.upperPanel()), nullptr);
    ws().setTopTab("layers");
    settle();
    EXPECT_EQ(dock.upperTitle()->title(), QStringLiteral("Cuts / Layers"));
    ASSERT_NE(cutsPanel(view), nullptr);
    for (const PanelTabButton* button : dock.upperTabs()->buttons()) {
        EXPECT_FALSE(button->selected()) << button->id();
    }
    // Another language: titles, strips and panels follow, and the layout is recorded again.
    panelTabLayouts().erase("cuts");
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    settle();
    EXPECT_EQ(dock.upperTitle()->title(), QStringLiteral("切割 / 层"));
    EXPECT_EQ(dock.upperTabs()->buttons()[3]->toolTip(), QStringLiteral("控制台"));
    EXPECT_TRUE(panelTabLayouts().contains("cuts"));
    store->edit([](AppState& s) { s.settings.language = "en"; });
    settle();
    ASSERT_NE(cutsPanel(view), nullptr);

    QTest::mouseClick(dock.lowerTabs()->buttons()[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(ws().laserTab(), "library");
    EXPECT_EQ(dock.lowerTitle()->title(), QStringLiteral("Library"));

    // The lower area: at least the stored height, and never so tall that the upper panel
    // gets less than its 150.
    EXPECT_GE(dock.lowerArea()->height(), static_cast<int>(app->menu().laserH()));
    EXPECT_LE(dock.lowerArea()->height(), static_cast<int>(MacMenu::kLaserMax));
    EXPECT_GE(dock.upperPanel()->height(), static_cast<int>(kUpperPanelMinH));
}

// At the laptop sizes the lower area gives way first: the upper panel keeps its 150, whatever
// the titles and strips take, and the user's stored height comes back in a taller window.
TEST_F(DockViewTest, TheUpperPanelKeepsItsRoomAtLaptopSizes) {
    MacWorkspaceView& view = openWorkspace("de");
    MacRightPanels& dock = dockOf(view);
    for (const QSize size : {QSize(1280, 800), QSize(1366, 768)}) {
        SCOPED_TRACE(size.height());
        main->resize(size);
        settle();
        EXPECT_GE(dock.upperPanel()->height(), static_cast<int>(kUpperPanelMinH));
        EXPECT_GE(dock.lowerArea()->height(), static_cast<int>(MacMenu::kLaserMin));
    }
    saveShot(dock, "dock_upper_panels_1366x768_de.png");
    app->menu().setDockSize(MacMenu::DockSize::LaserH, 300);
    main->resize(1600, 1200);
    settle();
    EXPECT_GE(dock.lowerArea()->height(), 300);
}

TEST_F(DockViewTest, NarrowingTheDockWithTheSplitterStepsTheCutsStripThroughItsLayouts) {
    MacWorkspaceView& view = openWorkspace("de");
    ws().setTopTab("cuts");
    app->menu().setDockSize(MacMenu::DockSize::PanelW, MacMenu::kPanelMax);
    settle();
    MacRightPanels& dock = dockOf(view);
    ASSERT_EQ(panelTabLayouts().at("cuts"), 0);

    MacSplitter& splitter = *view.splitter();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(splitter.mapToGlobal(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&splitter, &event);
    };
    const QPoint start(3, 300);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<int> seen{panelTabLayouts().at("cuts")};
    for (int dx = 4; dx <= 280; dx += 4) {
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        settle();
        const int now = panelTabLayouts().at("cuts");
        EXPECT_EQ(now, static_cast<int>(dock.upperTabs()->layoutShown()));
        if (now != seen.back()) {
            seen.push_back(now);
        }
    }
    send(QEvent::MouseButtonRelease, start + QPoint(280, 0), Qt::NoButton);
    EXPECT_EQ(app->menu().panelW(), MacMenu::kPanelMin);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(panelTabLayouts().at("laser"), 0) << "the lower strip keeps its own entry";
    const std::vector<PanelTabButton*>& tabs = dock.upperTabs()->buttons();
    EXPECT_GT(tabs.back()->y(), tabs.front()->y()) << "the tabs wrap to a second row";
    saveShot(dock, "dock_narrow_wrapped_de.png");
}

TEST_F(DockViewTest, AChipClickPutsTheSelectionOnANewLayerAndPicksItsRow) {
    MacWorkspaceView& view = openWorkspace();
    ws().setTopTab("cuts");
    settle();
    auto* palette = childNamed<MacPaletteBar>(view, "paletteBar");
    ASSERT_NE(palette, nullptr);
    EXPECT_FALSE(palette->isEnabled()) << "nothing selected";
    ws().setSel({"loose"});
    settle();
    ASSERT_TRUE(palette->isEnabled());
    QTest::mouseClick(palette->chips()[4], Qt::LeftButton);
    settle();
    ASSERT_TRUE(ws().layerById(4));
    EXPECT_EQ(ws().selLayer(), 4);
    EXPECT_EQ(palette->chips()[4]->chip().border, PaletteChip::Border::Picked);
    MacCutsPanel* cuts = cutsPanel(view);
    ASSERT_NE(cuts, nullptr);
    const std::vector<QWidget*>& rows = cuts->rowWidgets();
    ASSERT_EQ(rows.size(), 3u) << "layers 2, 5 and 4; no shape is left without a layer";
    EXPECT_EQ(rows[2]->property("layer").toLongLong(), 4);
    EXPECT_TRUE(rows[2]->property("picked").toBool());
    EXPECT_FALSE(rows[0]->property("picked").toBool());

    // A tap on another row picks it.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(ws().selLayer(), 5);
}

// Every title of the layers header is shown whole, in every language, and the rows' cells
// line up under it.
TEST_F(DockViewTest, TheLayersHeaderShowsItsWholeTitles) {
    for (const char* language : {"en", "de", "ar", "zh"}) {
        SCOPED_TRACE(language);
        app.reset();
        MacWorkspaceView& view = openWorkspace(language);
        ws().setTopTab("cuts");
        settle();
        MacCutsPanel* cuts = cutsPanel(view);
        ASSERT_NE(cuts, nullptr);
        QWidget* header = cuts->findChild<QWidget*>(QStringLiteral("layerHeader"));
        ASSERT_NE(header, nullptr);
        const QList<QLabel*> titles = header->findChildren<QLabel*>();
        ASSERT_EQ(titles.size(), 7);
        for (const QLabel* title : titles) {
            EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()),
                      title->contentsRect().width())
                << title->text().toStdString();
            EXPECT_TRUE(title->toolTip().isEmpty())
                << "not shortened: " << title->text().toStdString();
        }
        ASSERT_FALSE(cuts->rowWidgets().empty());
        const auto* output =
            cuts->rowWidgets().front()->findChild<QWidget*>(QStringLiteral("output"));
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->width(), titles[4]->width()) << "the switch column is the title's width";
    }
}

TEST_F(DockViewTest, TheStatusSwitchesAndThePaletteLabelsFollowClicksAndPreferences) {
    MacWorkspaceView& view = openWorkspace();
    auto* status = childNamed<MacStatusBar>(view, "statusBar");
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->toggles().size(), 4u);
    EXPECT_TRUE(status->toggles()[3]->isOn());
    QTest::mouseClick(status->toggles()[3], Qt::LeftButton);
    settle();
    EXPECT_FALSE(ws().allowShear());
    EXPECT_FALSE(status->toggles()[3]->isOn());
    EXPECT_TRUE(status->toggles()[0]->isOn());
    EXPECT_FALSE(status->selection()->isVisible()) << "nothing selected";
    EXPECT_EQ(status->pointer()->text(), QStringLiteral("x: \u2014, y: \u2014"));
    EXPECT_EQ(status->connection()->text(), QStringLiteral("Disconnected"));

    auto* palette = childNamed<MacPaletteBar>(view, "paletteBar");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->chips()[30]->chip().label, "T1");
    MacPrefsData prefs = app->prefs().d();
    prefs.paletteLabels = false;
    app->prefs().save(prefs);
    settle();
    EXPECT_EQ(palette->chips()[30]->chip().label, " ");
    EXPECT_GE(palette->chips()[30]->height(), 24) << "the chips keep their height";
}

TEST_F(DockViewTest, ALayerFieldStoresTheClampedValueOnReturnOnly) {
    MacWorkspaceView& view = openWorkspace();
    ws().setTopTab("cuts");
    ws().setSelLayer(2);
    settle();
    MacCutsPanel* cuts = cutsPanel(view);
    ASSERT_NE(cuts, nullptr);
    QLineEdit* passes = cuts->field(QStringLiteral("passes"));
    ASSERT_NE(passes, nullptr);
    passes->setFocus();
    passes->selectAll();
    QTest::keyClicks(passes, "60");
    EXPECT_TRUE(ws().fieldFocused());
    QTest::keyClick(passes, Qt::Key_Return);
    settle();
    EXPECT_EQ(ws().layerById(2)->passes, 50);
    EXPECT_FALSE(ws().fieldFocused()) << "the field went with the keyboard; the shortcuts are back";

    QLineEdit* interval = cuts->field(QStringLiteral("interval"));
    ASSERT_NE(interval, nullptr);
    interval->setFocus();
    interval->selectAll();
    QTest::keyClicks(interval, "inf");
    QTest::keyClick(interval, Qt::Key_Return);
    settle();
    EXPECT_EQ(ws().layerById(2)->interval, 0.1) << "no finite number, nothing stored";
    EXPECT_EQ(ws().undoStack().size(), 1u);

    // Leaving the fields shows the stored values again.
    interval->clearFocus();
    settle();
    EXPECT_EQ(cuts->field(QStringLiteral("interval"))->text(), QStringLiteral("0.100"));
    EXPECT_EQ(cuts->field(QStringLiteral("passes"))->text(), QStringLiteral("50"));
}

TEST_F(DockViewTest, PicturesOfTheDockInEnglishLightAndChineseDark) {
    for (const auto& [language, theme, file] :
         {std::tuple{"en", "light", "dock_cuts_library_en_light.png"},
          std::tuple{"zh", "dark", "dock_cuts_library_zh_dark.png"}}) {
        SCOPED_TRACE(language);
        app.reset();
        settle();
        MacWorkspaceView& view = openWorkspace(language, theme);
        ws().setTopTab("cuts");
        ws().setLaserTab("library");
        ws().setSel({"tag"});
        ws().setSelLayer(5);
        ws().setCursor(Point{42.5, 17});
        settle();
        MacCutsPanel* cuts = cutsPanel(view);
        ASSERT_NE(cuts, nullptr);
        EXPECT_EQ(cuts->rowWidgets().size(), 3u) << "Default, C02, C05";
        auto* status = childNamed<MacStatusBar>(view, "statusBar");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->selection()->isVisible());
        EXPECT_FALSE(status->machine()->isVisible());
        saveShot(*main, file);
    }
}

// The console panel on the live session with the simulated machine.
class ConsolePanelTest : public test::SessionTest {
  protected:
    ConsolePanelTest() {
        test::qtApp();
        ws.setStore(store.get());
        panel = std::make_unique<MacConsolePanel>(*store, ws, 1.0);
    }
    ~ConsolePanelTest() override {
        panel.reset();
        ws.setStore(nullptr);
        stopSession();
    }
    void settleUi() { test::settleQt(executor); }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    std::unique_ptr<MacConsolePanel> panel;
};

TEST_F(ConsolePanelTest, SendingG90LogsTheCommandAndTheReply) {
    panel->resize(420, 360);
    panel->show();
    QTest::keyClicks(panel->field(), "G90");
    EXPECT_FALSE(panel->sendButton()->isEnabled()) << "no machine yet";
    connectSimulator();
    settleUi();
    clearConsole();
    settleUi();
    ASSERT_TRUE(panel->sendButton()->isEnabled());
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    EXPECT_EQ(panel->field()->text(), QString()) << "cleared at once";
    ASSERT_TRUE(settle([&] { return consoleHas("< ok"); }));
    settleUi();
    EXPECT_EQ(panel->rows(), (std::vector<std::string>{"> G90", "< ok"}));
    EXPECT_EQ(panel->logView()->toPlainText(), QStringLiteral("> G90\n< ok"));
    EXPECT_FALSE(panel->sendButton()->isEnabled()) << "nothing typed";

    // While the field has the keyboard, the workspace's shortcuts leave the typing alone.
    panel->activateWindow();
    panel->field()->setFocus();
    settleUi();
    EXPECT_TRUE(ws.fieldFocused());
}

// Each upper panel of the dock in English light and dark, Arabic and Chinese at 1366 × 768: the
// picked tab shows its panel, with at least the upper area's least height, in the language's
// direction.
TEST_F(DockViewTest, PicturesOfTheUpperPanelsInEachLook) {
    for (const test::Look& look : test::kLooks) {
        app.reset();
        settle();
        store.reset();
        executor.runReady();
        MacWorkspaceView& view = openWorkspace(look.language, look.theme);
        main->resize(1366, 768);
        settle();
        MacRightPanels& dock = dockOf(view);
        EXPECT_EQ(dock.layoutDirection(), look.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        for (std::size_t i = 0; i < dock.upperTabs()->buttons().size(); ++i) {
            PanelTabButton* tab = dock.upperTabs()->buttons()[i];
            const std::string id = tab->id();
            const std::string name = "dock-upper-" + id + "-" + look.name() + ".png";
            SCOPED_TRACE(name);
            QTest::mouseClick(tab, Qt::LeftButton);
            settle();
            // Picking a tab rebuilds the strip; its buttons are asked for again.
            EXPECT_TRUE(dock.upperTabs()->buttons()[i]->selected());
            ASSERT_NE(dock.upperPanel(), nullptr);
            EXPECT_TRUE(dock.upperPanel()->isVisible());
            EXPECT_GE(dock.upperPanel()->height(), static_cast<int>(kUpperPanelMinH));
            EXPECT_FALSE(dock.upperTitle()->title().isEmpty());
            saveShot(dock, name);
        }
    }
}

}  // namespace
}  // namespace pelkor
