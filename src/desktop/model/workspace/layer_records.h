// layer_records.h - Reordering the layer records of a project.
#pragma once

#include <cstddef>
#include <vector>

#include "model/design/layer_params.h"

namespace pelkor {

// Swaps the records at two positions of a layer list; nothing when either lies outside it.
void swapLayerRecords(std::size_t i, std::size_t j, std::vector<LayerParams>& layers);

}  // namespace pelkor
