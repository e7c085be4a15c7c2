#pragma once
// The GL driver keeps allocations of its own until the process ends; they
// are the driver's to answer for. The leak check names them only while the
// driver's libraries stay mapped, and the suppressions of this test program
// leave them out by library name.
#include <dlfcn.h>

#include <initializer_list>

inline void KeepDriverMapped() {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}
