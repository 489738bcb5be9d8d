// font_picker_view_test.cpp - The font picker's popup over the installed fonts: its rows, the
// search and Return, clicking a row, the face menu and a missing family; a picture of it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <filesystem>

#include "desktop/dialogs/font_picker_view.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "geometry/text/font_catalog.h"

namespace pelkor {
namespace {

class FontPickerViewTest : public test::UiTest {
  protected:
    FontPickerViewTest() {
        applyInterfaceStyle(InterfaceStyle::Light);
        picker.setOnPick([this](const std::string& family, const std::optional<std::string>& face) {
            picks.emplace_back(family, face);
            picker.setCurrent(family, face);
        });
        picker.show();
    }
    ~FontPickerViewTest() override { applyInterfaceStyle(InterfaceStyle::Unspecified); }

    MacFontPicker picker{false};
    std::vector<std::pair<std::string, std::optional<std::string>>> picks;
};

TEST_F(FontPickerViewTest, SearchReturnAndRows) {
    picker.setCurrent("serif", std::nullopt);
    QTest::mouseClick(picker.familyButton(), Qt::LeftButton);
    FontPickerPopup* popup = picker.popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(picker.model().isOpen());
    QListWidget* rows = popup->rows();
    const std::size_t installed = installedFontFamilies().size();
    ASSERT_EQ(static_cast<std::size_t>(rows->count()), 4 + 1 + installed);
    EXPECT_EQ(rows->item(0)->text(), "Sans (System)");
    EXPECT_EQ(rows->item(3)->text(), "Rounded (System)");
    EXPECT_EQ(popup->count()->text(), QString::number(installed) + " font families");
    EXPECT_EQ(popup->search()->placeholderText(), "Search fonts");
    // Each family row is drawn in its own family.
    EXPECT_EQ(rows->item(5)->font().families().value(0), rows->item(5)->text());
    const QString file = QString::fromStdString(
        (std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "font_picker_popup_en_light.png")
            .string());
    EXPECT_TRUE(popup->grab().save(file, "PNG"));

    // A query that matches nothing: Return does nothing and the popup stays.
    QTest::keyClicks(popup->search(), "zzzz");
    EXPECT_EQ(rows->count(), 0);
    QTest::keyClick(popup->search(), Qt::Key_Return);
    EXPECT_TRUE(picks.empty());
    ASSERT_EQ(picker.popup(), popup);
    popup->search()->clear();
    QTest::keyClicks(popup->search(), "DEJAVU SE");
    ASSERT_GE(rows->count(), 1);
    EXPECT_EQ(rows->item(0)->text(), "DejaVu Serif");  // no built-in rows while searching
    QTest::keyClick(popup->search(), Qt::Key_Return);
    settle();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].first, "DejaVu Serif");
    EXPECT_EQ(picker.popup(), nullptr);
    EXPECT_FALSE(picker.model().isOpen());

    // A built-in row sends its name, not what it shows.
    QTest::mouseClick(picker.familyButton(), Qt::LeftButton);
    popup = picker.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->search()->text(), "");
    QListWidgetItem* mono = popup->row("mono");
    ASSERT_NE(mono, nullptr);
    QTest::mouseClick(popup->rows()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      popup->rows()->visualItemRect(mono).center());
    settle();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1].first, "mono");
    EXPECT_FALSE(picker.faceButton()->isVisible());  // built-in families have no faces
}

TEST_F(FontPickerViewTest, FaceMenuAndMissingFamily) {
    picker.setCurrent("DejaVu Sans", std::nullopt);
    ASSERT_TRUE(picker.faceButton()->isVisible());
    const QList<QAction*> items = picker.faceMenu()->actions();
    const std::vector<FontFaceEntry> faces = fontFaces("DejaVu Sans");
    ASSERT_EQ(static_cast<std::size_t>(items.size()), faces.size() + 1);
    EXPECT_EQ(items[0]->text(), "Default");
    for (std::size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(items[static_cast<int>(i) + 1]->text().toStdString(), faces[i].style);
    }
    items.back()->trigger();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].second, faces.back().name);
    EXPECT_TRUE(picker.faceMenu()->actions().back()->isChecked());

    picker.setCurrent("Gone Grotesk", std::nullopt);
    EXPECT_FALSE(picker.faceButton()->isVisible());
    EXPECT_EQ(picker.familyButton()->toolTip(), "Font not installed – using the system font");
}

}  // namespace
}  // namespace pelkor
