#include "sim/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <unordered_set>

#include "ads/AdManager.h"
#include "ads/RV_Resources.h"
#include "construction/Building.h"
#include "construction/UpgradePanel.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/Lab.h"
#include "level/RocketStorage.h"
#include "logistics/Backpack.h"
#include "logistics/Button_F.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "logistics/Factory.h"
#include "logistics/IronHarvester.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"
#include "workforce/HP_Bar.h"
#include "workforce/Human.h"

namespace outpost {

namespace {

constexpr int FOOD = static_cast<int>(ResourceType::food);
constexpr int IRON = static_cast<int>(ResourceType::iron);
// Half the avatar's width, kept clear of a switch it steps off.
constexpr float AVATAR_HALF_WIDTH = 0.5f;
// Walks elsewhere keep this far off a switch's volume, looking this far ahead.
constexpr float SWITCH_CLEARANCE = 0.2f;
constexpr float SWITCH_LOOK_AHEAD = 0.8f;
// Every ore rock gives this many iron pieces.
constexpr int PIECES_PER_ROCK = 2;
constexpr int ROCKET_STORAGE = static_cast<int>(BuildingType::rocket_storeage);
constexpr int LAB = static_cast<int>(BuildingType::lab);
constexpr int DEPOT = static_cast<int>(BuildingType::rv_resources);

// The receivers hand over from within these distances of their reference points; the avatar
// aims well inside them so braking never carries it out.
constexpr float ROCKET_REACH = RocketStorage::HAND_OVER_DISTANCE;
constexpr float FACTORY_REACH = Factory::UNLOAD_DISTANCE;
constexpr float FEED_REACH = Human::FEED_DISTANCE;
constexpr float LAB_REACH = 3.5f;
constexpr float WAIT_REACH = 1.2f;
// Share of a reach the avatar heads for, and the share within which it counts as arrived.
constexpr float STAND_SHARE = 0.55f;
constexpr float ENTER_SHARE = 0.75f;
// Margin kept inside a site's volume when choosing where to stand, and when counting as in.
constexpr float BOX_STAND_MARGIN = 0.35f;
constexpr float BOX_ENTER_MARGIN = 0.15f;
// A surface point this close to a probe counts as the probe being walkable.
constexpr float WALKABLE_SLACK = 0.05f;
// Close enough to an item to lift the finger: belts and carriages give items only then.
constexpr float ITEM_LIFT_DISTANCE = 0.55f;
// The current target keeps its place against a new one this much nearer.
constexpr float KEEP_TARGET_BONUS = 2.0f;
// Probe step of the way-finding and its number of directions.
constexpr float PROBE_STEP = 1.25f;
constexpr int PROBE_DIRECTIONS = 16;
// Feeding picks the hungriest worker: one unit of health weighs as much as this walk.
constexpr float HUNGER_WEIGHT = 30;
// The depot's pile counts as this much nearer than it is, for a player watching videos.
constexpr float DEPOT_PILE_BONUS = 15;
// Full item scans (things lying outside the piles and storage) happen this often.
constexpr int FULL_SCAN_FRAMES = 120;

template <typename T>
T* Live(const Ref<T>& ref) {
    T* p = ref.Get();
    return p && !p->IsDestroyed() ? p : nullptr;
}

const std::vector<int>* DeliveredTo(const Data_Progress* p, int kind) {
    if (!p || kind < 0 || kind >= static_cast<int>(p->buildingResources.size())) return nullptr;
    return &p->buildingResources[kind].resources;
}

// The backpack's capacity, as the item pick-up counts it.
int Capacity(const Data_Progress& progress) {
    const GameSettings* gs = GameSettings::instance.Get();
    if (!gs) return 0;
    if (gs->data.custom_backpack_size >= 1) return gs->data.custom_backpack_size * 5;
    if (gs->backpackSize.empty()) return 0;
    const int level =
        std::clamp(progress.backpack, 0, static_cast<int>(gs->backpackSize.size()) - 1);
    return gs->backpackSize[level];
}

bool CameraBusy() {
    CameraController* cam = CameraController::instance.Get();
    return cam && cam->busy;
}

float Flat(Vector3 a, Vector3 b) {
    return Vector3::GroundDistance(a, b);
}

Vector3 OnGround(Vector3 p) {
    return {p.x, 0, p.z};
}

// The counting below runs over every kind the game has room for (thirty), a few dozen times
// per look, while the lists hold values for a few of them: each loop stops where a list ends,
// and the kinds beyond it are taken as 0, as ListEntry gives them.
int ListKinds(const std::vector<int>& list, int kinds) {
    return std::clamp(static_cast<int>(list.size()), 0, std::max(kinds, 0));
}

// The kinds of the game come first in every list, and the rest of the slots hold 0: those are
// told at one glance.
constexpr int KINDS_IN_PLAY = 4;
constexpr int ZEROS[64] = {};

// Whether the `n` entries from `p` are all 0.
bool AllZero(const int* p, int n) {
    return n <= static_cast<int>(std::size(ZEROS)) &&
           std::memcmp(p, ZEROS, static_cast<size_t>(n) * sizeof(int)) == 0;
}

// How many of the first `kinds` entries of `list` are worth looking at: every later one is 0.
int InUse(const std::vector<int>& list, int kinds) {
    const int n = ListKinds(list, kinds);
    if (n <= KINDS_IN_PLAY) return n;
    return AllZero(list.data() + KINDS_IN_PLAY, n - KINDS_IN_PLAY) ? KINDS_IN_PLAY : n;
}

template <typename PerKind>
PerKind NoneOfEach(int kinds) {
    static_assert(PerKind::MAX_KINDS >= Data_Progress::RESOURCE_SLOTS,
                  "a row of counts holds every kind a record can have");
    PerKind c;
    c.kinds = std::clamp(kinds, 0, PerKind::MAX_KINDS);
    return c;
}

template <typename PerKind>
void AddList(PerKind& to, const std::vector<int>& list, int times = 1) {
    const int n = InUse(list, to.kinds);
    for (int k = 0; k < n; ++k)
        to.n[k] += times * list[k];
    to.used = std::max(to.used, n);
}

template <typename PerKind>
void SubtractList(PerKind& to, const std::vector<int>& list) {
    const int n = InUse(list, to.kinds);
    for (int k = 0; k < n; ++k)
        to.n[k] -= list[k];
    to.used = std::max(to.used, n);
}

// The sum of the first `kinds` entries.
long long SumOf(const std::vector<int>& list, int kinds) {
    long long sum = 0;
    const int n = InUse(list, kinds);
    for (int k = 0; k < n; ++k)
        sum += list[k];
    return sum;
}

// The sum of the first `kinds` entries, each counted only up to `cap`'s (at least 0).
long long CappedSum(const std::vector<int>& list, const std::vector<int>& cap, int kinds) {
    long long sum = 0;
    const int n = InUse(list, kinds);
    const int both = std::min(n, ListKinds(cap, kinds));
    for (int k = 0; k < both; ++k)
        sum += std::min(list[k], std::max(cap[k], 0));
    // Without a cap the entry counts only when it is negative.
    for (int k = both; k < n; ++k)
        sum += std::min(list[k], 0);
    return sum;
}

template <typename PerKind>
bool AnyOverlap(const PerKind& carried, const PerKind& need) {
    const int n = std::min(carried.used, need.used);
    for (int k = 0; k < n; ++k) {
        if (carried.n[k] > 0 && need.n[k] > 0) return true;
    }
    return false;
}

TriggerVolume* ItemVolume(const Resource& item) {
    TriggerVolume* v = item.Object().GetComponent<TriggerVolume>();
    return v && v->IsActiveAndEnabled() ? v : nullptr;
}

bool Pickable(const Resource& item) {
    return !item.IsDestroyed() && item.canTrigger && !item.collected &&
           item.Object().ActiveInHierarchy() && ItemVolume(item);
}

const char* KindName(int kind) {
    switch (kind) {
        case 0:
            return "oil";
        case 1:
            return "plastic";
        case 2:
            return "food";
        case 3:
            return "iron";
        default:
            return "item";
    }
}

}  // namespace

Autopilot::Autopilot(Scene& scene, ScriptedInput& input, uint64_t seed, float frameStep)
    : scene_(scene), input_(input), random_(seed), frameStep_(frameStep) {
    pressAt_ = {input.ScreenWidth() * PRESS_X, input.ScreenHeight() * PRESS_Y};
    fingerAt_ = pressAt_;
}

double Autopilot::Now() const {
    return scene_.GetTime().time;
}

Vector3 Autopilot::AvatarPosition() const {
    PlayerController* player = PlayerController::instance.Get();
    return player ? player->Object().Position() : Vector3{};
}

std::string Autopilot::Activity() const {
    switch (task_.kind) {
        case TaskKind::None:
            return lastGiveUp_.empty() ? "idle" : "idle, after giving up " + lastGiveUp_;
        case TaskKind::Wait:
            return "waiting at " + task_.name;
        case TaskKind::PickUp:
            return "picking up " + task_.name;
        case TaskKind::Switch:
            return "stepping on " + task_.name;
        case TaskKind::StepOff:
            return "stepping off " + task_.name;
        case TaskKind::Video:
            return (standing_ ? "standing on " : "walking to ") + task_.name;
        default:
            return (standing_ ? "unloading at " : "walking to ") + task_.name;
    }
}

// ---- the frame ----

void Autopilot::Step() {
    ++frame_;
    // Asked for by every count of the frame; the record and the tuning stay while it looks.
    progress_ = Progress();
    kinds_ = ResourceTypeCount();
    if (scene_.LoadCount() != loadCount_) OnNewLoad();
    CountDepot();
    if (GameManager* gm = GameManager::instance.Get(); gm && gm->gameEnded) {
        // The launch is under way: the planet is as good as done.
        lastProgressTime_ = Now();
    }
    if (!Playable()) {
        // The opening walk, a camera visit, the launch: nothing to steer; the finger rests.
        if (Data_Progress* p = progress_)
            lastCarried_ = static_cast<int>(SumOf(p->resources, kinds_));
        Lift();
        return;
    }
    Count();
    if (frame_ % REPLAN_FRAMES == 0 || task_.kind == TaskKind::None) Plan();
    Walk();
}

void Autopilot::OnNewLoad() {
    loadCount_ = scene_.LoadCount();
    task_ = Task{};
    givenUp_.clear();
    standing_ = false;
    detours_ = detourLeft_ = 0;
    // The finger is wherever it was: the new scene's controller reads the same screen.
    if (Data_Progress* p = progress_) {
        if (p->level != lastPlanet_) {
            lastPlanet_ = p->level;
            lastProgressScore_ = -1;
            lastProgressTime_ = Now();
        }
    }
}

bool Autopilot::Playable() const {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->gameStarted || gm->gameEnded) return false;
    if (!PlayerController::instance || !Backpack::instance || !progress_) return false;
    if (CameraBusy()) return false;
    // A video plays: the player watches it.
    if (AdManager* ads = AdManager::instance.Get(); ads && ads->adShowingRightNow) return false;
    UIManager* ui = UIManager::instance.Get();
    if (ui && ui->settingsOpened) return false;
    DataManager* dm = DataManager::instance.Get();
    return dm->internet.hasInternetConnection;
}

