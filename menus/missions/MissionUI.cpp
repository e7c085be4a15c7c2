/*
 * Fills one mission row from a record and shows its progress as a bar, a percentage and the
 * buttons that fit it. FillData does everything in one pass, except that a changed progress is
 * counted up or down in the label by a tween, which sets the bar when it ends.
 */
#include "menus/missions/MissionUI.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"

#include <algorithm>
#include <cmath>

std::string MissionUI::PercentText(float progress) {
    // Rounds down, so 0.999 reads "99%" and "100%" appears only at full progress.
    return std::to_string(static_cast<int>(std::floor(std::clamp(progress, 0.0f, 1.0f) * 100.0f))) + "%";
}

void MissionUI::FillData(const MissionData& missionData) {
    data = missionData;
    if (engine::Text* text = description.Get()) text->text = data.description;
    engine::Text* value = rewardValue.Get();
    engine::Image* icon = rewardIcon.Get();
    // Icon and amount change as a pair; if either widget or the record's icon is missing, both
    // keep what they showed.
    if (value && icon && data.rewardIcon) {
        icon->sprite = data.rewardIcon;
        value->text = std::to_string(data.rewardValue);
    }
    if (engine::Image* large = rewardIconLarge.Get(); large && data.rewardIconLarge) large->sprite = data.rewardIconLarge;
    const float progress = data.Progress();
    engine::Slider* slider = processSlider.Get();
    engine::Text* status = processStatus.Get();
    if (slider && status) {
        // The tween can outlive the row, so its callbacks hold handles and check them on each
        // call.
        const engine::Handle<engine::Text> label(status);
        const engine::Handle<engine::Slider> bar(slider);
        if (slider->value() != progress) {
            engine::UiTween::Virtual(slider->value(), progress, CountSeconds, [label](float shown) {
                if (engine::Text* t = label.Get()) t->text = PercentText(shown);
            }).OnComplete([label, bar, progress] {
                // The bar keeps its old value while the label counts and takes the new one here,
                // which also makes the next FillData with the same progress skip the tween.
                if (engine::Slider* s = bar.Get()) s->SetValue(progress);
                if (engine::Text* t = label.Get()) t->text = PercentText(progress);
            });
        } else {
            slider->SetValue(progress);
            status->text = PercentText(progress);
        }
    }
    // Decided by the final progress at once, without waiting for the count. Progress is capped at
    // 1, so claim shows exactly at full and skip only below it.
    if (engine::Button* claim = clampButton.Get()) claim->gameObject().SetActive(progress >= 1.0f);
    if (engine::Button* skip = skipButton.Get()) skip->gameObject().SetActive(progress < 1.0f && data.canSkip);
}

void MissionUI::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("description", description);
    v("processStatus", processStatus), v("rewardValue", rewardValue, Need::Optional);
    v("processSlider", processSlider);
    v("rewardIcon", rewardIcon, Need::Optional), v("rewardIconLarge", rewardIconLarge, Need::Optional);
    v("clampButton", clampButton), v("skipButton", skipButton);
}
