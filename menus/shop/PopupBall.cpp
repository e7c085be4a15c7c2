/*
 * Runs the ball shop: it builds a grid of BallUI cells from the catalogue, previews the tapped one
 * and handles buying, selecting and playing. Show suggests a ball once the popup has opened, and
 * OnSelected moves the buttons to its cell and announces it through SetChanged. The ball in use
 * changes through SetCurrent instead, in Opened, Select and Play, so closing the shop can announce
 * the old one again. Purchases end in Opened, which saves and refills. CurrentUI is the cell being
 * looked at, and FillData resets it to the ball in use.
 */
#include "menus/shop/PopupBall.h"

#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/UserData.h"
#include "menus/shop/BallUI.h"
#include "platform/engine/Log.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LocalizedManager.h"
#include "ui/DateTimeConverter.h"
#include "ui/PopupMes.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace {

constexpr std::string_view Tag = "PopupBall";

// Counts a screen only while its status is IsAnimationShow; one that has reached IsShow does not
// block the shop.
bool AnyScreenShowing() {
    return std::any_of(UIManager::ScreenList.begin(), UIManager::ScreenList.end(), [](const engine::Handle<UIAnimation>& s) {
        const UIAnimation* screen = s.Get();
        return screen != nullptr && screen->Status() == UIAnimStatus::IsAnimationShow;
    });
}

// Without a config the answer is no, so Hide takes the Idle path.
bool HyperCasual() {
    const ::GameConfig* config = DataManager::GameConfig();
    return config != nullptr && config->gameFlow() == GameMode::HyperCasual;
}

// Each cell's controls by its ball, so that a script reads like a player.
void NameCell(BallUI& cell, const std::string& id) {
    cell.gameObject().SetName("BallCell_" + id);
    const std::pair<engine::Handle<engine::Button>*, const char*> names[] = {
        {&cell.button, "Ball_"},           {&cell.buttonUnlockCoin, "Buy_"}, {&cell.buttonUnlockAds, "Watch_"},
        {&cell.buttonSelect, "Select_"},   {&cell.buttonSelected, "InUse_"}, {&cell.buttonPlay, "PlayWith_"},
    };
    // A handle without a button is skipped, so a cell need not have all of these controls.
    for (const auto& [handle, prefix] : names)
        if (engine::Button* button = handle->Get()) button->gameObject().SetName(prefix + id);
}

}  // namespace

PopupBall::PopupBall() : lastTimeNotice(DateTimeConverter::Fallback()) {}

void PopupBall::Visit(engine::FieldVisitor& v) {
    v("coinGetWatchAVideoButton", coinGetWatchAVideoButton), v("coinGetWatchAVideoStatus", coinGetWatchAVideoStatus);
    v("walletText", walletText), v("backButton", backButton), v("notices", notices);
}

void PopupBall::OnCreated() {
    // The base class does its own set-up first, before the listeners are added.
    PopupBase<PopupBall>::OnCreated();
    if (engine::Button* back = backButton.Get()) back->onClick.Add(*this, [this] { Hide(); });
    // Back on the main screen, the dots may point at a ball worth a look.
    GameStateManager::Listen(StatePhase::Screens, *this, [this](GameState current, GameState) {
        if (current == GameState::Idle) Sugessstion();
    });
}

void PopupBall::OnFirstFrame() {
    // The interface draws no size tags: a plain plus before the amount.
    if (engine::Text* label = coinGetWatchAVideoStatus.Get()) label->text = fmt::format("+{}", coinGetWatchAVideo);
    if (engine::Button* video = coinGetWatchAVideoButton.Get()) video->onClick.Add(*this, [this] { OnVideoForCoins(); });
    // The back key closes the shop as its own back button does.
    GameUIManager::SetPanel(GameUIManager::Panel::BallShop, *this,
                            {[] { return status() == UIAnimStatus::IsShow; }, [this] { Hide(); }, nullptr});
}

void PopupBall::OnEnabled() {
    // Coins can change while the shop is open, by a purchase or a video. Refilling updates the
    // price colours and the wallet together.
    coinToken = UserData::OnCoinChanged.Add([](int, int) { ReFillData(); });
}

void PopupBall::OnDisabled() { coinToken.Reset(); }

