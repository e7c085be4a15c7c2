/*
 * Runs the end of a run: books the score and diamonds, offers a continue or shows the result, and
 * leads on to a replay, another song or the song list. ShowEnd books first and then picks the
 * panel; the result plays as a chain of callbacks, stars, score, then figures, and its last step
 * fills the suggestion cards and reveals the buttons. The shared book remembers the best score
 * from before the run and the diamonds already credited, so a continued run is not paid twice.
 * Ways out pass through SettleRun, which pays any remainder and clears the book.
 */
#include "menus/result/UIGameOver.h"

#include "content/SoundManager.h"
#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameStatisticsRun.h"
#include "gameplay/ColorManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/UIBackgroundSprite.h"
#include "menus/songs/PopupStage.h"
#include "menus/result/UINewUnlock.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CorvantaLog.h"
#include "services/LocalizedManager.h"
#include "ui/GraphicExtend.h"
#include "ui/TextExtend.h"
#include "ui/UITextNumber.h"

#include <algorithm>
#include <exception>
#include <utility>

using Velora::Data::StageData;

namespace {

// Gives callers a blank stage in place of null, so a search that finds nothing still returns
// something with an id to read.
UIGameOver::StagePtr EmptyStage() { return std::make_shared<StageData>(LevelMode::Easy); }

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}

engine::Transform* TransformOf(const engine::Handle<engine::Text>& label) {
    engine::Text* t = label.Get();
    return t ? &t->transform() : nullptr;
}

void ShowButtonObject(const engine::Handle<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

// Replaces the first "{0}" only: "x{0}" with "12" gives "x12". A format without the mark comes
// back unchanged, and the value is then not shown.
std::string Formatted(const std::string& format, const std::string& value) {
    std::string out = format;
    if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
    return out;
}

// The run's stages in catalogue order.
const std::vector<UIGameOver::StagePtr>* Catalogue() {
    // The result points into DataManager's own list and is null when there is no stage data. Fetch
    // it anew for each use instead of storing it.
    const auto stages = DataManager::StageDatas();
    return stages ? &stages->list : nullptr;
}

}  // namespace

// The shared gate for suggestions, the next button and the skip choice. It does not look at
// isUnlocked, so a song can pass here while still locked.
bool UIGameOver::IsPlayable(const StageData& stage) { return !stage.id.empty() && stage.isPublish; }

void UIGameOver::Visit(engine::FieldVisitor& v) {
    UIGameOverBase::Visit(v);
    v("starImages", starImages), v("starHardImages", starHardImages), v("score", score);
    v("failedInfo", failedInfo, engine::FieldVisitor::Need::Optional);
    v("accurate", accurate), v("combo", combo), v("rank", rank), v("uiNewUnlocks", uiNewUnlocks);
    v("diamonds", diamonds, engine::FieldVisitor::Need::Optional);
}

void UIGameOver::OnCreated() {
    UIGameOverBase::OnCreated();
    // The listener holds a bare pointer to this screen, so the subscription must not outlive it.
    stateToken = GameStateManager::Listen(StatePhase::Screens, [this](GameState current, GameState) {
        static constexpr GameState hiding[] = {GameState::Idle, GameState::WaitGameOver, GameState::RebornContinue,
                                               GameState::RebornCheckPoint};
        // These states mean play is resuming or the menus have taken over, so neither panel may
        // stay up. The book closes only on Idle: after a continue the same run goes on and still
        // needs it.
        if (std::find(std::begin(hiding), std::end(hiding), current) != std::end(hiding)) Hide(nullptr);
        // Leaving a run for the song list by any other way closes its book too.
        if (current == GameState::Idle) SettleRun();
    });
}

bool UIGameOver::IsShowReborn() {
    const UIGameOver* screen = instance();
    ::GameConfig* config = DataManager::GameConfig();
    if (screen == nullptr || config == nullptr) return false;
    // Both limits must hold. The progress bound is inclusive, while the count is strict: with a
    // maximum of 2, an offer is made at rebornCount 0 and 1 but not at 2.
    return GameStatistics::Process() >= config->rebornOnlyProcess && screen->rebornCount < config->rebornCountMax();
}

int UIGameOver::BestBeforeRun() {
    const UIGameOver* screen = instance();
    // While the book is open, stage->score may already include this run. With an old best of 500
    // and a run of 800 the stage holds 800, and only the book still knows the 500 needed to call
    // it a record.
    if (screen != nullptr && screen->book.open) return screen->book.bestScore;
    const auto stage = DataManager::CurrentStage();
    return stage ? stage->score : 0;
}

