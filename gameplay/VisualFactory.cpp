#include "gameplay/VisualFactory.h"

#include "gameplay/BackgroundLoop.h"
#include "gameplay/CameraAnimator.h"
#include "gameplay/CharactorAnimationController.h"
#include "gameplay/ColorGraphic.h"
#include "gameplay/ColorSharedMaterial.h"
#include "gameplay/ColorSprite.h"
#include "gameplay/DragController.h"
#include "gameplay/TouchPanelEventScript.h"
#include "level/LevelMaths.h"
#include "gameplay/ObjectColorChangeComponent.h"
#include "gameplay/RunGuide.h"
#include "gameplay/StartGate.h"
#include "gameplay/UIBackgroundColor.h"
#include "gameplay/UIBackgroundSprite.h"
#include "core/FeedbackListener.h"
#include "core/GameStateManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "gameplay/CameraSmoothDampPositionY.h"
#include "gameplay/ColorManager.h"
#include "gameplay/EffectManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/GOStateManager.h"
#include "gameplay/GameCameraController.h"
#include "gameplay/LockCameraY.h"
#include "gameplay/LightingManager.h"
#include "gameplay/MaterialColorChange.h"
#include "gameplay/ParticleColorFollowers.h"
#include "gameplay/QualityListener.h"
#include "gameplay/RoadLook.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraStateSet.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::GameObject;
using engine::ColorGradient;

// Sky (first key) to highlight (last key), one theme per stage.
constexpr auto& ThemeSky = Theme::World::sky;
constexpr auto& ThemeHighlight = Theme::World::highlight;
// The plain floor's colour per road colour index.
constexpr auto& RoadColors = Theme::World::road;
// How far the sky follows the road's colour as it changes.
constexpr float SkyLean = 0.25f;

GameObject* Child(const char* name, GameObject& parent) { return GameObject::Create(name, &parent.transform()); }

engine::VirtualCamera* SetUp(GameObject& rig, const char* name, GameObject* ball, const glm::vec3& offset,
                             const glm::vec3& aim, float fieldOfView) {
    GameObject* object = Child(name, rig);
    auto* camera = object->AddComponent<engine::VirtualCamera>();
    camera->Follow = ball;
    camera->LookAt = ball;
    camera->transposer.m_FollowOffset = offset;
    camera->composer.m_TrackedObjectOffset = aim;
    camera->m_FieldOfView = fieldOfView;
    // The road runs straight ahead: the camera never yaws or rolls.
    object->AddComponent<CameraSmoothDampPositionY>();
    return camera;
}

void BuildRig(GameObject& cameraObject, GameObject* ball) {
    auto* brain = cameraObject.AddComponent<engine::CameraBrain>();
    brain->blendTime = 0.8f;
    GameObject* rig = GameObject::Create(VisualFactory::RigName);
    auto* states = rig->AddComponent<engine::CameraStateSet>();
    engine::VirtualCamera* idle = SetUp(*rig, "IdleCam", ball, {0.0f, 9.0f, -11.0f}, {0.0f, 0.0f, 10.0f}, 60.0f);
    // The menus keep one horizon: the height the camera has over the start
    // road, wherever a run left the ball.
    idle->gameObject().AddComponent<LockCameraY>()->m_YPosition = 9.0f;
    engine::VirtualCamera* play = SetUp(*rig, "PlayCam", ball, {0.0f, 4.6f, -6.2f}, {0.0f, 0.0f, 8.0f}, 80.0f);
    play->transposer.m_XDamping = 0.35f;
    play->transposer.m_YDamping = 0.6f;
    play->transposer.m_ZDamping = 0.0f;
    play->composer.m_HorizontalDamping = 0.3f;
    play->composer.m_VerticalDamping = 0.6f;
    play->composer.m_DeadZoneWidth = 0.1f;
    engine::VirtualCamera* done = SetUp(*rig, "CompleteCam", ball, {0.0f, 6.5f, -9.0f}, {0.0f, 1.0f, 4.0f}, 70.0f);
    // Close on the ball, which turns in the open top of the shop's screen.
    engine::VirtualCamera* shop = SetUp(*rig, "ShopCam", ball, {0.0f, 2.0f, -8.0f}, {0.0f, -1.8f, 0.0f}, 50.0f);
    states->states = {{"None", idle}, {"Idle", idle}, {"Shop", shop}, {"Ready", play}, {"Play", play},
                      {"GameComplete", done}};
    states->Play("Idle");
    auto* controller = rig->AddComponent<GameCameraController>();
    controller->brain = brain;
    controller->playCam = play;
    controller->animator = states;
}

