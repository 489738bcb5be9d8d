// program_writer.h - A whole project turned into one G-code program for a GRBL laser.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/order/cut_optimize.h"
#include "image/grey_bitmap.h"
#include "model/design/process_params.h"
#include "model/design/project.h"
#include "platform/cancel_token.h"

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::Gcode {

// The store key that, when true, leaves out elements lying wholly outside the work area.
inline constexpr std::string_view kIgnoreOutOfBoundsKey = "pk.out.ignoreOOB";

// Whether the writer leaves out the elements lying wholly outside the work area (the key above;
// absent: no).
bool leavesOutsideShapesOut(const KeyValueStore& store);
// Whether the element's box, mirrored and turned like the element, lies wholly outside the
// bedW × bedH work area (touching it is inside; a box without finite corners is inside): the
// elements the writer leaves out under that switch.
bool liesWhollyOutside(const DesignElement& e, double bedW, double bedH);

// Header comments, preamble, one section per output layer with its passes, the end section,
// then retrace removal (when asked), comma repair, rotary scaling and the machine profile of
// the precision device type. An imported program is only sanitized. Reads `store` only
// (thread-safe), so it may run on any thread. Never fails, but ends with CancelledError once
// `stop` is cancelled (looked at between elements and between a photo's rows).
std::vector<std::string> generate(const KeyValueStore& store, const Project& project,
                                  const ProcessParams& params, std::int64_t maxS,
                                  std::string_view laserMode, std::string_view presetId,
                                  std::string_view matName,
                                  const std::map<std::string, GreyBitmap>& grids,
                                  const CutOptimize& optimize, const CancelToken* stop = nullptr);

// The same program before the machine profile's adaptation, in millimetres with the origin
// bottom left: what a job checks for units and the bed.
std::vector<std::string> generateForProject(const KeyValueStore& store, const Project& project,
                                            const ProcessParams& params, std::int64_t maxS,
                                            std::string_view laserMode, std::string_view presetId,
                                            std::string_view matName,
                                            const std::map<std::string, GreyBitmap>& grids,
                                            const CutOptimize& optimize,
                                            const CancelToken* stop = nullptr);

// `program` (from generateForProject) adapted to the machine profile of the precision device
// type; an imported program of `project` is sent as it is.
std::vector<std::string> adaptToMachine(const KeyValueStore& store, const Project& project,
                                        std::vector<std::string> program);

// The program before retrace removal, comma repair, rotary scaling and the machine profile:
// header, preamble, sections and end section. Imported G-code plays no part here. Names and
// texts written into comments have their line breaks made spaces: no line holds one.
std::vector<std::string> writeProgram(const KeyValueStore& store, const Project& project,
                                      const ProcessParams& params, std::int64_t maxS,
                                      std::string_view laserMode, std::string_view presetId,
                                      std::string_view matName,
                                      const std::map<std::string, GreyBitmap>& grids,
                                      const CutOptimize& optimize,
                                      const CancelToken* stop = nullptr);

}  // namespace pelkor::Gcode