void Autopilot::Count() {
    const Data_Progress* p = progress_;
    const int total = static_cast<int>(SumOf(p->resources, kinds_));
    // Items leave the backpack only through hand-overs, and enter it only by pick-ups.
    if (total < lastCarried_) delivered_ += lastCarried_ - total;
    if (total > lastCarried_) pickedUp_ += total - lastCarried_;
    lastCarried_ = total;
}

void Autopilot::CountDepot() {
    const Data_Progress* p = progress_;
    if (!p) return;
    const int videos = ListEntry(p->buildingsData2, DEPOT);
    int pile = 0;
    if (DEPOT < static_cast<int>(p->buildingResources.size())) {
        const std::vector<int>& items = p->buildingResources[DEPOT].resources;
        const int n = InUse(items, kinds_);
        for (int k = 0; k < n; ++k)
            pile += std::max(items[k], 0);
    }
    if (p->level != depotPlanet_) {
        // A new planet starts the depot's entries afresh.
        depotPlanet_ = p->level;
        lastVideos_ = videos;
        lastPile_ = pile;
        return;
    }
    if (videos > lastVideos_) videos_ += videos - lastVideos_;
    // The pile grows only by crates (banked when they are sent) and shrinks only by pick-ups.
    if (pile > lastPile_) depotGranted_ += pile - lastPile_;
    if (pile < lastPile_) depotCollected_ += lastPile_ - pile;
    lastVideos_ = videos;
    lastPile_ = pile;
}

BoxTrigger* Autopilot::OfferingSwitch() const {
    RV_Resources* depot = RV_Resources::instance.Get();
    if (!depot || !depot->Object().ActiveInHierarchy()) return nullptr;
    // What the player sees: the switch has turned blue.
    if (!depot->buttonMaterial || !(depot->buttonMaterial->color == RV_Resources::SWITCH_OFFERING))
        return nullptr;
    SceneObject* button = Live(depot->ButtonTransform);
    if (!button || !button->ActiveInHierarchy()) return nullptr;
    BoxTrigger* box = button->GetComponent<BoxTrigger>();
    return box && box->IsActiveAndEnabled() ? box : nullptr;
}

void Autopilot::TrackProgress() {
    const Data_Progress* p = progress_;
    GameManager* gm = GameManager::instance.Get();
    if (!p || !gm) return;
    // Levels weigh more than any delivered count, planets more than any level: a level-up
    // that empties a site's delivered list still counts as a step forward.
    const int kinds = kinds_;
    long long score = static_cast<long long>(p->level) * 1000000000LL;
    score += std::accumulate(p->buildings.begin(), p->buildings.end(), 0LL) * 100000LL;
    for (Building* site : Sites()) {
        const std::vector<int>* delivered = DeliveredTo(p, static_cast<int>(site->buildingType));
        if (!delivered) continue;
        score += CappedSum(*delivered, site->NEED_RESOURCES, kinds);
    }
    if (RocketStorage* rocket = OpenRocket()) {
        if (const std::vector<int>* delivered = DeliveredTo(p, ROCKET_STORAGE))
            score += CappedSum(*delivered, rocket->NEED_RESOURCES, kinds);
    }
    if (const std::vector<int>* delivered = DeliveredTo(p, LAB)) score += SumOf(*delivered, kinds);
    if (score > lastProgressScore_) {
        if (lastProgressScore_ >= 0) lastProgressTime_ = Now();
        lastProgressScore_ = score;
    }
}

