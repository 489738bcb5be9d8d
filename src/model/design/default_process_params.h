// default_process_params.h - The process parameters of shapes that belong to no layer.
#pragma once

#include "model/app/app_state.h"
#include "model/design/process_params.h"

namespace pelkor {

// The parameters chosen by hand when there are any; otherwise those of the active material
// preset (power, speed, passes, mode) with overscan and constant power on.
ProcessParams defaultProcessParams(const AppState& state);

}  // namespace pelkor
