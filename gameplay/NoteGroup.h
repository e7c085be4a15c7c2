#pragma once
#include "gameplay/NoteComponent.h"
#include "level/NoteObjectData.h"

#include <glm/vec3.hpp>

#include <vector>

enum class NoteDirection : int { Forward = 0, Right = 1, Left = 2 };

// A note record laid out as a group of note objects, one per lane.
class NoteGroup : public NoteObjectData {
public:
    // Object types from 0 up to this one stand for note objects.
    static constexpr int MaxObjectType = 299;

    std::vector<NoteInfo> noteObjects;
    glm::vec3 rotate{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 angle{0.0f};
    NoteDirection direction = NoteDirection::Forward;
    bool isSpawn = false;

    NoteGroup() = default;
    // Copies the note's fields and adds one object (lane = its slot, row 0)
    // for every slot holding an object type.
    explicit NoteGroup(const NoteObjectData& note);
};
