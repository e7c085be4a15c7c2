#pragma once
// Writes chart files (layout in ChartFile.h). It writes what it is given; the
// reader is the one that judges a file.
#include "platform/media/ChartFile.h"

#include <cstdint>
#include <vector>

namespace engine {

class ChartWriter {
public:
    // At most 255 tabs fit the count byte; further tabs are left out.
    static std::vector<std::uint8_t> Write(const ChartFile& chart);
};

}  // namespace engine
