// font_picker_view.h - The font picker: a family button with a searchable popup of families,
// each drawn in its own font, and a face menu.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "desktop/model/dialogs/font_picker.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace pelkor {

// The family list over the window: a search field, the rows and the count of families. Return
// picks the first listed family; a click picks its row; a click outside closes it.
class FontPickerPopup : public QFrame {
  public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 440;
    static constexpr int kRowFontSize = 14;

    FontPickerPopup(FontPickerModel& model, std::function<void()> closed, QWidget* parent);

    QLineEdit* search() const { return search_; }
    QListWidget* rows() const { return rows_; }
    QLabel* count() const { return count_; }
    // The row of the family or built-in name, if listed.
    QListWidgetItem* row(const QString& name) const;
    // Closing no longer reports back (the picker is going).
    void detach() { closed_ = nullptr; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void fill();

    FontPickerModel& model_;
    std::function<void()> closed_;
    QLineEdit* search_;
    QListWidget* rows_;
    QLabel* count_;
};

// The family button and, when the family has two faces or more, the face menu. The host gives
// the current family and face; every choice goes to `onPick`.
class MacFontPicker : public QWidget {
  public:
    using Pick = FontPickerModel::Pick;

    MacFontPicker(bool compact, QWidget* parent = nullptr);
    ~MacFontPicker() override;

    void setOnPick(Pick pick) { onPick_ = std::move(pick); }
    void setCurrent(const std::string& family, const std::optional<std::string>& face);

    const FontPickerModel& model() const { return model_; }
    QAbstractButton* familyButton() const { return family_; }
    QAbstractButton* faceButton() const { return face_; }
    QMenu* faceMenu() const { return faceMenu_; }
    // The popup while it is open.
    FontPickerPopup* popup() const { return popup_; }
    void openPopup();

  private:
    void refreshFaces();

    bool compact_;
    Pick onPick_;
    FontPickerModel model_;
    QAbstractButton* family_;
    QAbstractButton* face_;
    QMenu* faceMenu_;
    FontPickerPopup* popup_ = nullptr;
    std::string shownLanguage_;  // "Default" in the language last shown
};

}  // namespace pelkor
