#pragma once

// A player for the headless game. It looks at the base the way a person looks at the screen
// (what lies in the piles and storage slots, which sites are open and what their boards ask,
// the factories' hoppers, what the rocket still needs, which workers show a hunger bar) and
// acts only through the touch screen: it presses, drags to walk and lifts the finger to stand
// still and unload, exactly as the avatar's steering and the presence-driven hand-overs expect.
//
// What to do next comes from a short priority list, looked at again every REPLAN_FRAMES
// frames: step on a floor switch whose machine has stood in the wrong state for a while (the
// belt runs while plastic is wanted, the carriage while the rocket wants oil); pick up what
// some receiver still needs (from piles, storage, belts, the wagon and the harvester's load); take
// what is carried to a site that wants it; feed hungry workers; fill a factory hopper whose output
// is wanted; bring the lab what its next research asks; load the rocket; when the backpack is full
// of things nobody wants, empty it at the rocket storage; otherwise wait by a factory that makes
// something wanted. Iron is scarce where it must be mined: the rocket's iron comes first, and sites
// and the lab get only what the ore field, the storage, the harvester's load and the backpack hold
// beyond it. Walks go around structures by following the walkable surface's shortest-path distance
// toward its next bend, and a walk that stops getting anywhere is shaken loose with a short
// random detour and, failing that, given up for a while.
//
// Deterministic: the same scene, the same seed and the same frames give the same touches.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Handle.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace outpost {

class BoxTrigger;
class Building;
class Button_F;
struct Data_Progress;
class Factory;
class Human;
class Resource;
class RocketStorage;
class Scene;
class SceneObject;

class Autopilot {
public:
    // Frames between two looks at the whole base.
    static constexpr int REPLAN_FRAMES = 6;
    // Where the finger goes down, as a share of the screen size, and how far a drag of full
    // deflection reaches (the avatar's own rule: a tenth of the screen width).
    static constexpr float PRESS_X = 0.5f;
    static constexpr float PRESS_Y = 0.5f;
    static constexpr float FULL_DEFLECTION_WIDTH = 0.1f;
    // The avatar's steering turns the drag by this yaw (the camera rig's).
    static constexpr float STEER_YAW = 30;
    // Slower steps near the goal, so the avatar stops where it means to.
    static constexpr float SLOW_DOWN_DISTANCE = 1.5f;
    static constexpr float MIN_DEFLECTION = 0.3f;
    // A walk that covers less than this in STUCK_FRAMES frames is stuck.
    static constexpr float STUCK_MOVE = 0.3f;
    static constexpr int STUCK_FRAMES = 30;
    static constexpr int DETOUR_FRAMES = 18;
    static constexpr int MAX_DETOURS = 4;
    // Standing still this long without the backpack changing gives the receiver up for a while.
    static constexpr double STAND_PATIENCE = 2.5;
    static constexpr double WALK_PATIENCE = 40;
    static constexpr double GIVE_UP_SECONDS = 8;
    // A machine left this long in the state it should not be in gets its switch stepped on.
    static constexpr double SWITCH_PATIENCE = 2;
    // How far beyond a switch's volume the avatar steps to leave it.
    static constexpr float STEP_OFF_DISTANCE = 1.2f;
    // Iron kept back for the rocket beyond its exact need: a site or the lab the avatar stands
    // by takes a few pieces more before the avatar walks off.
    static constexpr int IRON_RESERVE = 12;

    // Steps on the depot's switch whenever it offers a video (blue), before anything else.
    bool watchVideos = false;

    // `input` is the touch screen the scene samples. `frameStep` is the real seconds of each
    // coming frame, used only to time the recorded touches.
    Autopilot(Scene& scene, ScriptedInput& input, uint64_t seed, float frameStep = 1.0f / 60);

    // Looks at the scene and touches the screen for the coming frame. Call once before every
    // frame of the scene.
    void Step();

    // The drag from the press point that walks the avatar along the ground-plane `heading`
    // with `deflection` (0 to 1) of its full speed, on a screen `screenWidth` pixels wide.
    static Vector2 DragFor(Vector3 heading, float deflection, float screenWidth);

    // Keeps every touch from now on as a touch script would give it (null: stop keeping).
    void Record(std::vector<ScriptedInput::Event>* script) { recording_ = script; }

