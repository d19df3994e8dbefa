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

// Suspends while `condition()` holds, testing it once per frame from the next frame on.
// The condition stays in the awaiter, which lives in the routine's frame while it waits; the
// scheduler only points at it.
struct While {
    std::function<bool()> condition;
    explicit While(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

// Suspends until `condition()` holds, testing it once per frame from the next frame on.
struct Until {
    std::function<bool()> condition;
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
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
        frame_ = frame, gameTime_ = gameTime, realTime_ = realTime;
    }

    // The scheduler of the routine that is running right now (used by the awaiters).
    static RoutineScheduler* Current() { return current_; }

    enum class WaitKind : uint8_t { None, GameTime, RealTime, Frame, EndOfFrame, While, Until };
    // Called by the awaiters of the running routine. `condition` (While and Until only) must
    // outlive the wait: it lives in the awaiter, in the waiting routine's frame.
    void SuspendTimed(std::coroutine_handle<> leaf, WaitKind kind, double seconds);
    void SuspendFrame(std::coroutine_handle<> leaf) noexcept {
        Slot& s = Park(leaf, WaitKind::Frame);
        frameWaits_.push_back({runningIndex_, s.generation});
    }
    void SuspendEndOfFrame(std::coroutine_handle<> leaf) noexcept {
        Slot& s = Park(leaf, WaitKind::EndOfFrame);
        endOfFrame_.push_back({runningIndex_, s.generation});
    }
    void SuspendCondition(std::coroutine_handle<> leaf, WaitKind kind,
                          const std::function<bool()>* condition) noexcept {
        Slot& s = Park(leaf, kind);
        owners_[runningIndex_].condition = condition;
        frameWaits_.push_back({runningIndex_, s.generation});
    }
    void SetLeaf(std::coroutine_handle<> leaf);

private:
    // What a resume reads, 32 bytes; the rest of a routine's state is in SlotOwner, beside.
    struct Slot {
        std::coroutine_handle<Routine::promise_type> root;
        std::coroutine_handle<> leaf;
        uint64_t waitFrame = 0;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        WaitKind wait = WaitKind::None;
    };
    struct SlotOwner {
        Component* owner = nullptr;
        uint32_t ownerIndex = 0;  // position in the owner's routine list
        const std::function<bool()>* condition = nullptr;
    };
    struct TimedEntry {
        double due;
        uint64_t seq;
        uint32_t index, generation;
        bool operator>(const TimedEntry& o) const {
            return due != o.due ? due > o.due : seq > o.seq;
        }
    };
    struct FrameEntry {
        uint32_t index, generation;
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

    Slot& Park(std::coroutine_handle<> leaf, WaitKind kind) noexcept {
        assert(runningIndex_ < slots_.size() && "a wait was awaited outside a started routine");
        Slot& s = slots_[runningIndex_];
        s.leaf = leaf;
        s.wait = kind;
        s.waitFrame = frame_;
        return s;
    }
    void Run(uint32_t index);
    void Finish(uint32_t index);
    bool Valid(uint32_t index, uint32_t generation) const {
        return index < slots_.size() && slots_[index].live &&
               slots_[index].generation == generation;
    }
    void ResumeTimed(TimerWheel& wheel, WaitKind kind, double now);

    std::vector<Slot> slots_;
    std::vector<SlotOwner> owners_;  // by slot index, as slots_
    std::vector<uint32_t> free_;
    TimerWheel gameTimed_, realTimed_;
    std::vector<FrameEntry> frameWaits_, frameWaitsNext_, endOfFrame_, endOfFrameNext_;
    uint64_t seq_ = 0;
    uint64_t frame_ = 0;
    double gameTime_ = 0, realTime_ = 0;
    size_t active_ = 0;
    uint32_t runningIndex_ = UINT32_MAX;

    static inline RoutineScheduler* current_ = nullptr;
};

namespace Wait {

inline void Seconds::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendTimed(h, RoutineScheduler::WaitKind::GameTime, seconds);
}
inline void RealSeconds::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendTimed(h, RoutineScheduler::WaitKind::RealTime, seconds);
}
inline void NextFrame::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendFrame(h);
}
inline void EndOfFrame::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendEndOfFrame(h);
}
inline void While::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendCondition(h, RoutineScheduler::WaitKind::While, &condition);
}
inline void Until::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineScheduler::Current()->SuspendCondition(h, RoutineScheduler::WaitKind::Until, &condition);
}

}  // namespace Wait

}  // namespace outpost
