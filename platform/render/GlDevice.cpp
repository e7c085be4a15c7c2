/*
 * Draws frames with OpenGL 3.3. BeginFrame chooses the target, DrawCamera draws the shadow map
 * where one is wanted and then the opaque and blended items, and EndFrame stretches a scaled scene
 * onto the window and resets the state. Each pass first groups its items into batches_, then
 * DrawBatches uploads their instance data and draws them with programs built on first use. The
 * passes share batches_, the instance buffer and current_, so one must be drawn before the next is
 * grouped. ShootCamera sends DrawCamera to a target of its own and reads the pixels back.
 */
#include "platform/render/GlDevice.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/GpuResources.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::string_view tag = "Render";

// Every draw is instanced: the per-object model, normal matrix, colour and uv
// transform come from the instance buffer, so one call draws all the copies
// of a mesh that share a texture.
constexpr const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvTransform;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The map's view is orthographic: its coordinates interpolate exactly,
    // so they are worked out per vertex rather than per pixel.
    vShadow = (uShadowMatrix * world).xyz * 0.5 + 0.5;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    gl_Position = uViewProjection * world;
}
)";

// Built with its choices defined ahead of it (see Shading). A software
// rasteriser runs both sides of every branch and every turn of a loop for
// each pixel, whichever way it goes: a program built for the frame's lights,
// shadows and picture does only the work they ask for. A choice of -1 is
// left to the uniforms, for the programs every device must build.
constexpr const char* litSource = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform vec3 uLightDirections[4];
uniform vec3 uLightColors[4];
uniform int uLightCount;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
// The share of the map's side the drawn part fills.
uniform vec2 uShadowScale;
uniform int uShadowMode;
uniform int uShadowLight;
uniform float uShadowStrength;
// One texel of the target, which need not be square.
uniform vec2 uShadowTexel;
// 0 for a surface without a picture: the white texture's sample is 1.
uniform int uTextured;
out vec4 fragColor;
// 1 where the light reaches, down to 1 - strength in full shadow.
float Lit(vec3 n, vec3 toLight) {
    vec3 c = vShadow;
    bool outside = c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0 || c.z > 1.0;
    c.xy *= uShadowScale;
    float bias = max(0.004 * (1.0 - dot(n, toLight)), 0.0008);
#if SOFT_SHADOWS
    float seen = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            seen += texture(uShadowMap, vec3(c.xy + vec2(x, y) * uShadowTexel, c.z - bias));
    seen /= 9.0;
#else
    float seen = texture(uShadowMap, vec3(c.xy, c.z - bias));
#endif
    return outside ? 1.0 : mix(1.0 - uShadowStrength, 1.0, seen);
}
vec4 Base() {
#if TEXTURED < 0
    return uTextured != 0 ? vColor * texture(uTexture, vUv) : vColor;
#elif TEXTURED
    return vColor * texture(uTexture, vUv);
#else
    return vColor;
#endif
}
// What light i adds; `shadowed` when its shadows are drawn.
vec3 Shine(int i, vec3 n, bool shadowed) {
    float facing = max(dot(n, -uLightDirections[i]), 0.0);
    if (shadowed) facing *= Lit(n, -uLightDirections[i]);
    return uLightColors[i] * facing;
}
void main() {
    vec4 base = Base();
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
#if LIGHTS < 0
    for (int i = 0; i < uLightCount; ++i) light += Shine(i, n, i == uShadowLight && uShadowMode > 0);
#else
#if LIGHTS > 0
    light += Shine(0, n, SHADOW_LIGHT == 0);
#endif
#if LIGHTS > 1
    light += Shine(1, n, SHADOW_LIGHT == 1);
#endif
#if LIGHTS > 2
    light += Shine(2, n, SHADOW_LIGHT == 2);
#endif
#if LIGHTS > 3
    light += Shine(3, n, SHADOW_LIGHT == 3);
#endif
#endif
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Of the choices Build defines ahead of it, this source reads only TEXTURED. It shares the vertex
// shader with the lit source, so it takes the same inputs.
constexpr const char* unlitSource = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColor;
void main() {
#if TEXTURED < 0
    fragColor = uTextured != 0 ? vColor * texture(uTexture, vUv) : vColor;
#elif TEXTURED
    fragColor = vColor * texture(uTexture, vUv);
#else
    fragColor = vColor;
#endif
}
)";

// The shadow map keeps only depth.
constexpr const char* depthSource = R"(#version 330 core
void main() {}
)";