void UIGameOver::Show(GameState gameState) {
    if (UIGameOver* screen = instance()) screen->ShowEnd(gameState);
    else engine::Log::Warning("UIGameOver", "No end-of-run screen to show");
}

void UIGameOver::ShowEnd(GameState gameState) {
    Status = 1;
    runFailed = gameState == GameState::GameOver;
    AdsManager::TotalTimePlay += static_cast<float>(GameStatisticsRun::TimePlayInGameEnd());
    // Brings isUnlocked up to date before anything reads it: a stage counts as unlocked when it is
    // free or its price has been paid in full. Nothing is ever locked again here.
    if (const auto* stages = Catalogue())
        for (const StagePtr& stage : *stages)
            if (stage && (stage->unlockPrice == 0 || stage->unlockPay >= stage->unlockPrice)) stage->isUnlocked = true;
    // Booked before the continue offer, so the result is already saved if the player leaves the
    // game while the offer is up.
    BookResult();
    if (gameState == GameState::GameOver && IsShowReborn()) ShowReborn();
    else ShowReward();
}

void UIGameOver::BookResult() {
    const StagePtr stage = DataManager::CurrentStage();
    // Opened once per run. A second end after a continue keeps the first entry, because
    // stage->score may by then hold this run's own score.
    if (stage && !book.open) book = {true, stage->score, 0};
    if (stage) {
        stage->score = std::max(stage->score, GameStatistics::Score());
        stage->accurate = std::max(stage->accurate, GameStatistics::Accurate);
        stage->combo = std::max(stage->combo, GameStatistics::Combo);
    }
    // Booked now; seen when the result shows, flying from its own figure.
    const int coins = GameStatistics::CoinEarn - book.coinsCredited;
    // Only diamonds not yet credited are booked. If the first end has 5 and the run is continued
    // to 12, the second end books 7.
    if (coins > 0) {
        const int shownFrom = CoinManager::Book(coins);
        // The starting total is kept from the first booking not yet shown, so in that example the
        // wallet counts through all 12 in one go.
        if (book.coinsToShow == 0) book.shownFrom = shownFrom;
        book.coinsToShow += coins;
    }
    // The credited amount never falls, so a lower CoinEarn cannot make the same diamonds count as
    // new later.
    book.coinsCredited = std::max(book.coinsCredited, GameStatistics::CoinEarn);
    DataManager::Save(true);
}

// Pays what the book has not credited, then zeroes both the counter and the book. A second call
// therefore finds nothing to pay, which matters because a button and the Idle state can each call
// it for the same run.
void UIGameOver::SettleRun() {
    const int coins = GameStatistics::CoinEarn - book.coinsCredited;
    if (coins > 0) CoinManager::Add(coins);
    if (book.open || coins > 0) GameStatistics::CoinEarn = 0;
    book = {};
}

void UIGameOver::InitRebornData() { UIGameOverBase::InitRebornData(); }

void UIGameOver::InitResultData() {
    UIGameOverBase::InitResultData();
    for (auto* row : {&starImages, &starHardImages})
        for (const auto& handle : *row)
            if (engine::Image* image = handle.Get()) {
                // Stars wait invisible and at double size, the values DOStarsAnimation starts
                // from; otherwise a delayed star would be visible before its turn.
                image->color.a = 0.0f;
                image->transform().SetLocalScale(glm::vec3(2.0f));
            }
    if (engine::GameObject* failed = failedInfo.Get()) failed->SetActive(runFailed);
    SetText(score, "0");
    SetText(accurate, "0");
    SetText(combo, "0");
    SetText(rank, "?");
    SetText(diamonds, std::to_string(GameStatistics::CoinEarn));
    // Hidden until ShowButton runs at the end of the animation chain, so the player cannot leave
    // by them halfway through the count.
    for (auto* button : {&backButton, &restartButton, &nextButton}) ShowButtonObject(*button, false);
}

