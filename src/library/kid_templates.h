// kid_templates.h - The sixteen "kid-" templates: puzzles, games and keepsakes for children.
#pragma once

#include <string_view>
#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

// Each gives a fresh list in the template frame (300 x 200, y down); `text` is the cleaned,
// non-empty user text. Outlines hold hundredths.
std::vector<DesignElement> kidNamePuzzle(std::string_view text);
std::vector<DesignElement> kidShapeSorter();
std::vector<DesignElement> kidMemoryMatch();
std::vector<DesignElement> kidSeaFriends();
std::vector<DesignElement> kidWavePuzzle();
std::vector<DesignElement> kidBuildBlocks();
std::vector<DesignElement> kidFruitFractions();
std::vector<DesignElement> kidCountingDice();
std::vector<DesignElement> kidPocketCheckers();
std::vector<DesignElement> kidGliderKit();
std::vector<DesignElement> kidBlockDrop();
std::vector<DesignElement> kidGearSpinner();
// The name is placed whole, neither upper-cased nor cut.
std::vector<DesignElement> kidPineOrnament(std::string_view text);
std::vector<DesignElement> kidLittleBus();
std::vector<DesignElement> kidRocketKeychain(std::string_view text);
std::vector<DesignElement> kidNumberTiles();

}  // namespace pelkor
