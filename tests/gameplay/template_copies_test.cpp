// Every template the game copies from, the road's and the screens' lists':
// a copy holds every part of its template, and every handle a copied
// component lists points inside the copy (a required one) or at least never
// into the template (an optional one).
#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "gameplay/EffectManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadLook.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/ChildListExtend.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Climbs from the object to its root, putting each parent's name in front, so a part reads like
// "Screen/List/Row".
std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// The demangled name comes in a buffer from malloc, hence std::free as the deleter. If demangling
// fails the raw type name is returned, so a fault still has some name to show.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 ? name.get() : type.name();
}

// A handle may refer to an object or to a component on one; both come down to the object, so that
// its place in the tree can be tested. Null and other kinds of engine object give null.
const engine::GameObject* ObjectOf(const engine::Object* target) {
    if (const auto* object = dynamic_cast<const engine::GameObject*>(target)) return object;
    if (const auto* component = dynamic_cast<const engine::Component*>(target)) return &component->gameObject();
    return nullptr;
}

// A target that belongs to no game object is inside no tree, so a required handle to one is
// reported as outside the copy.
bool Inside(const engine::GameObject& tree, const engine::Object* target) {
    const engine::GameObject* object = ObjectOf(target);
    return object != nullptr && object->transform().IsChildOf(tree.transform());
}

// What is wrong with the handles one copied component lists.
class CopyCheck final : public engine::FieldVisitor {
public:
    // The trees and the fault list are held by reference and must outlive the check; faults from
    // all components of a tree gather in the one list.
    CopyCheck(const engine::GameObject& original, const engine::GameObject& copy, std::string owner,
              std::vector<std::string>& faults)
        : original_(original), copy_(copy), owner_(std::move(owner)), faults_(faults) {}

    // The template is tested before the copy because a target in the template is also outside the
    // copy, and the first message says more. An optional handle may be empty or point elsewhere,
    // but never into the template.
    void Field(std::string_view name, engine::HandleBase& ref, Need need) override {
        const engine::Object* target = ref.GetObject();
        const bool required = need == Need::Required;
        if (target == nullptr) {
            if (required) Fault(name, "points at nothing");
        } else if (Inside(original_, target)) {
            Fault(name, "points into the template");
        } else if (required && !Inside(copy_, target)) {
            Fault(name, "points outside the copy");
        }
    }

private:
    void Fault(std::string_view name, const char* what) { faults_.push_back(fmt::format("{}.{} {}", owner_, name, what)); }

    const engine::GameObject& original_;
    const engine::GameObject& copy_;
    std::string owner_;
    std::vector<std::string>& faults_;
};

// Walks the template and its copy side by side: each object's components and
// children match one to one, as the copy was made.
void CheckTree(const engine::GameObject& original, const engine::GameObject& copy, const engine::GameObject& at,
               const engine::GameObject& copied, const std::string& name, std::vector<std::string>& faults) {
    // Cuts the path so that it starts at the template itself. With the template at
    // "Screen/List/Row", 15 - 3 = 12 characters go, and its child "Screen/List/Row/Part" is
    // reported as "Row/Part".
    const std::string where = name + ":" + PathOf(at).substr(PathOf(original).size() - original.name().size());
    if (copied.componentCount() != at.componentCount())
        faults.push_back(fmt::format("{} has {} of {} components", where, copied.componentCount(), at.componentCount()));
    // Runs over the copy's own count, so a copy with fewer components is still checked for those
    // it has.
    for (std::size_t i = 0; i < copied.componentCount(); ++i) {
        // typeid of the dereferenced component gives its actual class, which is what the fault
        // should name.
        engine::Component* component = copied.GetComponentAt(i);
        CopyCheck check(original, copy, fmt::format("{}[{}]", where, TypeName(typeid(*component))), faults);
        component->Visit(check);
    }
    // Children are paired by index, so with unequal counts the pairs could be wrong or run past
    // the end; the walk stops at this branch and siblings go on.
    if (copied.transform().childCount() != at.transform().childCount()) {
        faults.push_back(where + " lost children");
        return;
    }
    for (int i = 0; i < at.transform().childCount(); ++i)
        CheckTree(original, copy, at.transform().GetChild(i)->gameObject(), copied.transform().GetChild(i)->gameObject(),
                  name, faults);
}

// The object is not owned here; null stands for a template the game failed to provide and is
// reported by the test.
struct Template {
    std::string name;
    const engine::GameObject* object;
};

std::vector<std::string> FaultsOf(const engine::GameObject& original, const engine::GameObject& copy,
                                  const std::string& name) {
    std::vector<std::string> faults;
    CheckTree(original, copy, original, copy, name, faults);
    return faults;
}

// A copy made under a holder that stays off, so that the check sees what
// Instantiate made before the copy wakes up and wires anything itself.
engine::GameObject* OffCopy(const engine::GameObject& original) {
    engine::GameObject* holder = engine::GameObject::Create("Copies");
    // The holder must be off before the copy is made under it, or the copy would wake up at once.
    holder->SetActive(false);
    return engine::GameObject::Instantiate(original, &holder->transform());
}

void Add(std::vector<Template>& templates, std::string name, const engine::Handle<engine::GameObject>& object) {
    templates.push_back({std::move(name), object.Get()});
}

