// theme_test.cpp - Every window follows the theme of the settings, in one pass per burst.
#include <gtest/gtest.h>

#include <QLabel>

#include "desktop/style/card_style.h"
#include "desktop/style/mac_theme_host.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

// Edits the theme setting in the store and checks what reaches the application palette, open
// widgets and the style callback. A store edit alone is not enough: each test calls settle()
// before it looks, so that the host's pending pass has run. The application palette is shared by
// the whole process, so the fixture notes the starting window colour and the destructor puts the
// unspecified style back; otherwise a test ending on dark would colour the next one.
class ThemeTest : public UiTest {
  protected:
    ThemeTest() {
        open();
        // Read before a test builds its MacThemeHost, as the colour that "system" has to bring
        // back.
        systemWindow = QApplication::palette().color(QPalette::Window);
    }
    ~ThemeTest() override { applyInterfaceStyle(InterfaceStyle::Unspecified); }

    void setTheme(const char* theme) {
        store->edit([theme](AppState& s) { s.settings.theme = theme; });
    }
    QColor appWindow() const { return QApplication::palette().color(QPalette::Window); }

    QColor systemWindow;
};

TEST_F(ThemeTest, DarkAndLightGiveOurPalettesAndSystemGivesTheDesktopsBack) {
    MacThemeHost host(*store);
    // Created before the switch, to show that widgets already open are recoloured as well.
    QLabel openBefore;
    setTheme("dark");
    settle();
    EXPECT_EQ(appWindow(), toQColor(appearanceColors(true).window));
    EXPECT_EQ(openBefore.palette().color(QPalette::WindowText), toQColor(Palette::ink(true)));
    QLabel openAfter;
    EXPECT_EQ(openAfter.palette().color(QPalette::Window), toQColor(appearanceColors(true).window))
        << "a window opened later takes the theme too";
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text),
              toQColor(Palette::inkFaint(true)));

    setTheme("light");
    settle();
    EXPECT_EQ(appWindow(), toQColor(appearanceColors(false).window));

    setTheme("system");
    settle();
    EXPECT_EQ(appWindow(), systemWindow);
    EXPECT_EQ(openBefore.palette().color(QPalette::Window), systemWindow);
}

TEST_F(ThemeTest, ABurstOfChangesIsAppliedOnceWithTheLastTheme) {
    std::vector<InterfaceStyle> applied;
    MacThemeHost host(*store, [&](InterfaceStyle s) { applied.push_back(s); });
    settle();
    EXPECT_TRUE(applied.empty()) << "the stored theme is the system's";

    setTheme("dark");
    setTheme("light");
    setTheme("dark");
    settle();
    // Dark, light, dark without settling in between gives one entry, not three.
    EXPECT_EQ(applied, std::vector<InterfaceStyle>{InterfaceStyle::Dark});

    store->edit([](AppState& s) { s.settings.language = "zh"; });  // the theme stays
    // Theme names are case-sensitive: "Dark" counts as unspecified, so the list grows from one
    // entry to two. The language edit in the same burst adds none.
    setTheme("Dark");
    settle();
    EXPECT_EQ(applied,
              (std::vector<InterfaceStyle>{InterfaceStyle::Dark, InterfaceStyle::Unspecified}));
}

TEST_F(ThemeTest, ACardTakesTheDarkLookFromADarkPalette) {
    CardStyle card;
    EXPECT_FALSE(card.darkAppearance());
    card.setPalette(appearancePalette(true));
    EXPECT_TRUE(card.darkAppearance());
    EXPECT_EQ(card.contentsMargins(), QMargins(14, 14, 14, 14));
}

TEST_F(ThemeTest, ALongTitleShowsItsBeginningAndEndOnOneLine) {
    PrincipalTitle* title =
        principalTitleToolbarItem(QStringLiteral("Coaster set for the kitchen table, engraved"));
    // Too narrow for the whole title, so the middle gives way to an ellipsis, U+2026.
    title->resize(120, title->sizeHint().height());
    const QString shown = title->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Co"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ed"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    title->resize(title->sizeHint());
    EXPECT_EQ(title->shownText(), title->title());
    delete title;
}

}  // namespace
}  // namespace pelkor::test
