#pragma once
// How much memory the machine offers, in megabytes, for choosing a graphics
// level. Graphics memory is read from the GL context when one is current;
// without one (headless) there is none.
namespace engine {

class DeviceMemory {
public:
    static int SystemMemorySize();
    static int GraphicsMemorySize();
    // Fixed answers in place of the machine's (negative: measure again); for tests.
    static void Override(int systemMegabytes, int graphicsMegabytes);
};

}  // namespace engine
