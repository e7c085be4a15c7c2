/*
 * Flattens the active interface tree into element records and turns those into text. Walk does the
 * gathering both for the whole screen and for a search by name, and asks UiSystem::Raycast whether
 * a tap would arrive. Watch adds a render-stage system that gathers the tree every frame and logs
 * it when its signature differs from the last one logged. The state for that is one function
 * static, which a static reset puts back.
 */
#include "platform/ui/UiDump.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiSystem.h"

#include <fmt/format.h>
#include <glm/common.hpp>

#include <algorithm>

namespace engine {
namespace {

struct WatchState {
    // 0 until a system has been added.
    std::uint64_t systemId = 0;
    // The signature last logged, not the lines themselves.
    std::string shown;
    bool resetRegistered = false;
};

WatchState& Watched() {
    static WatchState state;
    return state;
}

// The upright box around the corners, so a rotated rectangle gives the box that encloses it. Lo
// and hi start the wrong way round so that the first corner replaces both.
glm::vec4 ScreenRect(const RectTransform& rt) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& corner : rt.GetWorldCorners()) {
        lo = glm::min(lo, glm::vec2(corner));
        hi = glm::max(hi, glm::vec2(corner));
    }
    return {lo, hi - lo};
}

// Null as well for a handler that is inactive or takes neither presses nor drags. One that takes
// only drags counts.
const UiPointerHandler* HandlerOf(const Component& c) {
    const auto* handler = dynamic_cast<const UiPointerHandler*>(&c);
    if (handler == nullptr || !c.isActiveAndEnabled()) return nullptr;
    return handler->TakesPointer() || handler->TakesDrag() ? handler : nullptr;
}

bool IsControl(const GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i)
        if (HandlerOf(*object.GetComponentAt(i))) return true;
    return false;
}

// Every selectable on it takes input (others have no such switch).
bool AnswersInput(const GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const auto* selectable = dynamic_cast<const Selectable*>(object.GetComponentAt(i));
        if (selectable && selectable->isActiveAndEnabled() && !selectable->IsInteractable()) return false;
    }
    return true;
}

// The press at the point lands on this object: the first control up from
// the graphic hit there is this one, as the interface routes a real press.
bool Reaches(const GameObject& object, glm::vec2 point) {
    // The hit may be a child, such as a button's label, hence the walk up. It ends at the first
    // control, so a button inside another control answers for itself, and a popup over the point
    // makes the answer false.
    const Graphic* hit = UiSystem::Raycast(point);
    for (const Transform* t = hit ? &hit->transform() : nullptr; t != nullptr; t = t->parent())
        if (IsControl(t->gameObject())) return &t->gameObject() == &object;
    return false;
}

// Nested groups multiply: 0.5 inside 0.5 gives 0.25. A disabled group changes nothing.
float GroupAlpha(const GameObject& object, float alpha) {
    const auto* group = object.GetComponent<CanvasGroup>();
    return group && group->enabled() ? alpha * std::clamp(group->alpha, 0.0f, 1.0f) : alpha;
}

std::string ShownText(const GameObject& object) {
    const auto* text = object.GetComponent<Text>();
    return text && text->enabled() ? text->plainText() : std::string();
}

// With a name, only elements of that name are kept and hit-tested.
void Walk(const Transform& t, int depth, float alpha, std::string_view only, std::vector<UiElement>& out) {
    const GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;
    alpha = GroupAlpha(object, alpha);
    // A group can only lower the alpha, so nothing further down could show again and the whole
    // subtree is skipped.
    if (alpha <= 0.0f) return;
    // The name decides only what is recorded; the children of other objects are still walked.
    if (only.empty() || object.name() == only) {
        UiElement element;
        element.name = object.name();
        element.depth = depth;
        element.alpha = alpha;
        const RectTransform* rt = RectTransform::Of(&object);
        if (rt) element.rect = ScreenRect(*rt);
        element.text = ShownText(object);
        element.control = IsControl(object);
        // The hit test comes last because it walks every root canvas again. Without a
        // RectTransform there is no centre to test.
        element.interactable = element.control && rt && AnswersInput(object) && Reaches(object, element.centre());
        out.push_back(std::move(element));
    }
    for (const Transform* child : t.children())
        if (child) Walk(*child, depth + 1, alpha, only, out);
}

