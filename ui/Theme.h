#pragma once
// The one place the game's look is tuned: interface colours, the scene's
// palettes, a type scale, spacing steps, and the interface art with its
// nine-slice borders as the art tool wrote them. Screens take styles from
// here and hand them to the builder.
#include "platform/ui/UiStyle.h"

#include <glm/vec4.hpp>

#include <array>
#include <memory>

namespace engine {
struct Sprite;
}

class Theme {
public:
    // Interface colours.
    struct Color {
        static constexpr glm::vec4 panel{0.10f, 0.11f, 0.19f, 1.0f};
        static constexpr glm::vec4 accent{0.98f, 0.35f, 0.56f, 1.0f};
        static constexpr glm::vec4 second{0.24f, 0.80f, 0.95f, 1.0f};
        // A button that backs out.
        static constexpr glm::vec4 quiet{0.17f, 0.56f, 0.67f, 1.0f};
        static constexpr glm::vec4 star{1.0f, 0.82f, 0.25f, 1.0f};
        static constexpr glm::vec4 text{0.97f, 0.97f, 1.0f, 1.0f};
        static constexpr glm::vec4 textMuted{1.0f, 1.0f, 1.0f, 0.75f};
        static constexpr glm::vec4 textFaint{1.0f, 1.0f, 1.0f, 0.58f};
        // Text and icons on a light button or badge.
        static constexpr glm::vec4 textOnLight{0.06f, 0.06f, 0.11f, 1.0f};
        static constexpr glm::vec4 log{0.85f, 1.0f, 0.85f, 1.0f};
        // The frame-rate display's bands.
        static constexpr glm::vec4 fpsGood{0.45f, 1.0f, 0.55f, 1.0f};
        static constexpr glm::vec4 fpsFair{1.0f, 0.85f, 0.3f, 1.0f};
        static constexpr glm::vec4 fpsPoor{1.0f, 0.35f, 0.35f, 1.0f};
        // The empty part of a bar.
        static constexpr glm::vec4 track{1.0f, 1.0f, 1.0f, 0.22f};
        // Behind a popup, and under the developer panel.
        static constexpr glm::vec4 dim{0.0f, 0.0f, 0.05f, 0.6f};
        static constexpr glm::vec4 shade{0.0f, 0.0f, 0.0f, 0.75f};
        // The loading screen's ground.
        static constexpr glm::vec4 backdrop{0.06f, 0.06f, 0.11f, 1.0f};
        // A panel nothing shows through.
        static constexpr glm::vec4 sheet{0.10f, 0.11f, 0.19f, 1.0f};
        // A locked song's row and picture, dimmed.
        static constexpr glm::vec4 lockedPanel{0.07f, 0.07f, 0.12f, 0.96f};
        static constexpr glm::vec4 lockedTint{0.45f, 0.45f, 0.5f, 1.0f};
        static constexpr glm::vec4 clear{0.0f, 0.0f, 0.0f, 0.0f};
        // The painted accent and its gradient before any stage sets its own.
        static constexpr glm::vec4 stageAccent{200.0f / 255.0f, 10.0f / 255.0f, 0.0f, 1.0f};
        static constexpr glm::vec4 stageGradientFrom{165.0f / 255.0f, 0.0f, 75.0f / 255.0f, 1.0f};
        static constexpr glm::vec4 stageGradientTo{200.0f / 255.0f, 25.0f / 255.0f, 25.0f / 255.0f, 1.0f};
    };

    // The scene's colours: a sky and a highlight per stage theme, the
    // floor per road colour, and the scenery and effects.
    struct World {
        static constexpr std::array<glm::vec4, 6> sky{{{0.07f, 0.10f, 0.24f, 1}, {0.20f, 0.06f, 0.22f, 1},
                                                       {0.03f, 0.16f, 0.18f, 1}, {0.22f, 0.12f, 0.05f, 1},
                                                       {0.05f, 0.05f, 0.09f, 1}, {0.10f, 0.18f, 0.30f, 1}}};
        static constexpr std::array<glm::vec4, 6> highlight{{{0.55f, 0.80f, 1.00f, 1}, {1.00f, 0.55f, 0.85f, 1},
                                                             {0.45f, 1.00f, 0.85f, 1}, {1.00f, 0.75f, 0.40f, 1},
                                                             {0.80f, 0.70f, 1.00f, 1}, {0.70f, 0.95f, 1.00f, 1}}};
        static constexpr std::array<glm::vec4, 6> road{{{0.20f, 0.55f, 0.95f, 1}, {0.60f, 0.35f, 0.95f, 1},
                                                        {0.15f, 0.80f, 0.75f, 1}, {0.95f, 0.45f, 0.60f, 1},
                                                        {0.35f, 0.75f, 0.35f, 1}, {0.90f, 0.70f, 0.25f, 1}}};
        // Pillars, crystals and blocks in the distance.
        static constexpr std::array<glm::vec4, 3> scenery{{{0.25f, 0.30f, 0.55f, 1}, {0.45f, 0.30f, 0.60f, 1},
                                                           {0.25f, 0.45f, 0.45f, 1}}};
        // Motes, sparks and embers around the camera.
        static constexpr std::array<glm::vec4, 3> drift{{{0.8f, 0.9f, 1.0f, 0.5f}, {1.0f, 0.9f, 0.6f, 0.6f},
                                                         {1.0f, 0.5f, 0.3f, 0.5f}}};
        static constexpr std::array<glm::vec4, 3> firework{{{1.0f, 0.4f, 0.6f, 1}, {0.5f, 0.9f, 1.0f, 1},
                                                            {1.0f, 0.9f, 0.4f, 1}}};
        // Note breaks by family: gem, diamond, obstacle, star.
        static constexpr std::array<glm::vec4, 4> element{{{0.4f, 0.95f, 1.0f, 1}, {0.75f, 0.95f, 1.0f, 1},
                                                           {1.0f, 0.3f, 0.3f, 1}, {1.0f, 0.85f, 0.3f, 1}}};
        // A perfect and a plain landing.
        static constexpr glm::vec4 perfect{1.0f, 0.85f, 0.35f, 1.0f};
        static constexpr glm::vec4 landing{0.7f, 0.9f, 1.0f, 0.9f};
        static constexpr glm::vec4 beacon{0.9f, 0.8f, 0.4f, 1.0f};
        static constexpr glm::vec4 shadow{0.0f, 0.0f, 0.05f, 0.55f};
        static constexpr glm::vec4 sun{1.0f, 0.97f, 0.9f, 1.0f};
        static constexpr glm::vec4 ambient{0.45f, 0.47f, 0.55f, 1.0f};
        // The menu backdrop's band in the stage colour.
        static constexpr glm::vec4 band{1.0f, 1.0f, 1.0f, 0.6f};
    };

