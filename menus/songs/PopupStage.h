#pragma once
#include "content/OwnSongImport.h"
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
#include "platform/ui/Selectable.h"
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
    // How to add a favourite, shown while the favourites view has none.
    engine::Handle<engine::GameObject> favoritesEmpty;
    static constexpr const char* FavoritesEmptyKey = "base_FavoritesEmpty";
    engine::Handle<UIScrollSnapVertical> scrollView;
    std::vector<std::shared_ptr<engine::Sprite>> defaultThumbs;
    engine::Handle<engine::GameObject> notice;
    // The header's way into the ball shop and its dot; the shop wires them.
    engine::Handle<engine::Button> shopButton;
    engine::Handle<engine::GameObject> shopNotice;
    engine::Handle<StageUI> currentUI;
    std::vector<engine::Handle<StageUI>> objList;
    int indexOnBeat = 0;

    static PopupStage* instance() { return engine::StaticInstance<PopupStage>::instance(); }
    void Visit(engine::FieldVisitor& v) override;

    // A packaged thumbnail "tracks/<id>", cached; none for an empty or unsafe
    // id or a bad file header. Decoded when first drawn.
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
    void ShowFavoritesHint();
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

    // The player's own songs.
    static constexpr std::string_view FreeLocalSongKey = "FreeLocalSong";
    static constexpr const char* PickTitleKey = "base_SelectMusic";
    static constexpr const char* CreatingKey = "base_CreatingData";
    static constexpr float ImportErrorDelay = 1.0f;
    // What the next new entry has paid: 1 (free) until a song was imported.
    static int FreeLocalSong();
    static void SetFreeLocalSong(int value);
    // The empty own-song entry, made when offered and missing.
    void AddStageLocal();
    // Opens the picker for an empty entry; an imported song asks to be deleted.
    static void Pick(StageUI* stageUI);
    void PickCompleted(const std::string& urlMp3);
    void PickFailed(const std::string& error);
    void MidiCreatorStatusChanged(const std::string& status);
    // Asks, then deletes the song and saves.
    static void DelLocalSong(StageUI* stageUI);
    // The empty entry: an own song not imported yet.
    static bool IsLocalEntry(const Velora::Data::StageData& stage);
    bool isImporting() const { return importEntry != nullptr; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

private:
    static inline int defaultIndexThumb = -1;
    static inline std::map<std::string, std::shared_ptr<engine::Sprite>> songThumbs;

    engine::RoutineHandle doFillDataCoroutine;
    // While the list is filled: the rows added wait for one layout pass.
    bool addingRows = false;
    // The entry's stage while its import runs.
    std::shared_ptr<Velora::Data::StageData> importEntry;
    engine::Subscription statusToken;
    engine::Subscription beatToken;

    engine::Routine DOFillData();
    void SetSwitchesInteractable(bool interactable);
    bool Takes(const Velora::Data::StageData& stage) const;
    void SendImpressions();
    // The list is the main screen of the Idle state and leaves for a run.
    void OnStateChanged(GameState current);
    // The own-song import on the entry's stage, whichever row is current meanwhile.
    static engine::Routine DoImport(engine::Handle<PopupStage> self, std::shared_ptr<Velora::Data::StageData> entry,
                                    std::string picked);
    void Imported(const std::shared_ptr<Velora::Data::StageData>& entry, const OwnSongImport::Outcome& outcome);
    StageUI* RowOf(const std::shared_ptr<Velora::Data::StageData>& stage) const;
    void SetEntryStatus(const std::shared_ptr<Velora::Data::StageData>& entry, const std::string& status);
    void DeleteSong(StageUI* row);
};
