// palette.cpp - The theme's colours as plain values: brand and status colours, appearance colours.
#include "i18n/palette.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace pelkor {

namespace {

// Supplies the theme's colours as plain values with components from 0 to 1. Two constant tables
// hold the window colours, one per appearance, and appearanceColors picks between them; the
// functions in Palette choose single colours by the same dark flag. Texts come in through
// interfaceStyleOf and colorFromHex, which answer input they do not recognise with a default
// instead of an error. Nothing here changes at run time, so the calls need no order.
constexpr Rgba kBlack{0, 0, 0};
constexpr Rgba kWhite{1, 1, 1};
constexpr Rgba kInkDark{0.93, 0.93, 0.93};

constexpr Rgba gray(double level, double alpha = 1) {
    return {level, level, level, alpha};
}

// Expects channels from 0 to 255 and does not clamp. The divisor is a double because integer
// division would turn 0xF2 (242) into 0 instead of about 0.949.
constexpr Rgba rgb8(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The initialisers must keep the member order of AppearanceColors, and a member left out would
// silently become opaque black, the default of Rgba.
const AppearanceColors kLight{
    .window = rgb8(0xF2, 0xF4, 0xF8),
    .windowText = kBlack,
    .base = kWhite,
    .alternateBase = rgb8(0xF6, 0xF7, 0xFA),
    .text = kBlack,
    // Secondary text must still read at 4.5:1 on every background of the appearance.
    .placeholderText = gray(0, 0.6),
    .button = rgb8(0xF8, 0xF9, 0xFC),
    .buttonText = kBlack,
    .brightText = Palette::danger,
    .light = kWhite,
    .midlight = rgb8(0xEE, 0xF0, 0xF5),
    .mid = rgb8(0xC8, 0xCE, 0xDA),
    .dark = rgb8(0x9A, 0xA3, 0xB5),
    .shadow = rgb8(0x5E, 0x66, 0x78),
    .highlight = Palette::accent,
    .highlightedText = kWhite,
    // The accent is too light for text on the light window: a deeper blue of the same hue.
    .link = {0.2, 0.38, 0.85},
    .linkVisited = Palette::accent2,
    .toolTipBase = kWhite,
    .toolTipText = kBlack,
    .disabledText = gray(0, 0.28),
};

// Some values are repeated in Palette: base equals the dark cardFill and disabledText the dark
// inkFaint, so change both places to keep them equal.
const AppearanceColors kDark{
    .window = rgb8(0x11, 0x15, 0x1D),
    .windowText = kInkDark,
    .base = {0.086, 0.11, 0.157},
    .alternateBase = rgb8(0x1B, 0x22, 0x31),
    .text = kInkDark,
    .placeholderText = gray(0.93, 0.6),
    .button = rgb8(0x1E, 0x25, 0x34),
    .buttonText = kInkDark,
    .brightText = Palette::danger,
    .light = rgb8(0x34, 0x3D, 0x52),
    .midlight = rgb8(0x27, 0x2F, 0x40),
    .mid = rgb8(0x1A, 0x20, 0x2D),
    .dark = rgb8(0x09, 0x0C, 0x12),
    .shadow = kBlack,
    .highlight = Palette::accent,
    .highlightedText = kWhite,
    .link = {0.48, 0.62, 1.0},
    .linkVisited = Palette::accent2,
    .toolTipBase = {0.086, 0.11, 0.157},
    .toolTipText = kInkDark,
    .disabledText = gray(0.93, 0.28),
};

}  // namespace

InterfaceStyle interfaceStyleOf(std::string_view theme) {
    if (theme == "dark") {
        return InterfaceStyle::Dark;
    }
    if (theme == "light") {
        return InterfaceStyle::Light;
    }
    return InterfaceStyle::Unspecified;
}

namespace Palette {

Rgba ink(bool dark) {
    return dark ? kInkDark : kBlack;
}

Rgba inkFaint(bool dark) {
    return dark ? gray(0.93, 0.28) : gray(0, 0.28);
}

Rgba inkInverse(bool dark) {
    return dark ? kBlack : kWhite;
}

Rgba cardFill(bool dark) {
    return dark ? Rgba{0.086, 0.11, 0.157} : kWhite;
}

// The dark outline is white at 8% opacity, so its visible tone depends on what lies under it; the
// light one is opaque.
Rgba cardOutline(bool dark) {
    return dark ? gray(1, 0.08) : Rgba{0.894, 0.91, 0.941};
}

}  // namespace Palette

Rgba colorFromHex(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // Only one hash goes, and blanks after it are not trimmed: "# 12345" leaves six characters,
    // but the blank then fails as a digit.
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return Palette::accent;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return Palette::accent;
        }
        // Six digits fill 24 bits, so the value cannot overflow. "#4F7CFF" splits into 79, 124 and
        // 255, which gives about 0.31, 0.486 and 1.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return rgb8(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF));
}

const AppearanceColors& appearanceColors(bool dark) {
    return dark ? kDark : kLight;
}

}  // namespace pelkor
