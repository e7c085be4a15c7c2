#pragma once
// Size of the drawing surface in pixels (portrait phone by default).
namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
    static float dpi();
    static void SetDpi(float dpi);
    static void Reset();
};

}  // namespace engine
