// mac_arrange.h - The arrangement options shared by edge moves, packing and multi-rotation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/rect.h"
#include "platform/signal.h"

namespace pelkor {

class KeyValueStore;
class MacWS;

// The five stored options are read from the settings at construction and written under their
// "arr." keys on every assignment; the two display flags start off at every launch. Main
// thread only. `changed()` is sent after a value really changed.
class MacArrange {
  public:
    // Elements that move or turn together, and the union of their rotated bounds.
    struct Unit {
        std::vector<std::string> ids;  // in the order of the input list
        Rect box = Rect::null();

        bool operator==(const Unit&) const = default;
    };
    // One arrange action as the bar and the menu show it.
    struct Item {
        std::string id;
        std::string title;
        std::string detail;

        bool operator==(const Item&) const = default;
    };

    explicit MacArrange(KeyValueStore& settings);
    MacArrange(const MacArrange&) = delete;
    MacArrange& operator=(const MacArrange&) = delete;

    Signal<>& changed() { return changed_; }

    // The selection moves to an edge as one block (true) or unit by unit.
    bool moveAsGroup() const { return moveAsGroup_; }
    void setMoveAsGroup(bool value);
    // The gap kept between objects, mm; read as 0 when negative.
    double padding() const { return padding_; }
    void setPadding(double value);
    // The margin kept from the work-area edges, mm; read as 0 when negative.
    double edgeBuffer() const { return edgeBuffer_; }
    void setEdgeBuffer(double value);
    // An object inside the outline of another selected object moves and turns with it.
    bool lockInner() const { return lockInner_; }
    void setLockInner(bool value);
    // Several objects turn as one block about their common centre (true) or unit by unit.
    bool lockRotation() const { return lockRotation_; }
    void setLockRotation(bool value);
    bool showBar() const { return showBar_; }
    void setShowBar(bool value);
    bool previewInline() const { return previewInline_; }
    void setPreviewInline(bool value);

    // The five actions in menu order, in the desktop language of the moment.
    static std::vector<Item> menuItems();

    // Places the selected units in rows from the bottom-left corner of the work area, the
    // edge buffer from the edges and the padding apart; one undo step and one message.
    void pack(MacWS& ws) const;
    // Pushes the selection towards the edge ("left", "right", "top", anything else the
    // bottom) until the buffer line or an obstacle the padding away; one undo step, or
    // "Already at the edge".
    void moveToEdge(MacWS& ws, std::string_view direction) const;
    // The order of units pushed one by one: the smaller gap to the buffer line first.
    static bool edgeGapCompare(double gapA, double gapB) { return gapA < gapB; }

  private:
    void setFlag(bool& field, bool value, const char* key);
    void setLength(double& field, double value, const char* key);

    KeyValueStore& settings_;
    bool moveAsGroup_;
    double padding_;
    double edgeBuffer_;
    bool lockInner_;
    bool lockRotation_;
    bool showBar_ = false;
    bool previewInline_ = false;
    Signal<> changed_;
};

}  // namespace pelkor
