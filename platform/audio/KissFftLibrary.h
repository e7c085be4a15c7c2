#pragma once
// kissfft, opened when a spectrum is first asked for (a song's analysis, the
// music's spectrum) instead of at start.
#include <kissfft/kiss_fftr.h>

#include <memory>
#include <string>

namespace engine {

// A plan from `fftrAlloc` is freed with free(), as the library's own
// kiss_fftr_free does.
struct KissFftApi {
    decltype(&::kiss_fftr_alloc) fftrAlloc = nullptr;
    decltype(&::kiss_fftr) fftr = nullptr;
};

class KissFftLibrary {
public:
    static constexpr const char* defaultSoname = "libkissfft-float.so.131";

    // The opened library, or null with `error` saying why (logged once per
    // library name). Any thread.
    static std::shared_ptr<const KissFftApi> Get(std::string& error);
    // The library file asked for from the next Get on: for tests.
    static void SetSoname(std::string soname);
};

}  // namespace engine
