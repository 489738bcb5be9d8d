// geometry_self_test.h - The built-in check of the geometry core and the G-code path over it.
#pragma once

#include <string>
#include <vector>

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::VectorOps {

// Runs the real operations on small in-memory designs and images and gives one "PASS " or
// "FAIL " line per check. Writes only its gradient picture, into privateTempDir(); `store`
// is only read (by the G-code writer). Never fails.
std::vector<std::string> selfTest(const KeyValueStore& store);

}  // namespace pelkor::VectorOps
