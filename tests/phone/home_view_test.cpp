// home_view_test.cpp - The Home tab as widgets: rows, swipes, menus, sheets, the layout switch,
// the chips and the camera tile, with screenshots of its layouts and sheets.
#include "phone/home/home_view.h"
#include "desktop/label_ink.h"
#include "desktop/looks.h"
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/import/import_blob.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "geometry/region_fixtures.h"
#include "i18n/i18n.h"
#include "phone/create/cases_catalog_view.h"
#include "phone/create/create_controls.h"
#include "phone/home/banner_view.h"
#include "phone/home/device_card_view.h"
#include "phone/home/history_view.h"
#include "phone/home/home_controls.h"
#include "phone/home/home_sheets_view.h"
#include "phone/home/job_progress_line.h"
#include "phone/home/project_thumb_view.h"
#include "phone/home/project_tile.h"
#include "phone/imported_triangle.h"
#include "phone/model/home/project_thumb.h"

namespace pelkor::test {
namespace {

using test::labelColumns;
using test::saveShot;

// Passes box an empty second argument, so the fixtures below name just an element's type, corner
// and size; text, points and rotation are set on the result afterwards.
DesignElement element(const std::string& type, double x, double y, double w, double h) {
    return box(type, "", x, y, w, h);
}

// Holds the store data and the view that the Home tests share. Building happens in openFixture
// rather than in a constructor, so a test can pick the language and theme first, and the history
// test can call open() alone and never make a HomeView.
class HomeViewTest : public UiTest {
  protected:
    // The view goes first, so it is not alive while the style and direction are put back; after a
    // test that never called openFixture the reset does nothing. GridInArabicDark and
    // PicturesInEachLook change the look, and without this cleanup the tests after them could
    // start dark or right to left.
    ~HomeViewTest() override {
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
        settle();
    }

    // Three categories besides the default, archived projects, and a job running on the
    // simulated machine.
    void openFixture(const std::string& language = "en", const std::string& theme = "light") {
        // open() has to run before the first use of the store. The view is made last, after all
        // the data, so its first build already shows the complete fixture.
        open();
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = theme;
            // The list layout and the "all" filter are set explicitly, since the swipe tests need
            // rows and tileOf finds only the projects that the current filter shows.
            s.settings.homeProjectsView = "list";
            s.selectedCategoryId = "all";
            s.profile.name = "Ada Lovelace";
        });
        wood = store->createCategory("Wood", "#E8C36A")->id;
        acrylic = store->createCategory("Acrylic", "#5B9CFF")->id;
        gifts = store->createCategory("Gifts", "#FF6B4A")->id;
        coaster = addProject("Coaster", wood, [](Project& p) {
            p.elements = {element("ellipse", 0, 0, 90, 90), element("text", 20, 35, 50, 20)};
            p.elements[1].text = "OAK";
        });
        sign = addProject("Door sign", acrylic, [](Project& p) {
            DesignElement wave = element("draw", 0, 0, 0, 0);
            // A drawn element gets its shape from its points, so it is created with a zero box and
            // the wave is set here.
            wave.points = pointFs({{0, 0}, {60, 40}, {120, 10}});
            p.elements = {element("rect", 0, 0, 120, 50), wave};
        });
        tag = addProject("Pet tag", gifts, [](Project& p) {
            p.elements = {element("rect", 0, 0, 40, 20)};
            p.elements[0].rotation = 15;
        });
        // Being archived and in Wood at once is what separates two counts: the Wood chip says 1,
        // while the question before deleting Wood says 2.
        old = addProject("Old box", wood, [](Project& p) { p.archived = true; });
        // Archived and without a category. Its id is not kept, as no test asks for this project by
        // id.
        addProject("Draft", "", [](Project& p) {
            p.archived = true;
            p.elements = {element("barcode", 0, 0, 40, 15)};
        });
        store->edit([](AppState& s) {
            s.device.connected = true;
            s.device.isVirtual = true;
            s.device.connectionType = "simulator";
            s.device.name = "Simulator";
            JobState job;
            job.projectName = "Coaster";
            job.status = "running";
            // The job starts 15 seconds before the round time. With the 60 second estimate set
            // below, the device card should show 15 / 60 = 25 percent and 0:45 left, which
            // TopBlockGreetsAndFollowsTheJob checks.
            job.startedAtMs = 1'700'000'000'000 - 15'000;
            job.transport = "simulator";
            s.job = job;
        });
        store->setJobEstimateMs(60'000);
        HomeActions actions;
        // There is no real editor here. The callback counts its calls, so a test can tell one
        // opening from none or from two.
        actions.openEditor = [this] { ++editorOpened; };
        view = std::make_unique<HomeView>(*store, actions);
        view->resize(420, 1500);
        view->show();
        settle();
    }

