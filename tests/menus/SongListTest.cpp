// The song list built as the scene builds it, over a small catalogue made
// in code: its rows, where it scrolls, the star total and the thumbnails.
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "menus/songs/PopupStage.h"
#include "menus/songs/StageUI.h"
#include "platform/engine/Paths.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "tests/ui/UiTest.h"
#include "menus/songs/SongListScreen.h"
#include "ui/UILocalizedText.h"
#include "ui/UIScrollSnapVertical.h"
#include "ui/UITabs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Velora::Data::StageData;
using Velora::Data::TrackData;

struct StageSpec {
    const char* id;
    int star = 0;
    UnlockType unlockType = UnlockType::Default;
    int unlockPrice = 0;
    int unlockPay = 0;
    bool isPublish = true;
    bool isFavorite = false;
};

std::shared_ptr<StageData> MakeStage(const StageSpec& spec, int index) {
    auto stage = std::make_shared<StageData>(LevelMode::Easy);
    stage->id = spec.id;
    stage->name = spec.id;
    stage->index = index;
    stage->star = spec.star;
    stage->unlockType = spec.unlockType;
    stage->unlockPrice = spec.unlockPrice;
    stage->unlockPay = spec.unlockPay;
    stage->isPublish = spec.isPublish;
    stage->isFavorite = spec.isFavorite;
    stage->trackDatas = {std::make_shared<TrackData>(LevelMode::Easy), std::make_shared<TrackData>(LevelMode::Hard)};
    return stage;
}

class SongListTest : public UiRootTest {
protected:
    // The scene's list offers the own-song entry; these tests look at the rows without it.
    void Build(const std::vector<StageSpec>& specs, bool ownSongEntry = false) {
        auto stages = std::make_shared<StageDatas>();
        for (std::size_t i = 0; i < specs.size(); ++i) stages->list.push_back(MakeStage(specs[i], static_cast<int>(i)));
        DataManager::SetStageDatas(stages);
        engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
        list = SongListScreen::Build(*root);
        list->addLocalSong = ownSongEntry;
        RunFrames(1);
        // The list is the main screen of Idle and fills itself when shown.
        GameStateManager::Idle(true);
        RunFrames(2);
    }
    StageDatas& Stages() { return *DataManager::StageDatas(); }
    StageUI* Row(int position) { return list->GetStageUI(position); }

    PopupStage* list = nullptr;
};

// The words come from the language file, which the game test loads.
class StageUITerms : public GameTest {};

TEST_F(StageUITerms, LockedStagesPutTheirTermsIntoWords) {
    struct Case {
        UnlockType type;
        int price, pay, totalStar;
        const char* terms;
    };
    const Case cases[] = {
        {UnlockType::Coin, 1, 0, 0, "Unlock with 1 diamond"},
        {UnlockType::Coin, 5, 0, 0, "Unlock with 5 diamonds"},
        {UnlockType::Ads, 3, 1, 0, "Watch 2 videos to unlock"},
        {UnlockType::Ads, 3, 2, 0, "Watch a video to unlock"},
        {UnlockType::Star, 10, 0, 9, "Collect only one star to unlock"},
        {UnlockType::Star, 10, 0, 4, "Collect 6 stars to unlock"},
        {UnlockType::Local, 1, 0, 0, "Watch a video to add"},
        {UnlockType::Notice, 2, 0, 0, "Let's play to unlocking!"},
    };
    for (const Case& c : cases) {
        StageData stage;
        stage.unlockType = c.type;
        stage.unlockPrice = c.price;
        stage.unlockPay = c.pay;
        EXPECT_EQ(StageUI::CostStatus(stage, c.totalStar), c.terms) << c.terms;
    }
}

TEST(StageUIWidth, TallerScreensGetNarrowerRows) {
    EXPECT_EQ(StageUI::WidthFor(1080.0f, 2340.0f), StageUI::TallWidth);
    EXPECT_EQ(StageUI::WidthFor(1080.0f, 1980.0f), StageUI::LongWidth);
    EXPECT_LT(StageUI::WidthFor(1080.0f, 1920.0f), 0.0f) << "keeps the template's width";
}

