#include "platform/desktop/GlDriverPreload.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool Loaded(const char* library) {
    void* handle = dlopen(library, RTLD_NOLOAD | RTLD_LAZY);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST(GlDriverPreloadTest, TheGlLibrariesAreInBeforeAnyWindowAsksForThem) {
    if (Loaded("libGL.so.1")) GTEST_SKIP() << "GL is already loaded in this process";
    engine::GlDriverPreload::Start();
    // A second start, as when the module's table is asked for again, starts nothing more.
    engine::GlDriverPreload::Start();
    engine::GlDriverPreload::Wait();
    if (!Loaded("libGL.so.1")) {
        void* available = dlopen("libGL.so.1", RTLD_LAZY);
        ASSERT_EQ(available, nullptr) << "libGL.so.1 can be loaded but was not preloaded";
        GTEST_SKIP() << "no GL library on this machine";
    }
    // The vendor library, where this machine has it, came in with it.
    EXPECT_TRUE(Loaded("libGLX_mesa.so.0") || dlopen("libGLX_mesa.so.0", RTLD_LAZY) == nullptr);
}

}  // namespace
