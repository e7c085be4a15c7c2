/*
 * Keeps one process-wide surface size and dpi behind static accessors; it takes no lock, so
 * callers on several threads must order their own calls.
 */
#include "platform/input/Screen.h"

#include <algorithm>

namespace engine {
namespace {

struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 160.0f;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetSize(int width, int height) {
    // Layout divides by these.
    State().width = std::max(1, width);
    State().height = std::max(1, height);
}

float Screen::dpi() { return State().dpi; }

void Screen::SetDpi(float dpi) {
    // Zero, negative and NaN fail this test and leave the earlier dpi standing.
    if (dpi > 0.0f) State().dpi = dpi;
}

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace engine
