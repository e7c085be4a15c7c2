// The ball shop built as the scene builds it, over a small ball catalogue
// made in code: unlocking by each kind of terms, selecting, previewing and
// closing, the suggestion and its notice dots, and the ball the player wears.
#include "content/SpectrumExtend.h"
#include "core/BallDatas.h"
#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "gameplay/PlayerAnimator.h"
#include "gameplay/PlayerSkinChanged.h"
#include "menus/shop/BallUI.h"
#include "menus/shop/ItemExtend.h"
#include "menus/shop/PopupBall.h"
#include "platform/engine/WallClock.h"
#include "tests/ui/UiTest.h"
#include "menus/shop/ShopScreen.h"
#include "menus/songs/SongListScreen.h"
#include "menus/songs/PopupStage.h"

#include <cmath>
#include <memory>
#include <set>
#include <utility>

namespace {

using Velora::Data::BallData;
using Velora::Data::StageData;

// The defaults describe a ball that is open from the start, so an entry with nothing but an id,
// such as plain, needs no terms.
struct BallSpec {
    const char* id;
    UnlockType type = UnlockType::Default;
    int price = 0;
};

// One id fills every name field, so the same word finds the ball in the catalogue, its cell in the
// shop and the object the player wears. The index is the position in the catalogue, counted from
// 0.
std::shared_ptr<BallData> MakeBall(const BallSpec& spec, int index) {
    auto ball = std::make_shared<BallData>();
    ball->index = index;
    ball->id = ball->name = ball->ball = ball->main = spec.id;
    ball->unlockType = spec.type;
    ball->unlockPrice = spec.price;
    // Only the kind of terms decides this: a price of 0 with any other type still leaves the ball
    // locked.
    ball->isUnlocked = spec.type == UnlockType::Default;
    return ball;
}

// Order and prices matter to the tests. Plain comes first and is the ball in use until another is
// selected, ocean sits at index 4, and ember and mint together cost exactly 250 coins. Plain and
// spare are the two open balls.
const std::vector<BallSpec> Catalogue{{"plain"},
                                      {"ember", UnlockType::Coin, 100},
                                      {"mint", UnlockType::Coin, 150},
                                      {"gem", UnlockType::Star, 10},
                                      {"ocean", UnlockType::Ads, 2},
                                      {"lava", UnlockType::Play, 5},
                                      {"spare"}};

// A test calls Build first, which leaves the game in Idle with the shop closed, and then Open if
// it needs the shop on screen. Changes to the terms of a ball go through Balls, and what the shop
// makes of them is read through Cell.
class ShopTest : public UiRootTest {
protected:
    // The main screen and, unless told otherwise, the shop over it.
    void Build(int coins, bool withShop = true) {
        // Each build sets a new catalogue, so a ball unlocked or selected in one test is not
        // carried into the next. It is in place before either screen is built.
        auto balls = std::make_shared<BallDatas>();
        for (std::size_t i = 0; i < Catalogue.size(); ++i) balls->list.push_back(MakeBall(Catalogue[i], static_cast<int>(i)));
        DataManager::SetBallDatas(balls);
        auto stages = std::make_shared<StageDatas>();
        auto stage = std::make_shared<StageData>(LevelMode::Easy);
        stage->id = stage->name = "song";
        stages->list.push_back(stage);
        DataManager::SetStageDatas(stages);
        DataManager::UserData().SetTotalCoin(coins);
        engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
        SongListScreen::Build(*root);
        if (withShop) shop = ShopScreen::Build(*root);
        // Idle is entered only after a frame has run over the new objects; the two frames after it
        // let the main screen settle before a test looks at it.
        RunFrames(1);
        GameStateManager::Idle(true);
        RunFrames(2);
    }
    // Show only starts the opening animation. Half a second lets it finish; a test that needs the
    // moment before that calls Show itself.
    void Open() {
        shop->Show();
        RunSeconds(0.5);
    }
    BallDatas& Balls() { return *DataManager::BallDatas(); }
    BallUI* Cell(const char* id) { return shop->CellOf(id); }

