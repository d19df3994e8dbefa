#include "platform/Routine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>

#include "platform/Scene.h"

namespace outpost {

// ---- Routine ----

namespace {

// The sanitizers must see every frame as an allocation of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

// Free lists of frame blocks in steps of 64 bytes up to 1 KiB; larger frames use the heap.
// Blocks are carved from 64 KiB slabs that the pool keeps for the thread's lifetime, so the
// memory of the most routines alive at once is held, never more.
class FramePool {
public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kClasses = 16;
    static constexpr std::size_t kSlab = 64 * 1024;

    static std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

    void* Take(std::size_t cls) {
        if (Block* b = free_[cls]) {
            free_[cls] = b->next;
            return b;
        }
        const std::size_t bytes = (cls + 1) * kStep;
        if (slabLeft_ < bytes) {
            // The rest of the old slab is left unused; slabs are never returned.
            slab_ = static_cast<char*>(::operator new(kSlab));
            slabLeft_ = kSlab;
        }
        void* p = slab_;
        slab_ += bytes;
        slabLeft_ -= bytes;
        return p;
    }
    void Give(void* p, std::size_t cls) {
        Block* b = static_cast<Block*>(p);
        b->next = free_[cls];
        free_[cls] = b;
    }

private:
    struct Block {
        Block* next;
    };
    Block* free_[kClasses] = {};
    char* slab_ = nullptr;
    std::size_t slabLeft_ = 0;
};

FramePool& Pool() {
    // Per thread: scenes in different threads never share a pool. Never destroyed, since a
    // frame may outlive the thread's other objects at exit.
    thread_local FramePool* pool = new FramePool;
    return *pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (!kPoolFrames || FramePool::ClassOf(size) >= FramePool::kClasses)
        return ::operator new(size);
    return Pool().Take(FramePool::ClassOf(size));
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!kPoolFrames || FramePool::ClassOf(size) >= FramePool::kClasses) {
        ::operator delete(frame);
        return;
    }
    Pool().Give(frame, FramePool::ClassOf(size));
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // A nested routine hands control straight back to the routine that awaited it.
    if (auto next = h.promise().continuation) return next;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A throwing routine is a programmer error; there is no caller to hand it to.
    std::fputs("outpost: unhandled exception in a routine\n", stderr);
    std::terminate();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
}

// ---- scheduler ----

RoutineScheduler::~RoutineScheduler() {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && slots_[i].root) slots_[i].root.destroy();
    }
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        owners_.emplace_back();
    }
    Slot& s = slots_[index];
    SlotOwner& o = owners_[index];
    s.root = routine.Release();
    s.leaf = s.root;
    o.owner = owner;
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    s.wait = WaitKind::None;
    if (owner) {
        o.ownerIndex = static_cast<uint32_t>(owner->routineSlots_.size());
        owner->routineSlots_.push_back(index);
    }
    ++active_;
    RoutineId id{index, s.generation};
    Run(index);
    return id;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return Valid(id.index, id.generation) && !slots_[id.index].stopRequested;
}

void RoutineScheduler::Stop(RoutineId id) {
    if (!Valid(id.index, id.generation)) return;
    Slot& s = slots_[id.index];
    if (s.running) {
        // It is on the call stack right now; it ends at its next suspension.
        s.stopRequested = true;
        return;
    }
    Finish(id.index);
}

void RoutineScheduler::StopAll(Component* owner) {
    if (!owner) return;
    std::vector<uint32_t> indices = owner->routineSlots_;
    for (uint32_t index : indices)
        Stop({index, slots_[index].generation});
}

void RoutineScheduler::Run(uint32_t index) {
    RoutineScheduler* previous = current_;
    uint32_t previousIndex = runningIndex_;
    current_ = this;
    runningIndex_ = index;
    std::coroutine_handle<> leaf;
    {
        Slot& s = slots_[index];
        s.running = true;
        s.wait = WaitKind::None;
        leaf = s.leaf;
    }
    // Resuming may start or stop other routines and grow slots_: no references across it.
    leaf.resume();
    current_ = previous;
    runningIndex_ = previousIndex;
    Slot& s = slots_[index];
    s.running = false;
    if (s.root.done() || s.stopRequested) Finish(index);
}

void RoutineScheduler::Finish(uint32_t index) {
    Slot& s = slots_[index];
    auto root = s.root;
    s.root = nullptr;
    s.leaf = nullptr;
    SlotOwner& o = owners_[index];
    o.condition = nullptr;
    s.live = false;
    s.wait = WaitKind::None;
    if (++s.generation == 0) s.generation = 1;
    if (Component* owner = o.owner) {
        auto& list = owner->routineSlots_;
        uint32_t pos = o.ownerIndex;
        uint32_t last = list.back();
        list[pos] = last;
        owners_[last].ownerIndex = pos;
        list.pop_back();
    }
    o.owner = nullptr;
    free_.push_back(index);
    --active_;
    // Destroyed last: destructors of the routine's locals may call back into the scheduler.
    if (root) root.destroy();
}

void RoutineScheduler::SetLeaf(std::coroutine_handle<> leaf) {
    if (runningIndex_ < slots_.size()) slots_[runningIndex_].leaf = leaf;
}

