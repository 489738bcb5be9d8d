// profile_info_sheet.h - The profile sheet: view the nickname, e-mail and photo, or edit them
// and save.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/app/profile.h"
#include "platform/signal.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelkor {

class AppStore;
class AvatarPick;
class AvatarView;
class PrincipalTitle;

// Asks the user for a picture file; empty when none was chosen.
using PickImageFile = std::function<QString(QWidget* parent)>;
// An image file dialog.
PickImageFile imageFileDialog();

// Works on its own copies; only Save writes them to the store. A picked photo is stored as a
// file in the avatars folder at once, its path only on Save.
class ProfileInfoSheet : public QDialog {
  public:
    ProfileInfoSheet(AppStore& store, const Profile& profile, bool editing, PickImageFile pick,
                     QWidget* parent = nullptr);
    ~ProfileInfoSheet() override;

    bool editing() const { return editing_; }
    const std::optional<std::string>& avatarPath() const { return avatarPath_; }
    AvatarView* avatar() const { return avatar_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* changePhotoButton() const { return changePhoto_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* emailField() const { return email_; }
    QString shownTitle() const;

    // Stores what the user picked as the new avatar file on a worker; a file that is no usable
    // picture is refused and the sheet says so. False when nothing was picked.
    bool pickPhoto();
    const AvatarPick& avatarPick() const { return *avatarPick_; }
    // The refusal's text under the photo; hidden while there is none.
    QLabel* problemLabel() const { return problem_; }
    void save();

  private:
    void sync();
    void pickChanged();

    AppStore& store_;
    PickImageFile pick_;
    bool editing_;
    std::optional<std::string> avatarPath_;
    PrincipalTitle* title_;
    QPushButton* close_;
    QPushButton* confirm_;
    AvatarView* avatar_;
    QPushButton* changePhoto_;
    QLineEdit* name_;
    QLineEdit* email_;
    QLabel* shownName_;
    QLabel* shownEmail_;
    QLabel* problem_;
    std::unique_ptr<AvatarPick> avatarPick_;
    Connection pickConnection_;
};

}  // namespace pelkor
