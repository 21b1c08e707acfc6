#pragma once

// Resident memory of the benchmark's own process, for the benchmarks that
// report it beside their times.

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status in MB ("VmHWM", "VmRSS"); 0 when unreadable.
inline double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
    return 0;
}

// Hands freed memory back to the system, then makes the peak resident memory
// the present one (Linux 4.0 and later), so an earlier run's leftovers do not
// count.
inline void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