    // Creates the project through the store, then shapes it in a second edit. The category is
    // written after shape has run, so the argument wins over whatever shape sets, and an empty id
    // is written as it is. The id returned comes from the project as it was created, which the
    // edit leaves alone.
    std::string addProject(const std::string& name, const std::string& category,
                           const std::function<void(Project&)>& shape) {
        SharedProject p = store->createProject(name, category);
        store->editProject(p->id, [&](Project& project) {
            shape(project);
            project.categoryId = category;
        });
        return p->id;
    }

    // Rebuilds before looking, so that a store change made just before is already in the tiles.
    // The id must belong to a project that the current filter and archive fold show. The check is
    // an EXPECT because ASSERT macros can only be used in functions that return void. Tests about
    // tiles being kept call view->tileOf directly instead, to avoid forcing this rebuild.
    ProjectTile& tileOf(const std::string& id) {
        view->rebuildNow();
        settle();
        ProjectTile* tile = view->tileOf(id);
        EXPECT_NE(tile, nullptr) << id;
        return *tile;
    }

    // Paints once, so that every shown thumbnail is asked for, and waits for the worker's
    // drawings to reach the cache and their views.
    void drawThumbnails() {
        view->grab();
        // A timeout here ends only this helper; the calling test is marked as failed but goes on
        // to its next line.
        ASSERT_TRUE(QTest::qWaitFor([] { return projectThumbsDrawing() == 0; }, 10'000));
        settle();
    }

    // What the session does with each machine status report.
    void statusReports(int count) {
        // State and position change with each report, so no report equals the one before it.
        // Settling inside the loop lets the view react to each report separately instead of to the
        // last of the batch.
        for (int i = 0; i < count; ++i) {
            store->editDevice([i](DeviceState& d) {
                d.state = i % 2 == 0 ? "Run" : "Idle";
                d.mposX = i;
            });
            // The job is dereferenced without a check, so statusReports needs the running job that
            // openFixture sets.
            store->editJobProgress([i](std::optional<JobState>& job,
                                       std::optional<JobCheckpoint>&) { job->sent = i; });
            settle();
        }
    }

    // Presses in the middle, moves half of dx, then releases at the full dx; a negative dx goes
    // left. A drag of -80 reports -40 on the move and -80 on release. The events go straight to
    // the widget, so the end point may lie outside it, as with three quarters of a row's width
    // from its middle.
    void drag(QWidget& widget, int dx) {
        const QPoint from(widget.width() / 2, widget.height() / 2);
        QTest::mousePress(&widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(&widget, from + QPoint(dx / 2, 0));
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, from + QPoint(dx, 0));
        settle();
    }

    // Sends the context menu event itself, so the tests do not depend on a platform turning a
    // right button press into one. The same point is given in local and in global coordinates.
    void rightClick(QWidget& widget) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                widget.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&widget, &event);
        settle();
    }

    // Menu entries carry the number of their action as object name, so the choice does not depend
    // on their texts or language. If no entry matches, nothing is triggered and the test fails at
    // its next check of the sheet.
    void chooseFromMenu(HomeMenuAction action) {
        ASSERT_NE(view->menu(), nullptr);
        for (QAction* entry : view->menu()->actions()) {
            if (entry->objectName() == QString::number(static_cast<int>(action))) {
                entry->trigger();
            }
        }
        settle();
    }

