#include "platform/render/DeviceMemory.h"

#include "platform/engine/StaticReset.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/Renderer.h"

#include <unistd.h>

#include <string_view>

namespace engine {
namespace {

struct Overrides {
    int system = -1;
    int graphics = -1;
};

Overrides& Fixed() {
    static Overrides overrides;
    static const bool registered = [] {
        StaticReset::Register([] { Fixed() = {}; });
        return true;
    }();
    (void)registered;
    return overrides;
}

int MeasuredSystemMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

// Vendor extensions answer in kilobytes; software renderers and shared-memory
// parts draw from main memory, so a quarter of it is what they can count on.
int MeasuredGraphicsMemory() {
    if (!Renderer::ContextCurrent()) return 0;
    GLint kilobytes[4] = {0, 0, 0, 0};
    if (glTable.hasExtension("GL_NVX_gpu_memory_info")) {
        glGetIntegerv(0x9047 /* dedicated video memory */, kilobytes);
        if (kilobytes[0] > 0) return kilobytes[0] / 1024;
    }
    if (glTable.hasExtension("GL_ATI_meminfo")) {
        glGetIntegerv(0x87FC /* texture free memory */, kilobytes);
        if (kilobytes[0] > 0) return kilobytes[0] / 1024;
    }
    return MeasuredSystemMemory() / 4;
}

}  // namespace

int DeviceMemory::SystemMemorySize() {
    return Fixed().system >= 0 ? Fixed().system : MeasuredSystemMemory();
}

int DeviceMemory::GraphicsMemorySize() {
    return Fixed().graphics >= 0 ? Fixed().graphics : MeasuredGraphicsMemory();
}

void DeviceMemory::Override(int systemMegabytes, int graphicsMegabytes) {
    Fixed() = {systemMegabytes, graphicsMegabytes};
}

}  // namespace engine
