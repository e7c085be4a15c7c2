/*
 * Writes the ball catalogue as JSON text and reads it back into ball records. FromText first tries
 * PlainCatalogue, a strict single pass that either takes the whole text or gives up without a
 * message; then the general reading parses a JSON tree, and ReadBall and ReadLook report what they
 * refuse. Both readings set the same defaults, limits and fall-backs, so a change to a field or
 * rule has to be made in both, and in ToText. In the general reading a bad look or display field
 * keeps its default, while a bad id or bad unlock terms cost the ball its place.
 */
#include "core/BallDatasFile.h"

#include "core/StageData.h"
#include "platform/store/JsonBytes.h"
#include "platform/store/JsonScanner.h"
#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

using nlohmann::json;
using Velora::Data::BallData;
using Velora::Data::BallLook;

namespace {

// The unlock terms a ball may carry; own songs and notices are not balls'.
constexpr std::array<UnlockType, 5> BallTerms{UnlockType::Default, UnlockType::Coin, UnlockType::Ads,
                                             UnlockType::Star, UnlockType::Play};

// Three decimals: the file reads as it was planned, not as float noise.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0; }

// Written in the order r, g, b, a, which both readers fill back by position. A channel of 0.1f,
// about 0.1000000015 as a double, is written as 0.1.
json Color(const glm::vec4& c) { return json::array({Rounded(c.r), Rounded(c.g), Rounded(c.b), Rounded(c.a)}); }

// Takes the fields of one JSON object. An absent field is left as the caller set it, without a
// message; a bad one is reported under its path, such as "balls[2].look.body is not four numbers,
// the default stays". The object and the problem list are held by reference and must outlive the
// reader.
class Reader {
public:
    Reader(const json& in, std::string record, std::vector<std::string>& problems)
        : in(in), record(std::move(record)), problems(problems) {}

    const json* Field(const char* key) const {
        const auto found = in.find(key);
        return found == in.end() ? nullptr : &*found;
    }
    void Bad(const char* key, const char* why) { problems.push_back(record + "." + key + " " + why); }

