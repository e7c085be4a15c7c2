// Feeds arbitrary bytes to the MIDI reader; any crash, leak or undefined
// behaviour is a finding. A parsed file is also walked for its times.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "platform/media/MidiFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::MidiFile::MaxBytes, argc, argv);
    engine::Log::SetConsole(false);  // rejected inputs are the common case
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = engine::MidiFile::Parse({data, size});
    if (!result.Ok()) return 0;
    const engine::MidiFile& file = *result.file;
    std::int64_t sum = file.DurationUs();
    for (const auto& track : file.tracks) {
        for (const auto& note : track.notes) sum += note.startUs + note.lengthUs + static_cast<std::int64_t>(note.Name().size());
    }
    volatile std::int64_t sink = sum;  // keeps the walk from being optimised away
    (void)sink;
    return 0;
}
