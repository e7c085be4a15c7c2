#include "platform/ui/UiSystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/UiAtlas.h"
#include "platform/render/UiBatch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvents.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

float UiSystem::dragThreshold = 10.0f;
glm::vec4 UiSystem::focusRingColor{1.0f, 0.84f, 0.3f, 1.0f};
bool UiSystem::layoutPending = false;

namespace {

struct BackHandler {
    Handle<const Component> owner;
    std::function<bool()> handler;
};

struct Capture {
    std::string path;
    std::function<void(bool)> onDone;
};

struct PointerState {
    bool pressed = false;
    bool dragging = false;
    int fingerId = 0;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    Handle<Component> pressHandler;
    Handle<Component> dragHandler;
    Handle<GameObject> pressObject;
};

struct SystemState {
    std::uint64_t renderId = 0;
    std::uint64_t inputId = 0;
    bool resetRegistered = false;
    UiDrawList list;
    UiMesh mesh;
    std::vector<BackHandler> backHandlers;
    std::vector<Capture> captures;
    PointerState pointer;
    int drawCalls = 0;
    // Headless frames lay out but leave the list to whoever reads it.
    bool listStale = false;
    // The root canvases of the frame's layout, kept for their room.
    std::vector<Canvas*> roots;
    Handle<Selectable> focused;
    bool keyWalking = true;
};

SystemState& State() {
    static SystemState state;
    return state;
}

// Screen-space bounds of a rectangle, for clipping.
glm::vec4 ScreenBounds(const RectTransform& rt) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& c : rt.GetWorldCorners()) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return {lo, hi - lo};
}

glm::vec4 Intersect(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec2 lo = glm::max(glm::vec2(a), glm::vec2(b));
    const glm::vec2 hi = glm::min(glm::vec2(a) + glm::vec2(a.z, a.w), glm::vec2(b) + glm::vec2(b.z, b.w));
    return {lo, glm::max(hi - lo, glm::vec2(0.0f))};
}

bool InClip(const std::optional<glm::vec4>& clip, glm::vec2 p) {
    return !clip || (p.x >= clip->x && p.y >= clip->y && p.x <= clip->x + clip->z && p.y <= clip->y + clip->w);
}

// What a class of component is to drawing and presses, asked once per
// class: every component of every drawn object is asked each walk, and most
// are none of these, which a dynamic_cast finds out slowly.
struct DrawKind {
    bool graphic = false;
    bool group = false;
    bool mask = false;
    bool effect = false;
    bool handler = false;
};

const DrawKind& KindOf(const Component& c) {
    static std::unordered_map<const std::type_info*, DrawKind> kinds;
    const auto [it, added] = kinds.try_emplace(&typeid(c));
    if (added) {
        it->second = {dynamic_cast<const Graphic*>(&c) != nullptr, dynamic_cast<const CanvasGroup*>(&c) != nullptr,
                      dynamic_cast<const Mask*>(&c) != nullptr, dynamic_cast<const BaseMeshEffect*>(&c) != nullptr,
                      dynamic_cast<const UiPointerHandler*>(&c) != nullptr};
    }
    return it->second;
}

// Walks an interface tree in drawing order.
template <class Visit>
void Walk(const Transform& t, float alpha, bool blocks, std::optional<glm::vec4> clip, const Visit& visit) {
    const GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;
    // One pass over the components: group, mask and graphics.
    const CanvasGroup* group = nullptr;
    const Mask* mask = nullptr;
    Graphic* graphics[4];
    int graphicCount = 0;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        if (!c->enabled()) continue;
        const DrawKind& kind = KindOf(*c);
        if (kind.graphic) {
            if (graphicCount < 4) graphics[graphicCount++] = static_cast<Graphic*>(c);
        } else if (kind.group) {
            if (group == nullptr) group = static_cast<const CanvasGroup*>(c);
        } else if (kind.mask) {
            if (mask == nullptr) mask = static_cast<const Mask*>(c);
        }
    }
    if (group) {
        alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        blocks = blocks && group->blocksRaycasts;
    }
    std::optional<glm::vec4> childClip = clip;
    bool drawSelf = true;
    if (mask) {
        if (const RectTransform* rt = RectTransform::Of(&object)) {
            const glm::vec4 bounds = ScreenBounds(*rt);
            childClip = clip ? Intersect(*clip, bounds) : bounds;
        }
        drawSelf = mask->showMaskGraphic;
    }
    for (int i = 0; i < graphicCount; ++i) visit(*graphics[i], alpha, blocks, clip, drawSelf);
    for (const Transform* child : t.children()) Walk(*child, alpha, blocks, childClip, visit);
}

