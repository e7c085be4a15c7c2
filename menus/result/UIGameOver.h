#pragma once
#include "menus/result/UIGameOverBase.h"
#include "platform/engine/Subscription.h"
#include "platform/ui/Sprite.h"

#include <memory>
#include <string>
#include <vector>

class UINewUnlock;

// The end-of-run screen: the continue offer and the result panel with the
// run's stars, score and record line, accuracy, combo and rank counted up,
// two suggested songs and the next song. The run's bests and diamonds are
// booked as soon as its result is known, so no way out (or none at all)
// can lose them.
class UIGameOver : public UIGameOverBase<UIGameOver> {
public:
    using StagePtr = std::shared_ptr<Velora::Data::StageData>;

    static constexpr const char* FailedKey = "base_Failed";

    std::vector<engine::Handle<engine::Image>> starImages;
    std::vector<engine::Handle<engine::Image>> starHardImages;
    engine::Handle<engine::Text> score;
    // Shown on the result of a failed run only.
    engine::Handle<engine::GameObject> failedInfo;
    std::string scoreFormat = "{0}";
    std::string soundScoreFxCount = "sfx_score_count";
    std::string soundScoreFxComplete = "sfx_score_complete";
    std::string soundScoreFxBest = "sfx_score_best";
    engine::Handle<engine::Text> accurate;
    std::string accurateFormat = "{0}<size=14>%</size>";
    engine::Handle<engine::Text> combo;
    std::string comboFormat = "<size=14>x</size>{0}";
    engine::Handle<engine::Text> rank;
    // The run's diamonds, where they fly to the wallet from.
    engine::Handle<engine::Text> diamonds;
    std::string rankFormat = "{0}";
    std::string soundFxCount;
    std::string soundFxEnd;
    std::vector<engine::Handle<UINewUnlock>> uiNewUnlocks;
    StagePtr lastSuggestion = std::make_shared<Velora::Data::StageData>(LevelMode::Easy);

    // The screen's entry at a run's end, GameOver or Complete; nothing without the screen.
    static void Show(GameState gameState);
    // Whether a continue may be offered now.
    static bool IsShowReborn();
    // The current stage's best score from before this run's result was booked.
    static int BestBeforeRun();
    // A record beats an earlier best: a first score, passed or failed, sets none.
    static bool IsNewRecord(int best, int score) { return best > 0 && score > best; }
    // The song the hyper-casual flow skips to: the least played after the current one.
    static StagePtr NextSongForSkip();
    // A stage a card or the next button may start: published, with content.
    static bool IsPlayable(const Velora::Data::StageData& stage);

    void Visit(engine::FieldVisitor& v) override;

    void InitResultData() override;
    void InitRebornData() override;
    void OnShowResult() override;
    void Back(Action onDone) override;
    void Restart() override;
    void Next() override;

    void ShowButton();
    void SuggestionAds();
    StagePtr CheckStageUnlocked();
    UINewUnlock* SetNewUnlock(StagePtr stageData, std::shared_ptr<engine::Sprite> sprite, const std::string& title,
                              const std::string& description, bool canPlayWithoutAds, Action actionOnClick,
                              const std::string& soundFx);
    void ResetSuggestion();
    void DOStarsAnimation(Action onDone);
    void DOScoreAnimation(Action onDone, float animationTime);
    void DONumberAnimation(Action onDone, float animationTime);

protected:
    void OnCreated() override;

private:
    // What this run has booked: the bests it found and the diamonds already credited.
    struct RunBook {
        bool open = false;
        int bestScore = 0;
        int coinsCredited = 0;
        // Credited and not yet seen: the wallet showed shownFrom before them.
        int coinsToShow = 0;
        int shownFrom = 0;
    };

    void ShowEnd(GameState gameState);
    // Stores the bests and credits the diamonds not yet credited, then
    // saves; the wallet shows them when the result does.
    void BookResult();
    // The rest of the run's diamonds; the next run starts its own book.
    void SettleRun();
    void PlaySong(const StagePtr& song);

    RunBook book;
    bool runFailed = false;
    engine::Subscription stateToken;
};
