// palette.h - The theme's colours as plain values: brand and status colours, appearance colours.
#pragma once

#include <string_view>

namespace pelkor {

// An sRGB colour, components from 0 to 1.
struct Rgba {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// How a window is drawn: following the system, or forced light or dark.
enum class InterfaceStyle { Unspecified, Light, Dark };

// "dark" and "light" force their style; anything else ("system", "", "Dark") follows the system.
InterfaceStyle interfaceStyleOf(std::string_view theme);

namespace Palette {

inline constexpr Rgba accent{0.31, 0.486, 1.0};
inline constexpr Rgba accent2{0.482, 0.361, 1.0};
inline constexpr Rgba success{0.184, 0.812, 0.529};
inline constexpr Rgba warning{1.0, 0.69, 0.125};
inline constexpr Rgba danger{1.0, 0.361, 0.478};
inline constexpr Rgba modeCut{0.357, 0.612, 1.0};
inline constexpr Rgba modeEngrave{0.239, 0.863, 0.592};
inline constexpr Rgba modeMark{0.91, 0.765, 0.416};
inline constexpr Rgba previewBackground{0.055, 0.078, 0.125};
inline constexpr Rgba deepBackground{0.055, 0.067, 0.094};

// Text and icons of enabled controls; the dark value for dark, the light one otherwise.
Rgba ink(bool dark);
// Text and icons of disabled controls.
Rgba inkFaint(bool dark);
// The opposite of ink: text on selected items.
Rgba inkInverse(bool dark);

// The fill and outline of a card of grouped content.
Rgba cardFill(bool dark);
Rgba cardOutline(bool dark);

}  // namespace Palette

// The colour of a stored "#RRGGBB" text (blanks around it, either case, the hash optional);
// anything else gives Palette::accent.
Rgba colorFromHex(std::string_view text);

// The window colours of one appearance, from which the ui builds its light and dark palettes.
struct AppearanceColors {
    Rgba window;
    Rgba windowText;
    Rgba base;
    Rgba alternateBase;
    Rgba text;
    Rgba placeholderText;
    Rgba button;
    Rgba buttonText;
    Rgba brightText;
    Rgba light;
    Rgba midlight;
    Rgba mid;
    Rgba dark;
    Rgba shadow;
    Rgba highlight;
    Rgba highlightedText;
    Rgba link;
    Rgba linkVisited;
    Rgba toolTipBase;
    Rgba toolTipText;
    Rgba disabledText;  // text, window text and button text of disabled controls
};

const AppearanceColors& appearanceColors(bool dark);

}  // namespace pelkor
