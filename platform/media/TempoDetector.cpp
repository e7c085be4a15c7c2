/*
 * Forwards tempo detection to functions found in a module at run time. One shared library object
 * serves all detectors, and each detector holds a reference to the function table for as long as
 * it needs it.
 */
#include "platform/media/TempoDetector.h"

#include "platform/engine/LazyLibrary.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine {
namespace {

// Looks up every function in the list before reporting, so the error text can gather all missing
// symbols; an empty result means success.
std::string Bind(void* handle, TempoApi& api) {
    std::string missing;
#define GAME_TEMPO_FIND(field, symbol) LazyLibrary::Find(handle, #symbol, api.field, missing);
    GAME_TEMPO_FUNCTIONS(GAME_TEMPO_FIND)
#undef GAME_TEMPO_FIND
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<TempoApi>& Library() {
    static LazyApi<TempoApi> library("AudioAnalysis", "tempo library", TempoDetector::ModulePath(), Bind);
    return library;
}

}  // namespace

TempoDetector::TempoDetector(int channels, int sampleRate) {
    std::string error;
    api = Library().Get(error);
    if (!api) throw std::runtime_error(error);
    detector = api->open(channels, sampleRate);
    // A throw here skips the destructor, so close is never given a null detector.
    if (detector == nullptr) throw std::bad_alloc();
}

TempoDetector::~TempoDetector() {
    api->close(detector);
}

void TempoDetector::Add(float* samples, int count) {
    api->add(detector, samples, count);
}

float TempoDetector::Bpm() {
    return api->bpm(detector);
}

std::string TempoDetector::ModulePath() {
    return LazyLibrary::FindModule(GAME_TEMPO_MODULE);
}

void TempoDetector::SetModulePath(std::string path) {
    Library().SetSoname(std::move(path));
}

}  // namespace engine
