// shape_clipboard.h - Copied shapes on the system clipboard, checked before they are pasted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

// The system clipboard as the shape exchange needs it; the ui implements it over the
// platform's clipboard.
class SystemPasteboard {
  public:
    virtual ~SystemPasteboard() = default;

    // Our own count of changes of the clipboard's content, raised by every write, ours or
    // another program's.
    virtual std::int64_t changeCount() const = 0;
    // Replaces the content with one item: the shapes as JSON under kShapesType and the plain
    // text.
    virtual void writeShapes(const std::string& json, const std::string& plainText) = 0;
    // The data under kShapesType, or none when the clipboard holds something else.
    virtual std::optional<std::string> readShapes() const = 0;
    // Whether the clipboard offers data under kShapesType, without reading it.
    virtual bool hasShapes() const = 0;
};

// Copies shapes to the system clipboard and takes shapes that arrived there from elsewhere,
// while the preference allows it. A change count remembered after our write or read tells our
// own shapes from new ones. Shapes from the clipboard are outside input: elements with
// unusable numbers or too many points are dropped, and an image source outside the program's
// own folders is cleared. Main thread only.
class ShapeClipboard {
  public:
    static constexpr const char* kShapesType = "com.pelkor.shapes";
    static constexpr std::size_t kMaxBytes = 32u << 20;
    static constexpr std::size_t kMaxElements = 400;
    static constexpr std::size_t kMaxPoints = 1'000'000;
    static constexpr double kMaxCoordinate = 100'000;  // mm from the origin

    // `enabled` reads the preference at each use; `ownFolders` are the folders an image
    // source may lie in.
    ShapeClipboard(SystemPasteboard& pasteboard, std::function<bool()> enabled,
                   std::vector<std::filesystem::path> ownFolders);

    void copyShapesToSystemClipboard(const std::vector<DesignElement>& elements);
    // The shapes that arrived since our last write or read; none when there are none, they
    // do not decode, or none of them is usable.
    std::optional<std::vector<DesignElement>> pasteShapesFromSystemClipboard();
    // Whether shapes arrived since our last write or read, so that a paste may find some; only
    // the clipboard's formats are looked at, the data is read by the paste.
    bool hasNewShapes() const;

    // Whether every number of the element is finite and within the coordinate range, and its
    // point count within the limit.
    static bool isUsableShape(const DesignElement& element, std::size_t& pointBudget);
    // Whether the path lies inside one of the folders (no "..", no symbolic-link escape).
    static bool isInsideFolders(const std::string& path,
                                const std::vector<std::filesystem::path>& folders);

  private:
    SystemPasteboard& pasteboard_;
    std::function<bool()> enabled_;
    std::vector<std::filesystem::path> ownFolders_;
    std::int64_t shapesChangeCount_ = -1;
};

}  // namespace pelkor
