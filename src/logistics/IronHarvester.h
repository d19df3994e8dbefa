#pragma once

// The iron harvester: a vehicle docked beside the iron factory. At the dock it unloads the
// iron pieces it carries into the factory's free storage slots, then tanks up on oil from the
// factory's hopper (10 fuel per canister, up to 100 per level), drives to the nearest ore rock
// left, mines it (2 fuel per mining step, five steps a piece) and goes on from rock to rock
// until the tank is empty or no rock is left; then it drives home and docks. Every rock gives
// two pieces and is gone for good. When no rock is left and the load is empty, it stays at
// its dock.
//
// State in the progress record: `buildings[19]` its level L, `buildingsData2[19]` the fuel,
// `buildingResources[19].resources[7]` the pieces of the current load, `buildingsData[21]`
// the rocks mined out on this planet (the level start removes as many from the field).
//
// Scene layout: child 0 is where fuel canisters land; child 1 holds the fuel gauge (child 1 ->
// child 0 -> child 0 -> child 0), kept facing one way while the vehicle turns. The dock pose
// is local to the harvester's parent.

#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Factory;
class NavAgent;
class ParticleEffect;

class IronHarvester : public Component {
public:
    // Where the harvester heads to dock (world), and how close counts as arrived there and at
    // a rock.
    static constexpr Vector3 HOME{16.52f, 0, -16.03f};
    static constexpr float HOME_REACH = 0.7f;
    static constexpr float ROCK_REACH = 1.5f;
    // The dock pose, local to the harvester's parent.
    static constexpr Vector3 DOCK_POSITION{0.57f, 0, 0.96f};
    static constexpr float DOCK_HEADING = -90;
    static constexpr int FUEL_PER_CANISTER = 10;
    static constexpr int FUEL_PER_LEVEL = 100;
    static constexpr int FUEL_PER_STEP = 2;
    static constexpr int STEPS_PER_PIECE = 5;
    // A rock is gone after this many minings.
    static constexpr int PIECES_PER_ROCK = 2;
    // The diagnostic log keeps this many lines.
    static constexpr size_t LOG_LINES = 64;

    Ref<Factory> factory;
    Ref<SceneObject> IronOreParent;
    Ref<ParticleEffect> FX_Smoke_L;
    Ref<ParticleEffect> FX_Smoke_R;
    Ref<SceneObject> Resources;
    static inline Ref<IronHarvester> instance;

    void Wake() override;
    void Start() override;
    // Keeps the gauge's heading while the vehicle turns.
    void Tick() override;

    // Once only: the agent, the gauge and the level.
    void Init();
    // A fuel canister has arrived.
    void PlusOil();
    // The player has taken `res` from the load.
    void MinusIron(SceneObject* res);
    // Lays the load out: pieces in pairs, five pairs high, then a new stack behind.
    void RecalculateResources();

    // Fuel from the progress record, and the canisters still on their way (10 each).
    int Fuel() const;
    int FuelOnItsWay() const { return deltaHP; }
    // The level the harvester works at: read at start and at each docking.
    int WorkingLevel() const { return level; }
    // Pieces in the load, from the progress record.
    int LoadCount() const;
    // Docked, and the routine has nothing more to do this level.
    bool Finished() const { return finished; }
    // The diagnostic lines of the last trips, oldest first.
    const std::vector<std::string>& DiagnosticLog() const { return log; }

private:
    Routine MainAnim();

    int* FuelEntry() const;
    int* LoadEntry() const;
    int Capacity() const { return level * FUEL_PER_LEVEL; }
    void ShowGauge();
    void MakeLoadPiece();
    // The nearest rock left (the lowest index among equals), or null.
    SceneObject* NearestRock() const;
    bool RocksLeft() const;
    void Log(std::string line);

    Ref<NavAgent> agent;
    bool inited = false;
    Ref<SceneObject> spriteTransform;
    int deltaHP = 0;
    int level = 1;
    bool finished = false;
    std::vector<std::string> log;
};

}  // namespace outpost
