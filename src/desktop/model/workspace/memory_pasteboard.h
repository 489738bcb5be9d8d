// memory_pasteboard.h - A clipboard of the process alone, for runs that must not reach the
// desktop's clipboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/model/workspace/shape_clipboard.h"

namespace pelkor {

class MemoryPasteboard final : public SystemPasteboard {
  public:
    std::int64_t changeCount() const override { return count_; }
    void writeShapes(const std::string& json, const std::string& plainText) override {
        shapes_ = json;
        plainText_ = plainText;
        ++count_;
    }
    std::optional<std::string> readShapes() const override { return shapes_; }
    bool hasShapes() const override { return shapes_.has_value(); }
    const std::string& plainText() const { return plainText_; }

  private:
    std::int64_t count_ = 0;
    std::optional<std::string> shapes_;
    std::string plainText_;
};

}  // namespace pelkor