Autopilot::Carry Autopilot::LookAtBackpack() const {
    Carry c;
    const Data_Progress* p = progress_;
    const Backpack* backpack = Backpack::instance.Get();
    c.carried = NoneOfEach<PerKind>(kinds_);
    if (!p || !backpack) return c;
    const int n = InUse(p->resources, c.carried.kinds);
    for (int k = 0; k < n; ++k) {
        c.carried.n[k] = std::max(p->resources[k], 0);
        c.total += c.carried.n[k];
    }
    c.carried.used = n;
    c.room = Capacity(*p) - backpack->RESOURCE_COUNT;
    return c;
}

// ---- what the base asks for ----

void Autopilot::FindSites() {
    std::vector<Building*>& sites = sites_;
    sites.clear();
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    // A building listed twice is one site, where it came first.
    auto add = [&](Building* b) {
        if (b && !b->IsDestroyed() && std::find(sites.begin(), sites.end(), b) == sites.end())
            sites.push_back(b);
    };
    for (const Ref<SceneObject>& o : gm->ALL_BUILDINGS) {
        if (SceneObject* obj = Live(o)) add(obj->GetComponent<Building>());
    }
    for (const Ref<Building>& b : gm->UPGRADABLE_OBJECTS)
        add(Live(b));
    ForgetSites();
}

void Autopilot::ForgetSites() const {
    siteLooks_.resize(sites_.size());
    for (SiteLook& look : siteLooks_)
        look.openKnown = look.needKnown = false;
}

// Nothing in the scene changes while the avatar thinks: a look asks about each site once.
bool Autopilot::SiteOpenAt(size_t i) const {
    if (siteLooks_.size() != sites_.size()) ForgetSites();
    SiteLook& look = siteLooks_[i];
    if (!look.openKnown) {
        look.open = SiteOpen(*sites_[i]);
        look.openKnown = true;
    }
    return look.open;
}

const Autopilot::PerKind& Autopilot::SiteNeedAt(size_t i) const {
    if (siteLooks_.size() != sites_.size()) ForgetSites();
    SiteLook& look = siteLooks_[i];
    if (!look.needKnown) {
        look.need = SiteNeed(*sites_[i]);
        look.needKnown = true;
    }
    return look.need;
}

bool Autopilot::SiteOpen(const Building& site) const {
    if (!site.Object().ActiveInHierarchy() || !site.Enabled() || site.NEED_RESOURCES.empty())
        return false;
    const BoxTrigger* box = site.Object().GetComponent<BoxTrigger>();
    if (!box || !box->IsActiveAndEnabled()) return false;
    if (site.Upgradable()) {
        const UpgradePanel* panel = site.UpgradePanel.Get();
        return site.Level() <= 0 || (panel && panel->opened);
    }
    return !site.AllUpToDate();
}

Building* Autopilot::FoodFirst() const {
    if (!foodFirstKnown_) {
        foodFirst_ = FindFoodFirst();
        foodFirstKnown_ = true;
    }
    return foodFirst_;
}

Building* Autopilot::FindFoodFirst() const {
    GameManager* gm = GameManager::instance.Get();
    const Data_Progress* p = progress_;
    if (!gm || !p || ListEntry(p->buildings, static_cast<int>(BuildingType::greenhouse)) > 0)
        return nullptr;
    const bool working = std::any_of(gm->HumanList.begin(), gm->HumanList.end(),
                                     [](const Ref<Human>& h) { return Live(h) != nullptr; });
    if (!working) return nullptr;
    for (size_t i = 0; i < Sites().size(); ++i) {
        Building* site = Sites()[i];
        if (site->buildingType != BuildingType::greenhouse || !SiteOpenAt(i)) continue;
        // Only while every kind it asks for is made somewhere: otherwise the factory that
        // would make it has to be built first, like everything else.
        const PerKind& need = SiteNeedAt(i);
        for (int k = 0; k < need.kinds; ++k) {
            if (need.n[k] <= 0) continue;
            const bool made =
                std::any_of(gm->Factories.begin(), gm->Factories.end(), [k](const Ref<Factory>& f) {
                    const Factory* factory = Live(f);
                    return factory && factory->Level() > 0 &&
                           static_cast<int>(factory->resourceType) == k;
                });
            if (!made) return nullptr;
        }
        return site;
    }
    return nullptr;
}

Autopilot::PerKind Autopilot::SiteNeed(const Building& site) const {
    PerKind need = NoneOfEach<PerKind>(kinds_);
    const std::vector<int>* delivered = DeliveredTo(progress_, static_cast<int>(site.buildingType));
    if (!delivered) return need;
    AddList(need, site.NEED_RESOURCES);
    SubtractList(need, *delivered);
    SubtractList(need, site.resourcesDelta);
    if (IRON < need.kinds) need.n[IRON] = std::min(need.n[IRON], std::max(ironSpare_, 0));
    return need;
}

RocketStorage* Autopilot::OpenRocket() const {
    if (!openRocketKnown_) {
        openRocket_ = FindOpenRocket();
        openRocketKnown_ = true;
    }
    return openRocket_;
}

RocketStorage* Autopilot::FindOpenRocket() const {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || static_cast<int>(gm->ALL_BUILDINGS.size()) <= ROCKET_STORAGE) return nullptr;
    SceneObject* o = Live(gm->ALL_BUILDINGS[ROCKET_STORAGE]);
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    RocketStorage* rocket = o->GetComponent<RocketStorage>();
    return rocket && rocket->IsActiveAndEnabled() ? rocket : nullptr;
}

Autopilot::PerKind Autopilot::RocketNeed(const RocketStorage& rocket) const {
    // Asked for by several choices of a look, about the one rocket storage.
    if (rocketLook_ == &rocket) return rocketNeed_;
    rocketNeed_ = WorkOutRocketNeed(rocket);
    rocketLook_ = &rocket;
    return rocketNeed_;
}

Autopilot::PerKind Autopilot::WorkOutRocketNeed(const RocketStorage& rocket) const {
    PerKind need = NoneOfEach<PerKind>(kinds_);
    const std::vector<int>* delivered = DeliveredTo(progress_, ROCKET_STORAGE);
    if (!delivered) return need;
    AddList(need, rocket.NEED_RESOURCES);
    SubtractList(need, *delivered);
    SubtractList(need, rocket.resourcesDelta);
    return need;
}

Autopilot::PerKind Autopilot::FactoryRoom(const Factory& factory) const {
    PerKind room = NoneOfEach<PerKind>(kinds_);
    const std::vector<int>* units = factory.HopperUnits();
    if (!units) return room;
    AddList(room, factory.NEED_RESOURCES, factory.factory_produses_items_per_resource);
    SubtractList(room, *units);
    SubtractList(room, factory.resourcesDelta);
    return room;
}

bool Autopilot::OutputWanted(const Factory& factory, const PerKind& demand,
                             const Carry& carry) const {
    const int out = static_cast<int>(factory.resourceType);
    int stock = carry.carried.At(out);
    GameManager* gm = GameManager::instance.Get();
    if (gm) {
        for (const Ref<Factory>& f : gm->Factories) {
            const Factory* other = Live(f);
            if (other && static_cast<int>(other->resourceType) == out)
                stock += static_cast<int>(other->Storage.size());
        }
    }
    return demand.At(out) > stock;
}

SceneObject* Autopilot::LabPlace() const {
    GameManager* gm = GameManager::instance.Get();
    SceneObject* lab = gm ? Live(gm->Lab) : nullptr;
    if (!lab || !lab->ActiveInHierarchy()) return nullptr;
    const Lab* component = lab->GetComponent<Lab>();
    if (!component || !component->IsActiveAndEnabled()) return nullptr;
    return lab->Child(1) ? lab->Child(1) : lab;
}