void PopupBall::Show() {
    Show(nullptr, nullptr, nullptr);
    // Runs even if the call above returned early, so asking for the shop puts the dots out either
    // way.
    ShowNotices(false);
}

// Without a shop nothing changes: the main screen stays as it is.
void PopupBall::Show(Ball data, Callback onCompleted, Callback onHide) {
    if (AnyScreenShowing()) return;
    PopupBall* shop = instance();
    if (shop == nullptr) {
        engine::Log::Warning(Tag, "There is no shop to open");
        return;
    }
    // The state changes only once a shop is known to exist, so a missing one cannot leave the game
    // in the shop state.
    GameStateManager::Shop();
    // The callback runs later, so it holds a handle and looks the shop up again instead of keeping
    // a bare pointer.
    const engine::Handle<PopupBall> self(shop);
    shop->AnimShow(
        [self, data] {
            if (PopupBall* opened = self.Get()) opened->Sugessstion(data, false);
        },
        std::move(onCompleted), std::move(onHide));
}

void PopupBall::Hide() { Hide(nullptr); }

// A ball only previewed leaves the player's ball as it was.
void PopupBall::Hide(Callback onCompleted) {
    // A caller with a callback decides what comes next, as Play does by loading the game; moving
    // to Ready or Idle first would get in its way.
    if (!onCompleted) {
        if (HyperCasual()) GameStateManager::Ready();
        else GameStateManager::Idle(false);
    }
    PopupBall* shop = instance();
    if (shop == nullptr) {
        // With no shop there is nothing to animate, but the caller's next step must still happen.
        if (onCompleted) onCompleted();
        return;
    }
    shop->AnimHide([onCompleted] {
        // Announces the ball in use again to replace the preview. This comes before onCompleted,
        // so that a ball set there, as in Play, has the last word.
        if (const auto balls = DataManager::BallDatas(); balls && balls->Current()) balls->SetChanged(balls->Current());
        if (onCompleted) onCompleted();
    });
}

// Does nothing while there are cells, so a second call adds no duplicates; ResetData has to run
// first for a rebuild.
void PopupBall::InitData() {
    const auto balls = DataManager::BallDatas();
    if (!balls || instance() == nullptr || !contentRect || itemsLength() > 0) return;
    for (const Ball& ball : balls->list) {
        if (!ball) continue;
        try {
            BallUI* cell = Add<BallUI>(-1);
            if (cell == nullptr) {
                // The child just added has no BallUI and is taken out, so that the children and
                // objList stay in step.
                RemoveChild(itemsLength() - 1);
                continue;
            }
            cell->data = ball;
            NameCell(*cell, ball->id);
            // The position is the number of cells kept so far, not the catalogue index, so a
            // skipped ball leaves no gap in the grid.
            PlaceCell(*cell, static_cast<int>(objList.size()));
            cell->OnSelected.Add(*this, [this](BallUI* tapped) { OnSelected(tapped); });
            if (ball->isSelected) currentUI = cell;
            objList.emplace_back(cell);
        } catch (const std::exception& error) {
            RemoveChild(itemsLength() - 1);
            engine::Log::ErrorF(Tag, "{} InitData: {}", gameObject().name(), error.what());
        }
    }
    UpdatePreview();
}

// A grid in catalogue order, the template's size apart.
void PopupBall::PlaceCell(BallUI& cell, int position) const {
    auto* rect = engine::RectTransform::Of(&cell.gameObject());
    const engine::RectTransform* shape = itemRect.Get();
    if (rect == nullptr || shape == nullptr) return;
    const glm::vec2 size = shape->sizeDelta();
    const int column = position % Columns;
    const int row = position / Columns;
    // Taking off half of the last column's number centres the grid: three columns stand at -1, 0
    // and 1 widths.
    rect->SetAnchoredPosition({(static_cast<float>(column) - (Columns - 1) / 2.0f) * size.x, -static_cast<float>(row) * size.y});
    if (engine::RectTransform* content = contentRect.Get()) {
        // Rounds up with the new cell counted in. With three columns, 2 cells before it give 5 / 3
        // = 1 row, and 3 give 6 / 3 = 2.
        const int rows = (static_cast<int>(objList.size()) + Columns) / Columns;
        content->SetSizeDelta({content->sizeDelta().x, static_cast<float>(std::max(rows, row + 1)) * size.y});
    }
}

