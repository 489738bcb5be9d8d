// mac_edit_bar.h - The property bar: the full row, the compact row with its text popover, or
// the compact row scrolling, whichever fits first.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "desktop/model/bars/edit_bar_model.h"
#include "desktop/model/bars/edit_bar_text.h"
#include "platform/signal.h"

class QScrollArea;

namespace pelkor {

class AppStore;
class EditBarRow;
class MacArrange;
class MacJog;
class MacMenu;
class MacWS;

struct MacEditBarParts {
    AppStore& store;
    MacWS& ws;
    MacArrange& arrange;
    MacMenu& menu;
    MacJog* jog = nullptr;
};

// Redraws whenever the workspace, the arrangement options or the store change. The window's
// bar writes the shown layout and the measured widths into editBarRecords; a probe writes the
// probe records instead.
class MacEditBar : public QWidget {
  public:
    explicit MacEditBar(MacEditBarParts parts, bool probe = false, QWidget* parent = nullptr);
    ~MacEditBar() override;

    // 0 full, 1 compact, 2 compact and scrolling.
    int shownLayout() const { return shown_; }
    EditBarRow* row(int layout) const { return rows_.at(static_cast<std::size_t>(layout)); }
    EditBarModel& model() { return model_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();
    void chooseLayout();

    MacEditBarParts parts_;
    bool probe_;
    EditBarModel model_;
    EditBarText text_;
    std::array<EditBarRow*, 3> rows_{};
    QScrollArea* scroll_ = nullptr;
    int shown_ = -1;
    Connection wsConnection_;
    Connection storeConnection_;
    Connection arrangeConnection_;
};

}  // namespace pelkor
