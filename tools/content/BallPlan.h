/*
 * Holds the ball table as constant rows and turns it into the ball data objects the game's core
 * type describes. The table is built once, on first use, and read by reference; the catalogue
 * walks it in order and makes a fresh object per row, so a row's place becomes the ball's index.
 * Adding or retuning a ball is a matter of editing a row.
 */
#pragma once
// The built-in balls: their names, unlock terms and looks. One free ball,
// coin balls at rising prices, star balls along the songs' stars, video
// balls and balls that come with runs played.
#include "core/BallData.h"

#include <memory>
#include <string>
#include <vector>

namespace content {

// One row of the table, filled by position: the order of the fields here is the order of the
// values in each row. The text pointers own nothing and rely on string literals, which last as
// long as the program.
struct BallPlan {
    const char* id;
    const char* name;
    const char* description;
    UnlockType unlockType;
    // Counted in the unit the unlock type sets: 100 with Coin is a hundred coins, 3 with Star is
    // three stars, 5 with Play is five runs. The free ball has 0.
    int unlockPrice;
    BallShape shape;
    BallMaterial material;
    // Three neighbours of one type, so swapped colours in a row still compile.
    glm::vec4 body, accent, trail;
    float trailWidth;
    float sparks;
};

inline const std::vector<BallPlan>& BallPlans() {
    using S = BallShape;
    using M = BallMaterial;
    using U = UnlockType;
    // Some descriptions spell out the price, as "Eight stars of ice" does beside 8, so change both
    // together. A row inserted in the middle shifts the index of those after it.
    static const std::vector<BallPlan> plans{
        {"ball_default", "Pearl", "The first ball", U::Default, 0, S::Sphere, M::Glossy,
         {0.96f, 0.96f, 1.0f, 1}, {0.58f, 0.58f, 0.70f, 1}, {0.85f, 0.92f, 1.0f, 1}, 0.7f, 24},
        {"ball_ember", "Ember", "Glows like a coal", U::Coin, 100, S::Sphere, M::Glow,
         {1.0f, 0.45f, 0.22f, 1}, {1.0f, 0.85f, 0.30f, 1}, {1.0f, 0.35f, 0.15f, 1}, 0.9f, 40},
        {"ball_mint", "Mint Cube", "Rolls on its corners", U::Coin, 150, S::Cube, M::Matte,
         {0.45f, 1.0f, 0.75f, 1}, {0.15f, 0.55f, 0.45f, 1}, {0.55f, 1.0f, 0.80f, 1}, 0.6f, 16},
        {"ball_violet", "Violet Gem", "Cut for three stars", U::Star, 3, S::Gem, M::Glossy,
         {0.70f, 0.50f, 1.0f, 1}, {0.95f, 0.85f, 1.0f, 1}, {0.75f, 0.55f, 1.0f, 1}, 0.8f, 24},
        {"ball_ocean", "Ocean Glass", "A drop of the sea", U::Ads, 2, S::Sphere, M::Glass,
         {0.30f, 0.65f, 1.0f, 1}, {0.85f, 0.97f, 1.0f, 1}, {0.35f, 0.75f, 1.0f, 1}, 1.0f, 30},
        {"ball_sun", "Sunburst", "All rays and heat", U::Coin, 250, S::Spiky, M::Glow,
         {1.0f, 0.86f, 0.25f, 1}, {1.0f, 0.55f, 0.10f, 1}, {1.0f, 0.80f, 0.20f, 1}, 1.1f, 48},
        {"ball_frost", "Frost Gem", "Eight stars of ice", U::Star, 8, S::Gem, M::Glass,
         {0.78f, 0.94f, 1.0f, 1}, {0.40f, 0.80f, 1.0f, 1}, {0.85f, 0.97f, 1.0f, 1}, 0.9f, 36},
        {"ball_lava", "Lava Cube", "Five runs of heat", U::Play, 5, S::Cube, M::Glow,
         {0.95f, 0.25f, 0.12f, 1}, {1.0f, 0.75f, 0.20f, 1}, {1.0f, 0.45f, 0.10f, 1}, 1.0f, 60},
        {"ball_leaf", "Leaf Orbit", "Fifteen runs around", U::Play, 15, S::Ringed, M::Matte,
         {0.40f, 0.80f, 0.35f, 1}, {0.90f, 1.0f, 0.55f, 1}, {0.55f, 0.95f, 0.45f, 1}, 0.7f, 20},
        {"ball_night", "Night Ring", "Gold around the dark", U::Coin, 400, S::Ringed, M::Glossy,
         {0.12f, 0.16f, 0.38f, 1}, {1.0f, 0.80f, 0.30f, 1}, {0.45f, 0.55f, 1.0f, 1}, 0.8f, 28},
        {"ball_candy", "Candy Spikes", "Sweet, not soft", U::Ads, 3, S::Spiky, M::Matte,
         {1.0f, 0.55f, 0.80f, 1}, {1.0f, 0.95f, 0.98f, 1}, {1.0f, 0.60f, 0.85f, 1}, 0.8f, 32},
        {"ball_gold", "Golden Gem", "Fifteen stars of gold", U::Star, 15, S::Gem, M::Glow,
         {1.0f, 0.80f, 0.25f, 1}, {1.0f, 0.97f, 0.75f, 1}, {1.0f, 0.85f, 0.35f, 1}, 1.2f, 56},
        {"ball_void", "Void", "Darker than the road", U::Coin, 600, S::Sphere, M::Glass,
         {0.10f, 0.05f, 0.18f, 1}, {0.80f, 0.35f, 1.0f, 1}, {0.65f, 0.30f, 1.0f, 1}, 1.3f, 44},
    };
    return plans;
}

inline std::vector<std::shared_ptr<Velora::Data::BallData>> BallCatalogue() {
    std::vector<std::shared_ptr<Velora::Data::BallData>> balls;
    for (const BallPlan& plan : BallPlans()) {
        auto ball = std::make_shared<Velora::Data::BallData>();
        // Taken before the push, so the first ball gets 0 and ball_void, the thirteenth row, gets
        // 12.
        ball->index = static_cast<int>(balls.size());
        ball->id = plan.id;
        ball->name = plan.name;
        ball->description = plan.description;
        ball->unlockType = plan.unlockType;
        ball->unlockPrice = plan.unlockPrice;
        // The id serves for both of these names too, so renaming a ball's id changes all three.
        ball->main = plan.id;
        ball->ball = plan.id;
        ball->look = {plan.shape, plan.material, plan.body, plan.accent, plan.trail, plan.trailWidth, plan.sparks};
        balls.push_back(std::move(ball));
    }
    return balls;
}

}  // namespace content
