/*
 * Builds a small panel with an icon and the coin total, and keeps the number current while the
 * component is enabled. Enabling subscribes to coin changes and disabling drops the subscription;
 * both the event and enabling write the label through Show.
 */
#include "ui/UIWallet.h"

#include "core/DataManager.h"
#include "core/UserData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"

#include <string>

using engine::Anchor;
using engine::UiBuilder;

UIWallet* UIWallet::Build(engine::RectTransform& parent, const engine::Place& place) {
    engine::RectTransform* rect = UiBuilder::Node(parent, "Wallet", place);
    UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::shade, false));
    UiBuilder::Icon(*UiBuilder::Node(*rect, "Icon", {Anchor::Left, {60.0f, 60.0f}, {45.0f, 0.0f}}),
                    Theme::Icon(Theme::Glyph::diamond, Theme::Type::Body, Theme::Color::star));
    auto* wallet = rect->gameObject().AddComponent<UIWallet>();
    wallet->total = UiBuilder::Label(*UiBuilder::Node(*rect, "Total", {Anchor::Stretch, {}, {30.0f, 0.0f}, {40.0f, 0.0f}}),
                                     Theme::Text(Theme::Type::Body, Theme::Color::star));
    return wallet;
}

void UIWallet::Visit(engine::FieldVisitor& v) { v("total", total); }

void UIWallet::OnEnabled() {
    // The event's two numbers are ignored, as Show reads the total from the user data.
    coinToken = UserData::OnCoinChanged.Add([this](int, int) { Show(); });
    // Changes made while disabled were not heard, so the label is rewritten here.
    Show();
}

void UIWallet::OnDisabled() { coinToken.Reset(); }

void UIWallet::Show() {
    if (engine::Text* label = total.Get()) label->text = std::to_string(DataManager::UserData().totalCoin());
}