Autopilot::PerKind Autopilot::LabNeed() const {
    PerKind need = NoneOfEach<PerKind>(kinds_);
    GameManager* gm = GameManager::instance.Get();
    const Data_Progress* p = progress_;
    if (!gm || !p || !LabPlace()) return need;
    // The lab's own open check: the next research exists and belongs to this planet or one
    // before it.
    const int c = ListEntry(p->buildings, LAB);
    if (c < 0 || c >= static_cast<int>(gm->labLevels.size()) || p->level < gm->labLevels[c])
        return need;
    AddList(need, PriceManager::GetNeedLabResources(c));
    if (const std::vector<int>* delivered = DeliveredTo(progress_, LAB))
        SubtractList(need, *delivered);
    if (IRON < need.kinds) need.n[IRON] = std::min(need.n[IRON], std::max(ironSpare_, 0));
    return need;
}

int Autopilot::FoodWanted(const Human& worker) const {
    const HP_Bar* bar = worker.hp_Bar.Get();
    const GameSettings* gs = GameSettings::instance.Get();
    // A worker a courier has chosen is left to the courier.
    if (!bar || !gs || !bar->canFeed || worker.busyByBot || !worker.Object().ActiveInHierarchy())
        return 0;
    const float missing = gs->hp_max_val_human - bar->Value() - bar->delta_hp;
    if (missing <= 0) return 0;
    const float portion = std::max(gs->food_healing_hp_human, 0.01f);
    return static_cast<int>(std::ceil(missing / portion));
}

Autopilot::PerKind Autopilot::Demand(const Carry& carry) const {
    PerKind demand = NoneOfEach<PerKind>(kinds_);
    const int kinds = demand.kinds;
    auto add = [&](const PerKind& need) {
        const int n = std::min(kinds, need.used);
        for (int k = 0; k < n; ++k)
            demand.n[k] += std::max(need.n[k], 0);
        demand.used = std::max(demand.used, n);
    };
    // While workers wait for a greenhouse, building it is all that is wanted.
    const Building* focus = FoodFirst();
    for (size_t i = 0; i < Sites().size(); ++i) {
        if (SiteOpenAt(i) && (!focus || Sites()[i] == focus)) add(SiteNeedAt(i));
    }
    if (!focus) {
        if (RocketStorage* rocket = OpenRocket()) add(RocketNeed(*rocket));
        add(LabNeed());
    }
    if (GameManager* gm = GameManager::instance.Get()) {
        for (const Ref<Human>& h : gm->HumanList) {
            const Human* worker = Live(h);
            if (!worker || FOOD >= kinds) continue;
            demand.n[FOOD] += FoodWanted(*worker);
            demand.used = std::max(demand.used, FOOD + 1);
        }
        // Inputs count only for factories whose output somebody waits for.
        const PerKind base = demand;
        for (const Ref<Factory>& f : gm->Factories) {
            const Factory* factory = Live(f);
            if (!factory || factory->resourceType == ResourceType::oil || factory->finished ||
                !factory->Object().ActiveInHierarchy() || !OutputWanted(*factory, base, carry))
                continue;
            const int p = std::max(factory->factory_produses_items_per_resource, 1);
            // A kind the hopper has no room for adds (0 + p - 1) / p, nothing.
            const PerKind room = FactoryRoom(*factory);
            for (int k = 0; k < room.used; ++k)
                demand.n[k] += std::max((room.n[k] + p - 1) / p, 0);
            demand.used = std::max(demand.used, room.used);
        }
    }
    return demand;
}

void Autopilot::PickableItems(const std::array<bool, PerKind::MAX_KINDS>& wanted,
                              std::vector<Resource*>& out) const {
    out.clear();
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    auto take = [&wanted](const Resource* r) {
        const int kind = static_cast<int>(r->resourceType);
        return kind >= 0 && kind < PerKind::MAX_KINDS && wanted[kind] && Pickable(*r);
    };
    // The places a person looks first: the start pile and the storage slots.
    if (SceneObject* pile = Live(gm->StartResources)) {
        for (SceneObject* child : pile->Children()) {
            Resource* r = child->GetComponent<Resource>();
            if (r && take(r)) out.push_back(r);
        }
    }
    for (const Ref<Factory>& f : gm->Factories) {
        if (const Factory* factory = Live(f)) {
            for (const Ref<SceneObject>& o : factory->Storage) {
                SceneObject* item = Live(o);
                Resource* r = item ? item->GetComponent<Resource>() : nullptr;
                if (r && take(r)) out.push_back(r);
            }
        }
    }
    // The full scan below finds most of these again: they are looked up in a sorted copy.
    std::vector<const Resource*>& first = pickFirst_;
    first.assign(out.begin(), out.end());
    std::sort(first.begin(), first.end());
    if (std::adjacent_find(first.begin(), first.end()) != first.end()) {
        // An item both in the pile and a storage slot counts once, where it came first.
        std::unordered_set<const Resource*>& seen = pickSeen_;
        seen.clear();
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&seen](const Resource* r) { return !seen.insert(r).second; }),
                  out.end());
        first.erase(std::unique(first.begin(), first.end()), first.end());
    }
    // Everything else that lies about (depot crates, plants, belts), from the last full scan,
    // which holds every item once.
    for (const Ref<Resource>& ref : looseItems_) {
        Resource* r = Live(ref);
        if (r && take(r) && !std::binary_search(first.begin(), first.end(), r)) out.push_back(r);
    }
}

// ---- choosing ----

void Autopilot::Plan() {
    // Nothing in the scene changes while the avatar thinks: one list of sites serves the
    // whole look.
    FindSites();
    rocketLook_ = nullptr;
    openRocketKnown_ = false;
    foodFirstKnown_ = false;
    TrackProgress();
    if (frame_ - lastFullScan_ >= FULL_SCAN_FRAMES || lastFullScan_ == 0) {
        lastFullScan_ = frame_;
        looseItems_.clear();
        switches_.clear();
        // One walk over the scene finds both, each list in the scene's order.
        scene_.ForEachObject([this](SceneObject& o) {
            for (const auto& c : o.Components()) {
                if (c->IsDestroyed()) continue;
                if (Resource* r = detail::ComponentCast<Resource>(c.get())) {
                    if (Pickable(*r)) looseItems_.emplace_back(r);
                } else if (Button_F* b = detail::ComponentCast<Button_F>(c.get())) {
                    switches_.emplace_back(b);
                }
            }
        });
    }
    const double now = Now();
    givenUp_.erase(std::remove_if(givenUp_.begin(), givenUp_.end(),
                                  [now](const GivenUp& g) {
                                      return g.until <= now ||
                                             !HandleTable::Global().Resolve(g.target);
                                  }),
                   givenUp_.end());

    const Carry carry = LookAtBackpack();
    ironSpare_ = IronSpare(carry);
    // A site's need counts the spare iron: what the look knows of its sites starts here.
    ForgetSites();
    // The greenhouse's need counts the spare iron.
    foodFirstKnown_ = false;
    // On a switch: step off it again, which is what toggles the machine.
    if (standing_ && task_.kind == TaskKind::Switch) {
        if (Button_F* button = Live(task_.button)) {
            SetTask(StepOffTask(*button));
            return;
        }
    }
    if (task_.kind == TaskKind::StepOff) {
        // Until clear of the plate, or the walk there fails.
        if (!standing_ && now - task_.since <= WALK_PATIENCE) return;
        task_ = Task{};
        standing_ = false;
    }
    const bool sticky = task_.kind != TaskKind::None && task_.kind != TaskKind::PickUp &&
                        task_.kind != TaskKind::Wait;
    if (standing_ && sticky) {
        if (TaskStillWanted(carry)) {
            if (carry.total != standCarried_) {
                standCarried_ = carry.total;
                standSince_ = now;
            } else if (now - standSince_ > STAND_PATIENCE) {
                GiveUp("nothing moves");
                return;
            }
            return;
        }
        task_ = Task{};
        standing_ = false;
    } else if (!standing_ && task_.kind != TaskKind::None && task_.kind != TaskKind::Wait &&
               now - task_.since > WALK_PATIENCE) {
        GiveUp("too long a walk");
        return;
    }
    SetTask(Choose(carry));
}