UiPointerHandler* AsHandler(Component* c) { return KindOf(*c).handler ? dynamic_cast<UiPointerHandler*>(c) : nullptr; }

// The nearest enabled component up from the object that takes the event.
Component* FindHandler(GameObject* object, bool drag) {
    for (Transform* t = object ? &object->transform() : nullptr; t != nullptr; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.GetComponentAt(i);
            UiPointerHandler* h = AsHandler(c);
            if (h == nullptr || !c->isActiveAndEnabled()) continue;
            if (drag ? h->TakesDrag() : h->TakesPointer()) return c;
        }
    }
    return nullptr;
}

PointerEventData MakeData(PointerState& p, glm::vec2 position) {
    PointerEventData data;
    data.pointerId = p.fingerId;
    data.position = position;
    data.pressPosition = p.pressPosition;
    data.delta = position - p.lastPosition;
    data.dragging = p.dragging;
    data.pointerPress = p.pressObject.Get();
    p.lastPosition = position;
    return data;
}

template <class F>
void Send(const Handle<Component>& target, F&& f) {
    Component* c = target.Get();
    if (c == nullptr || !c->isActiveAndEnabled()) return;
    if (UiPointerHandler* h = AsHandler(c)) f(*h);
}

void Press(PointerState& p, const Touch& touch) {
    Graphic* hit = UiSystem::Raycast(touch.position);
    if (hit == nullptr) return;
    p.pressed = true;
    p.dragging = false;
    p.fingerId = touch.fingerId;
    p.pressPosition = p.lastPosition = touch.position;
    p.pressObject = &hit->gameObject();
    p.pressHandler = FindHandler(&hit->gameObject(), false);
    p.dragHandler = FindHandler(&hit->gameObject(), true);
    const PointerEventData data = MakeData(p, touch.position);
    Send(p.pressHandler, [&](UiPointerHandler& h) { h.OnPointerDown(data); });
}

void Follow(PointerState& p, const Touch& touch) {
    const bool moved = touch.position != p.lastPosition;
    const bool starts = !p.dragging && p.dragHandler && glm::length(touch.position - p.pressPosition) >= UiSystem::dragThreshold;
    if (starts) p.dragging = true;
    const PointerEventData data = MakeData(p, touch.position);
    if (starts) Send(p.dragHandler, [&](UiPointerHandler& h) { h.OnBeginDrag(data); });
    if (p.dragging && moved) Send(p.dragHandler, [&](UiPointerHandler& h) { h.OnDrag(data); });
}

void Release(PointerState& p, glm::vec2 position) {
    const PointerEventData data = MakeData(p, position);
    const bool wasDragging = p.dragging;
    const Handle<Component> press = p.pressHandler;
    const Handle<Component> drag = p.dragHandler;
    p = PointerState{};
    Send(press, [&](UiPointerHandler& h) { h.OnPointerUp(data); });
    if (wasDragging) Send(drag, [&](UiPointerHandler& h) { h.OnEndDrag(data); });
    else Send(press, [&](UiPointerHandler& h) { h.OnPointerClick(data); });
}

