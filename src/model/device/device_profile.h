// device_profile.h - The per-model machine configuration, its storage and its G-code adaptation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/device/scan_offset_row.h"
#include "model/text/json_path.h"

namespace pelkor {

class KeyValueStore;

// The motion limits the run-time simulation assumes; never sent to the controller.
struct SimMotionLimits {
    double maxX = 0;  // mm/s
    double maxY = 0;
    double cutAccX = 0;  // mm/s²
    double cutAccY = 0;
    double engAccX = 0;
    double engAccY = 0;
    double rapid = 0;  // mm/s
    double minCorner = 0;
    double cutScale = 0;     // factor, 1 = 100 %
    double globalScale = 0;  // factor

    bool operator==(const SimMotionLimits&) const = default;
};

// One per machine model, in the key-value store apart from the application state. Decoded
// member by member: a key that is missing, null or of the wrong type keeps its default.
// Lengths mm, feeds mm/min unless stated.
struct DeviceProfile {
    double width = 400;  // work area; per model the product's bed
    double height = 400;
    bool cnc = false;
    bool machineCoords = false;  // jobs always run in work coordinates (G54)
    bool ptrOn = false;          // a red-pointer offset applies
    double ptrX = 0;             // from the red pointer to the laser spot
    double ptrY = 0;
    std::int64_t origin =
        2;  // machine origin: 0 top left, 1 top right, 2 bottom left, 3 bottom right
    bool zEnable = false;
    bool zReverse = false;
    bool zRelative = true;
    bool zOptimize = false;
    bool imperial = false;    // G-code in inches (G20)
    bool ctrlPerSec = false;  // layer speeds shown per second
    bool linkUnits = true;
    double tabPulse = 0.05;
    bool checklistOn = false;  // the checklist is listed in the start confirmation
    std::string checklist;     // one item per line
    bool frameLoop = false;    // framing repeats until stopped
    bool swapXY = false;
    bool rotarySave = false;
    bool scanOn = false;  // scan-offset adjustment
    std::int64_t scanLaser = 1;
    std::vector<ScanOffsetRow> scan;
    bool autoHome = false;  // "$H" after connecting
    bool fastWS = false;
    double fastWSSpeed = 0;
    bool jogJ = true;  // jog with "$J=", else "G91", "G0", "G90"
    bool dtr = false;  // assert DTR on USB serial
    bool fireBtn = false;
    double framePct = 0;  // laser power while framing, percent, with `fireBtn`
    bool oobWarn = true;  // warn at start about shapes outside the work area
    bool clustering = false;
    bool retFinish = true;  // move to the finish position at the end of a job
    double finX = 0;
    double finY = 0;
    bool query = true;                  // poll "?" every second while connected
    std::string air = "M8";             // air assist on: "M7" or "M8"
    std::int64_t sMax = 1000;           // S of 100 % power; per model the product's
    std::int64_t baud = 115200;         // per model the product's
    std::string transfer = "buffered";  // "buffered" or "sync"
    std::int64_t targetBuffer = 64;
    std::string startG;       // lines added before the first command of each job
    std::string endG;         // lines added before the end of each job
    bool g0Overscan = false;  // laser-off overscan "G1 ... S0" sent as "G0"
    bool sEvery = true;       // S on every G1; off writes S only when it changes
    bool fetchOnConnect = false;
    bool checkOffsets = false;
    double maxX = 500;  // simulation, mm/s
    double maxY = 400;
    double cutAccX = 3000;  // simulation, mm/s²
    double cutAccY = 3000;
    double engAccX = 3000;
    double engAccY = 3000;
    double rapid = 400;  // simulation, mm/s
    double cornerAcc = 0.01;
    double minCorner = 1;
    double cutScale = 100;  // percent
    double globalScale = 100;

    bool operator==(const DeviceProfile&) const = default;

    // "pk.device.profile." and the model key in lower case.
    static std::string storageKey(std::string_view model);
    // The profile of a model with nothing stored: the defaults, with the work area, S maximum
    // and baud rate of the model's product profile when it has one.
    static DeviceProfile defaultsFor(std::string_view model);
    // The stored profile as stored, or the model's defaults when nothing readable is stored.
    static DeviceProfile load(const KeyValueStore& store, std::string_view model);
    // Whether the store holds data under the model's key.
    static bool hasStored(const KeyValueStore& store, std::string_view model);
    // Stores the profile under the model's key. A profile that cannot be encoded (a number
    // that is not finite) is not stored: the stored value stays and false comes back with the
    // reason. A failing store throws Error.
    [[nodiscard]] bool save(KeyValueStore& store, std::string_view model,
                            std::string* error = nullptr) const;

    // A coordinate or feed as adapted G-code writes it: "%.3f" clamped to ±100000, trailing
    // zeros and point dropped, "-0" and values that are not finite as "0".
    static std::string formatNumber(double value);
    // One line adapted to this machine: mirrored as asked, axes exchanged, inches, rapid
    // overscan, S filtering (through `lastS`, the last S value let through). Comments, lines
    // with ";" or "(", and "$" commands come back unchanged.
    std::string adaptLine(std::string_view line, bool mirrorX, bool mirrorY,
                          std::optional<std::string>& lastS, double width, double height) const;
    // A generated program (millimetres, origin bottom left) adapted to this machine on a work
    // area of `width` × `height`. `full` adds the finish move and the start and end scripts;
    // framing outlines pass false and get the per-line adaptation alone.
    std::vector<std::string> adaptProgram(std::vector<std::string> lines, double width,
                                          double height, bool full = true) const;
    // The non-empty lines of a multi-line setting, trimmed of spaces and tabs.
    static std::vector<std::string> splitLines(std::string_view text);
    // The lines of a start or end script as a job sends them: split as above, without GRBL's
    // real-time characters ("?", "!", "~"), control bytes and bytes from 0x80 up.
    static std::vector<std::string> scriptLines(std::string_view text);

    // The line shift (mm) of reverse scan lines at `feed` (mm/min), interpolated in the table.
    double scanShift(double feed) const;
    // The table as CSV: the header "speed,lineShift,initialOffset", then one "%g,%g,%g" row
    // per line, each ended by a line feed.
    std::string scanOffsetsCsv() const;
    // The simulation members raised to their lower bounds (a value that is not a number
    // becomes its bound), the scales as factors.
    SimMotionLimits simMotionLimits() const;
};

bool writeJson(JsonWriter& out, const DeviceProfile& value, const JsonPath& path);
bool readJson(const JsonValue& in, DeviceProfile& value, const JsonPath& path);

}  // namespace pelkor
