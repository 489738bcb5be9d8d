// profile_info_sheet.cpp - The profile sheet.
#include "phone/me/profile_info_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/ui_text.h"
#include "phone/me/avatar_view.h"
#include "phone/model/me/avatar_pick.h"
#include "phone/model/me/profile_texts.h"
#include "phone/phone_widgets.h"

namespace pelkor {

namespace {

// Runs a dialog that shows a profile and can turn into an editor for it. The line edits,
// avatarPath_ and editing_ are its working state, and sync() derives titles, visibility, display
// labels and the avatar from them. A photo goes from pickPhoto() to AvatarPick, whose change
// signal leads to pickChanged(), which takes over the new path and refreshes. Typing and switching
// mode end in sync() too. Only save() passes the state on to the store, while closing rejects the
// dialog and drops it.
QLabel* styled(QWidget* parent, double scale, bool bold, QPalette::ColorRole role) {
    QLabel* l = styledLabel(parent, scale, bold, role);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Clicks on the avatar pick a photo while editing.
class AvatarClicks : public QObject {
  public:
    AvatarClicks(QObject* parent, std::function<void()> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}

  protected:
    // Returning true consumes the release, so the avatar itself never receives it, even when the
    // callback does nothing because the sheet is only viewing. Other events pass through
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            onClick_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onClick_;
};

}  // namespace

// The file patterns are asked for each time the returned function runs, not when it is created.
PickImageFile imageFileDialog() {
    return [](QWidget* parent) {
        // Only the formats that decode: a picked file that cannot be read is refused anyway.
        return chooseFileToOpen(
            parent,
            QStringLiteral("Images (%1)").arg(QString::fromStdString(AvatarPick::filePatterns())));
    };
}

ProfileInfoSheet::ProfileInfoSheet(AppStore& store, const Profile& profile, bool editing,
                                   PickImageFile pick, QWidget* parent)
    : QDialog(parent),
      store_(store),
      pick_(std::move(pick)),
      editing_(editing),
      avatarPath_(profile.avatarPath),
      title_(principalTitleToolbarItem(QString(), this)),
      close_(new QPushButton(phoneText(store, "close"), this)),
      confirm_(new QPushButton(this)),
      avatar_(new AvatarView(store.executor(), store.dataDir(), 88, this)),
      changePhoto_(new QPushButton(phoneText(store, "changeAvatar"), this)),
      name_(new QLineEdit(qs(profile.name), this)),
      email_(new QLineEdit(qs(profile.email), this)),
      shownName_(styled(this, 1.3, true, QPalette::WindowText)),
      shownEmail_(styled(this, 1.0, false, QPalette::PlaceholderText)),
      problem_(styled(this, 0.9, false, QPalette::PlaceholderText)),
      avatarPick_(std::make_unique<AvatarPick>(store.executor(), store.dataDir())) {
    auto* column = new QVBoxLayout(this);
    column->addLayout(titleBar(close_, title_, confirm_, 110));
    auto* content = new QVBoxLayout;
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(16);
    content->addWidget(avatar_, 0, Qt::AlignHCenter);
    content->addWidget(changePhoto_, 0, Qt::AlignHCenter);
    problem_->setObjectName(QStringLiteral("avatarProblem"));
    problem_->setWordWrap(true);
    problem_->setText(phoneText(store, "avatarUnusable"));
    content->addWidget(problem_);
    name_->setPlaceholderText(phoneText(store, "nickname"));
    email_->setPlaceholderText(phoneText(store, "email"));
    content->addWidget(name_);
    content->addWidget(email_);
    content->addWidget(shownName_);
    content->addWidget(shownEmail_);
    content->addStretch(1);
    column->addLayout(content, 1);

    // The filter is a child of the sheet and goes with it. It tests editing_ at the time of the
    // click, because a sheet opened for viewing can switch to editing later.
    avatar_->installEventFilter(new AvatarClicks(this, [this] {
        if (editing_) {
            pickPhoto();
        }
    }));
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // One button does two jobs: while viewing, a click only switches to editing, and the next
    // click saves and closes.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (editing_) {
            save();
            return;
        }
        editing_ = true;
        sync();
    });
    connect(changePhoto_, &QPushButton::clicked, this, [this] { pickPhoto(); });
    // sync() reads the two line edits but never sets their text, so calling it from textChanged
    // cannot loop.
    connect(name_, &QLineEdit::textChanged, this, [this] { sync(); });
    connect(email_, &QLineEdit::textChanged, this, [this] { sync(); });
    pickConnection_ = avatarPick_->changed().connect([this] { pickChanged(); });
    resize(420, 520);
    sync();
}

// Defined here because the header only forward-declares AvatarPick, and the unique_ptr needs the
// complete type to delete it.
ProfileInfoSheet::~ProfileInfoSheet() = default;

QString ProfileInfoSheet::shownTitle() const {
    return title_->title();
}

// An empty picker function counts as a cancelled dialog. True only means that a file was handed to
// AvatarPick; whether it was usable is known later, in pickChanged().
bool ProfileInfoSheet::pickPhoto() {
    const QString file = pick_ ? pick_(this) : QString();
    if (file.isEmpty()) {
        return false;
    }
    avatarPick_->pick(file.toStdString());
    return true;
}

void ProfileInfoSheet::pickChanged() {
    // Without a stored file the previous path stays, so a pick that yields nothing does not wipe
    // the photo the profile already had.
    if (avatarPick_->stored()) {
        avatarPath_ = avatarPick_->stored();
    }
    sync();
}

// Sends all three values in one update, with the texts exactly as typed, then closes the dialog as
// accepted.
void ProfileInfoSheet::save() {
    store_.updateProfile(name_->text().toStdString(), email_->text().toStdString(), avatarPath_);
    accept();
}

// Safe to call at any time, since it only derives what is shown from the current state. Both sets
// of name and e-mail widgets always exist, and the mode decides which pair is visible.
void ProfileInfoSheet::sync() {
    title_->setTitle(phoneText(store_, editing_ ? "editProfile" : "viewProfile"));
    setWindowTitle(title_->title());
    confirm_->setText(phoneText(store_, editing_ ? "saveProfile" : "editProfile"));
    changePhoto_->setVisible(editing_);
    changePhoto_->setEnabled(!avatarPick_->working());
    problem_->setVisible(editing_ && avatarPick_->refused());
    name_->setVisible(editing_);
    email_->setVisible(editing_);
    shownName_->setVisible(!editing_);
    shownEmail_->setVisible(!editing_);
    // Taken from the line edit rather than the store, so the avatar and the display name follow
    // unsaved typing.
    const std::string name = name_->text().toStdString();
    shownName_->setText(qs(profileDisplayName(name)));
    shownEmail_->setText(qs(profileDisplayEmail(email_->text().toStdString())));
    avatar_->setCursor(editing_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    avatar_->setProfile(name, avatarPath_);
}

}  // namespace pelkor