TEST_F(SongListTest, RowsShowIndexLockStarsAndMirror) {
    DataManager::UserData().SetTotalStar(0);
    Build({{"intro", 1}, {"coin", 0, UnlockType::Coin, 5}, {"stars", 2, UnlockType::Star, 3}, {"free", 0}});
    ASSERT_EQ(list->objList.size(), 4u);
    EXPECT_EQ(Row(0)->index->text, "?");
    EXPECT_EQ(Row(1)->index->text, "\u00BF") << "locked";
    EXPECT_FALSE(Row(1)->data->isUnlocked);
    EXPECT_EQ(Row(1)->costStatus, "Unlock with 5 diamonds");
    // Three stars in total reach the Star price of 3.
    EXPECT_TRUE(Row(2)->data->isUnlocked);
    EXPECT_EQ(Row(2)->data->unlockBy, UnlockType::Star);
    EXPECT_EQ(Row(2)->index->text, "2");
    EXPECT_EQ(Row(1)->flipTransform->transform().localScale().x, -1.0f);
    EXPECT_EQ(Row(2)->flipTransform->transform().localScale().x, 1.0f);
    EXPECT_TRUE(Row(3)->noticeObj->activeSelf()) << "unlocked and never played";
    EXPECT_TRUE(Row(3)->buttonPlay->gameObject().activeSelf()) << "an open song keeps its play button";
}

// A locked song looks locked: dimmed, a lock over its picture, its terms in
// place of its stars, and an unlock button where an open song has play.
TEST_F(SongListTest, ALockedRowShowsItsLockAndTermsAndOffersUnlockInsteadOfPlay) {
    DataManager::UserData().SetTotalStar(0);
    Build({{"intro", 1}, {"coin", 0, UnlockType::Coin, 5}, {"free", 0}});
    struct Case {
        int row;
        bool locked;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        StageUI* row = Row(c.row);
        SCOPED_TRACE(row->data->id);
        EXPECT_EQ(row->lockObject->activeSelf(), c.locked);
        EXPECT_EQ(row->buttonUnlock->gameObject().activeSelf(), c.locked);
        EXPECT_EQ(row->buttonPlay->gameObject().activeSelf(), !c.locked);
        EXPECT_EQ(row->termsInfo->gameObject().activeSelf(), c.locked);
        EXPECT_EQ(row->marksObject->activeSelf(), !c.locked);
        EXPECT_EQ(row->nameInfo->color.a < 1.0f, c.locked) << "a locked name is dimmed";
        EXPECT_EQ(row->thumbImage->color.r < 1.0f, c.locked) << "a locked picture is dimmed";
    }
    EXPECT_EQ(Row(1)->termsInfo->text, "Unlock with 5 diamonds");
    EXPECT_EQ(Row(1)->buttonUnlock->gameObject().name(), "Unlock_coin");
    // Paid in full, the same row opens and plays again.
    Row(1)->data->unlockPay = 5;
    Row(1)->FillData(false);
    EXPECT_FALSE(Row(1)->lockObject->activeSelf());
    EXPECT_TRUE(Row(1)->buttonPlay->gameObject().activeSelf());
    EXPECT_FALSE(Row(1)->buttonUnlock->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Row(1)->nameInfo->color.a, 1.0f);
}

// The button a locked song shows says what it asks and starts nothing.
TEST_F(SongListTest, TheButtonOfALockedSongNeverStartsIt) {
    DataManager::UserData().SetTotalStar(0);
    Build({{"intro", 1}, {"stars", 0, UnlockType::Star, 4}});
    RunFrames(1);
    for (engine::Button* shown : {Row(1)->buttonPlay.Get(), Row(1)->buttonUnlock.Get()})
        if (shown->gameObject().activeSelf()) shown->Press();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
    EXPECT_FALSE(Row(1)->data->isUnlocked);
}

// The favourites view without a favourite says how to add one.
TEST_F(SongListTest, TheEmptyFavouritesViewSaysHowToAddOne) {
    Build({{"intro"}, {"liked", 0, UnlockType::Default, 0, 0, true, true}});
    EXPECT_FALSE(list->favoritesEmpty->activeSelf()) << "all songs";
    list->Switch(PopupStage::ViewType::Favorite);
    RunFrames(1);
    ASSERT_EQ(list->objList.size(), 1u);
    EXPECT_FALSE(list->favoritesEmpty->activeSelf());
    // The heart taken off the last favourite empties the view.
    Row(0)->toogleFavorite->SetIsOn(false);
    RunFrames(1);
    EXPECT_TRUE(list->objList.empty());
    EXPECT_TRUE(list->favoritesEmpty->activeSelf());
    EXPECT_EQ(list->favoritesEmpty->GetComponentInChildren<UILocalizedText>(true)->Key(), PopupStage::FavoritesEmptyKey);
    list->Switch(PopupStage::ViewType::All);
    RunFrames(1);
    EXPECT_FALSE(list->favoritesEmpty->activeSelf());
}