    // Ids of the categories and projects, empty until openFixture fills them.
    std::string wood, acrylic, gifts, coaster, sign, tag, old;
    int editorOpened = 0;
    std::unique_ptr<HomeView> view;
};

TEST_F(HomeViewTest, ARowClickOpensTheEditorOnThatProject) {
    openFixture();
    QTest::mouseClick(&tileOf(sign), Qt::LeftButton);
    settle();
    EXPECT_EQ(editorOpened, 1);
    EXPECT_EQ(store->state().activeProjectId, sign);
}

// Follows one row through both directions: left reveals Delete, right reveals Archive. The short
// drags only reveal a button; the long ones at the end show where the two directions differ.
TEST_F(HomeViewTest, ARowDragShowsItsSwipeButtons) {
    openFixture();
    ProjectTile& row = tileOf(tag);
    drag(row, -80);
    EXPECT_TRUE(row.deleteButton()->isVisible());
    EXPECT_FALSE(row.archiveButton()->isVisible());
    // The drag also begins and ends with a press and a release on the row, which must not count as
    // the click that opens the editor.
    EXPECT_EQ(editorOpened, 0);
    QTest::mouseClick(row.deleteButton(), Qt::LeftButton);
    settle();
    // Deleting only asks.
    QMessageBox* confirmation = view->deleteConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), QStringLiteral("“Pet tag” will be permanently removed."));
    saveShot(*confirmation, "home-delete-confirmation.png");
    // Cancelling must close the question and leave the project in the store, which the next two
    // checks confirm.
    QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("cancelDelete")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(view->deleteConfirmation(), nullptr);
    ASSERT_NE(store->project(tag), nullptr);

    // The tile is looked up again, since the earlier reference need not outlive the rebuilds in
    // between.
    ProjectTile& again = tileOf(tag);
    drag(again, 80);
    ASSERT_TRUE(again.archiveButton()->isVisible());
    EXPECT_EQ(again.archiveButton()->text(), QStringLiteral("Archive"));
    QTest::mouseClick(again.archiveButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->project(tag)->archived);
    EXPECT_EQ(store->flash(), "Archived");

    // A drag across more than half the row archives at once; deleting never does.
    ProjectTile& full = tileOf(sign);
    // Three quarters of the width is past the half: in a row 400 wide the drag is 300 against a
    // limit of 200, so no click on Archive is needed. The drag of 80 above stayed below it.
    drag(full, full.width() * 3 / 4);
    EXPECT_TRUE(store->project(sign)->archived);
    ProjectTile& farLeft = tileOf(coaster);
    // The same distance to the left leaves the project in the store and only shows the Delete
    // button.
    drag(farLeft, -farLeft.width() * 3 / 4);
    EXPECT_NE(store->project(coaster), nullptr);
    EXPECT_TRUE(farLeft.deleteButton()->isVisible());
}

// Status reports come every second while a machine is connected: they reach the device card
// and nothing else, so a row's revealed swipe button and the rename field the user types in
// stay. A change of another project updates its row in place.
TEST_F(HomeViewTest, ARevealedSwipeAndARenameFieldOutlastStatusReports) {
    openFixture();
    ProjectTile& row = tileOf(tag);
    drag(row, -80);
    ASSERT_TRUE(row.deleteButton()->isVisible());
    // These pointers are taken without tileOf of the fixture, whose forced rebuild could hide what
    // the test looks for. Finding the same pointers later means that the tiles were kept rather
    // than built anew.
    ProjectTile* coasterRow = view->tileOf(coaster);
    ProjectTile* signRow = view->tileOf(sign);
    statusReports(10);
    EXPECT_EQ(view->tileOf(tag), &row);
    EXPECT_TRUE(row.deleteButton()->isVisible());
    EXPECT_EQ(view->tileOf(coaster), coasterRow);
    EXPECT_EQ(view->tileOf(sign), signRow);

    store->editProject(coaster, [](Project& p) {
        p.name = "Cork coaster";
        // The time stamp moves along with the name because it is what marks a new version of a
        // project, also for its thumbnail.
        p.updatedAt += 1;
    });
    settle();
    EXPECT_EQ(view->tileOf(coaster), coasterRow) << "the changed project's row is kept";
    EXPECT_TRUE(coasterRow->findChild<QLabel*>() != nullptr);
    bool renamed = false;
    // The labels carry no names to search by, so all of the row's labels are looked through for
    // the new text.
    for (const QLabel* label : coasterRow->findChildren<QLabel*>()) {
        renamed = renamed || label->text() == QStringLiteral("Cork coaster");
    }
    EXPECT_TRUE(renamed);
    EXPECT_EQ(view->tileOf(tag), &row);
    EXPECT_TRUE(row.deleteButton()->isVisible());

    view->model().openCategories();
    settle();
    auto* manager = dynamic_cast<CategoryManagerDialog*>(view->sheet());
    ASSERT_NE(manager, nullptr);
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("editCategory")),
                      Qt::LeftButton);
    settle();
    // QPointer turns null when the field is destroyed. If a status report rebuilt the sheet, the
    // check below would fail cleanly, where a plain pointer would be left dangling.
    QPointer<QLineEdit> field = manager->findChild<QLineEdit*>(QStringLiteral("editCategoryName"));
    ASSERT_TRUE(field);
    // A field only gets the keyboard focus in an active window, so the sheet is activated before
    // setFocus.
    manager->activateWindow();
    field->setFocus();
    QTest::keyClicks(field, "Oak");
    settle();
    // Asserted before the reports come, since the same check after them would prove nothing if the
    // focus had never been there.
    ASSERT_EQ(QApplication::focusWidget(), field.data());
    statusReports(10);
    ASSERT_TRUE(field) << "the rename field was built again";
    EXPECT_EQ(QApplication::focusWidget(), field.data());
    // Only the end is compared, because the field opens with the category's present name and the
    // typed text may follow it.
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("Oak")));
}

