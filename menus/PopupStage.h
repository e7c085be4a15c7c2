#pragma once
#include "core/StageData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/StaticInstance.h"
#include "platform/engine/Subscription.h"
#include "core/GameState.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "ui/UIAnimation.h"
#include "ui/UIScrollSnapVertical.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class StageUI;

// The song list, the main screen between runs: one row per stage of the
// catalogue on a vertical snapping list, filtered by a view. The centred
// row follows the catalogue's current stage: its song plays as the menu
// preview, theme, background and environment follow its index, and the
// current row pulses on the beats.
class PopupStage : public engine::Component, public engine::StaticInstance<PopupStage> {
public:
    enum class ViewType { Favorite = 0, All = 1, Local = 2 };
    using Done = std::function<void()>;
    static constexpr std::string_view ImpressionId = "SongImpression";
    static constexpr float ImpressionDelay = 2.0f;

    ViewType viewType = ViewType::All;
    bool addLocalSong = false;
    std::vector<engine::Handle<engine::Toggle>> switchToggles;
    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::GameObject> comingSoon;
    engine::Handle<UIScrollSnapVertical> scrollView;
    std::vector<std::shared_ptr<engine::Sprite>> defaultThumbs;
    engine::Handle<engine::GameObject> notice;
    engine::Handle<StageUI> currentUI;
    std::vector<engine::Handle<StageUI>> objList;
    int indexOnBeat = 0;

    static PopupStage* instance() { return engine::StaticInstance<PopupStage>::instance(); }
    void Visit(engine::FieldVisitor& v) override;

    // A packaged thumbnail "tracks/<id>", cached; none for an empty or unsafe id.
    static std::shared_ptr<engine::Sprite> SongThumb(const std::string& idThumb);
    // The fallback thumbnails handed out in turn.
    static std::shared_ptr<engine::Sprite> DefaultThumb();
    // A name from a stage list that may be looked up as a file: safe and never the save.
    static bool IsSafeThumbName(std::string_view name);

    void FillData();
    static void ReFillData();
    static void InitData();
    static void ReInitData();
    static void ResetData();
    void Switch(ViewType type);
    void DOInit(bool autoFill);
    void AddStage(const std::shared_ptr<Velora::Data::StageData>& stage, int index, bool updateLayout);
    void AddNewStage();
    void DelStage(StageUI* stageUI, bool removeInData);
    static void RemoveFavorite(StageUI* stageUI);
    static void Play(StageUI* stageUI);
    void OnSelected(StageUI* row);
    void CheckToPlayMusic();
    void CheckSuggestion();
    static void ScrollTo(int index, Done onDone = nullptr);
    StageUI* GetStageUI(int index) const;
    // The position in the shown list of the row showing that stage; -1 when none.
    int PositionOf(std::string_view stageId) const;
    static StageUI* CurrentUI();
    static void SetCurrentUI(StageUI* row);
    void OnRhythmHandle(float peak);
    void MusicManager_OnClipChanged(const std::string& clipName);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

private:
    static inline int defaultIndexThumb = -1;
    static inline std::map<std::string, std::shared_ptr<engine::Sprite>> songThumbs;

    engine::RoutineHandle doFillDataCoroutine;
    engine::Subscription beatToken;

    engine::Routine DOFillData();
    void SetSwitchesInteractable(bool interactable);
    bool Takes(const Velora::Data::StageData& stage) const;
    void SendImpressions();
    // The list is the main screen of the Idle state and leaves for a run.
    void OnStateChanged(GameState current);
};
