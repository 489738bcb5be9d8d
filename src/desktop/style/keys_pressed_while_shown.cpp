// keys_pressed_while_shown.cpp - A dialog answers only keys pressed while it shows.
#include "desktop/style/keys_pressed_while_shown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <set>

namespace pelkor {

namespace {

// Watches every key event of the application while the dialog lives (it is the dialog's
// child): a key goes to the focus widget, which the dialog's own filter would not see.
class KeysPressedWhileShown final : public QObject {
  public:
    explicit KeysPressedWhileShown(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != &dialog_) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool seen = pressed_.contains(key->key());
        if (!key->isAutoRepeat()) {
            if (type == QEvent::KeyPress) {
                pressed_.insert(key->key());
                return false;
            }
            if (type == QEvent::ShortcutOverride) {
                return false;  // the press that follows it is one of ours
            }
            pressed_.erase(key->key());
        }
        if (!seen) {
            event->accept();  // a shortcut override taken: no shortcut runs for it either
        }
        return !seen;
    }

  private:
    QWidget& dialog_;
    std::set<int> pressed_;  // the keys that went down while it showed, not yet up
};

}  // namespace

void takeOnlyKeysPressedWhileShown(QWidget& dialog) {
    new KeysPressedWhileShown(dialog);
}

}  // namespace pelkor
