/*
 * Builds a lane group from a note record; slots with types outside 0 to 299 leave their lane
 * numbers unused.
 */
#include "gameplay/NoteGroup.h"

NoteGroup::NoteGroup(const NoteObjectData& note) : NoteObjectData(note) {
    for (std::size_t lane = 0; lane < objectTypes.size(); ++lane) {
        const int type = static_cast<int>(objectTypes[lane]);
        if (type < 0 || type > MaxObjectType) continue;
        noteObjects.emplace_back(static_cast<int>(lane), objectTypes[lane]);
    }
}
