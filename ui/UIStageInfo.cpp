/*
 * Keeps two labels in step with the current stage. OnCreated ties FillData to the stage selection
 * and the win count, and OnEnabled runs it as well; each call reads everything afresh from
 * DataManager, so the event arguments are ignored. Labels that are not assigned are skipped.
 */
#include "ui/UIStageInfo.h"

#include "core/DataManager.h"
#include "core/UserAnalysic.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/ui/Text.h"
#include "services/LocalizedManager.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

void Write(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* shown = label.Get()) shown->text = text;
}
}  // namespace

void UIStageInfo::OnCreated() {
    StageDatas::OnChanged.Add(*this, [this](const StageDatas::Entry&, const StageDatas::List&) { FillData(); });
    UserAnalysic::OnWinChanged.Add(*this, [this](int, int) { FillData(); });
}

void UIStageInfo::OnEnabled() { FillData(); }

void UIStageInfo::FillData() {
    const GameConfig* config = DataManager::GameConfig();
    if (config == nullptr) return;
    const auto stage = DataManager::CurrentStage();
    const std::string name = stage ? Upper(stage->name) : std::string();
    if (config->gameFlow() == GameMode::HyperCasual) {
        // The number is the win count plus one, so 4 wins show level 5. The stage name moves to
        // the second label and its description is not shown.
        Write(stageName, LocalizedManager::Format("base_LevelNumber", {std::to_string(DataManager::UserData().totalWin() + 1)}));
        Write(stageDescription, name);
        return;
    }
    Write(stageName, name);
    Write(stageDescription, stage ? Upper(stage->description) : std::string());
}

void UIStageInfo::Visit(engine::FieldVisitor& v) {
    v("stageName", stageName), v("stageDescription", stageDescription);
}