void BuildThemes(engine::Camera& camera) {
    auto* themes = GameObject::Create("ColorManager");
    // Filled before the component takes the list at creation.
    themes->SetActive(false);
    auto* manager = themes->AddComponent<ColorManager>();
    for (std::size_t i = 0; i < ThemeSky.size(); ++i) manager->colorTheme.emplace_back(ThemeSky[i], ThemeHighlight[i]);
    manager->cameraBackgound = &camera;
    manager->TakeTheme();
    themes->SetActive(true);
    auto* road = GameObject::Create("RoadColors");
    auto* floor = road->AddComponent<MaterialColorChange>();
    floor->material = RoadLook::FloorMaterials().front();
    floor->colors.assign(std::begin(RoadColors), std::end(RoadColors));
    // Along the road the sky leans toward the road's colour, from the
    // stage's own sky: the list is made again at each theme.
    auto* sky = camera.gameObject().AddComponent<CameraColorChangeComponent>();
    sky->_camera = &camera;
    const engine::Handle<CameraColorChangeComponent> follower(sky);
    ColorManager::OnColorChanged.Add(*sky, [follower](glm::vec4 main, glm::vec4, float, float) {
        CameraColorChangeComponent* live = follower.Get();
        if (live == nullptr) return;
        live->colors.clear();
        // The stage's sky is the sky of the road's first colour.
        for (const glm::vec4& colour : RoadColors)
            live->colors.push_back({glm::clamp(glm::vec3(main) + SkyLean * glm::vec3(colour - RoadColors[0]), 0.0f, 1.0f), main.a});
    });
}

// The hit bursts take on the road's colour, lighter toward their end.
void FollowRoadColours(engine::ParticleSystem& burst) {
    auto* tint = burst.gameObject().AddComponent<ParticleColorOverLifetimeChangeComponent>();
    tint->particleSystem = &burst;
    for (const glm::vec4& road : RoadColors) {
        const glm::vec4 light = glm::mix(road, glm::vec4(1.0f), 0.6f);
        tint->colors.push_back({glm::vec4(1.0f), light, light, glm::mix(light, glm::vec4(1.0f), 0.5f)});
    }
}

GameObject* Scenery(GameObject& holder, const char* name, const std::shared_ptr<engine::Mesh>& mesh,
                    const glm::vec4& color, float spacing) {
    GameObject* background = Child(name, holder);
    auto material = engine::Material::Create(color);
    // Columns on both sides in the distance, and a faint floor far below.
    for (int i = 0; i < 6; ++i) {
        for (float side : {-1.0f, 1.0f}) {
            GameObject* column = Child("Column", *background);
            const float z = 25.0f + static_cast<float>(i) * spacing;
            column->transform().SetLocalPosition({side * (14.0f + static_cast<float>(i % 3) * 4.0f), -18.0f, z});
            column->transform().SetLocalScale({3.0f, 14.0f + static_cast<float>((i * 7) % 5) * 3.0f, 3.0f});
            column->AddComponent<engine::MeshRenderer>(mesh, material);
        }
    }
    return background;
}

// A round body in the sky, never a cut gem: gems on the road are taken,
// and the sky must not look like more of them.
void Orb(GameObject& object) {
    object.AddComponent<engine::MeshRenderer>(engine::Mesh::CreateSphere(24, 16),
                                              engine::Material::Create(Theme::World::beacon));
    // It glows in the stage's highlight colour.
    object.AddComponent<ColorSharedMaterial>();
}

