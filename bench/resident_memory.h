// resident_memory.h - The process's resident memory as the kernel counts it, for benchmarks.
#pragma once

#include <fstream>
#include <string>

namespace pelkor::bench {

constexpr double kMegabyte = 1 << 20;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline double statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) * 1024;
        }
    }
    return 0;
}

// Starts the resident set's high mark afresh; false where the kernel does not allow it.
inline bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace pelkor::bench