// The version line must come before the defines, which is why the sources passed in here carry
// none of their own. A lit, textured item under two lights with soft shadows from the first gets
// SOFT_SHADOWS 1, LIGHTS 2, SHADOW_LIGHT 0 and TEXTURED 1.
std::unique_ptr<ShaderProgram> Build(const Shading& shading) {
    const std::string source = fmt::format(
        "#version 330 core\n#define SOFT_SHADOWS {}\n#define LIGHTS {}\n#define SHADOW_LIGHT {}\n#define TEXTURED {}\n{}",
        shading.soft ? 1 : 0, shading.lights, shading.shadowLight, shading.textured,
        shading.lit ? litSource : unlitSource);
    const std::string name = fmt::format("{} lights {} shadow {}{} textured {}", shading.lit ? "lit" : "unlit",
                                         shading.lights, shading.shadowLight, shading.soft ? " soft" : "",
                                         shading.textured);
    return ShaderProgram::Build(name, vertexSource, source.c_str());
}

// The stand-ins for a program that does not build, whose choices the uniforms make.
std::unique_ptr<ShaderProgram> BuildGeneral(bool lit, bool soft) { return Build({lit, -1, -1, -1, soft}); }

// Half the side of the cube round the camera's focus that shadows cover.
constexpr float shadowRadius = 30.0f;

// Position, normal, uv.
constexpr int floatsPerVertex = 8;

// A mesh without normals gets ones that point up, and one without uvs gets zeros. Arrays that are
// present are indexed by vertex without a check, so the mesh must have passed IsValid, as Fill
// sees to.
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

// Each pointer call records the array buffer bound at that moment in the bound vertex array, so
// both must belong to the mesh before this runs. A vertex takes 32 bytes, with the normal at byte
// 12 and the uv at byte 24.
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

// Model (16), normal matrix (9), colour (4), uv transform (4).
constexpr int floatsPerInstance = 33;

// Points the instance attributes of the bound vertex array at `offset` floats
// into the bound instance buffer.
void DescribeInstances(std::size_t offset) {
    constexpr GLsizei stride = floatsPerInstance * sizeof(float);
    const auto at = [offset](int floats) { return reinterpret_cast<const void*>((offset + floats) * sizeof(float)); };
    // Shader location, number of floats, first float. An attribute holds at most four floats, so
    // the matrices go in column by column. The last entry starts at 29 and takes 4, which ends
    // exactly at floatsPerInstance; a new field has to change both, and AppendInstance too.
    const struct {
        int location, size, floats;
    } attributes[] = {{3, 4, 0}, {4, 4, 4}, {5, 4, 8}, {6, 4, 12}, {7, 3, 16},
                      {8, 3, 19}, {9, 3, 22}, {10, 4, 25}, {11, 4, 29}};
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride, at(a.floats));
        // Steps once per copy instead of once per vertex.
        glVertexAttribDivisor(a.location, 1);
    }
}

void AppendInstance(std::vector<float>& out, const DrawItem& item) {
    // The inverse transpose keeps normals at right angles to a surface that is scaled unevenly:
    // stretching x by 2 halves the x of the normal. It needs a matrix that can be inverted, so
    // only items that passed Drawable may come here.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    const float* m = glm::value_ptr(item.model);
    // The order of these inserts is the layout DescribeInstances reads: 16 floats of model, 9 of
    // normal matrix, 4 of colour, 4 of uv transform.
    out.insert(out.end(), m, m + 16);
    const float* n = glm::value_ptr(normal);
    out.insert(out.end(), n, n + 9);
    out.insert(out.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
    out.insert(out.end(), {item.uvTransform.x, item.uvTransform.y, item.uvTransform.z, item.uvTransform.w});
}

void Fill(GpuMesh& gpu, const Mesh& mesh) {
    // Taken even when the mesh turns out not to be drawable, so the warning below comes once per
    // version of the mesh and not in every frame.
    gpu.version = mesh.version();
    gpu.drawable = mesh.IsValid();
    gpu.indexCount = gpu.drawable ? static_cast<int>(mesh.indices().size()) : 0;
    if (!gpu.drawable) {
        Log::WarningF(tag, "Mesh {} has indices out of range or attribute counts that differ: not drawn", mesh.id());
        return;
    }
    const std::vector<float> vertices = Interleave(mesh);
    // The vertex array has to be bound before the index buffer, because it is the vertex array
    // that remembers the index binding. The attribute pointers set in Upload name the same vertex
    // buffer and stay good when its contents are replaced.
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
}

// One number for both settings, so that TextureName can spot a change with one comparison. The
// numbers stay distinct only while wrapMode is 0 or 1; a third wrap mode would need a larger
// factor.
int SamplingOf(const Texture& texture) {
    return static_cast<int>(texture.filterMode) * 2 + static_cast<int>(texture.wrapMode);
}

// Changes the texture bound to the active unit. Neither filter uses mipmaps, which matters because
// TextureName fills level 0 alone: with a mipmap filter the texture would be incomplete.
void ApplySampling(const Texture& texture) {
    const GLint filter = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Left, bottom, width and height in pixels of the target. Each is rounded to the nearest whole
// number, halves away from zero: a width of 333 at half scale is 166.5 and becomes 167.
glm::ivec4 PixelsOf(const Camera& camera, float scale) {
    const glm::vec4 r = camera.pixelRect() * scale;
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.z)), static_cast<int>(std::lround(r.w))};
}

}  // namespace

