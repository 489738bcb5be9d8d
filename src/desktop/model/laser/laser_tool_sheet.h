// laser_tool_sheet.h - The laser tool sheet: material, interval and focus tests, print and cut,
// and the rotary set-up; its title, buttons, lines and actions.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/laser/print_cut.h"
#include "gcode/emit/laser_test_cfg.h"
#include "gcode/emit/laser_tools_gen.h"
#include "gcode/emit/rotary_cfg.h"
#include "model/design/design_element.h"
#include "model/design/layer_params.h"
#include "platform/worker_group.h"

namespace pelkor {

class MacWS;

enum class LaserSheetKind { Material, Interval, Focus, PrintCut, Rotary };

// "mattest", "inttest", "focustest", "printcut"; anything else is the rotary set-up.
LaserSheetKind laserSheetKind(std::string_view id);
bool isLaserToolSheet(std::string_view id);
std::string laserSheetTitle(std::string_view id);

struct LaserSheetButton {
    enum class Action { AddToCanvas, SaveGcode, SendToLaser, AlignOutput, SaveRotary };
    Action action = Action::AddToCanvas;
    std::string text;
    bool enabled = true;
    bool isDefault = false;  // Return presses it

    bool operator==(const LaserSheetButton&) const = default;
};

// Adds generated elements (texts and point-built elements refitted) and their layer records to
// the active project in one undo step, and selects them. A generated record replaces the
// project's record of the same index; the others keep their order in front.
void prepareGeneratedElements(MacWS& ws, std::vector<DesignElement> elements,
                              const std::vector<LayerParams>& layers);

// The layer list after adding generated records (see prepareGeneratedElements).
std::vector<LayerParams> mergeLayerRecords(const std::vector<LayerParams>& existing,
                                           const std::vector<LayerParams>& generated);

// The sheet's state for one opening: the settings start from their defaults, the rotary set-up
// from storage. Only the rotary OK stores anything.
class LaserToolSheet {
  public:
    LaserToolSheet(MacWS& ws, std::string kind);

    const std::string& kindId() const { return kind_; }
    LaserSheetKind kind() const { return laserSheetKind(kind_); }
    std::string title() const { return laserSheetTitle(kind_); }
    std::vector<LaserSheetButton> buttons() const;
    // A machine link is up.
    bool connected() const;

    LaserToolsGen::MaterialCfg mat;
    LaserToolsGen::IntervalCfg itv;
    LaserToolsGen::FocusCfg foc;
    RotaryCfg rot;
    PrintCutPoints points;

    // The pattern the kind's Add to Canvas would add (the material, interval or ramp test).
    LaserToolsGen::TestDesign testDesign() const;
    // "Z: -2, -1.5, …, 2 mm".
    std::string focusHeightsLine() const;
    // Travel per turn, circumference, Y scale and object circumference.
    std::string rotaryInfoLine() const;
    PrintCutSolution solution() const { return solvePrintCut(points); }
    std::string printCutPreviewLine() const;

    // ---- Actions; each but the Save GCode… write gives whether the sheet closes.
    void addToCanvas();
    // The focus program for this machine, one "\n" after each line.
    std::string focusProgramText() const;
    // Saves the focus program the way every G-code is saved: on a worker, then "G-code saved"
    // or the exports' failure text. `done` hears whether it was written.
    void saveFocusGcode(const std::filesystem::path& file, std::function<void(bool)> done = {});
    // Writes the program under a fresh name in the private temporary folder and imports it as
    // the next job; a failed write flashes and imports nothing (false).
    bool sendFocusTest();
    // Stores the rotary set-up and says whether it is on; false (flashed, sheet kept) when the
    // store refuses it.
    bool saveRotary();
    bool alignOutput();
    void useSelectionTargets();
    // The machine's position into the first (or second) laser point.
    void setLaserPoint(bool first);
    bool canUseSelection() const;

  private:
    MacWS& ws_;
    std::string kind_;
    // A save still writing tells nothing once the sheet is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // The saves' writes; last, so that the sheet waits for them before anything else goes.
    WorkerGroup workers_;
};

}  // namespace pelkor