// A ringed planet in the sky that turns, then hops, then turns again: scripted states.
void BuildBeacon(GameObject& parent) {
    GameObject* beacon = Child("Beacon", parent);
    beacon->transform().SetLocalPosition({11.0f, 7.0f, 45.0f});
    beacon->transform().SetLocalScale(glm::vec3(2.2f));
    Orb(*beacon);
    // Tilted towards the camera, so that the turn shows as a sway of the ring.
    GameObject* ring = Child("Ring", *beacon);
    ring->transform().SetLocalEulerAngles({-18.0f, 0.0f, 20.0f});
    ring->transform().SetLocalScale({1.9f, 0.03f, 1.9f});
    ring->AddComponent<engine::MeshRenderer>(engine::ShapeMeshes::Prism(32, 1.0f),
                                             engine::Material::Create(Theme::World::beacon));
    auto* spin = beacon->AddComponent<GOActionRotation>();
    spin->end = {0.0f, 360.0f, 0.0f};
    spin->totalTime = 3.0f;
    spin->loop = true;
    auto* hop = beacon->AddComponent<GOActionJump>();
    hop->height = {0.0f, 1.5f, 0.0f};
    hop->Init(0.8f);
    hop->end = beacon->transform().localPosition();
    auto* states = beacon->AddComponent<GOStateManager>();
    states->StateDatas = {{"Spin", {spin}, "Hop", 6.0f}, {"Hop", {hop}, "Spin", 0.8f}};
    states->onlyDrawn = true;
    states->BuildLookup();
    states->SetCurrentState("Spin");
}

// Its moon across the road rests, rises, rests aloft and sinks back.
void BuildLantern(GameObject& parent) {
    GameObject* lantern = Child(VisualFactory::LanternName, parent);
    const glm::vec3 home{-11.0f, 7.0f, 45.0f};
    lantern->transform().SetLocalPosition(home);
    lantern->transform().SetLocalScale(glm::vec3(1.6f));
    // A moon to the planet.
    Orb(*lantern);
    const glm::vec3 aloft = home + glm::vec3(0.0f, 2.5f, 0.0f);
    const auto move = [lantern](const glm::vec3& from, const glm::vec3& to) {
        auto* step = lantern->AddComponent<GOActionMovement>();
        step->start = from;
        step->end = to;
        step->sync = true;
        step->totalTime = 1.5f;
        return step;
    };
    GOActionMovement* up = move(home, aloft);
    GOActionMovement* down = move(aloft, home);
    auto* rest = lantern->AddComponent<GOActionNothing>();
    auto* states = lantern->AddComponent<GOStateManager>();
    states->StateDatas = {{"Low", {rest}, "Rise", 3.0f},
                          {"Rise", {up}, "High", 1.5f},
                          {"High", {rest}, "Sink", 1.0f},
                          {"Sink", {down}, "Low", 1.5f}};
    states->onlyDrawn = true;
    states->BuildLookup();
    states->SetCurrentState("Low");
}

// Faint stars far behind the scenery, drifting slowly upwards.
void BuildStarfield(GameObject& parent) {
    constexpr int side = 128;
    auto stars = std::make_shared<engine::Texture>(side, side, std::vector<std::uint8_t>(side * side * 4, 0));
    std::uint32_t seed = 12345u;
    for (int i = 0; i < 70; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>((seed >> 8) % side);
        seed = seed * 1664525u + 1013904223u;
        const int y = static_cast<int>((seed >> 8) % side);
        stars->SetPixel(x, y, glm::vec4(1.0f, 1.0f, 1.0f, 0.35f + static_cast<float>(i % 5) * 0.1f));
    }
    auto material = engine::Material::Create(glm::vec4(1.0f), false);
    material->transparent = true;
    material->mainTexture = stars;
    // Drawn only round the stars: the sky's whole quad would be blended
    // over the screen for some hundreds of star pixels.
    auto quad = std::make_shared<engine::SparseQuad>(*stars, glm::vec2(3.0f, 2.0f));
    GameObject* sky = Child("Starfield", parent);
    sky->transform().SetLocalPosition({0.0f, 10.0f, 200.0f});
    sky->transform().SetLocalScale({420.0f, 280.0f, 1.0f});
    auto* renderer = sky->AddComponent<engine::MeshRenderer>(quad->drawnMesh(), material);
    renderer->sortingOrder = -100;
    auto* loop = sky->AddComponent<BackgroundLoop>();
    loop->scrollYSpeed = 0.004f;
    loop->sparseQuad = std::move(quad);
}

