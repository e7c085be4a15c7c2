// Every screen of the game scene's list, built as the scene builds it, at a
// tall and a taller phone: nothing it wires is left unset, and every part of
// the interface that takes a press lies on the canvas, clear of the other
// pressable parts beside it.
#include "UiTest.h"

#include "core/GameScene.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "ui/InterfaceRoot.h"

#include <fmt/format.h>

#include <map>
#include <set>

namespace {

// Names the Required references of a component that point at nothing.
class UnsetFields final : public engine::FieldVisitor {
public:
    explicit UnsetFields(std::string owner) : owner_(std::move(owner)) {}
    void Field(std::string_view name, engine::HandleBase& ref, Need need) override {
        if (need == Need::Required && ref.GetObject() == nullptr) unset.push_back(fmt::format("{}.{}", owner_, name));
    }
    std::vector<std::string> unset;

private:
    std::string owner_;
};

// Where a rectangle lies on the screen, in pixels.
engine::UiRect OnScreen(const engine::RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    const glm::vec2 low = glm::min(glm::vec2(corners[0]), glm::vec2(corners[2]));
    const glm::vec2 high = glm::max(glm::vec2(corners[0]), glm::vec2(corners[2]));
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    constexpr float slack = 0.5f;
    return a.x + a.width > b.x + slack && b.x + b.width > a.x + slack && a.y + a.height > b.y + slack &&
           b.y + b.height > a.y + slack;
}

std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// A part inside a scrolling view is brought onto the screen by scrolling:
// only its view has to lie on the canvas.
bool Scrolled(const engine::GameObject& object) {
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        if (t->gameObject().GetComponent<engine::ScrollRect>() != nullptr) return true;
    return false;
}

struct Phone {
    const char* name;
    int width, height;
};

class ScreensTest : public UiTest, public ::testing::WithParamInterface<Phone> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Screen::SetSize(GetParam().width, GetParam().height);
        manager = InterfaceRoot::Build();
        root = engine::RectTransform::Of(&manager->gameObject());
        for (const ScreenBuild& screen : GameScene::Screens()) built.push_back(screen.build(*root));
    }

    // Every component of the interface and of the screens' own objects
    // outside it, in tree order: a parent before its children, the same
    // order on every run.
    std::vector<engine::Component*> Components() const {
        std::set<const engine::Component*> seen;
        std::vector<engine::Component*> all;
        for (const engine::GameObject* tree : Trees())
            for (engine::Component* c : tree->GetComponentsInChildren<engine::Component>(true))
                if (seen.insert(c).second) all.push_back(c);
        return all;
    }
    std::vector<const engine::GameObject*> Trees() const {
        std::vector<const engine::GameObject*> trees{&root->gameObject()};
        for (const engine::Component* screen : built) {
            const engine::Transform* top = &screen->transform();
            while (top->parent() != nullptr) top = top->parent();
            trees.push_back(&top->gameObject());
        }
        return trees;
    }

    UIManager* manager = nullptr;
    engine::RectTransform* root = nullptr;
    std::vector<engine::Component*> built;
};

TEST_P(ScreensTest, EveryWiredFieldIsSet) {
    ASSERT_EQ(built.size(), GameScene::Screens().size());
    std::vector<std::string> unset;
    for (engine::Component* component : Components()) {
        UnsetFields fields(PathOf(component->gameObject()));
        component->Visit(fields);
        unset.insert(unset.end(), fields.unset.begin(), fields.unset.end());
    }
    EXPECT_EQ(unset, std::vector<std::string>{});
}

// Each part as it is laid out when shown: everything is shown at once, which
// only adds neighbours to check against. A part that hides another when it
// is shown (a cell with nothing to offer) leaves that one out: an inactive
// part is not laid out, and its rectangle is not where it would be shown.
TEST_P(ScreensTest, PressablePartsLieOnTheCanvasClearOfEachOther) {
    for (engine::Component* component : Components()) component->gameObject().SetActive(true);
    root->gameObject().GetComponent<engine::Canvas>()->UpdateLayout();
    const engine::UiRect canvas{0.0f, 0.0f, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};

    std::map<const engine::Transform*, std::vector<const engine::RectTransform*>> byParent;
    for (engine::Selectable* control : root->gameObject().GetComponentsInChildren<engine::Selectable>()) {
        if (!control->interactable) continue;
        const engine::RectTransform* rect = engine::RectTransform::Of(&control->gameObject());
        ASSERT_NE(rect, nullptr) << PathOf(control->gameObject());
        const engine::UiRect at = OnScreen(*rect);
        const std::string where = fmt::format("{} at {} {} {} x {}", PathOf(control->gameObject()), at.x, at.y, at.width, at.height);
        EXPECT_GT(at.width * at.height, 0.0f) << where;
        EXPECT_TRUE(Scrolled(control->gameObject()) || (canvas.Contains(at.min() + 0.5f) && canvas.Contains(at.max() - 0.5f)))
            << where << " leaves the canvas";
        byParent[rect->transform().parent()].push_back(rect);
    }
    EXPECT_FALSE(byParent.empty());
    for (const auto& [parent, rects] : byParent)
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(OnScreen(*rects[i]), OnScreen(*rects[j])))
                    << PathOf(rects[i]->gameObject()) << " overlaps " << PathOf(rects[j]->gameObject());
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreensTest,
                         ::testing::Values(Phone{"NineBySixteen", 1080, 1920}, Phone{"NineByNineteenAndAHalf", 1080, 2340}),
                         [](const ::testing::TestParamInfo<Phone>& info) { return std::string(info.param.name); });

}  // namespace