void ProcessPointer() {
    PointerState& p = State().pointer;
    const std::vector<Touch>& touches = Input::touches();
    if (p.pressed) {
        const auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
        if (it == touches.end()) {
            Release(p, p.lastPosition);
        } else if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
            Release(p, it->position);
            return;
        } else if (it->phase != TouchPhase::Began) {
            Follow(p, *it);
            return;
        } else {
            Release(p, p.lastPosition);
        }
    }
    for (const Touch& touch : touches) {
        if (touch.phase != TouchPhase::Began) continue;
        Press(p, touch);
        break;
    }
}

// Handlers of owners that are gone: dropped only when the list is used or
// grows, not on every frame.
void DropEndedHandlers(std::vector<BackHandler>& handlers) {
    std::erase_if(handlers, [](const BackHandler& h) { return !h.owner; });
}

void ProcessBackKey() {
    if (!Input::GetKeyDown(Key::Back)) return;
    auto& handlers = State().backHandlers;
    DropEndedHandlers(handlers);
    // A copy: a handler may add or drop handlers.
    const std::vector<BackHandler> snapshot = handlers;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const Component* owner = it->owner.Get();
        if (owner == nullptr || !owner->isActiveAndEnabled()) continue;
        if (it->handler()) {
            Input::UseKey(Key::Back);
            return;
        }
    }
}

// A control the keys can reach: shown, pressable, and the top of what a
// press at its centre would hit (not under a popup, not clipped away).
std::optional<glm::vec2> ReachableCentre(Selectable& control) {
    if (!control.isActiveAndEnabled() || !control.IsInteractable()) return std::nullopt;
    const RectTransform* rt = RectTransform::Of(&control.gameObject());
    if (rt == nullptr) return std::nullopt;
    const glm::vec4 bounds = ScreenBounds(*rt);
    const glm::vec2 centre = glm::vec2(bounds) + glm::vec2(bounds.z, bounds.w) * 0.5f;
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x > static_cast<float>(Screen::width()) ||
        centre.y > static_cast<float>(Screen::height()))
        return std::nullopt;
    Graphic* hit = UiSystem::Raycast(centre);
    if (hit == nullptr || FindHandler(&hit->gameObject(), false) != &control) return std::nullopt;
    return centre;
}

// The nearest reachable control from the focused one along `way`, a
// sideways step counting double; with nothing focused, the top-left one.
Selectable* NextFocus(Selectable* current, glm::vec2 way) {
    const std::optional<glm::vec2> from = current != nullptr ? ReachableCentre(*current) : std::nullopt;
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* control : GameObject::FindObjectsOfType<Selectable>()) {
        if (control == current) continue;
        const std::optional<glm::vec2> centre = ReachableCentre(*control);
        if (!centre) continue;
        float score = 0.0f;
        if (from) {
            const glm::vec2 offset = *centre - *from;
            const float along = glm::dot(offset, way);
            if (along <= 1.0f) continue;
            score = along + 2.0f * std::abs(glm::dot(offset, glm::vec2(way.y, -way.x)));
        } else {
            score = -centre->y * 4.0f + centre->x;
        }
        if (best == nullptr || score < bestScore) {
            best = control;
            bestScore = score;
        }
    }
    return best;
}

// Keys typed into a text field are the field's.
bool Typing() {
    const std::vector<InputField*> fields = GameObject::FindObjectsOfType<InputField>();
    return std::any_of(fields.begin(), fields.end(), [](const InputField* f) { return f->isFocused(); });
}

// The scrolling list around a control that holds more of its content beyond
// its view along `way`; null when there is none, or it shows its end.
ScrollRect* ListGoingOn(const Selectable& control, glm::vec2 way) {
    for (const Transform* t = control.transform().parent(); t != nullptr; t = t->parent()) {
        ScrollRect* scroll = t->gameObject().GetComponent<ScrollRect>();
        if (scroll == nullptr || !scroll->isActiveAndEnabled()) continue;
        if (!(way.y != 0.0f ? scroll->vertical : scroll->horizontal)) continue;
        const RectTransform* view = scroll->viewport ? scroll->viewport.Get() : RectTransform::Of(&scroll->gameObject());
        const RectTransform* content = scroll->content.Get();
        if (view == nullptr || content == nullptr) return nullptr;
        const glm::vec4 v = ScreenBounds(*view), c = ScreenBounds(*content);
        // How far the content runs past the view's edge on the side `way` points to.
        const float beyond = way.x > 0.0f ? (c.x + c.z) - (v.x + v.z)
                             : way.x < 0.0f ? v.x - c.x
                             : way.y > 0.0f ? (c.y + c.w) - (v.y + v.w)
                                            : v.y - c.y;
        return beyond > 1.0f ? scroll : nullptr;
    }
    return nullptr;
}

