/*
 * Turns the game's record into JSON text and back, and keeps it in the data folder as a .gd file
 * with a .bak beside it. One Visit function for each record type lists the stored fields, and a
 * writing or reading visitor is passed through it, so both directions share the same names.
 * Reading tries a quick scan of the plain shape first and falls back to the general JSON reading,
 * which can report what is wrong. Saving copies the readable old file to the backup before it
 * writes the new one; loading tries the file, then the backup.
 */
#include "content/SaveSerializer.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/WallClock.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"
#include "platform/store/JsonScanner.h"
#include "platform/ui/Text.h"
#include "ui/DateTimeConverter.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>

using nlohmann::json;
using Velora::Data::ItemSave;
using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {

// Problems worth a line each in the log; the rest are counted.
constexpr std::size_t maxProblemLines = 20;

// Text under these two keys is cut to label length when it is read; other string fields keep their
// full length.
bool IsShownText(std::string_view key) { return key == "name" || key == "description"; }

// The field's type picks the case at compile time, and false leaves the field as it was, so the
// caller's default stays. The kinds are strict: 1 is no bool and 3.0 is no integer. The bool case
// must stand before the integral one, because bool counts as an integral type too.
template <class T>
bool ReadValue(const json& value, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        field = value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return false;
        field = value.get<std::string>();
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        // The enum is read through its underlying integer, so the range check runs before the cast
        // and IsDefined then refuses a number that fits but names no enumerator.
        U number{};
        if (!ReadValue(value, number) || !IsDefined(static_cast<T>(number))) return false;
        field = static_cast<T>(number);
    } else if constexpr (std::is_integral_v<T>) {
        // The library also answers true to is_number_integer for unsigned values, so they are
        // taken first and a value above the signed 64-bit range does not wrap. With a 32-bit
        // field, 3000000000 is above 2147483647 and is refused instead of turning negative.
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
            field = static_cast<T>(n);
        } else if (value.is_number_integer()) {
            const auto n = value.get<std::int64_t>();
            if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
            field = static_cast<T>(n);
        } else {
            return false;
        }
    } else {
        static_assert(std::is_floating_point_v<T>);
        if (!value.is_number()) return false;
        const double n = value.get<double>();
        // The range is tested as a double, because narrowing a value the field's type cannot hold
        // is undefined. 1e39 is refused for a float, whose largest value is about 3.4e38.
        if (!std::isfinite(n) || std::fabs(n) > std::numeric_limits<T>::max()) return false;
        field = static_cast<T>(n);
    }
    return true;
}

// One member of an object as the plain reader found it: its name and where
// its value lies in the text.
struct PlainMember {
    // Points into the save text, so the text must outlive the member.
    std::string_view key;
    std::size_t from;
    // Where the scan stood after the value. Whoever reads the value again must stop at exactly
    // this offset.
    std::size_t to;
};

// Saves of the plain shape the game writes, read member by member without a
// JSON value in between. Whatever the general reading would report, or the
// plain JSON reader would not take, makes it give up.
class PlainSave : engine::JsonScanner {
public:
    explicit PlainSave(std::string_view text) : JsonScanner(text) {}

    // Position and At let a caller note a place, read a value elsewhere in the text and come back.
    std::size_t Position() const { return at; }
    void At(std::size_t position) { at = position; }
    bool AtEnd() { return End(); }
    bool Open(char c) { return Take(c); }
    bool Close(char c) { return Take(c); }
    bool Next() { return Take(','); }
    bool Colon() { return Take(':'); }
    bool SkipValue() { return Skip(0); }

    // The members of the object here, each name once. The list named later
    // is only stepped over to its end here: the caller reads it whole, and
    // it holds most of a stage.
    bool Record(std::vector<PlainMember>& members, std::string_view later = {}) {
        // The first of two passes: it notes where the values lie, and PlainFields then jumps to
        // them by name. The order of the members in the file therefore does not matter.
        members.clear();
        if (!Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string_view key;
            if (!Key(key) || !Take(':')) return false;
            SkipSpace();
            const std::size_t from = at;
            // The test for an empty name keeps the default of later from matching a member whose
            // key is itself empty; such a member is skipped like others.
            if (!(key == later && !later.empty() ? StepOverList() : Skip(0))) return false;
            // A repeated name ends the plain reading, so what it means is left to the general
            // parser. The linear search is enough for the few dozen members of a record.
            for (const PlainMember& member : members)
                if (member.key == key) return false;
            members.push_back({key, from, at});
        } while (Take(','));
        return Take('}');
    }

    // A value as ReadValue takes it from the general value.
    template <class T>
    bool Value(T& field) {
        // The cases follow ReadValue's, in the same order and with the same limits. A rule changed
        // in one must change in the other, or a save would read differently by the path it takes.
        if constexpr (std::is_same_v<T, bool>) {
            if (Word("true")) field = true;
            else if (Word("false")) field = false;
            else return false;
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            // Unlike ReadValue, a string that fails has already lost the field's default. That
            // does no harm, since a failure here drops the whole plain result.
            field.clear();
            return String(field);
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> number{};
            if (!Value(number) || !IsDefined(static_cast<T>(number))) return false;
            field = static_cast<T>(number);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            Number n;
            if (!ReadNumber(n) || !n.whole) return false;
            // A number that is not negative is compared as an unsigned magnitude, so a 64-bit
            // unsigned field can take values beyond the signed range.
            if (!n.negative) {
                if (n.magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
                field = static_cast<T>(n.magnitude);
                return true;
            }
            const std::int64_t value = n.Signed();
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return false;
            field = static_cast<T>(value);
            return true;
        } else {
            static_assert(std::is_floating_point_v<T>);
            Number n;
            if (!ReadNumber(n)) return false;
            const double value = n.AsDouble();
            if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<T>::max()) return false;
            field = static_cast<T>(value);
            return true;
        }
    }

