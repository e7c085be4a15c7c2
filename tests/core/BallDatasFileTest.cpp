// The built-in ball catalogue: what the content tool packages, and how its
// reader takes a damaged or hostile file.
#include "core/BallDatasFile.h"
#include "platform/ui/Text.h"
#include "tools/content/BallPlan.h"
#include "ui/UIManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// Opened in binary so that the comparison with the tool's output is byte for byte. A file that
// can't be opened gives an empty string, which then fails the tests that use it.
std::string Packaged() {
    std::ifstream in(std::string(GAME_RESOURCES_DIR) + "/" + BallDatasFile::Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps records in a valid header, so that a test can blame the result on the records alone.
// Several records are passed as one string with commas between them.
std::string Catalogue(const std::string& balls) {
    return R"({"format": "velora-balls", "version": 1, "balls": [)" + balls + "]}";
}

TEST(BallDatasFile, ThePackagedCatalogueIsTheToolsOwnOutput) {
    const std::string text = Packaged();
    EXPECT_EQ(text, BallDatasFile::ToText(content::BallCatalogue())) << "run tools/make_balls after changing the plans";
    std::vector<std::string> problems;
    // Checks the round trip as well: reading must report no problems, and writing the balls again
    // must give the same bytes, so a field that the reader or the writer loses shows up here.
    const auto balls = BallDatasFile::FromText(text, nullptr, &problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(BallDatasFile::ToText(balls), text) << "reads back as written";
}

TEST(BallDatasFile, ThePackagedBallsEachLookTheirOwnAndSpreadTheirTerms) {
    const auto balls = BallDatasFile::FromText(Packaged());
    ASSERT_GE(balls.size(), 12u);
    EXPECT_EQ(balls.front()->unlockType, UnlockType::Default);
    EXPECT_TRUE(balls.front()->isUnlocked);
    std::set<UnlockType> terms;
    std::set<int> coinPrices;
    // A look counts by shape, material and the body's red, green and blue. Two balls that differ
    // only in accent, trail, sparks or opacity count as the same look and fail the size check
    // below.
    std::set<std::tuple<BallShape, BallMaterial, float, float, float>> looks;
    for (const auto& ball : balls) {
        terms.insert(ball->unlockType);
        if (ball->unlockType == UnlockType::Coin) coinPrices.insert(ball->unlockPrice);
        const auto& look = ball->look;
        looks.insert({look.shape, look.material, look.body.r, look.body.g, look.body.b});
        // A ball starts unlocked exactly when its terms are Default; a ball with any other terms
        // that came unlocked would fail here.
        EXPECT_EQ(ball->isUnlocked, ball->unlockType == UnlockType::Default) << ball->id;
    }
    EXPECT_EQ(terms, (std::set<UnlockType>{UnlockType::Default, UnlockType::Coin, UnlockType::Ads, UnlockType::Star,
                                            UnlockType::Play}));
    EXPECT_GE(coinPrices.size(), 3u);
    EXPECT_EQ(looks.size(), balls.size()) << "no two balls look alike";
}

TEST(BallDatasFile, TextThatIsNoCatalogueReadsAsNothingWithTheReason) {
    // The cases fail at successive depths: the syntax, the kind of top-level value, the format,
    // the version, the list and finally the records. The last text is one byte over the limit and
    // all blanks, and it must be refused for its size, not for its syntax.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"{not json", "not a ball catalogue: the text is not a JSON record (not JSON: "},
        {"[1, 2]", "not a ball catalogue: the text is not a JSON record"},
        {R"({"format": "velora-save", "version": 1, "balls": []})", "not a ball catalogue: unknown format"},
        {R"({"format": "velora-balls", "version": 2, "balls": []})", "ball catalogue version is not 1"},
        {R"({"format": "velora-balls", "version": 1, "balls": {}})", "not a ball catalogue: no balls"},
        {Catalogue(R"({"id": ""})"), "the ball catalogue holds no usable ball"},
        {std::string(BallDatasFile::maxFileBytes + 1, ' '), "larger than 262144 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(BallDatasFile::FromText(c.text, &error).empty()) << c.reason;
        // Compared as a prefix, because the JSON parser's own message follows the first reason.
        EXPECT_TRUE(error.starts_with(c.reason)) << error;
    }
}

// A bad record is left out, a bad look field keeps its default; the rest reads.
TEST(BallDatasFile, BadRecordsAreLeftOutAndReported) {
    // Terms and prices are stricter than looks: a price of -5 loses the whole record, while a look
    // value out of range is clamped and the ball kept. The last case makes the good record the
    // repeat, so the problem names balls[1] and the first "ok" stays.
    const struct {
        const char* record;
        const char* problem;
    } cases[] = {
        {"7", "balls[0] is not a record and was left out"},
        {R"({"id": "../save"})", "balls[0] has no id that is a safe name and was left out"},
        {R"({"id": "mine", "unlockType": "Local"})", "balls[0] has unlock terms no ball takes and was left out"},
        {R"({"id": "x", "unlockType": "Coin", "unlockPrice": -5})", "balls[0].unlockPrice is out of range"},
        {R"({"id": "x", "unlockType": "Cheap"})", "balls[0] has unlock terms that do not read and was left out"},
        {R"({"id": "x", "unlockType": "Coin", "unlockPrice": "free"})", "balls[0].unlockPrice is not a whole number"},
        {R"({"id": "ok"})", "balls[1] repeats the id ok and was left out"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        // A good record follows the bad one, so one remaining ball with the id ok shows both that
        // the bad record went and that reading carried on after it.
        const auto balls = BallDatasFile::FromText(Catalogue(std::string(c.record) + R"(, {"id": "ok"})"), nullptr, &problems);
        ASSERT_EQ(balls.size(), 1u) << c.record;
        EXPECT_EQ(balls.front()->id, "ok");
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end()) << c.record;
    }
    std::vector<std::string> problems;
    // Three fields can't be read and keep their defaults, with a problem for each: the unknown
    // shape, the accent with two numbers instead of four, and the sparks given as text. The body
    // values 2 and -1 become 1 and 0, and the trail width of 99 becomes the maximum, without a
    // report.
    const auto looks = BallDatasFile::FromText(
        Catalogue(R"({"id": "odd", "unlockType": "Star", "unlockPrice": 4, "look": {"shape": "Blob", "body": [2, -1, 0.5, 1],
                      "accent": [1, 1], "trailWidth": 99, "sparks": "many"}})"),
        nullptr, &problems);
    ASSERT_EQ(looks.size(), 1u);
    const auto& look = looks.front()->look;
    EXPECT_EQ(look.shape, BallShape::Sphere);
    EXPECT_EQ(look.body, glm::vec4(1.0f, 0.0f, 0.5f, 1.0f)) << "clamped to colours";
    EXPECT_EQ(look.accent, Velora::Data::BallLook{}.accent);
    EXPECT_EQ(look.trailWidth, Velora::Data::BallLook::maxTrailWidth);
    EXPECT_EQ(look.sparks, Velora::Data::BallLook{}.sparks);
    EXPECT_EQ(problems.size(), 3u) << "a value out of range is clamped, not refused";
    EXPECT_FALSE(looks.front()->isUnlocked) << "a Star ball starts locked";
}

TEST(BallDatasFile, NoMoreThanTheCapOfBallsIsRead) {
    std::string records;
    // Runs up to and including the cap, so the text holds one ball too many. The ids differ, so
    // none is dropped as a repeat, and the excess is reported as a single problem.
    for (std::size_t i = 0; i <= BallDatasFile::maxBalls; ++i)
        records += fmt::format(R"({}{{"id": "b{}"}})", i ? "," : "", i);
    std::vector<std::string> problems;
    EXPECT_EQ(BallDatasFile::FromText(Catalogue(records), nullptr, &problems).size(), BallDatasFile::maxBalls);
    EXPECT_EQ(problems.size(), 1u);
}

// The same text made unusual for the plain reader: a member name with an
// escape, which every reading ignores, sends it the general way.
std::string TheGeneralWay(const std::string& text) {
    const std::size_t open = text.find('{');
    return text.substr(0, open + 1) + R"("\u0078": 0, )" + text.substr(open + 1);
}

void ExpectSameBalls(const BallDatasFile::Balls& plain, const BallDatasFile::Balls& general, const std::string& what) {
    // Stops this helper before the loop can index past the shorter list. It returns from the
    // helper only, so the calling test still goes on to compare problems and reasons.
    ASSERT_EQ(plain.size(), general.size()) << what;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto& a = *plain[i];
        const auto& b = *general[i];
        EXPECT_EQ(std::tie(a.id, a.name, a.description, a.main, a.ball, a.index, a.unlockType, a.unlockPrice, a.isUnlocked),
                  std::tie(b.id, b.name, b.description, b.main, b.ball, b.index, b.unlockType, b.unlockPrice, b.isUnlocked))
            << what << " " << b.id;
        EXPECT_EQ(std::tie(a.look.shape, a.look.material, a.look.body, a.look.accent, a.look.trail),
                  std::tie(b.look.shape, b.look.material, b.look.body, b.look.accent, b.look.trail))
            << what << " " << b.id;
        // Compared by bits because 0.0 and -0.0 are equal as floats. A reader that lost the sign
        // of the trail width -0.0 in the cases below would pass an ordinary comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.look.trailWidth), std::bit_cast<std::uint32_t>(b.look.trailWidth)) << what;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.look.sparks), std::bit_cast<std::uint32_t>(b.look.sparks)) << what;
    }
}