// A thumbnail missing from the cache is drawn on a worker while the wood tone stands in; once
// drawn, another view of the same version and size takes it from the cache.
// A polygon imported from an SVG is drawn in its thumbnail where the desktop canvas has its
// edges, not as its box.
TEST_F(HomeViewTest, AnImportedPolygonsThumbnailDrawsItsOutline) {
    // Needs no store and no view: the picture is rendered directly, and the same fit that places
    // the drawing translates millimetres into pixels for the checks.
    Project project;
    project.elements = {test::importedTriangle()};
    const ThumbSize size{200, 200};
    const QImage picture = renderProjectThumb(project, size, 1);
    const ThumbFit fit = thumbFit(project, size);
    const auto pixel = [&](Point mm) {
        return picture.pixelColor(static_cast<int>(std::lround(fit.px(mm.x))),
                                  static_cast<int>(std::lround(fit.py(mm.y))));
    };
    // The wood tone behind the drawing. Its red of 233 is far above the limit of 160 used for ink
    // below, so bare wood cannot pass as an edge.
    const QColor background(233, 211, 176);
    const std::vector<Point> middles = test::outlineMiddles(project.elements[0]);
    ASSERT_EQ(middles.size(), 3u);
    for (Point middle : middles) {
        EXPECT_LT(pixel(middle).red(), 160)
            << "ink on the edge at " << middle.x << ", " << middle.y;
    }
    // Corners of the bounding box that the outline does not touch. They must be exactly the wood
    // tone; a thumbnail that drew the box would have ink there.
    const std::vector<Point> corners = test::cornersOffTheOutline(project.elements[0]);
    ASSERT_FALSE(corners.empty());
    for (Point corner : corners) {
        EXPECT_EQ(pixel(corner).rgb(), background.rgb())
            << "no box corner at " << corner.x << ", " << corner.y;
    }
    test::saveShot(picture, "home-thumb-imported-polygon.png");
}