// What stays the same over one DrawBatches call. The pointers are borrowed, so a Pass must not
// outlive the call that made it.
struct GlDevice::Pass {
    glm::mat4 viewProjection{1.0f};
    const FrameLights* lights = nullptr;
    // Every batch with this program when set (the depth-only pass).
    const ShaderProgram* only = nullptr;
    // 0 none, 1 hard, 2 soft.
    int shadowMode = 0;
};

std::unique_ptr<GlDevice> GlDevice::Create(std::uint64_t serial) {
    // The major version times ten plus the minor one, so 33 is 3.3.
    const int version = glTable.version();
    if (version < 33) {
        Log::ErrorF(tag, "GL {}.{} is too old: 3.3 is needed, nothing will be drawn", version / 10, version % 10);
        return nullptr;
    }
    // Nothing is compiled yet: the first frame builds only the programs it draws with.
    auto device = std::make_unique<GlDevice>(serial);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a std::string cannot be made from. BeginFrame passes the
    // name to RenderBudget each frame.
    device->renderer_ = renderer ? renderer : "";
    if (RenderBudget::IsSoftware(device->renderer_))
        Log::InfoF(tag, "{} draws in software: the scene at full size, the shadow map only where it is seen",
                   device->renderer_);
    return device;
}

GlDevice::GlDevice(std::uint64_t serial)
    : context_(std::make_shared<GpuContext>(serial)), white_(std::make_unique<Texture>(1, 1)) {}

GlDevice::~GlDevice() = default;

void GlDevice::ShadowTarget::Make(glm::ivec2 wanted, bool compact) {
    Free();
    // Comes after Free, which resets every field. The size is kept even if the target turns out
    // incomplete, and DrawShadowMap relies on that to avoid another try.
    size = wanted;
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, compact ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, size.x, size.y, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader reads this texture through a sampler2DShadow, whose result is undefined without a
    // comparison mode. A lookup then gives 1 where the point is no farther from the light than the
    // stored depth, and linear filtering can give values between.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    // There is no colour attachment, and in GL 3.3 a framebuffer that still names one to draw to
    // or read from does not count as complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) Log::Warning(tag, "The shadow map target is not complete: no shadows");
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A zero name means nothing was made, and the reset at the end zeroes the names again, so an empty
// or already freed target may be freed too.
void GlDevice::ShadowTarget::Free() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depth) glDeleteTextures(1, &depth);
    *this = ShadowTarget{};
}

