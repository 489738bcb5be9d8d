// element_path_cache.h - Each element's outline as a QPainterPath, rebuilt only when it changes.
#pragma once

#include <QPainterPath>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/store/project_order.h"
#include "desktop/canvas/canvas_fill_picture.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

// Paths in bed millimetres (y up), drawn through the frame's view transform, so that zooming
// and panning rebuild nothing. An entry is rebuilt when its element differs in any field from
// the copy it was built from; entries of elements not drawn in a whole frame are dropped at its
// end. Two elements of one frame never share an entry, even when a damaged design gives them
// one id: the second is kept under an entry of its own.
// The builders default to the workspace canvas's figures. Those of an element placed by its box
// (all but the point-based types) are built at x = y = 0 and moved to its place, so that a move
// only translates them, and a move and a fresh build give the same paths to the bit; other
// builders are built in place.
class ElementPathCache {
  public:
    // What the fill pictures may hold together, as the photos have a budget of their own.
    static constexpr std::size_t kFillPictureBudget = std::size_t{64} << 20;

    struct Paths {
        QPainterPath stroke;  // the edges, runs of connected edges as one sub-path
        QPainterPath fill;    // closed contours, even-odd; built on first use
        bool fillBuilt = false;
        mutable FillPicture fillPicture;  // the fill as last drawn
    };
    using Builder = QPainterPath (*)(const DesignElement&);

    ElementPathCache();
    ElementPathCache(Builder stroke, Builder fill) : buildStroke_(stroke), buildFill_(fill) {}

    // Elements of the same (immutable) project as the last frame are not compared again.
    void beginFrame(SharedProject project);
    // The paths of the element, with the fill built when `withFill`. Between beginFrame and
    // endFrame, each element of the frame gets its own entry; outside a frame the element's
    // entry is found by its id and compared.
    const Paths& paths(const DesignElement& element, bool withFill);
    // Entries of elements not drawn since beginFrame are dropped unless `dropUndrawn` is false
    // (a frame that drew only some elements).
    void endFrame(bool dropUndrawn = true);

    // After the fills of a frame are drawn: a whole frame lets go of the pictures it did not
    // draw (elements off the device or not at its scale); then, past `budget` bytes, the least
    // recently drawn go.
    void keepFillPicturesWithin(std::size_t budget, bool whole);
    std::size_t fillPictureBytes() const;
    std::size_t fillPictures() const;

    // Stroke paths built since the cache was made (fill paths are not counted).
    std::size_t rebuilds() const { return rebuilds_; }
    // Entries whose paths were moved with their element instead of being built again.
    std::size_t moves() const { return moves_; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        // Not a default element: that would draw a fresh random id for every new entry.
        DesignElement element{ForDecoding{}};
        Paths paths;
        // The paths as built, in the element's own frame when it is placed by its box; `paths`
        // are these moved by `at`.
        QPainterPath frameStroke;
        QPainterPath frameFill;
        Point at;
        bool built = false;
        std::size_t frame = 0;
        // The element last given these paths, and the project it was then looked up in (0:
        // outside a frame): the same address in the same live project is the same element.
        const DesignElement* source = nullptr;
        std::size_t generation = 0;
        std::size_t drawnAt = 0;  // the frame its fill picture was last drawn in
    };

    Entry& entryFor(const DesignElement& element);
    // Where the element's paths are built from: its box's place, or none (built in place).
    std::optional<Point> placeOf(const DesignElement& element) const;
    void build(Entry& entry, const DesignElement& element);
    void buildFill(Entry& entry) const;
    // Moves the entry's paths to the element when it differs from the entry's only in its place.
    bool moveTo(Entry& entry, const DesignElement& element);

    Builder buildStroke_;
    Builder buildFill_;
    bool placed_ = false;  // the builders' figures follow the element's place
    // The first element of an id under the id, further ones under the id and their count.
    std::unordered_map<std::string, Entry> entries_;
    std::size_t frame_ = 0;
    bool open_ = false;
    std::size_t generation_ = 0;  // counts the projects met
    SharedProject project_;
    std::size_t rebuilds_ = 0;
    std::size_t moves_ = 0;
};

}  // namespace pelkor
