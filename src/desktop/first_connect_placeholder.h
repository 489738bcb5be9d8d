// first_connect_placeholder.h - Stands for the first-connect wizard until it is built.
#pragma once

#include "desktop/placeholder_view.h"
#include "platform/signal.h"

class QPushButton;

namespace pelkor {

class AppStore;

// Says that the wizard is not built yet and offers its "Add later" way out, which ends
// onboarding as the wizard's skip does; having started nothing, it cancels nothing.
class FirstConnectPlaceholder : public PlaceholderView {
  public:
    explicit FirstConnectPlaceholder(AppStore& store, QWidget* parent = nullptr);

    QPushButton* addLaterButton() const { return addLater_; }

  private:
    void retranslate();
    void skipSetup();

    AppStore& store_;
    QPushButton* addLater_;
    Connection storeConnection_;
};

}  // namespace pelkor
