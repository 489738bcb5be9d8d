// layer_palette.cpp - The display colour and the short label of a colour layer number.
#include "i18n/layer_palette.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pelkor {

namespace {

constexpr std::array<std::uint32_t, 32> kLayerColors = {
    0x000000, 0x0000FF, 0xFF0000, 0x00E000, 0xD0D000, 0xFF8000, 0x00E0E0, 0xFF00FF,
    0xB4B4B4, 0x0000A0, 0xA00000, 0x00A000, 0xA0A000, 0xC08000, 0x00A0FF, 0xA000A0,
    0x808080, 0x7D87B9, 0xBB7784, 0x4A6FE3, 0xD33F6A, 0x8CD78C, 0xF0B98D, 0xF6C4E1,
    0xFA9ED4, 0x500A78, 0xB45A00, 0x004754, 0x86FA88, 0xFFDB66, 0xF36926, 0x0C6EF0,
};

constexpr std::int64_t kToolLayers = 30;  // numbers from 30 on are tool layers T1, T2...

}  // namespace

Rgba layerColorAt(std::int64_t index) {
    const std::uint32_t rgb = kLayerColors[static_cast<std::size_t>(
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(kLayerColors.size()) - 1))];
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

std::string layerLabel(std::int64_t index) {
    if (index >= kToolLayers) {
        return "T" + std::to_string(index - (kToolLayers - 1));
    }
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(index));
    return text;
}

}  // namespace pelkor
