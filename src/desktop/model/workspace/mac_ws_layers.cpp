// mac_ws_layers.cpp - Layer records: reading, element colours, assigning, changing, duplicating.
#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/workspace/layer_records.h"
#include "desktop/model/workspace/mac_ws.h"
#include "model/design/default_process_params.h"

namespace pelkor {

namespace {

// Keeps the layer records and the elements that refer to them in step. An element names its layer
// by the record's index, which is a stored number and not the place in the list, so reordering
// touches no element. The Body methods and assignSelectionToLayer change the project they are
// given, which lets them run inside an edit, while putSelectionOnLayer and duplicateLayer start an
// undoable edit themselves.
constexpr std::int64_t kOutputLayers = 30;  // numbers from 30 on are tool layers

// The result points into the vector and is invalid once a record is added; null means no such
// layer.
LayerParams* recordOf(std::vector<LayerParams>& layers, std::int64_t index) {
    auto it = std::find_if(layers.begin(), layers.end(),
                           [&](const LayerParams& l) { return l.index == index; });
    return it != layers.end() ? &*it : nullptr;
}

// An image keeps its fill, and so does everything on an image layer.
void fillByMode(DesignElement& e, const std::string& mode) {
    if (e.type != "image" && mode != "image") {
        e.fill = mode == "fill";
    }
}

}  // namespace

void swapLayerRecords(std::size_t i, std::size_t j, std::vector<LayerParams>& layers) {
    // Places outside the list are ignored.
    if (i < layers.size() && j < layers.size()) {
        std::swap(layers[i], layers[j]);
    }
}

// Returns a copy, empty when there is no project or no list; changing it does not change the
// project.
std::vector<LayerParams> MacWS::layers() const {
    const Project* p = project();
    return p != nullptr && p->layers ? *p->layers : std::vector<LayerParams>{};
}

std::optional<LayerParams> MacWS::layerById(std::int64_t index) const {
    for (const LayerParams& l : layers()) {
        if (l.index == index) {
            return l;
        }
    }
    return std::nullopt;
}

ElementColor MacWS::layerColor(const DesignElement& element) const {
    // A layer number without a record does not count, so such an element is coloured by its mode.
    if (element.layer && layerById(*element.layer)) {
        return {ElementColor::Source::Layer, *element.layer};
    }
    if (element.mode == "cut") {
        return {ElementColor::Source::SystemRed, 0};
    }
    if (element.mode == "mark") {
        return {ElementColor::Source::SystemGreen, 0};
    }
    return {ElementColor::Source::SystemBlue, 0};
}

void MacWS::putSelectionOnLayer(std::int64_t index) {
    if (sel_.empty() || store_ == nullptr) {
        return;
    }
    const ProcessParams params = defaultProcessParams(store_->state());
    Batch batch(*this);
    editWithSet(true, sel_, [&](Project& p, const IdSet& ids) {
        assignSelectionToLayer(p, index, ids, params);
    });
    setSelLayer(static_cast<int>(index));
}

void MacWS::assignSelectionToLayer(Project& project, std::int64_t index, const IdSet& ids,
                                   const ProcessParams& params) {
    std::vector<LayerParams> layers = project.layers.value_or(std::vector<LayerParams>{});
    // Only a missing layer gets a new record; an existing one keeps its settings and params goes
    // unused.
    if (recordOf(layers, index) == nullptr) {
        bool image = false;
        bool fill = false;
        for (const DesignElement& e : project.elements) {
            if (ids.contains(e.id)) {
                image = image || e.type == "image";
                fill = fill || e.fill;
            }
        }
        LayerParams record;
        record.index = index;
        // One image decides for the whole set, then one filled element: an image with a filled
        // shape gives "image", a filled shape with an open line gives "fill".
        record.mode = image ? "image" : fill ? "fill" : "line";
        record.speed = params.speed;
        record.power = params.power;
        record.passes = params.passes;
        record.minPower = 0;
        record.interval = 0.1;
        // Layer 29 is output by default, layer 30 is not.
        record.output = index < kOutputLayers;
        record.show = true;
        record.air = false;
        layers.push_back(record);
    }
    // Looked up again because adding a record may have moved the others. It can't be null: the
    // record was found or has just been added.
    const std::string mode = recordOf(layers, index)->mode;
    for (DesignElement& e : project.elements) {
        if (ids.contains(e.id) && !e.locked) {
            e.layer = index;
            fillByMode(e, mode);
        }
    }
    project.layers = std::move(layers);
}

void MacWS::updateLayerBody(Project& project, std::int64_t index,
                            const std::function<void(LayerParams&)>& change) {
    if (!project.layers) {
        return;
    }
    LayerParams* record = recordOf(*project.layers, index);
    if (record == nullptr) {
        return;
    }
    change(*record);
    // The change may have altered the mode, so the fill of the layer's elements is set again after
    // it.
    for (DesignElement& e : project.elements) {
        if (e.layer == index) {
            fillByMode(e, record->mode);
        }
    }
}

void MacWS::moveLayerBody(Project& project, std::int64_t index, int step) {
    if (!project.layers) {
        return;
    }
    std::vector<LayerParams>& layers = *project.layers;
    auto it = std::find_if(layers.begin(), layers.end(),
                           [&](const LayerParams& l) { return l.index == index; });
    if (it == layers.end()) {
        return;
    }
    const auto i = static_cast<std::ptrdiff_t>(it - layers.begin());
    const std::ptrdiff_t j = i + step;
    // A move past either end does nothing. The two records trade places and those between stay: A,
    // B, C with A moved by 2 gives C, B, A.
    if (j >= 0 && j < static_cast<std::ptrdiff_t>(layers.size())) {
        swapLayerRecords(static_cast<std::size_t>(i), static_cast<std::size_t>(j), layers);
    }
}

void MacWS::removeLayerBody(Project& project, std::int64_t index) {
    if (project.layers) {
        std::erase_if(*project.layers, [&](const LayerParams& l) { return l.index == index; });
    }
    // The elements stay in the project without a layer, so none refers to the removed record.
    for (DesignElement& e : project.elements) {
        if (e.layer == index) {
            e.layer.reset();
        }
    }
}

void MacWS::duplicateLayer(std::int64_t index) {
    const std::optional<LayerParams> record = layerById(index);
    if (!record) {
        return;
    }
    const std::vector<LayerParams> all = layers();
    std::int64_t free = 0;
    // Finds the lowest unused number: with 0, 1 and 3 taken it stops at 2.
    while (std::any_of(all.begin(), all.end(),
                       [&](const LayerParams& l) { return l.index == free; })) {
        ++free;
    }
    // With 0 to 29 all taken the search reaches the tool layers, and no copy is made.
    if (free >= kOutputLayers) {
        return;
    }
    Batch batch(*this);
    addLayer(true, *record, free);
    setSelLayer(static_cast<int>(free));
}

}  // namespace pelkor