void BuildEnvironment(GameObject& cameraObject) {
    EnvironmentController* environment = EnvironmentController::Instance();
    if (environment == nullptr) return;
    GameObject* parent = Child("Backgrounds", cameraObject);
    // The scenery keeps its place in view; it is far enough to read as sky.
    parent->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    environment->backgroundParent = parent;
    BuildBeacon(*parent);
    BuildLantern(*parent);
    BuildStarfield(*parent);
    GameObject* holder = GameObject::Create("BackgroundTemplates");
    holder->SetActive(false);
    environment->backgrounds = {
        Scenery(*holder, "Pillars", engine::ShapeMeshes::Prism(6, 1.0f), Theme::World::scenery[0], 14.0f),
        Scenery(*holder, "Crystals", engine::ShapeMeshes::Gem(5, 1.0f), Theme::World::scenery[1], 16.0f),
        Scenery(*holder, "Blocks", engine::ShapeMeshes::BevelBox({1, 1, 1}, 0.1f), Theme::World::scenery[2], 12.0f),
    };
    // Motes, sparks and embers drifting around the camera.
    const struct {
        const char* name;
        glm::vec4 color;
        float size, speed, gravity;
    } kinds[] = {{"Motes", Theme::World::drift[0], 0.25f, 0.6f, 0.0f},
                 {"Sparks", Theme::World::drift[1], 0.15f, 1.5f, -0.02f},
                 {"Embers", Theme::World::drift[2], 0.2f, 0.8f, -0.05f}};
    int id = 0;
    for (const auto& kind : kinds) {
        GameObject* object = Child(kind.name, cameraObject);
        object->transform().SetLocalPosition({0.0f, -2.0f, 18.0f});
        object->SetActive(false);
        auto* system = object->AddComponent<engine::ParticleSystem>();
        system->startColor = kind.color;
        system->startSize = kind.size;
        system->startSpeed = kind.speed;
        system->gravityModifier = kind.gravity;
        system->startLifetime = 5.0f;
        system->shapeRadius = 14.0f;
        system->rateOverTime = 12.0f;
        system->maxParticles = 90;
        system->seed = static_cast<std::uint32_t>(17 + id);
        environment->enviFxItem.push_back({id, kind.name, object, system, system->rateOverTime, system->rateOverTime});
        // The drifting motes take on the road's colour as it changes.
        auto* tint = object->AddComponent<ParticleStartColorChange>();
        for (const glm::vec4& road : RoadColors) tint->startColors.push_back(glm::mix(kind.color, road, 0.5f) * glm::vec4(1, 1, 1, kind.color.a));
        ++id;
    }
}

void BuildShadow(GameObject* player) {
    engine::Transform* found = player ? player->transform().Find("Body") : nullptr;
    if (found == nullptr) return;
    GameObject* body = &found->gameObject();
    GameObject* shadow = Child("Shadow", *body);
    shadow->transform().SetLocalPosition({0.0f, 0.02f, 0.0f});
    shadow->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    shadow->transform().SetLocalScale({1.1f, 1.1f, 1.0f});
    auto material = engine::Material::Create(Theme::World::shadow, false);
    material->transparent = true;
    material->mainTexture = engine::RenderQueue::SoftDot();
    shadow->AddComponent<engine::MeshRenderer>(engine::SpriteRenderer::QuadMesh(), material)->sortingOrder = -1;
    // Contact shadows cost a blended quad: only from Normal up.
    auto* listener = GameObject::Create("ShadowQuality")->AddComponent<QualityListener>();
    listener->activeSceneObjects.emplace_back(shadow);
}

struct Burst {
    glm::vec4 color;
    int count;
    float speed, size, lifetime, gravity;
};

