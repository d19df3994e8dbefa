#pragma once

// Animation controller model: float parameters and triggers. The game sets them; a renderer
// reads them to pick and pace a pose. Nothing here is drawn or blended, so a headless run
// pays only for a few map writes.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/Scene.h"

namespace outpost {

class Animator final : public Component {
public:
    // Playback rate for the renderer (1 = as authored).
    float speed = 1;

    // Set by hunger bars every frame: a parameter already there is found without building a
    // string for its name.
    void SetFloat(std::string_view name, float value) {
        if (auto it = floats_.find(name); it != floats_.end())
            it->second = value;
        else
            floats_.emplace(std::string(name), value);
    }
    // The storage of a float parameter, made at 0 if it was never set. It stays where it is for
    // the animator's life, so a caller that sets the same parameter every frame may keep it
    // (with the animator's id, to tell a new animator) and skip the look-up by name.
    float& FloatParameter(std::string_view name) {
        if (auto it = floats_.find(name); it != floats_.end()) return it->second;
        return floats_.emplace(std::string(name), 0.0f).first->second;
    }
    // 0 for a parameter never set, as a freshly loaded controller reads its defaults.
    float GetFloat(std::string_view name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }

    // A trigger is a flag, not a counter: firing it twice before anyone takes it still
    // leaves one pending transition, as in a state machine. The fire count and the state
    // change on every call, so a renderer restarts a pose that is fired again.
    void SetTrigger(const std::string& name) {
        pending_[name] = true;
        ++fired_[name];
        ++stateVersion_;
        state_ = name;
    }
    // Withdraws a pending trigger; the state already shown stays.
    void ResetTrigger(const std::string& name) { pending_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return pending_.count(name) > 0; }
    // Takes a pending trigger: true once, however often it was set before.
    bool ConsumeTrigger(const std::string& name) { return pending_.erase(name) > 0; }

    // How often each trigger has been fired since creation (for tests and renderers).
    int FiredCount(const std::string& name) const {
        auto it = fired_.find(name);
        return it == fired_.end() ? 0 : it->second;
    }
    const std::map<std::string, int>& FiredTriggers() const { return fired_; }

    // The last trigger fired ("" before any): the state a renderer shows.
    const std::string& State() const { return state_; }
    // Grows with every trigger fired; a renderer that sees it change restarts the pose.
    uint64_t StateVersion() const { return stateVersion_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, bool> pending_;
    std::map<std::string, int> fired_;
    std::string state_;
    uint64_t stateVersion_ = 0;
};

// One float parameter of whichever animator a component drives every frame, found by name
// once per animator rather than on every write. The name must outlive it (a literal).
class AnimatorParameter {
public:
    explicit constexpr AnimatorParameter(std::string_view name) : name_(name) {}
    float& Of(Animator& animator) {
        if (!slot_ || animator.Id() != animator_) {
            slot_ = &animator.FloatParameter(name_);
            animator_ = animator.Id();
        }
        return *slot_;
    }

private:
    std::string_view name_;
    HandleId animator_;
    float* slot_ = nullptr;
};

}  // namespace outpost
