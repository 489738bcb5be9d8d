// home_model_test.cpp - The Home tab's actions over a real store: sheets, rows, menus, chips,
// the camera and the importer.
#include "phone/model/home/home_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/store_fixture.h"

namespace pelkor::test {
namespace {

// Runs the model over an opened store with the outside actions replaced by recorders. Tests change
// the store directly as well as through the model and expect each side to see the other's changes.
class HomeModelTest : public StoreTest {
  protected:
    HomeModelTest() {
        open();
        store->edit([](AppState& s) {
            // Flash texts, labels and the greeting are compared in English, so the language is
            // fixed before the model is made.
            s.settings.language = "en";
            s.selectedCategoryId = "all";
        });
        HomeActions actions;
        // Openings are counted because several tests check that a second path opens the editor
        // once more. The other two actions record their names, which shows both the choice and the
        // order.
        actions.openEditor = [this] { ++editorOpened; };
        actions.connect = [this] { calls.push_back("connect"); };
        actions.device = [this] { calls.push_back("device"); };
        model = std::make_unique<HomeModel>(*store, actions);
    }

    // A project made by the store, then shaped.
    std::string addProject(const std::string& name, const std::function<void(Project&)>& shape) {
        // Creation takes just the name, so fields such as archived or categoryId are set by a
        // second edit. The id is returned instead of the project, so tests look up the current
        // state through the store.
        SharedProject p = store->createProject(name);
        store->editProject(p->id, shape);
        return p->id;
    }

    int editorOpened = 0;
    std::vector<std::string> calls;
    std::unique_ptr<HomeModel> model;
};

TEST_F(HomeModelTest, CreateUnderAllPreselectsTheDefaultAndOpensTheEditor) {
    model->tapNewProject();
    ASSERT_TRUE(model->showCreate());
    EXPECT_EQ(model->createSheet()->categoryId(), "cat_default");
    // A blank name does not stop creation; the project is stored as “Untitled”.
    model->createSheet()->setName("  ");
    model->createConfirmed();
    EXPECT_FALSE(model->showCreate());
    EXPECT_EQ(editorOpened, 1);
    EXPECT_EQ(store->flash(), "Project created");
    ASSERT_NE(store->activeProject(), nullptr);
    EXPECT_EQ(store->activeProject()->name, "Untitled");
    EXPECT_EQ(store->activeProject()->categoryId, "cat_default");
    // The new project goes to the front of the list and is also the active one.
    EXPECT_EQ(store->projects().front()->id, store->activeProject()->id);

    // Under a chosen category that category is preselected; Categories hands over.
    store->edit([](AppState& s) { s.selectedCategoryId = "cat_default"; });
    model->tapNewProject();
    EXPECT_EQ(model->createSheet()->categoryId(), "cat_default");
    // Counted before the handover, to show that going to the categories closes the sheet without
    // creating anything.
    const std::size_t before = store->projects().size();
    model->createManage();
    EXPECT_FALSE(model->showCreate());
    EXPECT_TRUE(model->showCategories());
    EXPECT_EQ(store->projects().size(), before);
}

// Opening an archived project takes it out of the archive, makes it active and then counts one
// editor opening. Both the list and the edit sheet must lead to that result.
TEST_F(HomeModelTest, OpeningAnArchivedProjectRestoresItFirst) {
    const std::string other = addProject("Other", [](Project&) {});
    const std::string id = addProject("Shelf", [](Project& p) { p.archived = true; });
    // Makes another project active first, so that the check on activeProjectId below proves a real
    // switch.
    store->edit([&](AppState& s) { s.activeProjectId = other; });
    ASSERT_EQ(model->archivedProjects().size(), 1u);

    model->openProject(*store->project(id));
    EXPECT_FALSE(store->project(id)->archived);
    EXPECT_EQ(store->state().activeProjectId, id);
    EXPECT_EQ(store->flash(), "Restored");
    EXPECT_EQ(editorOpened, 1);
    EXPECT_TRUE(model->archivedProjects().empty());

    // The same from the edit sheet's Open, with the copy taken when it opened.
    store->archiveProject(id);
    model->choose(*store->project(id), HomeMenuAction::Edit);
    ASSERT_TRUE(model->editing());
    // The sheet was opened while the project was archived, so Open has to restore it too, after
    // which the editor count goes from 1 to 2.
    model->editOpen();
    EXPECT_FALSE(model->editing());
    EXPECT_FALSE(store->project(id)->archived);
    EXPECT_EQ(editorOpened, 2);
}

// A swipe and the edit sheet's Delete both only set pendingDelete. The project stays in the store
// until deleteConfirmed, and deleteCancelled drops the question.
TEST_F(HomeModelTest, DeleteAsksAndOnlyTheConfirmationDeletes) {
    const std::string id = addProject("Sign", [](Project&) {});
    model->swipeDelete(*store->project(id));
    ASSERT_TRUE(model->pendingDelete());
    model->deleteCancelled();
    EXPECT_FALSE(model->pendingDelete());
    EXPECT_NE(store->project(id), nullptr);

    model->choose(*store->project(id), HomeMenuAction::Edit);
    // The edit sheet closes before the question is shown, so the two are not open together.
    model->editDelete();
    EXPECT_FALSE(model->editing());
    ASSERT_TRUE(model->pendingDelete());
    EXPECT_EQ(model->pendingDelete()->id, id);
    model->deleteConfirmed();
    EXPECT_EQ(store->project(id), nullptr);
    EXPECT_EQ(store->flash(), "Deleted");
}

TEST_F(HomeModelTest, EditSheetSavesArchivesAndMenusFollowTheFlag) {
    const std::string id = addProject("Box", [](Project&) {});
    const std::vector<HomeMenuEntry> menu = model->menu(*store->project(id));
    // Must hold before going on, since entries up to index 4 are read below.
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].label, "Open");
    EXPECT_EQ(menu[3].label, "Archive");
    EXPECT_TRUE(menu[4].destructive);