// What a layout pass leaves on the list and its rows.
struct ListLayout {
    std::vector<float> distances;
    std::vector<glm::vec3> places;
    std::vector<glm::vec3> scales;
    std::vector<bool> shown;
    bool operator==(const ListLayout&) const = default;
};

ListLayout LayoutOf(const UIScrollSnapVertical& view) {
    ListLayout layout{view.distReposition, {}, {}, {}};
    for (const ItemRect& item : view.items) {
        layout.places.push_back(item.transform()->localPosition());
        layout.scales.push_back(item.transform()->localScale());
        layout.shown.push_back(item.child && item.child->activeSelf());
    }
    return layout;
}

// The rows are laid out once, after the last is in: the list ends as a
// fresh layout pass over the full list leaves it.
TEST_F(SongListTest, FillingTheListLaysItOutOnceAsAFreshPassWould) {
    Build({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}}, true);
    PopupStage::ResetData();
    PopupStage::InitData();
    UIScrollSnapVertical& view = *list->scrollView;
    ASSERT_EQ(view.itemsLength(), 9);
    ASSERT_EQ(view.distReposition.size(), 9u);
    const ListLayout filled = LayoutOf(view);
    view.UpdateLayout();
    EXPECT_EQ(LayoutOf(view), filled);
    EXPECT_FALSE(HasLogContaining("the layout was not updated"));
}

TEST_F(SongListTest, TheOwnSongEntryCarriesItsOwnButton) {
    Build({{"intro"}, {"", 0, UnlockType::Local, 1, 0}, {"mine", 0, UnlockType::Local, 1, 1}});
    // The entry heads the list although the tutorial keeps index 0.
    StageUI* entry = Row(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->data->index, 1);
    EXPECT_TRUE(entry->buttonLocalSong->gameObject().activeSelf());
    EXPECT_FALSE(entry->buttonPlay->gameObject().activeSelf());
    EXPECT_FALSE(entry->buttonPreviewPlay->gameObject().activeSelf()) << "no song to listen to yet";
    EXPECT_EQ(entry->buttonLocalSongPrice->text, "ADD");
    EXPECT_EQ(entry->costStatus, "Watch a video to add");
    EXPECT_EQ(entry->imageLocalSong->sprite, entry->spriteVideoLocalSong) << "locked: a video first";
    StageUI* imported = Row(2);
    EXPECT_TRUE(imported->buttonPlay->gameObject().activeSelf());
    EXPECT_TRUE(imported->buttonPreviewPlay->gameObject().activeSelf());
    EXPECT_FALSE(imported->buttonLocalSong->gameObject().activeSelf());
    EXPECT_TRUE(imported->buttonDelete->gameObject().activeSelf()) << "an own song can be deleted";
    EXPECT_FALSE(Row(1)->buttonDelete->gameObject().activeSelf());
}

// The total is the sum of the stages' own stars, whatever their tracks hold;
// building the list again books nothing.
TEST_F(SongListTest, TotalStarIsTheSumOfTheStagesStars) {
    Build({{"a", 2}, {"b", 1}, {"c", 0}});
    for (const auto& stage : Stages().list)
        for (const auto& track : stage->trackDatas) track->star = 3;
    UserData& user = DataManager::UserData();
    const int earnBefore = user.totalStarEarn;
    const int spendBefore = user.totalStarSpend;
    list->DOInit(false);
    list->DOInit(false);
    EXPECT_EQ(user.totalStar(), 3);
    EXPECT_EQ(user.totalStarEarn, earnBefore);
    EXPECT_EQ(user.totalStarSpend, spendBefore);
}

// A hidden stage puts the catalogue index and the shown position apart.
TEST_F(SongListTest, ScrollsToTheCurrentStagesShownPosition) {
    Build({{"a"}, {"hidden", 0, UnlockType::Default, 0, 0, false}, {"b"}, {"c"}});
    ASSERT_EQ(list->objList.size(), 3u);
    Stages().SetCurrent(Stages().Find("c"));
    list->DOInit(false);
    EXPECT_EQ(list->scrollView->currentIndex, 2) << "c is shown third although its index is 3";
    EXPECT_EQ(list->PositionOf("hidden"), -1);
}