    // A name of plain characters, seen in place.
    bool Key(std::string_view& key) {
        if (!Take('"')) return false;
        const std::size_t from = at;
        while (at < text.size() && text[at] != '"') {
            const auto c = static_cast<unsigned char>(text[at]);
            // The key is returned as a view of the raw text, so it may hold nothing that needs
            // decoding: an escape, a control character or a byte outside ASCII sends the save to
            // the general reading.
            if (c < 0x20 || c >= 0x80 || c == '\\') return false;
            ++at;
        }
        // The text ended before the closing quote.
        if (at >= text.size()) return false;
        key = text.substr(from, at - from);
        ++at;
        return true;
    }

private:
    // What follows the word is not looked at. In "truex" the x is met by the caller's next Take,
    // which finds no comma or closing bracket and fails.
    bool Word(std::string_view word) {
        SkipSpace();
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    // To the end of the list here, minding strings only; what it holds is
    // not checked.
    bool StepOverList() {
        // Record has skipped the space already, so the bracket must stand right here. A value of
        // another kind fails and leaves the report to the general reading.
        if (at >= text.size() || text[at] != '[') return false;
        std::size_t depth = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"') {
                // A backslash takes the next character with it. In "a\"]" the escaped quote
                // therefore does not end the string, and the bracket inside it is not counted.
                while (++at < text.size() && text[at] != '"')
                    if (text[at] == '\\') ++at;
            } else if (c == '[' || c == '{') {
                // Both bracket kinds share one depth: [{"a":[1]}] goes 1, 2, 3, 2, 1, 0 and ends
                // after the last bracket. As the first character is a bracket, the depth is at
                // least 1 when a closing one is met, so the unsigned count cannot wrap. A
                // mismatched pair passes here and is caught when the list is read in full.
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                ++at;
                return true;
            }
        }
        return false;
    }
    // Steps over one value, not too deep.
    bool Skip(int depth) {
        SkipSpace();
        // The depth limit bounds the recursion, so deeply nested text cannot exhaust the stack.
        // The outermost value has depth 0, and one at depth 17 gives up.
        if (at >= text.size() || depth > 16) return false;
        switch (text[at]) {
        case '{':
            ++at;
            if (Take('}')) return true;
            do {
                // Names inside a skipped object are only checked as strings; repeated ones are not
                // looked for here.
                scratch.clear();
                if (!String(scratch) || !Take(':') || !Skip(depth + 1)) return false;
            } while (Take(','));
            return Take('}');
        case '[':
            ++at;
            if (Take(']')) return true;
            do {
                if (!Skip(depth + 1)) return false;
            } while (Take(','));
            return Take(']');
        case '"': scratch.clear(); return String(scratch);
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: {
            // Whatever starts none of the other kinds has to read as a number, or the skip fails.
            Number n;
            return ReadNumber(n);
        }
        }
    }

    // Takes the text of strings that are stepped over; as a member it keeps its memory from one
    // string to the next.
    std::string scratch;
};

// Reads each visited field from a record's members as the Reader below reads
// it from a value; a field the Reader would report stops the reading.
class PlainFields {
public:
    // Both arguments are held by reference, so the scan and the member list must outlive this
    // visitor, and the list must not be refilled while it is in use.
    PlainFields(PlainSave& scan, const std::vector<PlainMember>& members) : scan(scan), members(members) {}

    const PlainMember* Find(std::string_view key) const {
        for (const PlainMember& member : members)
            if (member.key == key) return &member;
        return nullptr;
    }
    template <class T>
    void operator()(const char* key, T& field) {
        const PlainMember* member = Find(key);
        // A missing member leaves the field's default, as in the Reader. After one failure the
        // remaining visits do nothing, so the Visit functions need no error handling of their own.
        if (member == nullptr || failed) return;
        scan.At(member->from);
        // The typed read must end where Record's skip ended; a read that stopped elsewhere took
        // something other than the whole value.
        if (!scan.Value(field) || scan.Position() != member->to) failed = true;
        if constexpr (std::is_same_v<T, std::string>) {
            // A shown text that is too long is not cut here but fails, because only the general
            // reading can report the cut.
            if (!failed && IsShownText(key) && engine::Text::Capped(field).size() != field.size()) failed = true;
        }
    }

    // Stays set once it is set; the caller looks at it after the visit.
    bool failed = false;

private:
    PlainSave& scan;
    const std::vector<PlainMember>& members;
};

}  // namespace

// Writes each visited field under its stored name.
class SaveSerializer::Writer {
public:
    explicit Writer(json& out) : out(out) {}
    template <class T>
    void operator()(const char* key, const T& field) {
        // Enums are stored as their numbers, so renumbering an enumerator changes what existing
        // saves mean.
        if constexpr (std::is_enum_v<T>) out[key] = static_cast<std::underlying_type_t<T>>(field);
        else out[key] = field;
    }

private:
    json& out;
};

