/*
 * Runs the iron harvester as one endless routine, with small callbacks that feed it from outside.
 * `MainAnim` first rebuilds the saved load, then repeats a cycle of unloading into the factory,
 * refuelling from its hopper, mining and docking. Fuel and load counts live in the progress record
 * and are changed there directly, while the pieces under `Resources` are their visible
 * counterpart. `PlusOil` and the refuelling step share `deltaHP`, the fuel still in flight, and
 * the vehicle does not leave until it is back to zero.
 */
#include "logistics/IronHarvester.h"

#include <algorithm>
#include <limits>

#include "data/DataManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Factory.h"
#include "logistics/ItemBody.h"
#include "logistics/Resource.h"
#include "platform/Interpolation.h"
#include "platform/Navigation.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"

namespace outpost {

namespace {

constexpr int HARVESTER = static_cast<int>(BuildingType::harvester);
constexpr int IRON_ORE = static_cast<int>(BuildingType::iron_ore);
// The harvester's delivered list keeps the load count in this entry.
constexpr int LOAD_SLOT = 7;
constexpr int LOAD_MAX = 1000;
constexpr int OIL = static_cast<int>(ResourceType::oil);
constexpr int IRON = static_cast<int>(ResourceType::iron);
constexpr float RESTORE_PAUSE = 1;
constexpr float HAND_OVER_PAUSE = 0.1f;
// A mining step takes 0.8 s at level 1, down to 0.1 s from level 5.
constexpr float STEP_PAUSE_SLOW = 0.8f;
constexpr float STEP_PAUSE_FAST = 0.1f;
constexpr float LEVEL_SHARE = 0.25f;
// The gauge slides this far along x between empty and full.
constexpr float GAUGE_EMPTY_X = -0.01f;
// Load layout: pairs across, five pairs high, stacks 0.5 apart.
constexpr float LOAD_HALF_WIDTH = 0.5f;
constexpr float LOAD_PAIR_HEIGHT = 0.6f;
constexpr int LOAD_PAIRS_HIGH = 5;
constexpr float LOAD_STACK_STEP = 0.5f;
constexpr Vector3 LOAD_EULER{180, -90, 90};
// Docking takes half a second.
constexpr float DOCK_RATE = 2;
constexpr float DOCK_SECONDS = 0.5f;

int BuiltLevel() {
    return BuildingLevel(HARVESTER);
}

// Null when there is no game manager, so callers test the result before instantiating.
TemplateRef Prefab(int kind) {
    GameManager* gm = GameManager::instance.Get();
    return gm ? gm->ResourcePrefab(kind) : nullptr;
}

}  // namespace

// While `instance` is set, a further harvester does not replace it.
void IronHarvester::Wake() {
    if (!instance) instance = this;
}

void IronHarvester::Start() {
    Init();
    StartRoutine(MainAnim());
}

void IronHarvester::Init() {
    if (inited) return;
    inited = true;
    agent = Object().GetComponent<NavAgent>();
    // Follows first children three levels down from child 1. A missing link ends the walk with
    // null, and `ShowGauge` then does nothing.
    SceneObject* gauge = Object().Child(1);
    for (int depth = 0; depth < 3 && gauge; ++depth)
        gauge = gauge->Child(0);
    spriteTransform = gauge;
    // The level must be known before the gauge is drawn, because `Capacity()` is derived from it.
    level = BuiltLevel();
    ShowGauge();
}

// The holder turns by the opposite of the vehicle's own yaw, so the two cancel out: at a heading
// of -90 the holder is set to 90.
void IronHarvester::Tick() {
    if (SceneObject* holder = Object().Child(1)) {
        const float y = Object().LocalEulerAngles().y;
        holder->SetLocalEulerAngles({0, -y, 0});
    }
}

// Points straight into the saved list, or is null without a progress record. Callers fetch it anew
// for each use instead of keeping it across a wait.
int* IronHarvester::FuelEntry() const {
    Data_Progress* p = Progress();
    return p ? ListSlot(p->buildingsData2, HARVESTER) : nullptr;
}

int* IronHarvester::LoadEntry() const {
    Data_Progress* p = Progress();
    if (!p || HARVESTER >= static_cast<int>(p->buildingResources.size())) return nullptr;
    return ListSlot(p->buildingResources[HARVESTER].resources, LOAD_SLOT);
}

int IronHarvester::Fuel() const {
    const int* fuel = FuelEntry();
    return fuel ? *fuel : 0;
}

int IronHarvester::LoadCount() const {
    const int* load = LoadEntry();
    return load ? *load : 0;
}

// Fuel 50 of 100 gives a share of 0.5 and puts the gauge at x = -0.005. A capacity of zero counts
// as empty, which avoids dividing by zero.
void IronHarvester::ShowGauge() {
    SceneObject* gauge = spriteTransform.Get();
    if (!gauge) return;
    const float capacity = static_cast<float>(Capacity());
    const float share = capacity > 0 ? static_cast<float>(Fuel()) / capacity : 0;
    gauge->SetLocalPosition({Lerp(GAUGE_EMPTY_X, 0, share), 0, 0});
}

// Moves one canister's worth from the promised fuel to the tank. The tank is cut at capacity, so
// 96 of 100 becomes 100, but `deltaHP` still drops by the full ten; otherwise the wait before
// departure would never end.
void IronHarvester::PlusOil() {
    if (int* fuel = FuelEntry())
        *fuel = std::min(std::max(*fuel + FUEL_PER_CANISTER, 0), Capacity());
    deltaHP -= FUEL_PER_CANISTER;
    ShowGauge();
}

// The piece is detached before the layout is redone, so the remaining children close up over its
// place. The saved count drops by one even when `res` is null, and never below zero.
void IronHarvester::MinusIron(SceneObject* res) {
    if (res) res->SetParent(nullptr, true);
    if (int* load = LoadEntry()) *load = std::min(std::max(*load - 1, 0), LOAD_MAX);
    RecalculateResources();
}

// Positions follow from the child index alone. Piece 13 is odd, so x is 0.5; it is in pair 6,
// which is height 1 of its stack, so y is 0.6; and it belongs to stack 1, so z is 0.5.
void IronHarvester::RecalculateResources() {
    SceneObject* pieces = Resources.Get();
    if (!pieces) return;
    for (size_t n = 0; n < pieces->ChildCount(); ++n) {
        const int i = static_cast<int>(n);
        SceneObject* piece = pieces->Child(n);
        piece->SetLocalPosition({i % 2 == 0 ? -LOAD_HALF_WIDTH : LOAD_HALF_WIDTH,
                                 static_cast<float>(i / 2 % LOAD_PAIRS_HIGH) * LOAD_PAIR_HEIGHT,
                                 static_cast<float>(i / 10) * LOAD_STACK_STEP});
        piece->SetLocalEulerAngles(LOAD_EULER);
    }
}

// Leaves the saved load count alone: the restore loop re-creates pieces already counted, and
// mining adds its own one.
void IronHarvester::MakeLoadPiece() {
    const TemplateRef prefab = Prefab(IRON);
    SceneObject* pieces = Resources.Get();
    if (!prefab || !pieces) return;
    SceneObject* piece = GetScene().Instantiate(*prefab, pieces);
    RemoveBody(*piece);
    if (Resource* r = piece->GetComponent<Resource>()) {
        r->canTrigger = true;
        r->ironHarvester1 = this;
    }
}

bool IronHarvester::RocksLeft() const {
    const SceneObject* field = IronOreParent.Get();
    if (!field) return false;
    // A rock destroyed this frame is still a child until the frame ends.
    return std::any_of(field->Children().begin(), field->Children().end(),
                       [](const SceneObject* rock) { return !rock->IsDestroyed(); });
}

// Compares straight-line distances, not the length of the route the agent will drive.
SceneObject* IronHarvester::NearestRock() const {
    const SceneObject* field = IronOreParent.Get();
    if (!field) return nullptr;
    const Vector3 at = Object().Position();
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (SceneObject* rock : field->Children()) {
        if (rock->IsDestroyed()) continue;
        const float d = Vector3::Distance(at, rock->Position());
        if (d < bestDistance) {
            bestDistance = d;
            best = rock;
        }
    }
    return best;
}

void IronHarvester::Log(std::string line) {
    if (log.size() >= LOG_LINES) log.erase(log.begin());
    log.push_back(std::move(line));
}

// Objects can vanish while the routine is suspended, so handles are read again after a wait. It
// ends only when the load is empty and no rock is left.
Routine IronHarvester::MainAnim() {
    // Restore: the load of the last session, and the level.
    for (int i = LoadCount(); i > 0; --i)
        MakeLoadPiece();
    co_await Wait::Seconds(RESTORE_PAUSE);
    RecalculateResources();
    // Read again because the pause has passed since `Init` took the level.
    level = BuiltLevel();

    while (true) {
        // Unload at the dock, into the lowest free slots, while the storage has room.
        while (Resources && Resources->ChildCount() > 0) {
            // A missing factory counts as full, so the routine waits for one instead of failing.
            auto full = [this] {
                Factory* f = factory.Get();
                return !f || static_cast<int>(f->Storage.size()) >= f->STORAGE_MAX_VALUE;
            };
            if (full()) co_await Wait::While(full);
            Factory* f = factory.Get();
            SceneObject* pieces = Resources.Get();
            SceneObject* slots = f ? f->StorageTransform.Get() : nullptr;
            if (!f || !pieces || pieces->ChildCount() == 0 || !slots) {
                // Yielding a frame before the retry matters: without it this loop would spin and
                // never give control back.
                co_await Wait::NextFrame();
                continue;
            }
            SceneObject* slot = nullptr;
            for (SceneObject* s : slots->Children()) {
                if (s->ChildCount() == 0) {
                    slot = s;
                    break;
                }
            }
            if (!slot) {
                // The storage counts room its slots do not have: wait for a slot to free.
                co_await Wait::NextFrame();
                continue;
            }
            // Taking the last child leaves the indexes, and so the layout, of the other pieces
            // unchanged.
            SceneObject* piece = pieces->Child(pieces->ChildCount() - 1);
            // Parenting the piece at once marks the slot as taken while the piece is still flying
            // there. The list entry has to come before `SynchronizeData(false)`, which writes the
            // stock count.
            piece->SetParent(slot, true);
            f->Storage.emplace_back(piece);
            f->SynchronizeData(false);
            if (Resource* r = piece->GetComponent<Resource>()) {
                r->ironHarvester1.Reset();
                r->factory = f;
                r->TransferOut(slot->Position(), f);
            }
            if (int* load = LoadEntry()) *load = std::min(std::max(*load - 1, 0), LOAD_MAX);
            co_await Wait::Seconds(HAND_OVER_PAUSE);
        }

        // Reached only with an empty load, so nothing is left aboard when the routine ends here.
        if (!RocksLeft()) {
            finished = true;
            co_return;
        }

        // Refuel from the iron factory's hopper, counting the canisters on their way.
        while (Fuel() + deltaHP < Capacity()) {
            // This condition has a side effect: each success takes one oil unit from the hopper.
            // One success ends the test or the wait, so each pass uses exactly one unit.
            auto take = [this] {
                Factory* f = factory.Get();
                return f && f->GetResource();
            };
            if (!take()) co_await Wait::Until(take);
            Factory* f = factory.Get();
            const TemplateRef prefab = Prefab(OIL);
            SceneObject* hopper = f ? f->Object().Child(0) : nullptr;
            SceneObject* group = hopper ? hopper->Child(0) : nullptr;
            SceneObject* model = group ? group->Child(0) : nullptr;
            if (prefab) {
                const Vector3 from =
                    model ? model->Position() : (f ? f->Object().Position() : Vector3{});
                SceneObject* canister =
                    GetScene().Instantiate(*prefab, from, Quaternion::Identity());
                RemoveBody(*canister);
                if (Resource* r = canister->GetComponent<Resource>()) {
                    r->canTrigger = false;
                    SceneObject* landing = Object().Child(0);
                    r->TransferOut(landing ? landing->Position() : Object().Position(), this);
                }
            }
            // Counted at launch, not at landing, so the loop stops in time: at level 2 with 40
            // fuel, it sends 16 canisters to reach 200.
            deltaHP += FUEL_PER_CANISTER;
            co_await Wait::Seconds(HAND_OVER_PAUSE);
        }
        // `PlusOil` brings this down as canisters land, so the vehicle sets off with all its fuel
        // in the tank.
        if (deltaHP > 0) co_await Wait::While([this] { return deltaHP > 0; });
        // A piece costs five steps of 2 fuel, so a full tank of 100 pays for ten pieces, or five
        // rocks.
        int minings = 0;

        // From rock to rock while there is fuel.
        while (Fuel() >= 1 && RocksLeft()) {
            SceneObject* rock = NearestRock();
            if (!rock) break;
            Ref<SceneObject> target = rock;
            Log("IRONHARVESTER_1");
            if (NavAgent* a = agent.Get()) {
                a->isStopped = false;
                a->SetDestination(rock->Position());
            }
            // Also turns false when the rock disappears on the way; the check after the wait then
            // goes back to choose another.
            auto far = [this, target] {
                const SceneObject* r = target.Get();
                return r && Vector3::Distance(Object().Position(), r->Position()) > ROCK_REACH;
            };
            if (far()) co_await Wait::While(far);
            rock = target.Get();
            if (!rock) continue;

            Log("IRONHARVESTER_2");
            for (const Ref<ParticleEffect>& fx : {FX_Smoke_L, FX_Smoke_R}) {
                if (ParticleEffect* smoke = fx.Get()) {
                    smoke->Play();
                    smoke->Emit(0);
                }
            }
            // Level 3 gives a share of 0.5 and a pause of 0.45 s.
            const float pause =
                Lerp(STEP_PAUSE_SLOW, STEP_PAUSE_FAST, static_cast<float>(level - 1) * LEVEL_SHARE);
            for (int step = 0; step < STEPS_PER_PIECE; ++step) {
                co_await Wait::Seconds(pause);
                // Fuel is not tested between steps, so a piece once begun is finished: starting
                // with 4 fuel, the tank reads 2, then stays at 0 for the remaining steps.
                if (int* fuel = FuelEntry())
                    *fuel = std::min(std::max(*fuel - FUEL_PER_STEP, 0), Capacity());
                ShowGauge();
            }
            for (const Ref<ParticleEffect>& fx : {FX_Smoke_L, FX_Smoke_R}) {
                if (ParticleEffect* smoke = fx.Get()) smoke->Stop();
            }

            if (++minings >= PIECES_PER_ROCK) {
                if (SceneObject* mined = target.Get()) GetScene().Destroy(mined);
                if (Data_Progress* p = Progress()) {
                    if (int* mined = ListSlot(p->buildingsData, IRON_ORE)) *mined += 1;
                }
                minings = 0;
            }
            co_await Wait::NextFrame();
            MakeLoadPiece();
            // Must follow the creation of the new piece, which gets its place in the stack only
            // here.
            RecalculateResources();
            if (int* load = LoadEntry()) *load += 1;
        }

        // Home, and into the dock.
        Log("5");
        if (NavAgent* a = agent.Get()) {
            a->isStopped = false;
            a->SetDestination(HOME);
        }
        auto away = [this] { return Vector3::Distance(Object().Position(), HOME) > HOME_REACH; };
        if (away()) co_await Wait::While(away);
        // The agent is halted first so that it does not go on steering while the pose is set by
        // hand below.
        if (NavAgent* a = agent.Get()) {
            a->isStopped = true;
            a->SetVelocity(Vector3::Zero());
        }
        // The blend starts from wherever the vehicle stopped; after 0.25 s the factor is 0.5,
        // halfway to the dock pose.
        const Vector3 p0 = Object().LocalPosition();
        const float a0 = Object().LocalEulerAngles().y;
        float t = 0;
        do {
            t += GetScene().GetTime().deltaTime;
            Object().SetLocalPosition(Lerp(p0, DOCK_POSITION, DOCK_RATE * t));
            Object().SetLocalEulerAngles({0, LerpAngle(a0, DOCK_HEADING, DOCK_RATE * t), 0});
            co_await Wait::NextFrame();
        } while (t < DOCK_SECONDS);
        // Frame times rarely add up to exactly half a second, so the final pose is set outright.
        Object().SetLocalPosition(DOCK_POSITION);
        Object().SetLocalEulerAngles({0, DOCK_HEADING, 0});
        // An upgrade finished during a trip takes effect here, so capacity and mining pace stay
        // constant while the vehicle is out.
        level = BuiltLevel();
    }
}

}  // namespace outpost
