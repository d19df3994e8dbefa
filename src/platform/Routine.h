#pragma once

// Timed routines: straight-line behaviours written as C++20 coroutines.
//
//   Routine Component::Fly() {
//       while (t < d) { ...; co_await Wait::NextFrame(); }
//       co_await Wait::Seconds(0.5f);
//       co_await SettleRoutine();      // runs a nested routine to its end
//   }
//   StartRoutine(Fly());
//
// A routine belongs to the component that started it. It runs at once up to its first
// suspension; afterwards the scene resumes it once per frame at most, after the ticks:
//   Wait::Seconds(n)    the first frame in which n seconds of game time have passed
//                       (never the frame it began waiting; at time scale 0 never);
//   Wait::RealSeconds(n) the same in unscaled time;
//   Wait::NextFrame()   the next frame;
//   Wait::EndOfFrame()  after this frame's rendering;
//   Wait::While(f) / Wait::Until(f)  tested every frame from the next one on.
// Stopping the component's routines, deactivating its object or destroying it ends the
// routine: its frame is destroyed (locals run their destructors) and it never resumes.
// A routine that stops itself keeps running until its next suspension.

#include <cassert>
#include <cmath>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace outpost {

class Component;
class RoutineScheduler;

// The coroutine type of a routine. Move-only; owns its frame until handed to StartRoutine
// or awaited by another routine.
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        // Frames come from pools of equal-sized blocks, so the routines a scene resumes one
        // after another lie close together in memory and starting one rarely calls malloc.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    std::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it nested inside the awaiting one, to its end.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    std::coroutine_handle<promise_type> handle_;
};

// Identifies one started routine; stale once the routine has ended or been stopped.
struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const RoutineId&) const = default;
};

namespace Wait {

// The awaiters are defined after the scheduler: their suspension is inline, so a wait costs
// a few stores and no call.
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

struct RealSeconds {
    float seconds;
    explicit RealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace Wait

// Runs every started routine of one scene. Owned by the scene; components reach it through
// Component::StartRoutine and friends.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs `routine` at once up to its first suspension. Returns a stale id if it finished.
    RoutineId Start(Component* owner, Routine routine);
    // Ends one routine. Safe with a stale id and from inside the routine itself.
    void Stop(RoutineId id);
    // Ends every routine of `owner`.
    void StopAll(Component* owner);
    bool IsRunning(RoutineId id) const;
    size_t ActiveCount() const { return active_; }

    // Frame hooks, called by the scene in frame order. `frame` is the frame number,
    // `gameTime` and `realTime` the clocks after this frame's step.
    void ResumeFrame(uint64_t frame, double gameTime, double realTime);
    void ResumeEndOfFrame(uint64_t frame);
    void SetClocks(uint64_t frame, double gameTime, double realTime) {
        if (frame != frame_) BeginFrame(frame);
        gameTime_ = gameTime, realTime_ = realTime;
    }

    // The scheduler of the routine that is running right now (used by the awaiters).
    static RoutineScheduler* Current() { return current_; }

    // Called by the awaiters of the running routine.
    void SuspendTimed(std::coroutine_handle<> leaf, bool realTime, double seconds);
    void SuspendFrame(std::coroutine_handle<> leaf) noexcept {
        assert(running_.index < slots_.size() && "a wait was awaited outside a started routine");
        frameWaits_.Push({leaf, running_});
    }
    void SuspendEndOfFrame(std::coroutine_handle<> leaf) noexcept {
        assert(running_.index < slots_.size() && "a wait was awaited outside a started routine");
        endOfFrame_.Push({leaf, running_});
    }
    // `test(condition)` is tested once per frame; the routine resumes once it returns
    // `!whileHolds`. The condition must outlive the wait: it lives in the awaiter, in the
    // waiting routine's frame.
    using ConditionTest = bool (*)(void* condition);
    void SuspendCondition(std::coroutine_handle<> leaf, bool whileHolds, ConditionTest test,
                          void* condition) noexcept;
    // Called when a started routine returns (not a nested one: that hands back to its caller).
    void RoutineReturned() noexcept;

private:
    // The state of a routine that is not the innermost running one (`running_` says which
    // that is, so resuming one from the frame loop writes nothing to its slot).
    static constexpr uint8_t kIdle = 0;
    static constexpr uint8_t kInterrupted = 1;    // on the call stack below a routine it started
    static constexpr uint8_t kStopRequested = 2;  // stopped while running: ends at suspension
    static constexpr uint8_t kReturned = 4;       // ran to its end
    // What a frame's resume reads of a routine, 8 bytes. The generation moves on
    // when a routine starts in the slot and when it ends, so it is odd exactly while one
    // lives there, and a wait queued by an earlier routine of the slot never matches it.
    // The rest of a routine's state is in SlotOwner, beside.
    struct Slot {
        uint32_t generation = 0;
        uint8_t state = kIdle;
    };
    struct SlotOwner {
        std::coroutine_handle<Routine::promise_type> root;
        Component* owner = nullptr;
        uint32_t ownerIndex = 0;  // position in the owner's routine list
        bool whileHolds = false;  // a condition wait: While (true) or Until (false)
        ConditionTest test = nullptr;
        void* condition = nullptr;
    };
    struct TimedEntry {
        double due;
        uint64_t seq;  // order of beginning: also tells the waits begun in this frame
        std::coroutine_handle<> leaf;
        uint32_t index, generation;
        bool operator>(const TimedEntry& o) const {
            return due != o.due ? due > o.due : seq > o.seq;
        }
    };
    // A frame wait: where the routine resumes, and which routine. A condition wait carries
    // the even generation just below its routine's, so the frame loop's one compare sends it
    // down the slower path that tests the condition.
    struct FrameEntry {
        std::coroutine_handle<> leaf;
        RoutineId id;
    };
    static constexpr uint32_t kConditionTag = 1;
    // The waits of one frame. A suspension is inlined into every routine, and the growing
    // path of a std::vector inlined with it made each one save and restore six registers;
    // here growing is a tail call out of line, and appending is a compare and three stores.
    class WaitList {
    public:
        WaitList() = default;
        WaitList(const WaitList&) = delete;
        WaitList& operator=(const WaitList&) = delete;
        ~WaitList() { delete[] data_; }
        void Push(FrameEntry e) noexcept {
            if (end_ == capacity_) [[unlikely]]
                return PushGrowing(e);
            *end_++ = e;
        }
        void Clear() noexcept { end_ = data_; }
        void Swap(WaitList& o) noexcept {
            std::swap(data_, o.data_);
            std::swap(end_, o.end_);
            std::swap(capacity_, o.capacity_);
        }
        const FrameEntry* begin() const noexcept { return data_; }
        const FrameEntry* end() const noexcept { return end_; }

