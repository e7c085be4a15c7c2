// Every screen of the game scene's list, built as the scene builds it, at
// the phone shapes players hold and at a landscape window: nothing it wires
// is left unset, every part of the interface that takes a press lies on the
// canvas, clear of the other pressable parts beside it, and every text fits
// its box without running into what lies beside it.
#include "UiTest.h"

#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "services/LocalizedManager.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/ui/ScrollRect.h"
#include "platform/render/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/InterfaceRoot.h"
#include "ui/UIAnimation.h"
#include "ui/UIToast.h"

#include <fmt/format.h>

#include <algorithm>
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

// What is wrong with how a label shows its text in its box, or nothing: it
// fits whole, or what it cuts ends in "…", and no word breaks across lines.
std::string Misfit(const engine::Text& label) {
    const engine::RectTransform* rect = engine::RectTransform::Of(&label.gameObject());
    if (label.text.empty() || rect == nullptr) return {};
    const glm::vec2 box = rect->rect().size();
    if (box.x < 1.0f || box.y < 1.0f) return fmt::format("has a box of {} x {}", box.x, box.y);
    const int px = label.FittedSize(box);
    if (label.FitsAt(px, box)) return {};
    const engine::Text::Layout& layout = label.LayoutFor(label.wrap ? box.x : -1.0f, px);
    if (layout.brokenWord) return fmt::format("breaks a word at {} px in {} x {}", px, box.x, box.y);
    if (label.overflow != engine::TextOverflow::Ellipsis) return fmt::format("runs out of {} x {}", box.x, box.y);
    float shown = 0.0f;
    label.Shown(layout, box, &shown, px);
    const float line = engine::Font::Default().Metrics(px).lineHeight * label.lineSpacing;
    if (shown > box.y + line * 0.25f) return fmt::format("shows {} px of lines in a box {} high", shown, box.y);
    return {};
}

// The part of a label's box its text covers, on the screen.
engine::UiRect InkOf(const engine::Text& label, const engine::UiRect& box) {
    const engine::RectTransform* rect = engine::RectTransform::Of(&label.gameObject());
    const glm::vec2 local = rect->rect().size();
    const glm::vec2 scale = local.x > 0.0f && local.y > 0.0f ? box.size() / local : glm::vec2(1.0f);
    const int px = label.FittedSize(local);
    float height = 0.0f;
    const engine::Text::Layout& layout = label.LayoutFor(label.wrap ? local.x : -1.0f, px);
    label.Shown(layout, local, &height, px);
    const glm::vec2 ink = glm::min(glm::vec2(layout.size.x, height), local) * scale;
    const int column = static_cast<int>(label.alignment) % 3;
    const int row = static_cast<int>(label.alignment) / 3;
    const float x = box.x + (box.width - ink.x) * static_cast<float>(column) * 0.5f;
    const float y = box.y + (box.height - ink.y) * static_cast<float>(2 - row) * 0.5f;
    return {x, y, ink.x, ink.y};
}

