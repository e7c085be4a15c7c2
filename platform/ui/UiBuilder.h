#pragma once
// The vocabulary screens are built with: rectangles placed by named
// anchors, rows and columns over the layout groups, and labels, icons,
// panels, buttons and bars that take a style. Every call returns what it
// made, never null.
#include "platform/ui/UiStyle.h"

#include <string>
#include <string_view>

namespace engine {

class Button;
class Image;
class RectTransform;
class Slider;

class UiBuilder {
public:
    // A rectangle under parent; by default it covers the whole parent.
    static RectTransform* Node(RectTransform& parent, std::string_view name, const Place& place = {});
    // Moves a rectangle to a place.
    static void Put(RectTransform& rect, const Place& place);

    // The rectangle lays its children out top down / left to right.
    static VerticalLayoutGroup* Column(RectTransform& rect, const StackStyle& style);
    static HorizontalLayoutGroup* Row(RectTransform& rect, const StackStyle& style);
    // What the rectangle asks of the row or column it is in; FromContent
    // leaves a size to its content, a flexible share of 0 takes no spare room.
    static LayoutElement* Ask(RectTransform& rect, glm::vec2 preferred, glm::vec2 flexible = glm::vec2(FromContent));
    // A child of a row or a column that asks for that.
    static RectTransform* Item(RectTransform& stack, std::string_view name, glm::vec2 preferred,
                               glm::vec2 flexible = glm::vec2(FromContent));
    // The rectangle's height (and width) follow what its content asks for.
    static ContentSizeFitter* FitHeight(RectTransform& rect, bool width = false);

    static Text* Label(RectTransform& rect, const TextStyle& style, std::string text = {});
    static Image* Panel(RectTransform& rect, const PanelStyle& style);
    static Image* Icon(RectTransform& rect, const IconStyle& style);
    // A horizontal fill of a plain rectangle, empty at first.
    static Image* Meter(RectTransform& rect, const BarStyle& style);
    static Slider* Bar(RectTransform& rect, const BarStyle& style);

    struct LabelledButton {
        Button* button = nullptr;
        Text* label = nullptr;
    };
    // For a row or a column: a child that asks for the style's height.
    static LabelledButton TextButton(RectTransform& parent, std::string_view name, const ButtonStyle& style,
                                     std::string text = {});
    static Button* IconButton(RectTransform& parent, std::string_view name, const Place& place,
                              const IconButtonStyle& style);
};

}  // namespace engine