// The road's templates as the pool manager, the road, the effects and the
// scenery hold them, the ball skin, and each screen list's row.
std::vector<Template> GameTemplates() {
    // Needs the built scene: the managers' instances are dereferenced without a check.
    std::vector<Template> templates;
    const PoolManager& pools = *PoolManager::Instance();
    Add(templates, "RoadSegment", pools.roadSegmentTemplate);
    Add(templates, "RoadPiece", pools.roadPieceTemplate);
    Add(templates, "JumpPoint", pools.jumpPointTemplate);
    for (const auto& tile : pools.tileObjectDatas.data) Add(templates, "Tile " + tile.name, tile.template_);
    for (const auto& note : pools.noteObjectDatas.noteShapeDatas)
        Add(templates, "Note " + NoteObjectTypeName(note.type), note.template_);
    // Both lists are read with one index, so circleRender must have at least as many entries as
    // squareRender.
    for (std::size_t i = 0; i < pools.squareRender.size(); ++i) {
        Add(templates, fmt::format("SquareRender {}", i), pools.squareRender[i]);
        Add(templates, fmt::format("CircleRender {}", i), pools.circleRender[i]);
    }
    for (std::size_t i = 0; i < pools.tileIcons.size(); ++i) Add(templates, fmt::format("TileIcon {}", i), pools.tileIcons[i]);
    Add(templates, "EndFlat", RoadController::Instance()->endFlat);
    const EffectManager& effects = *EffectManager::Instance();
    for (std::size_t i = 0; i < effects.tileFx.size(); ++i) Add(templates, fmt::format("TileFx {}", i), effects.tileFx[i]);
    for (std::size_t i = 0; i < effects.circleFx.size(); ++i)
        Add(templates, fmt::format("CircleFx {}", i), effects.circleFx[i]);
    const EnvironmentController& scenery = *EnvironmentController::Instance();
    for (std::size_t i = 0; i < scenery.backgrounds.size(); ++i)
        Add(templates, fmt::format("Background {}", i), scenery.backgrounds[i]);
    templates.push_back({"BallSkin", RoadLook::BallSkin("ball_default")});
    for (ChildListExtend* list : engine::GameObject::RegisteredOfType<ChildListExtend>())
        if (list->item) Add(templates, "Row of " + PathOf(list->gameObject()), list->item);
    return templates;
}

class TemplateCopiesTest : public HeadlessGameTest {};

TEST_F(TemplateCopiesTest, EveryCopyIsWholeAndPointsOnlyIntoItself) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    const std::vector<Template> templates = GameTemplates();
    // Without these two checks a short or empty list of templates would pass the test with nothing
    // compared.
    EXPECT_GT(templates.size(), 100u) << "the road's templates";
    EXPECT_TRUE(std::any_of(templates.begin(), templates.end(), [](const Template& t) { return t.name.starts_with("Row of"); }))
        << "the screens' rows";
    std::vector<std::string> faults;
    for (const Template& entry : templates) {
        if (entry.object == nullptr) {
            faults.push_back(entry.name + " is missing");
            continue;
        }
        // Each template gets a fresh copy under its own switched-off holder, so no check sees
        // another's copy.
        const std::vector<std::string> found = FaultsOf(*entry.object, *OffCopy(*entry.object), entry.name);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    // Comparing with an empty list prints all faults of all templates in one failure.
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// A row wired to its own part, as a template is.
struct Row : engine::Cloneable<Row> {
    engine::Handle<engine::GameObject> part;
    engine::Handle<engine::GameObject> shown;
    void Visit(engine::FieldVisitor& v) override {
        // Given without a need, this handle counts as required, which the expected faults below
        // depend on.
        v("part", part);
        v("shown", shown, engine::FieldVisitor::Need::Optional);
    }
};
// Not derived from Cloneable, unlike Row, so a copy of its object comes out without it.
struct Plain : engine::Component {};

// Copies broken on purpose: one pointed back into its template, as a copy
// that kept the template's handles would be; one whose template was never
// wired; one missing a part that could not be cloned.
TEST_F(TemplateCopiesTest, ABrokenCopyIsNamedWithWhatItGotWrong) {
    engine::GameObject* original = engine::GameObject::Create("Row");
    engine::GameObject* part = engine::GameObject::Create("Part", &original->transform());
    auto* row = original->AddComponent<Row>();
    row->part = part;
    engine::GameObject* copy = OffCopy(*original);
    // The untouched copy must give no faults, so that those found below come from the changes made
    // to it.
    EXPECT_EQ(FaultsOf(*original, *copy, "Row"), std::vector<std::string>{});

    copy->GetComponent<Row>()->shown = part;
    copy->GetComponent<Row>()->part = part;
    // The type name is computed, as the demangled form of a class in an unnamed namespace carries
    // more than "Row".
    const std::string owner = fmt::format("Row:Row[{}]", TypeName(typeid(Row)));
    EXPECT_EQ(FaultsOf(*original, *copy, "Row"),
              (std::vector<std::string>{owner + ".part points into the template", owner + ".shown points into the template"}));
    // The new object has no parent and lies in neither tree; the emptied optional handle must
    // raise no fault.
    copy->GetComponent<Row>()->part = engine::GameObject::Create("Elsewhere");
    copy->GetComponent<Row>()->shown = nullptr;
    EXPECT_EQ(FaultsOf(*original, *copy, "Row"), std::vector<std::string>{owner + ".part points outside the copy"});

    // These changes are made to the template, so a new copy is needed to show them. The root's
    // fault comes before the child's because a tree is walked from the top down.
    row->part = nullptr;
    part->AddComponent<Plain>();
    EXPECT_EQ(FaultsOf(*original, *OffCopy(*original), "Row"),
              (std::vector<std::string>{owner + ".part points at nothing", "Row:Row/Part has 0 of 1 components"}));
}

}  // namespace
