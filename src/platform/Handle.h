#pragma once

// Weak references by generational handle. Every scene object and component registers in one
// process-wide table; a reference keeps the slot index and the generation it saw, so once the
// target is gone (destroyed, or swept away with a reloaded scene) the reference reads as none
// and can never alias a newer object that reuses the slot.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace outpost {

class HandleTarget;

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live slot
    constexpr bool operator==(const HandleId&) const = default;
};

class HandleTable {
public:
    constexpr HandleTable() = default;
    // Every reference resolves through this table, so it is reached without a call or an
    // initialisation guard; being constant-initialised it also outlives every target.
    static HandleTable& Global();

    HandleId Register(HandleTarget* target);
    void Unregister(HandleId id);
    HandleTarget* Resolve(HandleId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.target : nullptr;
    }

private:
    struct Slot {
        HandleTarget* target = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

namespace detail {
constinit inline HandleTable globalHandles;
}  // namespace detail

inline HandleTable& HandleTable::Global() {
    return detail::globalHandles;
}

// Base of everything a weak reference may point at.
class HandleTarget {
public:
    HandleTarget() : id_(HandleTable::Global().Register(this)) {}
    HandleTarget(const HandleTarget&) = delete;
    HandleTarget& operator=(const HandleTarget&) = delete;
    virtual ~HandleTarget() { HandleTable::Global().Unregister(id_); }

    HandleId Id() const { return id_; }

private:
    HandleId id_;
};

// A weak reference to a scene object or a component. Reads as none (false, Get() == nullptr)
// once its target has been destroyed. Copyable and cheap: one table look-up per Get().
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const HandleTarget*>(target)->Id() : HandleId{}) {}

    template <typename U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(HandleTable::Global().Resolve(id_)); }
    // Dereferencing a reference that reads as none is a programmer error: check it (or use
    // Get()) after every wait, since the target may be gone.
    T* operator->() const {
        T* target = Get();
        assert(target && "dereferenced a reference whose target is gone");
        return target;
    }
    T& operator*() const {
        T* target = Get();
        assert(target && "dereferenced a reference whose target is gone");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { id_ = {}; }
    // The target's identity: equal only for the same target, even after it is gone (two
    // dead references compare equal with ==, which looks at the targets).
    HandleId Id() const { return id_; }

private:
    HandleId id_;
};

}  // namespace outpost