void PopupBall::FillData() {
    if (instance() == nullptr || objList.empty()) return;
    BallUI* selected = nullptr;
    for (const auto& handle : objList) {
        BallUI* cell = handle.Get();
        if (cell == nullptr) continue;
        // Cells are filled with their buttons hidden; the chosen one gets them after the loop, so
        // two cells do not show them at once.
        cell->FillData(false);
        if (cell->data && cell->data->isSelected) selected = cell;
    }
    // With no ball marked as selected, the first cell stands in.
    if (selected == nullptr) selected = objList.front().Get();
    currentUI = selected;
    if (BallUI* walletShown = currentUI.Get()) walletShown->ShowButton(true);
    if (engine::Text* wallet = walletText.Get()) wallet->text = std::to_string(DataManager::UserData().totalCoin());
}

void PopupBall::ReFillData() {
    PopupBall* shop = instance();
    if (shop == nullptr || !shop->isActiveAndEnabled()) return;
    // Taken before FillData, which moves currentUI to the ball in use. If the player was
    // previewing another cell, OnSelected brings it back.
    BallUI* shown = shop->currentUI.Get();
    shop->FillData();
    // The cell the player was looking at stays the one shown.
    if (shown != nullptr && shown != shop->currentUI.Get()) shop->OnSelected(shown);
}

void PopupBall::ResetData() {
    // The handles go before the children they point to, so nothing here refers to a removed cell.
    objList.clear();
    currentUI = nullptr;
    RemoveAllChildren(true);
}

void PopupBall::UpdatePreview() {
    const BallUI* cell = currentUI.Get();
    const auto balls = DataManager::BallDatas();
    // SetChanged announces the ball for show; SetCurrent, which puts a ball in use, is left to the
    // buttons.
    if (cell != nullptr && cell->data && balls) balls->SetChanged(cell->data);
}

void PopupBall::OnSelected(BallUI* cell) {
    if (cell == nullptr) return;
    // Tapping the same cell again skips this step, so its buttons are not hidden and shown anew.
    if (BallUI* previous = currentUI.Get(); previous != nullptr && previous != cell) {
        previous->ShowButton(false);
        previous->Sugeesstion(false);
    }
    currentUI = cell;
    cell->ShowButton(true);
    cell->Sugeesstion(false);
    if (cell->data) AnalyticsManager::LogItem(cell->data.get());
    UpdatePreview();
}

void PopupBall::Sugessstion() { Sugessstion(nullptr, true); }

// Tries a Coin ball within reach after one more video: with 40 coins and a video worth 20, the
// limit is 60. Next comes a random locked ball by Coin, Star, then Ads, and last the ball in use.
PopupBall::Ball PopupBall::Candidate() const {
    const auto balls = DataManager::BallDatas();
    if (!balls) return nullptr;
    if (Ball affordable = balls->GetCanUnlock(UnlockType::Coin, DataManager::UserData().totalCoin() + coinGetWatchAVideo, false, false))
        return affordable;
    for (const UnlockType type : {UnlockType::Coin, UnlockType::Star, UnlockType::Ads})
        if (Ball locked = balls->GetNotUnlockedRandom(type)) return locked;
    return balls->Current();
}

void PopupBall::Sugessstion(Ball data, bool showNotice) {
    const Ball candidate = data ? data : Candidate();
    const TimePoint now = engine::WallClock::Now();
    if (showNotice && candidate && !candidate->isUnlocked) {
        // The dots light at most once per interval. Within it they are left as they are, neither
        // lit nor put out.
        if (now - lastTimeNotice > NoticeInterval) {
            lastTimeNotice = now;
            ShowNotices(true);
        }
    } else {
        ShowNotices(false);
    }
    // On the main screen the shop is inactive, so the work ends with the dots; selecting a cell is
    // for an open shop.
    if (!candidate || !gameObject().activeInHierarchy()) return;
    if (BallUI* cell = CellOf(candidate->id)) OnSelected(cell);
}

void PopupBall::ShowNotices(bool shown) {
    for (const auto& notice : notices)
        if (engine::GameObject* dot = notice.Get()) dot->SetActive(shown);
}

void PopupBall::HideObject(engine::GameObject* target) {
    if (target != nullptr) target->SetActive(false);
}

