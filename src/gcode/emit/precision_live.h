// precision_live.h - The desktop views' observable copy of the quality level and custom interval.
#pragma once

#include <string>
#include <string_view>

#include "platform/signal.h"

namespace pelkor {

class KeyValueStore;

// Mirrors two precision settings of the current scope for views that observe them (the laser
// panel, the simulation player). The store stays authoritative; only the views read this copy.
// The application owns one per store and uses it on the main executor. `changed` is emitted
// once per call that really changed a published value.
class PrecisionLive {
  public:
    // Starts from the stored quality and custom interval.
    explicit PrecisionLive(KeyValueStore& store);
    PrecisionLive(const PrecisionLive&) = delete;
    PrecisionLive& operator=(const PrecisionLive&) = delete;

    // The application's instance, for views made far from where it lives; null when none.
    static PrecisionLive* shared();
    static void installShared(PrecisionLive* precision);

    const std::string& quality() const { return quality_; }
    double customMm() const { return customMm_; }

    // Re-reads both values of the current scope.
    void refresh();
    // Stores mm clamped to 0.06 … 0.3 as the scope's custom interval and mirrors it.
    void setCustomMm(double mm);
    // The laser panel's pick: stores a level under the scope's quality and mirrors it; false,
    // and nothing changed, for a text that is not a level.
    bool pickQuality(std::string_view level);

    Signal<> changed;

  private:
    bool assignQuality(const std::string& quality);
    bool assignCustomMm(double mm);

    KeyValueStore& store_;
    std::string quality_;
    double customMm_;
};

}  // namespace pelkor