// True means the map is drawn and bound to unit 1, with unit 0 active and the camera's own target
// bound again. False means that the camera is to draw without shadows.
bool GlDevice::DrawShadowMap(const Camera& camera, const RenderQueue& queue, const FrameLights& lights,
                             DrawCounts& counts) {
    // DrawCamera reads reach_ only when this is set, so clearing it first keeps it from using the
    // lists of an earlier camera, whose indices belong to another queue.
    reachKnown_ = false;
    if (lights.shadowLight < 0 || lights.shadow.size <= 0 || queue.opaque().empty()) return false;
    // Without it the scene is still drawn, only without shadows.
    if (DepthOnly() == nullptr) return false;
    const glm::vec3 direction = lights.directions[static_cast<std::size_t>(lights.shadowLight)];
    // The centre of the covered cube lies 24 units ahead of the camera, 0.8 times 30. The camera
    // itself is still inside, so near surfaces get shadows while most of the map is spent on what
    // lies in front.
    const glm::vec3 focus = camera.transform().position() + camera.transform().forward() * (shadowRadius * 0.8f);
    // This unfitted view covers the whole cube. It is used as it is when the budget asks for no
    // fitting, and otherwise serves FindReach before FitView replaces it.
    ShadowView view{ShadowMap::LightViewProjection(direction, focus, shadowRadius, lights.shadow.size),
                    glm::ivec2(lights.shadow.size)};
    glm::ivec2 target(lights.shadow.size);
    if (budget_.fitShadows) {
        const glm::mat4 seen = camera.projectionMatrix() * camera.worldToCameraMatrix();
        receivers_.clear();
        // Only what a shadow can fall on samples the map, which is fitted to that alone.
        ShadowMap::FindReach(seen, view.viewProjection, lights.shadow.size, queue.opaque(), queue.transparent(), reach_,
                             receivers_);
        reachKnown_ = true;
        view = ShadowMap::FitView(direction, focus, shadowRadius, lights.shadow.size, receivers_);
        // A fitted view without texels leaves nothing to draw into, so the camera goes on without
        // shadows.
        if (view.texels.x <= 0) return false;
        target = ShadowMap::TargetFor(view.texels, shadow_.size, lights.shadow.size);
    }
    // Failed once at this size: not again every frame.
    if (shadow_.size != target) shadow_.Make(target, budget_.fitShadows);
    if (!shadow_.complete) return false;
    shadowMatrix_ = view.viewProjection;
    // The target may be larger than the part drawn: 512 texels in a target 1024 wide give 0.5. The
    // shader multiplies its map coordinates by this, so it has to agree with the viewport set
    // below, which starts at the corner.
    shadowScale_ = glm::vec2(view.texels) / glm::vec2(shadow_.size);
    // Not sampled while it is drawn into.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.framebuffer);
    glViewport(0, 0, view.texels.x, view.texels.y);
    glDepthMask(GL_TRUE);
    // The whole target, which holds little more than the fitted part: a clear
    // of the whole target is the driver's quick path, a scissored one is drawn like a quad.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on slopes, so that a surface does not
    // shade itself. The bias in the shader's Lit comes on top, so the two are best tuned together.
    glPolygonOffset(1.5f, 3.0f);
    Pass pass{shadowMatrix_, &lights, depthOnly_.program.get(), 0};
    // UseProgram sends the uniforms only when the program changes. The depth program may be the
    // current one with another camera's matrix, and forgetting it makes UseProgram send them
    // again.
    current_ = nullptr;
    // Casters that reach no such surface leave its texels as they are.
    GroupOpaque(queue.opaque(), reachKnown_ ? &reach_.casts : nullptr);
    // Only the opaque queue is grouped for this pass, so blended items cast no shadow.
    counts[static_cast<std::size_t>(DrawPass::Shadow)] += DrawBatches(pass);
    glDisable(GL_POLYGON_OFFSET_FILL);
    current_ = nullptr;
    // The camera may be drawing into a shot, the scaled scene or the window, and in that order the
    // first that applies is its target.
    glBindFramebuffer(GL_FRAMEBUFFER, shotFramebuffer_ != 0 ? shotFramebuffer_ : offscreen_ ? scene_.framebuffer : 0);
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 is where UseProgram points uShadowMap. Unit 0 is made active again afterwards, since
    // the drawing code binds pictures there.
    glBindTexture(GL_TEXTURE_2D, shadow_.depth);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void GlDevice::BeginFrame(float resolutionScale, int antiAliasing) {
    context_->DeletePending();
    const glm::ivec2 screen(Screen::width(), Screen::height());
    budget_ = RenderBudget::For(renderer_, resolutionScale);
    // The budget has the last word on the scale, so the requested value must not be used below
    // this line.
    resolutionScale = budget_.resolutionScale;
    // A window without area also goes the direct way, which keeps the division by screen.x below
    // from meeting zero.
    const bool offscreen = (resolutionScale < 1.0f || antiAliasing > 0) && screen.x > 0 && screen.y > 0;
    sceneScale_ = 1.0f;
    offscreen_ = false;
    if (!offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // Fractions are cut off, and a side never falls below one pixel: 1001 pixels at half scale
    // give 500.
    const glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(screen) * resolutionScale), glm::ivec2(1));
    const int samples = antiAliasing > 0 ? 4 : 0;
    if (!scene_.Fits(size, samples)) scene_.Make(size, samples);
    // Drawing goes straight to the window then, with sceneScale_ still 1 and offscreen_ still
    // false, so EndFrame has nothing to copy.
    if (!scene_.complete) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // Worked out from the size actually made and not from the requested scale. With 500 of 1001
    // pixels, a camera as wide as the screen gets exactly 500; a plain 0.5 would give 500.5 and
    // round to 501, one past the edge.
    sceneScale_ = static_cast<float>(size.x) / static_cast<float>(screen.x);
    offscreen_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebuffer);
}