void UIGameOver::OnShowResult() {
    // The exchange empties coinsToShow as it is read, so showing the result again does not fly the
    // same diamonds twice.
    if (book.coinsToShow > 0) CoinManager::Show(book.shownFrom, std::exchange(book.coinsToShow, 0), TransformOf(diamonds));
    // Each step looks the screen up again through this handle, since it may be destroyed while an
    // animation is still running.
    const engine::Handle<UIGameOver> self(this);
    DOStarsAnimation([self] {
        if (UIGameOver* a = self.Get())
            a->DOScoreAnimation([self] {
                if (UIGameOver* b = self.Get())
                    b->DONumberAnimation([self] {
                        UIGameOver* c = self.Get();
                        if (c == nullptr) return;
                        c->Status = 3;
                        engine::Log::InfoF("UIGameOver", "Result: stars={} score={} diamonds={} record={}",
                                           GameStatistics::Stars(), std::max(0, GameStatistics::Score()),
                                           c->book.coinsCredited, c->hightScore ? c->hightScore->text : std::string());
                        DataManager::Save(true);
                        c->SuggestionAds();
                        c->ShowButton();
                    }, 0.25f);
            }, 0.5f);
    });
}

// Stars start 0.15 s apart and take 0.25 s each, so three stars finish at 0.55 s. Only the last
// star shown carries onDone, which keeps the next step from starting more than once.
void UIGameOver::DOStarsAnimation(Action onDone) {
    const StagePtr stage = DataManager::CurrentStage();
    const bool easy = !stage || stage->levelMode() == LevelMode::Easy;
    const auto& row = easy ? starImages : starHardImages;
    const int stars = GameStatistics::Stars();
    const int shown = std::min(stars, static_cast<int>(row.size()));
    if (shown <= 0) {
        if (onDone) onDone();
        return;
    }
    for (int i = 0; i < shown; ++i) {
        engine::Image* image = row[static_cast<std::size_t>(i)].Get();
        const float delay = static_cast<float>(i) * 0.15f;
        const bool last = i == shown - 1;
        if (image == nullptr) {
            // With the last image missing no tween would report the end, so the chain is carried
            // on from here.
            if (last && onDone) onDone();
            continue;
        }
        GraphicExtend::DOFadeIn(image, 0.25f, delay, 0.0f, 1.0f);
        GraphicExtend::DOScale(image, 0.25f, 2.0f, 1.0f, delay, last ? onDone : Action{});
    }
}

void UIGameOver::DOScoreAnimation(Action onDone, float animationTime) {
    engine::Text* label = score.Get();
    if (label == nullptr) return;
    const int runScore = GameStatistics::Score();
    // A run without points has nothing to count or compare, so it shows dashes and goes straight
    // to the next step.
    if (runScore <= 0) {
        label->text = "--";
        if (onDone) onDone();
        return;
    }
    const int best = BestBeforeRun();
    const std::string countSound = soundScoreFxCount;
    const std::string bestSound = soundScoreFxBest;
    const std::string completeSound = soundScoreFxComplete;
    const engine::Handle<UIGameOver> self(this);
    TextExtend::DOText(
        label, 0, runScore, animationTime, 0.0f, scoreFormat,
        [runScore, countSound](int) {
            // The test is on the final score, not the number reached so far: a score of 10 or less
            // counts up silently from start to end.
            if (runScore > 10) SoundManager::Play(countSound);
        },
        [self, best, runScore, bestSound, completeSound, onDone] {
            UIGameOver* me = self.Get();
            if (me == nullptr) return;
            // The best itself was stored when the result was known.
            if (IsNewRecord(best, runScore)) {
                SoundManager::Play(bestSound);
                SetText(me->hightScore, LocalizedManager::Key("base_NewRecord"));
            } else {
                SoundManager::Play(completeSound);
                SetText(me->hightScore, LocalizedManager::Format("base_BestScore", {std::to_string(std::max(best, runScore))}));
            }
            if (onDone) onDone();
        });
}

