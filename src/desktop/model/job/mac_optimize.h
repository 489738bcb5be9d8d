// mac_optimize.h - The desktop's ten cut-order options, stored under "mac.opt.*".
#pragma once

#include <cstdint>
#include <functional>

#include "gcode/order/cut_optimize.h"
#include "platform/signal.h"

namespace pelkor {

class KeyValueStore;

// Read once when made (a missing key, or a value of another kind, takes the default) and
// written the moment one is set. Whoever makes a program asks `options()` at that moment.
// Main thread only; `changed()` follows every change.
class MacOptimize {
  public:
    explicit MacOptimize(KeyValueStore& settings);
    MacOptimize(const MacOptimize&) = delete;
    MacOptimize& operator=(const MacOptimize&) = delete;

    Signal<>& changed() { return changed_; }

    // The application's instance, for views made far from where it lives; null when none.
    static MacOptimize* shared();
    static void installShared(MacOptimize* options);

    bool orderByLayer() const { return values_.orderByLayer; }
    void setOrderByLayer(bool value);
    bool innerFirst() const { return values_.innerFirst; }
    void setInnerFirst(bool value);
    bool reduceTravel() const { return values_.reduceTravel; }
    void setReduceTravel(bool value);
    // Held as given; only options() limits it to 0...4.
    std::int64_t direction() const { return values_.direction; }
    void setDirection(std::int64_t value);
    bool bidirectional() const { return values_.bidirectional; }
    void setBidirectional(bool value);
    bool orderByGroup() const { return values_.orderByGroup; }
    void setOrderByGroup(bool value);
    bool bestStart() const { return values_.bestStart; }
    void setBestStart(bool value);
    bool chooseCorners() const { return values_.chooseCorners; }
    void setChooseCorners(bool value);
    bool reduceTurns() const { return values_.reduceTurns; }
    void setReduceTurns(bool value);
    bool removeOverlaps() const { return values_.removeOverlaps; }
    void setRemoveOverlaps(bool value);

    // The ten values now, the direction clamped to 0...4; computed afresh on every call.
    Gcode::CutOptimize options() const;
    // options() as the job runner's hook; the object must outlive the hook.
    std::function<Gcode::CutOptimize()> optionsHook() const;

    // Reads the ten values again, as settings brought back into the store left them.
    void reload();

  private:
    void read();
    void setBool(bool Gcode::CutOptimize::*member, const char* key, bool value);

    KeyValueStore& settings_;
    Gcode::CutOptimize values_;
    Signal<> changed_;
};

}  // namespace pelkor
