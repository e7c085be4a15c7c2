#include "core/GameConfig.h"

#include "services/AppServicesHelper.h"

#include <algorithm>
#include <array>

namespace {

// Stores the replacement when the stored value breaks the rule.
template <class V, class Bad>
V Repair(V& field, Bad isBad, V replacement) {
    if (isBad(field)) field = replacement;
    return field;
}

constexpr auto Negative = [](auto v) { return v < 0; };
constexpr auto NotPositive = [](auto v) { return v <= 0; };

using Kind = GameConfig::RemoteKind;

// Reading a whole or fractional key through the repairing getter, writing it
// into the stored field: one row per remote key.
struct RemoteField {
    GameConfig::RemoteKey key;
    AnalyticsValue (*get)(GameConfig&);
    void (*set)(GameConfig&, const AnalyticsValue&);
};

int AsInt(const AnalyticsValue& v) { return std::get<int>(v); }
float AsFloat(const AnalyticsValue& v) { return std::get<float>(v); }
const std::string& AsText(const AnalyticsValue& v) { return std::get<std::string>(v); }

#define VELORA_TEXT(name) \
    {{#name, Kind::Text}, [](GameConfig& c) { return AnalyticsValue(c.name); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.name = AsText(v); }}
#define VELORA_FIELD_INT(name) \
    {{#name, Kind::Whole}, [](GameConfig& c) { return AnalyticsValue(int(c.name)); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.name = AsInt(v); }}
#define VELORA_PROP_INT(name, setter) \
    {{#name, Kind::Whole}, [](GameConfig& c) { return AnalyticsValue(int(c.name())); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.setter(AsInt(v)); }}
#define VELORA_PROP_FLOAT(name, setter) \
    {{#name, Kind::Fraction}, [](GameConfig& c) { return AnalyticsValue(c.name()); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.setter(AsFloat(v)); }}

const std::array<RemoteField, 31> remoteFields = {{
    VELORA_TEXT(remoteData),
    VELORA_FIELD_INT(timePlayToShowAds),
    VELORA_FIELD_INT(timePlayRedueToShowAds),
    VELORA_FIELD_INT(completeGameToShowAds),
    VELORA_FIELD_INT(suggestUpdateVersion),
    VELORA_PROP_INT(winStreakMode, SetWinStreakMode),
    VELORA_PROP_INT(playStart, SetPlayStart),
    VELORA_PROP_INT(removeObstacle, SetRemoveObstacle),
    VELORA_PROP_INT(removeObstacleStep, SetRemoveObstacleStep),
    VELORA_TEXT(gameStageUrl),
    VELORA_TEXT(gameStageData),
    VELORA_PROP_FLOAT(gameDifficult, SetGameDifficult),
    VELORA_FIELD_INT(gamePlayAtFirstTime),
    VELORA_PROP_FLOAT(gameDifficultMax, SetGameDifficultMax),
    VELORA_PROP_FLOAT(gameSpeedMin, SetGameSpeedMin),
    VELORA_PROP_FLOAT(gameSpeedMax, SetGameSpeedMax),
    VELORA_PROP_FLOAT(gameTileMoveIn, SetGameTileMoveIn),
    VELORA_PROP_INT(gameVibrate, SetGameVibrate),
    VELORA_FIELD_INT(gameVisualVibration),
    VELORA_PROP_FLOAT(gameShowTutorialControl, SetGameShowTutorialControl),
    VELORA_PROP_FLOAT(gameShowTutorialOnLoading, SetGameShowTutorialOnLoading),
    VELORA_PROP_INT(gameShowProcessReward, SetGameShowProcessReward),
    {{"gameFlow", Kind::Whole}, [](GameConfig& c) { return AnalyticsValue(static_cast<int>(c.gameFlow())); },
     [](GameConfig& c, const AnalyticsValue& v) { c.SetGameFlow(static_cast<GameMode>(AsInt(v))); }},
    {{"gameShowLevelMode", Kind::Whole},
     [](GameConfig& c) { return AnalyticsValue(static_cast<int>(c.gameShowLevelMode())); },
     [](GameConfig& c, const AnalyticsValue& v) { c.SetGameShowLevelMode(static_cast<ShowGameLevelMode>(AsInt(v))); }},
    VELORA_PROP_INT(rebornFree, SetRebornFree),
    VELORA_PROP_INT(rebornCountMax, SetRebornCountMax),
    VELORA_PROP_INT(rebornAutoHide, SetRebornAutoHide),
    VELORA_PROP_INT(rebornCountDown, SetRebornCountDown),
    VELORA_PROP_INT(rebornNoThanks, SetRebornNoThanks),
    {{"rebornOnlyProcess", Kind::Fraction}, [](GameConfig& c) { return AnalyticsValue(c.rebornOnlyProcess); },
     [](GameConfig& c, const AnalyticsValue& v) { c.rebornOnlyProcess = AsFloat(v); }},
    VELORA_FIELD_INT(rebornShowOnHyperMode),
}};

#undef VELORA_TEXT
#undef VELORA_FIELD_INT
#undef VELORA_PROP_INT
#undef VELORA_PROP_FLOAT

const std::array<GameConfig::RemoteKey, remoteFields.size()> remoteKeys = [] {
    std::array<GameConfig::RemoteKey, remoteFields.size()> keys{};
    std::transform(remoteFields.begin(), remoteFields.end(), keys.begin(), [](const RemoteField& f) { return f.key; });
    return keys;
}();

// The remote service answers these for a key it does not know.
bool IsMissing(const AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
    if (const auto* whole = std::get_if<int>(&value)) return *whole == GameConfig::MissingNumber;
    if (const auto* fraction = std::get_if<float>(&value))
        return *fraction == static_cast<float>(GameConfig::MissingNumber);
    return true;
}

}  // namespace

float GameConfig::gameDifficult() {
    _gameDifficult = std::clamp(_gameDifficult, 0.0f, 2.0f);
    return _gameDifficult;
}
float GameConfig::gameDifficultMax() { return Repair(_gameDifficultMax, Negative, 2.0f); }
float GameConfig::gameSpeedMin() { return Repair(_gameSpeedMin, NotPositive, 8.0f); }
float GameConfig::gameSpeedMax() { return Repair(_gameSpeedMax, NotPositive, 12.0f); }
float GameConfig::gameTileMoveIn() { return Repair(_gameTileMoveIn, Negative, 0.0f); }
float GameConfig::gameShowTutorialControl() { return Repair(_gameShowTutorialControl, Negative, 0.0f); }
float GameConfig::gameShowTutorialOnLoading() { return Repair(_gameShowTutorialOnLoading, Negative, 0.0f); }
std::int32_t GameConfig::gameShowProcessReward() { return Repair(_gameShowProcessReward, Negative, 1); }
std::int32_t GameConfig::winStreakMode() {
    _winStreakMode = std::clamp(_winStreakMode, 0, 1);
    return _winStreakMode;
}
std::int32_t GameConfig::playStart() { return Repair(_playStart, Negative, 100); }
std::int32_t GameConfig::removeObstacle() {
    _removeObstacle = std::clamp(_removeObstacle, 0, 1);
    return _removeObstacle;
}
std::int32_t GameConfig::removeObstacleStep() { return Repair(_removeObstacleStep, NotPositive, 2); }
std::int32_t GameConfig::liveAtStart() { return Repair(_liveAtStart, Negative, 3); }
std::int32_t GameConfig::liveAtReborn() { return Repair(_liveAtReborn, NotPositive, 1); }
std::int32_t GameConfig::rebornCountDown() { return Repair(_rebornCountDown, Negative, 5); }
std::int32_t GameConfig::rebornCountMax() { return Repair(_rebornCountMax, Negative, 0); }
std::int32_t GameConfig::rebornFree() { return Repair(_rebornFree, Negative, 0); }
std::int32_t GameConfig::rebornAutoHide() { return Repair(_rebornAutoHide, Negative, 1); }
std::int32_t GameConfig::rebornNoThanks() { return Repair(_rebornNoThanks, Negative, 0); }

std::span<const GameConfig::RemoteKey> GameConfig::RemoteKeys() { return remoteKeys; }

std::map<std::string, AnalyticsValue> GameConfig::RemoteDefaults() {
    std::map<std::string, AnalyticsValue> defaults;
    for (const RemoteField& field : remoteFields) defaults.emplace(std::string(field.key.key), field.get(*this));
    return defaults;
}

void GameConfig::ApplyRemote(const RemoteReaders& readers) {
    for (const RemoteField& field : remoteFields) {
        const std::string key(field.key.key);
        AnalyticsValue value;
        switch (field.key.kind) {
            case Kind::Text: value = readers.text ? readers.text(key) : std::string(); break;
            case Kind::Whole: value = readers.whole ? readers.whole(key) : MissingNumber; break;
            case Kind::Fraction:
                value = readers.fraction ? readers.fraction(key) : static_cast<float>(MissingNumber);
                break;
        }
        if (!IsMissing(value)) field.set(*this, value);
    }
}

void GameConfig::ApplyRemote() {
    ApplyRemote({&AppServicesHelper::RemoteGetValueString, &AppServicesHelper::RemoteGetValueInt,
                 &AppServicesHelper::RemoteGetValueFloat});
}