bool Inside(const Selectable& control, const ScrollRect& scroll) {
    for (const Transform* t = &control.transform(); t != nullptr; t = t->parent())
        if (&t->gameObject() == &scroll.gameObject()) return true;
    return false;
}

// The list moves on as a flick of the finger would: far enough for about one
// more control of the focused one's size, which its inertia glides over.
void ScrollOnward(ScrollRect& scroll, const Selectable& from, glm::vec2 way) {
    const RectTransform* rt = RectTransform::Of(&from.gameObject());
    if (rt == nullptr || scroll.dragging() || !scroll.inertia) return;
    if (!(scroll.decelerationRate > 0.0f && scroll.decelerationRate < 1.0f)) return;
    const float size = way.y != 0.0f ? rt->rect().height : rt->rect().width;
    // A fling at v glides v / ln(1 / rate) before it stops.
    scroll.velocity -= way * (1.1f * size * std::log(1.0f / scroll.decelerationRate));
}

// A focused control that is hidden or cannot be pressed lets the focus go.
void DropLostFocus(SystemState& state) {
    if (Selectable* focused = state.focused.Get();
        focused != nullptr && (!focused->isActiveAndEnabled() || !focused->IsInteractable()))
        state.focused.Reset();
}

void WalkFocus() {
    SystemState& state = State();
    DropLostFocus(state);
    if (!state.keyWalking) return;
    static constexpr std::pair<Key, glm::vec2> ways[] = {
        {Key::Up, {0.0f, 1.0f}}, {Key::Down, {0.0f, -1.0f}}, {Key::Left, {-1.0f, 0.0f}}, {Key::Right, {1.0f, 0.0f}}};
    for (const auto& [key, way] : ways) {
        if (!Input::GetKeyDown(key) || Typing()) continue;
        Selectable* next = NextFocus(state.focused.Get(), way);
        // A list that goes on is walked to its end before the focus leaves it.
        Selectable* focused = state.focused.Get();
        ScrollRect* list = focused != nullptr ? ListGoingOn(*focused, way) : nullptr;
        if (list != nullptr && (next == nullptr || !Inside(*next, *list))) {
            ScrollOnward(*list, *focused, way);
        } else if (next != nullptr) {
            state.focused = next;
            // Scripts and their readers follow the focus by the control's name.
            Log::InfoF("Ui", "Focus on {}", next->gameObject().name());
        }
        return;
    }
}

void PressByKey() {
    if ((!Input::GetKeyDown(Key::Enter) && !Input::GetKeyDown(Key::Space)) || Typing()) return;
    SystemState& state = State();
    Selectable* control = state.focused.Get();
    if (const std::optional<glm::vec2> centre = control != nullptr ? ReachableCentre(*control) : std::nullopt) {
        Input::UseKey(Key::Enter);
        Input::UseKey(Key::Space);
        // What a click on it does: a button presses, a toggle flips.
        PointerEventData data;
        data.position = data.pressPosition = *centre;
        data.pointerPress = &control->gameObject();
        control->OnPointerClick(data);
        return;
    }
    state.focused.Reset();
    const glm::vec2 middle(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f);
    if (UiSystem::Raycast(middle) == nullptr) Input::QueueTap(middle);
}

