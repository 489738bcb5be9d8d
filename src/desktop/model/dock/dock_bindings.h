// dock_bindings.h - What the dock panels' layer controls, integer fields and Unlock button do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "model/design/layer_params.h"

namespace pelkor {

class AppStore;
class MacWS;

// The limits of an integer field.
struct IntRange {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
};

inline constexpr IntRange kSpeedRange{10, 20000};
inline constexpr IntRange kPowerRange{0, 100};
inline constexpr IntRange kPassesRange{1, 50};

// The commit of an integer number field: the typed number rounded half away from zero, held to
// the range, handed to the setter. A number that is not finite is ignored.
std::function<void(double)> intFieldCommit(IntRange range,
                                           std::function<void(std::int64_t)> setter);

// The line interval a typed number stores: at least 0.01 mm (also for not-a-number), no upper
// limit; none for an infinity, which is ignored.
std::optional<double> intervalRule(double typed);

// The controls of one layer's settings, made when the layer panel draws them: the getters read
// the copy of the record taken then, every setter changes the live record with that number
// through one undoable edit of the active project (also when the value is unchanged), which
// also brings the fill of the layer's elements in line with its mode.
class LayerBinding {
  public:
    LayerBinding(MacWS& ws, std::int64_t index, LayerParams copy);

    std::int64_t index() const { return index_; }
    const LayerParams& copy() const { return copy_; }

    // Absent counts as on.
    bool tabsOn() const { return copy_.tabsOn.value_or(true); }
    void setTabsOn(bool on) const;
    // Absent counts as off.
    bool skipInner() const { return copy_.tabSkipInner.value_or(false); }
    void setSkipInner(bool on) const;
    // The commit of the line interval field (intervalRule).
    void setInterval(double typed) const;
    void setSpeed(std::int64_t speed) const;
    void setPower(std::int64_t power) const;
    void setMinPower(std::int64_t power) const;
    void setPasses(std::int64_t passes) const;
    // The commits of the integer fields, through intFieldCommit with their ranges; each holds
    // its own copy of the binding.
    std::function<void(double)> speedCommit() const;
    std::function<void(double)> powerCommit() const;
    std::function<void(double)> minPowerCommit() const;
    std::function<void(double)> passesCommit() const;
    // Any other change of the record (mode, output, show, air assist) goes the same way.
    void apply(const std::function<void(LayerParams&)>& change) const;

  private:
    MacWS& ws_;
    std::int64_t index_;
    LayerParams copy_;
};

// The Unlock button of the job panel: the store's device session unlocks, which asks to
// connect first when there is no connected machine and itself writes the console line.
void unlockAction(AppStore& store);

}  // namespace pelkor
