/*
 * Builds interface objects from style records: a rectangle is made and placed, then components are
 * added to its object and filled from the style. Node makes the children and places them through
 * Put, which turns an anchor into anchor points by table. The buttons and bars are put together
 * from those same small calls. Nothing is kept between calls. Apart from Ask, the calls add their
 * components without looking for an existing one, so they set up a fresh rectangle rather than
 * restyle one.
 */
#include "platform/ui/UiBuilder.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// Fractions of the parent from its bottom left for min and max, and of the rectangle itself for
// the pivot. Min and max differ only on an axis that stretches.
struct AnchorPoints {
    glm::vec2 min;
    glm::vec2 max;
    glm::vec2 pivot;
};

// In the order of Anchor.
constexpr std::array<AnchorPoints, 15> Anchors{{
    {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}},
    {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}},
    {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
    {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}},
    {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}},
    {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
    {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}},
    {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}},
    {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}},
    {{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}},
    {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}},
    {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}},
    {{1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}},
    {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}},
}};
// Stretch is the last enumerator, so 14 + 1 gives 15 rows. An anchor added before it without a row
// stops the build here instead of letting Put index past the table; the order of the rows is not
// checked.
static_assert(Anchors.size() == static_cast<std::size_t>(Anchor::Stretch) + 1);

// The style speaks of along and across, the groups of width and height. For a column the default
// expandAcross widens the children; for a row it makes them taller.
template <class Group>
Group* Stack(RectTransform& rect, const StackStyle& style, bool vertical) {
    auto* group = rect.gameObject().AddComponent<Group>();
    group->padding = style.padding;
    group->spacing = style.spacing;
    group->childAlignment = style.alignment;
    group->childForceExpandWidth = vertical ? style.expandAcross : style.expandAlong;
    group->childForceExpandHeight = vertical ? style.expandAlong : style.expandAcross;
    return group;
}

}  // namespace

RectTransform* UiBuilder::Node(RectTransform& parent, std::string_view name, const Place& place) {
    // Made as RectTransform::Create makes it, but placed once: Put places it
    // after setting its fields, and nothing reads it in between.
    GameObject* object = GameObject::Create(std::string(name), &parent.transform());
    object->SetLayer(parent.gameObject().layer());
    RectTransform* rect = object->AddComponent<RectTransform>();
    Put(*rect, place);
    return rect;
}

void UiBuilder::Put(RectTransform& rect, const Place& place) {
    const AnchorPoints& points = Anchors[static_cast<std::size_t>(place.anchor)];
    rect.SetAnchorMin(points.min);
    rect.SetAnchorMax(points.max);
    rect.SetPivot(points.pivot);
    // Above zero only on a stretched axis. StretchTop with inset {20, 0} and size {0, 100} gives a
    // size delta of {-40, 100}: the parent's width less 20 a side, 100 high. The size on a
    // stretched axis and the inset on a fixed one are ignored.
    const glm::vec2 stretched = points.max - points.min;
    // A stretched axis takes its size from the parent less the insets.
    rect.SetSizeDelta({stretched.x > 0.0f ? -2.0f * place.inset.x : place.size.x,
                       stretched.y > 0.0f ? -2.0f * place.inset.y : place.size.y});
    // The pivot is in the middle of a stretched axis, so a zero offset leaves the inset even on
    // both sides.
    rect.SetAnchoredPosition(place.offset);
}

VerticalLayoutGroup* UiBuilder::Column(RectTransform& rect, const StackStyle& style) {
    return Stack<VerticalLayoutGroup>(rect, style, true);
}

HorizontalLayoutGroup* UiBuilder::Row(RectTransform& rect, const StackStyle& style) {
    return Stack<HorizontalLayoutGroup>(rect, style, false);
}

// May be called again on the same rectangle: the element is reused and all four values are
// overwritten, so leaving out the flexible share sets it back to FromContent.
LayoutElement* UiBuilder::Ask(RectTransform& rect, glm::vec2 preferred, glm::vec2 flexible) {
    auto* element = rect.gameObject().GetComponent<LayoutElement>();
    if (element == nullptr) element = rect.gameObject().AddComponent<LayoutElement>();
    element->preferredWidth = preferred.x;
    element->preferredHeight = preferred.y;
    element->flexibleWidth = flexible.x;
    element->flexibleHeight = flexible.y;
    return element;
}

