#pragma once
#include "core/GameState.h"
#include "core/RebornType.h"
#include "core/StageData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIAnimation;
class UIReward;

// The end of a run: the continue offer with its count-down, the continue
// itself, the reward step, the opening of the result panel and the ways
// out (back, restart, next). T is the one concrete screen.
template <class T>
class UIGameOverBase : public engine::Component, public engine::StaticInstance<T> {
public:
    using Action = std::function<void()>;
    // The count-down's progress is kept in whole tenths of a second: a
    // float sum of 0.1 steps lands just short of a whole second.
    static constexpr int Tenths = 10;
    static constexpr int CountDownEnded = 99990;

    engine::Handle<UIAnimation> anim;
    // 1 showing, 2 hiding, 0 hidden, 3 the result panel has finished.
    int Status = 0;
    engine::Handle<UIReward> reward;
    engine::Handle<UIAnimation> animResult;
    engine::Handle<engine::Text> hightScore;
    engine::Handle<engine::Button> backButton;
    engine::Handle<engine::Button> restartButton;
    engine::Handle<engine::Button> nextButton;
    engine::Handle<engine::Button> shareButton;
    engine::Handle<engine::Image> shareImage;
    std::string shareTitle = "Can you beat me!?";
    std::string shareMessage = "FREE! Get it now...!";
    engine::Handle<UIAnimation> animContinue;
    RebornType rebornType = RebornType::Continue;
    // Continues taken in this run.
    int rebornCount = 0;
    engine::Handle<engine::Text> rebornByDes;
    engine::Handle<engine::Text> rebornByInfo;
    int rebornElapsedTenths = 0;
    int rebornCountDown = 5;
    int rebornNoThanks = 1;
    engine::Handle<engine::Text> rebornByCountDownText;
    engine::Handle<engine::Image> rebornByCountDownImage;
    engine::Handle<engine::RectTransform> rebornByCountDownImageDotTransform;
    engine::Handle<engine::Button> rebornBySkipButton;
    engine::Handle<engine::Button> noThanksButton;
    engine::Handle<engine::Button> rebornByFreeButton;
    engine::Handle<engine::Button> rebornByAdsButton;
    engine::Handle<engine::Button> nextByAdsButton;
    engine::Handle<engine::Button> rebornByCoinButton;
    int rebornByCoinTotalCost = 0;
    std::string timeStr;
    std::string timeStrLast;

    static T* instance() { return engine::StaticInstance<T>::instance(); }
    // Hidden or on its way out: a second way out would change the state twice.
    bool IsLeaving() const { return Status == 0 || Status == 2; }
    float rebornElapsedTime() const { return static_cast<float>(rebornElapsedTenths) / Tenths; }

    // The stored free continues ("gameFreeReborn"), never below 0.
    int isCanFreeReborn();
    void SetIsCanFreeReborn(int value);

    void Visit(engine::FieldVisitor& v) override;

    void Hide(Action onHideDone);
    static void ForceHide(Action onHideDone);
    // One second off the count-down, never past its end.
    void SkipCountDown();
    // The back key on the panel that is up: skip a second of the offer, or
    // leave the result for the list. False when neither panel is up.
    bool OnBackKey();
    void Share();
    void CheckScreenshot();

    virtual void NoReborn();
    virtual void ShowReward();
    virtual void ShowResult();
    virtual void ShowReborn();
    virtual void InitResultData();
    virtual void InitRebornData();
    virtual void OnShowResult() = 0;
    virtual void Back(Action onDone);
    virtual void Restart();
    virtual void RebornByFree();
    virtual void RebornByCoin();
    virtual void RebornByAds();
    virtual void Reborn();
    virtual void Next();
    virtual void CheckToShowInterstitialAds(const Velora::Data::ItemData* itemData, Action onDone);

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    virtual void BindButtons();

    engine::Routine DORebornCountDown();
    void CountDownTick();
    void EndCountDown();
    // Whether the offer counts down (the song-list flow, or the hyper-casual one when told to).
    static bool OffersContinue();
    // Skip to a next song after the count-down of the hyper-casual flow.
    void SkipToNext(std::shared_ptr<Velora::Data::StageData> song);

private:
    std::vector<Action> afterHide;
    int freeReborn = -1;
};
