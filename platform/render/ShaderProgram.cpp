/*
 * Compiles a vertex and a fragment shader, links them and looks up the renderer's uniform
 * locations once. Build drives the steps, with 0 as the failure value passed from Compile and
 * Link; a failing step logs GL's message and deletes its own object. Only a linked program reaches
 * the constructor.
 */
#include "platform/render/ShaderProgram.h"

#include "platform/engine/Log.h"
#include "platform/render/GlFunctions.h"

#include <string>

namespace engine {
namespace {

constexpr std::string_view tag = "Render";

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero and is 0 when there is no log; one character at
    // least keeps the buffer valid.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
    // Going through c_str cuts the string at the terminator, so no zero bytes end up in the logged
    // message.
    return log.c_str();
}

GLuint Compile(std::string_view name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    // The null length array tells GL that the source is zero-terminated.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // GL never hands out 0 as a shader name, which lets Build test the result as a plain
    // condition.
    if (ok == GL_TRUE) return shader;
    Log::ErrorF(tag, "The {} shader '{}' does not compile: {}", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                name, InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
}

GLuint Link(std::string_view name, GLuint vertex, GLuint fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    Log::ErrorF(tag, "The shader '{}' does not link: {}", name, InfoLog(program, true));
    // This also detaches the two stages, so the deletes in Build really free them.
    glDeleteProgram(program);
    return 0;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(std::string_view name, const char* vertexSource,
                                                    const char* fragmentSource) {
    const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    // A failed vertex stage skips the fragment stage and the link, so one Build logs only the
    // first error.
    const GLuint fragment = vertex ? Compile(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    const GLuint program = vertex && fragment ? Link(name, vertex, fragment) : 0;
    // Linked programs keep what they need; the stages can go.
    if (vertex) glDeleteShader(vertex);
    // Runs whether or not the link worked, including when only the vertex stage compiled, so no
    // exit below leaks a stage.
    if (fragment) glDeleteShader(fragment);
    if (!program) return nullptr;
    return std::make_unique<ShaderProgram>(program);
}

ShaderProgram::ShaderProgram(unsigned program) : program_(program) {
    // Locations stay fixed once a program is linked, so one lookup is enough. A uniform the
    // program lacks, or that the linker dropped as unused, gives -1, and GL silently ignores
    // values set there. The strings must match the names in the shader sources exactly, as a
    // misspelt one raises no error.
    const auto find = [program](const char* uniform) { return glGetUniformLocation(program, uniform); };
    uniforms_.model = find("uModel");
    uniforms_.viewProjection = find("uViewProjection");
    uniforms_.normalMatrix = find("uNormalMatrix");
    uniforms_.color = find("uColor");
    uniforms_.uvTransform = find("uUvTransform");
    uniforms_.texture = find("uTexture");
    uniforms_.ambient = find("uAmbient");
    uniforms_.lightDirections = find("uLightDirections");
    uniforms_.lightColors = find("uLightColors");
    uniforms_.lightCount = find("uLightCount");
    uniforms_.shadowMap = find("uShadowMap");
    uniforms_.shadowMatrix = find("uShadowMatrix");
    uniforms_.shadowMode = find("uShadowMode");
    uniforms_.shadowStrength = find("uShadowStrength");
    uniforms_.shadowLight = find("uShadowLight");
    uniforms_.shadowTexel = find("uShadowTexel");
    uniforms_.shadowScale = find("uShadowScale");
    uniforms_.textured = find("uTextured");
}

}  // namespace engine
