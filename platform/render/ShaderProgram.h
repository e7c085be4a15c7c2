#pragma once
// A linked GL program and the locations of the uniforms the renderer sets.
// Needs its context current to build; it never frees its name itself, since
// the context may be gone by then.
#include <memory>
#include <string_view>

namespace engine {

struct ShaderUniforms {
    int model = -1;
    int viewProjection = -1;
    int normalMatrix = -1;
    int color = -1;
    int uvTransform = -1;
    int texture = -1;
    int ambient = -1;
    int lightDirections = -1;
    int lightColors = -1;
    int lightCount = -1;
    int shadowMap = -1;
    int shadowMatrix = -1;
    int shadowMode = -1;
    int shadowStrength = -1;
    int shadowLight = -1;
    int shadowTexel = -1;
    int shadowScale = -1;
    int textured = -1;
};

class ShaderProgram {
public:
    // Null, with the compiler's or linker's log, when it does not build.
    static std::unique_ptr<ShaderProgram> Build(std::string_view name, const char* vertexSource,
                                                const char* fragmentSource);

    explicit ShaderProgram(unsigned program);
    unsigned program() const { return program_; }
    const ShaderUniforms& uniforms() const { return uniforms_; }

private:
    unsigned program_;
    ShaderUniforms uniforms_;
};

}  // namespace engine
