/*
 * Checks the helpers that write colour tags, fade graphics, count numbers up in labels and run a
 * stored countdown. Labels and images are made under the test root, and timed effects are stepped
 * with RunSeconds, with checks placed shortly before and after the expected end. The countdown
 * test also replaces the shared wall clock and reads the stored preferences.
 */
#include "UiTest.h"

#include "platform/engine/WallClock.h"
#include "platform/ui/Text.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "ui/ColorExtend.h"
#include "ui/GraphicExtend.h"
#include "ui/TextExtend.h"
#include "ui/UITextNumber.h"
#include "ui/UITimeCountDown.h"

#include <cmath>
#include <limits>

namespace {

using ExtensionsTest = UiRootTest;

// The tag ignores the colour's own alpha, so 0.3 still ends in FF. ConverterColor takes alpha as a
// byte instead: 128 is 80 in hex, and 0.2, 0.4 and 0.6 of 255 are 33, 66 and 99.
TEST_F(ExtensionsTest, ColourTextsAreEightDigitsAndTheFallbackFitsTheTag) {
    EXPECT_EQ(ColorExtend::ConvertStringColor("Hi", {1, 0, 0, 0.3f}), "<color=#FF0000FF>Hi</color>");
    EXPECT_EQ(ColorExtend::ConverterColor({1, 1, 1, 1}, 0), "FFFFFF00");
    EXPECT_EQ(ColorExtend::ConverterColor({0.2f, 0.4f, 0.6f, 1}, 128), "336699" "80");
    // A colour that cannot be written still gives a well-formed tag.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ColorExtend::ConverterColor({nan, 0, 0, 1}), "BE0A00FF");
    EXPECT_EQ(ColorExtend::ConvertStringColor("x", {nan, 0, 0, 1}), "<color=#BE0A00FF>x</color>");
    EXPECT_TRUE(HasLogContaining("RGBConverter: "));
    // And the toolkit reads the fallback tag as a colour.
    auto* label = engine::RectTransform::Create("Label", root)->gameObject().AddComponent<engine::Text>();
    label->text = ColorExtend::ConvertStringColor("x", {nan, 0, 0, 1});
    // The plain text is the bare letter only if the tag was understood and taken out.
    EXPECT_EQ(label->plainText(), "x");
}

// The two times add up to 0.35 seconds, between the checks at 0.3 and 0.4. The start alpha is set
// within the call, and a time scale of zero must not hold the fade.
TEST_F(ExtensionsTest, FadeInReportsRightAfterItAndRunsWhileFrozen) {
    auto* star = engine::RectTransform::Create("Star", root)->gameObject().AddComponent<engine::Image>();
    engine::Time::SetTimeScale(0.0f);
    bool done = false;
    GraphicExtend::DOFadeIn(star, 0.25f, 0.1f, 0.0f, 1.0f, [&done] { done = true; });
    EXPECT_EQ(star->color.a, 0.0f);
    RunSeconds(0.3);
    EXPECT_FALSE(done);
    RunSeconds(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(star->color.a, 1.0f);
}

// A negative time asks for a length chosen from the value. In proportion to the 0.5 seconds of 50,
// 10 would take 0.1 and 1000 would take 10; the results are 0.25 and 1.5 instead.
TEST_F(ExtensionsTest, CountLengthsFollowTheEndValueAndSameValuesShowAtTheEnd) {
    EXPECT_FLOAT_EQ(TextExtend::CountTime(50, -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(TextExtend::CountTime(10, -1.0f), 0.25f);
    EXPECT_FLOAT_EQ(TextExtend::CountTime(1000, -1.0f), 1.5f);
    auto* label = engine::RectTransform::Create("Label", root)->gameObject().AddComponent<engine::Text>();
    label->text = "-";
    int changes = 0;
    bool done = false;
    // Counting from 7 to 7 has no steps to report, so the label keeps its old text until 0.5 + 0.1
    // seconds have passed.
    TextExtend::DOText(label, 7, 7, 0.5f, 0.1f, "{0}", [&changes](int) { ++changes; }, [&done] { done = true; });
    RunSeconds(0.5);
    EXPECT_EQ(label->text, "-");
    RunSeconds(0.15);
    EXPECT_TRUE(done);
    EXPECT_EQ(label->text, "7");
    EXPECT_EQ(changes, 0);
}

TEST_F(ExtensionsTest, SecondCountOnALabelReplacesTheFirstWithoutItsEnd) {
    auto* label = engine::RectTransform::Create("Label", root)->gameObject().AddComponent<engine::Text>();
    std::vector<std::string> done;
    TextExtend::DOText(label, 0, 100, 0.5f, 0.0f, "{0}", nullptr, [&done] { done.push_back("first"); });
    RunSeconds(0.2);
    TextExtend::DOText(label, 0, 10, 0.25f, 0.0f, "x{0}", nullptr, [&done] { done.push_back("second"); });
    // Long enough for both counts to have ended, had the first not been dropped.
    RunSeconds(0.6);
    EXPECT_EQ(done, (std::vector<std::string>{"second"}));
    EXPECT_EQ(label->text, "x10");
}

TEST_F(ExtensionsTest, NumberLabelWithoutTimeWritesTheEndAtOnce) {
    engine::GameObject* object = &engine::RectTransform::Create("Coins", root)->gameObject();
    auto* label = object->AddComponent<engine::Text>();
    auto* number = object->AddComponent<UITextNumber>();
    number->DOAnimation(0, 120, 0.0f);
    EXPECT_EQ(label->text, "120");
    number->DOAnimation(0, 40, 0.5f, 0.0f, "{0} coins");
    RunSeconds(0.7);
    EXPECT_EQ(label->text, "40 coins");
}

TEST_F(ExtensionsTest, ClearedCountDownForgetsItsStoredMoment) {
    // A set clock moves only when told to, so the text can be compared exactly.
    engine::WallClock::Set(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 20000));
    engine::GameObject* object = &engine::RectTransform::Create("DailyGift", root)->gameObject();
    auto* status = engine::RectTransform::Create("Status", engine::RectTransform::Of(object))->gameObject().AddComponent<engine::Text>();
    auto* countDown = object->AddComponent<UITimeCountDown>();
    countDown->countDownStatus = status;
    countDown->SetTimeInMinutes(5.0);
    EXPECT_TRUE(engine::Preferences::HasKey("DailyGift"));
    countDown->UpdateStatus();
    EXPECT_EQ(status->text, "-05:00");
    // Six minutes pass the five that were set, so the gift is due.
    engine::WallClock::Advance(std::chrono::minutes(6));
    EXPECT_TRUE(countDown->IsTime());
    int claims = 0;
    countDown->EventIsTime.AddForever([&claims] { ++claims; });
    countDown->Click();
    EXPECT_EQ(claims, 1);
    EXPECT_FALSE(engine::Preferences::HasKey("DailyGift"));
    // A new start of the same counter finds no moment and cannot claim again.
    engine::Object::DestroyImmediate(countDown);
    auto* again = object->AddComponent<UITimeCountDown>();
    EXPECT_FALSE(again->HasPointTime());
    again->EventIsTime.AddForever([&claims] { ++claims; });
    again->Click();
    EXPECT_EQ(claims, 1);
    // The clock is shared, so later tests in this process would otherwise keep the set time.
    engine::WallClock::UseSystem();
}

}  // namespace