    private:
        void PushGrowing(FrameEntry e) noexcept;
        FrameEntry* data_ = nullptr;
        FrameEntry* end_ = nullptr;
        FrameEntry* capacity_ = nullptr;
    };
    // Timed waits sit in a wheel of buckets of 1/64 s, so queuing one and resuming one cost
    // the same however many wait; waits beyond the wheel's horizon (64 s) wait in a heap and
    // move into the wheel as their time comes near. Within a frame, due waits resume bucket by
    // bucket and, within a bucket, in the order they began.
    class TimerWheel {
    public:
        static constexpr int kBucketsPerSecond = 64;
        static constexpr size_t kBuckets = 4096;
        TimerWheel() : buckets_(kBuckets) {}
        void Push(const TimedEntry& e);
        // Calls run(entry) for every entry due at `now`; run returns false to keep the entry
        // waiting (it began this frame).
        template <typename F>
        void PopDue(double now, F&& run);

    private:
        static int64_t BucketOf(double due) {
            return static_cast<int64_t>(std::floor(due * kBucketsPerSecond));
        }
        std::vector<std::vector<TimedEntry>> buckets_;
        std::vector<TimedEntry> scratch_, kept_;
        std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<TimedEntry>> far_;
        int64_t cursor_ = 0;
    };

    void Run(RoutineId id, std::coroutine_handle<> leaf);
    void Finish(uint32_t index);
    bool Valid(uint32_t index, uint32_t generation) const {
        return (generation & 1) && index < slots_.size() && slots_[index].generation == generation;
    }
    void ResumeTimed(TimerWheel& wheel, double now);
    // The frame loop's path for a condition wait; true when the routine is to resume now.
    bool ConditionMet(const FrameEntry& e, RoutineId outside);
    void BeginFrame(uint64_t frame);

    std::vector<Slot> slots_;
    std::vector<SlotOwner> owners_;  // by slot index, as slots_
    std::vector<uint32_t> free_;
    TimerWheel gameTimed_, realTimed_;
    // Frame waits begun in an earlier frame (the ones this frame resumes) and those begun in
    // this one, which wait for the next: which list a wait is in says whether it is due.
    // heldWaits_ holds the latter aside while the frame loop runs.
    WaitList dueWaits_, frameWaits_, heldWaits_;
    WaitList endOfFrame_, endOfFrameNext_;
    uint64_t seq_ = 0;
    uint64_t frameStartSeq_ = 0;  // seq_ when this frame began
    uint64_t frame_ = 0;
    double gameTime_ = 0, realTime_ = 0;
    size_t active_ = 0;
    RoutineId running_{UINT32_MAX, 0};

    static inline RoutineScheduler* current_ = nullptr;
};

namespace Wait {

inline void Seconds::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendTimed(h, false, seconds);
}
inline void RealSeconds::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendTimed(h, true, seconds);
}
inline void NextFrame::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendFrame(h);
}
inline void EndOfFrame::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendEndOfFrame(h);
}

// Suspends while `condition()` holds, testing it once per frame from the next frame on.
// The condition stays in the awaiter, which lives in the routine's frame while it waits; the
// scheduler only points at it. Any callable will do, kept as it is: no wrapper, no allocation.
template <typename F>
struct While {
    F condition;
    explicit While(F c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept {
        RoutineScheduler::Current()->SuspendCondition(h, true, &Test, &condition);
    }
    void await_resume() const noexcept {}
    static bool Test(void* c) { return static_cast<bool>((*static_cast<F*>(c))()); }
};
template <typename F>
While(F) -> While<F>;

// Suspends until `condition()` holds, testing it once per frame from the next frame on.
template <typename F>
struct Until {
    F condition;
    explicit Until(F c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept {
        RoutineScheduler::Current()->SuspendCondition(h, false, &Test, &condition);
    }
    void await_resume() const noexcept {}
    static bool Test(void* c) { return static_cast<bool>((*static_cast<F*>(c))()); }
};
template <typename F>
Until(F) -> Until<F>;

}  // namespace Wait

}  // namespace outpost
