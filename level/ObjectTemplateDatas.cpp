/*
 * Finds a road object's template by a linear scan of the entries in setup order.
 */
#include "level/ObjectTemplateDatas.h"

engine::GameObject* ObjectTemplateDatas::GetTemplateByFormType(int type) const {
    if (type < 0) return nullptr;
    for (const NoteObjectData& entry : noteShapeDatas) {
        if (static_cast<int>(entry.type) == type) return entry.template_.Get();
    }
    return nullptr;
}