bool Autopilot::TaskStillWanted(const Carry& carry) const {
    switch (task_.kind) {
        case TaskKind::Site: {
            const Building* site = Live(task_.site);
            return site && SiteOpen(*site) && AnyOverlap(carry.carried, SiteNeed(*site));
        }
        case TaskKind::Factory: {
            const Factory* factory = Live(task_.factory);
            return factory && factory->Object().ActiveInHierarchy() &&
                   AnyOverlap(carry.carried, FactoryRoom(*factory));
        }
        case TaskKind::Feed: {
            const Human* worker = Live(task_.worker);
            return worker && FoodWanted(*worker) > 0 && carry.carried.At(FOOD) > 0;
        }
        case TaskKind::Lab:
            return AnyOverlap(carry.carried, LabNeed());
        case TaskKind::Rocket:
        case TaskKind::Dump:
            return OpenRocket() && carry.total > 0;
        case TaskKind::StepOff:
            return true;
        case TaskKind::Video:
            return OfferingSwitch() != nullptr;
        default:
            return false;
    }
}

Autopilot::Task Autopilot::Choose(const Carry& carry) {
    const Vector3 at = AvatarPosition();
    const PerKind demand = Demand(carry);
    // Nearest first; the current target is favoured a little so two near-equal choices do not
    // take turns.
    auto score = [&](HandleId target, Vector3 where) {
        float d = Flat(at, where);
        if (target == task_.target.Id()) d -= KEEP_TARGET_BONUS;
        return d;
    };
    Task best;
    float bestScore = std::numeric_limits<float>::max();
    auto consider = [&](Task t, Vector3 where, float bonus = 0) {
        if (IsGivenUp(t.target.Id())) return;
        const float s = score(t.target.Id(), where) - bonus;
        if (s < bestScore) {
            bestScore = s;
            best = std::move(t);
        }
    };

    // 0. A video on offer: step on the depot's switch.
    if (watchVideos) {
        if (BoxTrigger* box = OfferingSwitch()) {
            Task t;
            t.kind = TaskKind::Video;
            t.target = box;
            t.name = "the depot's switch";
            Vector3 lo, hi;
            BoundsOf(*box, lo, hi);
            consider(std::move(t), (lo + hi) * 0.5f);
            if (best.kind != TaskKind::None) return best;
        }
    }

    // 0b. A machine that has stood in the wrong state for a while.
    if (Task t = SwitchTask(demand, carry); t.kind != TaskKind::None) return t;

    // 1. Pick up what a receiver still needs, while there is room.
    {
        const Data_Progress* p = progress_;
        const int tomatoes = p ? ListEntry(p->resources, FOOD) : 0;
        auto wanted = [&](int kind) {
            const bool food = kind == FOOD;
            const bool room =
                carry.room > 0 || (food && tomatoes % Backpack::TOMATOES_PER_BOX != 0);
            return room && carry.carried.At(kind) < demand.At(kind);
        };
        // Only the kinds still wanted are looked for; with none, the items need no look.
        std::array<bool, PerKind::MAX_KINDS> kinds{};
        bool any = false;
        for (int k = 0; k < PerKind::MAX_KINDS; ++k) {
            kinds[k] = wanted(k);
            any = any || kinds[k];
        }
        std::vector<Resource*>& items = pickItems_;
        items.clear();
        if (any) PickableItems(kinds, items);
        for (Resource* item : items) {
            const int kind = static_cast<int>(item->resourceType);
            if (!wanted(kind) || IsGivenUp(item->Id())) continue;
            const Vector3 where = item->Object().Position();
            // A player who watches videos goes for what they brought first.
            const float bonus = watchVideos && item->rv_resources ? DEPOT_PILE_BONUS : 0;
            // Scored as consider() does, so only the best so far is made into a task.
            const float s = score(item->Id(), where) - bonus;
            if (!(s < bestScore)) continue;
            Task t;
            t.kind = TaskKind::PickUp;
            t.item = item;
            t.target = item;
            t.name = KindName(kind);
            t.goal.stand = OnGround(where);
            t.goal.center = t.goal.stand;
            t.goal.passThrough = true;
            bestScore = s;
            best = std::move(t);
        }
        if (best.kind != TaskKind::None) return best;
    }

    GameManager* gm = GameManager::instance.Get();
    // 2. Hungry workers, with tomatoes in the backpack: a worker that sits makes nothing.
    if (carry.carried.At(FOOD) > 0 && gm) {
        for (const Ref<Human>& h : gm->HumanList) {
            Human* worker = Live(h);
            if (!worker || FoodWanted(*worker) <= 0) continue;
            Task t;
            t.kind = TaskKind::Feed;
            t.worker = worker;
            t.target = worker;
            t.name = "a hungry worker";
            // The hungriest first: a unit of health counts as a long walk.
            const HP_Bar* bar = worker->hp_Bar.Get();
            const float health = bar ? bar->Value() : 0;
            if (IsGivenUp(t.target.Id())) continue;
            const float s =
                score(t.target.Id(), worker->Object().Position()) + HUNGER_WEIGHT * health;
            if (s < bestScore) {
                bestScore = s;
                best = std::move(t);
            }
        }
    }
    // 3. Sites that take something carried; the greenhouse first while workers wait for it.
    if (best.kind == TaskKind::None) {
        Building* focus = FoodFirst();
        if (focus && !AnyOverlap(carry.carried, SiteNeed(*focus))) focus = nullptr;
        for (size_t i = 0; i < Sites().size(); ++i) {
            Building* site = Sites()[i];
            if (focus && site != focus) continue;
            if (!SiteOpenAt(i) || !AnyOverlap(carry.carried, SiteNeedAt(i))) continue;
            BoxTrigger* box = site->Object().GetComponent<BoxTrigger>();
            Vector3 lo, hi;
            BoundsOf(*box, lo, hi);
            Task t;
            t.kind = TaskKind::Site;
            t.site = site;
            t.target = site;
            t.name = site->Object().Name();
            consider(std::move(t), (lo + hi) * 0.5f);
        }
    }
    // 4. Factory hoppers whose output is wanted.
    if (best.kind == TaskKind::None && gm) {
        for (const Ref<Factory>& f : gm->Factories) {
            Factory* factory = Live(f);
            if (!factory || factory->resourceType == ResourceType::oil || factory->finished ||
                !factory->Object().ActiveInHierarchy() || !Live(factory->placeToResources) ||
                !AnyOverlap(carry.carried, FactoryRoom(*factory)) ||
                !OutputWanted(*factory, demand, carry))
                continue;
            Task t;
            t.kind = TaskKind::Factory;
            t.factory = factory;
            t.target = factory;
            t.name = std::string("the ") + KindName(static_cast<int>(factory->resourceType)) +
                     " factory's hopper";
            consider(std::move(t), factory->placeToResources->Position());
        }
    }
    // 5. The lab's next research.
    if (best.kind == TaskKind::None && AnyOverlap(carry.carried, LabNeed())) {
        if (SceneObject* place = LabPlace()) {
            Task t;
            t.kind = TaskKind::Lab;
            t.target = place;
            t.name = "the lab";
            consider(std::move(t), place->Position());
        }
    }
    // 6. The rocket; 7. or empty a backpack full of what nobody wants.
    if (best.kind == TaskKind::None) {
        if (RocketStorage* rocket = OpenRocket()) {
            const bool load = AnyOverlap(carry.carried, RocketNeed(*rocket));
            if (load || (carry.room <= 0 && carry.total > 0)) {
                Task t;
                t.kind = load ? TaskKind::Rocket : TaskKind::Dump;
                t.rocket = rocket;
                t.target = rocket;
                t.name = "the rocket storage";
                consider(std::move(t), rocket->Object().Position());
            }
        }
    }
    // 8. Wait by a factory that makes something wanted.
    if (best.kind == TaskKind::None && gm) {
        for (const Ref<Factory>& f : gm->Factories) {
            Factory* factory = Live(f);
            if (!factory || !factory->Object().ActiveInHierarchy() || factory->Level() <= 0)
                continue;
            SceneObject* slots = Live(factory->StorageTransform);
            if (!slots || slots->ChildCount() == 0) continue;
            const int out = static_cast<int>(factory->resourceType);
            if (demand.At(out) <= carry.carried.At(out)) continue;
            if (factory->resourceType != ResourceType::oil && !factory->ItemHasBeenTaken()) {
                const std::vector<int>* units = factory->HopperUnits();
                if (!units || ListEntry(*units, 0) <= 0) continue;
            }
            Task t;
            t.kind = TaskKind::Wait;
            t.factory = factory;
            t.target = factory;
            t.name = std::string("the ") + KindName(out) + " storage";
            consider(std::move(t), slots->Child(0)->Position());
        }
    }
    return best;
}

