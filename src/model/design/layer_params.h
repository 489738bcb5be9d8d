// layer_params.h - The laser parameters of one colour layer of a project.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Has no meaningful defaults: whoever makes one sets every non-optional member. Decoded
// strictly; only `tabsOn` and `tabSkipInner` may be missing or null.
struct LayerParams {
    std::int64_t index = 0;  // colour layer 0..31, named by an element's `layer`
    std::string mode;        // "line", "fill" or "image"
    std::int64_t speed = 0;  // mm/min
    std::int64_t power = 0;  // percent
    std::int64_t minPower = 0;
    std::int64_t passes = 0;
    double interval = 0;  // line interval of fills and rasters, mm
    bool output = false;  // the layer's elements go into the job
    bool show = false;
    bool air = false;                  // air assist while the layer runs
    std::optional<bool> tabsOn;        // absent counts as true
    std::optional<bool> tabSkipInner;  // absent counts as false

    bool operator==(const LayerParams&) const = default;
};

bool writeJson(JsonWriter& out, const LayerParams& value, const JsonPath& path);
bool readJson(const JsonValue& in, LayerParams& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, LayerParams& value, const JsonPath& path);

}  // namespace pelkor