TEST_F(HomeViewTest, ThumbnailsAreDrawnOnAWorkerThenServedFromTheCache) {
    openFixture();
    // The cache is reached through free functions and not through the store, so a picture from an
    // earlier test could still be in it. A new time stamp makes sure that this one has to be
    // drawn.
    store->editProject(sign, [](Project& p) { p.updatedAt += 7; });  // a version never drawn
    SharedProject shown;
    // Takes the project from the list after the edit, so that the thumbnail gets the version with
    // the new time stamp.
    for (const SharedProject& p : store->projects()) {
        shown = p->id == sign ? p : shown;
    }
    ASSERT_TRUE(shown);
    ProjectThumbView thumb(*store, shown, 56);
    thumb.grab();
    // At least one and not exactly one, because the count is not tied to this view and the Home
    // view behind it has thumbnails too.
    EXPECT_GE(projectThumbsDrawing(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([] { return projectThumbsDrawing() == 0; }, 10'000));
    settle();
    const QImage drawn = thumb.grab().toImage();
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            inked += drawn.pixelColor(x, y).red() < 150;
        }
    }
    EXPECT_GT(inked, 20);
    ProjectThumbView again(*store, shown, 56);
    again.grab();
    // Nothing is being drawn right after the second view has painted, so its picture came from the
    // cache.
    EXPECT_EQ(projectThumbsDrawing(), 0u);
}

TEST_F(HomeViewTest, MenuEditSheetSaves) {
    openFixture();
    rightClick(tileOf(coaster));
    ASSERT_NE(view->menu(), nullptr);
    // Qt keeps a separator as an action of its own, so it counts here.
    EXPECT_EQ(view->menu()->actions().size(), 6);  // five entries and the separator
    chooseFromMenu(HomeMenuAction::Edit);
    auto* sheet = dynamic_cast<ProjectSheetDialog*>(view->sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("editSheet"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Coaster"));
    saveShot(*sheet, "home-edit-sheet.png");
    sheet->nameField()->selectAll();
    // The two spaces replace the selected name. A name of nothing but spaces counts as empty, so
    // the sheet cannot be saved.
    QTest::keyClicks(sheet->nameField(), "  ");
    EXPECT_FALSE(sheet->rightButton()->isEnabled());
    // Typed behind the two spaces, so the field holds spaces at both ends. The store is expected
    // to hold "Oak coaster", which shows that saving trims the name.
    QTest::keyClicks(sheet->nameField(), "Oak coaster ");
    ASSERT_TRUE(sheet->rightButton()->isEnabled());
    QTest::mouseClick(sheet->categoryRow(gifts), Qt::LeftButton);
    QTest::mouseClick(sheet->rightButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->sheet(), nullptr);
    EXPECT_EQ(store->project(coaster)->name, "Oak coaster");
    EXPECT_EQ(store->project(coaster)->categoryId, gifts);
}

TEST_F(HomeViewTest, CreateSheetLeadsIntoTheEditor) {
    openFixture();
    QTest::mouseClick(view->newProjectButton(), Qt::LeftButton);
    settle();
    auto* sheet = dynamic_cast<ProjectSheetDialog*>(view->sheet());
    ASSERT_NE(sheet, nullptr);
    saveShot(*sheet, "home-create-sheet.png");
    // Types one character more than the field takes: of 49 only 48 arrive, and the stored name has
    // the same 48.
    QTest::keyClicks(sheet->nameField(), QString(49, QLatin1Char('x')));
    EXPECT_EQ(sheet->nameField()->text().size(), 48);
    QTest::mouseClick(sheet->rightButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->sheet(), nullptr);
    EXPECT_EQ(editorOpened, 1);
    EXPECT_EQ(store->activeProject()->name, std::string(48, 'x'));
    // The sheet was confirmed without choosing a category, so the project falls to the default
    // one.
    EXPECT_EQ(store->activeProject()->categoryId, "cat_default");
    EXPECT_EQ(store->flash(), "Project created");
}

TEST_F(HomeViewTest, TheLayoutSwitchAndTheChips) {
    openFixture();
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("emptyState")));
    drawThumbnails();
    saveShot(*view, "home-list-en-light.png");
    QTest::mouseClick(view->gridButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->state().settings.homeProjectsView, "grid");
    const ProjectTile& card = tileOf(coaster);
    EXPECT_EQ(card.archiveButton(), nullptr);  // cards have no swipe buttons
    ASSERT_NE(view->tileOf(sign), nullptr);
    // Two columns of equal width.
    EXPECT_NEAR(card.width(), view->tileOf(sign)->width(), 1);
    EXPECT_NE(card.x(), view->tileOf(sign)->x());
    drawThumbnails();
    saveShot(*view, "home-grid-en-light.png");
    QTest::mouseClick(view->listButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->state().settings.homeProjectsView, "list");
    EXPECT_NE(tileOf(coaster).archiveButton(), nullptr);

    // A chip's object name is "chip:" followed by the category id, so it is found whatever its
    // text and count say.
    auto* chip = view->findChild<ChipButton*>(QString::fromStdString("chip:" + wood));
    ASSERT_NE(chip, nullptr);
    // Wood holds two projects, but the archived one is left out of the chip's count.
    EXPECT_EQ(chip->text(), QStringLiteral("Wood (1)"));
    QTest::mouseClick(chip, Qt::LeftButton);
    settle();
    EXPECT_EQ(store->state().selectedCategoryId, wood);
    view->rebuildNow();
    EXPECT_NE(view->tileOf(coaster), nullptr);
    EXPECT_EQ(view->tileOf(sign), nullptr);
    EXPECT_EQ(view->tileOf(old), nullptr);  // the archive is folded
    auto* toggle = view->findChild<QPushButton*>(QStringLiteral("archiveToggle"));
    ASSERT_NE(toggle, nullptr);
    // Only the beginning is compared, so that whatever follows the count in the text does not
    // matter.
    EXPECT_TRUE(toggle->text().startsWith(QStringLiteral("Archived (1)")));
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    view->rebuildNow();
    ASSERT_NE(view->tileOf(old), nullptr);
    // An archived row has the same button in the same place, but its text offers the way back.
    EXPECT_EQ(tileOf(old).archiveButton()->text(), QStringLiteral("Restore"));
}

TEST_F(HomeViewTest, TheCategoryManagerAddsEditsAndDeletes) {
    openFixture();
    view->model().openCategories();
    settle();
    auto* manager = dynamic_cast<CategoryManagerDialog*>(view->sheet());
    ASSERT_NE(manager, nullptr);
    auto* name = manager->findChild<QLineEdit*>(QStringLiteral("newCategoryName"));
    auto* add = manager->findChild<QPushButton*>(QStringLiteral("addCategory"));
    ASSERT_TRUE(name && add);
    EXPECT_FALSE(add->isEnabled());
    // One character over the limit: 33 are typed and 32 stay.
    QTest::keyClicks(name, QString(33, QLatin1Char('g')));
    EXPECT_EQ(name->text().size(), 32);
    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    EXPECT_EQ(store->flash(), "Category created");
    EXPECT_TRUE(name->text().isEmpty());
    // The default category, the three of the fixture and the one just added.
    EXPECT_EQ(store->state().categories.size(), 5u);

    // The pencil of the first row, the default category's, opens its editor in place.
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("editCategory")),
                      Qt::LeftButton);
    settle();
    auto* editName = manager->findChild<QLineEdit*>(QStringLiteral("editCategoryName"));
    ASSERT_NE(editName, nullptr);
    editName->selectAll();
    QTest::keyClicks(editName, "Plain");
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("saveCategory")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(store->flash(), "Category updated");
    EXPECT_EQ(store->state().categories.front().name, "Plain");

    // The trash asks with the number of projects that move; Delete moves them.
    QList<QPushButton*> trash =
        manager->findChildren<QPushButton*>(QStringLiteral("deleteCategory"));
    ASSERT_EQ(trash.size(), 4);  // the default category has none
    // The first trash button belongs to Wood, the first category after the default one.
    QTest::mouseClick(trash.front(), Qt::LeftButton);
    settle();
    ASSERT_NE(manager->deleteQuestion(), nullptr);
    // Wood holds the coaster and the archived box.
    EXPECT_EQ(manager->deleteQuestion()->text(),
              QStringLiteral("Delete “Wood”? 2 project(s) will move to Default."));
    // The button is picked by its role, so the test does not depend on its text or on the order in
    // which a platform lays the buttons out.
    for (QAbstractButton* button : manager->deleteQuestion()->buttons()) {
        if (manager->deleteQuestion()->buttonRole(button) == QMessageBox::DestructiveRole) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    settle();
    EXPECT_EQ(store->state().categories.size(), 4u);
    EXPECT_TRUE(store->flash()->starts_with("Deleted"));
}

