#include "platform/render/GlDevice.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuResources.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace engine {
namespace {

constexpr std::string_view tag = "Render";

constexpr const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

constexpr const char* litSource = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform vec3 uLightDirections[4];
uniform vec3 uLightColors[4];
uniform int uLightCount;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i)
        light += uLightColors[i] * max(dot(n, -uLightDirections[i]), 0.0);
    fragColor = vec4(base.rgb * light, base.a);
}
)";

constexpr const char* unlitSource = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = uColor * texture(uTexture, vUv);
}
)";

// Position, normal, uv.
constexpr int floatsPerVertex = 8;

std::vector<float> Interleave(const Mesh& mesh) {
    std::vector<float> data;
    data.reserve(mesh.vertexCount() * floatsPerVertex);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        const glm::vec3& p = mesh.positions()[i];
        const glm::vec3 n = mesh.normals().empty() ? glm::vec3(0, 1, 0) : mesh.normals()[i];
        const glm::vec2 uv = mesh.uvs().empty() ? glm::vec2(0.0f) : mesh.uvs()[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    return data;
}

void DescribeVertices() {
    constexpr GLsizei stride = floatsPerVertex * sizeof(float);
    const auto at = [](int floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(6));
}

void Fill(GpuMesh& gpu, const Mesh& mesh) {
    gpu.version = mesh.version();
    gpu.drawable = mesh.IsValid();
    gpu.indexCount = gpu.drawable ? static_cast<int>(mesh.indices().size()) : 0;
    if (!gpu.drawable) {
        Log::WarningF(tag, "Mesh {} has indices out of range or attribute counts that differ: not drawn", mesh.id());
        return;
    }
    const std::vector<float> vertices = Interleave(mesh);
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
}

int SamplingOf(const Texture& texture) {
    return static_cast<int>(texture.filterMode) * 2 + static_cast<int>(texture.wrapMode);
}

void ApplySampling(const Texture& texture) {
    const GLint filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

glm::ivec4 PixelsOf(const Camera& camera) {
    const glm::vec4 r = camera.pixelRect();
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.z)), static_cast<int>(std::lround(r.w))};
}

}  // namespace

struct GlDevice::Pass {
    glm::mat4 viewProjection{1.0f};
    const FrameLights* lights = nullptr;
};

std::unique_ptr<GlDevice> GlDevice::Create(std::uint64_t serial) {
    const int version = epoxy_gl_version();
    if (version < 33) {
        Log::ErrorF(tag, "GL {}.{} is too old: 3.3 is needed, nothing will be drawn", version / 10, version % 10);
        return nullptr;
    }
    std::unique_ptr<ShaderProgram> lit = ShaderProgram::Build("lit", vertexSource, litSource);
    std::unique_ptr<ShaderProgram> unlit = ShaderProgram::Build("unlit", vertexSource, unlitSource);
    if (!lit || !unlit) return nullptr;
    return std::make_unique<GlDevice>(serial, std::move(lit), std::move(unlit));
}

GlDevice::GlDevice(std::uint64_t serial, std::unique_ptr<ShaderProgram> lit, std::unique_ptr<ShaderProgram> unlit)
    : context_(std::make_shared<GpuContext>(serial)),
      lit_(std::move(lit)),
      unlit_(std::move(unlit)),
      white_(std::make_unique<Texture>(1, 1)) {}

GlDevice::~GlDevice() = default;

void GlDevice::BeginFrame() { context_->DeletePending(); }

void GlDevice::EndFrame() {
    glViewport(0, 0, Screen::width(), Screen::height());
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    current_ = nullptr;
}

