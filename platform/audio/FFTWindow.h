#pragma once
// Window functions for spectrum reads; the numbers are part of the interface
// (scene data names a window by number, Blackman being 4).

namespace engine {

enum class FFTWindow {
    Rectangular = 0,
    Triangle = 1,
    Hamming = 2,
    Hann = 3,
    Blackman = 4,
    BlackmanHarris = 5,
};

}  // namespace engine