TEST_F(HomeViewTest, TheCameraTileSaysThereIsNoCamera) {
    openFixture();
    // The tiles are numbered from 0: AI, templates, import, camera.
    QTest::mouseClick(view->tile(3), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->flash(), "Camera is not available");
    EXPECT_EQ(view->sheet(), nullptr);
}

TEST_F(HomeViewTest, TopBlockGreetsAndFollowsTheJob) {
    openFixture();
    // The profile holds "Ada Lovelace"; the greeting uses the first word alone.
    EXPECT_EQ(view->greeting()->text(), QStringLiteral("Hello, Ada"));
    const DeviceCardView& card = *view->card();
    EXPECT_EQ(card.state().caption, "Simulator · running");
    EXPECT_TRUE(card.monitorButton()->isVisible());
    EXPECT_FALSE(card.deviceButton()->isVisible());
    EXPECT_EQ(card.progressLine()->shownTime(), QStringLiteral("0:45"));
    EXPECT_EQ(card.progressBar()->value(), 25);
    // Moves the time to 30 of the 60 seconds, hence 50 percent and 0:30 below. The clock only
    // changes what time it is; the executor is advanced as well so that scheduled work runs and
    // the card reads the new time.
    clock.advance(15'000);
    executor.advance(Millis(500));
    settle();
    EXPECT_EQ(card.progressBar()->value(), 50);
    EXPECT_EQ(card.progressLine()->shownTime(), QStringLiteral("0:30"));
    EXPECT_EQ(view->banner()->pager().pages(), 2u);
    EXPECT_TRUE(view->banner()->pager().running());
}

TEST_F(HomeViewTest, ABannerDragTurnsThePage) {
    openFixture();
    BannerView& banner = *view->banner();
    ASSERT_EQ(banner.pager().index(), 0u);
    // A drag to the left goes to the next page and one to the right goes back. The 10 pixel drag
    // in between must leave the page as it is.
    drag(banner, -80);
    EXPECT_EQ(banner.pager().index(), 1u);
    drag(banner, 10);  // too short to turn
    EXPECT_EQ(banner.pager().index(), 1u);
    drag(banner, 80);
    EXPECT_EQ(banner.pager().index(), 0u);
}

TEST_F(HomeViewTest, RenderedThumbnailsStayWithinTheCacheLimit) {
    openFixture();
    // A copy, so the loop below can make new versions without touching the store or the view.
    Project project = *store->project(coaster);
    const QImage first = projectThumbImage(project, thumbSize(56, 56));
    EXPECT_EQ(first.size(), QSize(56, 56));
    // The outline is drawn in ink over the wood tone.
    int inked = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            inked += first.pixelColor(x, y).red() < 150;
        }
    }
    EXPECT_GT(inked, 20);
    // A pixel next to the corner, which the drawing does not reach, shows the bare wood tone.
    EXPECT_EQ(first.pixelColor(1, 1), QColor(233, 211, 176));
    // Each pass moves the time stamp and so asks for a picture not yet cached, 50 more than the
    // cache may hold. The size afterwards equals the limit, so old pictures give way one by one
    // and the cache is not simply emptied when full.
    for (int i = 0; i < static_cast<int>(kThumbCacheLimit) + 50; ++i) {
        project.updatedAt += 1;
        projectThumbImage(project, thumbSize(20, 20));
    }
    EXPECT_EQ(projectThumbCacheSize(), kThumbCacheLimit);
}

