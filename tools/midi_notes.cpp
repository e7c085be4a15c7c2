// Prints every note the MIDI reader finds in a file, one JSON object a line,
// then the tempo and track count: for checking content by eye or by script.
#include "platform/engine/Log.h"
#include "platform/media/MidiFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Only as much as the file holds, never the whole cap up front: one byte past
// the cap is enough for the reader to refuse the file.
bool ReadFile(const char* path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::size_t cap = engine::MidiFile::MaxBytes + 1;
    std::size_t chunk = 64 * 1024;
    bytes.clear();
    while (in && bytes.size() < cap) {
        const std::size_t at = bytes.size();
        bytes.resize(std::min(cap, at + chunk));
        in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(bytes.size() - at));
        bytes.resize(at + static_cast<std::size_t>(in.gcount()));
        chunk *= 2;
    }
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: midi_notes FILE\n", stderr);
        return 2;
    }
    engine::Log::SetConsole(false);  // the reader's error is printed once, below
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(argv[1], bytes)) {
        fmt::print(stderr, "cannot read {}\n", argv[1]);
        return 1;
    }
    const engine::MidiParseResult result = engine::MidiFile::Parse(bytes);
    if (!result.Ok()) {
        fmt::print(stderr, "{}\n", result.error);
        return 1;
    }
    const engine::MidiFile& file = *result.file;
    for (const engine::MidiTrack& track : file.tracks) {
        for (const engine::MidiNote& note : track.notes) {
            fmt::print("{{\"track\":{},\"key\":{},\"name\":\"{}\",\"startTick\":{},\"lengthTicks\":{},"
                       "\"startUs\":{},\"lengthUs\":{}}}\n",
                       note.track, note.key, note.Name(), note.startTick, note.lengthTicks, note.startUs,
                       note.lengthUs);
        }
    }
    fmt::print("{{\"bpm\":{},\"tracks\":{}}}\n", file.FirstTempoBpm(), file.tracks.size());
    return 0;
}