    // Texts marked shown go through Capped; id, main and ball are read without it and stay exactly
    // as written.
    void Text(const char* key, std::string& field, bool shown = false) {
        const json* value = Field(key);
        if (value == nullptr) return;
        if (!value->is_string()) return Bad(key, "is not a text, the default stays");
        field = value->get<std::string>();
        if (shown) field = engine::Text::Capped(field);
    }
    // False for a value present and not taken.
    bool Int(const char* key, std::int32_t& field, std::int32_t low, std::int32_t high) {
        const json* value = Field(key);
        if (value == nullptr) return true;
        // The test is on the JSON kind, not the value: 3.0 is parsed as a floating number and
        // refused, although it is whole.
        if (!value->is_number_integer()) return Bad(key, "is not a whole number"), false;
        // An unsigned number above the signed 64-bit range turns negative here and then fails the
        // lower bound, which is 0 for both fields read this way. The range is checked before
        // narrowing to 32 bits.
        const auto n = value->get<std::int64_t>();
        if (n < low || n > high) return Bad(key, "is out of range"), false;
        field = static_cast<std::int32_t>(n);
        return true;
    }
    // A number outside 0 to high is pulled to the nearer end without a message, unlike Int, which
    // refuses it. PlainCatalogue's Clamped relies on that silence: it may clamp too without giving
    // up.
    void Float(const char* key, float& field, float high) {
        const json* value = Field(key);
        if (value == nullptr) return;
        if (!value->is_number() || !std::isfinite(value->get<double>())) return Bad(key, "is not a number, the default stays");
        field = std::clamp(static_cast<float>(value->get<double>()), 0.0f, high);
    }
    template <class E>
    bool Enum(const char* key, E& field) {
        const json* value = Field(key);
        if (value == nullptr) return true;
        const auto parsed = value->is_string() ? ParseEnum<E>(value->get<std::string>()) : std::nullopt;
        if (!parsed) return Bad(key, "is not a known name"), false;
        field = *parsed;
        return true;
    }
    // All four numbers are checked before the first is stored, so a bad colour never mixes with
    // the default. Channels outside 0 to 1 are clamped without a message: 1.5 becomes 1.
    void Colour(const char* key, glm::vec4& field) {
        const json* value = Field(key);
        if (value == nullptr) return;
        const bool four = value->is_array() && value->size() == 4 &&
                          std::all_of(value->begin(), value->end(), [](const json& c) {
                              return c.is_number() && std::isfinite(c.get<double>());
                          });
        if (!four) return Bad(key, "is not four numbers, the default stays");
        for (int i = 0; i < 4; ++i) field[i] = std::clamp(static_cast<float>((*value)[static_cast<std::size_t>(i)].get<double>()), 0.0f, 1.0f);
    }

private:
    const json& in;
    std::string record;
    std::vector<std::string>& problems;
};

// The results of Enum are dropped on purpose of the rule for looks: an unknown shape or material
// is reported, its default stays and the ball is kept.
void ReadLook(const json& in, const std::string& record, BallLook& look, std::vector<std::string>& problems) {
    if (!in.is_object()) {
        problems.push_back(record + ".look is not a record, the default look stays");
        return;
    }
    Reader r(in, record + ".look", problems);
    r.Enum("shape", look.shape);
    r.Enum("material", look.material);
    r.Colour("body", look.body);
    r.Colour("accent", look.accent);
    r.Colour("trail", look.trail);
    r.Float("trailWidth", look.trailWidth, BallLook::maxTrailWidth);
    r.Float("sparks", look.sparks, BallLook::maxSparks);
}

// Null for a record the catalogue cannot take, with the reason reported.
std::shared_ptr<BallData> ReadBall(const json& in, const std::string& record, std::vector<std::string>& problems) {
    if (!in.is_object()) {
        problems.push_back(record + " is not a record and was left out");
        return nullptr;
    }
    auto ball = std::make_shared<BallData>();
    // Set before reading, so a record without unlock terms is a free ball; only terms that are
    // present and unreadable leave it out.
    ball->unlockType = UnlockType::Default;
    ball->unlockPrice = 0;
    Reader r(in, record, problems);
    r.Text("id", ball->id);
    r.Text("name", ball->name, true);
    r.Text("description", ball->description, true);
    r.Text("main", ball->main);
    r.Text("ball", ball->ball);
    r.Int("index", ball->index, 0, std::numeric_limits<std::int32_t>::max());
    // Unreadable terms would read as free: such a ball is left out.
    if (!r.Enum("unlockType", ball->unlockType) || !r.Int("unlockPrice", ball->unlockPrice, 0, BallDatasFile::maxPrice)) {
        problems.push_back(record + " has unlock terms that do not read and was left out");
        return nullptr;
    }
    if (ball->id.empty() || !Velora::Data::StageData::IsSafeFileName(ball->id)) {
        problems.push_back(record + " has no id that is a safe name and was left out");
        return nullptr;
    }
    if (std::find(BallTerms.begin(), BallTerms.end(), ball->unlockType) == BallTerms.end()) {
        problems.push_back(record + " has unlock terms no ball takes and was left out");
        return nullptr;
    }
    // Runs after the id check, so the fall-back is a non-empty, safe name: a record with only the
    // id "red" gets "red" as its name, ball and main.
    if (ball->name.empty()) ball->name = ball->id;
    if (ball->ball.empty()) ball->ball = ball->id;
    if (ball->main.empty()) ball->main = ball->id;
    if (const json* look = r.Field("look")) ReadLook(*look, record, ball->look, problems);
    // Free balls are owned from the start.
    ball->isUnlocked = ball->unlockType == UnlockType::Default || ball->unlockPrice == 0;
    return ball;
}

// Reads a catalogue of the plain shape the content tool writes straight
// into records, without a JSON value in between: a start reads the packaged
// one several times faster. Whatever the general reading below would report
// (a field of the wrong kind or out of range, a name it does not know, a bad
// or repeated record, a member it ignores) or the plain JSON reader would not
// take makes it give up, and the general reading runs with its messages; what
// it reads is what that reading gives.
class PlainCatalogue : engine::JsonScanner {
public:
    explicit PlainCatalogue(std::string_view text) : JsonScanner(text) {}

