#pragma once
// Fills the renderer's GL table from the GL library. Only the window stack and
// the programs that make their own context include this: it is what links
// the library in.
#include "platform/render/GlFunctions.h"

namespace engine {

inline void LoadGlFunctions() {
#define GAME_GL_LOAD(name) glTable.name = &epoxy_gl##name;
    GAME_GL_FUNCTIONS(GAME_GL_LOAD)
#undef GAME_GL_LOAD
    glTable.hasExtension = &epoxy_has_gl_extension;
    glTable.version = &epoxy_gl_version;
}

}  // namespace engine
