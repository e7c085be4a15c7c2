/*
 * Keeps a graphic in step with the shared main or highlight colour while preserving the graphic's
 * own alpha. Creation records that alpha before any recolouring, the first frame subscribes to
 * later changes, and each enabling takes up the colours current at that moment. Direct requests by
 * colour, text or alpha end in the same setter, which either writes at once or starts a tween.
 */
#include "gameplay/ColorGraphic.h"

#include "gameplay/ColorManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

void ColorGraphic::OnCreated() {
    if (!obj.Get()) obj = gameObject().GetComponent<engine::Graphic>();
    if (const engine::Graphic* graphic = obj.Get()) originalAlpha = graphic->color.a;
}

void ColorGraphic::OnFirstFrame() {
    // With neither flag set there is no subscription, and setting one after this point does not
    // add it.
    if (!highlightChanged && !mainChanged) return;
    listening = ColorManager::OnColorChanged.Add([this](glm::vec4 main, glm::vec4 highlight, float time, float delay) {
        glm::vec4 color;
        if (Followed(main, highlight, color)) SetColor(color, time, delay);
    });
}

void ColorGraphic::OnEnabled() {
    glm::vec4 color;
    if (Followed(ColorManager::MainColor, ColorManager::HighlightColor, color)) SetColor(color, timeAnimation, 0.0f);
}

// Highlight wins when both flags are set. A negative recorded alpha counts as none recorded and
// gives full opacity; false leaves `out` untouched.
bool ColorGraphic::Followed(const glm::vec4& main, const glm::vec4& highlight, glm::vec4& out) const {
    if (!highlightChanged && !mainChanged) return false;
    out = highlightChanged ? highlight : main;
    out.a = originalAlpha < 0.0f ? 1.0f : originalAlpha;
    return true;
}

void ColorGraphic::SetColor(const glm::vec4& color, float animationTime, float delayTime, std::function<void()> onStart,
                            std::function<void()> onDone) {
    engine::Graphic* graphic = obj.Get();
    if (graphic == nullptr) return;
    // Ends the tweens targeting this graphic, so an older fade cannot keep writing over the new
    // colour.
    engine::TweenManager::Kill(graphic);
    // Both must be zero or less: a change with no duration but a delay still goes through the
    // tween, which does the waiting. Here both callbacks run before the call returns.
    if (animationTime <= 0.0f && delayTime <= 0.0f) {
        if (onStart) onStart();
        graphic->color = color;
        if (onDone) onDone();
        return;
    }
    // The tween runs on after this call and the graphic may be gone by then, so its functions go
    // through a handle and check it each time.
    const engine::Handle<engine::Graphic> target(graphic);
    auto tween = engine::TweenManager::To([target] { return target.Get() ? target->color : glm::vec4(0.0f); },
                                          [target](glm::vec4 c) {
                                              if (target.Get()) target->color = c;
                                          },
                                          color, animationTime)
                     .SetDelay(delayTime)
                     .SetTarget(graphic);
    if (onStart) tween.OnStart(std::move(onStart));
    if (onDone) tween.OnComplete(std::move(onDone));
}

void ColorGraphic::SetColor(std::string_view html) {
    if (const auto color = ParseHtml(html)) SetColor(*color, timeAnimation, 0.0f);
}

void ColorGraphic::SetAlpha(float alpha, float animationTime) {
    engine::Graphic* graphic = obj.Get();
    if (graphic == nullptr) return;
    // Starts from the colour shown now: called during a fade, it stops the red, green and blue
    // where they are.
    glm::vec4 color = graphic->color;
    color.a = alpha;
    SetColor(color, animationTime, 0.0f);
}

std::optional<glm::vec4> ColorGraphic::ParseHtml(std::string_view html) {
    if (html.empty()) return std::nullopt;
    if (html.front() == '#') {
        const std::string_view digits = html.substr(1);
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return std::nullopt;
        // Cannot throw, as every digit was checked to be hexadecimal above.
        const auto hex = [](char c) { return std::stoi(std::string(1, c), nullptr, 16); };
        // Alpha stays 1 when the text gives only three or six digits.
        glm::vec4 out{1.0f};
        if (digits.size() == 3 || digits.size() == 4) {
            // Times 17 repeats the digit, as if it were written twice: 8 becomes 136, or about
            // 0.533, and f becomes 255, or 1.
            for (std::size_t i = 0; i < digits.size(); ++i) out[static_cast<int>(i)] = static_cast<float>(hex(digits[i]) * 17) / 255.0f;
            return out;
        }
        if (digits.size() == 6 || digits.size() == 8) {
            // Two digits make one channel: 80 is 8 * 16 + 0 = 128, or about 0.502.
            for (std::size_t i = 0; i < digits.size() / 2; ++i)
                out[static_cast<int>(i)] = static_cast<float>(hex(digits[2 * i]) * 16 + hex(digits[2 * i + 1])) / 255.0f;
            return out;
        }
        return std::nullopt;
    }
    static const std::array<std::pair<std::string_view, glm::vec4>, 18> named{{
        {"red", {1, 0, 0, 1}},        {"cyan", {0, 1, 1, 1}},       {"blue", {0, 0, 1, 1}},
        {"darkblue", {0, 0, 0.627f, 1}}, {"lightblue", {0.678f, 0.847f, 0.902f, 1}}, {"purple", {0.502f, 0, 0.502f, 1}},
        {"yellow", {1, 1, 0, 1}},     {"lime", {0, 1, 0, 1}},       {"fuchsia", {1, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},      {"silver", {0.753f, 0.753f, 0.753f, 1}}, {"grey", {0.502f, 0.502f, 0.502f, 1}},
        {"black", {0, 0, 0, 1}},      {"orange", {1, 0.647f, 0, 1}}, {"brown", {0.647f, 0.165f, 0.165f, 1}},
        {"maroon", {0.502f, 0, 0, 1}}, {"green", {0, 0.502f, 0, 1}}, {"magenta", {1, 0, 1, 1}},
    }};
    // The table's names are in lower case, so lowering the text makes the match ignore case.
    std::string lower(html);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, color] : named)
        if (name == lower) return color;
    return std::nullopt;
}
