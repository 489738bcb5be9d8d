// mac_open_sheet.h - The open-project sheet's model: the library's projects, newest first.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/executor.h"

namespace pelkor {

class AppStore;

// Only chooses: the sheet closes at once and the chosen project opens kOpenDelay later
// through the document controller, which asks about unsaved changes first.
class MacOpenSheet {
  public:
    static constexpr Millis kOpenDelay{300};

    struct Row {
        std::string id;
        std::string name;
        std::size_t elements = 0;
        std::string countText;  // "3 obj"
        bool active = false;
        bool operator==(const Row&) const = default;
    };

    // `open` is the controller's openLibraryProject; `close` closes the sheet.
    MacOpenSheet(const AppStore& store, Executor& main,
                 std::function<void(const std::string&)> open, std::function<void()> close);

    // Unarchived projects, newest update first; equal times keep the store's order.
    std::vector<Row> rows() const;
    std::string title() const;
    std::string cancelText() const;
    void choose(const std::string& projectId);
    void cancel();

  private:
    const AppStore& store_;
    Executor& main_;
    std::function<void(const std::string&)> open_;
    std::function<void()> close_;
};

}  // namespace pelkor
