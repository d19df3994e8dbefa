#pragma once

// The scriptable engine services every fixture scene runs on: an in-memory store, a host the
// test sets, scripted touches, a seeded random source, an ad platform that answers as the test
// says, recorded analytics, haptics and sound, and a localisation table. A fixture derives from
// it (before its scene, so the services outlive the scene) and hands `services` to its Scene.

#include <cstdint>

#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace outpost::testing {

struct FakeServices {
    explicit FakeServices(uint64_t seed = 1) : random(seed) {
        services.store = &store;
        services.host = &host;
        services.input = &input;
        services.random = &random;
        services.ads = &ads;
        services.analytics = &analytics;
        services.haptics = &haptics;
        services.audio = &audio;
        services.localisation = &localisation;
    }
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    MemoryStore store;
    FakeHost host;
    ScriptedInput input;
    Random random;
    ScriptedAdPlatform ads;
    MemoryAnalytics analytics;
    CountingHaptics haptics;
    RecordingAudio audio;
    Localisation localisation;
    Services services;
};

}  // namespace outpost::testing