    // Stays null after Build with withShop false, so neither Open nor Cell may be used then.
    PopupBall* shop = nullptr;
};

// A glowing ball's halo is a round soft glow that has faded out before the
// picture's edge: no square shows round any shape.
TEST(BallPicture, AGlowIsRoundAndFadesOutBeforeTheEdge) {
    constexpr int side = 128;
    // Pixels lie row by row with four bytes each and alpha last: the alpha of pixel (1, 0) is byte
    // 7.
    const auto alpha = [](const std::vector<std::uint8_t>& rgba, int x, int y) {
        return rgba[static_cast<std::size_t>((y * side + x) * 4 + 3)];
    };
    for (const BallShape shape : {BallShape::Sphere, BallShape::Gem, BallShape::Cube, BallShape::Spiky, BallShape::Ringed}) {
        SCOPED_TRACE(ToString(shape));
        Velora::Data::BallLook look;
        look.shape = shape;
        look.material = BallMaterial::Glow;
        const std::vector<std::uint8_t> rgba = BallUI::Paint(look, side);
        // Each i checks one pixel on each of the four edges. The alpha must be exactly 0, since
        // even a faint value there would draw the outline of the square.
        for (int i = 0; i < side; ++i)
            for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, side - 1}, std::pair{0, i}, std::pair{side - 1, i}})
                ASSERT_EQ(alpha(rgba, x, y), 0) << "at " << x << "," << y;
    }
    Velora::Data::BallLook sphere;
    sphere.material = BallMaterial::Glow;
    const std::vector<std::uint8_t> rgba = BallUI::Paint(sphere, side);
    // Just outside the body, every way round, the same soft glow.
    std::set<int> around;
    // Eight steps of a quarter of pi go once round the circle.
    for (int step = 0; step < 8; ++step) {
        const float angle = static_cast<float>(step) * 0.785398f;
        // The sample lies at 0.86 of the half side, about 55 pixels from the centre at 64. The
        // cast cuts the fraction off, so step 0 lands on x = 119 and step 4 on x = 8, one pixel
        // further out.
        const int x = static_cast<int>(side / 2.0f + std::cos(angle) * 0.86f * side / 2.0f);
        const int y = static_cast<int>(side / 2.0f + std::sin(angle) * 0.86f * side / 2.0f);
        around.insert(alpha(rgba, x, y));
    }
    // The set is sorted, so its ends are the faintest and the strongest sample. The first must
    // still be visible, and a spread of up to 23 allows for the rounding of the sample points.
    EXPECT_GT(*around.begin(), 0);
    EXPECT_LT(*around.rbegin() - *around.begin(), 24);
}

TEST_F(ShopTest, OpeningSetsShopAndMakesOneNamedCellPerBall) {
    Build(0);
    Open();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Shop);
    ASSERT_EQ(shop->objList.size(), Catalogue.size());
    EXPECT_EQ(Cell("ocean")->gameObject().name(), "BallCell_ocean");
    EXPECT_EQ(Cell("ocean")->buttonUnlockAds->gameObject().name(), "Watch_ocean");
    // The label counts from 1, so index 4 reads 5.
    EXPECT_EQ(Cell("ocean")->index->text, "5");
    EXPECT_NE(Cell("ember")->imageMain->sprite, nullptr) << "every ball shows its picture";
    // This compares the sprite pointers: two balls must not share one sprite.
    EXPECT_NE(Cell("ember")->imageMain->sprite, Cell("mint")->imageMain->sprite);
    EXPECT_EQ(PopupStage::instance()->anim->Status(), UIAnimStatus::IsHide) << "the list makes way";
}

TEST_F(ShopTest, UnlockingWithCoinsSpendsExactlyThePriceAndSelectsTheBall) {
    Build(250);
    Open();
    // The purchase also puts the ball in use, without a separate Select.
    PopupBall::UnlockByCoin(Cell("ember"));
    EXPECT_EQ(DataManager::UserData().totalCoin(), 150);
    EXPECT_TRUE(Balls().Find("ember")->isUnlocked);
    EXPECT_EQ(Balls().Find("ember")->unlockBy, UnlockType::Coin);
    EXPECT_EQ(Balls().Current()->id, "ember");
    shop->OnSelected(Cell("ember"));
    EXPECT_TRUE(Cell("ember")->buttonSelected->gameObject().activeSelf()) << "in use";
    EXPECT_FALSE(Cell("ember")->buttonUnlockCoin->gameObject().activeSelf());
    // 150 left is exactly the next price; 0 left buys nothing more.
    PopupBall::UnlockByCoin(Cell("mint"));
    EXPECT_EQ(DataManager::UserData().totalCoin(), 0);
    EXPECT_TRUE(Balls().Find("mint")->isUnlocked);
    // One coin short of the price. Ember is locked again by hand, so that the refusal can only
    // come from the balance and the check of its lock means something.
    DataManager::UserData().SetTotalCoin(99);
    Balls().Find("ember")->isUnlocked = false;
    PopupBall::UnlockByCoin(Cell("ember"));
    EXPECT_EQ(DataManager::UserData().totalCoin(), 99) << "too few coins spend nothing";
    EXPECT_FALSE(Balls().Find("ember")->isUnlocked);
}

