// svg_import.cpp - An SVG file made ready for import on a worker: decoded, read and measured.
#include "app/import/svg_import.h"

#include <optional>
#include <string>

#include "app/import/text_decoding.h"
#include "app/store/stored_state.h"
#include "model/text/json_path.h"
#include "model/text/json_writer.h"

namespace pelkor {

namespace {

std::uint64_t encodedBytes(const std::vector<DesignElement>& elements, JsonWriter out) {
    JsonPath::Root root;
    out.beginArray();
    for (const DesignElement& element : elements) {
        (void)writeJson(out, element, JsonPath(root));  // a number it cannot write fails later
    }
    out.endArray();
    return out.size();
}

}  // namespace

std::uint64_t designBytes(const std::vector<DesignElement>& elements, std::uint64_t limit) {
    // The bound formats no number; only a drawing it puts past the limit is counted exactly.
    const std::uint64_t bound = encodedBytes(elements, JsonWriter::bounding());
    return bound <= limit ? bound : encodedBytes(elements, JsonWriter::measuring());
}

SvgImport readSvgImport(std::string_view data, double bedW, double bedH) {
    SvgImport prepared;
    std::optional<std::string> text = decodeUtf8(data);
    if (!text) {
        text = decodeUtf16(data);
    }
    if (!text) {
        return prepared;
    }
    prepared.decoded = true;
    prepared.elements = svgToElements(*text, bedW, bedH, &prepared.notes);
    // A small drawing of many curves can flatten into hundreds of megabytes of points.
    prepared.designBytes = designBytes(prepared.elements, kMaxImportedDesignBytes);
    if (prepared.designBytes > kMaxImportedDesignBytes) {
        prepared.elements.clear();
    }
    return prepared;
}

}  // namespace pelkor