    model->choose(*store->project(id), HomeMenuAction::Edit);
    model->editSheet()->setName("  ");
    model->editSaved();  // Save is off for a blank name
    EXPECT_TRUE(model->editing());
    // The name is trimmed on saving, so “ Crate ” is stored as “Crate”. Only a save that succeeds
    // closes the sheet.
    model->editSheet()->setName(" Crate ");
    model->editSaved();
    EXPECT_FALSE(model->editing());
    EXPECT_EQ(store->project(id)->name, "Crate");
    EXPECT_EQ(store->flash(), "Project updated");

    // Entry 3 follows the archived flag: it reads “Archive” for an active project and “Restore”
    // for an archived one.
    model->choose(*store->project(id), HomeMenuAction::Archive);
    EXPECT_TRUE(store->project(id)->archived);
    EXPECT_EQ(model->menu(*store->project(id))[3].label, "Restore");
    // Archive in the edit sheet of an archived project restores it.
    model->choose(*store->project(id), HomeMenuAction::Edit);
    model->editArchive();
    EXPECT_FALSE(store->project(id)->archived);
    // The second argument picks the direction: false archives the project and true restores it.
    model->swipeArchive(*store->project(id), false);
    EXPECT_TRUE(store->project(id)->archived);
    model->swipeArchive(*store->project(id), true);
    EXPECT_FALSE(store->project(id)->archived);
}

TEST_F(HomeModelTest, MoveChipsGreetingAndCard) {
    auto wood = store->createCategory("Wood", "#E8C36A");
    // The id of wood is needed below, so a failed creation has to end the test here.
    ASSERT_TRUE(wood);
    const std::string id = addProject("Tag", [](Project&) {});
    // An archived project in the same category; it must show up in the archived header but not in
    // the chip's count.
    addProject("Old", [&](Project& p) {
        p.archived = true;
        p.categoryId = wood->id;
    });
    model->choose(*store->project(id), HomeMenuAction::Category);
    ASSERT_TRUE(model->moving());
    model->moveTo(wood->id);
    EXPECT_FALSE(model->moving());
    EXPECT_EQ(store->project(id)->categoryId, wood->id);

    store->edit([](AppState& s) { s.selectedCategoryId = ""; });
    std::vector<CategoryChip> chips = model->chips();
    // A lower bound is enough, because the checks look only at the first chip, “All”, and the last
    // one, the category just created.
    ASSERT_GE(chips.size(), 3u);
    EXPECT_EQ(chips[0].text, "All");
    EXPECT_TRUE(chips[0].selected);
    EXPECT_EQ(chips.back().text, "Wood (1)");  // the archived one is not counted
    model->selectCategory(wood->id);
    EXPECT_TRUE(model->chips().back().selected);
    // With Wood selected the archived list holds just “Old”, hence the 1 in the header.
    EXPECT_EQ(model->archivedHeader(model->archivedProjects().size()), "Archived (1)");

    // Messages are cleared so that the unread dot depends only on the one added below.
    store->edit([](AppState& s) {
        s.profile.name = "  Ada Lovelace ";
        s.messages.clear();
    });
    EXPECT_EQ(model->greeting(), "Hello, Ada");
    EXPECT_FALSE(model->unreadDot());
    store->edit([](AppState& s) {
        AppMessage m;
        m.read = false;
        s.messages.push_back(m);
    });
    EXPECT_TRUE(model->unreadDot());

    // The same tap goes to connect while no device is connected and to device once one is, so the
    // two calls are recorded in that order.
    model->tapConnectOrDevice();
    store->edit([](AppState& s) { s.device.connected = true; });
    model->tapConnectOrDevice();
    EXPECT_EQ(calls, (std::vector<std::string>{"connect", "device"}));
}