void GlDevice::SceneTarget::Make(glm::ivec2 wanted, int wantedSamples) {
    Free();
    size = wanted;
    samples = wantedSamples;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // With samples at 0 this makes ordinary single-sampled storage, so one call serves both kinds
    // of target.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0 && complete) {
        // Multisampled pixels cannot be stretched in one blit: resolve at size first.
        glGenFramebuffers(1, &resolveFramebuffer);
        glGenRenderbuffers(1, &resolveColor);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        // Replaces the first result, so the target counts as complete only when both framebuffers
        // are.
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) Log::Warning(tag, "The scaled scene target is not complete: drawing at full size");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The window's framebuffer is left bound, so a caller that wants to draw into the new target
    // must bind it itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlDevice::SceneTarget::Free() {
    const unsigned framebuffers[] = {framebuffer, resolveFramebuffer};
    const unsigned renderbuffers[] = {color, depth, resolveColor};
    for (unsigned name : framebuffers)
        if (name) glDeleteFramebuffers(1, &name);
    for (unsigned name : renderbuffers)
        if (name) glDeleteRenderbuffers(1, &name);
    *this = SceneTarget{};
}

// Returns the number of blits for the frame's counts: one for a plain scaled scene, two when
// samples have to be resolved first.
int GlDevice::PresentScene() {
    int blits = 1;
    unsigned source = scene_.framebuffer;
    if (scene_.samples > 0) {
        ++blits;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.resolveFramebuffer);
        // Both rectangles have the same size, as GL demands when the source is multisampled. Only
        // colour is copied, since nothing later needs the scene's depth.
        glBlitFramebuffer(0, 0, scene_.size.x, scene_.size.y, 0, 0, scene_.size.x, scene_.size.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = scene_.resolveFramebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Linear filtering smooths the stretch from the scaled size to the window's.
    glBlitFramebuffer(0, 0, scene_.size.x, scene_.size.y, 0, 0, Screen::width(), Screen::height(),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return blits;
}

void GlDevice::EndFrame(DrawCounts& counts) {
    if (offscreen_) counts[static_cast<std::size_t>(DrawPass::Blit)] += PresentScene();
    // Cleared so that a shot taken after the frame goes back to the window and not to the scene
    // target.
    offscreen_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    glBindVertexArray(0);
    glUseProgram(0);
    // From here on the state is what GL starts with, so code that draws between frames need not
    // know what the cameras left behind. Blending is already off, because DrawCamera ends with it
    // disabled.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    current_ = nullptr;
}

// Draws the camera at another scale and returns its rect as RGBA rows from the top down. An empty
// result always comes with a size of zero, which is how a caller tells that no picture was made.
std::vector<std::uint8_t> GlDevice::ShootCamera(const Camera& camera, const RenderQueue& queue, const FrameLights& lights,
                                                float scale, glm::ivec2& size, DrawCounts& counts) {
    std::vector<std::uint8_t> rgba;
    const glm::ivec2 screen(Screen::width(), Screen::height());
    const glm::ivec4 pixels = PixelsOf(camera, scale);
    size = {pixels.z, pixels.w};
    int largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // The target covers the whole scaled screen although only the camera's rect is read back,
    // because DrawCamera places that rect by its position on the screen.
    const glm::ivec2 target = glm::ivec2(glm::vec2(screen) * scale);
    if (size.x <= 0 || size.y <= 0 || target.x > largest || target.y > largest) {
        Log::WarningF(tag, "A {}x{} shot does not fit a render target (at most {})", target.x, target.y, largest);
        size = {0, 0};
        return rgba;
    }
    SceneTarget shot;
    // No multisampling here: glReadPixels cannot read from a multisampled framebuffer.
    shot.Make(target, 0);
    if (shot.complete) {
        // DrawCamera takes its scale from sceneScale_, and DrawShadowMap finds its way back to the
        // shot through shotFramebuffer_. Both are put back afterwards, or the rest of the frame
        // would be drawn at the wrong scale or into a freed target.
        const float kept = sceneScale_;
        sceneScale_ = scale;
        shotFramebuffer_ = shot.framebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, shot.framebuffer);
        DrawCamera(camera, queue, lights, counts);
        shotFramebuffer_ = 0;
        sceneScale_ = kept;
        rgba.resize(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
        // Rows follow each other without padding, as the size of rgba assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(pixels.x, pixels.y, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL reads bottom up; pictures go top down.
        const std::size_t row = static_cast<std::size_t>(size.x) * 4;
        // Swaps each row of the lower half with its counterpart: with five rows, 0 and 4 then 1
        // and 3 change places, and row 2 stays.
        for (int y = 0; y < size.y / 2; ++y)
            std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row), rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                             rgba.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    }
    shot.Free();
    // Puts back the target the frame was using, so a shot may be taken between two cameras of one
    // frame.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? scene_.framebuffer : 0);
    glViewport(0, 0, screen.x, screen.y);
    glUseProgram(0);
    // The program was unbound just above, so UseProgram must not take its last one for still being
    // in use.
    current_ = nullptr;
    if (rgba.empty()) size = {0, 0};
    return rgba;
}

void GlDevice::Clear(const Camera& camera, const glm::ivec4& pixels) {
    if (camera.clearFlags == CameraClearFlags::Nothing) return;
    // Depth goes with every setting but Nothing; colour is added only for SolidColor, so otherwise
    // the picture beneath stays.
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    // A clear ignores the viewport; the scissor keeps it inside the camera's rect.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixels.x, pixels.y, pixels.z, pixels.w);
    // glClear obeys the depth mask: while it is off, the old depth would stay and hide what is
    // drawn next.
    glDepthMask(GL_TRUE);
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

void GlDevice::DrawCamera(const Camera& camera, const RenderQueue& queue, const FrameLights& lights,
                          DrawCounts& counts) {
    const glm::ivec4 pixels = PixelsOf(camera, sceneScale_);
    // A rect without area costs nothing, not even a shadow map.
    if (pixels.z <= 0 || pixels.w <= 0) return;
    // Comes before the camera's own state is set, because the shadow pass changes the framebuffer,
    // viewport, blending and depth state.
    const bool shadowed = DrawShadowMap(camera, queue, lights, counts);
    glViewport(pixels.x, pixels.y, pixels.z, pixels.w);
    Clear(camera, pixels);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    const Pass pass{camera.projectionMatrix() * camera.worldToCameraMatrix(), &lights, nullptr,
                    shadowed ? (lights.shadow.soft ? 2 : 1) : 0};
    // The matrices and shadow settings of this camera differ from those last sent, even if the
    // same program comes up first.
    current_ = nullptr;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Opaque order only helps the depth test: gather each mesh's copies into one call.
    GroupOpaque(queue.opaque(), nullptr, shadowed && reachKnown_ ? &reach_.opaqueShadowed : nullptr);
    counts[static_cast<std::size_t>(DrawPass::Opaque)] += DrawBatches(pass);
    // Blended surfaces test against the opaque depth but do not hide each other;
    // only neighbours in their back-to-front order may share a call.
    glEnable(GL_BLEND);
    // Alpha has factors of its own, so that coverage adds up: 0.5 drawn over 0.5 leaves 0.75,
    // where the colour factors would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    GroupInOrder(queue.transparent(), shadowed && reachKnown_ ? &reach_.transparentShadowed : nullptr);
    counts[static_cast<std::size_t>(DrawPass::Transparent)] += DrawBatches(pass);
    // Left on for whatever comes next, since a clear with the mask off would not touch the depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Uniform values stay with a program, so they are sent only when the program changes. Whoever
// starts a new pass or binds a program elsewhere must set current_ to null first, or the old
// values stay in force.
void GlDevice::UseProgram(const ShaderProgram& program, const Pass& pass) {
    if (current_ == &program) return;
    current_ = &program;
    const ShaderUniforms& u = program.uniforms();
    glUseProgram(program.program());
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniform1i(u.texture, 0);
    glUniform3fv(u.ambient, 1, glm::value_ptr(pass.lights->ambient));
    // The arrays are sent whole; the shaders read no entry past the light count.
    glUniform3fv(u.lightDirections, Light::maxLights, glm::value_ptr(pass.lights->directions[0]));
    glUniform3fv(u.lightColors, Light::maxLights, glm::value_ptr(pass.lights->colors[0]));
    glUniform1i(u.lightCount, pass.lights->count);
    glUniform1i(u.shadowMap, 1);
    glUniform1i(u.shadowMode, pass.shadowMode);
    glUniform1i(u.shadowLight, pass.lights->shadowLight);
    glUniform1f(u.shadowStrength, pass.lights->shadow.strength);
    // Before the first shadow map the size is zero, and the check avoids dividing by it.
    const glm::vec2 texel = shadow_.size.x > 0 && shadow_.size.y > 0 ? 1.0f / glm::vec2(shadow_.size) : glm::vec2(0.0f);
    glUniform2fv(u.shadowTexel, 1, glm::value_ptr(texel));
    glUniform2fv(u.shadowScale, 1, glm::value_ptr(shadowScale_));
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
}

namespace {

bool Drawable(const DrawItem& item) {
    // Scaled to nothing: invisible, and its normals would not invert.
    return item.mesh != nullptr && glm::determinant(glm::mat3(item.model)) != 0.0f;
}

// A negative determinant means an odd number of flipped axes: a scale of -1 on x turns the winding
// round, -1 on both x and y does not.
bool Mirrored(const DrawItem& item) { return glm::determinant(glm::mat3(item.model)) < 0.0f; }

// Compares what is fixed for a whole draw call: buffers, texture, program choice, culling and
// front face. Colour and uv transform travel with each copy, so items that differ only in those
// still share a batch.
bool SameBatch(const DrawItem& item, const DrawItem& first) {
    return item.mesh == first.mesh && item.texture == first.texture && item.lit == first.lit &&
           item.twoSided == first.twoSided && Mirrored(item) == Mirrored(first);
}

}  // namespace

// Looks through all batches for a match, so copies of a mesh come together wherever they stand in
// the queue. The batches point into items, which must stay unchanged until they are drawn. Both
// lists run parallel to items, and so are read by the item's own index, skipped items included.
void GlDevice::GroupOpaque(const std::vector<DrawItem>& items, const std::vector<char>* keep,
                           const std::vector<char>* shadowed) {
    batches_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if ((keep != nullptr && !(*keep)[i]) || !Drawable(item)) continue;
        // The front of a batch is always there: a new one gets its first item right after it is
        // inserted.
        auto found = std::find_if(batches_.begin(), batches_.end(),
                                  [&item](const Batch& batch) { return SameBatch(item, *batch.items.front()); });
        if (found == batches_.end()) found = batches_.insert(batches_.end(), Batch{});
        found->items.push_back(&item);
        // Without a list every item counts as shadowed, which is the careful answer when nothing
        // is known about where shadows fall.
        found->shadowed.push_back(shadowed == nullptr || (*shadowed)[i]);
    }
}

void GlDevice::GroupInOrder(const std::vector<DrawItem>& items, const std::vector<char>* shadowed) {
    batches_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (!Drawable(item)) continue;
        // Only the last batch is tried, so the order of the items survives: A, B, A gives three
        // batches here, where GroupOpaque would make two.
        if (batches_.empty() || !SameBatch(item, *batches_.back().items.front())) batches_.emplace_back();
        batches_.back().items.push_back(&item);
        batches_.back().shadowed.push_back(shadowed == nullptr || (*shadowed)[i]);
    }
}

// Returns the number of draw calls made. The copies of all batches go into one buffer first, and
// the second loop walks the batches in the same order to find each one's floats again.
int GlDevice::DrawBatches(const Pass& pass) {
    instanceData_.clear();
    for (const Batch& batch : batches_)
        for (const DrawItem* item : batch.items) AppendInstance(instanceData_, *item);
    if (instanceData_.empty()) return 0;
    if (instanceBuffer_ == 0) glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A fresh store each time, so the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                    instanceData_.data());
    int calls = 0;
    std::size_t offset = 0;
    for (const Batch& batch : batches_) {
        const std::size_t first = offset;
        // Moved on before any check can skip the batch, so the next one still finds its own
        // floats. After a batch of three items the next starts at float 99.
        offset += batch.items.size() * floatsPerInstance;
        const DrawItem& item = *batch.items.front();
        // May bind another vertex array and array buffer while it uploads, which is why both are
        // bound again before the instance attributes are described.
        const GpuMesh* mesh = Upload(*item.mesh);
        if (mesh == nullptr || !mesh->drawable || mesh->indexCount == 0) continue;
        // Runs of neighbours alike in their shadows, so the order of the copies stays.
        for (std::size_t start = 0, end = 0; start < batch.items.size(); start = end) {
            const bool shadowed = batch.shadowed[start] != 0;
            end = start + 1;
            // Runs matter only when the pass draws shadows; otherwise the whole batch is one call.
            // With shadow flags 1, 1, 0, 1 there are three calls, starting at copies 0, 2 and 3.
            if (pass.only == nullptr && pass.shadowMode > 0)
                while (end < batch.items.size() && (batch.shadowed[end] != 0) == shadowed) ++end;
            else end = batch.items.size();
            const ShaderProgram* program = pass.only ? pass.only : ProgramFor(pass, item, shadowed);
            if (program == nullptr) continue;
            UseProgram(*program, pass);
            if (item.twoSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            // Meshes wind clockwise from the front; a mirroring scale turns that round.
            glFrontFace(Mirrored(item) ? GL_CCW : GL_CW);
            // Has to come before TextureName, which binds to the active unit: with unit 1 active
            // it would push out the shadow map.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureName(item.texture));
            // Sampling the white texture costs a software rasteriser a fetch a pixel for nothing.
            glUniform1i(current_->uniforms().textured, item.texture != nullptr ? 1 : 0);
            // Read only by the stand-in programs, which choose by uniforms.
            if (pass.only == nullptr) glUniform1i(current_->uniforms().shadowMode, shadowed ? pass.shadowMode : 0);
            glBindVertexArray(mesh->vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            // GL 3.3 has no way to start a draw at a later instance, so the attributes are pointed
            // at the run's first copy instead. For a batch at float 99 and a run from copy 2 that
            // is 99 + 2 * 33 = 165.
            DescribeInstances(first + start * floatsPerInstance);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(end - start));
            ++calls;
        }
    }
    return calls;
}

const ShaderProgram* GlDevice::ProgramFor(const Pass& pass, const DrawItem& item, bool shadowedItem) {
    const bool shadowed = item.lit && pass.shadowMode > 0 && shadowedItem;
    // Choices that make no difference are given one fixed value, so that items share programs: an
    // unlit item has 0 lights whatever the frame holds. A shadow light of -1 matches none of the
    // lights, so no shadow code runs.
    const Shading shading{item.lit, item.texture != nullptr ? 1 : 0, item.lit ? pass.lights->count : 0,
                          shadowed ? pass.lights->shadowLight : -1, shadowed && pass.shadowMode == 2};
    // Made the first time it is drawn; the uniforms' programs stand in if it does not build.
    auto [at, fresh] = programs_.try_emplace(shading.Key());
    // A failed build leaves a null entry under its key, so it is not tried again on every draw.
    if (fresh) at->second = Build(shading);
    if (at->second) return at->second.get();
    return item.lit ? LitFor(pass) : General(unlit_, false, false);
}

const ShaderProgram* GlDevice::LitFor(const Pass& pass) {
    // Fetched even when soft shadows are wanted, so that it is ready as the way out below.
    const ShaderProgram* hard = General(lit_, true, false);
    if (pass.shadowMode != 2) return hard;
    // Hard shadows stand in if the soft program does not build.
    const ShaderProgram* soft = General(litSoft_, true, true);
    return soft ? soft : hard;
}

// Builds at most once for each fallback: failed remembers an attempt that gave nothing, and from
// then on the result is null without compiling again.
const ShaderProgram* GlDevice::General(Fallback& fallback, bool lit, bool soft) {
    if (!fallback.program && !fallback.failed) {
        fallback.program = BuildGeneral(lit, soft);
        fallback.failed = fallback.program == nullptr;
    }
    return fallback.program.get();
}

// Uses the same vertex shader as the visible passes, with the light's matrix in uViewProjection,
// so the positions in the map come from the same sums. Null makes DrawShadowMap give up.
const ShaderProgram* GlDevice::DepthOnly() {
    if (!depthOnly_.program && !depthOnly_.failed) {
        depthOnly_.program = ShaderProgram::Build("depth", vertexSource, depthSource);
        depthOnly_.failed = depthOnly_.program == nullptr;
    }
    return depthOnly_.program.get();
}

const GpuMesh* GlDevice::Upload(const Mesh& mesh) {
    std::unique_ptr<GpuMesh>& gpu = mesh.gpu_;
    // GL names mean nothing in another context, so a copy made for a different one is replaced by
    // new objects here.
    if (!gpu || gpu->context != context_) {
        gpu = std::make_unique<GpuMesh>();
        gpu->context = context_;
        glGenVertexArrays(1, &gpu->vertexArray);
        glGenBuffers(1, &gpu->vertexBuffer);
        glGenBuffers(1, &gpu->indexBuffer);
        // Vertex array and vertex buffer must both be bound before DescribeVertices, which ties
        // the one to the other. The buffer is still empty then; Fill supplies the data.
        glBindVertexArray(gpu->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, gpu->vertexBuffer);
        DescribeVertices();
    }
    if (gpu->version != mesh.version()) Fill(*gpu, mesh);
    return gpu.get();
}

// Leaves the texture bound to the active unit, and both the upload and ApplySampling depend on
// that binding. Null stands for the white texture, which leaves the item's colour as it is.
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
        // Rows of pixels follow each other without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width(), source.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     source.pixels().data());
    }
    // Kept apart from the version, so a change of filter or wrap does not send the pixels again.
    if (gpu->sampling != SamplingOf(source)) {
        gpu->sampling = SamplingOf(source);
        ApplySampling(source);
    }
    return gpu->name;
}

}  // namespace engine
