// lb_dialog_body.h - A dialog page: its content scrolling above a divider and the Cancel/OK row.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QScrollArea;

namespace pelkor {

class AppStore;
class DialogFrames;
class LBFooter;

// Measures itself: whenever the content's height or the area showing it changes, it reports both
// under `key` ("<kind>.<page>", or the kind alone), and the dialog window grows to fit when the
// content does not (see DialogFrames). Without frames it only shows.
class LBDialogBody : public QWidget {
  public:
    LBDialogBody(AppStore& store, DialogFrames* frames, std::string key, QWidget* content,
                 std::function<void()> cancel, std::function<void()> ok, QWidget* parent = nullptr);

    const std::string& key() const { return key_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* content() const { return content_; }
    LBFooter* footer() const { return footer_; }
    // The height of the area that shows the content.
    int visibleHeight() const;
    // The full height of the content at the area's width.
    int naturalHeight() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void reportHeights();
    void reportFooter();

    DialogFrames* frames_;
    std::string key_;
    QScrollArea* scroll_;
    QWidget* content_;
    LBFooter* footer_;
    std::optional<std::pair<int, int>> reported_;
};

}  // namespace pelkor
