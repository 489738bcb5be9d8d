// precision_page.h - The engraving precision page: photo quality with its statistics, the
// custom interval, curve smoothness and the two switches.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pelkor {

class KeyValueStore;
class PrecisionLive;

// The three figures under the quality picker for a line interval in mm.
struct PrecisionStats {
    std::string interval;    // "0.10 mm"
    std::string resolution;  // "254 DPI"
    std::string timeFactor;  // "×1.0", against "standard"
};
PrecisionStats precisionStats(double intervalMm);

// The page's five values. Each write goes to the store only when the value changed; a quality
// or custom interval written refreshes `live` (when given).
class PrecisionPage {
  public:
    PrecisionPage(KeyValueStore& store, PrecisionLive* live);

    const std::string& quality() const { return quality_; }
    double custom() const { return custom_; }
    const std::string& curve() const { return curve_; }
    bool autoMaterial() const { return auto_; }
    bool applyAll() const { return applyAll_; }
    // `custom` while the quality is "custom", else the level's interval.
    double effectiveInterval() const;
    // The custom slider works only for "custom".
    bool customEnabled() const { return quality_ == "custom"; }
    // "(current: V9)": the device type the per-device scope belongs to, upper-cased.
    std::string deviceTypeLabel() const;

    void setQuality(std::string_view quality);
    void setCustom(double mm);
    void setCurve(std::string_view curve);
    void setAutoMaterial(bool on);
    // Stores the switch, then loads the four scoped values of the new scope, writing back each
    // that differs from what was shown.
    void setApplyAll(bool on);
    // The page appears again: the four scoped values are read afresh the same way.
    void reload();

  private:
    void load();

    KeyValueStore& store_;
    PrecisionLive* live_;
    std::string quality_;
    double custom_ = 0.1;
    std::string curve_;
    bool auto_ = true;
    bool applyAll_ = false;
};

}  // namespace pelkor
