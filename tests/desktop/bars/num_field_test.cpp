// num_field_test.cpp - The workspace's number field offscreen: Return, focus, arrow keys.
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "desktop/bars/num_field.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

// Notes the arrow keys that reach it.
class KeyCatcher : public QWidget {
  public:
    // Holds the keys in the order they arrived.
    std::vector<int> keys;

  protected:
    // Other keys are dropped, as the base class is not called.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            keys.push_back(event->key());
        }
    }
};

// Sets up two fields that differ in their handlers: x has a commit and an arrow step, both of
// which only take notes, while plain starts with neither. The window is their parent and hears
// what they let through.
class NumFieldTest : public UiTest {
  protected:
    NumFieldTest() {
        auto* layout = new QVBoxLayout(&window);
        x = new NumField(QStringLiteral("XPos"),
                         {.width = 50, .digits = 3, .suffix = "mm", .compact = true}, &ws);
        plain = new NumField(
            QString(), {.width = 50, .digits = 2, .suffix = std::nullopt, .compact = false}, &ws);
        layout->addWidget(x);
        layout->addWidget(plain);
        // Since the commit handler never sets a value, x keeps 12.5 whatever is typed, and the
        // tests count on that.
        x->setValue(12.5);
        x->setCommit([this](double v) { commits.push_back(v); });
        x->setArrowStep([this](double s) { steps.push_back(s); });
        window.show();
        window.activateWindow();
        // EXPECT is used because a fatal assertion returns from its function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Replaces the text without pressing Return, so nothing is committed yet.
    void type(NumField& field, const char* text) {
        field.field()->setFocus();
        field.field()->selectAll();
        QTest::keyClicks(field.field(), text);
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    // Declared after the workspace and so destroyed before it, together with the fields that hold
    // a pointer to that workspace.
    KeyCatcher window;
    // Both fields belong to the window through its layout and are not deleted here.
    NumField* x;
    NumField* plain;
    std::vector<double> commits;
    std::vector<double> steps;
};

TEST_F(NumFieldTest, ReturnCommitsAndLeavingRestoresTheValue) {
    EXPECT_EQ(x->field()->text(), QStringLiteral("12.500"));
    // 50 points plus padding at the least, wider where the font needs it for -999.999.
    const QSize box = x->field()->parentWidget()->size();
    EXPECT_EQ(box.height(), 21);
    EXPECT_GE(box.width(), 57);
    EXPECT_GT(box.width(), x->field()->fontMetrics().horizontalAdvance(QStringLiteral("-999.999")));
    type(*x, "1,5");
    EXPECT_TRUE(ws.fieldFocused());
    QTest::keyClick(x->field(), Qt::Key_Return);
    // A unit after the number makes the text invalid, even though the field itself has "mm" as its
    // suffix.
    type(*x, "7mm");
    QTest::keyClick(x->field(), Qt::Key_Return);
    EXPECT_EQ(x->field()->text(), QStringLiteral("7mm")) << "a refused text stays as typed";
    type(*x, "inf");
    QTest::keyClick(x->field(), Qt::Key_Return);
    // Of three texts only "1,5" was accepted; "7mm" and "inf" never reached the handler.
    EXPECT_EQ(commits, std::vector<double>{1.5});

    type(*x, "9");
    plain->field()->setFocus();
    // The unfinished "9" is gone and the field's own value is back.
    EXPECT_EQ(x->field()->text(), QStringLiteral("12.500"));
    EXPECT_EQ(commits.size(), 1u) << "leaving without Return commits nothing";
    EXPECT_TRUE(ws.fieldFocused()) << "the other field holds the keyboard now";
    window.setFocus();
    EXPECT_FALSE(ws.fieldFocused());
}

TEST_F(NumFieldTest, ArrowKeysStepOrTravelOn) {
    x->field()->setFocus();
    QTest::keyClick(x->field(), Qt::Key_Up);
    QTest::keyClick(x->field(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(x->field(), Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier);
    // Plain steps by 1 and Shift by 15; Alt gives 0.1 and wins when Shift is held as well.
    EXPECT_EQ(steps, (std::vector<double>{1, -15, 0.1}));
    EXPECT_TRUE(window.keys.empty());

    plain->field()->setFocus();
    // With no step handler the field leaves the key alone, and Qt passes it on to the parent.
    QTest::keyClick(plain->field(), Qt::Key_Down);
    EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Down}) << "no step: the window hears it";
}

// Any field whose owner takes the steps shows the stepped value while it keeps focus, the
// typing it replaced included.
TEST_F(NumFieldTest, AFocusedFieldShowsTheValueItsStepsSet) {
    plain->setValue(4);
    // The step starts from value(), which the uncommitted "7" has not changed: 4 + 1 shows as
    // 5.00, and Alt with Down then gives 4.90.
    plain->setArrowStep([this](double s) { plain->setValue(plain->value() + s); });
    type(*plain, "7");
    QTest::keyClick(plain->field(), Qt::Key_Up);
    EXPECT_EQ(plain->field()->text(), QStringLiteral("5.00"));
    QTest::keyClick(plain->field(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(plain->field()->text(), QStringLiteral("4.90"));
    EXPECT_TRUE(plain->field()->hasFocus());
}

}  // namespace
}  // namespace pelkor::test