// Stars, runs and what has been paid open a ball when the shop fills; Coin
// and Ads are strict there (a price paid exactly is opened by the purchase).
TEST_F(ShopTest, FillingOpensBallsWhoseTermsAreMet) {
    // Each ball appears twice, with the last value that keeps it locked and the first that opens
    // it. Stars and runs open at equality, 10 of 10 and 5 of 5, while payments must exceed the
    // price, 101 over 100 and 3 over 2.
    const struct {
        const char* id;
        int totalStar, totalPlay, pay;
        bool opens;
    } cases[] = {
        {"gem", 9, 0, 0, false},  {"gem", 10, 0, 0, true},    {"lava", 0, 4, 0, false}, {"lava", 0, 5, 0, true},
        {"ember", 0, 0, 100, false}, {"ember", 0, 0, 101, true}, {"ocean", 0, 0, 2, false}, {"ocean", 0, 0, 3, true},
    };
    Build(0);
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.totalStar) + " " + std::to_string(c.totalPlay) + " " +
                     std::to_string(c.pay));
        const auto ball = Balls().Find(c.id);
        // Everything a case depends on is set anew, because the case before may have opened this
        // same ball or left stars and runs behind.
        ball->isUnlocked = false;
        ball->unlockPay = c.pay;
        DataManager::UserData().SetTotalStar(c.totalStar);
        DataManager::UserData().SetTotalPlay(c.totalPlay);
        shop->FillData();
        EXPECT_EQ(ball->isUnlocked, c.opens);
        // How a ball was opened is checked only when it opens; for a locked one the field may
        // still hold the value of an earlier case.
        if (c.opens) {
            EXPECT_EQ(ball->unlockBy, ball->unlockType);
        }
        EXPECT_EQ(Cell(c.id)->lockObject->activeSelf(), !c.opens);
    }
}

TEST_F(ShopTest, APreviewThenCloseKeepsTheBallInUseAcrossARestart) {
    Build(0);
    engine::GameObject* player = engine::GameObject::Create("Player");
    // The ball being worn hangs under this object as child 0, which is where the checks below look
    // for it.
    engine::GameObject* anchor = engine::GameObject::Create("Render", &player->transform());
    auto* skin = player->AddComponent<PlayerSkinChanged>();
    skin->ballRender = anchor;
    Balls().Find("spare")->isUnlocked = true;
    Open();
    // One locked ball and one open ball: neither may come into use by being looked at, although
    // spare could be selected.
    for (const char* previewed : {"mint", "spare"}) {
        shop->OnSelected(Cell(previewed));
        engine::GameObject& shown = anchor->transform().GetChild(0)->gameObject();
        EXPECT_EQ(shown.name(), previewed) << "the player shows the preview";
        EXPECT_TRUE(shown.GetComponent<PlayerAnimator>()->Bool("Preview")) << "turning in its preview pose";
    }
    shop->Hide();
    RunSeconds(0.5);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
    EXPECT_EQ(anchor->transform().GetChild(0)->gameObject().name(), "plain") << "the ball in use is back";
    // What the save keeps, read into a fresh catalogue as the next start does.
    BallDatas restarted;
    // The new list knows only the starting terms, so whichever ball it reports as current comes
    // from the saved items alone.
    for (std::size_t i = 0; i < Catalogue.size(); ++i) restarted.list.push_back(MakeBall(Catalogue[i], static_cast<int>(i)));
    restarted.ConvertToData(Balls().itemSaveList());
    EXPECT_EQ(restarted.Current()->id, "plain");
    // Compared both ways, so a previewed ball saved as selected fails just as a lost selection of
    // plain does.
    for (const auto& saved : Balls().itemSaveList()) EXPECT_EQ(saved.isSelected, saved.id == "plain") << saved.id;
}

