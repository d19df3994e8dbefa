#pragma once

// A particle effect (smoke, flames, sparks). The game plays, stops and bursts it; whoever
// draws it advances the particles with Simulate once per drawn frame, so a headless run pays
// nothing for the steady emission.
//
// The particles draw from their own seeded random source, never from the game's: the
// renderer steps them at its own rate, and sharing the game's source would make a windowed
// run play out differently from a headless one with the same seed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace outpost {

class ParticleEffect final : public Component {
public:
    struct Particle {
        Vector3 position;  // world space: particles stay where they were emitted
        Vector3 velocity;  // world units per second
        float age = 0;
        float lifetime = 1;
        float size = 0.3f;
        Color color = Color::White();
    };

    // Tuning, set by the level content.
    float emissionRate = 10;  // particles per second while playing
    float lifetime = 1.5f;    // seconds, varied by +-25 % per particle
    float startSpeed = 2;
    float spread = 0.5f;  // sideways share of the start speed
    float startSize = 0.4f;
    float endSize = 0.4f;
    Vector3 direction = Vector3::Up();  // local space
    Vector3 gravity;                    // world space, units per second squared
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    // A looping effect emits until stopped; a single one for `duration` seconds.
    bool loop = true;
    float duration = 1;
    // Starts playing whenever the object becomes active and the component enabled.
    bool playOnAwake = false;
    size_t maxParticles = 256;
    // 0: derived from the object's name and position on first use.
    uint64_t seed = 0;

    void OnEnable() override;
    // An inactive object shows nothing; activating it again starts afresh.
    void OnDisable() override;

    void Play();
    // Stops emitting; live particles run out their lifetimes.
    void Stop() { playing_ = false; }
    // Emitting (rate emission running). Particles may still be alive after Stop.
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    // Emits n particles at once at the object's current place (up to maxParticles alive).
    void Emit(int n);
    // Removes every live particle and any part-particle carried by the rate emission.
    void Clear();
    // Particles emitted since creation, by rate and by Emit.
    int EmittedCount() const { return emitted_; }

    // Advances the particles by dt seconds: ages, moves and fades them, drops the dead and
    // emits at the rate while playing. O(live particles).
    void Simulate(float dt);
    const std::vector<Particle>& Particles() const { return particles_; }

private:
    void Spawn();
    void EnsureSeeded();

    bool playing_ = false;
    bool seeded_ = false;
    float carry_ = 0;    // part of a particle owed by the rate emission
    float elapsed_ = 0;  // emission time since Play, for single effects
    int emitted_ = 0;
    std::vector<Particle> particles_;
    Random random_;
};

}  // namespace outpost
