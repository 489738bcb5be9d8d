// mac_tip.h - Hover tips: the table of explanations and shortcuts, the show and hide timing
// and where the card goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/rect.h"
#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

// One row of the tip table: a control's explanation and its shortcut in Linux form.
struct MacTipRow {
    std::string_view zh;
    std::string_view en;
    std::string_view shortcut;
};

// The row of a key ("copy", "t.rect"…), none for an unknown key.
const MacTipRow* macTipRow(std::string_view key);
// The explanation in the language of the desktop texts; empty for an unknown key.
std::string macTipText(std::string_view key);
// The shortcut label, empty for an unknown key or a control without one.
std::string macTipShortcut(std::string_view key);

// The card on screen: `rect` is the control's frame in window coordinates (y down); `side`
// puts the card right of the control, else below it.
struct MacTipInfo {
    std::string title;
    std::string detail;
    std::string key;
    Rect rect;
    bool side = false;

    bool operator==(const MacTipInfo&) const = default;
};

// The one tip state. A card shows after the pointer rested 500 ms on a control, moves to the
// next control after 60 ms while one shows, and goes 120 ms after the pointer left; each hover
// event voids what the one before scheduled. Main thread only.
class MacTip {
  public:
    static constexpr Millis kShowDelay{500};
    static constexpr Millis kSwitchDelay{60};
    static constexpr Millis kHideDelay{120};

    explicit MacTip(Executor& executor) : executor_(executor) {}
    ~MacTip() { pending_.cancel(); }
    MacTip(const MacTip&) = delete;
    MacTip& operator=(const MacTip&) = delete;

    Signal<>& changed() { return changed_; }
    const std::optional<MacTipInfo>& info() const { return info_; }
    void hover(bool hovering, MacTipInfo info);

  private:
    void settle(int token, std::optional<MacTipInfo> info);

    Executor& executor_;
    std::optional<MacTipInfo> info_;
    TimerHandle pending_;
    int token_ = 0;
    Signal<> changed_;
};

// The centre of a card of `card` size for the control in `info`, inside a window of `area`
// size: beside the control (pulled up from the bottom) or below it (above when it would reach
// the bottom), kept 4 points inside the window.
Point macTipPlacement(const MacTipInfo& info, ViewSize card, ViewSize area);

}  // namespace pelkor