// Songs with the longest names and descriptions the game ships, so that
// the list's rows are checked with what they show.
void FillSongs() {
    struct Song {
        const char* id;
        const char* name;
        const char* description;
    };
    constexpr Song songs[] = {
        {"clockwork_garden", "Clockwork Garden", "Music box gears turning in a glass greenhouse"},
        {"starlight_arcade", "Starlight Arcade", "Bright chiptune leads over a four-on-the-floor beat"},
        {"paper_lanterns", "Paper Lanterns", "Gentle marimba under evening lights"},
    };
    auto stages = std::make_shared<StageDatas>();
    for (const Song& song : songs) {
        auto stage = std::make_shared<Velora::Data::StageData>(LevelMode::Easy);
        stage->id = song.id;
        stage->name = song.name;
        stage->description = song.description;
        stage->index = static_cast<int>(stages->list.size());
        stage->isPublish = true;
        stage->trackDatas = {std::make_shared<Velora::Data::TrackData>(LevelMode::Easy),
                             std::make_shared<Velora::Data::TrackData>(LevelMode::Hard)};
        stages->list.push_back(stage);
    }
    DataManager::SetStageDatas(stages);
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
            if (std::find(trees.begin(), trees.end(), &top->gameObject()) == trees.end()) trees.push_back(&top->gameObject());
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

// What a part of a screen shows where: a label's text, a control's box, a
// badge's (a panel holding a label) box; a plain container shows its parts.
void ShownParts(const engine::GameObject& object, std::vector<std::pair<const engine::GameObject*, engine::UiRect>>& parts) {
    const engine::RectTransform* rect = engine::RectTransform::Of(&object);
    if (rect == nullptr || !object.activeInHierarchy()) return;
    const engine::UiRect at = OnScreen(*rect);
    if (const auto* label = object.GetComponent<engine::Text>(); label != nullptr && label->enabled()) {
        if (!label->text.empty()) parts.emplace_back(&object, InkOf(*label, at));
        return;
    }
    const auto* back = object.GetComponent<engine::Image>();
    bool badge = false;
    for (int i = 0; back != nullptr && back->enabled() && i < object.transform().childCount(); ++i) {
        const engine::GameObject& inner = object.transform().GetChild(i)->gameObject();
        const auto* label = inner.GetComponent<engine::Text>();
        badge = badge || (inner.activeInHierarchy() && label != nullptr && !label->text.empty());
    }
    if (object.GetComponent<engine::Selectable>() != nullptr || badge) {
        if (at.width > 0.0f && at.height > 0.0f) parts.emplace_back(&object, at);
        return;
    }
    for (int i = 0; i < object.transform().childCount(); ++i) ShownParts(object.transform().GetChild(i)->gameObject(), parts);
}

// A panel of a screen that shows on its own, never with its neighbours
// (the continue offer and the result).
bool ShownAlone(const engine::RectTransform& parent, int child) {
    const auto* anim = parent.transform().GetChild(child)->gameObject().GetComponent<UIAnimation>();
    return anim != nullptr && anim->dontPlayWithParent;
}

// Each screen laid out as it opens, its parts shown or hidden as built: a
// text fits its box, and no text, control or badge covers one from another
// branch of the same screen.
TEST_P(ScreensTest, TextsFitTheirBoxesClearOfTheirNeighbours) {
    FillSongs();
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    RunFrames(1);
    // The song list is the main screen of Idle and fills its rows when shown.
    GameStateManager::Idle(true);
    RunFrames(3);
    // Every screen and every panel of one open, as each is when it shows.
    for (engine::Component* screen : built) screen->gameObject().SetActive(true);
    for (engine::Component* component : Components())
        if (dynamic_cast<UIAnimation*>(component) != nullptr) component->gameObject().SetActive(true);
    // The developer's panel too, as developer mode shows it.
    for (engine::Component* component : Components())
        if (auto* mode = dynamic_cast<DebugMode*>(component))
            for (const engine::Handle<engine::GameObject>& part : mode->debugGroup)
                if (part) part->SetActive(true);
    root->gameObject().GetComponent<engine::Canvas>()->UpdateLayout();
    // In every language the game speaks: their texts are longer or taller.
    for (const LocalizationCode& language : LocalizedManager::languages) {
        LocalizedManager::SetLocalized(std::string(language.code));
        root->gameObject().GetComponent<engine::Canvas>()->UpdateLayout();
        SCOPED_TRACE(language.code);
        for (const engine::GameObject* tree : Trees()) {
            for (const engine::Text* label : tree->GetComponentsInChildren<engine::Text>()) {
                const std::string misfit = Misfit(*label);
                EXPECT_EQ(misfit, "") << PathOf(label->gameObject()) << " \"" << label->text << "\"";
            }
            // Screens lie over each other by design: parts are compared within one.
            for (const engine::RectTransform* parent : tree->GetComponentsInChildren<engine::RectTransform>()) {
                if (parent == root) continue;
                std::vector<std::vector<std::pair<const engine::GameObject*, engine::UiRect>>> branches;
                for (int i = 0; i < parent->transform().childCount(); ++i) {
                    branches.emplace_back();
                    ShownParts(parent->transform().GetChild(i)->gameObject(), branches.back());
                }
                for (std::size_t i = 0; i < branches.size(); ++i)
                    for (std::size_t j = i + 1; j < branches.size(); ++j) {
                        if (ShownAlone(*parent, static_cast<int>(i)) || ShownAlone(*parent, static_cast<int>(j))) continue;
                        for (const auto& [a, atA] : branches[i])
                            for (const auto& [b, atB] : branches[j])
                                EXPECT_FALSE(Overlap(atA, atB)) << PathOf(*a) << " overlaps " << PathOf(*b);
                    }
            }
        }
    }
}

// A toast brings news of the wallet and the songs: shown, it leaves the
// song list's header and the shop's wallet in view.
TEST_P(ScreensTest, AToastLeavesTheHeaderAndTheWalletInView) {
    UIToast::ShowNotice("You got 35 diamonds for watching a video to the end");
    RunSeconds(1.0);
    // The screens it could lie over, open and laid out.
    for (engine::Component* screen : built) screen->gameObject().SetActive(true);
    root->gameObject().GetComponent<engine::Canvas>()->UpdateLayout();
    const engine::Transform* toast = root->transform().Find("UIToast/Content");
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(toast->gameObject().activeInHierarchy());
    const engine::UiRect shown = OnScreen(*engine::RectTransform::Of(&toast->gameObject()));
    for (const char* path : {"PopupStage/Title", "PopupStage/Views", "PopupBall/Wallet", "PopupBall/get_coin"}) {
        const engine::Transform* part = root->transform().Find(path);
        ASSERT_NE(part, nullptr) << path;
        EXPECT_FALSE(Overlap(shown, OnScreen(*engine::RectTransform::Of(&part->gameObject())))) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreensTest,
                         ::testing::Values(Phone{"NineBySixteen", 1080, 1920}, Phone{"NineByEighteen", 1080, 2160},
                                           Phone{"NineByNineteenAndAHalf", 1080, 2340}, Phone{"NineByTwenty", 1080, 2400},
                                           Phone{"ThreeByFour", 1080, 1440}, Phone{"SixteenByNine", 1280, 720}),
                         [](const ::testing::TestParamInfo<Phone>& info) { return std::string(info.param.name); });

}  // namespace