TEST_F(SongListTest, ViewsTakeTheirStagesAndSwitchingRebuilds) {
    Build({{"a", 0, UnlockType::Default, 0, 0, true, true}, {"b"}, {"c", 0, UnlockType::Default, 0, 0, true, true}});
    EXPECT_EQ(list->objList.size(), 3u);
    EXPECT_TRUE(list->comingSoon->activeSelf());
    list->Switch(PopupStage::ViewType::Favorite);
    ASSERT_EQ(list->objList.size(), 2u);
    EXPECT_EQ(Row(1)->data->id, "c");
    EXPECT_FALSE(list->comingSoon->activeSelf());
    Row(0)->OnFavorite(false);
    EXPECT_EQ(list->objList.size(), 1u) << "an unmarked song leaves the favourites";
    EXPECT_FALSE(Stages().Find("a")->isFavorite);
}

// The view switches head the pages of the tab strip: a switch slides the
// strip to its page, and a swipe over the pages switches the view.
TEST_F(SongListTest, TheViewsAreTheTabStripsPages) {
    Build({{"a", 0, UnlockType::Default, 0, 0, true, true}, {"b"}});
    RunFrames(3);
    ASSERT_EQ(UITabs::instance()->itemsList.size(), 3u);
    EXPECT_EQ(UITabs::CurrentIndex(), 1) << "the strip opens on all songs";
    const auto page = [](int i) { return UITabs::instance()->itemsList[static_cast<std::size_t>(i)].Get(); };
    const auto stripX = [] { return UITabs::instance()->tabsLayoutRect->anchoredPosition().x; };
    EXPECT_FLOAT_EQ(stripX(), page(1)->position);
    EXPECT_TRUE(page(1)->content->activeSelf());
    const auto lit = [] {
        const ChildListExtend* dots = UITabs::instance()->dotsIndicator.Get();
        for (int i = 0; i < dots->itemsLength(); ++i)
            if (dots->Get<engine::Toggle>(i)->isOn()) return i;
        return -1;
    };
    EXPECT_EQ(lit(), 1) << "the page's dot is lit from the start";

    list->switchToggles[0]->SetIsOn(true);
    EXPECT_EQ(list->viewType, PopupStage::ViewType::Favorite);
    RunSeconds(0.5);
    EXPECT_EQ(UITabs::CurrentIndex(), 0);
    EXPECT_FLOAT_EQ(stripX(), page(0)->position);
    EXPECT_EQ(list->objList.size(), 1u);
    EXPECT_EQ(lit(), 0);

    // Two page moves along: a swipe to the left goes to the next view.
    engine::PointerEventData data;
    data.position = {900.0f, 1500.0f};
    UITabs::instance()->OnBeginDrag(data);
    data.position.x -= 600.0f;
    UITabs::instance()->OnEndDrag(data);
    RunSeconds(0.5);
    EXPECT_EQ(UITabs::CurrentIndex(), 1);
    EXPECT_EQ(list->viewType, PopupStage::ViewType::All);
    EXPECT_EQ(list->objList.size(), 2u);
    EXPECT_TRUE(list->switchToggles[1]->isOn());
    EXPECT_FALSE(list->switchToggles[0]->isOn());
}

TEST_F(SongListTest, PlayingARowLoadsItsStageAndALockedTapShowsTheTerms) {
    Build({{"a"}, {"b"}, {"locked", 0, UnlockType::Coin, 5}});
    list->OnSelected(Row(2));
    RunSeconds(2.0);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle) << "a locked song is not started by a tap";
    Row(1)->OnPlay();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
    EXPECT_EQ(DataManager::CurrentStage()->id, "b");
}

TEST_F(SongListTest, APreviewInProgressIgnoresAnotherTap) {
    Build({{"a"}, {"b"}});
    StageUI* row = Row(1);
    row->OnPreview();
    EXPECT_EQ(row->buttonPreviewProcess->fillAmount, 1.0f);
    EXPECT_EQ(row->descriptionInfo->text, "Checking data... ");
    row->descriptionInfo->text = "kept";
    row->OnPreview();
    EXPECT_EQ(row->descriptionInfo->text, "kept") << "the second tap started nothing";
    // The stage has no audio to load: the answer ends the preview.
    EXPECT_TRUE(RunUntil([row] { return row->buttonPreviewProcess->fillAmount == 0.0f; }));
}