std::vector<UiElement> Gather(std::string_view only) {
    std::vector<UiElement> out;
    for (const Canvas* canvas : Canvas::RootCanvases()) Walk(canvas->transform(), 0, 1.0f, only, out);
    return out;
}

// Cut at a character boundary, one line, quotes kept apart.
std::string Quoted(std::string_view text) {
    std::string_view cut = text.substr(0, UiDump::maxTextBytes);
    // A byte of the form 10xxxxxx continues a UTF-8 character, so while the first byte left out is
    // one, the cut is inside a character. With a two-byte character at bytes 79 and 80, the cut
    // moves from 80 bytes to 79 and drops it whole.
    while (cut.size() < text.size() && !cut.empty() && (static_cast<unsigned char>(text[cut.size()]) & 0xC0) == 0x80)
        cut.remove_suffix(1);
    std::string out;
    out.reserve(cut.size() + 8);
    out.push_back('"');
    for (const char c : cut) {
        if (c == '\n') {
            out.push_back('\\');
            out.push_back('n');
            continue;
        }
        if (c == '"' || c == '\\') out.push_back('\\');
        // Compared as unsigned, since where char is signed the bytes of multi-byte characters are
        // negative and would turn into spaces.
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    if (cut.size() < text.size()) out.append(3, '.');
    out.push_back('"');
    return out;
}

void LogIfChanged() {
    const std::vector<UiElement> elements = UiDump::Collect();
    std::string shown = UiDump::Signature(elements);
    WatchState& state = Watched();
    // An empty screen has an empty signature, so nothing is logged until a first element shows.
    if (shown == state.shown) return;
    state.shown = std::move(shown);
    Log::InfoF("UiDump", "frame {}: the screen shows {} elements", Time::frameCount(), elements.size());
    for (const std::string& line : UiDump::Describe(elements)) Log::Info("UiDump", line);
}

}  // namespace

std::vector<UiElement> UiDump::Collect() { return Gather({}); }

std::optional<UiElement> UiDump::FindInteractable(std::string_view name) {
    // Gather takes an empty name as no filter, which would find any control at all.
    if (name.empty()) return std::nullopt;
    const std::vector<UiElement> named = Gather(name);
    // Drawn last is on top.
    const auto found = std::find_if(named.rbegin(), named.rend(), [](const UiElement& e) { return e.interactable; });
    if (found == named.rend()) return std::nullopt;
    return *found;
}

std::vector<std::string> UiDump::Describe(const std::vector<UiElement>& elements) {
    std::vector<std::string> lines;
    lines.reserve(elements.size());
    for (const UiElement& e : elements) {
        // The empty string padded to twice the depth makes the indent: four spaces at depth 2.
        std::string line = fmt::format("{:{}}{} [{:.0f},{:.0f} {:.0f}x{:.0f}]", "", e.depth * 2,
                                       e.name.empty() ? "(unnamed)" : e.name, e.rect.x, e.rect.y, e.rect.z, e.rect.w);
        if (!e.text.empty()) {
            line.push_back(' ');
            line.append(Quoted(e.text));
        }
        if (e.control) line.append(e.interactable ? " tap" : " off");
        lines.push_back(std::move(line));
    }
    return lines;
}

// One line an element, such as "1/Pause tap". A popup that covers a button turns its "tap" into
// "off", which counts as a new screen.
std::string UiDump::Signature(const std::vector<UiElement>& elements) {
    std::string out;
    for (const UiElement& e : elements)
        out += fmt::format("{}/{}{}\n", e.depth, e.name, e.control ? (e.interactable ? " tap" : " off") : "");
    return out;
}

void UiDump::Watch() {
    WatchState& state = Watched();
    // After the interface's own render pass, which lays it out.
    UiSystem::Install();
    Application& app = Application::Instance();
    // The application is asked too, as an id may outlast its system. Calling Watch again while the
    // system is there adds no second one.
    if (!state.systemId || !app.HasSystem(state.systemId)) {
        // Forgets the last signature, so the new system logs the screen even if it looks as
        // before.
        state.shown.clear();
        state.systemId = app.AddSystem(FrameStage::Render, LogIfChanged);
    }
    if (!state.resetRegistered) {
        state.resetRegistered = true;
        // The flag stays true, so a later Watch does not register this again, while the id of 0
        // makes it add the system anew.
        StaticReset::Register([] { Watched() = WatchState{0, {}, true}; });
    }
}

}  // namespace engine
