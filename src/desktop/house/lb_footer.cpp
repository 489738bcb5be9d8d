// lb_footer.cpp - The Cancel and OK row of the dialogs: Escape cancels, Return confirms.
#include "desktop/house/lb_footer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

#include "app/store/app_store.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {
// Builds the Cancel and OK buttons and routes clicks and keys to the owner's two callbacks. The
// shortcuts click the buttons and do not call the callbacks themselves, so a disabled button stops
// its key as well. OK goes through confirm, which clears the focus first, while Cancel calls back
// directly. Both labels are set again when a store change touches OtherState.
constexpr int kButtonMinimumWidth = 100;
}  // namespace

LBFooter::LBFooter(AppStore& store, std::function<void()> cancel, std::function<void()> ok,
                   QWidget* parent)
    : QWidget(parent),
      store_(store),
      onCancel_(std::move(cancel)),
      onOk_(std::move(ok)),
      cancel_(new QPushButton(this)),
      ok_(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    for (QPushButton* button : {cancel_, ok_}) {
        button->setMinimumWidth(kButtonMinimumWidth);
        row->addWidget(button);
    }
    ok_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a missing callback makes the button do
        // nothing.
        if (onCancel_) {
            onCancel_();
        }
    });
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    // Window-wide, so that the keys work wherever the focus is in the dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, cancel_, &QPushButton::click);
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* confirmKey = new QShortcut(QKeySequence(key), this);
        connect(confirmKey, &QShortcut::activated, ok_, &QPushButton::click);
    }
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            retranslate();
        }
    });
    retranslate();
}

void LBFooter::retranslate() {
    cancel_->setText(macTextFor(store_, "取消", "Cancel"));
    ok_->setText(macTextFor(store_, "确定", "OK"));
}

void LBFooter::confirm() {
    // clearFocus delivers the focus-out before it returns, so an LBNum being edited has told its
    // model by the time onOk_ runs.
    if (QWidget* focused = window()->focusWidget()) {
        focused->clearFocus();
    }
    if (onOk_) {
        onOk_();
    }
}

}  // namespace pelkor