// Reads each visited field that the object has; a value of the wrong kind
// leaves the field's default and is reported. Shown texts are cut to what a
// label shows, so that a huge name is never carried on into the next save.
class SaveSerializer::Reader {
public:
    Reader(const json& in, std::string record, std::vector<std::string>& problems)
        : in(in), record(std::move(record)), problems(problems) {}
    template <class T>
    void operator()(const char* key, T& field) {
        // A missing field is no problem and adds no report. A field added later can thus keep its
        // default when a save without it is read.
        const auto found = in.find(key);
        if (found == in.end()) return;
        if (!ReadValue(*found, field)) {
            problems.push_back(record + "." + key + " has a value of the wrong kind, the default stays");
            return;
        }
        if constexpr (std::is_same_v<T, std::string>) {
            if (!IsShownText(key)) return;
            std::string capped = engine::Text::Capped(field);
            // An equal byte count means nothing was cut, so the field stays as read and no problem
            // is noted.
            if (capped.size() == field.size()) return;
            problems.push_back(fmt::format("{}.{} is longer than {} characters and was cut", record, key,
                                           engine::Text::maxShownCharacters));
            field = std::move(capped);
        }
    }

    // A save of the plain shape, read without a JSON value in between; null
    // when anything in it needs the general reading, which then runs.
    static std::unique_ptr<GameData> Plain(std::string_view text);

private:
    const json& in;
    std::string record;
    std::vector<std::string>& problems;
};

// V is the visitor and C the record, const when it is written. The strings are the stored names:
// after a change to one, the value in an existing save is no longer found and the default is used.
// Reading looks up by name, so the order of the lines is free.
template <class V, class C>
void SaveSerializer::VisitConfig(V& v, C& c) {
    v("timePlayToShowAds", c.timePlayToShowAds);
    v("timePlayRedueToShowAds", c.timePlayRedueToShowAds);
    v("completeGameToShowAds", c.completeGameToShowAds);
    v("rebornType", c.rebornType);
    v("rebornBy", c.rebornBy);
    v("rebornShowOnHyperMode", c.rebornShowOnHyperMode);
    v("remoteData", c.remoteData);
    v("gameStageUrl", c.gameStageUrl);
    v("gameStageData", c.gameStageData);
    v("gamePlayAtFirstTime", c.gamePlayAtFirstTime);
    v("suggestUpdateVersion", c.suggestUpdateVersion);
    v("_gameFlow", c._gameFlow);
    v("_gameShowLevelMode", c._gameShowLevelMode);
    v("showPauseInGame", c.showPauseInGame);
    v("showScaleOnReward", c.showScaleOnReward);
    v("gameVisualVibration", c.gameVisualVibration);
    v("_gameDifficult", c._gameDifficult);
    v("_gameDifficultMax", c._gameDifficultMax);
    v("_gameSpeedMin", c._gameSpeedMin);
    v("_gameSpeedMax", c._gameSpeedMax);
    v("_gameVibrate", c._gameVibrate);
    v("_gameTileMoveIn", c._gameTileMoveIn);
    v("_gameShowTutorialControl", c._gameShowTutorialControl);
    v("_gameShowTutorialOnLoading", c._gameShowTutorialOnLoading);
    v("_gameShowProcessReward", c._gameShowProcessReward);
    v("_winStreakMode", c._winStreakMode);
    v("_playStart", c._playStart);
    v("_removeObstacle", c._removeObstacle);
    v("_removeObstacleStep", c._removeObstacleStep);
    v("_liveAtStart", c._liveAtStart);
    v("_liveAtReborn", c._liveAtReborn);
    v("_rebornCountDown", c._rebornCountDown);
    v("_rebornCountMax", c._rebornCountMax);
    v("_rebornFree", c._rebornFree);
    v("_rebornAutoHide", c._rebornAutoHide);
    v("_rebornNoThanks", c._rebornNoThanks);
    v("rebornOnlyProcess", c.rebornOnlyProcess);
}

// A count added here that must not go below 0 also needs its entry in ClampCounts, which runs
// after this visit.
template <class V, class C>
void SaveSerializer::VisitUser(V& v, C& u) {
    v("name", u.name);
    v("id", u.id);
    v("email", u.email);
    v("_countryCode", u._countryCode);
    v("_versionInstall", u._versionInstall);
    v("_versionCurrent", u._versionCurrent);
    v("isNew", u.isNew);
    v("_session", u._session);
    v("_totalPlay", u._totalPlay);
    v("_totalWin", u._totalWin);
    v("_totalTimePlay", u._totalTimePlay);
    v("_winStart", u._winStart);
    v("_totalAdInterstitial", u._totalAdInterstitial);
    v("_totalAdRewarded", u._totalAdRewarded);
    v("_totalAdBanner", u._totalAdBanner);
    v("_abTesting", u._abTesting);
    v("_source", u._source);
    v("_country", u._country);
    v("_ipAddress", u._ipAddress);
    v("user_id", u.user_id);
    v("advertising_id", u.advertising_id);
    v("attribution_id", u.attribution_id);
    v("mediation_id", u.mediation_id);
    v("live", u.live);
    v("liveCountDown", u.liveCountDown);
    v("latencyUser", u.latencyUser);
    v("level", u.level);
    v("_lastTimeUpdate", u._lastTimeUpdate);
    v("_fistTimeOpen", u._fistTimeOpen);
    v("_totalCoin", u._totalCoin);
    v("totalCoinEarn", u.totalCoinEarn);
    v("totalCoinSpend", u.totalCoinSpend);
    v("_totalDiamond", u._totalDiamond);
    v("totalDiamondEarn", u.totalDiamondEarn);
    v("totalDiamondSpend", u.totalDiamondSpend);
    v("star", u.star);
    v("totalStarEarn", u.totalStarEarn);
    v("totalStarSpend", u.totalStarSpend);
    v("_totalStageUnlocked", u._totalStageUnlocked);
    v("lastClaimTime", u.lastClaimTime);
    v("lastClaimIndex", u.lastClaimIndex);
}

