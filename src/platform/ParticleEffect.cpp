/*
 * Spawns, ages and drops the particles of one effect. Emit and the rate emission in Simulate both
 * go through Spawn, which seeds the random source on first use and enforces the particle cap. Play
 * and Stop only switch the rate emission, so Simulate keeps moving live particles after a stop.
 */
#include "platform/ParticleEffect.h"

#include <algorithm>
#include <string>

#include "platform/Interpolation.h"

namespace outpost {

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    Stop();
    Clear();
}

void ParticleEffect::Play() {
    // Calling this while already playing does not restart a single effect's duration.
    if (!playing_) elapsed_ = 0;
    playing_ = true;
}

void ParticleEffect::Emit(int n) {
    for (int i = 0; i < n; ++i)
        Spawn();
}

void ParticleEffect::Clear() {
    particles_.clear();
    carry_ = 0;
}

void ParticleEffect::EnsureSeeded() {
    if (seeded_) return;
    seeded_ = true;
    uint64_t s = seed;
    if (s == 0) {
        // FNV-1a over the name and the place: the same level content gives the same
        // particles on every run, and two effects of one template still differ.
        s = 1469598103934665603ull;
        auto mix = [&s](const void* data, size_t size) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i) {
                s ^= bytes[i];
                s *= 1099511628211ull;
            }
        };
        const std::string& name = Object().Name();
        mix(name.data(), name.size());
        Vector3 p = Object().Position();
        float xyz[3] = {p.x, p.y, p.z};
        mix(xyz, sizeof xyz);
    }
    random_.Seed(s);
}

void ParticleEffect::Spawn() {
    // A refused spawn draws no random numbers and is not counted as emitted.
    if (particles_.size() >= maxParticles) return;
    EnsureSeeded();
    const SceneObject& o = Object();
    Vector3 dir = (o.Rotation() * direction).Normalized();
    Vector3 side{random_.Range(-1, 1), random_.Range(-1, 1), random_.Range(-1, 1)};
    Particle p;
    p.position = o.Position();
    p.velocity = (dir + side * spread) * startSpeed;
    // The floor keeps the division by lifetime in Simulate finite.
    p.lifetime = std::max(1e-3f, lifetime * random_.Range(0.75f, 1.25f));
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
    ++emitted_;
}

void ParticleEffect::Simulate(float dt) {
    // Also turns a NaN step into zero.
    if (!(dt > 0)) dt = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        float u = p.age / p.lifetime;
        p.color = Lerp(startColor, endColor, u);
        p.size = Lerp(startSize, endSize, u);
    }
    // Runs before emission, so expired particles free room under the cap.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    float emitting = dt;
    if (!loop) {
        // With duration 1, elapsed 0.75 and dt 0.5, only 0.25 s emits: at rate 10 that adds 2.5,
        // spawning two and carrying 0.5.
        emitting = std::min(dt, std::max(0.0f, duration - elapsed_));
        elapsed_ += dt;
    }
    carry_ += emissionRate * emitting;
    while (carry_ >= 1) {
        carry_ -= 1;
        Spawn();
    }
    if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace outpost
