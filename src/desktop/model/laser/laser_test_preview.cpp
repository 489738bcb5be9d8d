// laser_test_preview.cpp - The preview card of a generated test pattern.
#include "desktop/model/laser/laser_test_preview.h"

#include <algorithm>

namespace pelkor {

namespace {

// Fits a generated test pattern into a preview card and describes each element as text, a fill or
// an outline. A first pass unites the element boxes to find the scale, and a second places each
// box with it. Opacity stands in for the burn: it rises with the layer's power and, for fills,
// falls with speed.
constexpr double kMinBox = 0.3;  // mm, so hairlines still show
constexpr double kMargin = 8;    // points
constexpr double kNoLayerPower = 50;
constexpr double kNoLayerSpeed = 1000;

// Both passes use this widened box, so a hairline's minimum size is already counted in the bounds.
Rect boxOf(const DesignElement& e) {
    return {e.x, e.y, std::max(e.w, kMinBox), std::max(e.h, kMinBox)};
}

// The result points into the given vector and is valid only while that stays unchanged; it is null
// for no layer or an unmatched index.
const LayerParams* layerOf(const DesignElement& e, const std::vector<LayerParams>& layers) {
    if (!e.layer) {
        return nullptr;
    }
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [&](const LayerParams& l) { return l.index == *e.layer; });
    return it == layers.end() ? nullptr : &*it;
}

}  // namespace

std::vector<LaserPreviewItem> laserTestPreview(const std::vector<DesignElement>& elements,
                                               const std::vector<LayerParams>& layers, double width,
                                               double height) {
    Rect all = Rect::null();
    for (const DesignElement& e : elements) {
        all = all.united(boxOf(e));
    }
    // Written as a negated "greater than" so that a NaN size is rejected too, before the divisions
    // below.
    if (elements.empty() || !(all.width > 0) || !(all.height > 0)) {
        return {};
    }
    // One scale for both axes keeps the proportions: a 100 by 50 pattern on a 216 by 216 card gets
    // min(2, 4) = 2.
    const double k =
        std::min((width - 2 * kMargin) / all.width, (height - 2 * kMargin) / all.height);
    std::vector<LaserPreviewItem> items;
    items.reserve(elements.size());
    for (const DesignElement& e : elements) {
        const Rect box = boxOf(e);
        LaserPreviewItem item;
        // The vertical axis is flipped, so the pattern's largest y lands at the top margin.
        item.rect = {(box.minX() - all.minX()) * k + kMargin,
                     (all.maxY() - box.maxY()) * k + kMargin, box.width * k, box.height * k};
        if (e.type == "text") {
            item.kind = LaserPreviewItem::Kind::Text;
            item.text = e.text.value_or("");
            item.fontSize = std::max(item.rect.height, 7.0);
            items.push_back(std::move(item));
            continue;
        }
        const LayerParams* layer = layerOf(e, layers);
        // Power 50 gives 42.5, which makes an outline's opacity 0.425 + 0.15 = 0.575.
        const double p =
            (layer != nullptr ? static_cast<double>(layer->power) : kNoLayerPower) * 0.85;
        if (e.fill) {
            const double s = layer != nullptr ? static_cast<double>(layer->speed) : kNoLayerSpeed;
            item.kind = LaserPreviewItem::Kind::Fill;
            // At that power, speed 1000 gives 0.425 * 1.15 + 0.15, about 0.64. From speed 20000 on
            // the factor stays at 0.2, giving about 0.24.
            item.opacity = std::min(p / 100 * (1.2 - std::min(s / 20000, 1.0)) + 0.15, 1.0);
        } else {
            item.kind = LaserPreviewItem::Kind::Outline;
            item.opacity = std::min(p / 100 + 0.15, 1.0);
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace pelkor
