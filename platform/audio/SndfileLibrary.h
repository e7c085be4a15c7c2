#pragma once
// libsndfile, opened when a sound is first decoded instead of at start: it
// and the codec libraries under it are a third of what a start would load.
#include <sndfile.h>

#include <memory>
#include <string>

namespace engine {

// The functions the decoder calls, looked up once the library is open.
struct SndfileApi {
    decltype(&::sf_open) open = nullptr;
    decltype(&::sf_open_virtual) openVirtual = nullptr;
    decltype(&::sf_close) close = nullptr;
    decltype(&::sf_error) error = nullptr;
    decltype(&::sf_strerror) strerror = nullptr;
    decltype(&::sf_readf_float) readfFloat = nullptr;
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
