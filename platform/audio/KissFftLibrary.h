#pragma once
// kissfft, opened when a spectrum is first asked for (a song's analysis, the
// music's spectrum) instead of at start.
#include <kissfft/kiss_fftr.h>

#include <memory>
#include <string>

namespace engine {

// The functions the spectrum calls, as (field, symbol): the table and its binder
// are both made from this one list.
#define GAME_KISSFFT_FUNCTIONS(X) \
    X(fftrAlloc, kiss_fftr_alloc) \
    X(fftr, kiss_fftr)

// A plan from `fftrAlloc` is freed with free(), as the library's own
// kiss_fftr_free does.
struct KissFftApi {
#define GAME_KISSFFT_FIELD(field, symbol) decltype(&::symbol) field = nullptr;
    GAME_KISSFFT_FUNCTIONS(GAME_KISSFFT_FIELD)
#undef GAME_KISSFFT_FIELD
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