// The manager holds the drafts and the open question, while the model's category methods apply
// them to the store and flash the result. Each step therefore fills the manager first and then
// calls the model.
TEST_F(HomeModelTest, CategoryManagerGoesThroughTheStore) {
    model->openCategories();
    CategoryManager& manager = model->categoryManager();
    manager.setDraftName("Glass");
    manager.setDraftColor("#9B7BFF");
    model->categoryAdd();
    EXPECT_EQ(store->flash(), "Category created");
    EXPECT_EQ(manager.draftName(), "");
    const auto it = std::find_if(store->state().categories.begin(), store->state().categories.end(),
                                 [](const ProjectCategory& c) { return c.name == "Glass"; });
    ASSERT_NE(it, store->state().categories.end());
    // Copied, because saving and deleting below change the list that the iterator points into.
    const ProjectCategory glass = *it;
    EXPECT_EQ(glass.color, "#9B7BFF");

    manager.startEditing(glass);
    manager.setEditName("Mirror");
    model->categorySave();
    EXPECT_FALSE(manager.editingId());
    EXPECT_EQ(store->flash(), "Category updated");

    manager.askDelete(glass);
    model->categoryDeleteConfirmed();
    EXPECT_FALSE(manager.pendingDelete());
    EXPECT_EQ(store->flash(), "Category deleted");
    model->categoriesDismissed();
    EXPECT_FALSE(model->showCategories());
}

TEST_F(HomeModelTest, NoCameraFlashesAndImportsReportBack) {
    // No sheet opens here; the tap answers with a flash alone.
    model->tapCamera();
    EXPECT_FALSE(model->showCamera());
    EXPECT_EQ(store->flash(), "Camera is not available");

    model->tapImport();
    EXPECT_TRUE(model->showImporter());
    model->importerFailed();
    EXPECT_FALSE(model->showImporter());
    EXPECT_EQ(store->flash(), "Import failed");

    // A small drawing with one rectangle, written to the fixture's temporary folder so that the
    // import reads a real file.
    const std::filesystem::path svg = temp.path() / "star.svg";
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='20mm' "
                          "viewBox='0 0 20 20'><rect x='1' y='1' width='10' height='10'/></svg>";
    model->tapImport();
    model->importChosen(svg);
    EXPECT_FALSE(model->showImporter());
    // Choosing a file closes the importer at once, but the import finishes on the executor, so the
    // test has to run it until the editor opens.
    ASSERT_TRUE(executor.runUntil([this] { return editorOpened > 0; }));
    ASSERT_TRUE(store->flash());
    EXPECT_TRUE(store->flash()->starts_with("SVG imported")) << *store->flash();

    const std::filesystem::path junk = temp.path() / "junk.bin";
    std::ofstream(junk) << "\x01\x02";
    model->importChosen(junk);
    // Clears the text left by the SVG import; otherwise the wait below would end at once on the
    // old flash.
    store->setFlash(std::nullopt);
    ASSERT_TRUE(executor.runUntil([this] { return store->flash().has_value(); }));
    // The junk file produces a flash but no editor opening, so the count stays at 1.
    EXPECT_EQ(editorOpened, 1);

    // The templates tile and the catalogue's open-editor action.
    model->tapTemplates();
    EXPECT_TRUE(model->showCases());
    // Closes the catalogue and opens the editor through the same action as the other paths, which
    // brings the count to 2.
    model->casesOpenEditor();
    EXPECT_FALSE(model->showCases());
    EXPECT_EQ(editorOpened, 2);
}

}  // namespace
}  // namespace pelkor::test
