// default_process_params.cpp - The process parameters of shapes that belong to no layer.
#include "model/design/default_process_params.h"

#include "model/device/material_preset.h"

namespace pelkor {

ProcessParams defaultProcessParams(const AppState& state) {
    if (state.customParams) {
        return *state.customParams;
    }
    const MaterialPreset& preset = materialPresetFor(state.activePresetId);
    ProcessParams params;
    params.power = preset.power;
    params.speed = preset.speed;
    params.passes = preset.passes;
    params.mode = preset.mode;
    params.overscan = true;
    params.constantPower = true;
    return params;
}

}  // namespace pelkor
