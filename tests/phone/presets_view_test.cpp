// presets_view_test.cpp - The preset picker as a sheet: pick, apply, cancel.
#include "phone/device/presets_view.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>

#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

// Works the preset sheet through its list, sliders and buttons and compares the outcome with the
// store. Picking a row writes to the store at once and leaves the sheet open, while slider values
// reach the store only through Apply. Both Apply and Cancel call the close callback, which here
// just counts, so the same view can be used again afterwards.
class PresetsViewTest : public UiTest {
  protected:
    PresetsViewTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        view = std::make_unique<PresetsView>(*store, [this] { ++closes; });
        view->resize(400, 760);
        view->show();
        settle();
    }

    // Item views take mouse input on their viewport, and visualItemRect() is in viewport
    // coordinates, so the click goes there and not to the list itself. The row has to be scrolled
    // into view for its centre to be hit.
    void clickRow(int row) {
        QListWidget* list = view->list();
        const QRect box = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }
    // The check mark is read from the accessible description, which holds text for a checked row;
    // an empty string converts to false.
    bool checked(int row) const {
        return view->list()->item(row)->data(Qt::AccessibleDescriptionRole).toBool();
    }

    std::unique_ptr<PresetsView> view;
    int closes = 0;
};

TEST_F(PresetsViewTest, APickedPresetBecomesActiveAndTheSheetStaysOpen) {
    // Custom parameters are set first so that the pick has something to clear.
    store->edit([](AppState& s) { s.customParams = ProcessParams{20, 500, 4, true, true, "cut"}; });
    settle();
    EXPECT_FALSE(checked(0)) << "custom parameters check no row";
    clickRow(3);
    settle();
    // Rows follow the order of materialPresets(), so row 3 is the entry at index 3.
    const MaterialPreset& picked = materialPresets()[3];
    EXPECT_EQ(store->state().activePresetId, picked.id);
    EXPECT_FALSE(store->state().customParams);
    EXPECT_TRUE(checked(3));
    EXPECT_FALSE(checked(0));
    EXPECT_EQ(view->powerSlider()->value(), picked.power);
    EXPECT_EQ(closes, 0);
    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "presets_en_light.png";
    EXPECT_TRUE(view->grab().save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(PresetsViewTest, ApplyStoresTheSlidersAndCancelStoresNothing) {
    // The speed slider counts in steps of 50, so 3000 is position 60.
    view->speedSlider()->setValue(3000 / 50);
    view->passesSlider()->setValue(2);
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(store->state().customParams);

    view->powerSlider()->setValue(64);
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 2);
    ASSERT_TRUE(store->state().customParams);
    // Speed 3000 and two passes were set before Cancel and are still on the sliders, because the
    // view was not rebuilt; only the power of 64 is new. The flags and the mode were not touched.
    EXPECT_EQ(*store->state().customParams, (ProcessParams{64, 3000, 2, true, true, "engrave"}));
    // Apply keeps the active preset's id. Its row still loses the check, because custom parameters
    // now take precedence.
    EXPECT_EQ(store->state().activePresetId, "oak-3mm");
    settle();
    EXPECT_FALSE(checked(0));
}

}  // namespace
}  // namespace pelkor::test