engine::ParticleSystem* BurstSystem(GameObject& object, const Burst& burst) {
    auto* system = object.AddComponent<engine::ParticleSystem>();
    system->loop = false;
    system->duration = burst.lifetime;
    system->rateOverTime = 0.0f;
    system->bursts = {{0.0f, burst.count}};
    system->startColor = burst.color;
    system->startSpeed = burst.speed;
    system->startSize = burst.size;
    system->startLifetime = burst.lifetime;
    system->gravityModifier = burst.gravity;
    system->maxParticles = burst.count * 2;
    system->sizeOverLifetime = true;
    system->sizeStart = 1.0f;
    system->sizeEnd = 0.2f;
    system->colorOverLifetime = true;
    system->colorMin = ColorGradient({1, 1, 1, 1}, {1, 1, 1, 0});
    system->colorMax = ColorGradient({1, 1, 1, 1}, {1, 1, 1, 0.2f});
    return system;
}

GameObject* RoadFxTemplate(GameObject& holder, bool circle, int size, bool perfect) {
    GameObject* fx = Child(circle ? "CircleFx" : "TileFx", holder);
    const glm::vec4 color = perfect ? Theme::World::perfect : Theme::World::landing;
    engine::ParticleSystem* system = BurstSystem(*fx, {color, perfect ? 16 : 8, 2.5f, 0.18f, 0.45f, 0.3f});
    // Out along the tile's top, as wide as its lanes.
    system->coneAngle = 80.0f;
    system->shapeRadius = 0.45f * static_cast<float>(size);
    return fx;
}

void BuildEffects(GameObject* body, GameObject& cameraObject) {
    GameObject* root = GameObject::Create("EffectManager");
    root->SetActive(false);
    auto* effects = root->AddComponent<EffectManager>();
    if (body != nullptr) {
        GameObject* perfect = Child("PerfectFx", *body);
        perfect->transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
        effects->perfectFx = BurstSystem(*perfect, {Theme::World::perfect, 24, 4.0f, 0.2f, 0.5f, 0.2f});
        effects->perfectFx->playOnAwake = false;
        GameObject* normal = Child("NormalFx", *body);
        normal->transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
        effects->normalFx = BurstSystem(*normal, {Theme::World::landing, 12, 3.0f, 0.16f, 0.4f, 0.2f});
        effects->normalFx->playOnAwake = false;
        FollowRoadColours(*effects->perfectFx);
        FollowRoadColours(*effects->normalFx);
    }
    const auto& fireworkColors = Theme::World::firework;
    for (int i = 0; i < 3; ++i) {
        GameObject* firework = Child("Firework", cameraObject);
        firework->transform().SetLocalPosition({static_cast<float>(i - 1) * 5.0f, 4.0f + static_cast<float>(i % 2) * 2.0f, 18.0f});
        auto* system = BurstSystem(*firework, {fireworkColors[static_cast<std::size_t>(i)], 60, 6.0f, 0.35f, 1.4f, 0.4f});
        system->playOnAwake = false;
        effects->FireworkFxs.emplace_back(system);
        // Each star of the run pops its own firework; the finish pops them all.
        auto* star = firework->AddComponent<FeedbackListener>();
        star->feedbackState = static_cast<FeedbackState>(static_cast<int>(FeedbackState::Checkpoint_1) + i);
        const engine::Handle<engine::ParticleSystem> shown(system);
        star->listenEvents.AddForever([shown] {
            if (engine::ParticleSystem* live = shown.Get()) live->Play();
        });
    }
    GameObject* holder = Child("RoadFxTemplates", *root);
    for (int size = 1; size <= 5; ++size)
        for (bool perfect : {false, true}) {
            effects->tileFx.emplace_back(RoadFxTemplate(*holder, false, size, perfect));
            effects->circleFx.emplace_back(RoadFxTemplate(*holder, true, size, perfect));
        }
    // Element effects: note breaks by family (gem, diamond, obstacle, star).
    for (const glm::vec4& color : Theme::World::element) {
        GameObject* element = Child("ElementFx", *holder);
        auto* system = BurstSystem(*element, {color, 0, 3.0f, 0.15f, 0.5f, 0.3f});
        system->maxParticles = 64;
        system->playOnAwake = false;
        effects->elementFx.emplace_back(system);
    }
    holder->SetActive(false);
    root->SetActive(true);
}