// A ring just outside the focused control's graphic as it was drawn this
// frame: nothing when the control was not drawn (hidden, faded, clipped).
void AddFocusRing(SystemState& state) {
    const Selectable* focused = state.focused.Get();
    const Graphic* graphic = focused != nullptr ? focused->targetGraphic.Get() : nullptr;
    if (graphic == nullptr || state.list.QuadsOf(graphic).empty()) return;
    const glm::vec4 box = state.list.BoundsOf(graphic);
    // Sized for the reference screen's 1920 rows, as the interface is.
    const float unit = static_cast<float>(std::max(Screen::height(), 1)) / 1920.0f;
    const float gap = 6.0f * unit, width = 8.0f * unit;
    const glm::vec2 lo = glm::vec2(box) - gap, hi = glm::vec2(box) + glm::vec2(box.z, box.w) + gap;
    const AtlasRegion white = UiAtlas::Instance().White();
    const glm::vec4 sides[] = {{lo.x - width, lo.y - width, hi.x + width, lo.y},
                               {lo.x - width, hi.y, hi.x + width, hi.y + width},
                               {lo.x - width, lo.y, lo.x, hi.y},
                               {hi.x, lo.y, hi.x + width, hi.y}};
    const glm::vec2 uv(white.uv.x, white.uv.y);
    const glm::vec4 colour = UiSystem::focusRingColor;
    for (const glm::vec4& side : sides) {
        const UiDrawList::Quad quad{{{{side.x, side.y}, uv, colour},
                                     {{side.x, side.w}, uv, colour},
                                     {{side.z, side.w}, uv, colour},
                                     {{side.z, side.y}, uv, colour}}};
        state.list.AddQuad(white.page, quad, focused);
    }
}

void LayOut() {
    std::vector<Canvas*>& roots = State().roots;
    Canvas::RootCanvases(roots);
    for (Canvas* canvas : roots) canvas->UpdateLayout();
}

void RenderPass() {
    SystemState& state = State();
    // With nothing to draw into, building the quads is wasted, and so is the
    // layout until a rectangle is read: drawList() builds on demand, and the
    // readers of rectangles lay out first.
    if (!Renderer::ContextCurrent() && state.captures.empty()) {
        UiSystem::layoutPending = true;
        // A pending pass lays out the tree the frame ended with: before
        // anything joins or leaves it, the pass is run.
        Scene::beforeRegistryChange = [] { UiSystem::EnsureLayout(); };
        state.listStale = true;
        state.drawCalls = 0;
        return;
    }
    const UiDrawList& list = UiSystem::Build();
    state.drawCalls = UiBatch::Draw(list, Screen::width(), Screen::height());
    if (state.captures.empty()) return;
    std::vector<Capture> captures = std::move(state.captures);
    state.captures.clear();
    for (Capture& capture : captures) {
        const bool saved = Renderer::ContextCurrent() && ScreenCapture::CapturePng(capture.path);
        if (saved) Log::InfoF("UI", "Screen captured to {}", capture.path);
        if (capture.onDone) capture.onDone(saved);
    }
}

}  // namespace

void UiSystem::Install() {
    SystemState& state = State();
    Application& app = Application::Instance();
    if (!state.renderId || !app.HasSystem(state.renderId)) state.renderId = app.AddSystem(FrameStage::Render, RenderPass);
    if (!state.inputId || !app.HasSystem(state.inputId)) {
        state.inputId = app.AddSystem(FrameStage::Input, [] { ProcessInput(); });
    }
    EventSystem::SetOverlay([](glm::vec2 point) { return Raycast(point) != nullptr; });
    if (!state.resetRegistered) {
        state.resetRegistered = true;
        StaticReset::Register([] { Reset(); });
    }
}

void UiSystem::LayOutPending() {
    // Cleared first: the pass reads rectangles itself, and may make or drop components.
    layoutPending = false;
    Scene::beforeRegistryChange = nullptr;
    LayOut();
}

void UiSystem::ProcessInput() {
    // Most frames bring no finger and no key, and then nothing below answers
    // but the focus letting go of a control that went away.
    SystemState& state = State();
    if (!state.pointer.pressed && Input::touches().empty() && !Input::AnyKeyDown()) {
        DropLostFocus(state);
        return;
    }
    ProcessPointer();
    ProcessBackKey();
    WalkFocus();
    PressByKey();
}