void Autopilot::SetTask(Task task) {
    const bool same = task.kind == task_.kind && task.target.Id() == task_.target.Id();
    if (!same) {
        task.since = Now();
        standing_ = false;
        detours_ = detourLeft_ = 0;
        stuckFrom_ = AvatarPosition();
        stuckFrame_ = 0;
        straight_ = true;
    } else {
        task.since = task_.since;
    }
    task_ = std::move(task);
    // Where to stand follows the receiver (a run-panel site moves its volume per level).
    Goal& goal = task_.goal;
    switch (task_.kind) {
        case TaskKind::Site:
            if (Building* site = Live(task_.site)) {
                if (BoxTrigger* box = site->Object().GetComponent<BoxTrigger>())
                    goal = BoxGoal(*box);
            }
            break;
        case TaskKind::Factory:
            if (Factory* factory = Live(task_.factory)) {
                if (SceneObject* place = Live(factory->placeToResources))
                    goal = DiscGoal(place->Position(), FACTORY_REACH);
            }
            break;
        case TaskKind::Feed:
            if (Human* worker = Live(task_.worker))
                goal = DiscGoal(worker->Object().Position(), FEED_REACH);
            break;
        case TaskKind::Lab:
            if (SceneObject* place = LabPlace()) goal = DiscGoal(place->Position(), LAB_REACH);
            break;
        case TaskKind::Rocket:
        case TaskKind::Dump:
            if (RocketStorage* rocket = Live(task_.rocket))
                goal = DiscGoal(rocket->Object().Position(), ROCKET_REACH);
            break;
        case TaskKind::Switch:
            if (Button_F* button = Live(task_.button)) {
                if (BoxTrigger* box = button->Object().GetComponent<BoxTrigger>()) {
                    goal = BoxGoal(*box);
                    // The middle of the plate: a switch is small, and its edges may lie
                    // against the machine.
                    Vector3 found;
                    if (scene_.Nav().ClosestPoint(goal.center, found, 0.5f)) goal.stand = found;
                }
            }
            break;
        case TaskKind::Video:
            if (BoxTrigger* box = OfferingSwitch()) goal = BoxGoal(*box);
            break;
        case TaskKind::Wait:
            if (Factory* factory = Live(task_.factory)) {
                if (SceneObject* slots = Live(factory->StorageTransform); slots && slots->Child(0))
                    goal = DiscGoal(slots->Child(0)->Position(), WAIT_REACH);
            }
            break;
        default:
            break;
    }
}

// ---- machines ----

std::optional<bool> Autopilot::SwitchWanted(const Button_F& button, const PerKind& demand,
                                            const Carry& carry) const {
    if (!button.Object().ActiveInHierarchy()) return std::nullopt;
    if (const Conveyor* belt = Live(button.conveyor)) {
        const Factory* to = Live(belt->toFactory);
        if (!belt->Inited() || !belt->Object().ActiveInHierarchy() || !to ||
            !to->Object().ActiveInHierarchy())
            return std::nullopt;
        // The belt feeds the target factory: worth its oil only while its output is wanted.
        return OutputWanted(*to, demand, carry);
    }
    if (const Carriage* wagon = Live(button.carriage)) {
        if (!wagon->Inited() || !wagon->Object().ActiveInHierarchy()) return std::nullopt;
        const RocketStorage* rocket = OpenRocket();
        if (!rocket) return std::nullopt;
        return RocketNeed(*rocket).At(static_cast<int>(wagon->resourceType)) > 0;
    }
    return std::nullopt;
}

Autopilot::Task Autopilot::SwitchTask(const PerKind& demand, const Carry& carry) {
    const double now = Now();
    const Vector3 at = AvatarPosition();
    Task best;
    float bestDistance = std::numeric_limits<float>::max();
    std::vector<SwitchWrong> wrong;
    for (const Ref<Button_F>& ref : switches_) {
        Button_F* button = Live(ref);
        if (!button) continue;
        const std::optional<bool> wanted = SwitchWanted(*button, demand, carry);
        if (!wanted || *wanted == button->On()) continue;
        // The machine has been wrong since the first look that saw it so.
        auto it = std::find_if(switchWrong_.begin(), switchWrong_.end(),
                               [button](const SwitchWrong& w) { return w.button == button; });
        const double since = it != switchWrong_.end() ? it->since : now;
        wrong.push_back({button, since});
        BoxTrigger* box = button->Object().GetComponent<BoxTrigger>();
        if (!box || now - since < SWITCH_PATIENCE || IsGivenUp(button->Id())) continue;
        const float d = Flat(at, button->Object().Position());
        if (d >= bestDistance) continue;
        bestDistance = d;
        best = Task{};
        best.kind = TaskKind::Switch;
        best.button = button;
        best.target = button;
        best.name = std::string("the ") + (button->conveyor ? "belt's" : "carriage's") + " switch";
    }
    switchWrong_ = std::move(wrong);
    return best;
}

