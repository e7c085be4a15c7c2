/*
 * Copies the four rates of a counter into text labels on each late frame and colours each label by
 * its value. The texts come from a table built once, so showing a number formats nothing.
 */
#include "devtools/FPSDisplay.h"

#include "devtools/FPSCounter.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace {
std::array<std::string, 100> MakeStrings() {
    std::array<std::string, 100> texts;
    for (int i = 0; i < 100; ++i) texts[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
    return texts;
}
}  // namespace

const std::array<std::string, 100> FPSDisplay::stringsFrom00To99 = MakeStrings();

// Values outside the table are clamped: 144 reads "99" and -1 reads "00".
const std::string& FPSDisplay::Text(int fps) { return stringsFrom00To99[static_cast<std::size_t>(std::clamp(fps, 0, 99))]; }

void FPSDisplay::Visit(engine::FieldVisitor& v) {
    v("highestFPSLabel", highestFPSLabel), v("averageFPSLabel", averageFPSLabel), v("lowestFPSLabel", lowestFPSLabel);
    v("currentFPSLabel", currentFPSLabel), v("fpsCounter", fpsCounter);
}

void FPSDisplay::OnFirstFrame() {
    if (!fpsCounter) fpsCounter = gameObject().GetComponent<FPSCounter>();
    // The starting colours go by position, first band to the highest label and so on, so they need
    // four bands; with fewer the labels keep their own until Show finds a band.
    if (coloring.size() < 4) return;
    const std::array<engine::Text*, 4> labels{highestFPSLabel.Get(), averageFPSLabel.Get(), lowestFPSLabel.Get(),
                                              currentFPSLabel.Get()};
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] != nullptr) labels[i]->color = coloring[i].color;
}

void FPSDisplay::OnLateFrame() {
    const FPSCounter* counter = fpsCounter.Get();
    if (counter == nullptr) return;
    Show(highestFPSLabel.Get(), counter->HighestFPS);
    Show(averageFPSLabel.Get(), counter->AverageFPS);
    Show(lowestFPSLabel.Get(), counter->LowestFPS);
    Show(currentFPSLabel.Get(), counter->CurentFPS);
}

void FPSDisplay::Show(engine::Text* label, int fps) const {
    if (label == nullptr) return;
    label->text = Text(fps);
    if (!updateColor) return;
    // The first match wins, hence the falling order: with minimums 60, 30 and 0, a rate of 45
    // takes the second band. Below all minimums the label keeps its colour.
    const auto band = std::find_if(coloring.begin(), coloring.end(), [fps](const FPSColor& c) { return c.minimumFPS <= fps; });
    if (band != coloring.end()) label->color = band->color;
}
