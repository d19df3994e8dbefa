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
    if (RoutineScheduler* scheduler = RoutineScheduler::Current()) scheduler->RoutineReturned();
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
        if ((slots_[i].generation & 1) && owners_[i].root) owners_[i].root.destroy();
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
    ++s.generation;  // odd: live
    s.state = kIdle;
    o.root = routine.Release();
    o.owner = owner;
    if (owner) {
        o.ownerIndex = static_cast<uint32_t>(owner->routineSlots_.size());
        owner->routineSlots_.push_back(index);
    }
    ++active_;
    const RoutineId id{index, s.generation};
    Run(id, o.root);
    return id;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return Valid(id.index, id.generation) && !(slots_[id.index].state & kStopRequested);
}

void RoutineScheduler::Stop(RoutineId id) {
    if (!Valid(id.index, id.generation)) return;
    Slot& s = slots_[id.index];
    if (id == running_ || (s.state & kInterrupted)) {
        // It is on the call stack right now; it ends at its next suspension.
        s.state |= kStopRequested;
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

void RoutineScheduler::Run(RoutineId id, std::coroutine_handle<> leaf) {
    RoutineScheduler* previous = current_;
    const RoutineId previousRunning = running_;
    // The routine this one starts from stays on the call stack below it.
    const bool interrupts = Valid(previousRunning.index, previousRunning.generation);
    if (interrupts) slots_[previousRunning.index].state |= kInterrupted;
    current_ = this;
    running_ = id;
    // Resuming may start or stop other routines and grow slots_: no references across it.
    leaf.resume();
    current_ = previous;
    running_ = previousRunning;
    if (interrupts) slots_[previousRunning.index].state &= ~kInterrupted;
    // Returned, or stopped while it ran.
    if (slots_[id.index].state != kIdle) Finish(id.index);
}

void RoutineScheduler::RoutineReturned() noexcept {
    if (Valid(running_.index, running_.generation)) slots_[running_.index].state |= kReturned;
}

void RoutineScheduler::Finish(uint32_t index) {
    Slot& s = slots_[index];
    SlotOwner& o = owners_[index];
    auto root = o.root;
    o.root = nullptr;
    o.test = nullptr;
    o.condition = nullptr;
    ++s.generation;  // even: free, and every wait it left behind is stale
    s.state = kIdle;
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

void RoutineScheduler::WaitList::PushGrowing(FrameEntry e) noexcept {
    const size_t size = static_cast<size_t>(end_ - data_);
    const size_t capacity = size ? size * 2 : 64;
    FrameEntry* data = new FrameEntry[capacity];
    std::copy(data_, end_, data);
    delete[] data_;
    data_ = data;
    end_ = data + size;
    capacity_ = data + capacity;
    *end_++ = e;
}

void RoutineScheduler::SuspendTimed(std::coroutine_handle<> leaf, bool realTime, double seconds) {
    assert(running_.index < slots_.size() && "a wait was awaited outside a started routine");
    if (realTime) {
        realTimed_.Push({realTime_ + seconds, seq_++, leaf, running_.index, running_.generation});
    } else {
        gameTimed_.Push({gameTime_ + seconds, seq_++, leaf, running_.index, running_.generation});
    }
}

void RoutineScheduler::SuspendCondition(std::coroutine_handle<> leaf, bool whileHolds,
                                        ConditionTest test, void* condition) noexcept {
    assert(running_.index < slots_.size() && "a wait was awaited outside a started routine");
    SlotOwner& o = owners_[running_.index];
    o.whileHolds = whileHolds;
    o.test = test;
    o.condition = condition;
    frameWaits_.Push({leaf, {running_.index, running_.generation ^ kConditionTag}});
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

void RoutineScheduler::ResumeTimed(TimerWheel& wheel, double now) {
    wheel.PopDue(now, [&](const TimedEntry& e) {
        if (slots_[e.index].generation != e.generation) return true;  // stale
        // Never in the frame the wait began, even for a zero wait.
        if (e.seq >= frameStartSeq_) return false;
        Run({e.index, e.generation}, e.leaf);
        return true;
    });
}

void RoutineScheduler::BeginFrame(uint64_t frame) {
    frame_ = frame;
    frameStartSeq_ = seq_;
    // The waits begun in the frame that just ended are due from now on.
    if (dueWaits_.begin() == dueWaits_.end()) {
        dueWaits_.Swap(frameWaits_);
    } else {
        for (const FrameEntry& e : frameWaits_)
            dueWaits_.Push(e);
    }
    frameWaits_.Clear();
}

bool RoutineScheduler::ConditionMet(const FrameEntry& e, RoutineId outside) {
    const uint32_t index = e.id.index;
    const uint32_t generation = e.id.generation ^ kConditionTag;
    // Not a condition wait of the routine living in the slot: a wait of one that has ended.
    if (!(generation & 1) || slots_[index].generation != generation) return false;
    running_ = outside;
    const bool holds = owners_[index].test(owners_[index].condition);
    if (slots_[index].generation != generation) return false;  // the condition stopped it
    SlotOwner& o = owners_[index];                             // it may have started routines
    if (holds == o.whileHolds) {
        frameWaits_.Push(e);
        return false;
    }
    o.test = nullptr;
    o.condition = nullptr;
    return true;
}

void RoutineScheduler::ResumeFrame(uint64_t frame, double gameTime, double realTime) {
    SetClocks(frame, gameTime, realTime);
    ResumeTimed(gameTimed_, gameTime);
    ResumeTimed(realTimed_, realTime);

    // The frame waits are most of the resumes of a frame: this loop keeps their path short.
    // Every entry of dueWaits_ began in an earlier frame, and waits begun while it runs go to
    // frameWaits_, so an entry whose generation matches its slot's is simply resumed.
    // Routines started by these resumes nest their own Run, which saves and restores the
    // running routine; this loop only sets it.
    // Waits begun in this frame before the loop queue behind those the loop's routines begin,
    // as though the loop had passed them on its way: the order of the next frame's resumes.
    heldWaits_.Swap(frameWaits_);
    RoutineScheduler* previous = current_;
    const RoutineId previousRunning = running_;
    current_ = this;
    const FrameEntry* const end = dueWaits_.end();
    for (const FrameEntry* e = dueWaits_.begin(); e != end; ++e) {
        // Read through the pointer, not copied: a copy that the slower path below takes the
        // address of goes through the stack, and reading its halves back stalls every resume.
        const uint32_t index = e->id.index;
        if (slots_[index].generation == e->id.generation) [[likely]] {
            running_ = e->id;
        } else {
            if (!ConditionMet(*e, previousRunning)) continue;
            running_ = {index, slots_[index].generation};
        }
        e->leaf.resume();
        // Resuming may start or stop other routines and grow slots_.
        if (slots_[index].state != kIdle) [[unlikely]] {
            running_ = previousRunning;
            Finish(index);  // returned, or stopped while it ran
        }
    }
    dueWaits_.Clear();
    for (const FrameEntry& e : heldWaits_)
        frameWaits_.Push(e);
    heldWaits_.Clear();
    current_ = previous;
    running_ = previousRunning;
}

void RoutineScheduler::ResumeEndOfFrame(uint64_t frame) {
    if (frame != frame_) BeginFrame(frame);
    endOfFrameNext_.Clear();
    endOfFrame_.Swap(endOfFrameNext_);
    for (const FrameEntry& e : endOfFrameNext_) {
        if (slots_[e.id.index].generation != e.id.generation) continue;  // stale
        Run(e.id, e.leaf);
    }
}

}  // namespace outpost