TEST_F(ShopTest, SelectPutsAnOpenBallInUseAndPlayStartsTheSongWithIt) {
    Build(0);
    Balls().Find("spare")->isUnlocked = true;
    Open();
    shop->OnSelected(Cell("mint"));
    EXPECT_FALSE(Cell("mint")->buttonSelect->gameObject().activeSelf()) << "a locked ball cannot be selected";
    // Called directly, past the hidden button: Select itself has to refuse a locked ball.
    PopupBall::Select(Cell("mint"));
    EXPECT_EQ(Balls().Current()->id, "plain");
    shop->OnSelected(Cell("spare"));
    ASSERT_TRUE(Cell("spare")->buttonSelect->gameObject().activeSelf());
    PopupBall::Select(Cell("spare"));
    EXPECT_EQ(Balls().Current()->id, "spare");
    EXPECT_TRUE(Cell("spare")->buttonSelected->gameObject().activeSelf());
    // Mint is now the cell looked at while spare is in use, so the two differ when play starts.
    shop->OnSelected(Cell("mint"));
    PopupBall::Play(Cell("mint"));
    RunSeconds(0.5);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
    EXPECT_EQ(Balls().Current()->id, "spare") << "a locked ball only previewed is not put in use by play";
}

TEST_F(ShopTest, WithoutAShopTheMainScreenStaysAsItWas) {
    Build(0, false);
    // These static calls have no shop to act on and must return without touching the state or the
    // main screen.
    PopupBall::Show(nullptr, nullptr, nullptr);
    RunSeconds(0.5);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
    EXPECT_EQ(PopupStage::instance()->anim->Status(), UIAnimStatus::IsShow);
    PopupBall::ReFillData();
    PopupBall::Hide(nullptr);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
}

TEST_F(ShopTest, OpeningWhileAScreenSlidesInDoesNothing) {
    Build(0);
    UIAnimation* screen = PopupStage::instance()->anim.Get();
    screen->navigation = UIAnimation::NavigationType::Screen;
    // The screen has to be fully hidden first, or Show would have no slide to start. No frame runs
    // between that Show and the shop's, so the slide is still under way.
    screen->Hide();
    RunSeconds(0.5);
    screen->Show();
    ASSERT_EQ(screen->Status(), UIAnimStatus::IsAnimationShow);
    shop->Show();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle) << "not even the state changes";
    // Long enough for an opening that was merely put off to show up.
    RunSeconds(0.5);
    EXPECT_EQ(PopupBall::status(), UIAnimStatus::IsHide);
}

// 80 coins and a video's 35 reach the ball of 100, not the one of 150.
TEST_F(ShopTest, TheSuggestionIsTheCoinBallAVideoWouldPayFor) {
    Build(80);
    Open();
    // No cell has been tapped: opening the shop makes the suggested cell the current one.
    ASSERT_NE(shop->currentUI.Get(), nullptr);
    EXPECT_EQ(shop->currentUI->data->id, "ember");
    EXPECT_TRUE(shop->currentUI->buttonUnlockCoin->gameObject().activeSelf());
    EXPECT_EQ(shop->currentUI->buttonUnlockCoinPrice->text, "100");
}

TEST_F(ShopTest, NoticeDotsComeBackAtMostOnceInFiveMinutesForALockedSuggestion) {
    Build(80);
    ASSERT_EQ(shop->notices.size(), 1u) << "the main screen's shop button carries the dot";
    engine::GameObject* dot = shop->notices.front().Get();
    // All later times are set from this moment, so the test waits for no real minutes.
    const auto start = engine::WallClock::Now();
    shop->Sugessstion();
    EXPECT_TRUE(dot->activeSelf());
    // Turned off by hand, so that a lit dot further down can only come from a new suggestion.
    dot->SetActive(false);
    engine::WallClock::Set(start + std::chrono::minutes(4));
    shop->Sugessstion();
    EXPECT_FALSE(dot->activeSelf()) << "too soon";
    engine::WallClock::Set(start + std::chrono::minutes(6));
    shop->Sugessstion();
    EXPECT_TRUE(dot->activeSelf());
    shop->Sugessstion(Balls().Find("plain"), true);
    EXPECT_FALSE(dot->activeSelf()) << "an open ball needs no dot";
    Open();
    EXPECT_FALSE(dot->activeSelf()) << "opening the shop hides it";
    // Six minutes after the dot was last lit, so the waiting time has passed again. Hide alone
    // must bring the suggestion back; the test does not ask for it.
    engine::WallClock::Set(start + std::chrono::minutes(12));
    shop->Hide();
    RunSeconds(0.5);
    EXPECT_TRUE(dot->activeSelf()) << "the main screen again suggests";
}