TEST_F(HomeViewTest, SheetsOfTheTopBlockAndTheMenu) {
    openFixture();
    store->edit([](AppState& s) {
        AppMessage m;
        m.title = "Welcome";
        m.body = "Your engraver is ready.";
        m.read = false;
        s.messages = {m};
    });
    settle();
    EXPECT_TRUE(view->bell()->dot());
    QTest::mouseClick(view->bell(), Qt::LeftButton);
    settle();
    ASSERT_NE(view->sheet(), nullptr);
    EXPECT_EQ(view->sheet()->objectName(), QStringLiteral("messagesSheet"));
    saveShot(*view->sheet(), "home-messages-sheet.png");
    QTest::mouseClick(view->sheet()->findChild<QPushButton*>(QStringLiteral("messageRow")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(store->unreadMessageCount(), 0);
    // Closing the sheet from the widget side must also clear the flag in the model; otherwise the
    // model would still hold the sheet as open.
    view->sheet()->reject();
    settle();
    EXPECT_FALSE(view->model().showMessages());
    EXPECT_FALSE(view->bell()->dot());

    rightClick(tileOf(sign));
    chooseFromMenu(HomeMenuAction::Category);
    ASSERT_NE(view->sheet(), nullptr);
    EXPECT_EQ(view->sheet()->windowTitle(), QStringLiteral("Move “Door sign”"));
    saveShot(*view->sheet(), "home-move-sheet.png");
    view->sheet()->reject();
    settle();

    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("manageChips")), Qt::LeftButton);
    settle();
    auto* manager = dynamic_cast<CategoryManagerDialog*>(view->sheet());
    ASSERT_NE(manager, nullptr);
    saveShot(*manager, "home-categories-sheet.png");
    manager->reject();
    settle();

    // The templates tile opens the case catalogue; "Apply & open editor" closes it first.
    QTest::mouseClick(view->tile(1), Qt::LeftButton);
    settle();
    ASSERT_NE(view->sheet(), nullptr);
    EXPECT_EQ(view->sheet()->objectName(), QStringLiteral("casesSheet"));
    auto* cases = view->sheet()->findChild<CasesCatalogView*>();
    ASSERT_NE(cases, nullptr);
    saveShot(*view->sheet(), "home-cases-sheet.png");
    QTest::mouseClick(cases->caseCard("case-coaster"), Qt::LeftButton);
    settle();
    ASSERT_NE(cases->detailSheet(), nullptr);
    QTest::mouseClick(
        cases->detailSheet()->findChild<QPushButton*>(QStringLiteral("caseApplyOpen")),
        Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->model().showCases());
    EXPECT_EQ(view->sheet(), nullptr);
    EXPECT_EQ(editorOpened, 1);
    EXPECT_EQ(store->activeProject()->name, "Slate coaster");
    // Opens the catalogue a second time to cover the other way out: closing it without applying a
    // case must reset the model as well.
    QTest::mouseClick(view->tile(1), Qt::LeftButton);
    settle();
    ASSERT_NE(view->sheet(), nullptr);
    view->sheet()->reject();
    settle();
    EXPECT_FALSE(view->model().showCases());

    QTest::mouseClick(view->tile(2), Qt::LeftButton);
    settle();
    ASSERT_NE(view->importer(), nullptr);
    // The importer offers what the desktop's does: every kind the program imports, then any file.
    auto* files = qobject_cast<QFileDialog*>(view->importer());
    ASSERT_NE(files, nullptr);
    std::vector<std::string> offered;
    for (const QString& filter : files->nameFilters()) {
        offered.push_back(filter.toStdString());
    }
    // Compares the whole list, so the order of the filters counts too.
    EXPECT_EQ(offered, importerNameFilters());
    view->importer()->reject();
    settle();
    EXPECT_FALSE(view->model().showImporter());
    EXPECT_EQ(view->sheet(), nullptr);
}

TEST_F(HomeViewTest, GridInArabicDark) {
    // Style and direction are set before openFixture, so the view is built under them from the
    // start. PicturesInEachLook covers the switch while a view is showing.
    applyInterfaceStyle(InterfaceStyle::Dark);
    applyLanguageDirection("ar");
    openFixture("ar", "dark");
    store->setHomeProjectsView("grid");
    settle();
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(view->tileOf(coaster), nullptr);
    EXPECT_EQ(view->tile(3)->text(), QString::fromStdString(I18n::text("quickCamera", "ar")));
    drawThumbnails();
    saveShot(*view, "home-grid-ar-dark.png");
}

