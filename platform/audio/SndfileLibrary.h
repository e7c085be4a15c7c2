#pragma once
// libsndfile, opened when a sound is first decoded instead of at start: it
// and the codec libraries under it are a third of what a start would load.
#include <sndfile.h>

#include <memory>
#include <string>

namespace engine {

// The functions the decoder calls, as (field, symbol), looked up once the
// library is open: the table and its binder are both made from this list.
#define GAME_SNDFILE_FUNCTIONS(X) \
    X(open, sf_open) \
    X(openVirtual, sf_open_virtual) \
    X(close, sf_close) \
    X(error, sf_error) \
    X(strerror, sf_strerror) \
    X(readfFloat, sf_readf_float)

struct SndfileApi {
#define GAME_SNDFILE_FIELD(field, symbol) decltype(&::symbol) field = nullptr;
    GAME_SNDFILE_FUNCTIONS(GAME_SNDFILE_FIELD)
#undef GAME_SNDFILE_FIELD
};

class SndfileLibrary {
public:
    static constexpr const char* defaultSoname = "libsndfile.so.1";

    // The opened library, or null with `error` saying why (logged once per
    // library name). Any thread.
    static std::shared_ptr<const SndfileApi> Get(std::string& error);
    // The library file asked for from the next Get on: for tests.
    static void SetSoname(std::string soname);
};

}  // namespace engine