    // Items that left the backpack for a receiver, and items picked up, since construction.
    long long ItemsDelivered() const { return delivered_; }
    long long ItemsPickedUp() const { return pickedUp_; }
    // Videos the depot counted as watched to the end, the items its crates brought and the
    // items taken from its pile, since construction (over every planet played).
    long long VideosWatched() const { return videos_; }
    long long DepotItemsGranted() const { return depotGranted_; }
    long long DepotItemsCollected() const { return depotCollected_; }
    // What it is doing now, for progress lines ("walking to oil_factory", "waiting"...).
    std::string Activity() const;
    // Game time (the scene's clock) of the last progress: a structure level, an item counted
    // by a site, the lab or the rocket toward a need, or a new planet.
    double LastProgressTime() const { return lastProgressTime_; }

private:
    enum class TaskKind {
        None,
        PickUp,
        Site,
        Factory,
        Feed,
        Lab,
        Rocket,
        Dump,
        Wait,
        Switch,
        StepOff,
        Video
    };

    // Where the avatar must be: inside `box` (when set) or within `radius` of `center` in the
    // ground plane. `stand` is the walkable point it heads for.
    struct Goal {
        Vector3 stand;
        Vector3 center;
        float radius = 0;
        Ref<BoxTrigger> box;
        // Walk through `stand` without stopping (an item to touch).
        bool passThrough = false;
    };

    struct Task {
        TaskKind kind = TaskKind::None;
        Ref<Resource> item;
        Ref<Building> site;
        Ref<Factory> factory;
        Ref<Human> worker;
        Ref<RocketStorage> rocket;
        Ref<Button_F> button;
        // Who it is about, for the give-up list and the log. Held weakly: an item destroyed
        // on arrival leaves its slot to the next one, which must not inherit its give-up.
        Ref<HandleTarget> target;
        std::string name;
        Goal goal;
        double since = 0;
    };

    // Since when a switch's machine has been in the wrong state.
    struct SwitchWrong {
        const Button_F* button;
        double since;
    };

    struct GivenUp {
        HandleId target;
        double until;
    };

    // A count for every resource kind the game has; a kind outside them reads as 0. Kept in
    // place: a look at the base works out a few dozen of these.
    struct PerKind {
        static constexpr int MAX_KINDS = 30;
        std::array<int, MAX_KINDS> n{};
        int kinds = 0;
        // Every count from this kind on is 0.
        int used = 0;
        int At(int kind) const { return kind >= 0 && kind < kinds ? n[kind] : 0; }
    };

    // What a look at the base found out about one of its sites, once asked.
    struct SiteLook {
        bool openKnown = false;
        bool open = false;
        bool needKnown = false;
        PerKind need;
    };

    // Per-look picture of the player's side: what is carried and how much room is left.
    struct Carry {
        PerKind carried;
        int total = 0;
        int room = 0;
    };

    void OnNewLoad();
    void Count();
    void CountDepot();
    // The depot's switch while it offers a video (blue), else nullptr.
    BoxTrigger* OfferingSwitch() const;
    void TrackProgress();
    Carry LookAtBackpack() const;
    bool Playable() const;

    void Plan();
    Task Choose(const Carry& carry);
    bool TaskStillWanted(const Carry& carry) const;
    void SetTask(Task task);
    void GiveUp(const char* why);
    bool IsGivenUp(HandleId target) const;

    // Demand per resource kind: what the open receivers still take.
    PerKind Demand(const Carry& carry) const;
    PerKind SiteNeed(const Building& site) const;
    bool SiteOpen(const Building& site) const;
    // The same for Sites()[i], worked out once per look (from when the spare iron is known).
    bool SiteOpenAt(size_t i) const;
    const PerKind& SiteNeedAt(size_t i) const;
    void ForgetSites() const;
    // The open greenhouse site while workers work and no greenhouse stands, else null; looked
    // for once per look at the base.
    Building* FoodFirst() const;
    Building* FindFoodFirst() const;
    PerKind RocketNeed(const RocketStorage& rocket) const;
    PerKind WorkOutRocketNeed(const RocketStorage& rocket) const;
    PerKind FactoryRoom(const Factory& factory) const;
    bool OutputWanted(const Factory& factory, const PerKind& demand, const Carry& carry) const;
    PerKind LabNeed() const;
    SceneObject* LabPlace() const;
    int FoodWanted(const Human& worker) const;
    // The rocket storage while it takes loads (once per look), else null.
    RocketStorage* OpenRocket() const;
    RocketStorage* FindOpenRocket() const;
    // Whether the machine of `button` should run now; nullopt when it does not matter (not
    // built, or a switch without a machine).
    std::optional<bool> SwitchWanted(const Button_F& button, const PerKind& demand,
                                     const Carry& carry) const;
    Task SwitchTask(const PerKind& demand, const Carry& carry);
    Task StepOffTask(Button_F& button) const;
    // Iron that sites and the lab may have: what can still be had on this planet less what
    // the rocket still needs.
    int IronSpare(const Carry& carry) const;
    // `heading`, or a way along the edge of a switch it would otherwise step on.
    Vector3 AroundSwitches(Vector3 at, Vector3 heading) const;
    // Every construction site of the level, open or not, as found at the start of this look.
    const std::vector<Building*>& Sites() const { return sites_; }
    void FindSites();
    // The items that can be picked up now, of the kinds marked in `wanted` (indexed by kind).
    void PickableItems(const std::array<bool, PerKind::MAX_KINDS>& wanted,
                       std::vector<Resource*>& out) const;

