/*
 * Fills one shop cell for a ball and paints the ball's picture in code. Picture looks in a cache
 * shared by the cells and on a miss hands over Paint, which runs ShapeAt for each pixel and then
 * Shade or Halo. FillData copies the record into the labels, first opening a ball whose terms are
 * met, and calls ShowButton, which sets the buttons and the highlight. Button presses go to
 * PopupBall, which changes the record. The beat subscription lasts from OnEnabled to OnDisabled.
 */
#include "menus/shop/BallUI.h"

#include "content/SpectrumExtend.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "menus/shop/ItemExtend.h"
#include "menus/shop/PopupBall.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiTween.h"
#include "ui/TransformExtend.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

using Velora::Data::BallData;
using Velora::Data::BallLook;

namespace {

constexpr std::string_view Tag = "BallUI";
const engine::StaticReset::Entry resetStatics{&BallUI::ResetStatics};

// A static inside a function is built on first use, so the map exists whichever static object
// happens to ask for it first.
std::map<std::string, std::shared_ptr<engine::Sprite>>& Pictures() {
    static std::map<std::string, std::shared_ptr<engine::Sprite>> pictures;
    return pictures;
}

// Switches the whole game object, not just the component; a handle with nothing behind it is
// passed over.
template <class T>
void Show(const engine::Handle<T>& handle, bool shown) {
    if (T* component = handle.Get()) component->gameObject().SetActive(shown);
}

void SetText(const engine::Handle<engine::Text>& handle, const std::string& text) {
    if (engine::Text* label = handle.Get()) label->text = text;
}

// Full strength up to radius 0.6, gone at 1.0. Halfway, at 0.8, t is 0.5 and the alpha is 0.65 *
// 0.5 = 0.325.
constexpr float HaloFrom = 0.6f;
constexpr float HaloTo = 1.0f;
constexpr float HaloAlpha = 0.65f;

// The outline of a shape at a point of the unit square centred on 0:
// inside the body, on an accent part, or outside.
enum class Cover { Outside, Body, Accent };

// Coordinates run from -1 to 1 with y up. The shapes stay within radius 1, so none is cut off by
// the picture's edge.
Cover ShapeAt(BallShape shape, glm::vec2 p) {
    const float r = glm::length(p);
    const float angle = std::atan2(p.y, p.x);
    switch (shape) {
    case BallShape::Sphere: return r < 0.8f ? Cover::Body : Cover::Outside;
    case BallShape::Gem: {
        // A hexagon standing on a point.
        const float sector = glm::pi<float>() / 3.0f;
        // atan2 gives -pi to pi, and adding 2.5 pi keeps fmod's input positive. Local is then the
        // angle from the middle of the nearest side, within 30 degrees either way. Sides face 0,
        // 60, 120 degrees and so on, which puts a corner at the top.
        const float local = std::fmod(angle + glm::pi<float>() * 2.5f, sector) - sector / 2.0f;
        // This is the distance along the side's normal, so the edge comes out straight: 0.74 at
        // mid-side, about 0.85 at a corner.
        return r * std::cos(local) < 0.74f ? Cover::Body : Cover::Outside;
    }
    case BallShape::Cube: {
        // Distance to an inner square of half-width 0.52. Allowing 0.14 around it rounds the
        // corners and puts the flat sides at 0.66.
        const glm::vec2 d = glm::max(glm::abs(p) - glm::vec2(0.52f), glm::vec2(0.0f));
        return glm::length(d) < 0.14f ? Cover::Body : Cover::Outside;
    }
    case BallShape::Spiky: {
        if (r < 0.6f) return Cover::Body;
        // Six waves around the circle, with a peak pointing right. The sixth power below narrows
        // them: the tip reaches 0.96, but 15 degrees to its side 0.5 to the sixth adds less than
        // 0.01 to the body's 0.6.
        const float spikes = 0.5f + 0.5f * std::cos(angle * 6.0f);
        return r < 0.6f + 0.36f * std::pow(spikes, 6.0f) ? Cover::Accent : Cover::Outside;
    }
    case BallShape::Ringed: {
        // A tilted ring: an ellipse band, in front below the middle.
        const float ring = std::hypot(p.x / 0.95f, (p.y + 0.2f * p.x) / 0.32f);
        const bool onRing = ring > 0.86f && ring < 1.0f;
        // Where ring and body overlap, the ring wins below its tilted centre line and the body
        // wins above it, so the ring seems to pass behind.
        if (r < 0.66f && !(onRing && p.y < -0.2f * p.x)) return Cover::Body;
        return onRing ? Cover::Accent : Cover::Outside;
    }
    }
    return Cover::Outside;
}

// Light from the upper left; glossy balls get a shine, glowing ones a halo,
// glass ones a core showing through.
glm::vec4 Shade(const BallLook& look, Cover cover, glm::vec2 p) {
    // The normal is that of a ball whatever the shape, so a cube or gem is shaded round too. The
    // max keeps the root real for a point beyond radius 1.
    const glm::vec3 normal{p.x, p.y, std::sqrt(std::max(0.0f, 1.0f - glm::dot(p, p)))};
    const float light = std::max(0.0f, glm::dot(glm::normalize(normal), glm::normalize(glm::vec3(-0.5f, 0.6f, 0.8f))));
    glm::vec4 color = cover == Cover::Accent ? look.accent : look.body;
    if (look.material == BallMaterial::Glass && cover == Cover::Body) {
        // Within 0.35 of the middle the accent shows with its own alpha; around it the body colour
        // is let through at 0.55.
        color = glm::length(p) < 0.35f ? look.accent : glm::vec4(glm::vec3(look.body), 0.55f);
    }
    // Glow is left flat at full brightness. The others never fall below 0.45; at the centre the
    // light is about 0.72, which gives 0.84.
    const float lit = look.material == BallMaterial::Glow ? 1.0f : 0.45f + 0.55f * light;
    glm::vec4 out{glm::vec3(color) * lit, color.a};
    if (look.material == BallMaterial::Glossy && glm::length(p - glm::vec2(-0.28f, 0.3f)) < 0.13f) out = glm::vec4(1.0f);
    return glm::clamp(out, glm::vec4(0.0f), glm::vec4(1.0f));
}

// A round glow about the middle that fades out before the picture's edge,
// whatever the shape: a square picture never shows its corners.
float Halo(float r) {
    const float t = std::clamp((r - HaloFrom) / (HaloTo - HaloFrom), 0.0f, 1.0f);
    const float fade = 1.0f - t * t * (3.0f - 2.0f * t);
    return HaloAlpha * fade;
}

}  // namespace

