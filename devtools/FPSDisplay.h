#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

namespace engine {
class Text;
}
class FPSCounter;

// Shows the counter of its object in four labels, "00" to "99", each
// coloured by the first band its value reaches.
class FPSDisplay : public engine::Component {
public:
    struct FPSColor {
        glm::vec4 color{1.0f};
        int minimumFPS = 0;
    };

    bool updateColor = true;
    engine::Handle<engine::Text> highestFPSLabel, averageFPSLabel, lowestFPSLabel, currentFPSLabel;
    // Highest band first.
    std::vector<FPSColor> coloring;
    engine::Handle<FPSCounter> fpsCounter;

    static const std::array<std::string, 100> stringsFrom00To99;

    // The label text of a value.
    static const std::string& Text(int fps);
    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    void Show(engine::Text* label, int fps) const;
};
