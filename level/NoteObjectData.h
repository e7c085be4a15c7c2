#pragma once
#include "content/NoteData.h"
#include "level/NoteObjectType.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <array>

// A note as the road's note groups see it: one object kind per lane.
class NoteObjectData : public NoteData {
public:
    NoteObjectData() = default;
    // Takes the note's timing and types; its name and duration time stay behind.
    explicit NoteObjectData(const NoteData& note) {
        index = note.index;
        atTime = note.atTime;
        noteKey = note.noteKey;
        deltaTimeWithPrev = note.deltaTimeWithPrev;
        noteType = note.noteType;
        deltaTimeWithNext = note.deltaTimeWithNext;
        duration = note.duration;
    }

    std::array<NoteObjectType, 5> objectTypes{NoElement, NoElement, NoElement, NoElement, NoElement};
    glm::vec3 cameraRotate{0.0f};
    float actionRange = 0.0f;
    float cameraZoom = 0.0f;

    float ActionRange() const { return std::clamp(actionRange, 1.5f, 4.0f); }
    void SetDefaultObjestTypes() { objectTypes.fill(NoElement); }
};
