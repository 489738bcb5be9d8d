// fake_peers.h - Editing tools, menu, move panel and system clipboard that record their calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/workspace/shape_clipboard.h"
#include "desktop/model/workspace/workspace_peers.h"

namespace pelkor::test {

// A test sets the public fields to choose what the fake answers, runs the workspace code and then
// reads calls, which keeps the order of the logged requests. The delete and nudge methods log but
// leave the selection fields alone.
class FakeTools final : public EditingTools {
  public:
    std::optional<std::string> nodeElId() const override { return nodeEl; }
    bool hasNodeSel() const override { return nodeSel; }
    bool hasNodeSeg() const override { return nodeSeg; }
    // Drops the element and both selection flags together, so no node selection is left without
    // its element. It is not logged in calls.
    void clearNodeEdit() override {
        nodeEl.reset();
        nodeSel = false;
        nodeSeg = false;
    }
    void beginNodeEdit(const DesignElement& element) override {
        calls.push_back("beginNodeEdit " + element.id);
        // The request is logged before the answer is decided. A refusal also ends an edit that was
        // open on another element.
        nodeEl = acceptNodeEdit ? std::optional<std::string>(element.id) : std::nullopt;
    }
    void openToolDialog(const std::string& toolId) override { calls.push_back("dialog " + toolId); }
    bool deleteSelectedTab() override {
        calls.push_back("deleteTab");
        // Answers from the flag without resetting it, so repeated calls give the same result until
        // the test changes it.
        return tabSelected;
    }
    void deleteSelectedNodes() override { calls.push_back("deleteNodes"); }
    void deleteSelectedSegment() override { calls.push_back("deleteSegment"); }
    bool nudgeNodes(double, double) override {
        calls.push_back("nudge");
        // Claims the nudge when a node is selected; the offsets are ignored.
        return nodeSel;
    }

    std::optional<std::string> nodeEl;
    bool nodeSel = false;
    bool nodeSeg = false;
    bool acceptNodeEdit = true;
    bool tabSelected = false;
    std::vector<std::string> calls;
};

class FakeMenu final : public DesktopMenu {
  public:
    void showGridArray() override { calls.push_back("grid"); }
    void showRightPanels() override { calls.push_back("right"); }
    void startMeasure() override { calls.push_back("measure"); }
    std::vector<std::string> calls;
};

// Stands in for the move panel's arrow keys, jog speed and user origin.
class FakeMove final : public MoveControls {
  public:
    bool arrowJog(double, double, double) override {
        // Counts each request, including those the fake then declines through takesArrows, so a
        // test can tell "not asked" from "asked and refused".
        ++jogs;
        return takesArrows;
    }
    double jogSpeed() const override { return speed; }
    std::optional<Point> userOrigin() const override { return origin; }
    bool takesArrows = false;
    int jogs = 0;
    double speed = 3000;
    std::optional<Point> origin;
};

// The platform clipboard: a count raised by every write, ours or another program's.
class FakePasteboard final : public SystemPasteboard {
  public:
    std::int64_t changeCount() const override { return count; }
    void writeShapes(const std::string& json, const std::string& plainText) override {
        shapes = json;
        text = plainText;
        // Our own writes raise the count too, so the count alone does not say who wrote last.
        ++count;
    }
    std::optional<std::string> readShapes() const override {
        // Counted even when there is nothing to return, and mutable because reading is const.
        // hasShapes does not count, so a test can check that asking for presence reads no payload.
        ++reads;
        return shapes;
    }
    bool hasShapes() const override { return shapes.has_value(); }
    // Another program puts something on the clipboard.
    void putFromElsewhere(std::optional<std::string> json, std::string plain = "") {
        // Without json this models a clipboard that holds no shapes: the old ones are gone, and
        // the count still goes up.
        shapes = std::move(json);
        text = std::move(plain);
        ++count;
    }
    std::int64_t count = 0;
    std::optional<std::string> shapes;
    std::string text;
    mutable int reads = 0;  // payloads read
};

}  // namespace pelkor::test
