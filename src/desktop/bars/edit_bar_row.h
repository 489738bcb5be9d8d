// edit_bar_row.h - One row of the property bar: position, size, anchor, rotation, unit, text,
// transform menus, laser buttons and arrange actions, full or compact.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "desktop/model/bars/edit_bar_model.h"

class QAction;
class QFrame;
class QLabel;
class QRadioButton;
class QToolButton;

namespace pelkor {

class AnchorGrid;
class AppStore;
class ArrangeIconButton;
class BarSwitch;
class EditBarText;
class MacFontPicker;
class HandleButton;
class MacArrange;
class MacJog;
class NumField;
class MacNumSpin;
class OptionMenuButton;

// What a row works with; all outlive it.
struct EditBarParts {
    AppStore& store;
    EditBarModel& model;
    EditBarText& text;
    MacArrange& arrange;
    MacJog* jog = nullptr;  // none: the laser button does nothing
};

// Letter and line spacing, text alignment and the variable-text mode of one text.
class TextLayoutGroup : public QWidget {
  public:
    TextLayoutGroup(EditBarParts parts, QWidget* parent = nullptr);
    void refresh(const EditBarValues& values);

    NumField* hSpace() const { return hSpace_; }
    OptionMenuButton* modeMenu() const { return mode_; }

  private:
    EditBarParts parts_;
    std::optional<DesignElement> element_;
    NumField* hSpace_;
    NumField* vSpace_;
    QLabel* alignXLabel_;
    QLabel* alignYLabel_;
    OptionMenuButton* alignX_;
    OptionMenuButton* alignY_;
    OptionMenuButton* mode_;
    NumField* offset_;
};

// The arrange options: move as group, padding, edge buffer, lock inner, lock rotation.
class MacArrangeBar : public QWidget {
  public:
    MacArrangeBar(EditBarParts parts, QWidget* parent = nullptr);
    void refresh();

    NumField* padding() const { return padding_; }

  private:
    EditBarParts parts_;
    BarSwitch* group_;
    BarSwitch* inner_;
    BarSwitch* rotation_;
    NumField* padding_;
    NumField* buffer_;
};

class EditBarRow : public QWidget {
  public:
    EditBarRow(EditBarParts parts, bool full, QWidget* parent = nullptr);
    ~EditBarRow() override;

    void refresh();
    bool full() const { return full_; }

    NumField* xField() const { return x_; }
    NumField* rotationField() const { return rotation_; }
    MacNumSpin* rotationSpin() const { return spin_; }
    QWidget* textSection() const { return textSection_; }
    MacFontPicker* fontPicker() const { return font_; }
    QToolButton* alignMenu() const { return alignMenu_; }
    TextLayoutGroup* layoutGroup() const { return layoutGroup_; }
    HandleButton* textHandle() const { return textHandle_; }
    HandleButton* arrangeHandle() const { return arrangeHandle_; }
    // The text-layout popover of the compact row; none in the full row.
    QWidget* textPopover() const { return textPopover_; }
    QWidget* arrangePopover() const { return arrangePopover_; }
    // The arrange options inside the row, shown while the arrangement's inline preview is on.
    MacArrangeBar* inlineArrangePanel() const { return inlineArrangePanel_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refreshIcons();
    QWidget* buildTextSection();
    QWidget* buildTransformColumn();
    QWidget* buildArrange();
    void togglePopover(QWidget* popover, QWidget* anchor);

    EditBarParts parts_;
    bool full_;
    EditBarValues values_;
    NumField* x_;
    NumField* y_;
    QToolButton* lock_ = nullptr;
    NumField* w_;
    NumField* wPercent_;
    NumField* h_;
    NumField* hPercent_;
    AnchorGrid* anchor_;
    NumField* rotation_;
    MacNumSpin* spin_;
    QRadioButton* mm_;
    QRadioButton* inch_;
    QWidget* textSection_ = nullptr;
    QLabel* fontLabel_ = nullptr;
    MacFontPicker* font_ = nullptr;
    NumField* textHeight_ = nullptr;
    BarSwitch* bold_ = nullptr;
    BarSwitch* italic_ = nullptr;
    BarSwitch* caps_ = nullptr;
    BarSwitch* distort_ = nullptr;
    BarSwitch* weld_ = nullptr;
    TextLayoutGroup* layoutGroup_ = nullptr;
    HandleButton* textHandle_ = nullptr;
    QWidget* textPopover_ = nullptr;
    TextLayoutGroup* popoverGroup_ = nullptr;
    // A menu item and its text pair, with what follows the translated text.
    struct MenuText {
        QAction* action;
        const char* zh;
        const char* en;
        const char* after;
    };
    std::vector<MenuText> menuTexts_;
    QToolButton* rotateMenu_ = nullptr;
    QToolButton* alignMenu_ = nullptr;
    QToolButton* laserTo_ = nullptr;
    QToolButton* toLaser_ = nullptr;
    std::vector<ArrangeIconButton*> arrangeButtons_;
    HandleButton* arrangeHandle_ = nullptr;
    QWidget* arrangePopover_ = nullptr;
    MacArrangeBar* arrangePanel_ = nullptr;
    MacArrangeBar* inlineArrangePanel_ = nullptr;
};

}  // namespace pelkor
