#pragma once
// The controls of the developer screens, in the theme: labels are the
// developer's own and never translated.
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {
class Button;
class Dropdown;
class InputField;
class RectTransform;
class Toggle;
}  // namespace engine

class DevControls {
public:
    // For a row or a column: each asks for a button's height.
    static engine::Button* Button(engine::RectTransform& row, const char* name, const char* text, glm::vec4 color);
    // A box that shows a check while on, its label beside it.
    static engine::Toggle* Toggle(engine::RectTransform& row, const char* name, const char* text);
    // A one-line field; the hint shows while it is empty.
    static engine::InputField* Field(engine::RectTransform& row, const char* name, const char* hint);
    // A choice of options; the list opens under it.
    static engine::Dropdown* Choice(engine::RectTransform& row, const char* name, std::vector<std::string> options);
};
