// shape_clipboard.cpp - Copied shapes on the system clipboard, checked before they are pasted.
#include "desktop/model/workspace/shape_clipboard.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "model/text/json_record.h"

namespace pelkor {

namespace {

// Exchanges shapes with the system clipboard as JSON. A copy encodes, writes and then remembers
// the change count; hasNewShapes and the paste compare the current count with it, so the program's
// own shapes are not taken for new ones. Pasted data passes a size limit, the decoder and a check
// of each element's numbers and points, and a point budget is shared by the whole paste. While the
// enabled callback returns false, copying and pasting do nothing.
bool inRange(double v) {
    return std::isfinite(v) && std::abs(v) <= ShapeClipboard::kMaxCoordinate;
}

// A missing value passes.
bool inRange(const std::optional<double>& v) {
    return !v || inRange(*v);
}

bool pointsInRange(const std::vector<PointF>& points, std::size_t& budget) {
    if (points.size() > budget) {
        return false;
    }
    // The points are spent before their coordinates are checked, so a list refused for a bad
    // number still uses its share. With 1000 left, a list of 600 leaves 400 and a following one of
    // 500 is refused.
    budget -= points.size();
    return std::all_of(points.begin(), points.end(), [](const PointF& p) {
        return inRange(p.x) && inRange(p.y) && inRange(p.ix) && inRange(p.iy) && inRange(p.ox) &&
               inRange(p.oy);
    });
}

bool listsInRange(const SharedList<std::vector<PointF>>& lists, std::size_t& budget) {
    if (!lists) {
        return true;
    }
    return std::all_of(lists->begin(), lists->end(),
                       [&](const std::vector<PointF>& l) { return pointsInRange(l, budget); });
}

// Lexically clean and, when it exists, with its symbolic links resolved.
std::filesystem::path resolved(const std::filesystem::path& p) {
    // The error code keeps a file system failure from throwing.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : real;
}

// Compares whole path elements, not characters, so /a/bc does not lie in /a/b.
bool startsWith(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    // A trailing separator of the folder leaves one empty element behind.
    return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

}  // namespace

// The pasteboard is held by reference and must outlive this object.
ShapeClipboard::ShapeClipboard(SystemPasteboard& pasteboard, std::function<bool()> enabled,
                               std::vector<std::filesystem::path> ownFolders)
    : pasteboard_(pasteboard), enabled_(std::move(enabled)), ownFolders_(std::move(ownFolders)) {}

void ShapeClipboard::copyShapesToSystemClipboard(const std::vector<DesignElement>& elements) {
    if (!enabled_() || elements.empty()) {
        return;
    }
    std::optional<std::string> json = encodeJsonText(elements);
    if (!json) {
        return;
    }
    pasteboard_.writeShapes(*json, "PELKOR: " + std::to_string(elements.size()) + " shape(s)");
    // Read after the write, which raises the count; read before, our own shapes would look new.
    shapesChangeCount_ = pasteboard_.changeCount();
}

bool ShapeClipboard::hasNewShapes() const {
    // The remembered count starts at -1, so with a pasteboard counting from 0 the content found at
    // the start counts as new.
    if (!enabled_() || pasteboard_.changeCount() == shapesChangeCount_) {
        return false;
    }
    return pasteboard_.hasShapes();
}

std::optional<std::vector<DesignElement>> ShapeClipboard::pasteShapesFromSystemClipboard() {
    if (!enabled_() || pasteboard_.changeCount() == shapesChangeCount_) {
        return std::nullopt;
    }
    std::optional<std::string> data = pasteboard_.readShapes();
    // The size is checked before decoding, so oversized text is never parsed.
    if (!data || data->size() > kMaxBytes) {
        return std::nullopt;
    }
    std::optional<std::vector<DesignElement>> decoded =
        decodeJsonText<std::vector<DesignElement>>(*data);
    if (!decoded) {
        return std::nullopt;
    }
    std::vector<DesignElement> usable;
    std::size_t budget = kMaxPoints;
    for (DesignElement& e : *decoded) {
        // Counts the usable elements only; refused ones do not use up the limit.
        if (usable.size() == kMaxElements) {
            break;
        }
        if (!isUsableShape(e, budget)) {
            continue;
        }
        if (e.type == "image" && e.src && !isInsideFolders(*e.src, ownFolders_)) {
            // Only the source is cleared; the image element itself is still pasted.
            e.src.reset();
        }
        usable.push_back(std::move(e));
    }
    if (usable.empty()) {
        return std::nullopt;
    }
    // Reached on success only: the same content is not pasted twice, while a failed paste leaves
    // it counted as new.
    shapesChangeCount_ = pasteboard_.changeCount();
    return usable;
}

// Lowers the caller's budget, so the answer also depends on the elements checked before.
bool ShapeClipboard::isUsableShape(const DesignElement& e, std::size_t& pointBudget) {
    const bool numbers = inRange(e.x) && inRange(e.y) && inRange(e.w) && inRange(e.h) &&
                         inRange(e.rotation) && inRange(e.fontSize) && inRange(e.cropL) &&
                         inRange(e.cropT) && inRange(e.cropR) && inRange(e.cropB) &&
                         inRange(e.textScaleX) && inRange(e.tabWidth) && inRange(e.hSpace) &&
                         inRange(e.vSpace);
    if (!numbers) {
        return false;
    }
    // Tabs need only be finite; the coordinate limit is not applied to them.
    if (e.tabs &&
        !std::all_of(e.tabs->begin(), e.tabs->end(), [](double t) { return std::isfinite(t); })) {
        return false;
    }
    if (e.points && !pointsInRange(*e.points, pointBudget)) {
        return false;
    }
    return listsInRange(e.paths, pointBudget) && listsInRange(e.bez, pointBudget);
}

bool ShapeClipboard::isInsideFolders(const std::string& path,
                                     const std::vector<std::filesystem::path>& folders) {
    const std::filesystem::path p(path);
    if (path.empty() || !p.is_absolute()) {
        return false;
    }
    for (const std::filesystem::path& part : p) {
        // Refused before resolving, even when the path would end inside: /own/a/../b.png gives
        // false.
        if (part == "..") {
            return false;
        }
    }
    const std::filesystem::path real = resolved(p);
    return std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& folder) {
        // Folders are resolved like the path, so one reached through a link still matches. An
        // empty folder has no elements and would match any path.
        return !folder.empty() && startsWith(real, resolved(folder));
    });
}

}  // namespace pelkor