// Used for a ball as it stands and for the fields a stage shares with it.
template <class V, class C>
void SaveSerializer::VisitItemSave(V& v, C& i) {
    v("name", i.name);
    v("id", i.id);
    v("idThumb", i.idThumb);
    v("index", i.index);
    v("description", i.description);
    v("unlockType", i.unlockType);
    v("unlockBy", i.unlockBy);
    v("unlockPrice", i.unlockPrice);
    v("isUnlocked", i.isUnlocked);
    v("isSelected", i.isSelected);
    v("count", i.count);
    v("countHit", i.countHit);
    v("unlockPay", i.unlockPay);
}

// The item fields and the stage's own go side by side into one object, so a name used in
// VisitItemSave must not be used again here. The track list is left out, since each caller handles
// that nested list itself.
template <class V, class C>
void SaveSerializer::VisitStage(V& v, C& s) {
    VisitItemSave(v, s);
    v("isSuggestion", s.isSuggestion);
    v("isPublish", s.isPublish);
    v("totalPlay", s.totalPlay);
    v("star", s.star);
    v("process", s.process);
    v("score", s.score);
    v("accurate", s.accurate);
    v("combo", s.combo);
    v("totalTimePlay", s.totalTimePlay);
    v("totalRestart", s.totalRestart);
    v("totalReborn", s.totalReborn);
    v("totalPass", s.totalPass);
    v("totalFail", s.totalFail);
    v("totalComplete", s.totalComplete);
    v("isFavorite", s.isFavorite);
    v("midiType", s.midiType);
    v("_levelMode", s._levelMode);
}

// Names such as "star" and "isUnlocked" also occur in the stage but do not clash, as each track is
// an object of its own. The track's name falls under the shown-text limit too.
template <class V, class C>
void SaveSerializer::VisitTrack(V& v, C& t) {
    v("name", t.name);
    v("_levelMode", t._levelMode);
    v("unlockType", t.unlockType);
    v("unlockBy", t.unlockBy);
    v("unlockPrice", t.unlockPrice);
    v("unlockPay", t.unlockPay);
    v("isUnlocked", t.isUnlocked);
    v("star", t.star);
    v("totalPlay", t.totalPlay);
    v("urlMp3", t.urlMp3);
    v("urlMid", t.urlMid);
    v("urlLevel", t.urlLevel);
}

namespace {

// Visits with a fresh object, or reports a value that is not one.
template <class Visit>
bool ReadObject(const json& value, const std::string& record, std::vector<std::string>& problems, Visit visit) {
    // A null counts as no record: "user": null is reported and leaves the user unset.
    if (!value.is_object()) {
        problems.push_back(record + " is not a record and was left out");
        return false;
    }
    visit(value);
    return true;
}

// The elements of an array up to a cap; anything else is reported.
template <class Each>
void ReadArray(const json& parent, const char* key, std::size_t cap, std::vector<std::string>& problems, Each each) {
    const auto found = parent.find(key);
    // A missing list is not reported; the caller keeps what it had.
    if (found == parent.end()) return;
    if (!found->is_array()) {
        problems.push_back(std::string(key) + " is not a list and was left out");
        return;
    }
    // One line reports the whole surplus. With a cap of 2 and 5 entries, entries 0 and 1 are
    // handed on and the other three are covered by this report.
    if (found->size() > cap) problems.push_back(std::string(key) + " holds more than " + std::to_string(cap) + " entries; the rest were left out");
    // The second argument labels the entry for the problem lines, such as "stages[3]". It counts
    // entries in the file, so it may differ from the position in the loaded list once an entry was
    // left out.
    for (std::size_t i = 0; i < found->size() && i < cap; ++i) each((*found)[i], std::string(key) + "[" + std::to_string(i) + "]");
}

}  // namespace

json SaveSerializer::StageJson(const StageData& stage) {
    json out = json::object();
    Writer w(out);
    VisitStage(w, stage);
    // Written even when empty, because the two cases read back differently: an empty list gives a
    // stage without tracks, a missing one leaves the default track.
    json& tracks = out["trackDatas"] = json::array();
    for (const auto& track : stage.trackDatas) {
        if (!track) continue;
        // The writer refers to an element inside the array, and a later emplace_back may move the
        // elements. Each track is therefore finished before the next is added.
        Writer tw(tracks.emplace_back(json::object()));
        VisitTrack(tw, *track);
    }
    return out;
}

