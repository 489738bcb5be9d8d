// svg_import.cpp - An SVG file made ready for import on a worker: decoded, read and measured.
#include "app/svg_import.h"

#include <optional>
#include <string>

#include "app/stored_state.h"
#include "app/text_decoding.h"
#include "model/text/json_record.h"

namespace pelkor {

namespace {

// The longest shortest-round-trip double: a sign, 17 digits, a point and "e-308".
constexpr std::uint64_t kLongestNumber = 24;
// {"x":…,"y":…} and the comma after it.
constexpr std::uint64_t kPointBytes = 12 + 2 * kLongestNumber;
// ,"ix":… for each handle coordinate.
constexpr std::uint64_t kHandleBytes = 6 + kLongestNumber;
// A list's brackets and the comma after it.
constexpr std::uint64_t kListBytes = 3;

std::uint64_t pointsBound(const std::vector<PointF>& points) {
    std::uint64_t bytes = kListBytes;
    for (const PointF& p : points) {
        bytes += kPointBytes;
        for (const std::optional<double>* handle : {&p.ix, &p.iy, &p.ox, &p.oy}) {
            bytes += handle->has_value() ? kHandleBytes : 0;
        }
    }
    return bytes;
}

std::uint64_t listsBound(const SharedList<std::vector<PointF>>& lists) {
    std::uint64_t bytes = kListBytes;
    if (lists) {
        for (const std::vector<PointF>& list : *lists) {
            bytes += pointsBound(list);
        }
    }
    return bytes;
}

}  // namespace

std::uint64_t designBytesBound(const std::vector<DesignElement>& elements) {
    std::uint64_t bytes = kListBytes;
    for (const DesignElement& element : elements) {
        // The rest of the element is small: it is encoded as it stands, its lists emptied (the
        // copy shares them, so nothing large is copied).
        DesignElement head = element;
        if (head.points) {
            bytes += pointsBound(*head.points);
            head.points = std::vector<PointF>();
        }
        for (auto* lists : {&head.paths, &head.bez}) {
            if (*lists) {
                bytes += listsBound(*lists);
                *lists = std::vector<std::vector<PointF>>();
            }
        }
        const std::optional<std::string> json = encodeJsonText(head);
        bytes += (json ? json->size() : 0) + 1;
    }
    return bytes;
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
    prepared.designBytes = designBytesBound(prepared.elements);
    if (prepared.designBytes > kMaxImportedDesignBytes) {
        prepared.elements.clear();
    }
    return prepared;
}

}  // namespace pelkor