    // The box's world bounds, as TriggerVolume::WorldBounds gives them; kept while its
    // object's transform and its box stay the same, as the sites' and switches' do.
    void BoundsOf(const BoxTrigger& box, Vector3& lo, Vector3& hi) const;

    // Goals.
    bool Walkable(Vector3 p) const;
    Goal DiscGoal(Vector3 center, float radius) const;
    Goal BoxGoal(BoxTrigger& box) const;
    bool Inside(const Goal& goal, bool keeping) const;

    // Touches.
    void Walk();
    void Steer(Vector3 direction, float deflection);
    void Lift();
    void Aim();
    void Press(Vector2 at);
    void MoveTo(Vector2 at);
    void Keep(ScriptedInput::Phase phase, Vector2 at);

    Vector3 AvatarPosition() const;
    double Now() const;

    Scene& scene_;
    ScriptedInput& input_;
    Random random_;
    float frameStep_;
    std::vector<ScriptedInput::Event>* recording_ = nullptr;

    uint64_t loadCount_ = 0;
    long long frame_ = 0;
    // The progress record and the game's number of resource kinds, as of this frame.
    Data_Progress* progress_ = nullptr;
    int kinds_ = 0;
    Task task_;
    std::vector<GivenUp> givenUp_;
    std::string lastGiveUp_;
    // Items found by the last full look over the scene, outside the piles and storage.
    std::vector<Ref<Resource>> looseItems_;
    std::vector<Ref<Button_F>> switches_;
    std::vector<SwitchWrong> switchWrong_;
    int ironSpare_ = 0;
    long long lastFullScan_ = 0;
    std::vector<Building*> sites_;
    mutable std::vector<SiteLook> siteLooks_;
    // The rocket storage's need as worked out in this look (for `rocketLook_`).
    mutable const RocketStorage* rocketLook_ = nullptr;
    mutable PerKind rocketNeed_;
    mutable RocketStorage* openRocket_ = nullptr;
    mutable bool openRocketKnown_ = false;
    mutable std::unordered_set<const Resource*> pickSeen_;
    mutable std::vector<const Resource*> pickFirst_;
    std::vector<Resource*> pickItems_;
    mutable Building* foodFirst_ = nullptr;
    mutable bool foodFirstKnown_ = false;
    struct KeptBounds {
        HandleId box;
        uint64_t version = 0;
        Vector3 center, size;
        Vector3 lo, hi;
        uint64_t lastUse = 0;
    };
    mutable std::array<KeptBounds, 32> bounds_{};
    mutable uint64_t boundsUses_ = 0;

    // Touch state as this player left it.
    bool pressed_ = false;
    Vector2 pressAt_;
    Vector2 fingerAt_;

    // Walking.
    Vector3 heading_;
    bool straight_ = true;
    HandleId aimedTarget_;
    Vector3 stuckFrom_;
    int stuckFrame_ = 0;
    int detours_ = 0;
    int detourLeft_ = 0;
    Vector3 detourHeading_;
    bool standing_ = false;
    double standSince_ = 0;
    int standCarried_ = 0;

    // Counting.
    int lastCarried_ = 0;
    long long delivered_ = 0;
    long long pickedUp_ = 0;
    long long videos_ = 0;
    long long depotGranted_ = 0;
    long long depotCollected_ = 0;
    // The depot's entries as last seen, and the planet they belong to.
    int lastVideos_ = 0;
    int lastPile_ = 0;
    int depotPlanet_ = -1;
    int lastPlanet_ = -1;
    long long lastProgressScore_ = -1;
    double lastProgressTime_ = 0;
};

}  // namespace outpost
