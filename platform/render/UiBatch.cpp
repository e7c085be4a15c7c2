/*
 * Turns a UiDrawList into GL calls: one vertex upload per Draw, then one indexed call per batch.
 * Prepare builds the shader and buffers once per backend, UploadIndices grows the shared index
 * buffer, and Bind brings each texture's GL copy up to date. All of it lives in one BatchState,
 * replaced whole when the backend changes or on Reset. Draw ends by putting depth testing, depth
 * writes, blending and scissoring to fixed values, not to what it found.
 */
#include "platform/render/UiBatch.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Pixels to clip space: on a screen 800 wide, x 0 gives -1, 400 gives 0 and 800 gives 1. Y runs
// upwards in both, so nothing is flipped.
constexpr const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* fragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

struct GlTexture {
    unsigned name = 0;
    std::uint64_t version = 0;
};

// GL names sit beside the notes on what they hold, so one assignment forgets both; an indexQuads
// that outlived its indexBuffer would make UploadIndices skip a needed upload.
struct BatchState {
    const Backend* backend = nullptr;
    std::unique_ptr<ShaderProgram> program;
    int screenUniform = -1;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexQuads = 0;
    unsigned white = 0;
    bool failed = false;
    std::unordered_map<std::uint64_t, GlTexture> textures;
    int lastDrawCalls = 0;
};

BatchState& State() {
    static BatchState state;
    return state;
}

const bool registered = [] {
    StaticReset::Register([] { UiBatch::Reset(); });
    return true;
}();

bool Prepare(BatchState& state) {
    const Backend* backend = Application::Instance().backend();
    // A new backend is a new context: the old names died with the old one.
    if (state.backend != backend) {
        state = BatchState{};
        state.backend = backend;
    }
    // A failed build is remembered, so the error is logged once and not on every frame, until a
    // new backend or Reset clears it.
    if (state.failed) return false;
    if (state.program) return true;
    state.program = ShaderProgram::Build("ui", vertexSource, fragmentSource);
    if (!state.program) {
        state.failed = true;
        Log::Error("Render", "The interface shader did not build: the interface is not drawn");
        return false;
    }
    state.screenUniform = glGetUniformLocation(state.program->program(), "uScreen");
    glGenVertexArrays(1, &state.vertexArray);
    glGenBuffers(1, &state.vertexBuffer);
    glGenBuffers(1, &state.indexBuffer);
    glBindVertexArray(state.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    // The vertex array records this binding, so it is made before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
    glBindVertexArray(0);
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &state.white);
    glBindTexture(GL_TEXTURE_2D, state.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// A new entry has name 0, which GL does not hand out, so 0 means no GL texture yet. Pixels go up
// again only when the version differs from the one last sent; filter and wrap are set in that same
// step.
unsigned Bind(BatchState& state, const Texture* texture) {
    if (texture == nullptr) {
        glBindTexture(GL_TEXTURE_2D, state.white);
        return state.white;
    }
    GlTexture& gl = state.textures[texture->id()];
    const bool fresh = gl.name == 0;
    if (fresh) glGenTextures(1, &gl.name);
    glBindTexture(GL_TEXTURE_2D, gl.name);
    if (fresh || gl.version != texture->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels().data());
        const GLint filter = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        const GLint wrap = texture->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gl.version = texture->version();
    }
    return gl.name;
}

// Quad 1 starts at vertex 4 and gives 4, 5, 6 and 4, 6, 7. The pattern does not depend on the
// list, so the buffer only grows and a shorter list uses its front part. The index buffer must
// already be bound.
void UploadIndices(BatchState& state, int quads) {
    if (quads <= state.indexQuads) return;
    std::vector<unsigned> indices;
    indices.reserve(static_cast<std::size_t>(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        const unsigned b = static_cast<unsigned>(q) * 4;
        for (unsigned i : {b, b + 1, b + 2, b, b + 2, b + 3}) indices.push_back(i);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_DYNAMIC_DRAW);
    state.indexQuads = quads;
}

}  // namespace

int UiBatch::Draw(const UiDrawList& list, int width, int height) {
    (void)registered;
    BatchState& state = State();
    state.lastDrawCalls = 0;
    if (list.quadCount() == 0 || width <= 0 || height <= 0 || !Renderer::ContextCurrent()) return 0;
    if (!Prepare(state)) return 0;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    // Corners run bottom left, top left, top right, which is clockwise; GL's default front face is
    // counter-clockwise, so culling could drop the quads.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 x 0.5
    // = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(state.program->program());
    glUniform2f(state.screenUniform, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(glGetUniformLocation(state.program->program(), "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(state.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(UiVertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
    UploadIndices(state, list.quadCount());
    for (const UiBatchRange& batch : list.batches()) {
        if (batch.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor rejects a negative width or height and keeps the former rectangle, so both
            // are held at zero or more; zero draws nothing.
            glScissor(static_cast<GLint>(batch.clip.x), static_cast<GLint>(batch.clip.y),
                      static_cast<GLsizei>(std::max(0.0f, batch.clip.z)), static_cast<GLsizei>(std::max(0.0f, batch.clip.w)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        Bind(state, batch.texture);
        // With an index buffer bound the last argument is a byte offset: firstQuad 3 gives 3 x 6 x
        // 4 = 72.
        glDrawElements(GL_TRIANGLES, batch.quadCount * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 * sizeof(unsigned)));
        ++state.lastDrawCalls;
    }
    // Scissor and depth mask also limit glClear, so leaving either set would spoil a later clear.
    glDisable(GL_SCISSOR_TEST);
    Renderer::CountDraws(DrawPass::Interface, state.lastDrawCalls);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    return state.lastDrawCalls;
}

int UiBatch::lastDrawCalls() { return State().lastDrawCalls; }

void UiBatch::Reset() { State() = BatchState{}; }

}  // namespace engine
