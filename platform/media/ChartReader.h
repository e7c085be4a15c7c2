#pragma once
// Reads chart files (layout in ChartFile.h); never throws on bad bytes.
#include "platform/media/ChartFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace engine {

struct ChartParseResult {
    std::optional<ChartFile> file;
    std::string error;

    bool Ok() const { return file.has_value(); }
};

class ChartReader {
public:
    // The whole file, every tab checked.
    static ChartParseResult Parse(std::span<const std::uint8_t> bytes);

    // Calls exactly one of the two: the notes of difficulty `tab` with the
    // tempo, or an error text.
    static void Read(std::span<const std::uint8_t> bytes, int tab,
                     const std::function<void(const ChartNotes&)>& onNotes,
                     const std::function<void(const std::string&)>& onError);
};

}  // namespace engine