// A ring over the ball that swells with the ball's contacts and takes the
// road's colour.
void BuildCharacter(GameObject* player, GameObject* body) {
    if (player != nullptr) player->AddComponent<RunGuide>();
    if (body == nullptr) return;
    GameObject* halo = Child("Character", *body);
    halo->transform().SetLocalPosition({0.0f, 1.05f, 0.0f});
    halo->transform().SetLocalScale(glm::vec3(0.55f));
    auto* ring = halo->AddComponent<engine::SpriteRenderer>(engine::RenderQueue::SoftDot());
    ring->size = {1.0f, 1.0f};
    ring->sortingOrder = 2;
    halo->AddComponent<CharactorAnimationController>();
    auto* tint = halo->AddComponent<ObjectColorChangeComponent>();
    for (const glm::vec4& road : RoadColors) tint->colors.push_back({glm::vec3(glm::mix(road, glm::vec4(1.0f), 0.4f)), 0.8f});
}

// A soft ring, white and tinted when drawn; painted on its first draw, as it
// shows only while a finger drags.
std::shared_ptr<engine::Texture> GuideRing() {
    constexpr int side = 64;
    return engine::Texture::Painted(side, side, [] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float d =
                    std::hypot(static_cast<float>(x) + 0.5f - side / 2.0f, static_cast<float>(y) + 0.5f - side / 2.0f);
                const float a = std::clamp(1.0f - std::abs(d - side * 0.36f) / (side * 0.09f), 0.0f, 1.0f);
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(255.0f * a);
            }
        return rgba;
    });
}

// A mark on the road ahead of the ball that follows the finger's drag, held
// to the road's lanes, in the stage's highlight colour; shown while the
// finger drags, and back in the ball's line when it lifts.
void BuildDragGuide(GameObject* body) {
    if (body == nullptr) return;
    GameObject* guide = Child(VisualFactory::DragGuideName, *body);
    guide->transform().SetLocalPosition({0.0f, 0.03f, 2.4f});
    GameObject* mark = Child("Mark", *guide);
    mark->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto* dot = mark->AddComponent<engine::SpriteRenderer>(GuideRing());
    dot->size = {0.9f, 0.9f};
    dot->color = {1.0f, 1.0f, 1.0f, 0.85f};
    dot->sortingOrder = -1;
    mark->AddComponent<ColorSprite>();
    auto* drag = guide->AddComponent<DragController>();
    drag->target = body;
    const float lane = LevelMaths::configs.columnNoteSpace > 0.0f ? LevelMaths::configs.columnNoteSpace : 1.0f;
    drag->dragRangeX = 2.0f * lane;
    // Half the screen's width of finger crosses the road.
    drag->dragDelta = 1.5f * lane;
    // Seen only while the finger drags.
    mark->SetActive(false);
    const engine::Handle<DragController> follower(drag);
    const engine::Handle<GameObject> shown(mark);
    TouchPanelEventScript::OnDragBeginHandle.Add(*drag, [shown](glm::vec3) {
        if (GameObject* live = shown.Get()) live->SetActive(true);
    });
    TouchPanelEventScript::OnDragEndHandle.Add(*drag, [follower, shown](glm::vec3) {
        if (DragController* live = follower.Get()) live->Reset();
        if (GameObject* live = shown.Get()) live->SetActive(false);
    });
}

// Painted when first drawn: a headless run never pays for the six pictures.
std::shared_ptr<engine::Sprite> BackdropPicture(const char* name, int kind) {
    constexpr int side = 64;
    return engine::Sprite::Painted(name, side, side, [kind] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 4));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float u = static_cast<float>(x) / side, v = static_cast<float>(y) / side;
                // Soft rays, rings or bands: one look per group of stages.
                const float shade = kind == 0   ? 0.5f + 0.5f * std::sin(std::atan2(v - 0.5f, u - 0.5f) * 9.0f)
                                    : kind == 1 ? 0.5f + 0.5f * std::sin(std::hypot(u - 0.5f, v - 0.5f) * 40.0f)
                                                : 0.5f + 0.5f * std::sin(v * 25.0f);
                const auto value = static_cast<std::uint8_t>(120.0f + 135.0f * shade);
                std::uint8_t* p = &pixels[static_cast<std::size_t>((y * side + x) * 4)];
                p[0] = p[1] = p[2] = value;
                p[3] = 255;
            }
        return pixels;
    });
}

