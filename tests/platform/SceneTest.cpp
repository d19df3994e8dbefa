/*
 * Drives a Scene by hand, one Frame call after another, and checks what its objects and components
 * go through on the way. Lifecycle tests hang Probe components on objects; each call a Probe
 * receives becomes a string in a log shared by the test, so comparing the log checks both which
 * calls came and in what order. Destruction is checked in two stages, since Destroy marks its
 * target at once while removal waits for the end of a Frame. The transform tests run few frames or
 * none: they read world values so that caches fill, change something in the hierarchy, then read
 * again. Table-driven tests build a separate Scene for each case, so no object carries over from
 * one case to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

// Records every lifecycle call into a shared log.
class Probe final : public Component {
public:
    // The log is borrowed and written even from OnDestroy, so it must outlive the scene that owns
    // the probe. Give a distinct name wherever several probes share a log, or their entries cannot
    // be told apart.
    explicit Probe(std::vector<std::string>* log, std::string name = "p")
        : log_(log), name_(std::move(name)) {}
    void Wake() override { Log("wake"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    // Counts as well as logs, so a test can check the number of ticks without searching the log.
    // The counter goes with the component, so read it only while the probe is alive.
    void Tick() override {
        ++ticks;
        Log("tick");
    }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    void OnFocus(bool f) override { Log(f ? "focus" : "unfocus"); }
    void OnPause(bool p) override { Log(p ? "pause" : "resume"); }
    void OnQuit() override { Log("quit"); }
    int ticks = 0;

private:
    // Entries have the form name, colon, event: a probe named "child" that wakes adds
    // "child:wake". Tests compare these strings literally, so changing a word here breaks
    // expectations throughout the tests below.
    void Log(const char* what) { log_->push_back(name_ + ":" + what); }
    std::vector<std::string>* log_;
    std::string name_;
};

// A component that never overrides Tick.
class Passive final : public Component {};

class SceneTest : public testing::Test {
protected:
    // The log outlives the scene: destroying the scene still reports OnDestroy.
    std::vector<std::string> log;
    // Members are built in declaration order and destroyed in reverse. The scene is constructed
    // from the services, so they have to come before it and go after it.
    Services services;
    Scene scene{services};
    static constexpr float kFrame = 1.0f / 60;
};

// AddComponent itself runs Wake and OnEnable, before any frame. Start waits for the first Frame
// and comes just before that frame's tick, and the second Frame adds a tick but no second Start.
TEST_F(SceneTest, LifecycleRunsInOrder) {
    SceneObject* o = scene.CreateObject("o");
    o->AddComponent<Probe>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"p:wake", "p:enable"}));
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"p:wake", "p:enable", "p:start", "p:tick", "p:tick"}));
    scene.Destroy(o);
    scene.Frame(kFrame);
    EXPECT_EQ(log.back(), "p:destroy");
    // With OnDisable directly before OnDestroy at the end of the log, no tick can have slipped in
    // between the two, although a whole Frame ran after Destroy.
    EXPECT_EQ(log[log.size() - 2], "p:disable");
}

// Instantiate holds back waking until the builder callback has returned and the placement is
// applied. Reader copies its object's position in Wake, so seeing (1, 2, 3) rather than the origin
// proves the order. No Frame is run, so the wake must happen inside Instantiate itself.
TEST_F(SceneTest, TemplateComponentsWakeDuringInstantiateWithFinalPlacement) {
    Vector3 seen;
    struct Reader final : Component {
        Vector3* out;
        explicit Reader(Vector3* o) : out(o) {}
        void Wake() override { *out = Object().Position(); }
    };
    // The callback receives the root already created and adds to it through the root's own scene.
    // Outside Instantiate the same AddComponent would wake the probe at once; here the log must
    // still be empty after it.
    ObjectTemplate tmpl{"thing", [&](SceneObject& root) {
                            root.AddComponent<Reader>(&seen);
                            SceneObject* child = root.GetScene().CreateObject("child", &root);
                            child->AddComponent<Probe>(&log, "child");
                            EXPECT_TRUE(log.empty()) << "nothing wakes while the tree is built";
                        }};
    SceneObject* o = scene.Instantiate(tmpl, {1, 2, 3}, Quaternion::Identity());
    EXPECT_EQ(seen, (Vector3{1, 2, 3}));
    EXPECT_EQ(log, (std::vector<std::string>{"child:wake", "child:enable"}));
    EXPECT_EQ(o->Child(0)->Name(), "child");
}

// An object's own flag and its effective state differ: the child stays active itself but counts as
// inactive under an inactive parent. Its component therefore skips even Wake, and the whole
// sequence from wake to first tick happens once the parent is activated.
TEST_F(SceneTest, InactiveObjectWakesWhenFirstActivated) {
    SceneObject* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    SceneObject* child = scene.CreateObject("child", parent);
    Probe* p = child->AddComponent<Probe>(&log);
    scene.Frame(kFrame);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    scene.Frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"p:wake", "p:enable", "p:start", "p:tick"}));
    EXPECT_EQ(p->ticks, 1);
}

TEST_F(SceneTest, DisablingStopsTicksOnlyAndDeactivatingStopsBoth) {
    SceneObject* o = scene.CreateObject("o");
    Probe* p = o->AddComponent<Probe>(&log);
    int resumes = 0;
    // Counts how often the loop body runs, the first pass included. StartRoutine runs up to the
    // first co_await, so the count is 1 before any frame and 2 after the first one.
    struct Looper final : Component {
        int* count;
        explicit Looper(int* c) : count(c) {}
        Routine Loop() {
            for (;;) {
                ++*count;
                co_await Wait::NextFrame();
            }
        }
    };
    Looper* l = o->AddComponent<Looper>(&resumes);
    l->StartRoutine(l->Loop());
    scene.Frame(kFrame);
    EXPECT_EQ(p->ticks, 1);
    EXPECT_EQ(resumes, 2);

    // Both components are disabled, so the tick count stays at 1 while the routine's count still
    // goes from 2 to 3: the enabled flag gates Tick, not routines.
    p->SetEnabled(false);
    l->SetEnabled(false);
    scene.Frame(kFrame);
    EXPECT_EQ(p->ticks, 1);
    EXPECT_EQ(resumes, 3) << "a disabled component's routines go on";

    o->SetActive(false);
    scene.Frame(kFrame);
    EXPECT_EQ(resumes, 3) << "deactivating ends the routines";
    // Enabled again before the object is activated, so that a disabled component cannot be the
    // reason the routine stays away. The count remains 3 because deactivation ended the routine
    // for good.
    l->SetEnabled(true);
    o->SetActive(true);
    scene.Frame(kFrame);
    EXPECT_EQ(resumes, 3) << "they do not come back on reactivation";
}

// A component disabled on an active object gets Wake alone. Start is due at the first frame in
// which it is enabled and must not repeat after the second toggle, while the two enabled frames
// give two ticks.
TEST_F(SceneTest, StartRunsOnceBeforeFirstTickEvenAfterToggling) {
    SceneObject* o = scene.CreateObject("o");
    o->SetActive(false);
    Probe* p = o->AddComponent<Probe>(&log);
    p->SetEnabled(false);
    o->SetActive(true);
    scene.Frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"p:wake"}));
    p->SetEnabled(true);
    scene.Frame(kFrame);
    p->SetEnabled(false);
    p->SetEnabled(true);
    scene.Frame(kFrame);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p:start"), 1);
    EXPECT_EQ(p->ticks, 2);
}

// A Ref keeps reading as set between Destroy and the end of the frame, so code that must skip
// doomed objects in that time has to ask IsDestroyed. After the flush the object's, the
// component's and the base-class references all read as empty.
TEST_F(SceneTest, WeakReferencesReadAsNoneAfterTheDestroyIsFlushed) {
    SceneObject* o = scene.CreateObject("o");
    Probe* p = o->AddComponent<Probe>(&log);
    Ref<SceneObject> ro = o;
    Ref<Probe> rp = p;
    // Made from a Ref to the derived type, so the conversion has to carry over what lets the
    // reference notice that its target has gone.
    Ref<Component> rc = rp;
    scene.Destroy(o);
    EXPECT_TRUE(ro) << "removal waits for the end of the frame";
    EXPECT_TRUE(ro->IsDestroyed());
    scene.Frame(kFrame);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rp.Get(), nullptr);
    // A new object reusing the slot is not reachable through the old reference.
    SceneObject* fresh = scene.CreateObject("fresh");
    EXPECT_FALSE(ro);
    // Identity and equality are separate: a dead Ref keeps an Id that differs from the new
    // object's, yet compares equal to a default-constructed Ref. Do not use equality to tell two
    // dead references apart.
    EXPECT_TRUE(Ref<SceneObject>(fresh));
    // Its identity is not the old one's either, though both dead references compare equal.
    EXPECT_NE(Ref<SceneObject>(fresh).Id(), ro.Id());
    EXPECT_TRUE(ro == Ref<SceneObject>());
}

// Listed in every build, so the test names are the same everywhere; asserts only exist in
// builds without NDEBUG.
TEST_F(SceneTest, DereferencingAReferenceWhoseTargetIsGoneIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out of this build";
#else
    Ref<SceneObject> ro = scene.CreateObject("o");
    scene.Destroy(ro.Get());
    scene.Frame(kFrame);
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so this process survives to try the second form. Arrow and star are tested
    // separately, as each needs its own check.
    EXPECT_DEATH((void)ro->Name(), "target is gone");
    EXPECT_DEATH((void)(*ro).Name(), "target is gone");
#endif
}

// The component is hidden from GetComponent at once but leaves the object's list only at the
// flush. The Frame in between must not tick it, and the Passive beside it stays, giving a list of
// one.
TEST_F(SceneTest, DestroyingAComponentKeepsItsObject) {
    SceneObject* o = scene.CreateObject("o");
    Probe* p = o->AddComponent<Probe>(&log);
    o->AddComponent<Passive>();
    scene.Destroy(p);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr) << "a destroyed component is no longer found";
    scene.Frame(kFrame);
    EXPECT_EQ(o->Components().size(), 1u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p:tick"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p:destroy"), 1);
}

// Destroying "a" leaves the parent with two children until the frame ends, so indices held during
// the frame do not shift. Afterwards "b" moves from index 1 to 0, and the leaf two levels down has
// gone with its ancestor.
TEST_F(SceneTest, DestroyTakesTheSubtreeAndKeepsChildOrderUntilTheFrameEnds) {
    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* a = scene.CreateObject("a", parent);
    SceneObject* b = scene.CreateObject("b", parent);
    SceneObject* leaf = scene.CreateObject("leaf", a);
    leaf->AddComponent<Probe>(&log, "leaf");
    Ref<SceneObject> rleaf = leaf;
    scene.Destroy(a);
    EXPECT_EQ(parent->ChildCount(), 2u);
    scene.Frame(kFrame);
    EXPECT_EQ(parent->ChildCount(), 1u);
    EXPECT_EQ(parent->Child(0), b);
    EXPECT_FALSE(rleaf);
    EXPECT_EQ(log.back(), "leaf:destroy");
}

// Destroys another object from its OnDestroy, as a structure taking its board with it does.
class DestroysOnDestroy final : public Component {
public:
    // The target is a plain pointer, so it must still exist when this component's OnDestroy runs.
    // The cases below keep to that: each target is destroyed by this call and not by anything
    // earlier.
    explicit DestroysOnDestroy(SceneObject* target) : target_(target) {}
    void OnDestroy() override { GetScene().Destroy(target_); }

private:
    SceneObject* target_;
};

// The objects an OnDestroy destroys during the end-of-frame flush go in a later pass of it:
// they hear OnDestroy once, with their subtree, and nothing freed in the earlier pass is
// reached again (the sanitizer build reports it if it is).
TEST_F(SceneTest, ObjectsDestroyedFromOnDestroyGoInALaterPassWithTheirSubtree) {
    struct Case {
        const char* name;
        // Builds the scene; returns the object the frame starts by destroying.
        std::function<SceneObject*(Scene&, std::vector<std::string>&)> build;
        std::vector<std::string> destroyed;  // probes that must hear OnDestroy, once each
        size_t survivors;                    // objects left in the scene
    };
    // The cases differ in how the second victim relates to the first: unrelated root, parent, or
    // parent that in turn destroys another root. Each adds a bystander with no tie to the victims,
    // which is the single survivor.
    const std::vector<Case> cases = {
        {"another root and its child",
         [](Scene& s, std::vector<std::string>& l) {
             SceneObject* other = s.CreateObject("other");
             other->AddComponent<Probe>(&l, "other");
             s.CreateObject("otherChild", other)->AddComponent<Probe>(&l, "otherChild");
             SceneObject* first = s.CreateObject("first");
             first->AddComponent<Probe>(&l, "first");
             first->AddComponent<DestroysOnDestroy>(other);
             s.CreateObject("bystander")->AddComponent<Probe>(&l, "bystander");
             return first;
         },
         {"first", "other", "otherChild"},
         1},
        {"its own parent, with a sibling",
         [](Scene& s, std::vector<std::string>& l) {
             // The first victim is a child of the object it destroys, so the flush meets a parent
             // whose child is already on its way out. "first" must still report its destruction
             // only once although the parent's subtree includes it.
             SceneObject* parent = s.CreateObject("parent");
             parent->AddComponent<Probe>(&l, "parent");
             SceneObject* first = s.CreateObject("first", parent);
             s.CreateObject("sibling", parent)->AddComponent<Probe>(&l, "sibling");
             first->AddComponent<Probe>(&l, "first");
             first->AddComponent<DestroysOnDestroy>(parent);
             s.CreateObject("bystander")->AddComponent<Probe>(&l, "bystander");
             return first;
         },
         {"first", "parent", "sibling"},
         1},
        {"a chain of three",
         [](Scene& s, std::vector<std::string>& l) {
             // Built from the last victim to the first, because each component needs a pointer to
             // its target. Destroying "first" leads to "second", whose OnDestroy leads to "third",
             // so one further pass is not enough.
             SceneObject* third = s.CreateObject("third");
             third->AddComponent<Probe>(&l, "third");
             SceneObject* second = s.CreateObject("second");
             second->AddComponent<Probe>(&l, "second");
             second->AddComponent<DestroysOnDestroy>(third);
             SceneObject* first = s.CreateObject("first", second);
             first->AddComponent<Probe>(&l, "first");
             first->AddComponent<DestroysOnDestroy>(second);
             s.CreateObject("bystander")->AddComponent<Probe>(&l, "bystander");
             return first;
         },
         {"first", "second", "third"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> events;
        Services fresh;
        Scene s{fresh};
        SceneObject* first = c.build(s, events);
        // Run one ordinary frame first, so the probes have started and are ticking when the
        // destruction begins.
        s.Frame(kFrame);
        s.Destroy(first);
        // This single Frame has to finish the entire cascade, however many passes it takes: the
        // checks below allow nothing to be left over for the next frame.
        s.Frame(kFrame);
        for (const std::string& name : c.destroyed)
            EXPECT_EQ(std::count(events.begin(), events.end(), name + ":destroy"), 1) << name;
        EXPECT_EQ(std::count(events.begin(), events.end(), "bystander:destroy"), 0);
        EXPECT_EQ(s.ObjectCount(), c.survivors);
        ASSERT_EQ(s.Roots().size(), 1u);
        EXPECT_EQ(s.Roots()[0]->Name(), "bystander");
        // One more frame walks whatever lists remain, which would reach an entry left behind by
        // the flush.
        s.Frame(kFrame);
    }
}

// SetParent recomputes the local values so that the world ones stay put. The item is 1 above a
// parent of scale 2, so its local y becomes 1 / 2 = 0.5, and a world scale of 1 needs a local
// scale of 0.5.
TEST_F(SceneTest, ReparentingKeepsTheWorldPlacement) {
    SceneObject* a = scene.CreateObject("a");
    a->SetPosition({10, 0, 0});
    a->SetEulerAngles({0, 90, 0});
    a->SetLocalScale({2, 2, 2});
    SceneObject* item = scene.CreateObject("item");
    item->SetPosition({10, 1, 5});
    item->SetParent(a);
    EXPECT_NEAR(item->Position().x, 10, 1e-4f);
    EXPECT_NEAR(item->Position().y, 1, 1e-4f);
    EXPECT_NEAR(item->Position().z, 5, 1e-4f);
    EXPECT_NEAR(item->LossyScale().x, 1, 1e-4f);
    // Local (0, 0.5, 0) after the parent's scale 2 and yaw 90 about (10, 0, 0)...
    EXPECT_NEAR(item->LocalPosition().y, 0.5f, 1e-4f);
    // ...and moving the parent carries the child.
    a->SetPosition({0, 0, 0});
    // The parent went from x 10 to x 0, so the item's x drops by the same 10 while its z stays 5.
    EXPECT_NEAR(item->Position().x, 0, 1e-4f);
    EXPECT_NEAR(item->Position().z, 5, 1e-4f);
    item->SetParent(nullptr);
    EXPECT_NEAR(item->Position().z, 5, 1e-4f);
    // A null parent makes the item a root again, listed after the existing ones, with its world
    // placement kept.
    EXPECT_EQ(scene.Roots().back(), item);
}

// A yaw of 30 takes the x axis to (cos 30, 0, -sin 30), about (0.866, 0, -0.5). Setting a world
// yaw of 100 below that parent stores the difference, 100 - 30 = 70, as the local yaw.
TEST_F(SceneTest, WorldTransformFollowsParents) {
    SceneObject* root = scene.CreateObject("root");
    root->SetEulerAngles({0, 30, 0});
    SceneObject* child = scene.CreateObject("child", root);
    child->SetLocalPosition({1, 0, 0});
    EXPECT_NEAR(child->Position().x, 0.866f, 1e-3f);
    EXPECT_NEAR(child->Position().z, -0.5f, 1e-3f);
    EXPECT_NEAR(child->EulerAngles().y, 30, 1e-3f);
    child->SetEulerAngles({0, 100, 0});
    EXPECT_NEAR(child->LocalEulerAngles().y, 70, 1e-3f);
}

// World values are cached per object: whatever changes above an object after they were read
// must show in the next read, and setting an object to its own values must not hide that.
TEST(SceneTransformTest, CachedWorldValuesFollowChangesAbove) {
    // Expected values start from a leaf at (1, 0, 0) below a middle at (0, 0, 2), so at (1, 0, 2)
    // in the world. Its yaw of 90 turns forward from +z to +x.
    struct Case {
        const char* name;
        std::function<void(SceneObject& root, SceneObject& mid, SceneObject& leaf)> change;
        Vector3 position, forward;  // the leaf's, in world space
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](SceneObject&, SceneObject&, SceneObject&) {}, {1, 0, 2}, {1, 0, 0}},
        {"root turned",
         [](SceneObject& r, SceneObject&, SceneObject&) {
             // A yaw of 90 sends x to -z and z to x, so the point (1, 0, 2) lands on (2, 0, -1)
             // and the forward direction (1, 0, 0) becomes (0, 0, -1).
             r.SetEulerAngles({0, 90, 0});
         },
         {2, 0, -1},
         {0, 0, -1}},
        {"middle moved",
         [](SceneObject&, SceneObject& m, SceneObject&) {
             m.SetLocalPosition({0, 3, 0});
         },
         {1, 3, 0},
         {1, 0, 0}},
        {"leaf set to its own values after the root moved",
         [](SceneObject& r, SceneObject&, SceneObject& l) {
             r.SetPosition({5, 0, 0});
             // Writing back equal values changes nothing locally. If that marked the leaf as up to
             // date, the root's move by 5 would be lost and x would read 1 instead of 6.
             l.SetLocalPosition(l.LocalPosition());
             l.SetLocalRotation(l.LocalRotation());
             l.SetLocalScale(l.LocalScale());
         },
         {6, 0, 2},
         {1, 0, 0}},
        {"leaf moved to the root, then the root turned",
         [](SceneObject& r, SceneObject&, SceneObject& l) {
             // Reparenting keeps the world position (1, 0, 2), which is now also the local one, as
             // the root is still at the origin. The turn that follows must reach the leaf through
             // its new parent.
             l.SetParent(&r);
             r.SetEulerAngles({0, 90, 0});
         },
         {2, 0, -1},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services services;
        Scene scene{services};
        SceneObject* root = scene.CreateObject("root");
        SceneObject* mid = scene.CreateObject("mid", root);
        mid->SetLocalPosition({0, 0, 2});
        SceneObject* leaf = scene.CreateObject("leaf", mid);
        leaf->SetLocalPosition({1, 0, 0});
        leaf->SetLocalEulerAngles({0, 90, 0});
        // Read once, so every level holds cached world values when the change comes.
        (void)leaf->Position();
        (void)leaf->Forward();
        for (SceneObject* o : {root, mid, leaf})
            (void)o->InverseTransformPoint({});
        c.change(*root, *mid, *leaf);
        const Vector3 p = leaf->Position(), f = leaf->Forward();
        // Back from the world into the leaf's and its parent's space.
        const Vector3 inLeaf = leaf->InverseTransformPoint(p);
        const Vector3 inParent = leaf->Parent()->InverseTransformPoint(p);
        const Vector3 local = leaf->LocalPosition();
        EXPECT_NEAR(inLeaf.x, 0, 1e-4f);
        EXPECT_NEAR(inLeaf.y, 0, 1e-4f);
        EXPECT_NEAR(inLeaf.z, 0, 1e-4f);
        EXPECT_NEAR(inParent.x, local.x, 1e-4f);
        EXPECT_NEAR(inParent.y, local.y, 1e-4f);
        EXPECT_NEAR(inParent.z, local.z, 1e-4f);
        EXPECT_NEAR(p.x, c.position.x, 1e-4f);
        EXPECT_NEAR(p.y, c.position.y, 1e-4f);
        EXPECT_NEAR(p.z, c.position.z, 1e-4f);
        EXPECT_NEAR(f.x, c.forward.x, 1e-4f);
        EXPECT_NEAR(f.y, c.forward.y, 1e-4f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-4f);
    }
}

// Placing position and rotation at once ends exactly where the two setters one after the
// other end, and marks the change once.
TEST(SceneTransformTest, PositionAndRotationTogetherMatchTheTwoSetters) {
    struct Case {
        const char* name;
        bool parented;
        Vector3 parentPosition, parentEuler, parentScale;
        Vector3 position, euler;
    };
    // The last case places a child where it already stands, since a new child starts at its
    // parent's position and rotation. The first leaves the objects as roots, so the parent there
    // moves without affecting them.
    const Case cases[] = {
        {"a root", false, {}, {}, {1, 1, 1}, {1.5f, 2, -3}, {10, 20, 30}},
        {"under a turned, scaled parent",
         true,
         {4, 1, -2},
         {0, 37, 5},
         {0.3f, 2, 1.7f},
         {1.5f, 2, -3},
         {10, 200, 30}},
        {"where it already is", true, {4, 1, -2}, {0, 37, 5}, {1, 1, 1}, {4, 1, -2}, {0, 37, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services services;
        Scene scene{services};
        SceneObject* parent = scene.CreateObject("parent");
        parent->SetPosition(c.parentPosition);
        parent->SetEulerAngles(c.parentEuler);
        parent->SetLocalScale(c.parentScale);
        SceneObject* together = scene.CreateObject("together", c.parented ? parent : nullptr);
        SceneObject* apart = scene.CreateObject("apart", c.parented ? parent : nullptr);
        const Quaternion rotation = Quaternion::Euler(c.euler);
        // Twice, the second time over a parent that moved after its inverse was first used.
        for (int round = 0; round < 2; ++round) {
            together->SetPositionAndRotation(c.position, rotation);
            apart->SetPosition(c.position);
            apart->SetRotation(rotation);
            const Vector3 a = together->LocalPosition(), b = apart->LocalPosition();
            const Quaternion qa = together->LocalRotation(), qb = apart->LocalRotation();
            // Compared exactly, without a tolerance, because both routes must end in the same
            // local values. The world position below gets a tolerance, as it is worked back
            // through the parent.
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
            EXPECT_TRUE(qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w);
            EXPECT_NEAR(together->Position().x, c.position.x, 1e-4f);
            EXPECT_NEAR(together->Position().y, c.position.y, 1e-4f);
            EXPECT_NEAR(together->Position().z, c.position.z, 1e-4f);
            // Placed where it was: nothing to tell.
            const uint64_t placed = together->TransformVersion();
            together->SetPositionAndRotation(c.position, rotation);
            EXPECT_FALSE(together->TransformChangedSince(placed));
            // Lifts the parent by 5 so that the next round needs new local values for the same
            // world target. An inverse kept from the round before would put the children 5 too
            // high.
            parent->SetPosition(c.parentPosition + Vector3{0, 5, 0});
        }
    }
}

// A kept transform version must tell of every later change above or at its object, even when
// the changed object was already dirty from an earlier change nobody had looked at.
TEST(SceneTransformTest, KeptVersionsSeeChangesAfterUnreadOnes) {
    const char* names[] = {"root", "mid", "leaf"};
    for (int mover = 0; mover < 3; ++mover) {
        // A change shows only at the moved object and below it, so the reader starts at the mover.
        // That gives six pairs: three for the root, two for the middle, one for the leaf.
        for (int reader = mover; reader < 3; ++reader) {
            SCOPED_TRACE(std::string(names[mover]) + " moved, " + names[reader] + " read");
            Services services;
            Scene scene{services};
            SceneObject* chain[3];
            chain[0] = scene.CreateObject("root");
            chain[1] = scene.CreateObject("mid", chain[0]);
            chain[2] = scene.CreateObject("leaf", chain[1]);
            (void)chain[2]->Position();
            chain[mover]->SetLocalPosition({1, 0, 0});  // left dirty: nobody reads it
            // Taken while the mover still has an unread change. If a second change to an already
            // dirty object were skipped as old news, this version would look current and the check
            // after the next move would fail.
            const uint64_t kept = chain[reader]->TransformVersion();
            EXPECT_FALSE(chain[reader]->TransformChangedSince(kept));
            chain[mover]->SetLocalPosition({2, 0, 0});
            EXPECT_TRUE(chain[reader]->TransformChangedSince(kept));
            // The other two objects sit at their parents' origins without rotation, so the leaf's
            // world x equals the mover's local x, whichever of the three moved.
            EXPECT_NEAR(chain[2]->Position().x, 2, 1e-6f);
        }
    }
}

// World matrices worked out from kept axes (a node that only moved, or sits below one that
// moved) are bit for bit those worked out afresh from the local values.
TEST(SceneTransformTest, WorldMatricesFromKeptAxesMatchFreshOnes) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& root, SceneObject& leaf)> change;
    };
    const std::vector<Case> cases = {
        {"leaf moved",
         [](SceneObject&, SceneObject& l) {
             l.SetLocalPosition({0.3f, -2, 7});
         }},
        {"leaf turned",
         [](SceneObject&, SceneObject& l) {
             l.SetLocalEulerAngles({10, 20, 30});
         }},
        {"leaf scaled",
         [](SceneObject&, SceneObject& l) {
             l.SetLocalScale({2, 0.5f, 3});
         }},
        {"leaf moved and turned in one call",
         [](SceneObject&, SceneObject& l) {
             l.SetPositionAndRotation({4, 1, -1}, Quaternion::Euler(0, 33, 0));
         }},
        {"leaf moved with a local rotation",
         [](SceneObject&, SceneObject& l) {
             l.SetPositionAndLocalRotation({4, 1, -1}, Quaternion::Euler(5, 0, 0));
         }},
        {"root moved and turned",
         [](SceneObject& r, SceneObject&) {
             r.SetPosition({-3, 0, 8});
             r.SetEulerAngles({0, 70, 0});
         }},
        {"leaf moved to the root and moved",
         [](SceneObject& r, SceneObject& l) {
             l.SetParent(&r);
             l.SetLocalPosition({1, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services services;
        Scene scene{services};
        SceneObject* root = scene.CreateObject("root");
        root->SetEulerAngles({0, 25, 0});
        SceneObject* mid = scene.CreateObject("mid", root);
        mid->SetLocalPosition({0, 0, 2});
        mid->SetLocalScale({1.5f, 1.5f, 1.5f});
        SceneObject* leaf = scene.CreateObject("leaf", mid);
        leaf->SetLocalPosition({1, 0, 0});
        leaf->SetLocalEulerAngles({0, 90, 0});
        (void)leaf->WorldMatrix();  // every level keeps its axes
        // Step 0 applies the change over axes kept from the read above. Step 1 repeats it after
        // the root has shifted, so most cases then set the values they already have and test a
        // leaf whose ancestor only moved.
        for (int step = 0; step < 2; ++step) {
            c.change(*root, *leaf);
            // Asks for the leaf's current parent, not "mid", because one case reparents the leaf
            // to the root.
            const Matrix4 fresh =
                leaf->Parent()->WorldMatrix() *
                Matrix4::TRS(leaf->LocalPosition(), leaf->LocalRotation(), leaf->LocalScale());
            EXPECT_TRUE(SameBits(leaf->WorldMatrix(), fresh)) << "step " << step;
            root->SetPosition(root->Position() + Vector3{0.25f, 0, 0});
        }
    }
}

TEST_F(SceneTest, OnlyComponentsWithATickJoinTheFrame) {
    SceneObject* o = scene.CreateObject("o");
    o->AddComponent<Passive>();
    Probe* p = o->AddComponent<Probe>(&log);
    scene.Frame(kFrame);
    EXPECT_EQ(p->ticks, 1);
}

// A component added from inside a tick wakes and is enabled on the spot, but Start and the first
// tick wait for the next frame. The done flag limits the spawner to one object, so the second
// frame's log shows just that one.
TEST_F(SceneTest, ComponentsCreatedDuringTicksStartAndTickNextFrame) {
    struct Spawner final : Component {
        std::vector<std::string>* log;
        bool done = false;
        explicit Spawner(std::vector<std::string>* l) : log(l) {}
        void Tick() override {
            if (done) return;
            done = true;
            GetScene().CreateObject("spawned")->AddComponent<Probe>(log, "s");
        }
    };
    scene.CreateObject("spawner")->AddComponent<Spawner>(&log);
    scene.Frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"s:wake", "s:enable"}));
    scene.Frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"s:wake", "s:enable", "s:start", "s:tick"}));
}

// A tick may stop or free the way for others further down the list, across the words of
// flags the loop skips blocked tickers by: a ticker ticks in that frame exactly when nothing
// blocks it as the loop reaches it.
TEST_F(SceneTest, ATickChangingLaterTickersIsSeenWhenTheLoopGetsThere) {
    struct Changer final : Component {
        std::function<void()> change;
        // Does nothing while no change is set, as in the first frame; calling an empty
        // std::function would throw. Clearing it after the call makes the change happen in one
        // frame only, so the following frame shows its lasting effect.
        void Tick() override {
            if (change) change();
            change = nullptr;
        }
    };
    struct Case {
        const char* name;
        size_t target;  // index among the later tickers; 64 of them fill a word of flags
        std::function<void(Scene&, Probe&)> before;  // may be empty
        std::function<void(Scene&, Probe&)> change;
        int ticks;  // of the target in the frame of the change
    };
    // The changer is created before the targets, so later ticker i is number i + 1 counting from
    // 0. Target 5 shares the first run of 64 with the changer, 63 opens the second run, 100 lies
    // inside it, and 130 lies in the third with a whole blocked run before it.
    const std::vector<Case> cases = {
        {"disabled in the same word", 5, {}, [](Scene&, Probe& p) { p.SetEnabled(false); }, 0},
        {"disabled in a later word", 100, {}, [](Scene&, Probe& p) { p.SetEnabled(false); }, 0},
        {"enabled in the same word", 5, [](Scene&, Probe& p) { p.SetEnabled(false); },
         [](Scene&, Probe& p) { p.SetEnabled(true); }, 1},
        {"enabled in a later word", 100, [](Scene&, Probe& p) { p.SetEnabled(false); },
         [](Scene&, Probe& p) { p.SetEnabled(true); }, 1},
        {"activated past a word of blocked ones", 130,
         [](Scene&, Probe& p) { p.Object().SetActive(false); },
         [](Scene&, Probe& p) { p.Object().SetActive(true); }, 1},
        {"destroyed", 63, {}, [](Scene& s, Probe& p) { s.Destroy(&p); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> trace;
        Scene local{services};
        Changer* changer = local.CreateObject("changer")->AddComponent<Changer>();
        std::vector<Probe*> later;
        // Runs up to and including the target index, so the target is the last probe made and
        // later.back() finds it.
        for (size_t i = 0; i <= c.target; ++i) {
            Probe* p = local.CreateObject("later")->AddComponent<Probe>(
                &trace, i == c.target ? "target" : "other");
            // The others wait, so the target's word and those before it hold blocked ones.
            if (i != c.target) p->SetEnabled(false);
            later.push_back(p);
        }
        Probe& target = *later.back();
        // Counted in the log, which outlives a target destroyed on the way.
        auto targetTicks = [&trace] {
            return std::count(trace.begin(), trace.end(), std::string("target:tick"));
        };
        local.Frame(kFrame);  // everything starts
        if (c.before) c.before(local, target);
        // The target has already ticked in the starting frame, so only the difference counts. For
        // "enabled in the same word" the total goes from 1 to 2 in the frame of the change, which
        // gives the expected 1.
        const auto ticksBefore = targetTicks();
        // Holds references to locals of this loop pass. That is sound because the changer runs it
        // in the very next Frame and then drops it.
        changer->change = [&] { c.change(local, target); };
        local.Frame(kFrame);
        EXPECT_EQ(targetTicks() - ticksBefore, c.ticks);
        // And the frame after, it goes on as it was left.
        const auto ticksThen = targetTicks();
        local.Frame(kFrame);
        EXPECT_EQ(targetTicks() - ticksThen, c.ticks);
    }
}

TEST_F(SceneTest, AppEventsReachActiveComponentsOnly) {
    scene.CreateObject("a")->AddComponent<Probe>(&log, "a");
    SceneObject* b = scene.CreateObject("b");
    b->AddComponent<Probe>(&log, "b");
    b->SetActive(false);
    // Drops the wake and enable entries, and the disable from deactivating "b", so that the
    // comparison sees the application events alone.
    log.clear();
    scene.SendFocus(false);
    scene.SendPause(true);
    scene.SendQuit();
    EXPECT_EQ(log, (std::vector<std::string>{"a:unfocus", "a:pause", "a:quit"}));
}

// RequestReload only records the wish; the next Frame carries it out. The builder numbers its
// probes, so "level1:destroy" shows that the first level was torn down, and an object count of 1
// shows that the two levels do not remain side by side.
TEST_F(SceneTest, ReloadDestroysEverythingAndBuildsAgain) {
    int builds = 0;
    scene.SetBuilder([&](Scene& s) {
        ++builds;
        s.CreateObject("level")->AddComponent<Probe>(&log, "level" + std::to_string(builds));
    });
    scene.Build();
    Ref<SceneObject> first = scene.Find("level");
    ASSERT_TRUE(first);
    scene.RequestReload();
    scene.Frame(kFrame);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(first);
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_NE(std::find(log.begin(), log.end(), "level1:destroy"), log.end());
    // The initial Build counts as a load too, so one reload brings the count to 2.
    EXPECT_EQ(scene.LoadCount(), 2u);
}

// Frames keep ticking at scale zero, so anything that must stand still has to use deltaTime. Game
// time is compared exactly with zero, while unscaled time gets a tolerance because it is a sum of
// ten rounded steps, about 0.167 seconds.
TEST_F(SceneTest, TimeScaleZeroStopsGameTimeButNotFrames) {
    SceneObject* o = scene.CreateObject("o");
    Probe* p = o->AddComponent<Probe>(&log);
    scene.GetTime().timeScale = 0;
    for (int i = 0; i < 10; ++i)
        scene.Frame(kFrame);
    EXPECT_EQ(p->ticks, 10);
    EXPECT_EQ(scene.GetTime().time, 0.0);
    EXPECT_EQ(scene.GetTime().deltaTime, 0.0f);
    EXPECT_NEAR(scene.GetTime().unscaledTime, 10 * kFrame, 1e-6);
}

}  // namespace
