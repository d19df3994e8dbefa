/*
 * Gives each registered target a slot, reusing freed ones first, and raises the slot's generation
 * on release so that ids handed out earlier stop resolving.
 */
#include "platform/Handle.h"

namespace outpost {

HandleId HandleTable::Register(HandleTarget* target) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].target = target;
    return {index, slots_[index].generation};
}

void HandleTable::Unregister(HandleId id) {
    // A stale or repeated id is ignored, so no slot enters the free list twice.
    if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
    Slot& s = slots_[id.index];
    s.target = nullptr;
    // Skip 0 on wrap-around: it marks an empty reference.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
}

}  // namespace outpost