std::string SaveSerializer::StageToText(const StageData& stage) {
    // An indent of -1 gives one line without breaks. The replace handler matters as in ToText:
    // with the default one, dump throws on broken UTF-8.
    return StageJson(stage).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string SaveSerializer::ToText(const GameData& data) {
    json game = json::object();
    // A missing config or user leaves its key out, and reading the text back gives null for it
    // again.
    if (data.config) {
        // The lookup creates a null value, which becomes an object when the first field is written
        // into it.
        Writer w(game["config"]);
        VisitConfig(w, *data.config);
    }
    if (data.user) {
        Writer w(game["user"]);
        VisitUser(w, *data.user);
    }
    json& stages = game["stages"] = json::array();
    for (const auto& stage : data.stages)
        if (stage) stages.push_back(StageJson(*stage));
    json& balls = game["balls"] = json::array();
    for (const ItemSave& ball : data.balls) {
        Writer w(balls.emplace_back(json::object()));
        VisitItemSave(w, ball);
    }
    // Each inner pair starts with a string, so the library builds an object from the list. Its
    // keys are kept sorted, which puts "version" after "gameData" in the text.
    const json root = {{"format", Format}, {"version", Version}, {"gameData", std::move(game)}};
    // Text from outside may hold broken UTF-8; it is written replaced, not refused.
    return root.dump(1, '\t', false, json::error_handler_t::replace);
}

// What the game can hold: a count below 0 is a damaged or tampered save.
void SaveSerializer::ClampCounts(UserData& user, std::vector<std::string>& problems) {
    // The table pairs the stored name, needed for the report, with the address of the count, so
    // one loop can test and change them all.
    const std::pair<const char*, std::int32_t*> counts[] = {
        {"_totalCoin", &user._totalCoin},        {"_totalDiamond", &user._totalDiamond},
        {"live", &user.live},                    {"liveCountDown", &user.liveCountDown},
        {"star", &user.star},                    {"totalCoinEarn", &user.totalCoinEarn},
        {"totalCoinSpend", &user.totalCoinSpend}, {"totalDiamondEarn", &user.totalDiamondEarn},
        {"totalDiamondSpend", &user.totalDiamondSpend}, {"totalStarEarn", &user.totalStarEarn},
        {"totalStarSpend", &user.totalStarSpend},
    };
    for (const auto& [key, count] : counts) {
        if (*count >= 0) continue;
        // Reported before the count is overwritten, so the line shows the old value: -50 coins are
        // logged as -50 and then become 0.
        problems.push_back(fmt::format("user.{} was {}, below what the game holds: 0 is kept", key, *count));
        *count = 0;
    }
}

// Null means the text is no usable save, and error then holds the reason. A record that is
// returned may still have lost single values, which are appended to problems. Both pointers may be
// null.
std::unique_ptr<GameData> SaveSerializer::FromText(std::string_view text, std::string* error,
                                                   std::vector<std::string>* problems) {
    const auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    // Tested before either reader runs, so both work on a bounded text.
    if (text.size() > maxFileBytes) return fail("larger than " + std::to_string(maxFileBytes) + " bytes");
    // The plain reading gives a result only when there is nothing to report, so problems needs no
    // entry here. On null, the general reading starts again from the beginning of the text.
    if (std::unique_ptr<GameData> plain = Reader::Plain(text)) return plain;
    std::string why;
    const json root = engine::JsonBytes::Parse(text, maxFileBytes, &why);
    if (root.is_discarded()) return fail("not a save: the text does not read (" + why + ")");
    if (!root.is_object()) return fail("not a save: unknown format");
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get<std::string>() != Format)
        return fail("not a save: unknown format");
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()) return fail("not a save: no version");
    // Just this one version is read; a lower number is refused like a higher one.
    if (version->get<std::int64_t>() != Version)
        return fail("save version " + version->dump() + " is not " + std::to_string(Version));
    const auto game = root.find("gameData");
    if (game == root.end() || !game->is_object()) return fail("not a save: no game data");

    // Takes the reports when the caller did not ask for them, so the code below can add to found
    // without a test.
    std::vector<std::string> ignored;
    std::vector<std::string>& found = problems != nullptr ? *problems : ignored;
    auto data = std::make_unique<GameData>();
    // Whatever a new GameData holds here is dropped, so that null tells the caller the save had no
    // such record.
    data->config = nullptr;
    data->user = nullptr;
    if (const auto config = game->find("config"); config != game->end()) {
        ReadObject(*config, "config", found, [&](const json& in) {
            // Made inside the visit, so a config that is not an object leaves the pointer null
            // instead of giving a record of defaults.
            data->config = std::make_shared<GameConfig>();
            Reader r(in, "config", found);
            VisitConfig(r, *data->config);
        });
    }
    if (const auto user = game->find("user"); user != game->end()) {
        ReadObject(*user, "user", found, [&](const json& in) {
            data->user = std::make_unique<UserData>();
            Reader r(in, "user", found);
            VisitUser(r, *data->user);
            ClampCounts(*data->user, found);
        });
    }
    ReadArray(*game, "stages", maxStages, found, [&](const json& value, const std::string& record) {
        ReadObject(value, record, found, [&](const json& in) {
            auto stage = std::make_shared<StageData>(LevelMode::Easy);
            Reader r(in, record, found);
            VisitStage(r, *stage);
            // An empty id is let through; only an id that is present and unfit as a file name
            // costs the stage. The test comes before the tracks, so nothing is read for a stage
            // that will not be kept.
            if (!stage->id.empty() && !StageData::IsSafeFileName(stage->id)) {
                found.push_back(record + " has an id that is not a safe file name and was left out");
                return;
            }
            // A stage read without a usable track list keeps its default Easy track.
            if (const auto tracks = in.find("trackDatas"); tracks != in.end() && tracks->is_array())
                stage->trackDatas.clear();
            // Entries that are no record are left out one by one. If that takes them all, the
            // stage ends up with an empty track list, since the default track was cleared above.
            ReadArray(in, "trackDatas", maxTracks, found, [&](const json& t, const std::string& trackRecord) {
                ReadObject(t, record + "." + trackRecord, found, [&](const json& tin) {
                    auto track = std::make_shared<TrackData>();
                    Reader tr(tin, record + "." + trackRecord, found);
                    VisitTrack(tr, *track);
                    stage->trackDatas.push_back(std::move(track));
                });
            });
            data->stages.push_back(std::move(stage));
        });
    });
    ReadArray(*game, "balls", maxBalls, found, [&](const json& value, const std::string& record) {
        ReadObject(value, record, found, [&](const json& in) {
            ItemSave ball;
            Reader r(in, record, found);
            VisitItemSave(r, ball);
            data->balls.push_back(std::move(ball));
        });
    });
    return data;
}

