#pragma once
#include "core/ObjectTemplateData.h"
#include "level/NoteObjectType.h"
#include "level/TileType.h"
#include "platform/engine/GameObject.h"

#include <type_traits>
#include <vector>

// The note-object templates of the road, one entry per element, in the
// order they were set up.
class ObjectTemplateDatas {
public:
    struct NoteObjectData : ObjectTemplateData<NoteObjectType> {
        NoteObjectData(NoteObjectType key, engine::GameObject* templateObject)
            : ObjectTemplateData<NoteObjectType>(key, templateObject) {}
    };

    std::vector<NoteObjectData> noteShapeDatas;

    // The first entry of that type; none for a negative type or no match.
    engine::GameObject* GetTemplateByFormType(int type) const;

    // Only tile types and note-object types are looked up.
    template <class E>
    engine::GameObject* GetTemplateByFormType(E value) const {
        if constexpr (std::is_same_v<E, TileType> || std::is_same_v<E, NoteObjectType>) {
            return GetTemplateByFormType(static_cast<int>(value));
        } else {
            return nullptr;
        }
    }
};
