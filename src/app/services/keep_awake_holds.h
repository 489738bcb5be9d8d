// keep_awake_holds.h - The store's keep-awake flag carried out through the desktop's idle holds.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/services/keep_awake.h"
#include "platform/idle_hold.h"

namespace pelkor {

class AppStore;

// Holds every way it was given while the flag is true and lets go when it clears; the ways'
// destructors let go when the program ends. When a first try finds no way holding, the console
// says so once; jobs then run as before. Used on the main thread.
class KeepAwakeHolds final : public KeepAwake {
  public:
    explicit KeepAwakeHolds(std::vector<std::unique_ptr<IdleHold>> ways);
    ~KeepAwakeHolds() override;

    // The store whose language the texts take and whose console hears the note; it is made
    // with this object among its services, so it comes later. nullptr before it goes.
    void attach(AppStore* store) { store_ = store; }

    void setKeepAwake(bool awake) override;

    // Whether some way holds now.
    bool holding() const;

  private:
    enum class Phase { idle, asking, held };
    struct Way {
        std::unique_ptr<IdleHold> hold;
        Phase phase = Phase::idle;
    };

    void answered(std::size_t index, bool held);
    std::string text(const char* key) const;

    std::vector<Way> ways_;
    AppStore* store_ = nullptr;
    bool wanted_ = false;
    bool told_ = false;
};

}  // namespace pelkor