namespace {

// The records of the array here, each handed to read with its members;
// false when anything does not read.
template <class Each>
bool PlainRecords(PlainSave& scan, std::size_t cap, Each read, std::string_view later = {}) {
    // Refilled for each record to reuse its memory, so read must not keep a reference to it. A
    // nested call, as for the tracks of a stage, has a vector of its own and leaves the outer one
    // intact.
    std::vector<PlainMember> members;
    std::size_t count = 0;
    if (!scan.Open('[')) return false;
    if (scan.Close(']')) return true;
    do {
        // An entry beyond the cap gives up instead of being dropped, because the surplus has to be
        // reported.
        if (++count > cap || !scan.Record(members, later)) return false;
        // read jumps back into the record to fetch its fields, which leaves the scan somewhere
        // inside it. The place after the record must be restored before the next comma is looked
        // for.
        const std::size_t after = scan.Position();
        if (!read(members)) return false;
        scan.At(after);
    } while (scan.Next());
    return scan.Close(']');
}

// The members of the object here, each name once, each handed to read.
template <class Each>
bool PlainMembers(PlainSave& scan, Each read) {
    std::vector<std::string_view> seen;
    if (!scan.Open('{')) return false;
    if (scan.Close('}')) return true;
    do {
        std::string_view key;
        if (!scan.Key(key) || !scan.Colon()) return false;
        // As in Record, a repeated name leaves the decision to the general parser.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return false;
        seen.push_back(key);
        if (!read(key)) return false;
    } while (scan.Next());
    return scan.Close('}');
}

}  // namespace

// All or nothing: data is filled while the text is walked and dropped at the first thing that does
// not fit, so the callbacks may store a record before they know whether it read well.
std::unique_ptr<GameData> SaveSerializer::Reader::Plain(std::string_view text) {
    PlainSave scan(text);
    auto data = std::make_unique<GameData>();
    data->config = nullptr;
    data->user = nullptr;
    std::vector<PlainMember> record;
    // A record's fields as visit reads them; false when one does not read.
    const auto readRecord = [&](auto visit) {
        if (!scan.Record(record)) return false;
        // The fields are read by jumping back, so the end of the record is noted here and restored
        // after the visit.
        const std::size_t after = scan.Position();
        PlainFields fields(scan, record);
        visit(fields);
        scan.At(after);
        return !fields.failed;
    };
    const auto readStage = [&](const std::vector<PlainMember>& in) {
        auto stage = std::make_shared<StageData>(LevelMode::Easy);
        PlainFields fields(scan, in);
        VisitStage(fields, *stage);
        // An unfit id gives up the whole plain reading here, where the general one leaves out the
        // single stage and reports it.
        if (fields.failed || (!stage->id.empty() && !StageData::IsSafeFileName(stage->id))) return false;
        if (const PlainMember* tracks = fields.Find("trackDatas")) {
            stage->trackDatas.clear();
            scan.At(tracks->from);
            // A second pass over the list that Record only stepped over; this one checks it in
            // full. Each track is scanned for its members and then read by name, like the stage
            // itself.
            const bool read = PlainRecords(scan, maxTracks, [&](const std::vector<PlainMember>& t) {
                auto track = std::make_shared<TrackData>();
                PlainFields trackFields(scan, t);
                VisitTrack(trackFields, *track);
                stage->trackDatas.push_back(std::move(track));
                return !trackFields.failed;
            });
            // Stepped over unchecked, the list must read to its very end.
            if (!read || scan.Position() != tracks->to) return false;
        }
        data->stages.push_back(std::move(stage));
        return true;
    };
    const auto readBall = [&](const std::vector<PlainMember>& in) {
        ItemSave ball;
        PlainFields fields(scan, in);
        VisitItemSave(fields, ball);
        // Stored even if a field failed; the false returned next throws away all of data.
        data->balls.push_back(std::move(ball));
        return !fields.failed;
    };
    // Filled by ClampCounts alone. Any entry makes the user record fail, so that the general
    // reading repeats the clamping and passes the report on to the caller.
    std::vector<std::string> problems;
    const auto readGame = [&](std::string_view key) {
        if (key == "config")
            return readRecord([&](PlainFields& fields) {
                data->config = std::make_shared<GameConfig>();
                VisitConfig(fields, *data->config);
            });
        if (key == "user")
            return readRecord([&](PlainFields& fields) {
                       data->user = std::make_unique<UserData>();
                       VisitUser(fields, *data->user);
                       ClampCounts(*data->user, problems);
                   }) &&
                   problems.empty();
        // Naming the track list keeps it from being checked twice: Record steps over it quickly,
        // and readStage reads it properly.
        if (key == "stages") return PlainRecords(scan, maxStages, readStage, "trackDatas");
        if (key == "balls") return PlainRecords(scan, maxBalls, readBall);
        // An unknown name is ignored, as in the general reading, but its value must still scan.
        return scan.SkipValue();
    };
    std::string format;
    std::int64_t version = 0;
    // The flags tell a member that was missing from one that was read.
    bool formatRead = false;
    bool versionRead = false;
    bool gameRead = false;
    const bool read = PlainMembers(scan, [&](std::string_view key) {
        // The assignment is also the answer: it notes that the member was read and stops the walk
        // when it was not.
        if (key == "format") return formatRead = scan.Value(format);
        if (key == "version") return versionRead = scan.Value(version);
        if (key == "gameData") return gameRead = PlainMembers(scan, readGame);
        return scan.SkipValue();
    });
    // Format and version are compared only at the end, since "version" comes after "gameData" in
    // the text ToText writes. A mismatch also answers null, and the general reading then words the
    // reason. AtEnd refuses text after the closing brace.
    if (!read || !scan.AtEnd() || !formatRead || !versionRead || !gameRead || format != Format || version != Version)
        return nullptr;
    return data;
}

