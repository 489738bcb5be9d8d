// svg_reader.cpp - Fuzzes the SVG import: every element it makes must be storable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/import/svg_import.h"
#include "app/import/svg_reader.h"
#include "fuzz_input.h"
#include "model/design/design_element.h"
#include "model/text/json_record.h"

using namespace pelkor;

// Imports arbitrary text as SVG on a 400 by 300 bed, then checks the element count against the
// notes, the encoding of the elements and the two ways of measuring a design. The same text is
// finally read as a bare point list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::asText(data, size);
    SvgReadNotes notes;
    std::vector<DesignElement> elements = svgToElements(text, 400, 300, &notes);
    // An empty result is allowed only together with tooLarge, and tooLarge only with an empty
    // result.
    if (elements.empty() != notes.tooLarge || elements.size() > kMaxSvgElements) {
        fuzz::fail("an import gives no elements without a refusal, or too many");
    }
    if (notes.overElementLimit > 0 && elements.size() != kMaxSvgElements) {
        fuzz::fail("shapes counted as past the limit of a drawing below it");
    }
    for (const DesignElement& element : elements) {
        if (!encodeJsonText(element)) {
            fuzz::fail("an imported element cannot be saved");
        }
    }
    const std::optional<std::string> json = encodeJsonText(elements);
    // With UINT64_MAX the figure may exceed the encoded size but not fall below it; with 0 it must
    // match exactly.
    if (!json || designBytes(elements, UINT64_MAX) < json->size()) {
        fuzz::fail("the size bound of a design is below its size");
    }
    if (designBytes(elements, 0) != json->size()) {
        fuzz::fail("the counted size of a design is not its size");
    }
    if (svgPointList(text).size() > kMaxSvgPolylinePoints) {
        fuzz::fail("a point list beyond its limit");
    }
    return 0;
}
