// dialog_controls_test.cpp - The house dialog controls offscreen: clicks, drags, keys and focus,
// and pictures of them in a dialog frame.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>

#include "desktop/house/lb_dialog_body.h"
#include "desktop/house/lb_footer.h"
#include "desktop/house/lb_group.h"
#include "desktop/house/lb_knob.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_picker.h"
#include "desktop/house/lb_radio.h"
#include "desktop/house/lb_slider.h"
#include "desktop/house/lb_switch.h"
#include "desktop/house/lb_tabs.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

// Drives each control the way a user would and compares what its callback heard with what it then
// shows. In the interaction tests a local list or counter is hooked to the control first, then
// synthetic clicks, drags and keys are sent, often followed by the same input on the disabled
// control, which must add nothing. Tests that depend on keyboard focus go through showActive(),
// because focus needs an active window. DialogControlsShot works differently: it lays the controls
// out together in one dialog body and saves a picture, checking only that the file could be
// written.
class DialogControlsTest : public UiTest {
  protected:
    DialogControlsTest() { open(); }

    // Shows `widget` in an active window of its own.
    void showActive(QWidget& widget) {
        widget.show();
        widget.activateWindow();
        // A failed ASSERT returns from this helper only; the calling test carries on and would
        // then fail on its focus checks too.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
};

TEST_F(DialogControlsTest, ASwitchTogglesAtOnceUnlessDisabled) {
    LBSwitch on(QStringLiteral("Air assist"));
    std::vector<bool> heard;
    on.onToggle = [&](bool value) { heard.push_back(value); };
    // mouseClick without a position hits the centre of the widget, so the switch gets its hinted
    // size before it is clicked.
    on.resize(on.sizeHint());
    on.show();
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_TRUE(on.isOn());
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // The second click left the switch off, so a click that got through now would turn it on and
    // add a third entry.
    on.setEnabled(false);
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_FALSE(on.isOn());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(DialogControlsTest, ARadioCallsItsActionUnlessDisabled) {
    int chosen = 0;
    LBRadio radio(QStringLiteral("Millimetres"), [&] { ++chosen; });
    // Selected from outside before the clicks, so the last check can show that disabling does not
    // clear the dot.
    radio.setSelected(true);
    radio.resize(radio.sizeHint());
    radio.show();
    QTest::mouseClick(&radio, Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
    radio.setEnabled(false);
    QTest::mouseClick(&radio, Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(radio.isSelected()) << "a disabled radio keeps its dot";
}

TEST_F(DialogControlsTest, ASliderReportsItsPositionUnlessDisabled) {
    LBSlider slider(QStringLiteral("Speed"), {"Slow", "Normal", "Fast"}, 80);
    std::vector<int> heard;
    slider.onIndex = [&](int index) { heard.push_back(index); };
    // An index past the end is held to the last name: with three names, 7 shows "Fast", index 2.
    // Setting the index from code is not reported either, since `heard` later holds nothing but
    // the key's 1.
    slider.setIndex(7);
    EXPECT_EQ(slider.shownName(), QStringLiteral("Fast"));
    slider.setIndex(0);
    showActive(slider);

    QSlider* track = slider.slider();
    // The keys go to the inner QSlider, not to the LBSlider around it. One Right moves a single
    // position, from 0 to 1.
    track->setFocus();
    QTest::keyClick(track, Qt::Key_Right);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_EQ(slider.shownName(), QStringLiteral("Normal"));

    slider.setEnabled(false);
    QTest::keyClick(track, Qt::Key_Right);
    // The drag covers nearly the whole track, from 4 points in to 2 short of its end, so a slider
    // that still listened would have plenty of room to leave index 1.
    const QPoint start(4, track->height() / 2);
    QTest::mousePress(track, Qt::LeftButton, {}, start);
    QTest::mouseMove(track, QPoint(track->width() - 2, start.y()));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 2, start.y()));
    EXPECT_EQ(heard, (std::vector<int>{1})) << "a disabled slider writes nothing";
    EXPECT_EQ(slider.index(), 1);
}

TEST_F(DialogControlsTest, APickerReportsTheIdNotTheTitle) {
    // The selected id "pt" is not among the options; the picker then shows the id itself in place
    // of a title.
    LBPicker picker({{"mm", "Millimetres"}, {"in", "Inches"}}, "pt", 160);
    std::vector<std::string> picked;
    picker.onPick = [&](const std::string& id) { picked.push_back(id); };
    EXPECT_EQ(picker.shownTitle(), QStringLiteral("pt"));
    showActive(picker);
    QTest::mouseClick(&picker, Qt::LeftButton);
    ASSERT_TRUE(picker.menu()->isVisible());
    ASSERT_EQ(picker.menu()->actions().size(), 2);
    EXPECT_EQ(picker.menu()->actions().at(1)->text(), QStringLiteral("Inches"));
    // The menu opens with no entry highlighted: the first Down takes Millimetres, the second
    // Inches, and Return picks it. With an entry highlighted from the start, two Downs would end
    // elsewhere.
    QTest::keyClick(picker.menu(), Qt::Key_Down);
    QTest::keyClick(picker.menu(), Qt::Key_Down);
    QTest::keyClick(picker.menu(), Qt::Key_Return);
    EXPECT_EQ(picked, (std::vector<std::string>{"in"}));
    // With a selected id that is among the options, the button shows that option's title and not
    // "in".
    picker.setSelected("in");
    EXPECT_EQ(picker.shownTitle(), QStringLiteral("Inches"));
    picker.setEnabled(false);
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_FALSE(picker.menu()->isVisible());
}

TEST_F(DialogControlsTest, TabsReportTheClickedId) {
    LBTabs tabs(
        {{"display", "", QStringLiteral("Display")}, {"output", "", QStringLiteral("Output")}});
    std::vector<std::string> selected;
    tabs.onSelect = [&](const std::string& id) { selected.push_back(id); };
    tabs.setSelected("display");
    tabs.show();
    QTest::mouseClick(tabs.tabButton("output"), Qt::LeftButton);
    // Only the click is heard: setSelected("display") ran with the callback already hooked and
    // left no entry.
    EXPECT_EQ(selected, (std::vector<std::string>{"output"}));
    // An unknown id yields null, so a caller that is not sure of the id must check before using
    // the button.
    EXPECT_EQ(tabs.tabButton("missing"), nullptr);
}

TEST_F(DialogControlsTest, AGroupWithoutATitleShowsOnlyItsBox) {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* group = new LBGroup(QString());
    layout->addWidget(group);
    holder.resize(400, 200);
    holder.show();
    // isVisible() is false for any child of a hidden window, so the holder has to be shown first
    // for this check to say something about the title.
    EXPECT_FALSE(group->titleLabel()->isVisible());
    EXPECT_EQ(group->box()->width(), group->width());
    // A title given later brings the label back without the window being shown again.
    group->setTitle(QStringLiteral("Units"));
    EXPECT_TRUE(group->titleLabel()->isVisible());
}

TEST_F(DialogControlsTest, ANumberCommitsOnReturnAndWhenItLosesFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The braces hold the step, the decimals, the suffix and the range; the number after them is
    // the starting value. For the second field that means steps of 0.1, two decimals, " mm" and 0
    // to 50.
    auto* percent = new LBNum(QStringLiteral("Power"), {1, 0, "%", 0, 100}, 40, 70);
    auto* size = new LBNum(std::nullopt, {0.1, 2, " mm", 0, 50}, 1, 90);
    auto* other = new QLineEdit;
    layout->addWidget(percent);
    layout->addWidget(size);
    layout->addWidget(other);
    std::vector<double> heard;
    size->onValue = [&](double v) { heard.push_back(v); };
    showActive(window);

    percent->field()->setFocus();
    percent->field()->selectAll();
    // The text is selected, so typing replaces it. 150 lies above the range: Return commits 100
    // and rewrites the field with its suffix.
    QTest::keyClicks(percent->field(), "150");
    QTest::keyClick(percent->field(), Qt::Key_Return);
    EXPECT_EQ(percent->value(), 100);
    EXPECT_EQ(percent->field()->text(), QStringLiteral("100%"));

    size->field()->setFocus();
    size->field()->selectAll();
    // A comma counts as the decimal point and the typed unit is accepted, so "12,5 mm" is
    // committed as 12.5 and shown again as "12.50 mm".
    QTest::keyClicks(size->field(), "12,5 mm");
    EXPECT_TRUE(heard.empty()) << "nothing is written while typing";
    // Moving the focus is the commit here, with no Return pressed. It works only because
    // showActive() made the window active.
    other->setFocus();
    EXPECT_EQ(heard, (std::vector<double>{12.5}));
    EXPECT_EQ(size->field()->text(), QStringLiteral("12.50 mm"));

    // An outside change shows when the field is not being typed in.
    size->setValue(3);
    EXPECT_EQ(size->field()->text(), QStringLiteral("3.00 mm"));
    // One step up from 3 is 3.1, compared exactly, so the result must carry no rounding residue.
    QTest::mouseClick(size->upButton(), Qt::LeftButton);
    EXPECT_EQ(size->value(), 3.1);
}

TEST_F(DialogControlsTest, ADisabledNumberTakesNoFocusAndItsArrowsDoNothing) {
    LBNum number(std::nullopt, {1, 0, "", 0, 10}, 5, 60);
    int writes = 0;
    number.onValue = [&](double) { ++writes; };
    number.setEnabled(false);
    // The window is made active so that the missing focus below can be put down to the disabled
    // control and not to an inactive window.
    showActive(number);
    QTest::mouseClick(number.upButton(), Qt::LeftButton);
    QTest::mouseClick(number.downButton(), Qt::LeftButton);
    QTest::mouseClick(number.field(), Qt::LeftButton);
    EXPECT_FALSE(number.field()->hasFocus());
    // The key is sent straight to the field, although it has no focus, so this tests the field's
    // own refusal to step.
    QTest::keyClick(number.field(), Qt::Key_Up);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(number.value(), 5);
    EXPECT_EQ(number.field()->text(), QStringLiteral("5"));
}

TEST_F(DialogControlsTest, ReturnInABodyCommitsTheFieldBeforeOk) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* number = new LBNum(std::nullopt, {0.1, 2, " mm", 0, 50}, 1, 90);
    layout->addWidget(number);
    // -1 lies outside the field's range, so it would remain visible in the check if OK were never
    // called.
    double seenByOk = -1;
    int cancels = 0;
    LBDialogBody body(
        *store, nullptr, "settings.test", content, [&] { ++cancels; },
        [&] { seenByOk = number->value(); });
    showActive(body);
    number->field()->setFocus();
    number->field()->selectAll();
    QTest::keyClicks(number->field(), "7,25");
    // One Return does two things in a fixed order: the field commits, then OK runs. Were OK first,
    // its closure would read the starting value 1 instead of 7.25.
    QTest::keyClick(number->field(), Qt::Key_Return);
    EXPECT_EQ(seenByOk, 7.25);
    QTest::keyClick(&body, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// Every control in a dialog frame, for people to look at.
class DialogControlsShot : public UiTest {
  protected:
    // Style and layout direction are set for the whole application, before the controls are built,
    // and put back at the end.
    void shoot(const char* language, InterfaceStyle style, const char* file) {
        open();
        store->edit([&](AppState& s) { s.settings.language = language; });
        applyInterfaceStyle(style);
        applyLanguageDirection(language);
        // Picks the text by the language in the store at the time of the call, so the edit above
        // has to come first.
        const auto text = [&](const char* zh, const char* en) {
            return macTextFor(*store, zh, en);
        };

        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* tabs = new LBTabs({{"display", "", text("显示", "Display")},
                                 {"output", "", text("输出", "Output")},
                                 {"import", "", text("导入", "Import")}});
        tabs->setSelected("output");
        column->addWidget(tabs);
        auto* group = new LBGroup(text("激光", "Laser"));
        auto* on = new LBSwitch(text("空气辅助", "Air assist"));
        on->setOn(true);
        auto* off = new LBSwitch(text("自动对焦", "Autofocus"));
        auto* disabled = new LBSwitch(text("旋转轴", "Rotary"));
        disabled->setOn(true);
        disabled->setEnabled(false);
        auto* mm = new LBRadio(text("毫米", "Millimetres"), [] {});
        mm->setSelected(true);
        auto* inches = new LBRadio(text("英寸", "Inches"), [] {});
        // Selected next to Millimetres on purpose: the picture then shows an enabled and a
        // disabled dot side by side.
        auto* locked = new LBRadio(text("点", "Points"), [] {});
        locked->setSelected(true);
        locked->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{on, off, disabled, mm, inches, locked}) {
            group->content()->addWidget(w);
        }
        column->addWidget(group);
        auto* more = new LBGroup(QString());
        more->content()->addWidget(new LBPicker(
            {{"mm", text("毫米", "Millimetres").toStdString()}, {"in", "Inches"}}, "mm", 180));
        auto* speed =
            new LBSlider(text("速度", "Speed"),
                         {text("慢", "Slow"), text("中", "Normal"), text("快", "Fast")}, 90);
        speed->setIndex(1);
        more->content()->addWidget(speed);
        more->content()->addWidget(new LBNum(text("功率", "Power"), {1, 0, "%", 0, 100}, 80, 70));
        auto* fixedNumber = new LBNum(text("偏移", "Offset"), {0.1, 2, " mm", 0, 50}, 12.5, 90);
        fixedNumber->setEnabled(false);
        more->content()->addWidget(fixedNumber);
        column->addWidget(more);
        column->addStretch(1);

        LBDialogBody body(
            *store, nullptr, "settings.shot", content, [] {}, [] {});
        body.resize(560, 620);
        body.show();
        // Lets pending layout and style work finish before the body is grabbed.
        settle();
        const std::filesystem::path shot = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / file;
        // An EXPECT rather than an ASSERT: a failed save must not return early and skip the two
        // resets below, which later tests rely on.
        EXPECT_TRUE(body.grab().save(QString::fromStdString(shot.string()), "PNG")) << shot;
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
    }
};

TEST_F(DialogControlsShot, EnglishLight) {
    shoot("en", InterfaceStyle::Light, "dialog-controls-en-light.png");
}

// Together the two pictures cover both languages and both styles, though not every pairing.
TEST_F(DialogControlsShot, ChineseDark) {
    shoot("zh", InterfaceStyle::Dark, "dialog-controls-zh-dark.png");
}

}  // namespace
}  // namespace pelkor::test
