// tools_pointer_fixture.h - A workspace with the real editing tools behind the canvas pointer.
#pragma once

#include <memory>
#include <vector>

#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_tools.h"
#include "workspace_fixture.h"

namespace pelkor::test {

// The pointer and the workspace's Delete key reach `tools`; at 2 view points per mm the tools
// pick within 3.5 mm.
class ToolsPointerTest : public WorkspaceTest {
  protected:
    MacWS& openTools(std::vector<DesignElement> elements) {
        MacWS& w = openWithElements(std::move(elements));
        tools = std::make_unique<MacTools>(w, arrange);
        prefs = std::make_unique<MacPrefs>(kv, w);
        pointer = std::make_unique<MacPointer>(w, executor, prefs.get());
        pointer->setTools(tools.get());
        WorkspacePeers peers;
        peers.tools = tools.get();
        w.setPeers(peers);
        w.setScale(2);
        return w;
    }
    void TearDown() override {
        pointer.reset();
        prefs.reset();
    }
    Point v(double x, double y) const { return ws->toView({x, y}); }

    std::unique_ptr<MacTools> tools;
    std::unique_ptr<MacPrefs> prefs;
    std::unique_ptr<MacPointer> pointer;
};

}  // namespace pelkor::test
