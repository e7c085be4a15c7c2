// Feeds arbitrary bytes to the chart reader for every tab and checks that
// exactly one of its two callbacks answers.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "platform/media/ChartReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::ChartFile::MaxBytes, argc, argv);
    engine::Log::SetConsole(false);  // rejected inputs are the common case
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int tab = -1; tab <= 5; ++tab) {
        int calls = 0;
        engine::ChartReader::Read(
            {data, size}, tab, [&calls](const engine::ChartNotes&) { ++calls; },
            [&calls](const std::string&) { ++calls; });
        if (calls != 1) std::abort();
    }
    return 0;
}
