/*
 * Bit flags for the sides touched, with constexpr operators to combine and test them.
 */
#pragma once
// Which sides of a character controller touched something during a move.
namespace engine {

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
// Every bit of flag must be set: Sides | Below is 5, and 5 & 4 gives Below. Asking for None is
// always true.
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) { return (flags & flag) == flag; }

}  // namespace engine
