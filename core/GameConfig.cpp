/*
 * Guards the game's settings from two sides. Getters repair a bad stored number and write the
 * result back, while the remoteFields table says for each remote key how to read, write and bound
 * its setting. RemoteDefaults walks that table to collect the current values; ApplyRemote walks it
 * to ask a reader for each key, and stores an answer only when it is neither missing nor out of
 * range.
 */
#include "core/GameConfig.h"

#include "platform/engine/Log.h"
#include "services/AppServicesHelper.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Stores the replacement when the stored value breaks the rule.
template <class V, class Bad>
V Repair(V& field, Bad isBad, V replacement) {
    // Writing the replacement back means later reads, direct ones included, see the repaired value
    // too.
    if (isBad(field)) field = replacement;
    return field;
}

// Negative lets zero stand, for settings where zero is a usable value; NotPositive replaces zero
// as well.
constexpr auto Negative = [](auto v) { return v < 0; };
constexpr auto NotPositive = [](auto v) { return v <= 0; };

using Kind = GameConfig::RemoteKind;

// Generous bounds around the shipped values, as the level tuning has them:
// only a value the game cannot run with falls outside. A bound marked open
// excludes its own value.
struct Range {
    double low = 0.0;
    double high = 0.0;
    bool lowOpen = false;
    // Written so that a NaN is outside too.
    bool Holds(double value) const { return (lowOpen ? value > low : value >= low) && value <= high; }
};

constexpr Range Within(double low, double high) { return {low, high, false}; }
// Above(0, 1000) refuses 0 but accepts 1000: only the low end is open.
constexpr Range Above(double low, double high) { return {low, high, true}; }

// An enumeration's values as one range; only a gapless one can be read so.
template <NamedEnum E>
constexpr Range EnumRange() {
    // The first entry seeds both bounds, so the table must not be empty; the order of its entries
    // does not matter.
    const auto& table = EnumNames<E>::table;
    auto low = static_cast<double>(table.front().first);
    auto high = low;
    for (const auto& entry : table) {
        low = std::min(low, static_cast<double>(entry.first));
        high = std::max(high, static_cast<double>(entry.first));
    }
    return Within(low, high);
}
template <NamedEnum E>
constexpr bool Gapless() {
    // Compares the count of whole numbers in the range with the count of entries, taking the
    // entries as distinct. Values 0, 1, 2 give 2 - 0 + 1 = 3 and match three entries; 0, 1, 3 give
    // 4 and fail.
    const Range range = EnumRange<E>();
    return range.high - range.low + 1.0 == static_cast<double>(EnumNames<E>::table.size());
}
// The enum rows check a remote number by range alone and then cast it. With a gap in either
// enumeration, an undefined value would pass, so the build stops here instead.
static_assert(Gapless<GameMode>() && Gapless<ShowGameLevelMode>());

// Reading a whole or fractional key through the repairing getter, writing it
// into the stored field, and the values the key may take: one row per remote
// key. Texts have no range (the document caps their size).
struct RemoteField {
    GameConfig::RemoteKey key;
    AnalyticsValue (*get)(GameConfig&);
    void (*set)(GameConfig&, const AnalyticsValue&);
    Range range;
};

// These throw std::bad_variant_access when the value holds another type, so a row's Kind must
// match the type its setter reads.
int AsInt(const AnalyticsValue& v) { return std::get<int>(v); }
float AsFloat(const AnalyticsValue& v) { return std::get<float>(v); }
const std::string& AsText(const AnalyticsValue& v) { return std::get<std::string>(v); }

