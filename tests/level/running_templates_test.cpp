/*
 * Pins down how a template is looked up by note type: the order of noteShapeDatas decides, so with
 * two entries under X1D the first added is returned. X1L, -1 and 3.0f match no entry here and
 * yield nullptr.
 */
#include "level/ObjectTemplateDatas.h"
#include "platform/engine/GameObject.h"
#include "tests/support/GameTest.h"

namespace {

class ObjectTemplatesTest : public GameTest {};

TEST_F(ObjectTemplatesTest, FirstEntryOfATypeWinsAndNegativeTypesFindNothing) {
    engine::GameObject* first = engine::GameObject::Create("DiamondA");
    engine::GameObject* second = engine::GameObject::Create("DiamondB");
    engine::GameObject* star = engine::GameObject::Create("Star");
    ObjectTemplateDatas datas;
    datas.noteShapeDatas.emplace_back(NoteObjectType::X1D, first);
    datas.noteShapeDatas.emplace_back(NoteObjectType::X1D, second);
    datas.noteShapeDatas.emplace_back(NoteObjectType::X1Star, star);
    EXPECT_EQ(datas.GetTemplateByFormType(NoteObjectType::X1D), first);
    EXPECT_EQ(datas.GetTemplateByFormType(static_cast<int>(NoteObjectType::X1Star)), star);
    EXPECT_EQ(datas.GetTemplateByFormType(-1), nullptr);
    EXPECT_EQ(datas.GetTemplateByFormType(NoteObjectType::X1L), nullptr);
    EXPECT_EQ(datas.GetTemplateByFormType(3.0f), nullptr);
    // An entry is named after the object it is built with, and "None" when that object is null.
    EXPECT_EQ(datas.noteShapeDatas[0].name, "DiamondA");
    EXPECT_EQ(ObjectTemplateDatas::NoteObjectData(NoteObjectType::X1D, nullptr).name, "None");
}

}  // namespace