TEST_F(SongListTest, DeletingARowRenumbersTheCatalogue) {
    Build({{"a"}, {"b"}, {"c"}});
    list->DelStage(Row(1), true);
    ASSERT_EQ(Stages().list.size(), 2u);
    EXPECT_EQ(Stages().list[1]->id, "c");
    EXPECT_EQ(Stages().list[1]->index, 1);
    EXPECT_EQ(list->objList.size(), 2u);
    list->AddNewStage();
    EXPECT_EQ(Stages().list[1]->id, "");
    EXPECT_EQ(Stages().list[2]->index, 2);
    EXPECT_EQ(list->objList.size(), 3u);
}

TEST_F(SongListTest, DefaultThumbnailsAreHandedOutInTurn) {
    Build({});
    const auto& thumbs = list->defaultThumbs;
    ASSERT_EQ(thumbs.size(), 3u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(PopupStage::DefaultThumb(), thumbs[i % 3]) << i;
}

// A downloaded list names thumbnails: only safe names are looked up under
// the packaged folder, never a path out of it and never the save's name.
TEST_F(SongListTest, ThumbnailNamesFromAListMustBeSafe) {
    const std::string resources = dataDir + "/res";
    std::filesystem::create_directories(resources + "/tracks");
    const std::string picture = std::string(GAME_RESOURCES_DIR) + "/tracks/sunrise_run.png";
    std::filesystem::copy_file(picture, resources + "/tracks/song.png");
    std::filesystem::copy_file(picture, resources + "/outside.png");
    std::filesystem::copy_file(picture, resources + "/tracks/GameData.gd.png");
    engine::Paths::SetResourcesPath(resources);
    Build({});
    for (const char* name : {"../outside", "GameData.gd", "GameData", "/etc/passwd", "..", "a/b", ""}) {
        EXPECT_FALSE(PopupStage::IsSafeThumbName(name)) << name;
        EXPECT_EQ(PopupStage::SongThumb(name), nullptr) << name;
    }
    const auto thumb = PopupStage::SongThumb("song");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(PopupStage::SongThumb("song"), thumb) << "cached";
    EXPECT_EQ(PopupStage::SongThumb("missing_song"), nullptr);
}

// A thumbnail's pixels are decoded when it is first drawn, not when its row
// is filled. A file whose header is bad is refused at the fill: logged, and
// the row takes a default picture. One whose pixels alone are bad is found
// out at the first draw: logged then, and it draws as a default picture.
TEST_F(SongListTest, BadThumbnailsShowADefaultPictureWhenFirstNeeded) {
    const std::string resources = dataDir + "/res";
    std::filesystem::create_directories(resources + "/tracks");
    std::vector<std::uint8_t> png = engine::Texture(6, 3).EncodeToPng();
    const auto data = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1) + 4;
    ASSERT_LT(data + 2, png.end());
    data[0] = data[1] = 0;  // a compression method the decoder does not know
    std::ofstream(resources + "/tracks/bad_pixels.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(resources + "/tracks/bad_header.png") << "not a picture";
    engine::Paths::SetResourcesPath(resources);
    Build({{"a"}, {"b"}});
    Row(0)->data->idThumb = "bad_header";
    Row(1)->data->idThumb = "bad_pixels";
    const auto thumbOf = [this](int position) { return Row(position)->thumbImage->sprite; };
    Row(0)->thumbImage->sprite = nullptr;
    Row(1)->thumbImage->sprite = nullptr;
    Row(0)->FillData(false);
    Row(1)->FillData(false);

    EXPECT_TRUE(HasLogContaining("bad_header.png': not a PNG or JPEG image"));
    EXPECT_NE(std::find(list->defaultThumbs.begin(), list->defaultThumbs.end(), thumbOf(0)), list->defaultThumbs.end());
    const std::shared_ptr<engine::Sprite> late = thumbOf(1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->size, glm::vec2(6, 3)) << "from the header";
    EXPECT_FALSE(HasLogContaining("bad_pixels.png"));

    late->Prepare();
    EXPECT_TRUE(HasLogContaining("Cannot read the texture '" + resources + "/tracks/bad_pixels.png'"));
    const auto fallback = std::find_if(list->defaultThumbs.begin(), list->defaultThumbs.end(),
                                       [&](const auto& thumb) { return thumb->texture == late->texture && thumb->uv == late->uv; });
    ASSERT_NE(fallback, list->defaultThumbs.end());
    EXPECT_NE(late->texture, nullptr);
    EXPECT_EQ(late->size, (*fallback)->size);
}

}  // namespace