// Gives null when the ball has no cell, for instance before InitData has run.
BallUI* PopupBall::CellOf(std::string_view ballId) const {
    for (const auto& handle : objList)
        if (BallUI* cell = handle.Get(); cell != nullptr && cell->data && cell->data->id == ballId) return cell;
    return nullptr;
}

// The newly opened ball goes in use at once, and the save keeps it.
void PopupBall::Opened(const Ball& ball, UnlockType by) {
    ball->isUnlocked = true;
    ball->unlockBy = by;
    if (const auto balls = DataManager::BallDatas()) balls->SetCurrent(ball);
    AnalyticsManager::LastAction("ball_unlock", ball->id);
    DataManager::Save(false);
    ReFillData();
}

void PopupBall::UnlockByCoin(BallUI* cell) {
    if (cell == nullptr || !cell->data || cell->data->isUnlocked) return;
    // A shared pointer of its own keeps the record alive through the refills that follow, whatever
    // becomes of the cell.
    const Ball ball = cell->data;
    if (CoinManager::totalCoin() < ball->unlockPrice) {
        UIToast::ShowNotice(LocalizedManager::Key("base_NotEnoughDiamonds"));
        return;
    }
    // Paid up to exactly the price: if spending the coins refills the cells, MeetsTerms still says
    // no and Opened does the opening. With 80 coins and a price of 50, 30 remain.
    ball->unlockPay = ball->unlockPrice;
    CoinManager::Add(-ball->unlockPrice);
    Opened(ball, UnlockType::Coin);
}

void PopupBall::UnlockByVideo(BallUI* cell) {
    if (cell == nullptr || !cell->data || cell->data->isUnlocked) return;
    PopupBall* shop = instance();
    if (!AdsManager::IsConnected()) {
        PopupMes::Show(LocalizedManager::Key("base_NoInternet"), LocalizedManager::Key("base_CheckInternet"),
                       LocalizedManager::Key("base_Okie"));
        return;
    }
    const Ball ball = cell->data;
    AdsManager::ShowVideoReward(
        [ball](AdEvent result) {
            if (result == AdEvent::Success) {
                // Each finished video pays one. At a price of 3, the first two are saved as
                // progress and the third opens the ball.
                ++ball->unlockPay;
                if (ball->unlockPay >= ball->unlockPrice) Opened(ball, UnlockType::Ads);
                else {
                    DataManager::Save(false);
                    ReFillData();
                }
            }
            AdsManager::ShowNotice(result);
        },
        shop ? shop->gameObject().name() : std::string(Tag), ball.get());
}

// A locked ball is refused. ShowButton at the end swaps the select button for the in-use mark.
void PopupBall::Select(BallUI* cell) {
    if (cell == nullptr || !cell->data || !cell->data->isUnlocked) return;
    if (const auto balls = DataManager::BallDatas()) balls->SetCurrent(cell->data);
    AnalyticsManager::LastAction("ball_select", cell->data->id);
    DataManager::Save(false);
    cell->ShowButton(true);
}

void PopupBall::Play(BallUI* cell) {
    // The ball is taken before hiding starts, since the callback runs after the animation. A
    // locked one is not put in use, and the game loads with the current ball.
    const Ball ball = cell ? cell->data : nullptr;
    Hide([ball] {
        if (const auto balls = DataManager::BallDatas(); balls && ball && ball->isUnlocked) balls->SetCurrent(ball);
        GameStateManager::LoadGame();
    });
}

void PopupBall::OnVideoForCoins() {
    if (!AdsManager::IsConnected()) {
        PopupMes::Show(LocalizedManager::Key("base_NoInternet"), LocalizedManager::Key("base_CheckInternet"),
                       LocalizedManager::Key("base_Okie"));
        return;
    }
    Velora::Data::ItemData item;
    item.id = std::string(VideoItemId);
    const engine::Handle<PopupBall> self(this);
    AdsManager::ShowVideoReward(
        [self](AdEvent result) {
            PopupBall* shop = self.Get();
            // Both the amount and the label come from the shop, so it must still exist. Without a
            // label the coins are added with a null transform.
            if (result == AdEvent::Success && shop != nullptr) {
                engine::Text* label = shop->coinGetWatchAVideoStatus.Get();
                CoinManager::Add(shop->coinGetWatchAVideo, label ? &label->transform() : nullptr);
            }
            AdsManager::ShowNotice(result);
        },
        gameObject().name(), &item);
}