Autopilot::Task Autopilot::StepOffTask(Button_F& button) const {
    Task t;
    t.kind = TaskKind::StepOff;
    t.button = &button;
    t.target = &button;
    t.name = task_.name;
    Vector3 lo, hi;
    if (const BoxTrigger* box = button.Object().GetComponent<BoxTrigger>()) {
        BoundsOf(*box, lo, hi);
    } else {
        lo = hi = button.Object().Position();
    }
    const Vector3 center = OnGround((lo + hi) * 0.5f);
    Vector3 away = OnGround(AvatarPosition() - center).Normalized();
    if (away.SqrLength() < 0.5f) away = {1, 0, 0};
    // Clear of the volume with the avatar's own width to spare.
    const float reach =
        std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f + STEP_OFF_DISTANCE + AVATAR_HALF_WIDTH;
    t.goal = DiscGoal(center + away * reach, STEP_OFF_DISTANCE);
    return t;
}

Vector3 Autopilot::AroundSwitches(Vector3 at, Vector3 heading) const {
    // Stepping on a switch on the way somewhere else would toggle its machine.
    if (task_.kind == TaskKind::Switch || task_.kind == TaskKind::StepOff) return heading;
    const Vector3 dir = OnGround(heading).Normalized();
    if (dir.SqrLength() < 0.5f) return heading;
    const float clear = AVATAR_HALF_WIDTH + SWITCH_CLEARANCE;
    for (const Ref<Button_F>& ref : switches_) {
        const Button_F* button = Live(ref);
        // The depot's switch toggles no machine.
        if (!button || !button->Object().ActiveInHierarchy() ||
            (!button->conveyor && !button->carriage))
            continue;
        const BoxTrigger* box = button->Object().GetComponent<BoxTrigger>();
        if (!box || !box->IsActiveAndEnabled()) continue;
        Vector3 lo, hi;
        BoundsOf(*box, lo, hi);
        auto near = [&](Vector3 p) {
            return p.x > lo.x - clear && p.x < hi.x + clear && p.z > lo.z - clear &&
                   p.z < hi.z + clear;
        };
        // A goal by the switch is reached over it.
        if (near(task_.goal.stand)) continue;
        if (!near(at + dir * SWITCH_LOOK_AHEAD)) continue;
        // Along the switch's edge, on the side the heading leans to.
        const Vector3 toCenter = OnGround((lo + hi) * 0.5f - at).Normalized();
        const Vector3 side{toCenter.z, 0, -toCenter.x};
        return side.Dot(dir) >= 0 ? side : side * -1.0f;
    }
    return heading;
}

int Autopilot::IronSpare(const Carry& carry) const {
    int supply = carry.carried.At(IRON);
    if (GameManager* gm = GameManager::instance.Get()) {
        for (const Ref<Factory>& f : gm->Factories) {
            const Factory* factory = Live(f);
            if (factory && factory->resourceType == ResourceType::iron)
                supply += static_cast<int>(factory->Storage.size());
        }
    }
    if (const IronHarvester* harvester = Live(IronHarvester::instance)) {
        supply += std::max(harvester->LoadCount(), 0);
        if (const SceneObject* field = Live(harvester->IronOreParent)) {
            for (const SceneObject* rock : field->Children())
                supply += rock->IsDestroyed() ? 0 : PIECES_PER_ROCK;
        }
    }
    const RocketStorage* rocket = OpenRocket();
    const int rocketNeed = rocket ? std::max(RocketNeed(*rocket).At(IRON), 0) : 0;
    return supply - rocketNeed - (rocketNeed > 0 ? IRON_RESERVE : 0);
}

void Autopilot::GiveUp(const char* why) {
    if (task_.target) givenUp_.push_back({task_.target.Id(), Now() + GIVE_UP_SECONDS});
    lastGiveUp_ = task_.name + " (" + why + ")";
    task_ = Task{};
    standing_ = false;
    detours_ = detourLeft_ = 0;
}

bool Autopilot::IsGivenUp(HandleId target) const {
    return std::any_of(givenUp_.begin(), givenUp_.end(),
                       [target](const GivenUp& g) { return g.target == target; });
}

// ---- where to stand ----

void Autopilot::BoundsOf(const BoxTrigger& box, Vector3& lo, Vector3& hi) const {
    const SceneObject& o = box.Object();
    const uint64_t version = o.TransformVersion();
    ++boundsUses_;
    KeptBounds* oldest = &bounds_[0];
    for (KeptBounds& kept : bounds_) {
        if (kept.box == box.Id() && kept.version == version && SameBits(kept.center, box.center) &&
            SameBits(kept.size, box.size)) {
            kept.lastUse = boundsUses_;
            lo = kept.lo;
            hi = kept.hi;
            return;
        }
        if (kept.lastUse < oldest->lastUse) oldest = &kept;
    }
    box.WorldBounds(lo, hi);
    *oldest = {box.Id(), version, box.center, box.size, lo, hi, boundsUses_};
}

bool Autopilot::Walkable(Vector3 p) const {
    Vector3 found;
    return scene_.Nav().ClosestPoint(OnGround(p), found, 0.6f) && Flat(found, p) < WALKABLE_SLACK;
}

Autopilot::Goal Autopilot::DiscGoal(Vector3 center, float radius) const {
    Goal goal;
    goal.center = OnGround(center);
    goal.radius = radius;
    const Vector3 at = AvatarPosition();
    Vector3 dir = OnGround(at - center).Normalized();
    if (dir.SqrLength() < 0.5f) dir = {1, 0, 0};
    // Toward the avatar first, then ever wider around the reference point.
    for (float share : {STAND_SHARE, STAND_SHARE * 0.5f, ENTER_SHARE * 0.95f}) {
        for (int step = 0; step <= 12; ++step) {
            const float degrees = (step % 2 ? 1 : -1) * 15.0f * static_cast<float>((step + 1) / 2);
            const Vector3 d = Quaternion::Euler(0, degrees, 0) * dir;
            const Vector3 p = goal.center + d * (radius * share);
            if (Walkable(p)) {
                goal.stand = p;
                return goal;
            }
        }
    }
    Vector3 found;
    goal.stand = scene_.Nav().ClosestPoint(goal.center, found, radius) ? found : goal.center;
    return goal;
}

Autopilot::Goal Autopilot::BoxGoal(BoxTrigger& box) const {
    Goal goal;
    goal.box = &box;
    Vector3 lo, hi;
    BoundsOf(box, lo, hi);
    goal.center = OnGround((lo + hi) * 0.5f);
    const float mx = std::min(BOX_STAND_MARGIN, (hi.x - lo.x) * 0.25f);
    const float mz = std::min(BOX_STAND_MARGIN, (hi.z - lo.z) * 0.25f);
    const Vector3 at = AvatarPosition();
    const Vector3 q{std::clamp(at.x, lo.x + mx, hi.x - mx), 0,
                    std::clamp(at.z, lo.z + mz, hi.z - mz)};
    if (Walkable(q)) {
        goal.stand = q;
        return goal;
    }
    // The nearest walkable point of the volume's inner part, on a coarse grid.
    constexpr float GRID = 0.3f;
    float best = std::numeric_limits<float>::max();
    goal.stand = q;
    for (float x = lo.x + mx; x <= hi.x - mx + 1e-3f; x += GRID) {
        for (float z = lo.z + mz; z <= hi.z - mz + 1e-3f; z += GRID) {
            const Vector3 p{x, 0, z};
            const float d = Flat(p, at);
            if (d < best && Walkable(p)) {
                best = d;
                goal.stand = p;
            }
        }
    }
    return goal;
}