// The menu's backdrop behind the interface: a picture per three stages in
// the background gradient's colour, and a band in the stage theme.
void BuildBackdrop() {
    GameObject* root = GameObject::Create("MenuBackdrop");
    auto* rect = root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->sortingOrder = -100;
    const auto layer = [rect](const char* name) {
        return engine::UiBuilder::Panel(*engine::UiBuilder::Node(*rect, name), Theme::Plain(glm::vec4(1.0f)));
    };
    engine::Image* main = layer("Main");
    engine::Image* sub = layer("Sub");
    auto* pictures = root->AddComponent<UIBackgroundSprite>();
    pictures->spriteRendererMain = main;
    pictures->spriteRendererSub = sub;
    pictures->spriteAlpha = 0.3f;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Backdrop" + std::to_string(i);
        pictures->spritesListMain.push_back(BackdropPicture(name.c_str(), i));
        pictures->spritesListSub.push_back(BackdropPicture((name + "Sub").c_str(), (i + 1) % 3));
        pictures->spritesListThumb.push_back(pictures->spritesListMain.back());
    }
    auto* colour = root->AddComponent<UIBackgroundColor>();
    // Its own backdrop camera: the game camera's sky is the stage theme's.
    GameObject* backdropCamera = Child("BackdropCamera", *root);
    colour->cameraColor = backdropCamera->AddComponent<engine::Camera>();
    backdropCamera->SetActive(false);
    colour->spriteRenders = {main, sub};
    for (std::size_t i = 0; i < ThemeSky.size(); ++i) colour->colorGradients.emplace_back(ThemeSky[i], glm::vec4(glm::vec3(ThemeHighlight[i]), 0.3f));
    engine::RectTransform* band = engine::UiBuilder::Node(*rect, "ThemeBand", {engine::Anchor::StretchBottom, {0.0f, 12.0f}});
    engine::UiBuilder::Panel(*band, Theme::Plain(Theme::World::band));
    band->gameObject().AddComponent<ColorGraphic>();
    // The backdrop belongs to the menus: out of the way while a level runs,
    // and in the shop, where the ball shows itself on the road.
    const engine::Handle<GameObject> shown(root);
    GameStateManager::ListenForever(StatePhase::Scenery, [shown](GameState current, GameState) {
        if (GameObject* backdrop = shown.Get())
            backdrop->SetActive(current == GameState::Idle || current == GameState::LoadData);
    });
}

}  // namespace

void VisualFactory::Create(GameObject* player) {
    GameObject* body = nullptr;
    if (player != nullptr)
        if (engine::Transform* found = player->transform().Find("Body")) body = &found->gameObject();
    GameObject* cameraObject = GameObject::Create(CameraName);
    cameraObject->SetTag(std::string(engine::Camera::mainCameraTag));
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 80.0f;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 400.0f;
    camera->backgroundColor = ColorManager::MainColor;
    BuildRig(*cameraObject, body);
    cameraObject->AddComponent<CameraAnimator>();

    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    auto* light = sun->AddComponent<engine::Light>();
    light->color = Theme::World::sun;
    light->intensity = 0.85f;
    sun->AddComponent<LightingManager>()->directLight = light;
    engine::Renderer::SetAmbientLight(Theme::World::ambient);

    BuildThemes(*camera);
    BuildEnvironment(*cameraObject);
    BuildShadow(player);
    BuildEffects(body, *cameraObject);
    BuildCharacter(player, body);
    BuildDragGuide(body);
    if (body != nullptr) StartGate::Create(*body);
    BuildBackdrop();
}
