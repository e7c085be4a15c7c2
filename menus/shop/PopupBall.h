#pragma once
#include "core/BallData.h"
#include "platform/engine/Subscription.h"
#include "platform/engine/WallClock.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/AdEvent.h"
#include "ui/PopupBase.h"

#include <memory>
#include <string_view>
#include <vector>

class BallUI;

// The ball shop: one cell per ball of the catalogue, cloned from a template
// into a grid. A tapped cell previews its ball on the player; its buttons
// unlock it by its terms, put it in use or close the shop and play with it.
// A button pays coins for a watched video. Opening sets Shop; closing goes
// back to the song list (or to Ready when runs follow one another) and puts
// the ball in use back on the player.
class PopupBall : public PopupBase<PopupBall> {
public:
    using Ball = std::shared_ptr<Velora::Data::BallData>;
    using TimePoint = engine::WallClock::TimePoint;

    static constexpr std::string_view VideoItemId = "get_coin";
    // The notice dots come back at most this often.
    static constexpr auto NoticeInterval = std::chrono::minutes(5);
    static constexpr int Columns = 4;

    engine::Handle<engine::Button> coinGetWatchAVideoButton;
    engine::Handle<engine::Text> coinGetWatchAVideoStatus;
    int coinGetWatchAVideo = 35;
    engine::Handle<BallUI> currentUI;
    std::vector<engine::Handle<BallUI>> objList;
    TimePoint lastTimeNotice;
    // The wallet as the shop shows it.
    engine::Handle<engine::Text> walletText;

    PopupBall();
    void Visit(engine::FieldVisitor& v) override;

    // The main screen's shop button.
    void Show();
    static void Show(Ball data, Callback onCompleted, Callback onHide);
    void Hide();
    static void Hide(Callback onCompleted);

    void InitData() override;
    void FillData() override;
    static void ReFillData();
    void ResetData();
    void UpdatePreview();
    void OnSelected(BallUI* cell);
    void Sugessstion();
    void Sugessstion(Ball data, bool showNotice);
    void HideObject(engine::GameObject* target);

    // The cell's buttons.
    static void UnlockByCoin(BallUI* cell);
    static void UnlockByVideo(BallUI* cell);
    static void Select(BallUI* cell);
    static void Play(BallUI* cell);
    void OnVideoForCoins();

    BallUI* CellOf(std::string_view ballId) const;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Subscription coinToken;

    // The ball to suggest when none is given.
    Ball Candidate() const;
    void ShowNotices(bool shown);
    void PlaceCell(BallUI& cell, int position) const;
    static void Opened(const Ball& ball, UnlockType by);
};
