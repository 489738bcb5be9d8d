// geometry_checks.h - The geometry core's own checks plus the turn of an element about a point.
#pragma once

#include <string>
#include <vector>

namespace pelkor {

class KeyValueStore;

// VectorOps::selfTest's lines, then the line of a rectangle turned 90° about the origin by a
// move of its centre (its own rotation stays 0).
std::vector<std::string> geometryCheckLines(const KeyValueStore& settings);

}  // namespace pelkor
