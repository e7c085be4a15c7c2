#pragma once
// Shared pieces of the render tests: a fixture that resets every static
// around each test, a log capture, and vector comparisons.
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Screen.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rendertest {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StaticReset::ResetAll();
        engine::Screen::SetSize(1080, 1920);
    }
    void TearDown() override { engine::StaticReset::ResetAll(); }
};

// Keeps warning and error lines while alive, and keeps them off the console.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    std::uint64_t sink_ = 0;
};

inline engine::GameObject* Spawn(const char* name, const glm::vec3& position = glm::vec3(0.0f)) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPosition(position);
    return object;
}

inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace rendertest