// k counts the figures that have a value, and each starts at k times t. With t at 0.25, accuracy
// starts at 0.25 s, combo at 0.5 s and rank at 0.75 s. A figure shown as dashes takes no slot, so
// the later ones move forward.
void UIGameOver::DONumberAnimation(Action onDone, float t) {
    int k = 0;
    const StagePtr stage = DataManager::CurrentStage();
    const std::string countSound = soundFxCount;
    const std::string endSound = soundFxEnd;
    const auto count = [&](const engine::Handle<engine::Text>& label, int value, const std::string& format, float delay) {
        const int loud = value;
        TextExtend::DOText(
            label.Get(), 0, value, t, delay, format,
            [loud, countSound](int) {
                if (loud > 10) SoundManager::Play(countSound);
            },
            [endSound] { SoundManager::Play(endSound); });
    };
    if (engine::Text* label = accurate.Get()) {
        const int value = GameStatistics::Accurate;
        if (value <= 0) {
            label->text = "--";
        } else {
            if (stage) stage->accurate = std::max(stage->accurate, value);
            count(accurate, value, accurateFormat, t);
            k = 1;
        }
    }
    if (engine::Text* label = combo.Get()) {
        const int value = GameStatistics::Combo;
        if (value <= 0) {
            label->text = "--";
        } else {
            if (stage) stage->combo = std::max(stage->combo, value);
            k += 1;
            count(combo, value, comboFormat, static_cast<float>(k) * t);
        }
    }
    if (engine::Text* label = rank.Get()) {
        const std::string letters = GameStatistics::Rank();
        if (letters.empty()) {
            label->text = "--";
        } else {
            k += 1;
            TextExtend::DOText(label, "-", Formatted(rankFormat, letters), t, static_cast<float>(k) * t,
                               [endSound] { SoundManager::Play(endSound); }, engine::ScrambleMode::Uppercase);
        }
    }
    // Fires when the last figure starts, not when it ends: with all three present that is 0.75 s,
    // while the rank is still scrambling.
    engine::TweenManager::DelayedCall(static_cast<float>(k) * t, [onDone] {
        if (onDone) onDone();
    }, true).SetTarget(this);
}

void UIGameOver::SuggestionAds() {
    lastSuggestion = EmptyStage();
    // The first pick is stored so that the second call rules it out; without this both cards would
    // offer the same song. The second result is dropped because the call has already filled its
    // card.
    lastSuggestion = CheckStageUnlocked();
    CheckStageUnlocked();
}

UIGameOver::StagePtr UIGameOver::CheckStageUnlocked() {
    try {
        engine::Log::Info("UIGameOver", "lastSuggestion: " + (lastSuggestion ? lastSuggestion->id : std::string()));
        const auto* stages = Catalogue();
        if (stages == nullptr) return EmptyStage();
        const StagePtr current = DataManager::CurrentStage();
        const std::string currentId = current ? current->id : std::string();
        const std::string lastId = lastSuggestion ? lastSuggestion->id : std::string();
        const auto fits = [&](const StagePtr& s) { return s && IsPlayable(*s) && s->id != lastId && s->id != currentId; };
        StagePtr found;
        // First choice is the earliest song in the catalogue whose count is still zero.
        for (const StagePtr& s : *stages)
            if (fits(s) && s->count == 0) {
                found = s;
                break;
            }
        if (!found) {
            // Otherwise the song with the fewest stars wins. The sort works on a copy to leave the
            // catalogue's order alone, and being stable it settles ties by that order: stars of 2,
            // 0, 0 give the second song.
            std::vector<StagePtr> byStars(stages->begin(), stages->end());
            std::stable_sort(byStars.begin(), byStars.end(), [](const StagePtr& a, const StagePtr& b) {
                return (a ? a->star : 0) < (b ? b->star : 0);
            });
            for (const StagePtr& s : byStars)
                if (fits(s)) {
                    found = s;
                    break;
                }
        }
        if (!found) return EmptyStage();
        found->location = Location::Result;
        found->playType = PlayType::Result;
        std::shared_ptr<engine::Sprite> picture = PopupStage::SongThumb(found->idThumb);
        if (!picture) picture = PopupStage::DefaultThumb();
        const std::string description = found->description.empty() ? LocalizedManager::Key("base_LetsDance") : found->description;
        const engine::Handle<UIGameOver> self(this);
        // The impression is logged only if a card was free to show the song.
        if (SetNewUnlock(found, picture, found->name, description, true, [self, found] {
                if (UIGameOver* me = self.Get()) me->PlaySong(found);
            }, "") != nullptr)
            CorvantaLog::Song(SongEvent::song_impression, found.get());
        return found;
    } catch (const std::exception& e) {
        // A failure here costs only the suggestion: the caller goes on to ShowButton, so the
        // player can still leave the screen.
        engine::Log::Error("UIGameOver", std::string("CheckStageUnlocked: ") + e.what());
        return EmptyStage();
    }
}