    // Members accepts an object with members missing, so format and version each need a flag, and
    // the empty check catches a text without "balls". The members may come in any order. On
    // failure the balls read so far are dropped and the general reading starts afresh.
    std::optional<BallDatasFile::Balls> Read() {
        bool formatRead = false;
        bool versionRead = false;
        BallDatasFile::Balls balls;
        std::set<std::string> ids;
        constexpr std::array<std::string_view, 3> names{"format", "version", "balls"};
        const bool read = Members(names, [&](std::size_t which) {
            switch (which) {
            case 0: return formatRead = Text(value) && value == BallDatasFile::Format;
            // With Version as both bounds, only that one number passes.
            case 1: return versionRead = WholeIn(version, BallDatasFile::Version, BallDatasFile::Version);
            default: return List(balls, ids);
            }
        }) && End();
        if (!read || !formatRead || !versionRead || balls.empty()) return std::nullopt;
        return balls;
    }

private:
    // The members of an object, each of the given names at most once.
    template <std::size_t N, class Member>
    bool Members(const std::array<std::string_view, N>& names, Member member) {
        if (!Take('{')) return false;
        // An empty object is accepted: a look of {} keeps every default, and a ball of {} fails
        // later for its empty id.
        if (Take('}')) return true;
        std::uint32_t seen = 0;
        do {
            key.clear();
            if (!String(key) || !Take(':')) return false;
            // The key is looked up before member runs and must not be read after it: nested
            // objects share the same key string, so reading a ball's "look" overwrites it.
            const auto found = std::find(names.begin(), names.end(), key);
            if (found == names.end()) return false;
            // One bit per name, by its place in the list: "unlockType" is at 6 in a ball, so its
            // bit is 64, and meeting it again finds the bit set and gives up. The 32-bit mask
            // allows lists of up to 32 names.
            const std::uint32_t bit = 1u << (found - names.begin());
            if ((seen & bit) != 0) return false;
            seen |= bit;
            if (!member(static_cast<std::size_t>(found - names.begin()))) return false;
        } while (Take(','));
        return Take('}');
    }
    bool List(BallDatasFile::Balls& balls, std::set<std::string>& ids) {
        // An empty list gives up here, so that the general reading can answer with its own error.
        if (!Take('[') || Take(']')) return false;
        do {
            // Reached only when another entry follows, so a list of exactly maxBalls passes and
            // one more gives up, leaving the general reading to cut the list and report it.
            if (balls.size() == BallDatasFile::maxBalls) return false;
            auto ball = Ball();
            if (!ball || !ids.insert(ball->id).second) return false;
            balls.push_back(std::move(ball));
        } while (Take(','));
        return Take(']');
    }
    // The counterpart of ReadBall, with the same defaults, checks and fall-backs. Null here
    // refuses the whole catalogue, not just this ball, because a ball left out needs a message
    // that only the general reading gives.
    std::shared_ptr<BallData> Ball() {
        auto ball = std::make_shared<BallData>();
        ball->unlockType = UnlockType::Default;
        ball->unlockPrice = 0;
        constexpr std::array<std::string_view, 9> names{"id",    "name",       "description", "main", "ball",
                                                        "index", "unlockType", "unlockPrice", "look"};
        const bool read = Members(names, [&](std::size_t which) {
            switch (which) {
            case 0: return Text(ball->id);
            // The comma expression caps the text and then yields true, so the case fails only when
            // the text itself cannot be read.
            case 1: return Text(ball->name) && (ball->name = engine::Text::Capped(ball->name), true);
            case 2: return Text(ball->description) && (ball->description = engine::Text::Capped(ball->description), true);
            case 3: return Text(ball->main);
            case 4: return Text(ball->ball);
            case 5: return WholeIn(ball->index, 0, std::numeric_limits<std::int32_t>::max());
            case 6: return Name(ball->unlockType);
            case 7: return WholeIn(ball->unlockPrice, 0, BallDatasFile::maxPrice);
            default: return Look(ball->look);
            }
        });
        if (!read || ball->id.empty() || !Velora::Data::StageData::IsSafeFileName(ball->id) ||
            std::find(BallTerms.begin(), BallTerms.end(), ball->unlockType) == BallTerms.end())
            return nullptr;
        if (ball->name.empty()) ball->name = ball->id;
        if (ball->ball.empty()) ball->ball = ball->id;
        if (ball->main.empty()) ball->main = ball->id;
        // A price of 0 unlocks whatever the type: a Coin ball priced 0 is owned just like a
        // Default one.
        ball->isUnlocked = ball->unlockType == UnlockType::Default || ball->unlockPrice == 0;
        return ball;
    }
    bool Look(BallLook& look) {
        constexpr std::array<std::string_view, 7> names{"shape", "material", "body", "accent", "trail", "trailWidth", "sparks"};
        return Members(names, [&](std::size_t which) {
            switch (which) {
            case 0: return Name(look.shape);
            case 1: return Name(look.material);
            case 2: return Colour(look.body);
            case 3: return Colour(look.accent);
            case 4: return Colour(look.trail);
            case 5: return Clamped(look.trailWidth, BallLook::maxTrailWidth);
            default: return Clamped(look.sparks, BallLook::maxSparks);
            }
        });
    }
    bool Text(std::string& field) {
        field.clear();
        return String(field);
    }
    // Uses the shared value string as scratch. An unknown name fails the catalogue here, where the
    // general reading would report it and, for a look, carry on.
    template <class E>
    bool Name(E& field) {
        value.clear();
        if (!String(value)) return false;
        const auto parsed = ParseEnum<E>(value);
        if (parsed) field = *parsed;
        return parsed.has_value();
    }
    bool WholeIn(std::int32_t& field, std::int32_t low, std::int32_t high) {
        Number n;
        if (!ReadNumber(n) || !n.whole) return false;
        const std::int64_t read = n.Signed();
        if (read < low || read > high) return false;
        field = static_cast<std::int32_t>(read);
        return true;
    }
    bool Decimal(double& out) {
        Number n;
        if (!ReadNumber(n)) return false;
        out = n.AsDouble();
        return std::isfinite(out);
    }
    bool Clamped(float& field, float high) {
        double read = 0.0;
        if (!Decimal(read)) return false;
        field = std::clamp(static_cast<float>(read), 0.0f, high);
        return true;
    }
    bool Colour(glm::vec4& field) {
        if (!Take('[')) return false;
        double read[4];
        // A comma is required before each number but the first, and the closing bracket after the
        // fourth, so three or five numbers both give up.
        for (int i = 0; i < 4; ++i)
            if ((i > 0 && !Take(',')) || !Decimal(read[i])) return false;
        if (!Take(']')) return false;
        for (int i = 0; i < 4; ++i) field[i] = std::clamp(static_cast<float>(read[i]), 0.0f, 1.0f);
        return true;
    }

