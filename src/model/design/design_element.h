// design_element.h - One object of a design: text, shape, stroke, path, code or photo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/design/image_adjust.h"
#include "model/design/point_f.h"
#include "model/design/shared_list.h"
#include "model/design/var_text.h"
#include "model/text/json_path.h"
#include "platform/ids.h"

namespace pelkor {

// Millimetres, x to the right and y upward; the box spans x..x+w and y..y+h; rotation in
// degrees, counter-clockwise, about the box centre. Decoded strictly: the 22 non-optional keys
// are required, the 20 optional ones may be missing or null. Values are not checked here.
struct DesignElement {
    DesignElement() = default;
    explicit DesignElement(ForDecoding) : id() {}

    std::string id = makeId("el");
    // "text", "rect", "ellipse", "line", "polyline", "draw", "path", "barcode" or "image"
    std::string type = "rect";
    double x = 0;
    double y = 0;
    double w = 40;
    double h = 30;
    std::optional<std::string> text;  // a barcode's data too
    double fontSize = 16;
    // "sans", "serif", "mono", "rounded" or a font family; a barcode's symbology ("qr",
    // "code128")
    std::string fontFamily = "sans";
    std::optional<std::string> fontFace;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double rotation = 0;
    std::string mode = "engrave";  // "engrave", "cut" or "mark"
    bool fill = false;             // hatch-filled; ignored in "cut" mode
    bool visible = true;
    bool locked = false;
    bool flipH = false;
    bool flipV = false;
    std::optional<std::string> src;  // an image's file; a barcode's symbology
    std::optional<std::string> name;
    SharedList<PointF> points;  // design coordinates, not box-relative
    double cropL = 0;           // shares of the picture cut away
    double cropT = 0;
    double cropR = 0;
    double cropB = 0;
    std::optional<std::int64_t> layer;  // index of the colour layer
    std::optional<std::string> groupId;
    SharedList<std::vector<PointF>> paths;  // sub-paths of a "path"
    std::optional<ImageAdjust> adjust;
    std::optional<VarText> vt;
    std::optional<double> textScaleX;
    SharedList<std::vector<PointF>> bez;      // Bézier form, one list per sub-path
    std::optional<std::vector<double>> tabs;  // holding tabs along the outline
    std::optional<double> tabWidth;           // mm
    std::optional<double> hSpace;             // extra letter spacing, mm
    std::optional<double> vSpace;             // extra line spacing, mm
    std::optional<std::string> alignX;        // "left", "right"; else centred
    std::optional<std::string> alignY;        // "top", "bottom"; else centred
    std::optional<bool> distort;              // resizing stretches the text instead of scaling it
    std::optional<bool> weld;                 // glyph outlines merged into one

    bool operator==(const DesignElement&) const = default;

    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    // A point of the element's unrotated, unmirrored frame mapped into the design: mirrored
    // about the box centre first, then rotated about it (unless the rotation is exactly 0).
    Point transformPoint(double px, double py) const;
};

bool writeJson(JsonWriter& out, const DesignElement& value, const JsonPath& path);
bool readJson(const JsonValue& in, DesignElement& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, DesignElement& value, const JsonPath& path);

}  // namespace pelkor