TEST_F(ShopTest, CoinChangesRefillTheCellsWhileTheShopIsOpen) {
    Build(0);
    Open();
    shop->OnSelected(Cell("ember"));
    BallUI* ember = Cell("ember");
    EXPECT_EQ(shop->walletText->text, "0");
    EXPECT_EQ(ember->priceInfo->color, ember->colorType.notEnoughtColor);
    // No frame runs before the checks, so the refill has to happen within this call.
    CoinManager::Add(120);
    EXPECT_EQ(shop->walletText->text, "120");
    EXPECT_EQ(ember->priceInfo->color, ember->colorType.coinColor) << "now within reach";
    EXPECT_EQ(shop->currentUI.Get(), ember) << "the cell looked at stays shown";
    EXPECT_TRUE(ember->buttonUnlockCoin->gameObject().activeSelf());
    shop->Hide();
    RunSeconds(0.5);
    // The balance drops to 100, but the label keeps the 120 of the last refill.
    CoinManager::Add(-20);
    EXPECT_EQ(shop->walletText->text, "120") << "a closed shop is not refilled";
}

// On the menu music's beats only the ball in use pulses.
TEST_F(ShopTest, TheBallInUsePulsesOnTheBeats) {
    Build(0);
    Open();
    // The cells must be at rest before they are measured, as each scale is later compared with its
    // own starting value.
    RunSeconds(0.5);
    const float inUse = Cell("plain")->face->transform().localScale().x;
    const float other = Cell("spare")->face->transform().localScale().x;
    // The beat is raised by hand, so no music has to play. Six frames later the pulse must still
    // be visible.
    SpectrumExtend::OnRhythmHandle.Invoke(1.0f);
    RunFrames(6);
    EXPECT_GT(Cell("plain")->face->transform().localScale().x, inUse + 0.01f);
    EXPECT_FLOAT_EQ(Cell("spare")->face->transform().localScale().x, other);
}

// The words come from the language file, which the game test loads.
class ItemExtendWords : public GameTest {};

// The long text of an Ads item counts the videos left, 3 - 1 = 2, and its short text goes empty at
// 0. A price of -1 reads as coming soon, and the unlocked flag overrides the terms; both change
// the long text only, the short one still shows the bare price.
TEST_F(ItemExtendWords, PricesAndTermsReadAsTheirKind) {
    const struct {
        UnlockType type;
        int price, pay;
        bool unlocked;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {UnlockType::Coin, 150, 0, false, "150 diamonds", "150"},
        {UnlockType::Ads, 3, 1, false, "Watch 2 video(s) to unlock", "2\u25BA"},
        {UnlockType::Ads, 2, 2, false, "Watch 0 video(s) to unlock", ""},
        {UnlockType::Star, 8, 0, false, "Collect 8 star(s) to unlock", "8"},
        {UnlockType::Play, 5, 0, false, "Play 5 run(s) to unlock", "5"},
        {UnlockType::Local, 1, 0, false, "Add local", "1"},
        {UnlockType::Coin, -1, 0, false, "Coming soon...", "-1"},
        {UnlockType::Coin, 100, 0, true, "Unlocked", "100"},
    };
    for (const auto& c : cases) {
        Velora::Data::ItemData item;
        item.unlockType = c.type;
        item.unlockPrice = c.price;
        item.unlockPay = c.pay;
        item.isUnlocked = c.unlocked;
        EXPECT_EQ(ItemExtend::GetPriceLong(item), c.longText);
        EXPECT_EQ(ItemExtend::GetPrireShort(item), c.shortText) << c.longText;
    }
}

}  // namespace