// Home in English light and dark, Arabic and Chinese, switched while it shows: the tiles take
// the language's texts and direction, the thumbnails are drawn for each look.
TEST_F(HomeViewTest, PicturesInEachLook) {
    openFixture();
    store->setHomeProjectsView("grid");
    settle();
    for (const Look& look : kLooks) {
        // Adds the look's name to the message of any failure in this pass, as all looks run
        // through the same checks.
        SCOPED_TRACE(look.name());
        applyLook(*store, look);
        settle();
        EXPECT_EQ(view->layoutDirection(), look.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        for (int i = 0; i < 4; ++i) {
            const char* keys[] = {"quickAi", "quickTemplates", "quickImport", "quickCamera"};
            EXPECT_EQ(view->tile(i)->text(),
                      QString::fromStdString(I18n::text(keys[i], look.language)));
        }
        EXPECT_NE(view->tileOf(coaster), nullptr);
        // The categories button's folder and title sit whole in its middle, in either direction.
        auto* manage = view->findChild<QPushButton*>(QStringLiteral("manageChips"));
        ASSERT_NE(manage, nullptr);
        // Gives the button 24 pixels more than it needs, so that content stuck to one side would
        // show as uneven margins.
        manage->resize(manage->sizeHint().width() + 24, manage->height());
        const QImage managePicture = manage->grab().toImage();
        // The first and last picture columns that hold the button's icon or text. In a picture 100
        // wide with its last column at 89, 100 - 1 - 89 = 10 columns are free after it. Both
        // margins must be at least 6 and differ by no more than 4.
        const auto [first, last] = labelColumns(managePicture);
        ASSERT_LT(first, last);
        const int after = managePicture.width() - 1 - last;
        EXPECT_GE(std::min(first, after), 6) << first << " | " << after;
        EXPECT_LE(std::abs(first - after), 4) << first << " | " << after;
        // The layout switch sits on the theme's secondary background, not the one before.
        auto* viewSwitch = view->findChild<QWidget*>(QStringLiteral("viewSwitch"));
        ASSERT_NE(viewSwitch, nullptr);
        const QImage switchPicture = viewSwitch->grab().toImage();
        // Samples the fill near the left edge at half height. Lightness runs from 0 to 255, so a
        // tolerance of 8 allows for small shifts but not for a light fill left over in a dark
        // look.
        const QColor fill = switchPicture.pixelColor(6, switchPicture.height() / 2);
        const QColor expected = view->palette().color(QPalette::AlternateBase);
        EXPECT_LE(std::abs(fill.lightness() - expected.lightness()), 8)
            << fill.name().toStdString() << " for " << expected.name().toStdString();
        drawThumbnails();
        saveShot(*view, "home-grid-" + look.name() + "-look.png");
    }
}

TEST_F(HomeViewTest, HistoryRowsAndItsCancel) {
    // Only the store is opened. The history view stands by itself here and gets its two entries
    // directly.
    open();
    store->edit([](AppState& s) {
        s.settings.language = "en";
        JobHistoryItem failed;
        failed.projectName = "Door sign";
        failed.status = "error";
        failed.progress = 37;
        failed.material = "Acrylic 3 mm";
        // An empty transport is shown as a dash, and isVirtual adds "(sim)" behind it, which gives
        // the last text expected below.
        failed.transport = "";
        failed.isVirtual = true;
        JobHistoryItem done;
        done.projectName = "Coaster";
        done.material = "Basswood 3 mm";
        done.transport = "simulator";
        done.isVirtual = true;
        s.jobHistory = {failed, done};
    });
    int dismissed = 0;
    HistoryView history(*store, [&] { ++dismissed; });
    history.resize(400, 320);
    history.show();
    settle();
    const QList<QWidget*> rows = history.findChildren<QWidget*>(QStringLiteral("historyRow"));
    ASSERT_EQ(rows.size(), 2);
    QStringList texts;
    // findChildren returns the labels in the order in which they were added to the row, so the
    // comparison below fixes that order as well as the texts.
    for (QLabel* label : rows[0]->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Door sign"),
                                  QStringLiteral("error · 37% · Acrylic 3 mm"),
                                  QStringLiteral("— (sim)")}));
    saveShot(history, "history.png");
    // Cancel runs the callback given to the constructor. The count of 1 shows that neither
    // building nor showing the view had called it.
    QTest::mouseClick(history.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
}

}  // namespace
}  // namespace pelkor::test