std::string SaveSerializer::FileNameToPath(std::string_view fileName) {
    // Adds no extension; SaveData and LoadData pass the name with ".gd" already on it.
    return engine::Paths::persistentDataPath() + "/" + std::string(fileName);
}

namespace {

// The record in a file, or null with the reason.
std::unique_ptr<GameData> ReadSave(const std::string& path, std::string& error, std::vector<std::string>& problems) {
    // error is filled by whichever step fails, the file read or the parse, so the caller logs one
    // reason for both.
    const auto bytes = engine::FileSystem::ReadAll(path, SaveSerializer::maxFileBytes, &error);
    if (!bytes) return nullptr;
    return SaveSerializer::FromText(*bytes, &error, &problems);
}

void LogProblems(std::string_view fileName, const std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < problems.size() && i < maxProblemLines; ++i)
        engine::Log::WarningF("", "[LoadData] {}: {}", fileName, problems[i]);
    // With 25 problems, 20 get a line each and this one says "5 more problems".
    if (problems.size() > maxProblemLines)
        engine::Log::WarningF("", "[LoadData] {}: {} more problems", fileName, problems.size() - maxProblemLines);
}

// The save version of a file of our format written by a newer build.
std::optional<std::int64_t> NewerVersion(const std::string& path) {
    // FromText answers null both for a damaged save and for one of another version, so the file is
    // read again here to tell them apart. A file that cannot be read or parsed counts as not
    // newer.
    const auto bytes = engine::FileSystem::ReadAll(path, SaveSerializer::maxFileBytes);
    if (!bytes) return std::nullopt;
    const json root = engine::JsonBytes::Parse(*bytes, SaveSerializer::maxFileBytes);
    if (!root.is_object()) return std::nullopt;
    const auto format = root.find("format");
    const auto version = root.find("version");
    if (format == root.end() || !format->is_string() || format->get<std::string>() != SaveSerializer::Format ||
        version == root.end() || !version->is_number_integer())
        return std::nullopt;
    const std::int64_t number = version->get<std::int64_t>();
    // A lower version falls out here as well, so KeepAside gives such a file the ".corrupt" name.
    if (number <= SaveSerializer::Version) return std::nullopt;
    return number;
}

// A name beside path that nothing holds yet: a kept-aside file is never
// replaced by the next one.
std::string FreeName(const std::string& base) {
    if (!engine::FileSystem::Exists(base)) return base;
    // If both "a.gd.corrupt" and "a.gd.corrupt.1" exist, the answer is "a.gd.corrupt.2".
    for (int n = 1;; ++n) {
        const std::string name = base + "." + std::to_string(n);
        if (!engine::FileSystem::Exists(name)) return name;
    }
}

// An unreadable file is moved aside before anything is written in its place;
// one from a newer build under a name of its own, to be read by that build.
void KeepAside(const std::string& path) {
    // The version is read from the file's contents, so this has to come before the rename.
    const std::optional<std::int64_t> newer = NewerVersion(path);
    const std::string aside = FreeName(path + (newer ? ".v" + std::to_string(*newer) : std::string(".corrupt")));
    if (!engine::FileSystem::Rename(path, aside)) {
        engine::Log::ErrorF("", "[SaveData] Unreadable {} could not be moved aside", path);
    } else if (newer) {
        engine::Log::ErrorF("", "[LoadData] {} was written by a newer version of the game (save version {}, this "
                                "build reads {}); kept as {}",
                            path, *newer, SaveSerializer::Version, aside);
    } else {
        engine::Log::WarningF("", "[SaveData] Unreadable {} kept as {}", path, aside);
    }
}

// Keeps the readable file at path as the backup; an unreadable one goes aside.
void KeepPrevious(const std::string& path, const std::string& backup) {
    // The backup is looked at first, because the write at the end would replace it. One that does
    // not read is moved aside and so survives that write.
    if (engine::FileSystem::Exists(backup)) {
        std::string error;
        std::vector<std::string> problems;
        if (!ReadSave(backup, error, problems)) KeepAside(backup);
    }
    // Without a current file there is nothing to copy, and a readable backup stays as it is.
    if (!engine::FileSystem::Exists(path)) return;
    const auto bytes = engine::FileSystem::ReadAll(path, SaveSerializer::maxFileBytes);
    // Only bytes that read as a save may become the backup, so a damaged file cannot push out a
    // good copy. The bytes tested are the very ones written below.
    if (!bytes || !SaveSerializer::FromText(*bytes)) {
        KeepAside(path);
        return;
    }
    std::string error;
    // A failed backup is logged and no more: the new save is still written.
    if (!engine::AtomicFile::Write(backup, *bytes, &error))
        engine::Log::WarningF("", "[SaveData] Backup {} not written: {}", backup, error);
}

