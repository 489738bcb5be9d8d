// qt_pasteboard.h - The system clipboard of the shape exchange, over Qt's clipboard.
#pragma once

#include <QMetaObject>
#include <cstdint>

#include "desktop/model/workspace/shape_clipboard.h"

namespace pelkor {

// Counts the clipboard's changes itself: a write of ours counts once, and every change Qt
// reports while another program owns the clipboard counts once. Main thread only; needs the
// Qt application.
class QtPasteboard final : public SystemPasteboard {
  public:
    QtPasteboard();
    ~QtPasteboard() override;
    QtPasteboard(const QtPasteboard&) = delete;
    QtPasteboard& operator=(const QtPasteboard&) = delete;

    std::int64_t changeCount() const override { return count_; }
    void writeShapes(const std::string& json, const std::string& plainText) override;
    std::optional<std::string> readShapes() const override;
    bool hasShapes() const override;

  private:
    std::int64_t count_ = 0;
    bool writing_ = false;
    QMetaObject::Connection connection_;
};

}  // namespace pelkor