// Takes one sample per pixel, so a shape's edge is a hard step. Pixels outside stay fully
// transparent unless the material glows.
std::vector<std::uint8_t> BallUI::Paint(const BallLook& look, int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Samples the pixel's centre and turns y over, because rows run down while the shapes
            // count up. With side 128 the first pixel is at about (-0.996, 0.996).
            const glm::vec2 p{(static_cast<float>(x) + 0.5f) / side * 2.0f - 1.0f,
                              1.0f - (static_cast<float>(y) + 0.5f) / side * 2.0f};
            const Cover cover = ShapeAt(look.shape, p);
            glm::vec4 color{0.0f};
            if (cover != Cover::Outside) color = Shade(look, cover, p);
            else if (look.material == BallMaterial::Glow)
                color = glm::vec4(glm::vec3(look.body), Halo(glm::length(p)));
            std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
            // The cast drops the fraction: an alpha of 0.55 becomes 140.
            for (int c = 0; c < 4; ++c) pixel[c] = static_cast<std::uint8_t>(std::clamp(color[c], 0.0f, 1.0f) * 255.0f);
        }
    }
    return rgba;
}

void BallUI::ResetStatics() { Pictures().clear(); }

// Data and colorType are not visited here; the shop sets data when it builds the cell.
void BallUI::Visit(engine::FieldVisitor& v) {
    ItemObj::Visit(v);
    v("face", face), v("lockObject", lockObject), v("nameInfo", nameInfo), v("priceInfo", priceInfo);
}

std::shared_ptr<engine::Sprite> BallUI::Picture(const BallData& ball) {
    constexpr int side = 128;
    // Balls that name the same main share one picture, painted from the look of whichever asked
    // first. A look changed later has no effect until the cache is cleared.
    const std::string key = ball.main.empty() ? ball.id : ball.main;
    auto& cached = Pictures()[key];
    // Painted on its first draw: a run that never shows the ball never pays.
    if (!cached)
        cached = engine::Sprite::Painted("ball_" + key, side, side, [look = ball.look] { return Paint(look, side); });
    return cached;
}

// PopupBall's handlers get the cell itself and check its ball again, so a press on an outdated
// button does no harm to the record's state.
void BallUI::OnFirstFrame() {
    if (engine::Button* unlock = buttonUnlockCoin.Get()) unlock->onClick.Add(*this, [this] { PopupBall::UnlockByCoin(this); });
    if (engine::Button* video = buttonUnlockAds.Get()) video->onClick.Add(*this, [this] { PopupBall::UnlockByVideo(this); });
    if (engine::Button* select = buttonSelect.Get()) select->onClick.Add(*this, [this] { PopupBall::Select(this); });
    if (engine::Button* play = buttonPlay.Get()) play->onClick.Add(*this, [this] { PopupBall::Play(this); });
}

void BallUI::OnEnabled() {
    beatToken = SpectrumExtend::OnRhythmHandle.Add([this](float peak) { OnRhythmHandle(peak); });
}

void BallUI::OnDisabled() { beatToken.Reset(); }

// Compares the pointers, so a copy of the current ball with the same id does not count.
bool BallUI::IsCurrent() const {
    const auto balls = DataManager::BallDatas();
    return data && balls && balls->Current() == data;
}

glm::vec4 BallUI::mainColor() const { return data ? ItemExtend::GetColorByCanUnlock(*data, colorType) : colorType.lockColor; }