// The same save again (a result saved twice, a start that changed nothing)
// leaves the file and its backup as writing it would: both hold these bytes.
// Nothing is written then, so no flush waits for the disk.
bool Unchanged(const std::string& path, const std::string& text) {
    const std::string backup = path + ".bak";
    const auto same = [&text](const std::string& file) {
        if (!engine::FileSystem::Exists(file)) return false;
        const auto bytes = engine::FileSystem::ReadAll(file, SaveSerializer::maxFileBytes);
        return bytes && *bytes == text;
    };
    // Both files have to match. Saving A over B leaves A in the file and B in the backup; saving A
    // again writes once more and makes both A; the third time nothing is written.
    return same(path) && same(backup);
}

}  // namespace

// Answers false on failure, after logging the reason and handing it to onError if one is set.
bool SaveSerializer::SaveData(std::string_view fileName, const GameData& data, const ErrorCallback& onError) {
    const std::string name(fileName);
    const std::string path = FileNameToPath(name + ".gd");
    const auto fail = [&](const std::string& message) {
        engine::Log::Error("", "[SaveData] Exception: " + name + " " + message);
        if (onError) onError(message);
        return false;
    };
    try {
        if (!engine::FileSystem::CreateDirectories(engine::Paths::persistentDataPath()))
            return fail("cannot create the data folder " + engine::Paths::persistentDataPath());
        // The text is complete before the old save or its backup is touched, so a failure while
        // building it leaves both as they were.
        const std::string text = ToText(data);
        // Asked before the write, after which the file would exist in any case; it picks the log
        // line below.
        const bool existed = engine::FileSystem::Exists(path);
        if (!Unchanged(path, text)) {
            // Must come before the write, which replaces the file this copies. A readable file is
            // copied and not moved, so it stays at its path until the new text takes its place.
            KeepPrevious(path, path + ".bak");
            std::string error;
            if (!engine::AtomicFile::Write(path, text, &error)) return fail(error);
        }
        if (existed)
            engine::Log::Info("", "[SaveData] Done: " + name + " " + DateTimeConverter::ToText(engine::WallClock::Now()) +
                                      "\n" + path);
        else engine::Log::Info("", "[SaveData] Done: " + name + "\n" + path);
        return true;
    } catch (const std::exception& e) {
        // Exceptions, such as those of the JSON library, end here and reach the caller as false.
        return fail(e.what());
    }
}

// Null means that neither the file nor its backup gave a record.
std::unique_ptr<GameData> SaveSerializer::LoadData(std::string_view fileName) {
    const std::string name(fileName);
    const std::string path = FileNameToPath(name + ".gd");
    const std::string backup = path + ".bak";
    std::string error;
    std::vector<std::string> problems;
    if (!engine::FileSystem::Exists(path)) {
        // A missing file is not an error in itself, as on a first start; the backup is still
        // tried.
        engine::Log::Debug("", "[LoadData] Error " + name + " NOT found");
    } else if (auto data = ReadSave(path, error, problems)) {
        LogProblems(name, problems);
        engine::Log::Info("", "[LoadData] Done: " + name);
        return data;
    } else {
        // A file that is merely damaged stays where it is after this; KeepPrevious moves it aside
        // at the next save that writes.
        engine::Log::Error("", "[LoadData]: Exception: " + name + " " + error);
        // Out of the way at once, so that no later write can touch it.
        if (NewerVersion(path)) KeepAside(path);
    }
    if (!engine::FileSystem::Exists(backup)) return nullptr;
    // Reading appends to the list, so it starts empty for the backup.
    problems.clear();
    if (auto data = ReadSave(backup, error, problems)) {
        LogProblems(name, problems);
        engine::Log::Warning("", "[LoadData] " + name + " could not be read: loaded the backup " + backup);
        return data;
    }
    engine::Log::Error("", "[LoadData]: Exception: " + name + " backup " + error);
    if (NewerVersion(backup)) KeepAside(backup);
    return nullptr;
}

void SaveSerializer::DeleteData(std::string_view fileName) {
    const std::string base = std::string(fileName) + ".gd";
    const std::string backup = base + ".bak";
    const std::string folder = engine::Paths::persistentDataPath();
    // The file, its backup, the copies kept as unreadable and the temporaries
    // a kill can leave; a newer build's save stays for that build.
    const auto isOurs = [&](const std::string& entry) {
        // Entries are compared as bare names, not as paths.
        if (entry == base || entry == backup) return true;
        // The prefix also covers the numbered names FreeName gives, such as ".corrupt.1". A file
        // kept for a newer build ends in ".v" and its number, matches no test here and so stays.
        if (entry.starts_with(base + ".corrupt") || entry.starts_with(backup + ".corrupt")) return true;
        return engine::AtomicFile::IsTemporaryOf(entry, base) || engine::AtomicFile::IsTemporaryOf(entry, backup);
    };
    for (const std::string& entry : engine::FileSystem::List(folder))
        if (isOurs(entry)) engine::FileSystem::DeleteInside(folder, entry);
}