    // The type scale, smallest first.
    enum class Type { Caption, Body, Heading, Title, Display, Hero };
    static constexpr int Size(Type type) { return TypeSizes[static_cast<std::size_t>(type)]; }

    // Spacing steps, smallest first.
    enum class Gap { None, Tight, Small, Medium, Large, Wide };
    static constexpr float Space(Gap gap) { return GapSizes[static_cast<std::size_t>(gap)]; }

    // The interface art the tool paints, white and tinted when drawn.
    enum class Art { Panel, Button, Bar, Frame };
    // Null (logged once) when the picture or its line in the table is
    // missing: the image then draws as a plain rectangle.
    static std::shared_ptr<engine::Sprite> Sprite(Art art);
    // An icon of the interface icon font, drawn at a size of the type scale.
    static std::shared_ptr<engine::Sprite> IconSprite(char32_t codepoint, Type size = Type::Title);
    // The icons' sizes are kept in cacheFile for a later start, which then
    // lays them out without opening the icon font. They hold while the font
    // faces cache (facesFile) still answers as it did and the program is the
    // same one; anything else measures afresh.
    static void KeepIconSizesIn(std::string cacheFile, std::string facesFile);
    // Writes the sizes measured since the cache was read, if any.
    static void KeepIconSizes();

    // Icon font characters.
    struct Glyph {
        static constexpr char32_t info = 0xE88E;
        static constexpr char32_t error = 0xE000;
        static constexpr char32_t unlock = 0xE898;
        static constexpr char32_t loading = 0xE88B;
        static constexpr char32_t tip = 0xE0F0;
        static constexpr char32_t pause = 0xE034;
        static constexpr char32_t play = 0xE037;
        static constexpr char32_t back = 0xE5C4;
        static constexpr char32_t star = 0xE838;
        static constexpr char32_t starBorder = 0xE83A;
        static constexpr char32_t touch = 0xE913;
        static constexpr char32_t favorite = 0xE87D;
        static constexpr char32_t favoriteBorder = 0xE87E;
        static constexpr char32_t listen = 0xE310;
        static constexpr char32_t song = 0xE405;
        static constexpr char32_t add = 0xE145;
        static constexpr char32_t video = 0xE04B;
        static constexpr char32_t settings = 0xE8B8;
        static constexpr char32_t close = 0xE5CD;
        static constexpr char32_t remove = 0xE15B;
        static constexpr char32_t previous = 0xE5CB;
        static constexpr char32_t next = 0xE5CC;
        static constexpr char32_t trash = 0xE872;
        static constexpr char32_t shop = 0xE8D1;
        static constexpr char32_t lock = 0xE897;
        static constexpr char32_t check = 0xE5CA;
        static constexpr char32_t diamond = 0xEAD5;
        static constexpr char32_t gift = 0xE8F6;
    };

    // Styles for the builder.
    static engine::TextStyle Text(Type type, glm::vec4 color = Color::text,
                                  engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
    static engine::PanelStyle Panel(glm::vec4 color = Color::panel, bool raycast = true);
    static engine::PanelStyle Plain(glm::vec4 color, bool raycast = false);
    static engine::IconStyle Icon(char32_t codepoint, Type size, glm::vec4 color = Color::text);
    static engine::ButtonStyle Button(glm::vec4 color);
    static engine::IconButtonStyle RoundButton(char32_t icon, glm::vec4 color = Color::panel);
    static engine::BarStyle Bar(glm::vec4 fill);
    static engine::StackStyle Stack(Gap spacing, Gap padding = Gap::None,
                                    engine::TextAnchor alignment = engine::TextAnchor::UpperCenter);

    static void ResetStatics();

private:
    static constexpr std::array<int, 6> TypeSizes{28, 44, 56, 80, 112, 160};
    static constexpr std::array<float, 6> GapSizes{0.0f, 12.0f, 24.0f, 40.0f, 56.0f, 96.0f};
};
