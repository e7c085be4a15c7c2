/*
 * Asks GL for its identification strings anew on each call; a null answer becomes an empty text,
 * because a std::string must not be built from a null pointer.
 */
#include "platform/render/GraphicsInfo.h"

#include "platform/render/GlFunctions.h"
#include "platform/render/Renderer.h"

namespace engine {
namespace {

std::string Read(GLenum name) {
    if (!Renderer::ContextCurrent()) return {};
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

}  // namespace

std::string GraphicsInfo::Name() { return Read(GL_RENDERER); }
std::string GraphicsInfo::Vendor() { return Read(GL_VENDOR); }
std::string GraphicsInfo::Version() { return Read(GL_VERSION); }

}  // namespace engine
