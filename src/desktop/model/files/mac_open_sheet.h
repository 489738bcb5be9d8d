// mac_open_sheet.h - The open-project sheet's model: the library's projects, newest first.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/executor.h"
#include "platform/signal.h"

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
    MacOpenSheet(AppStore& store, Executor& main, std::function<void(const std::string&)> open,
                 std::function<void()> close);
    MacOpenSheet(const MacOpenSheet&) = delete;
    MacOpenSheet& operator=(const MacOpenSheet&) = delete;

    // Unarchived projects, newest update first; equal times keep the store's order.
    const std::vector<Row>& rows() const { return rows_; }
    // Sent when the rows change, and only then: a status report or a job's progress changes
    // none of them, so the list under the user's pointer stays where it is.
    Signal<>& changed() { return changed_; }
    std::string title() const;
    std::string cancelText() const;
    void choose(const std::string& projectId);
    void cancel();

  private:
    std::vector<Row> listRows() const;
    void follow();

    const AppStore& store_;
    Executor& main_;
    std::function<void(const std::string&)> open_;
    std::function<void()> close_;
    std::vector<Row> rows_;
    Signal<> changed_;
    Connection storeConnection_;
};

}  // namespace pelkor
