// first_connect_placeholder.cpp - Stands for the first-connect wizard until it is built.
#include "desktop/first_connect_placeholder.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_store.h"
#include "desktop/ui_text.h"

namespace pelkor {

FirstConnectPlaceholder::FirstConnectPlaceholder(AppStore& store, QWidget* parent)
    : PlaceholderView(parent), store_(store), addLater_(new QPushButton(this)) {
    actions()->addWidget(addLater_, 0, Qt::AlignLeading);
    connect(addLater_, &QPushButton::clicked, this, [this] { skipSetup(); });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State)) {
            retranslate();
        }
    });
    retranslate();
}

void FirstConnectPlaceholder::retranslate() {
    setTexts(
        phoneText(store_, "fcTitle"),
        phoneText(store_, "fcSubtitle") + QStringLiteral("\n\n") +
            macTextFor(store_,
                       "首次连接向导尚未完成：通过机器热点、家庭网络、蓝牙或网络扫描添加机器的步骤"
                       "将显示在这里。",
                       "The first-connect wizard is not built yet: the steps that add a machine "
                       "over its hotspot, the home network, Bluetooth or a network scan will be "
                       "here."));
    addLater_->setText(phoneText(store_, "fcSkipLater"));
}

void FirstConnectPlaceholder::skipSetup() {
    // This stand-in starts no connect, scan or set-up, so there is nothing to cancel: asking
    // the session to cancel would only flash "Connect cancelled" for nothing.
    store_.edit([](AppState& s) { s.onboardingDone = true; });
    store_.persist(false);
}

}  // namespace pelkor