    // Scratch texts reused across all members, so their contents last only until the next read
    // into them.
    std::string key;
    std::string value;
    std::int32_t version = 0;
};

}  // namespace

// Null entries are skipped. isUnlocked is not written, since reading derives it again from the
// unlock terms. The JSON library keeps object members sorted by name, so the text does not follow
// the order given here.
std::string BallDatasFile::ToText(const Balls& balls) {
    json list = json::array();
    for (const auto& ball : balls) {
        if (!ball) continue;
        const BallLook& look = ball->look;
        list.push_back({{"index", ball->index},
                        {"id", ball->id},
                        {"name", ball->name},
                        {"description", ball->description},
                        {"unlockType", ToString(ball->unlockType)},
                        {"unlockPrice", ball->unlockPrice},
                        {"main", ball->main},
                        {"ball", ball->ball},
                        {"look",
                         {{"shape", ToString(look.shape)},
                          {"material", ToString(look.material)},
                          {"body", Color(look.body)},
                          {"accent", Color(look.accent)},
                          {"trail", Color(look.trail)},
                          {"trailWidth", Rounded(look.trailWidth)},
                          {"sparks", Rounded(look.sparks)}}}});
    }
    const json root = {{"format", Format}, {"version", Version}, {"balls", std::move(list)}};
    // Indents by one tab per level. With its default settings dump throws if a text is not valid
    // UTF-8.
    return root.dump(1, '\t') + "\n";
}

// An empty result means failure, with the reason in error; a result with balls leaves error
// untouched. Either pointer may be null. Problems are added to the caller's list without clearing
// it, and may be filled even when the reading fails.
BallDatasFile::Balls BallDatasFile::FromText(std::string_view text, std::string* error,
                                             std::vector<std::string>* problems) {
    const auto fail = [error](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return Balls{};
    };
    if (text.size() > maxFileBytes) return fail("larger than " + std::to_string(maxFileBytes) + " bytes");
    // Success here adds no problems, as this reading accepts only what the general one would take
    // without a message.
    if (std::optional<Balls> plain = PlainCatalogue(text).Read()) return std::move(*plain);
    std::string why;
    const json root = engine::JsonBytes::Parse(text, maxFileBytes, &why);
    if (root.is_discarded()) return fail("not a ball catalogue: the text is not a JSON record (" + why + ")");
    if (!root.is_object()) return fail("not a ball catalogue: the text is not a JSON record");
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get<std::string>() != Format)
        return fail("not a ball catalogue: unknown format");
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != Version)
        return fail("ball catalogue version is not " + std::to_string(Version));
    const auto list = root.find("balls");
    if (list == root.end() || !list->is_array()) return fail("not a ball catalogue: no balls");

    std::vector<std::string> ignored;
    std::vector<std::string>& found = problems != nullptr ? *problems : ignored;
    Balls balls;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string record = "balls[" + std::to_string(i) + "]";
        // Counts accepted balls, not records, so those left out earlier do not use up the limit.
        // One message covers the whole remainder.
        if (balls.size() == maxBalls) {
            found.push_back("more than " + std::to_string(maxBalls) + " balls: the rest were left out");
            break;
        }
        auto ball = ReadBall((*list)[i], record, found);
        if (!ball) continue;
        // The first ball with an id wins. Only balls that ReadBall accepted enter ids, so a
        // refused record does not block a later good one with the same id.
        if (!ids.insert(ball->id).second) {
            found.push_back(record + " repeats the id " + ball->id + " and was left out");
            continue;
        }
        balls.push_back(std::move(ball));
    }
    if (balls.empty()) return fail("the ball catalogue holds no usable ball");
    return balls;
}