void RoutineScheduler::SuspendTimed(std::coroutine_handle<> leaf, WaitKind kind, double seconds) {
    Slot& s = Park(leaf, kind);
    if (kind == WaitKind::GameTime) {
        gameTimed_.Push({gameTime_ + seconds, seq_++, runningIndex_, s.generation});
    } else {
        realTimed_.Push({realTime_ + seconds, seq_++, runningIndex_, s.generation});
    }
}

void RoutineScheduler::TimerWheel::Push(const TimedEntry& e) {
    int64_t bucket = std::max(BucketOf(e.due), cursor_);
    if (bucket >= cursor_ + static_cast<int64_t>(kBuckets)) {
        far_.push(e);
    } else {
        buckets_[static_cast<size_t>(bucket) % kBuckets].push_back(e);
    }
}

template <typename F>
void RoutineScheduler::TimerWheel::PopDue(double now, F&& run) {
    int64_t target = BucketOf(now);
    if (target < cursor_) target = cursor_;
    // Every entry in the wheel lies in [cursor_, cursor_ + kBuckets), so at most one lap.
    int64_t last = std::min(target, cursor_ + static_cast<int64_t>(kBuckets) - 1);
    for (int64_t b = cursor_; b <= last; ++b) {
        auto& bucket = buckets_[static_cast<size_t>(b) % kBuckets];
        if (bucket.empty()) continue;
        scratch_.clear();
        scratch_.swap(bucket);
        // Entries queued while this runs go into `bucket` again (or later ones).
        for (const TimedEntry& e : scratch_) {
            if (e.due > now) {
                bucket.push_back(e);  // only in the target bucket: due later this bucket
            } else if (!run(e)) {
                kept_.push_back(e);
            }
        }
    }
    cursor_ = target;
    // Held back for a frame: they wait in the cursor's bucket, which the next pass reads.
    for (const TimedEntry& e : kept_)
        Push(e);
    kept_.clear();
    // Waits from beyond the horizon: run the due ones, move the near ones into the wheel.
    while (!far_.empty()) {
        TimedEntry e = far_.top();
        if (BucketOf(e.due) >= cursor_ + static_cast<int64_t>(kBuckets)) break;
        far_.pop();
        if (e.due <= now && run(e)) continue;
        Push(e);  // near now, or held back for a frame
    }
}

void RoutineScheduler::ResumeTimed(TimerWheel& wheel, WaitKind kind, double now) {
    wheel.PopDue(now, [&](const TimedEntry& e) {
        if (!Valid(e.index, e.generation) || slots_[e.index].wait != kind) return true;  // stale
        // Never in the frame the wait began, even for a zero wait.
        if (slots_[e.index].waitFrame >= frame_) return false;
        Run(e.index);
        return true;
    });
}

void RoutineScheduler::ResumeFrame(uint64_t frame, double gameTime, double realTime) {
    SetClocks(frame, gameTime, realTime);
    ResumeTimed(gameTimed_, WaitKind::GameTime, gameTime);
    ResumeTimed(realTimed_, WaitKind::RealTime, realTime);

    frameWaitsNext_.clear();
    std::swap(frameWaits_, frameWaitsNext_);
    // The frame waits are most of the resumes of a frame: this loop keeps their path short.
    // Routines started by these resumes nest their own Run, which saves and restores the
    // running routine; this loop only sets it.
    RoutineScheduler* previous = current_;
    const uint32_t previousIndex = runningIndex_;
    current_ = this;
    for (const FrameEntry& e : frameWaitsNext_) {
        Slot* s = &slots_[e.index];
        if (!s->live || s->generation != e.generation) continue;
        if (s->waitFrame >= frame_) {
            frameWaits_.push_back(e);
            continue;
        }
        if (s->wait != WaitKind::Frame) {
            if (s->wait != WaitKind::While && s->wait != WaitKind::Until) continue;
            runningIndex_ = previousIndex;
            const bool holds = (*owners_[e.index].condition)();
            if (!Valid(e.index, e.generation)) continue;  // the condition stopped it
            s = &slots_[e.index];                         // it may have started routines
            if (holds == (s->wait == WaitKind::While)) {
                frameWaits_.push_back(e);
                continue;
            }
            owners_[e.index].condition = nullptr;
        }
        runningIndex_ = e.index;
        s->running = true;
        s->wait = WaitKind::None;
        s->leaf.resume();
        // Resuming may start or stop other routines and grow slots_.
        s = &slots_[e.index];
        s->running = false;
        if (s->root.done() || s->stopRequested) {
            runningIndex_ = previousIndex;
            Finish(e.index);
        }
    }
    current_ = previous;
    runningIndex_ = previousIndex;
}

void RoutineScheduler::ResumeEndOfFrame(uint64_t frame) {
    frame_ = frame;
    endOfFrameNext_.clear();
    std::swap(endOfFrame_, endOfFrameNext_);
    for (const FrameEntry& e : endOfFrameNext_) {
        if (!Valid(e.index, e.generation) || slots_[e.index].wait != WaitKind::EndOfFrame) continue;
        Run(e.index);
    }
}

}  // namespace outpost