// The member's name becomes the remote key as well: renaming a member here changes the key the
// remote service is asked for.
#define VELORA_TEXT(name) \
    {{#name, Kind::Text}, [](GameConfig& c) { return AnalyticsValue(c.name); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.name = AsText(v); }, {}}
#define VELORA_FIELD_INT(name, range) \
    {{#name, Kind::Whole}, [](GameConfig& c) { return AnalyticsValue(int(c.name)); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.name = AsInt(v); }, range}
// Reads through the getter and writes through the setter, so a value reported as a default has
// already been repaired.
#define VELORA_PROP_INT(name, setter, range) \
    {{#name, Kind::Whole}, [](GameConfig& c) { return AnalyticsValue(int(c.name())); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.setter(AsInt(v)); }, range}
#define VELORA_PROP_FLOAT(name, setter, range) \
    {{#name, Kind::Fraction}, [](GameConfig& c) { return AnalyticsValue(c.name()); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.setter(AsFloat(v)); }, range}
// The enumeration travels as a whole number. Its range comes from the enumeration's own table, so
// a value added there is accepted here without touching the row.
#define VELORA_PROP_ENUM(name, setter, Enum) \
    {{#name, Kind::Whole}, [](GameConfig& c) { return AnalyticsValue(static_cast<int>(c.name())); }, \
     [](GameConfig& c, const AnalyticsValue& v) { c.setter(static_cast<Enum>(AsInt(v))); }, EnumRange<Enum>()}

constexpr double Day = 24 * 60 * 60;
// A double holds every 32-bit whole number exactly, so this bound is not rounded.
constexpr double Whole32 = std::numeric_limits<std::int32_t>::max();

// Keep the size equal to the number of rows. Too many rows fail to compile, but too few would
// leave empty ones whose null get and set are called by the loops below.
const std::array<RemoteField, 31> remoteFields = {{
    VELORA_TEXT(remoteData),
    VELORA_FIELD_INT(timePlayToShowAds, Within(0, Day)),
    VELORA_FIELD_INT(timePlayRedueToShowAds, Within(0, Day)),
    VELORA_FIELD_INT(completeGameToShowAds, Within(0, 1000)),
    VELORA_FIELD_INT(suggestUpdateVersion, Within(0, Whole32)),
    VELORA_PROP_INT(winStreakMode, SetWinStreakMode, Within(0, 1)),
    VELORA_PROP_INT(playStart, SetPlayStart, Within(0, 1000000)),
    VELORA_PROP_INT(removeObstacle, SetRemoveObstacle, Within(0, 1)),
    VELORA_PROP_INT(removeObstacleStep, SetRemoveObstacleStep, Within(1, 1000)),
    VELORA_TEXT(gameStageUrl),
    VELORA_TEXT(gameStageData),
    VELORA_PROP_FLOAT(gameDifficult, SetGameDifficult, Within(0, 2)),
    VELORA_FIELD_INT(gamePlayAtFirstTime, Within(0, 1)),
    VELORA_PROP_FLOAT(gameDifficultMax, SetGameDifficultMax, Within(0, 10)),
    // Road units a second, bounded as the fever's speed is in the tuning.
    VELORA_PROP_FLOAT(gameSpeedMin, SetGameSpeedMin, Above(0, 1000)),
    VELORA_PROP_FLOAT(gameSpeedMax, SetGameSpeedMax, Above(0, 1000)),
    // A share of the song's progress.
    VELORA_PROP_FLOAT(gameTileMoveIn, SetGameTileMoveIn, Within(0, 1)),
    VELORA_PROP_INT(gameVibrate, SetGameVibrate, Within(-1, 1)),
    VELORA_FIELD_INT(gameVisualVibration, Within(0, 2)),
    VELORA_PROP_FLOAT(gameShowTutorialControl, SetGameShowTutorialControl, Within(0, 1)),
    // Seconds the loading screen stays at least.
    VELORA_PROP_FLOAT(gameShowTutorialOnLoading, SetGameShowTutorialOnLoading, Within(0, 60)),
    VELORA_PROP_INT(gameShowProcessReward, SetGameShowProcessReward, Within(0, 1000)),
    VELORA_PROP_ENUM(gameFlow, SetGameFlow, GameMode),
    VELORA_PROP_ENUM(gameShowLevelMode, SetGameShowLevelMode, ShowGameLevelMode),
    VELORA_PROP_INT(rebornFree, SetRebornFree, Within(0, 1000)),
    VELORA_PROP_INT(rebornCountMax, SetRebornCountMax, Within(0, 1000)),
    VELORA_PROP_INT(rebornAutoHide, SetRebornAutoHide, Within(0, 1)),
    // Seconds, counted in tenths.
    VELORA_PROP_INT(rebornCountDown, SetRebornCountDown, Within(0, 600)),
    VELORA_PROP_INT(rebornNoThanks, SetRebornNoThanks, Within(0, 600)),
    {{"rebornOnlyProcess", Kind::Fraction}, [](GameConfig& c) { return AnalyticsValue(c.rebornOnlyProcess); },
     [](GameConfig& c, const AnalyticsValue& v) { c.rebornOnlyProcess = AsFloat(v); }, Within(0, 1)},
    VELORA_FIELD_INT(rebornShowOnHyperMode, Within(0, 1)),
}};

#undef VELORA_TEXT
#undef VELORA_FIELD_INT
#undef VELORA_PROP_INT
#undef VELORA_PROP_FLOAT
#undef VELORA_PROP_ENUM

// Must stay below remoteFields: objects in one source file are initialised in order of definition,
// and this one copies its keys from there.
const std::array<GameConfig::RemoteKey, remoteFields.size()> remoteKeys = [] {
    std::array<GameConfig::RemoteKey, remoteFields.size()> keys{};
    std::transform(remoteFields.begin(), remoteFields.end(), keys.begin(), [](const RemoteField& f) { return f.key; });
    return keys;
}();

// Only for whole and fractional values; a text would make std::get throw.
double AsNumber(const AnalyticsValue& value) {
    if (const auto* whole = std::get_if<int>(&value)) return *whole;
    return std::get<float>(value);
}

// The one line a refused value leaves; the setting keeps what it had.
bool Fits(const RemoteField& field, const AnalyticsValue& value, GameConfig& config) {
    // Testing for text first matters, since AsNumber cannot read one. A remote gameSpeedMin of 0
    // fails here because its low end is open, while 0.5 passes.
    if (field.key.kind == Kind::Text || field.range.Holds(AsNumber(value))) return true;
    const Range& range = field.range;
    engine::Log::WarningF("GameConfig", "remote {}: {} is outside {}{} to {}, {} is kept", field.key.key,
                          ToText(value), range.lowOpen ? "above " : "", range.low, range.high,
                          ToText(field.get(config)));
    return false;
}

// The remote service answers these for a key it does not know.
bool IsMissing(const AnalyticsValue& value) {
    // An empty text counts as no answer, so a remote text can replace a setting but cannot clear
    // it.
    if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
    if (const auto* whole = std::get_if<int>(&value)) return *whole == GameConfig::MissingNumber;
    // Exact comparison works because ApplyRemote makes its own missing fraction with the same
    // cast.
    if (const auto* fraction = std::get_if<float>(&value))
        return *fraction == static_cast<float>(GameConfig::MissingNumber);
    return true;
}

}  // namespace

float GameConfig::gameDifficult() {
    // Clamping moves a bad value to the nearest bound: 3 becomes 2 and -1 becomes 0. The Repair
    // getters instead fall back to one fixed value, so a gameDifficultMax of -1 becomes 2.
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
    // Any stored number ends up as 0 or 1: 7 reads as 1, and -5 as 0.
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
// Zero is replaced here, unlike in liveAtStart, so a reborn grants at least one life.
std::int32_t GameConfig::liveAtReborn() { return Repair(_liveAtReborn, NotPositive, 1); }
std::int32_t GameConfig::rebornCountDown() { return Repair(_rebornCountDown, Negative, 5); }
std::int32_t GameConfig::rebornCountMax() { return Repair(_rebornCountMax, Negative, 0); }
std::int32_t GameConfig::rebornFree() { return Repair(_rebornFree, Negative, 0); }
std::int32_t GameConfig::rebornAutoHide() { return Repair(_rebornAutoHide, Negative, 1); }
std::int32_t GameConfig::rebornNoThanks() { return Repair(_rebornNoThanks, Negative, 0); }

// The span views a static array, so callers may keep it after the call.
std::span<const GameConfig::RemoteKey> GameConfig::RemoteKeys() { return remoteKeys; }

std::map<std::string, AnalyticsValue> GameConfig::RemoteDefaults() {
    std::map<std::string, AnalyticsValue> defaults;
    // Reads the settings as they stand now. Call this before ApplyRemote when the shipped values
    // are wanted, since accepted remote values replace them. The getters may also repair fields on
    // the way.
    for (const RemoteField& field : remoteFields) defaults.emplace(std::string(field.key.key), field.get(*this));
    return defaults;
}

void GameConfig::ApplyRemote(const RemoteReaders& readers) {
    for (const RemoteField& field : remoteFields) {
        const std::string key(field.key.key);
        AnalyticsValue value;
        // The kind picks the reader and with it the type held in value, which the row's set relies
        // on. An absent reader yields the missing marker, so all keys of that kind keep their
        // settings.
        switch (field.key.kind) {
            case Kind::Text: value = readers.text ? readers.text(key) : std::string(); break;
            case Kind::Whole: value = readers.whole ? readers.whole(key) : MissingNumber; break;
            case Kind::Fraction:
                value = readers.fraction ? readers.fraction(key) : static_cast<float>(MissingNumber);
                break;
        }
        // The missing check comes first, so a key the service does not know is skipped without a
        // warning. The range check precedes set, which stores what it is given or hands it to a
        // setter.
        if (!IsMissing(value) && Fits(field, value, *this)) field.set(*this, value);
    }
}

void GameConfig::ApplyRemote() {
    // Supplies the app's remote service as the source; the other overload takes readers from
    // anywhere.
    ApplyRemote({&AppServicesHelper::RemoteGetValueString, &AppServicesHelper::RemoteGetValueInt,
                 &AppServicesHelper::RemoteGetValueFloat});
}