void GlDevice::Clear(const Camera& camera, const glm::ivec4& pixels) {
    if (camera.clearFlags == CameraClearFlags::Nothing) return;
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    // A clear ignores the viewport; the scissor keeps it inside the camera's rect.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels.x, pixels.y, pixels.z, pixels.w);
    glDepthMask(GL_TRUE);
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

int GlDevice::DrawCamera(const Camera& camera, const RenderQueue& queue, const FrameLights& lights) {
    const glm::ivec4 pixels = PixelsOf(camera);
    if (pixels.z <= 0 || pixels.w <= 0) return 0;
    glViewport(pixels.x, pixels.y, pixels.z, pixels.w);
    Clear(camera, pixels);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    const Pass pass{camera.projectionMatrix() * camera.worldToCameraMatrix(), &lights};
    current_ = nullptr;
    int calls = 0;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : queue.opaque()) calls += Draw(item, pass) ? 1 : 0;
    // Blended surfaces test against the opaque depth but do not hide each other.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : queue.transparent()) calls += Draw(item, pass) ? 1 : 0;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return calls;
}

void GlDevice::UseProgram(const ShaderProgram& program, const Pass& pass) {
    if (current_ == &program) return;
    current_ = &program;
    const ShaderUniforms& u = program.uniforms();
    glUseProgram(program.program());
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniform1i(u.texture, 0);
    glUniform3fv(u.ambient, 1, glm::value_ptr(pass.lights->ambient));
    glUniform3fv(u.lightDirections, Light::maxLights, glm::value_ptr(pass.lights->directions[0]));
    glUniform3fv(u.lightColors, Light::maxLights, glm::value_ptr(pass.lights->colors[0]));
    glUniform1i(u.lightCount, pass.lights->count);
}

bool GlDevice::Draw(const DrawItem& item, const Pass& pass) {
    const glm::mat3 linear(item.model);
    const float determinant = glm::determinant(linear);
    // Scaled to nothing: invisible, and its normals would not invert.
    if (item.mesh == nullptr || determinant == 0.0f) return false;
    const GpuMesh* mesh = Upload(*item.mesh);
    if (mesh == nullptr || !mesh->drawable || mesh->indexCount == 0) return false;
    const ShaderProgram& program = item.lit ? *lit_ : *unlit_;
    UseProgram(program, pass);
    const ShaderUniforms& u = program.uniforms();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(u.color, 1, glm::value_ptr(item.color));
    glUniform4fv(u.uvTransform, 1, glm::value_ptr(item.uvTransform));
    if (item.twoSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // Meshes wind clockwise from the front; a mirroring scale turns that round.
    glFrontFace(determinant < 0.0f ? GL_CCW : GL_CW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureName(item.texture));
    glBindVertexArray(mesh->vertexArray);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    return true;
}

const GpuMesh* GlDevice::Upload(const Mesh& mesh) {
    std::unique_ptr<GpuMesh>& gpu = mesh.gpu_;
    if (!gpu || gpu->context != context_) {
        gpu = std::make_unique<GpuMesh>();
        gpu->context = context_;
        glGenVertexArrays(1, &gpu->vertexArray);
        glGenBuffers(1, &gpu->vertexBuffer);
        glGenBuffers(1, &gpu->indexBuffer);
        glBindVertexArray(gpu->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
        DescribeVertices();
    }
    if (gpu->version != mesh.version()) Fill(*gpu, mesh);
    return gpu.get();
}

unsigned GlDevice::TextureName(const Texture* texture) {
    const Texture& source = texture ? *texture : *white_;
    std::unique_ptr<GpuTexture>& gpu = source.gpu_;
    if (!gpu || gpu->context != context_) {
        gpu = std::make_unique<GpuTexture>();
        gpu->context = context_;
        glGenTextures(1, &gpu->name);
    }
    glBindTexture(GL_TEXTURE_2D, gpu->name);
    if (gpu->version != source.version()) {
        gpu->version = source.version();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width(), source.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     source.pixels().data());
    }
    if (gpu->sampling != SamplingOf(source)) {
        gpu->sampling = SamplingOf(source);
        ApplySampling(source);
    }
    return gpu->name;
}

}  // namespace engine