bool Autopilot::Inside(const Goal& goal, bool keeping) const {
    const Vector3 at = AvatarPosition();
    if (goal.passThrough) return false;
    if (BoxTrigger* box = goal.box.Get()) {
        if (keeping) {
            // The site feels the avatar's "pc" volume; while it overlaps, the site works.
            PlayerController* player = PlayerController::instance.Get();
            if (player) {
                for (SceneObject* child : player->Object().Children()) {
                    if (!child->CompareTag("pc")) continue;
                    if (const TriggerVolume* pc = child->GetComponent<TriggerVolume>())
                        return pc->IsActiveAndEnabled() && pc->Overlaps(*box);
                }
            }
        }
        Vector3 lo, hi;
        BoundsOf(*box, lo, hi);
        const float mx = std::min(BOX_ENTER_MARGIN, (hi.x - lo.x) * 0.2f);
        const float mz = std::min(BOX_ENTER_MARGIN, (hi.z - lo.z) * 0.2f);
        return at.x > lo.x + mx && at.x < hi.x - mx && at.z > lo.z + mz && at.z < hi.z - mz;
    }
    const float d = Flat(at, goal.center);
    return keeping ? d < goal.radius - 0.1f : d < goal.radius * ENTER_SHARE;
}

// ---- walking ----

void Autopilot::Walk() {
    if (task_.kind == TaskKind::None) {
        Lift();
        return;
    }
    const Vector3 at = AvatarPosition();
    const Goal& goal = task_.goal;
    if (goal.passThrough) {
        // Lift the finger on top of an item: belts and carriages give theirs only then.
        if (Flat(at, goal.stand) < ITEM_LIFT_DISTANCE) {
            Lift();
            return;
        }
    } else if (standing_) {
        if (Inside(goal, true)) {
            Lift();
            return;
        }
        standing_ = false;
    } else if (Inside(goal, false)) {
        standing_ = true;
        standSince_ = Now();
        standCarried_ = LookAtBackpack().total;
        Lift();
        return;
    }

    if (detourLeft_ > 0) {
        --detourLeft_;
        Steer(detourHeading_, 1);
        stuckFrom_ = at;
        stuckFrame_ = 0;
        return;
    }
    if (++stuckFrame_ >= STUCK_FRAMES) {
        stuckFrame_ = 0;
        if (Flat(at, stuckFrom_) < STUCK_MOVE && pressed_) {
            if (++detours_ > MAX_DETOURS) {
                GiveUp("stuck");
                Lift();
                return;
            }
            const float degrees = random_.Range(0, 360);
            detourHeading_ = Quaternion::Euler(0, degrees, 0) * Vector3{1, 0, 0};
            detourLeft_ = DETOUR_FRAMES;
            Steer(detourHeading_, 1);
            return;
        }
        stuckFrom_ = at;
    }
    if (frame_ % REPLAN_FRAMES == 0 || aimedTarget_ != task_.target.Id()) Aim();
    const float distance = Flat(at, goal.stand);
    const Vector3 heading = AroundSwitches(at, straight_ ? OnGround(goal.stand - at) : heading_);
    float deflection = 1;
    if (!goal.passThrough && straight_)
        deflection = std::clamp(distance / SLOW_DOWN_DISTANCE, MIN_DEFLECTION, 1.0f);
    Steer(heading, deflection);
}

void Autopilot::Aim() {
    aimedTarget_ = task_.target.Id();
    const Navigation& nav = scene_.Nav();
    const Vector3 at = OnGround(AvatarPosition());
    const Vector3 stand = task_.goal.stand;
    straight_ = true;
    if (!nav.IsBuilt()) return;
    const float direct = Flat(at, stand);
    const float way = nav.PathLength(at, stand);
    if (way < 0) {
        // No way at all: the walk will stall and be given up; heading straight is as good as
        // anything meanwhile.
        return;
    }
    if (way <= direct * 1.02f + 0.05f) return;
    // Something stands in between: probe around and head for the probe from which the rest
    // of the way is shortest, which lies toward the path's next bend.
    straight_ = false;
    heading_ = OnGround(stand - at);
    const float step = std::min(PROBE_STEP, way);
    struct Probe {
        Vector3 direction;
        Vector3 at;
        float apart;
        int index;
    };
    std::array<Probe, PROBE_DIRECTIONS> probes;
    for (int i = 0; i < PROBE_DIRECTIONS; ++i) {
        const float degrees = 360.0f * static_cast<float>(i) / PROBE_DIRECTIONS;
        const Vector3 d = Quaternion::Euler(0, degrees, 0) * Vector3{1, 0, 0};
        const Vector3 probe = at + d * step;
        // Only the order of measuring depends on this, so a distance that is no number goes last.
        const float apart = Flat(probe, stand);
        probes[static_cast<size_t>(i)] = {
            d, probe, std::isnan(apart) ? std::numeric_limits<float>::infinity() : apart, i};
    }
    // The probe with the shortest rest wins, the first one round on a tie. Probes nearer the
    // goal are measured first: the best so far then tells most of the others without a path
    // search, since a rest cannot be shorter than the straight line.
    std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) {
        return a.apart < b.apart || (a.apart == b.apart && a.index < b.index);
    });
    float best = std::numeric_limits<float>::max();
    int bestIndex = -1;
    for (const Probe& p : probes) {
        const float rest = nav.PathLength(p.at, stand, best);
        if (!(rest >= 0) || rest > best || (rest == best && (bestIndex < 0 || p.index > bestIndex)))
            continue;
        if (!Walkable(p.at)) continue;
        best = rest;
        bestIndex = p.index;
        heading_ = p.direction;
    }
}

void Autopilot::Steer(Vector3 direction, float deflection) {
    direction = OnGround(direction).Normalized();
    if (direction.SqrLength() < 0.5f) {
        Lift();
        return;
    }
    if (!pressed_) {
        // The drag starts where the finger goes down; it reaches the avatar from the next frame.
        Press(pressAt_);
        return;
    }
    MoveTo(pressAt_ + DragFor(direction, deflection, input_.ScreenWidth()));
}

Vector2 Autopilot::DragFor(Vector3 heading, float deflection, float screenWidth) {
    // The avatar walks along R(0, 30, 0) x (drag.x, 0, drag.y): turn the wanted heading back.
    static const Quaternion back = Quaternion::Euler(0, STEER_YAW, 0).Inverse();
    const Vector3 local = back * OnGround(heading).Normalized();
    const float full = screenWidth * FULL_DEFLECTION_WIDTH;
    return Vector2{local.x, local.z} * (full * std::clamp(deflection, 0.0f, 1.0f));
}

void Autopilot::Lift() {
    if (!pressed_) return;
    pressed_ = false;
    input_.Release();
    Keep(ScriptedInput::Phase::Up, fingerAt_);
}

void Autopilot::Press(Vector2 at) {
    pressed_ = true;
    fingerAt_ = at;
    input_.Press(at);
    Keep(ScriptedInput::Phase::Down, at);
}

void Autopilot::MoveTo(Vector2 at) {
    if (at == fingerAt_) return;
    fingerAt_ = at;
    input_.Move(at);
    Keep(ScriptedInput::Phase::Held, at);
}

void Autopilot::Keep(ScriptedInput::Phase phase, Vector2 at) {
    if (!recording_) return;
    // The touch applies at the start of the coming frame, whose clock the scene advances by
    // the frame step first; the same sum gives the same time to the script.
    const double when = scene_.GetTime().unscaledTime + frameStep_;
    recording_->push_back({when, phase, at});
}

}  // namespace outpost