RectTransform* UiBuilder::Item(RectTransform& stack, std::string_view name, glm::vec2 preferred, glm::vec2 flexible) {
    RectTransform* rect = Node(stack, name);
    Ask(*rect, preferred, flexible);
    return rect;
}

ContentSizeFitter* UiBuilder::FitHeight(RectTransform& rect, bool width) {
    auto* fitter = rect.gameObject().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    if (width) fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    return fitter;
}

Text* UiBuilder::Label(RectTransform& rect, const TextStyle& style, std::string text) {
    auto* label = rect.gameObject().AddComponent<Text>();
    label->fontSize = style.size;
    label->color = style.color;
    label->alignment = style.alignment;
    label->minFontSize = style.minSize;
    label->text = std::move(text);
    return label;
}

Image* UiBuilder::Panel(RectTransform& rect, const PanelStyle& style) {
    auto* image = rect.gameObject().AddComponent<Image>();
    image->sprite = style.sprite;
    // Borders are read through the sprite, so the null test comes first. Without borders the image
    // keeps the type it was made with.
    if (style.sprite && style.sprite->border != glm::vec4(0.0f)) image->type = Image::Type::Sliced;
    image->color = style.color;
    image->raycastTarget = style.raycast;
    return image;
}

Image* UiBuilder::Icon(RectTransform& rect, const IconStyle& style) {
    auto* image = rect.gameObject().AddComponent<Image>();
    image->sprite = style.sprite;
    image->color = style.color;
    image->preserveAspect = true;
    // A press passes through the picture to what lies behind it, such as the panel of an
    // IconButton.
    image->raycastTarget = false;
    return image;
}

// The track is on the rectangle itself and the fill on a child, which is drawn after it. The
// style's sprite is not used. The fill is returned, so the caller shows a value through its
// fillAmount.
Image* UiBuilder::Meter(RectTransform& rect, const BarStyle& style) {
    Panel(rect, {nullptr, style.back, false});
    Image* fill = Panel(*Node(rect, "Fill"), {nullptr, style.fill, false});
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    return fill;
}

Slider* UiBuilder::Bar(RectTransform& rect, const BarStyle& style) {
    Panel(rect, {style.sprite, style.back, false});
    RectTransform* fill = Node(rect, "Fill");
    Panel(*fill, {style.sprite, style.fill, false});
    auto* bar = rect.gameObject().AddComponent<Slider>();
    bar->fillRect = fill;
    bar->interactable = false;
    // Shown as drawn: a bar that takes no presses is not greyed out.
    bar->disabledColor = glm::vec4(1.0f);
    bar->SetValueWithoutNotify(0.0f);
    return bar;
}

UiBuilder::LabelledButton UiBuilder::TextButton(RectTransform& parent, std::string_view name, const ButtonStyle& style,
                                                std::string text) {
    RectTransform* rect = Node(parent, name);
    // No width of its own but one share of the spare width; the style's height with no flexible
    // share asked for.
    Ask(*rect, {-1.0f, style.height}, {1.0f, -1.0f});
    auto* button = rect->gameObject().AddComponent<Button>();
    PanelStyle back = style.back;
    // Forced on in a copy, whatever the style says: a press goes from the graphic it hits up to
    // the nearest handler, so the panel has to be hit for its button to be found.
    back.raycast = true;
    button->targetGraphic = Panel(*rect, back);
    Text* label = Label(*Node(*rect, "Label"), style.label, std::move(text));
    return {button, label};
}

Button* UiBuilder::IconButton(RectTransform& parent, std::string_view name, const Place& place,
                              const IconButtonStyle& style) {
    RectTransform* rect = Node(parent, name, place);
    auto* button = rect->gameObject().AddComponent<Button>();
    PanelStyle back = style.back;
    back.raycast = true;
    button->targetGraphic = Panel(*rect, back);
    // A scale of 0.6 gives an inset of 0.2 and anchors from 0.2 to 0.8, the middle 0.6 each way.
    // Node left the size delta at zero, so the anchors alone set the size.
    const float inset = (1.0f - style.iconScale) * 0.5f;
    RectTransform* glyph = Node(*rect, "Icon");
    glyph->SetAnchorMin(glm::vec2(inset));
    glyph->SetAnchorMax(glm::vec2(1.0f - inset));
    Icon(*glyph, style.icon);
    return button;
}

}  // namespace engine
