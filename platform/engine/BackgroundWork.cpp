#include "platform/engine/BackgroundWork.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> pending{0};
}  // namespace

BackgroundWork::Scope::Scope() { pending.fetch_add(1, std::memory_order_relaxed); }
BackgroundWork::Scope::~Scope() { pending.fetch_sub(1, std::memory_order_release); }

int BackgroundWork::Pending() { return pending.load(std::memory_order_acquire); }

}  // namespace engine
