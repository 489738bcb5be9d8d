// menu_fixture.h - The menu bar's models over a workspace on virtual time.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "desktop/model/files/mac_file.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/menus/mac_commands.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/precision_live.h"
#include "workspace_fixture.h"

namespace pelkor::test {

// Records the arrow jogs it is asked for and takes them while `takes` is set.
class RecordingMove final : public MoveControls {
  public:
    bool arrowJog(double dx, double dy, double dz) override {
        // The request is noted even when it is refused, so a test can check what was asked while
        // `takes` is false.
        asked.push_back({dx, dy, dz});
        return takes;
    }
    double jogSpeed() const override { return 800; }
    std::optional<Point> userOrigin() const override { return std::nullopt; }

    struct Jog {
        double dx;
        double dy;
        double dz;
        bool operator==(const Jog&) const = default;
    };
    bool takes = false;
    std::vector<Jog> asked;
};

// Builds the menu bar's commands over a real workspace, with the arrow jogs going to a recorder. A
// test calls open() first: the unique_ptr members are null until then.
class MenuTest : public WorkspaceTest {
  protected:
    // The commands and the job panel go while the menu, file and tools still stand. Left to
    // reverse declaration order, the job panel would outlive those three.
    ~MenuTest() override {
        commands.reset();
        jobPanel.reset();
    }
    // Runs a menu row that makes its file on the job panel's worker, until it is made.
    void triggerAndWait(std::string_view id) {
        commands->trigger(id);
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(executor.runUntil([this] { return !jobPanel->saving(); }));
    }

    // A project of the elements and the whole menu bar over it.
    MacCommands& open(std::vector<DesignElement> elements) {
        // A second open() drops the old parts in reverse of how they depend on each other: macJog
        // was built from macMove, and the job panel from both.
        commands.reset();
        jobPanel.reset();
        macJog.reset();
        macMove.reset();
        MacWS& w = openWithElements(std::move(elements));
        menu = std::make_unique<MacMenu>(kv, w, 1440);
        file = std::make_unique<MacFile>(executor, kv, store->importsFolder());
        tools = std::make_unique<MacTools>(w, arrange);
        macMove = std::make_unique<MacMove>(kv, w);
        macJog = std::make_unique<MacJog>(w, *macMove);
        jobPanel = std::make_unique<JobPanel>(w, *macMove, *macJog, optimize, precision);
        // Starts from a copy of the present peers, so the ones not set below keep their values.
        WorkspacePeers peers = w.peers();
        // The workspace gets the recorder, while the job panel above was given the real macMove.
        // Arrow jogs therefore end up in `move.asked`.
        peers.move = &move;
        peers.menu = menu.get();
        peers.tools = tools.get();
        w.setPeers(peers);
        MenuParts parts{*store, w, *menu, *file, arrange, tools.get()};
        parts.jobPanel = jobPanel.get();
        commands = std::make_unique<MacCommands>(parts);
        return *commands;
    }
    bool enabled(std::string_view id) {
        // Rows hold stored states, so a refresh must come between a change of selection, tool or
        // machine and the read.
        commands->refresh(false);
        const MenuItemState* s = commands->state(id);
        EXPECT_NE(s, nullptr) << id;
        return s != nullptr && s->enabled;
    }
    // An unknown id reads as unticked, without the failure that enabled() reports.
    bool ticked(std::string_view id) {
        commands->refresh(false);
        const MenuItemState* s = commands->state(id);
        return s != nullptr && s->checked;
    }

    RecordingMove move;
    MacOptimize optimize{kv};
    PrecisionLive precision{kv};
    std::unique_ptr<MacMove> macMove;
    std::unique_ptr<MacJog> macJog;
    std::unique_ptr<JobPanel> jobPanel;
    std::unique_ptr<MacMenu> menu;
    std::unique_ptr<MacFile> file;
    std::unique_ptr<MacTools> tools;
    std::unique_ptr<MacCommands> commands;
};

}  // namespace pelkor::test
