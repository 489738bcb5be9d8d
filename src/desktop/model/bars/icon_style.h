// icon_style.h - The two-colour look of the toolbar and tool-strip symbols.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "i18n/palette.h"

namespace pelkor {

namespace IconPalette {
inline constexpr Rgba blue{0.16, 0.47, 0.86};
inline constexpr Rgba lightBlue{0.55, 0.76, 0.98};
inline constexpr Rgba green{0.18, 0.62, 0.29};
inline constexpr Rgba lightGreen{0.62, 0.85, 0.45};
inline constexpr Rgba orange{0.93, 0.55, 0.13};
inline constexpr Rgba yellow{0.99, 0.80, 0.30};
inline constexpr Rgba red{0.84, 0.22, 0.20};
inline constexpr Rgba lightRed{0.97, 0.60, 0.58};
inline constexpr Rgba purple{0.50, 0.33, 0.80};
inline constexpr Rgba lavender{0.76, 0.66, 0.95};
inline constexpr Rgba teal{0.08, 0.60, 0.62};
inline constexpr Rgba lightTeal{0.55, 0.86, 0.86};
inline constexpr Rgba darkGray{0.22, 0.22, 0.22};
inline constexpr Rgba gray{0.62, 0.62, 0.62};
}  // namespace IconPalette

// The symbol shown for an asked-for name and its two colours.
struct IconStyle {
    std::string symbol;
    Rgba primary;
    Rgba secondary;

    bool operator==(const IconStyle&) const = default;
};

// The style table: none for a name it does not hold, which is then drawn plain in ink.
std::optional<IconStyle> paletteStyle(std::string_view name);

// The two colours an icon is drawn in: the style's, dimmed to the theme's faint ink when
// disabled (the second layer 60 % of that); plain ink (or faint ink) without a style.
struct IconInks {
    Rgba primary;
    Rgba secondary;

    bool operator==(const IconInks&) const = default;
};
IconInks iconInks(const std::optional<IconStyle>& style, bool enabled, bool dark);

}  // namespace pelkor