void UiSystem::SetKeyWalking(bool on) {
    State().keyWalking = on;
    if (!on) State().focused.Reset();
}

Selectable* UiSystem::focused() { return State().focused.Get(); }

void UiSystem::SetFocus(Selectable* control) { State().focused = control; }

void UiSystem::Reset() {
    SystemState& state = State();
    state.list.Clear();
    state.listStale = false;
    state.roots.clear();
    state.backHandlers.clear();
    state.captures.clear();
    state.pointer = PointerState{};
    state.focused.Reset();
    state.keyWalking = true;
    state.drawCalls = 0;
    layoutPending = false;
    Scene::beforeRegistryChange = nullptr;
    state.renderId = 0;
    state.inputId = 0;
    dragThreshold = 10.0f;
}

const UiDrawList& UiSystem::Build() {
    SystemState& state = State();
    state.list.Clear();
    state.listStale = false;
    // Every root canvas is laid out below.
    layoutPending = false;
    Scene::beforeRegistryChange = nullptr;
    for (Canvas* canvas : Canvas::RootCanvases()) {
        canvas->UpdateLayout();
        Walk(canvas->transform(), 1.0f, true, std::nullopt,
             [&state](Graphic& graphic, float alpha, bool, const std::optional<glm::vec4>& clip, bool drawSelf) {
                 if (!drawSelf || alpha <= 0.0f || graphic.color.a * graphic.tint.a <= 0.0f) return;
                 const RectTransform* rt = graphic.rectTransform();
                 if (rt == nullptr) return;
                 state.mesh.clear();
                 graphic.Populate(state.mesh);
                 if (state.mesh.empty()) return;
                 const GameObject& owner = graphic.gameObject();
                 for (std::size_t i = 0; i < owner.componentCount(); ++i) {
                     Component* c = owner.GetComponentAt(i);
                     if (!KindOf(*c).effect) continue;
                     auto* effect = static_cast<BaseMeshEffect*>(c);
                     if (effect->enabled()) effect->ModifyMesh(state.mesh, rt->rect());
                 }
                 const glm::mat4& m = graphic.transform().localToWorldMatrix();
                 for (UiMeshQuad& q : state.mesh) {
                     for (UiVertex& v : q.quad) {
                         v.position = glm::vec2(m * glm::vec4(v.position, 0.0f, 1.0f));
                         v.color *= graphic.tint;
                         v.color.a *= alpha;
                     }
                     state.list.AddQuad(q.texture, q.quad, &graphic, clip ? &*clip : nullptr);
                 }
             });
    }
    AddFocusRing(state);
    return state.list;
}

const UiDrawList& UiSystem::drawList() {
    if (State().listStale) return Build();
    return State().list;
}

int UiSystem::lastDrawCalls() { return State().drawCalls; }

Graphic* UiSystem::Raycast(glm::vec2 point) {
    EnsureLayout();
    Graphic* top = nullptr;
    for (Canvas* canvas : Canvas::RootCanvases()) {
        Walk(canvas->transform(), 1.0f, true, std::nullopt,
             [&](Graphic& graphic, float, bool blocks, const std::optional<glm::vec4>& clip, bool) {
                 if (!blocks || !graphic.raycastTarget || !InClip(clip, point)) return;
                 const RectTransform* rt = graphic.rectTransform();
                 if (rt && rt->ContainsScreenPoint(point)) top = &graphic;  // later is drawn on top
             });
    }
    return top;
}

void UiSystem::AddBackHandler(const Component& owner, std::function<bool()> handler) {
    std::vector<BackHandler>& handlers = State().backHandlers;
    DropEndedHandlers(handlers);
    handlers.push_back({Handle<const Component>(&owner), std::move(handler)});
}

void UiSystem::RequestCapture(std::string path, std::function<void(bool)> onDone) {
    State().captures.push_back({std::move(path), std::move(onDone)});
}

}  // namespace engine
