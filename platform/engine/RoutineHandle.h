#pragma once
// Names one started routine. Ids are never reused, so a handle to a routine
// that ended never matches a newer one.
#include <cstdint>

namespace engine {

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}

    bool IsRunning() const;
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;

private:
    std::uint64_t id_ = 0;
};

}  // namespace engine