UINewUnlock* UIGameOver::SetNewUnlock(StagePtr stageData, std::shared_ptr<engine::Sprite> sprite, const std::string& title,
                                      const std::string& description, bool canPlayWithoutAds, Action actionOnClick,
                                      const std::string& soundFx) {
    // Takes the first card not in use and counts the busy ones to stagger the entrance: no delay
    // for the first card, 0.25 s for the second. Returns null when no card is free.
    UINewUnlock* free = nullptr;
    int used = 0;
    for (const auto& handle : uiNewUnlocks) {
        UINewUnlock* card = handle.Get();
        if (card == nullptr) continue;
        if (card->inUse) ++used;
        else if (free == nullptr) free = card;
    }
    if (free == nullptr) return nullptr;
    free->Show(std::move(stageData), std::move(sprite), title, description, canPlayWithoutAds, std::move(actionOnClick),
               soundFx, 0.25f * static_cast<float>(used));
    return free;
}

// A card or the next button: the song becomes current with its look, then Next.
void UIGameOver::PlaySong(const StagePtr& song) {
    // A second tap while the screen is leaving must not change the current song again.
    if (IsLeaving()) return;
    CorvantaLog::Song(SongEvent::song_click, song.get());
    AnalyticsManager::LastAction("stage_next", song->id);
    if (auto stages = DataManager::StageDatas()) stages->SetCurrent(song);
    // Colours, background and surroundings all follow the song's index, so they are switched
    // together with the current song and before Next starts the way out.
    ColorManager::Set(song->index);
    UIBackgroundSprite::Set(song->index, 3);
    EnvironmentController::Set(song->index);
    DataManager::Save(true);
    Next();
}

void UIGameOver::ShowButton() {
    ShowButtonObject(backButton, true);
    ShowButtonObject(restartButton, true);
    StagePtr next;
    const StagePtr current = DataManager::CurrentStage();
    if (const auto* stages = Catalogue(); stages != nullptr && current)
        for (const StagePtr& s : *stages)
            if (s && IsPlayable(*s) && s->index > current->index) {
                next = s;
                break;
            }
    if (engine::Button* button = nextButton.Get(); button != nullptr && next) {
        next->location = Location::Result;
        next->playType = PlayType::Result;
        button->gameObject().SetActive(true);
        // The button outlives a single result, so the old handler is removed first; otherwise one
        // tap would also start the song of an earlier result.
        button->onClick.Clear();
        const engine::Handle<UIGameOver> self(this);
        button->onClick.Add(*this, [self, next] {
            if (UIGameOver* me = self.Get()) me->PlaySong(next);
        });
    }
    CheckScreenshot();
}

UIGameOver::StagePtr UIGameOver::NextSongForSkip() {
    const auto stages = DataManager::StageDatas();
    const StagePtr current = DataManager::CurrentStage();
    if (!stages || !current) return nullptr;
    std::vector<StagePtr> order;
    for (const StagePtr& s : stages->list)
        if (s && IsPlayable(*s)) order.push_back(s);
    // Least played first, then by index. From index 3, a song at 7 played once is chosen over one
    // at 4 played five times.
    std::stable_sort(order.begin(), order.end(), [](const StagePtr& a, const StagePtr& b) {
        return a->totalPlay != b->totalPlay ? a->totalPlay < b->totalPlay : a->index < b->index;
    });
    for (const StagePtr& s : order)
        if (s->index > current->index) return s;
    // No playable song lies further on, so a random one is tried. It may be missing or unplayable,
    // and callers must then handle null.
    StagePtr random = stages->GetRandom(*current);
    return random && IsPlayable(*random) ? random : nullptr;
}

void UIGameOver::ResetSuggestion() {
    // Besides hiding the cards this closes the run's book, so each way out must call it before
    // handing over to the base class.
    SettleRun();
    for (const auto& handle : uiNewUnlocks)
        if (UINewUnlock* card = handle.Get()) card->Hide();
}

void UIGameOver::Back(Action onDone) {
    if (IsLeaving()) return;
    AnalyticsManager::LastAction("stage_back", DataManager::CurrentStage() ? DataManager::CurrentStage()->id : "");
    ResetSuggestion();
    UIGameOverBase::Back(std::move(onDone));
}

void UIGameOver::Restart() {
    if (IsLeaving()) return;
    AnalyticsManager::LastAction("stage_restart", DataManager::CurrentStage() ? DataManager::CurrentStage()->id : "");
    ResetSuggestion();
    UIGameOverBase::Restart();
}

void UIGameOver::Next() {
    // PlaySong has made this check already; it is repeated for calls that reach Next directly.
    if (IsLeaving()) return;
    ResetSuggestion();
    UIGameOverBase::Next();
}