// The packaged catalogue and texts at the edges of what the plain reader
// takes read into the same balls, problems and reasons either way.
TEST(BallDatasFile, ThePlainReaderReadsWhatTheGeneralReadingReads) {
    // Twenty characters over the limit on shown text, so both readings must treat an overlong name
    // alike.
    const std::string longName(engine::Text::maxShownCharacters + 20, 'n');
    // The texts pair values with their neighbours: the index 2147483647 is the largest 32-bit
    // signed integer and 2147483648 the first beyond it, and the prices are 1000000 and 1000001.
    // Others vary the spelling of numbers, repeat a member name within an object, add text after
    // the end or write the version as 1.0. What matters is that both readings agree, not which
    // answer they give.
    const std::string cases[] = {
        Packaged(),
        Catalogue(R"({"id": "a", "name": ")" + longName + R"(", "index": 0, "unlockType": "Coin", "unlockPrice": 0,
                      "look": {"body": [-0, 1e0, 0.5, 2], "accent": [1, 0.25E-1, 0.999999999, 1.5e-300],
                               "trail": [0, 0, 0, 0], "trailWidth": -0.0, "sparks": 120.00000001}},
                     {"id": "b", "name": "", "unlockType": "1", "unlockPrice": 1000000, "index": 2147483647},
                     {"id": "c", "description": "tab\tquote\" é", "look": {"shape": "Spiky", "sparks": 3}})"),
        Catalogue(R"({"id": "x", "look": {"trailWidth": "wide"}}, {"id": "y", "index": -1}, {"id": "x"})"),
        Catalogue(R"({"id": "z", "index": 2147483648, "unlockPrice": 1000001}, {"id": "w", "id": "v"})"),
        Catalogue(R"({"id": "q", "look": {"body": [1, 1, 1]}}, {"id": "r", "unlockType": "Local"})"),
        Catalogue(R"({"id": "s"})") + " trailing",
        R"({"format": "velora-balls", "version": 1.0, "balls": [{"id": "t"}]})",
        R"({"format": "velora-balls", "version": 1, "balls": [{"id": "t"}], "version": 2})",
    };
    for (const std::string& text : cases) {
        std::string plainError;
        std::string generalError;
        std::vector<std::string> plainProblems;
        std::vector<std::string> generalProblems;
        const auto plain = BallDatasFile::FromText(text, &plainError, &plainProblems);
        const auto general = BallDatasFile::FromText(TheGeneralWay(text), &generalError, &generalProblems);
        const std::string what = text.substr(0, 60);
        // Balls alone are not enough: two readings could drop the same record for different
        // reasons, so the problems and the error are compared as well.
        ExpectSameBalls(plain, general, what);
        EXPECT_EQ(plainProblems, generalProblems) << what;
        // Where a syntax error lies moves with the added member.
        const auto reason = [](const std::string& error) { return error.substr(0, error.find(" at line")); };
        // Only the part before the position is compared. An error with no position is compared
        // whole, since the search then finds nothing to cut at.
        EXPECT_EQ(reason(plainError), reason(generalError)) << what;
    }
}

TEST(UIManagerAppId, AnswersTheDefaultWithoutAnInterfaceRoot) {
    // The test rests on no UIManager existing, so it stops here if one does. AppId() is then
    // called without an object and must fall back to the default.
    ASSERT_EQ(UIManager::instance(), nullptr);
    EXPECT_EQ(UIManager::AppId(), UIManager::DefaultAppId);
}

}  // namespace