// Coin and Ads stay strict here, unlike the song list's at-least: a price
// paid exactly is opened by the purchase itself, never by a refill.
bool BallUI::MeetsTerms(const BallData& ball) {
    // A Coin ball priced 50 with 50 paid gives false here, and PopupBall::Opened sets its flag
    // instead. A Star ball priced 50 opens at exactly 50 stars.
    switch (ball.unlockType) {
    case UnlockType::Default: return true;
    case UnlockType::Coin:
    case UnlockType::Ads: return ball.unlockPay > ball.unlockPrice;
    case UnlockType::Star: return DataManager::UserData().totalStar() >= ball.unlockPrice;
    case UnlockType::Play: return DataManager::UserData().totalPlay() >= ball.unlockPrice;
    default: return false;
    }
}

void BallUI::FillData(bool showButtons) {
    if (!data) return;
    // An error is logged and ends this cell's fill only, so the shop's loop goes on to the next
    // cell.
    try {
        BallData& ball = *data;
        SetText(index, std::to_string(ball.index + 1));
        SetText(nameInfo, ball.name);
        // Must come before the price text and the lock, which read isUnlocked. This changes the
        // record but neither saves it nor puts the ball in use.
        if (!ball.isUnlocked && MeetsTerms(ball)) {
            ball.isUnlocked = true;
            ball.unlockBy = ball.unlockType;
        }
        SetText(priceInfo, ItemExtend::GetPriceLong(ball));
        if (engine::Text* price = priceInfo.Get()) price->color = ball.isUnlocked ? colorType.unLockColor : ItemExtend::GetPriceColor(ball, colorType);
        if (engine::Image* picture = imageMain.Get()) {
            picture->sprite = Picture(ball);
            picture->color = colorType.unLockColor;
        }
        if (engine::GameObject* lock = lockObject.Get()) lock->SetActive(!ball.isUnlocked);
        ShowButton(showButtons);
        // Set after ShowButton, which may switch the notice off. It shows for a locked ball within
        // reach whose count is still 0; Sugeesstion(true) raises that count.
        if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(!ball.isUnlocked && ItemExtend::IsCanUnlock(ball) && ball.count == 0);
    } catch (const std::exception& error) {
        engine::Log::ErrorF(Tag, "{} - FillData: {}", gameObject().name(), error.what());
    }
}

// Starts from all unlock buttons hidden and turns on those that apply, so nothing from an earlier
// state stays visible. Without data it hides the rest as well.
void BallUI::ShowButton(bool value) {
    SetIsSelected(value);
    for (const auto* unlock : {&buttonUnlockCoin, &buttonUnlockAds, &buttonUnlockStar}) Show(*unlock, false);
    if (!value || !data) {
        for (const auto* button : {&buttonPlay, &buttonSelect, &buttonSelected}) Show(*button, false);
        return;
    }
    if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(false);
    // Offered for a locked ball too: PopupBall::Play then starts the game without making that ball
    // current.
    Show(buttonPlay, true);
    const bool open = data->isUnlocked;
    const bool inUse = open && IsCurrent();
    Show(buttonSelect, open && !inUse);
    Show(buttonSelected, inUse);
    // A locked ball offers the way its terms allow; stars and runs come from playing.
    Show(buttonUnlockCoin, !open && data->unlockType == UnlockType::Coin);
    Show(buttonUnlockAds, !open && data->unlockType == UnlockType::Ads);
    SetText(buttonUnlockCoinPrice, ItemExtend::GetPrireShort(*data));
    SetText(buttonUnlockAdsPrice, ItemExtend::GetPrireShort(*data));
}

void BallUI::SetIsSelected(bool value) {
    // Recorded before the face is looked up, so IsSelected is right even for a cell without one.
    highlighted = value;
    engine::RectTransform* target = face.Get();
    if (target == nullptr) return;
    // Finishes a tween still running on the face, so that it does not work against the new scale.
    engine::TweenManager::Complete(&target->gameObject());
    engine::UiTween::Scale(target->gameObject(), value ? SelectedScale : NormalScale, ScaleTime);
}

// Tints the picture by its lock state, whereas FillData draws it in unLockColor either way and
// leaves the lock object to tell.
void BallUI::SetIsUnlocked(bool value) {
    if (!data) return;
    data->isUnlocked = value;
    if (engine::Image* picture = imageMain.Get()) picture->color = ItemExtend::GetMainImageColor(*data, colorType);
}

void BallUI::Sugeesstion(bool value) {
    if (value && data) ++data->count;
    if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(value);
}

// The peak's strength is ignored. The pulse starts from the cell's resting scale: 1.125 grows to
// about 1.19 when highlighted, 0.95 to about 1.01 otherwise.
void BallUI::OnRhythmHandle(float) {
    try {
        engine::RectTransform* target = face.Get();
        if (!data || !data->isSelected || target == nullptr || !gameObject().activeInHierarchy()) return;
        const float base = highlighted ? SelectedScale : NormalScale;
        TransformExtend::DoScale(&target->transform(), base, base * 1.06f, 0.2f, 0.0f, true);
    } catch (const std::exception& error) {
        engine::Log::ErrorF(Tag, "{} OnRhythmHandle: {}", gameObject().name(), error.what());
        // Dropping the subscription keeps a failing cell from logging on each beat; OnEnabled
        // subscribes it again.
        beatToken.Reset();
    }
}
