/*
 * Builds a scrolling list under a given root and hands back pointers to its parts, so that a test
 * or demo can drive it and look at the outcome. Build wires one template row, gives it to the
 * snapping list and has the list make the numbered rows from it. Highlight then subscribes to the
 * list's change event, which recolours the rows and records each index in changes.
 */
#pragma once
// A full-screen vertical snapping list of labelled rows, as the song list
// lays one out; the row that comes to rest at the centre is highlighted.
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/Theme.h"
#include "ui/UIScrollSnapVertical.h"

#include <string>
#include <vector>

// The pointers are borrowed from the object tree under the root given to Build: copying the struct
// copies pointers, not the list, and they are good only while that tree lives.
struct SnapListScene {
    static constexpr glm::vec4 rowColor{0.16f, 0.18f, 0.30f, 1.0f};
    static constexpr glm::vec4 highlightColor = Theme::Color::accent;
    static constexpr glm::vec4 backColor{0.05f, 0.06f, 0.10f, 1.0f};

    UIScrollSnapVertical* list = nullptr;
    engine::ScrollRect* area = nullptr;
    engine::RectTransform* content = nullptr;
    std::vector<engine::Image*> rows;
    std::vector<int> changes;

    // rowHeight plus spacing apart; the centre marker in the middle of the screen.
    static SnapListScene Build(engine::RectTransform& root, int count, float rowHeight = 160.0f, float spacing = 20.0f) {
        SnapListScene scene;
        engine::RectTransform* panel = engine::RectTransform::Create("SongList", &root);
        panel->Stretch();
        // Stays inactive until the list has its template row and centre marker, so nothing on the
        // panel is active while half wired.
        panel->gameObject().SetActive(false);
        panel->gameObject().AddComponent<engine::Image>()->color = backColor;
        engine::RectTransform* viewport = engine::RectTransform::Create("Viewport", panel);
        viewport->Stretch();
        engine::RectTransform* center = engine::RectTransform::Create("Center", panel);
        center->SetSizeDelta({10.0f, 10.0f});
        scene.content = engine::RectTransform::Create("Content", viewport);
        // With the pivot at the top edge, the content grows downward as rows are added and its
        // height is fitted.
        scene.content->SetPivot({0.5f, 1.0f});
        scene.content->SetSizeDelta({900.0f, 0.0f});
        auto* column = scene.content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
        column->spacing = spacing;
        // Half a gap above the first row: with the defaults that is 10, and the tops of
        // neighbouring rows lie 160 + 20 = 180 apart.
        column->padding.top = spacing / 2.0f;
        column->childControlHeight = false;
        column->childForceExpandHeight = false;
        scene.content->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
            engine::ContentSizeFitter::FitMode::PreferredSize;

        engine::RectTransform* row = engine::RectTransform::Create("Row", scene.content);
        row->SetSizeDelta({900.0f, rowHeight});
        row->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = rowHeight;
        engine::RectTransform* visual = engine::RectTransform::Create("Visual", row);
        visual->Stretch();
        visual->gameObject().AddComponent<engine::CanvasGroup>();
        auto* image = visual->gameObject().AddComponent<engine::Image>();
        image->color = rowColor;
        engine::RectTransform* label = engine::RectTransform::Create("Label", visual);
        label->Stretch();
        auto* text = label->gameObject().AddComponent<engine::Text>();
        text->fontSize = 64;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = Theme::Color::text;
        // Keeps the label from taking the pointer, which goes to what lies beneath it.
        text->raycastTarget = false;

        scene.area = panel->gameObject().AddComponent<engine::ScrollRect>();
        scene.area->content = scene.content;
        scene.area->viewport = viewport;
        scene.area->horizontal = false;
        // The list keeps its own ends: it glides back from past the first or last row.
        scene.area->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scene.list = panel->gameObject().AddComponent<UIScrollSnapVertical>();
        scene.list->item = &row->gameObject();
        scene.list->centerTransform = center;
        panel->gameObject().SetActive(true);

        for (int i = 0; i < count; ++i) {
            auto* entry = scene.list->Add<engine::RectTransform>();
            // Relies on the template's shape: the row's first child is Visual, which carries the
            // image, and Visual's first child is Label. A child put before either would make these
            // lookups miss.
            engine::GameObject& shown = entry->transform().GetChild(0)->gameObject();
            scene.rows.push_back(shown.GetComponent<engine::Image>());
            shown.transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text =
                "Song " + std::to_string(i + 1);
        }
        return scene;
    }

    // Highlights the row the list comes to rest on; the owner keeps the scene alive.
    void Highlight() {
        // The callback holds the address of this scene, so call this on the object that stays, not
        // on one that is copied or moved afterwards. It is added before the first scroll so that a
        // change announced by that scroll is heard too.
        list->OnChangedEvent.AddForever([this](int index) {
            changes.push_back(index);
            // Goes over all rows so that the one highlighted before returns to its plain colour;
            // an index that matches no row leaves them all plain.
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i]->color = static_cast<int>(i) == index ? highlightColor : rowColor;
        });
        list->UpdateLayout();
        list->ScrollTo(0);
    }
};
