// The tempo detector behind a plain C door: a module of its own, opened the
// first time a song's tempo is wanted, so that no other run loads SoundTouch.
#include "platform/media/TempoDetector.h"

#include <soundtouch/BPMDetect.h>

#include <new>

extern "C" {

void* GameTempoOpen(int channels, int sampleRate) {
    return new (std::nothrow) soundtouch::BPMDetect(channels, sampleRate);
}

void GameTempoAdd(void* detector, const float* samples, int count) {
    static_cast<soundtouch::BPMDetect*>(detector)->inputSamples(samples, count);
}

float GameTempoBpm(void* detector) {
    return static_cast<soundtouch::BPMDetect*>(detector)->getBpm();
}

void GameTempoClose(void* detector) {
    delete static_cast<soundtouch::BPMDetect*>(detector);
}
}
