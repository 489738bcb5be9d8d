// svg_path_data.cpp - Fuzzes the reading of SVG path data, with and without a point budget.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/import/svg_path_data.h"
#include "fuzz_input.h"
#include "model/design/design_element.h"
#include "model/text/json_record.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view d = fuzz::asText(data, size);
    for (const DesignElement& element : parseSvgPathData(d)) {
        if (!encodeJsonText(element)) {
            fuzz::fail("an element of path data cannot be saved");
        }
    }
    SvgPointBudget budget{.left = 64, .exhausted = false};
    (void)parseSvgPathData(d, &budget);
    return 0;
}
