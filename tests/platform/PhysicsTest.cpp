#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

using Log = std::vector<std::string>;

// Logs every contact it hears as "<own object>:<enter|stay|exit>:<other volume's object>".
class ContactLog final : public Component {
public:
    explicit ContactLog(Log* log) : log_(log) {}
    void OnContactEnter(TriggerVolume& other) override {
        Write("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnContactStay(TriggerVolume& other) override { Write("stay", other); }
    void OnContactExit(TriggerVolume& other) override { Write("exit", other); }
    std::function<void(TriggerVolume&)> onEnter;

private:
    void Write(const char* what, TriggerVolume& other) {
        log_->push_back(Object().Name() + ":" + what + ":" + other.Object().Name());
    }
    Log* log_;
};

// Destroys its target from its tick, i.e. after the frame's physics steps.
class Destroyer final : public Component {
public:
    void Tick() override {
        if (SceneObject* t = target.Get()) GetScene().Destroy(t);
        target.Reset();
    }
    Ref<SceneObject> target;
};

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

struct Fixture {
    Services services;
    Scene scene{services};
    Log log;

    PhysicsWorld& World() { return scene.Physics(); }

    SceneObject* AddBox(const std::string& name, Vector3 position, Vector3 size = Vector3::One(),
                        Vector3 euler = {}) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        o->SetEulerAngles(euler);
        o->AddComponent<BoxTrigger>()->size = size;
        o->AddComponent<ContactLog>(&log);
        return o;
    }

    // A sphere volume on a kinematic body, moved by the test.
    SceneObject* AddProbe(const std::string& name, Vector3 position, float radius = 0.5f) {
        SceneObject* o = scene.CreateObject(name);
        o->SetPosition(position);
        o->AddComponent<SphereTrigger>()->radius = radius;
        o->AddComponent<PhysicsBody>()->isKinematic = true;
        o->AddComponent<ContactLog>(&log);
        return o;
    }

    Log Frame(float seconds = kStep) {
        log.clear();
        scene.Frame(seconds);
        return log;
    }
};

class PhysicsTest : public testing::Test, protected Fixture {};

TEST_F(PhysicsTest, EnterStayExitSequence) {
    AddBox("site", {0, 0, 0}, {2, 2, 2});
    SceneObject* probe = AddProbe("probe", {5, 0, 0});
    EXPECT_EQ(World().VolumeCount(), 2u);

    EXPECT_EQ(Frame(), Log{});
    probe->SetPosition({1.4f, 0, 0});
    // Both sides hear it; the volume registered first is reported first.
    EXPECT_EQ(Frame(),
              (Log{"site:enter:probe", "probe:enter:site", "site:stay:probe", "probe:stay:site"}));
    EXPECT_EQ(World().ContactCount(), 1u);
    EXPECT_EQ(Frame(), (Log{"site:stay:probe", "probe:stay:site"}));
    EXPECT_EQ(Frame(), (Log{"site:stay:probe", "probe:stay:site"}));

    probe->SetPosition({1.6f, 0, 0});
    EXPECT_EQ(Frame(), (Log{"site:exit:probe", "probe:exit:site"}));
    EXPECT_EQ(World().ContactCount(), 0u);
    EXPECT_EQ(Frame(), Log{});
}

TEST(PhysicsStepTest, StayOncePerPhysicsStep) {
    struct Case {
        const char* name;
        float frame;
        int frames;
        float timeScale;
        int stays;
    };
    const Case cases[] = {
        {"60 fps frames make 0 or 1 steps", 1.0f / 60, 6, 1, 5},
        {"one 0.1 s frame makes 5 steps", 0.1f, 1, 1, 5},
        {"time scale 0 makes none", 0.1f, 3, 0, 0},
        {"half speed halves the steps", 0.04f, 5, 0.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.AddBox("site", {0, 0, 0});
        f.AddProbe("probe", {0.5f, 0, 0});
        f.scene.GetTime().timeScale = c.timeScale;
        int stays = 0;
        for (int i = 0; i < c.frames; ++i) {
            int inFrame = 0;
            for (const std::string& line : f.Frame(c.frame))
                inFrame += line == "probe:stay:site";
            if (c.frame < kStep) {
                EXPECT_LE(inFrame, 1) << "frame " << i;
            }
            stays += inFrame;
        }
        EXPECT_EQ(stays, c.stays);
    }
}

TEST_F(PhysicsTest, ExitWhenDeactivatedOrDisabledAndEnterAgainAfter) {
    AddBox("site", {0, 0, 0});
    SceneObject* probe = AddProbe("probe", {0.5f, 0, 0});
    Frame();

    probe->SetActive(false);
    EXPECT_EQ(World().VolumeCount(), 1u);
    // The inactive side hears nothing.
    EXPECT_EQ(Frame(), (Log{"site:exit:probe"}));
    EXPECT_EQ(Frame(), Log{});
    probe->SetActive(true);
    EXPECT_EQ(Frame(),
              (Log{"site:enter:probe", "probe:enter:site", "site:stay:probe", "probe:stay:site"}));

    // A disabled volume ends its contacts; the rest of its object still hears the exit.
    probe->GetComponent<SphereTrigger>()->SetEnabled(false);
    EXPECT_EQ(Frame(), (Log{"site:exit:probe", "probe:exit:site"}));
    probe->GetComponent<SphereTrigger>()->SetEnabled(true);
    Frame();
    EXPECT_EQ(World().ContactCount(), 1u);

    // Without its body the probe is just another static volume.
    probe->GetComponent<PhysicsBody>()->SetEnabled(false);
    EXPECT_EQ(Frame(), (Log{"site:exit:probe", "probe:exit:site"}));
    EXPECT_EQ(Frame(), Log{});

    // A disabled listener is not called.
    probe->GetComponent<PhysicsBody>()->SetEnabled(true);
    probe->GetComponent<ContactLog>()->SetEnabled(false);
    EXPECT_EQ(Frame(), (Log{"site:enter:probe", "site:stay:probe"}));
}

// However a volume goes, the other side hears one exit naming it, and nothing is called on
// the destroyed side (the address sanitizer watches the rest).
TEST_F(PhysicsTest, ExitOnDestroyWithoutTouchingDestroyedComponents) {
    enum class How {
        BeforeFrame,
        FromTick,
        FromContact,
        FromContactTwoSteps,
        VolumeOnly,
        ReparentedAway
    };
    const How hows[] = {How::BeforeFrame,         How::FromTick,   How::FromContact,
                        How::FromContactTwoSteps, How::VolumeOnly, How::ReparentedAway};
    for (How how : hows) {
        SCOPED_TRACE(static_cast<int>(how));
        Fixture f;
        SceneObject* site = f.AddBox("site", {0, 0, 0});
        SceneObject* probe = f.AddProbe("probe", {5, 0, 0});
        auto* destroyer = site->AddComponent<Destroyer>();
        f.Frame();
        probe->SetPosition({0.5f, 0, 0});

        Log seen;
        auto append = [&](const Log& l) { seen.insert(seen.end(), l.begin(), l.end()); };
        switch (how) {
            case How::BeforeFrame:
                append(f.Frame());
                f.scene.Destroy(probe);
                append(f.Frame());
                break;
            case How::FromTick:
                // Destroyed after the step that found the contact: the exit goes out at the
                // end of the frame, while the probe can still be named.
                destroyer->target = probe;
                append(f.Frame());
                break;
            case How::FromContact:
            case How::FromContactTwoSteps:
                site->GetComponent<ContactLog>()->onEnter = [&](TriggerVolume& other) {
                    f.scene.Destroy(&other.Object());
                };
                append(f.Frame(how == How::FromContact ? kStep : 2 * kStep));
                break;
            case How::VolumeOnly:
                append(f.Frame());
                f.scene.Destroy(probe->GetComponent<SphereTrigger>());
                append(f.Frame());
                break;
            case How::ReparentedAway: {
                // Put away into an inactive holder by the first receiver, then destroyed.
                SceneObject* holder = f.scene.CreateObject("holder");
                holder->SetActive(false);
                site->GetComponent<ContactLog>()->onEnter = [holder](TriggerVolume& other) {
                    other.Object().SetParent(holder);
                };
                append(f.Frame());
                f.scene.Destroy(holder);
                append(f.Frame());
                break;
            }
        }
        append(f.Frame());
        append(f.Frame());

        int exits = 0, probeCalls = 0;
        for (const std::string& line : seen) {
            exits += line == "site:exit:probe";
            probeCalls += line.rfind("probe:", 0) == 0;
        }
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(f.World().ContactCount(), 0u);
        if (how == How::FromContact || how == How::FromContactTwoSteps ||
            how == How::ReparentedAway) {
            // Destroyed by the first receiver: the rest of that step skips the probe.
            EXPECT_EQ(seen, (Log{"site:enter:probe", "site:exit:probe"}));
        } else if (how == How::VolumeOnly) {
            // The probe's object lives on and hears its volume's exit.
            EXPECT_EQ(seen.back(), "probe:exit:site");
        } else {
            EXPECT_EQ(probeCalls, 2) << "only the first step's enter and stay";
        }
    }
}

TEST_F(PhysicsTest, SceneReloadEndsEveryContact) {
    AddBox("site", {0, 0, 0});
    AddProbe("probe", {0.5f, 0, 0});
    Frame();
    ASSERT_EQ(World().ContactCount(), 1u);
    scene.RequestReload();
    Frame();
    EXPECT_EQ(World().VolumeCount(), 0u);
    EXPECT_EQ(World().ContactCount(), 0u);
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(PhysicsTest, VolumesWithoutBodiesOrOfOneBodyNeverPair) {
    AddBox("a", {0, 0, 0});
    AddBox("b", {0.5f, 0, 0});
    SceneObject* lazy = AddProbe("lazy", {0, 0.5f, 0});
    lazy->GetComponent<PhysicsBody>()->SetEnabled(false);
    // Two overlapping volumes of one body (a character and its hand), away from the rest.
    SceneObject* body = AddProbe("body", {20, 0, 0});
    SceneObject* hand = scene.CreateObject("hand", body);
    hand->SetLocalPosition({0.5f, 0, 0});
    hand->AddComponent<SphereTrigger>();
    hand->AddComponent<ContactLog>(&log);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(World().ContactCount(), 0u);
    EXPECT_EQ(World().LastPairTests(), 0u);
}

TEST_F(PhysicsTest, ChildVolumeReportsToTheBodysObject) {
    AddBox("crate", {0, 0, 0});
    SceneObject* worker = scene.CreateObject("worker");
    worker->SetPosition({10, 0, 0});
    worker->AddComponent<PhysicsBody>()->isKinematic = true;
    worker->AddComponent<ContactLog>(&log);
    SceneObject* hand = scene.CreateObject("hand", worker);
    hand->SetLocalPosition({1, 0, 0});
    hand->AddComponent<SphereTrigger>();
    hand->AddComponent<ContactLog>(&log);
    EXPECT_EQ(hand->GetComponent<SphereTrigger>()->AttachedBody(),
              worker->GetComponent<PhysicsBody>());
    EXPECT_EQ(Frame(), Log{});

    worker->SetPosition({-0.5f, 0, 0});  // the hand moves with it onto the crate
    EXPECT_EQ(Frame(), (Log{"crate:enter:hand", "hand:enter:crate", "worker:enter:crate",
                            "crate:stay:hand", "hand:stay:crate", "worker:stay:crate"}));

    // The worker outlives its hand's volume and hears the exit.
    hand->SetActive(false);
    EXPECT_EQ(Frame(), (Log{"crate:exit:hand", "worker:exit:crate"}));
}

TEST_F(PhysicsTest, ReportsFollowRegistrationOrder) {
    // Spread over several grid cells, so neither the cells nor the hash give this order.
    AddBox("first", {4, 0, -3});
    AddBox("second", {-3, 2, 1});
    AddBox("third", {1, -3, 4});
    AddProbe("probe", {0, 0, 0}, 6);
    Log enters;
    for (const std::string& line : Frame()) {
        if (line.find(":enter:") != std::string::npos) enters.push_back(line);
    }
    EXPECT_EQ(enters, (Log{"first:enter:probe", "probe:enter:first", "second:enter:probe",
                           "probe:enter:second", "third:enter:probe", "probe:enter:third"}));
    EXPECT_EQ(Frame(), (Log{"first:stay:probe", "probe:stay:first", "second:stay:probe",
                            "probe:stay:second", "third:stay:probe", "probe:stay:third"}));
}

TEST_F(PhysicsTest, TwoBodiesMeetingHearEachOtherOnce) {
    SceneObject* left = AddProbe("left", {-3, 0, 0});
    AddProbe("right", {3, 0, 0});
    // A dropped crate: a falling body with its own volume.
    SceneObject* crate = scene.CreateObject("crate");
    crate->SetPosition({0, 0.5f, 20});
    crate->AddComponent<BoxTrigger>();
    crate->AddComponent<PhysicsBody>()->restOffset = 0.5f;
    crate->AddComponent<ContactLog>(&log);
    Frame();

    left->SetPosition({2.2f, 0, 0});
    EXPECT_EQ(Frame(),
              (Log{"left:enter:right", "right:enter:left", "left:stay:right", "right:stay:left"}));
    EXPECT_EQ(Frame(), (Log{"left:stay:right", "right:stay:left"}));
    left->SetPosition({0, 0.5f, 20.5f});
    EXPECT_EQ(Frame(), (Log{"left:exit:right", "right:exit:left", "left:enter:crate",
                            "crate:enter:left", "left:stay:crate", "crate:stay:left"}));
    EXPECT_EQ(World().ContactCount(), 1u);
}

TEST_F(PhysicsTest, VolumesAddedDuringAStepJoinTheNextOne) {
    SceneObject* site = AddBox("site", {0, 0, 0});
    SceneObject* probe = AddProbe("probe", {5, 0, 0});
    site->GetComponent<ContactLog>()->onEnter = [&](TriggerVolume&) {
        SceneObject* late = scene.CreateObject("late");
        late->SetPosition(probe->Position());
        late->AddComponent<SphereTrigger>();
        late->AddComponent<ContactLog>(&log);
    };
    Frame();
    probe->SetPosition({0.5f, 0, 0});
    EXPECT_EQ(Frame(),
              (Log{"site:enter:probe", "probe:enter:site", "site:stay:probe", "probe:stay:site"}));
    EXPECT_EQ(World().VolumeCount(), 3u);
    EXPECT_EQ(Frame(), (Log{"site:stay:probe", "probe:stay:site", "probe:enter:late",
                            "late:enter:probe", "probe:stay:late", "late:stay:probe"}));
}

// The world looks only at volumes it has heard changed: each way a volume can start or stop
// touching a fixed site without itself being moved must still be noticed in the next step.
TEST(PhysicsChangeTest, ChangesAreNoticedWithoutTheVolumeMoving) {
    struct Case {
        const char* name;
        // Builds the volume that changes, beside a bodiless 2 x 2 x 2 site at the origin.
        std::function<void(Fixture&)> build;
        std::function<void(Fixture&)> change;
        size_t before, after;  // contacts
    };
    auto kinematic = [](SceneObject* o) { o->AddComponent<PhysicsBody>()->isKinematic = true; };
    auto boxAt = [&](Fixture& f, Vector3 at, Vector3 size) {
        SceneObject* o = f.scene.CreateObject("mover");
        o->SetPosition(at);
        o->AddComponent<BoxTrigger>()->size = size;
        kinematic(o);
    };
    auto mover = [](Fixture& f) { return f.scene.Find("mover"); };
    auto box = [&](Fixture& f) { return mover(f)->GetComponent<BoxTrigger>(); };
    auto sphere = [&](Fixture& f) { return f.scene.Find("mover")->GetComponent<SphereTrigger>(); };
    const std::vector<Case> cases = {
        {"a box grown in place",
         [&](Fixture& f) {
             boxAt(f, {2, 0, 0}, {1, 1, 1});
         },
         [&](Fixture& f) {
             box(f)->size = {3, 1, 1};
             box(f)->ShapeChanged();
         },
         0, 1},
        {"a box shrunk in place",
         [&](Fixture& f) {
             boxAt(f, {1.5f, 0, 0}, {2, 1, 1});
         },
         [&](Fixture& f) {
             box(f)->size = {0.5f, 1, 1};
             box(f)->ShapeChanged();
         },
         1, 0},
        {"a sphere's radius grown",
         [](Fixture& f) {
             f.AddProbe("mover", {2, 0, 0});
         },
         [&](Fixture& f) {
             sphere(f)->radius = 1.5f;
             sphere(f)->ShapeChanged();
         },
         0, 1},
        {"a centre moved off the object",
         [](Fixture& f) {
             f.AddProbe("mover", {3, 0, 0});
         },
         [&](Fixture& f) {
             sphere(f)->center = {-2, 0, 0};
             sphere(f)->ShapeChanged();
         },
         0, 1},
        {"a grandparent moved",
         [&](Fixture& f) {
             SceneObject* root = f.scene.CreateObject("root");
             root->SetPosition({10, 0, 0});
             SceneObject* carrier = f.scene.CreateObject("carrier", root);
             kinematic(carrier);
             f.scene.CreateObject("mover", carrier)->AddComponent<SphereTrigger>();
         },
         [](Fixture& f) {
             f.scene.Find("root")->SetPosition({0, 0, 0});
         },
         0, 1},
        {"a body added to the volume's parent",
         [](Fixture& f) {
             SceneObject* carrier = f.scene.CreateObject("carrier");
             f.scene.CreateObject("mover", carrier)->AddComponent<SphereTrigger>();
         },
         [&](Fixture& f) { kinematic(f.scene.Find("carrier")); }, 0, 1},
        {"the body of the volume's parent disabled",
         [&](Fixture& f) {
             SceneObject* carrier = f.scene.CreateObject("carrier");
             kinematic(carrier);
             f.scene.CreateObject("mover", carrier)->AddComponent<SphereTrigger>();
         },
         [](Fixture& f) {
             f.scene.Find("carrier")->GetComponent<PhysicsBody>()->SetEnabled(false);
         },
         1, 0},
        {"a bodiless volume taken up by a body",
         [&](Fixture& f) {
             SceneObject* carrier = f.scene.CreateObject("carrier");
             carrier->SetPosition({20, 0, 0});
             kinematic(carrier);
             f.scene.CreateObject("mover")->AddComponent<SphereTrigger>();
         },
         [](Fixture& f) { f.scene.Find("mover")->SetParent(f.scene.Find("carrier")); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.AddBox("site", {0, 0, 0}, {2, 2, 2});
        c.build(f);
        f.Frame();
        f.Frame();
        EXPECT_EQ(f.World().ContactCount(), c.before);
        c.change(f);
        f.Frame();
        EXPECT_EQ(f.World().ContactCount(), c.after);
        EXPECT_EQ(mover(f)->Position().y, 0);  // nothing fell: the test moved nothing else
    }
}

// Hears contacts but cares about none: a pair it alone hears is never tested.
class Declines final : public Component {
public:
    void OnContactEnter(TriggerVolume&) override {}
    bool ListensForContactWith(const SceneObject&) const override { return false; }
};

// Logs the stays it hears, and cares only about volumes whose object has the tag or the name
// it is given.
class Picky final : public Component {
public:
    Picky(Log* log, std::string wanted) : log_(log), wanted_(std::move(wanted)) {}
    void OnContactStay(TriggerVolume& other) override {
        log_->push_back(Object().Name() + ":picky stay:" + other.Object().Name());
    }
    bool ListensForContactWith(const SceneObject& other) const override {
        return other.Tag() == wanted_ || other.Name() == wanted_;
    }

private:
    Log* log_;
    std::string wanted_;
};

// Who hears a pair's contacts, and whether anyone cares, is found again after a listener is
// added or goes or a tag or name changes, on either side and on a body's object; the probe
// keeps moving within the site, so the pair is looked at in every step.
TEST(PhysicsListenerTest, ListenerChangesAreHeardInTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> build;  // beside a bare 2 x 2 x 2 site at the origin
        std::function<void(Fixture&)> change;
        size_t before, after;  // contacts
        Log heard;             // in the second frame after the change
    };
    auto site = [](Fixture& f) { return f.scene.Find("site"); };
    auto bareProbe = [](Fixture& f, SceneObject* parent) {
        SceneObject* o = f.scene.CreateObject("probe", parent);
        o->AddComponent<SphereTrigger>()->radius = 0.25f;
        return o;
    };
    auto kinematic = [](SceneObject* o) { o->AddComponent<PhysicsBody>()->isKinematic = true; };
    const std::vector<Case> cases = {
        {"a listener added beside one that declines",
         [&](Fixture& f) {
             site(f)->AddComponent<Declines>();
             kinematic(bareProbe(f, nullptr));
         },
         [&](Fixture& f) { site(f)->AddComponent<ContactLog>(&f.log); }, 0, 1,
         Log{"site:stay:probe"}},
        {"a listener added on the body's object",
         [&](Fixture& f) {
             site(f)->AddComponent<Declines>();
             SceneObject* worker = f.scene.CreateObject("worker");
             kinematic(worker);
             bareProbe(f, worker);
         },
         [](Fixture& f) { f.scene.Find("worker")->AddComponent<ContactLog>(&f.log); }, 0, 1,
         Log{"worker:stay:site"}},
        {"the only listener, which declined, destroyed",
         [&](Fixture& f) {
             site(f)->AddComponent<Declines>();
             kinematic(bareProbe(f, nullptr));
         },
         [&](Fixture& f) { f.scene.Destroy(site(f)->GetComponent<Declines>()); }, 0, 1, Log{}},
        {"a seventh listener on one object",
         [&](Fixture& f) {
             for (int i = 0; i < 6; ++i)
                 site(f)->AddComponent<ContactLog>(&f.log);
             kinematic(bareProbe(f, nullptr));
         },
         [&](Fixture& f) { site(f)->AddComponent<ContactLog>(&f.log); }, 1, 1,
         Log(7, "site:stay:probe")},
        {"one side's receiver destroyed",
         [&](Fixture& f) {
             site(f)->AddComponent<ContactLog>(&f.log);
             SceneObject* probe = bareProbe(f, nullptr);
             kinematic(probe);
             probe->AddComponent<ContactLog>(&f.log);
         },
         [&](Fixture& f) { f.scene.Destroy(site(f)->GetComponent<ContactLog>()); }, 1, 1,
         Log{"probe:stay:site"}},
        {"the only listener that cared destroyed, beside one that declines",
         [&](Fixture& f) {
             site(f)->AddComponent<Declines>();
             site(f)->AddComponent<ContactLog>(&f.log);
             kinematic(bareProbe(f, nullptr));
         },
         [&](Fixture& f) { f.scene.Destroy(site(f)->GetComponent<ContactLog>()); }, 1, 0, Log{}},
        {"the moving probe given the tag the site listens for",
         [&](Fixture& f) {
             site(f)->AddComponent<Picky>(&f.log, "visitor");
             kinematic(bareProbe(f, nullptr));
         },
         [](Fixture& f) { f.scene.Find("probe")->SetTag("visitor"); }, 0, 1,
         Log{"site:picky stay:probe"}},
        {"the moving probe's tag taken away",
         [&](Fixture& f) {
             site(f)->AddComponent<Picky>(&f.log, "visitor");
             SceneObject* probe = bareProbe(f, nullptr);
             kinematic(probe);
             probe->SetTag("visitor");
         },
         [](Fixture& f) { f.scene.Find("probe")->SetTag(""); }, 1, 0, Log{}},
        {"the resting site given the tag the probe listens for",
         [&](Fixture& f) {
             SceneObject* probe = bareProbe(f, nullptr);
             kinematic(probe);
             probe->AddComponent<Picky>(&f.log, "gate");
         },
         [&](Fixture& f) { site(f)->SetTag("gate"); }, 0, 1, Log{"probe:picky stay:site"}},
        {"the moving probe renamed to the name the site listens for",
         [&](Fixture& f) {
             site(f)->AddComponent<Picky>(&f.log, "guest");
             kinematic(bareProbe(f, nullptr));
         },
         [](Fixture& f) { f.scene.Find("probe")->SetName("guest"); }, 0, 1,
         Log{"site:picky stay:guest"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.scene.CreateObject("site")->AddComponent<BoxTrigger>()->size = {2, 2, 2};
        c.build(f);
        SceneObject* mover = f.scene.Find("worker");
        if (!mover) mover = f.scene.Find("probe");
        ASSERT_NE(mover, nullptr);
        int frame = 0;
        auto step = [&] {
            mover->SetPosition({0.25f + 0.1f * static_cast<float>(frame++ % 2), 0, 0});
            return f.Frame();
        };
        step();
        step();
        EXPECT_EQ(f.World().ContactCount(), c.before);
        c.change(f);
        step();
        EXPECT_EQ(step(), c.heard);
        EXPECT_EQ(f.World().ContactCount(), c.after);
    }
}

// From its tick, i.e. after the frame's physics steps, destroys `body` and its own object,
// which as it goes destroys `volume`: that one goes in a later pass of the same end-of-frame
// flush, after the body was freed.
class DestroysInTurn final : public Component {
public:
    void Tick() override {
        if (!armed) return;
        armed = false;
        GetScene().Destroy(body.Get());
        GetScene().Destroy(&Object());
    }
    void OnDestroy() override { GetScene().Destroy(volume.Get()); }
    bool armed = false;
    Ref<Component> body, volume;
};

// The exits a volume owes as it goes reach a hand whose body was freed just before, and the
// object that body was on.
TEST_F(PhysicsTest, ExitsAfterABodyWentReachItsFormerObject) {
    SceneObject* site = AddBox("site", {0, 0, 0});
    SceneObject* worker = scene.CreateObject("worker");
    worker->AddComponent<PhysicsBody>()->isKinematic = true;
    worker->AddComponent<ContactLog>(&log);
    SceneObject* hand = scene.CreateObject("hand", worker);
    hand->AddComponent<SphereTrigger>();
    hand->AddComponent<ContactLog>(&log);
    auto* trigger = scene.CreateObject("trigger")->AddComponent<DestroysInTurn>();
    trigger->body = worker->GetComponent<PhysicsBody>();
    trigger->volume = site->GetComponent<BoxTrigger>();
    Frame();
    EXPECT_EQ(World().ContactCount(), 1u);

    trigger->armed = true;
    EXPECT_EQ(Frame(), (Log{"site:stay:hand", "hand:stay:site", "worker:stay:site",
                            "site:exit:hand", "hand:exit:site", "worker:exit:site"}));
    EXPECT_EQ(World().ContactCount(), 0u);
    EXPECT_EQ(Frame(), Log{});
}

// Cases where the volumes' world bounds overlap but the volumes do not, or only just touch.
TEST(PhysicsOverlapTest, RotatedAndScaledShapes) {
    struct Volume {
        TriggerVolume::Shape shape;
        Vector3 position;
        Quaternion rotation;
        Vector3 size;  // box size, or radius in x for a sphere
        Vector3 scale = Vector3::One();
    };
    using S = TriggerVolume::Shape;
    const Quaternion none = Quaternion::Identity();
    const Quaternion yaw30 = Quaternion::Euler(0, 30, 0);
    const Quaternion yaw45 = Quaternion::Euler(0, 45, 0);
    // Two thin rods, one along x rolled 45 degrees, one along z rolled 45 degrees, the second
    // lifted by d: they touch at d = 0.2 * sqrt(2) = 0.283, and only the cross product of
    // their long edges separates them. Turned as a whole so no axis is a world axis.
    const Quaternion turn = Quaternion::Euler(30, 40, 20);
    const Volume rodA{S::Box, {0, 0, 0}, turn * Quaternion::Euler(45, 0, 0), {10, 0.2f, 0.2f}};
    auto rodB = [&](float d) {
        return Volume{
            S::Box, turn * Vector3{0, d, 0}, turn * Quaternion::Euler(0, 0, 45), {0.2f, 0.2f, 10}};
    };
    struct Case {
        const char* name;
        Volume a, b;
        bool overlap;
        bool boundsOverlap;
    };
    const Case cases[] = {
        // A tilted slab 10 x 1 x 10 and a small box above or within it: over the slab's
        // middle on two of its axes, so only the distance along its normal decides.
        {"box centred within a tilted slab",
         {S::Box, {0, 0, 0}, Quaternion::Euler(30, 0, 0), {10, 1, 10}},
         {S::Box, Quaternion::Euler(30, 0, 0) * Vector3{2, 0.2f, -3}, none, {0.5f, 0.5f, 0.5f}},
         true,
         true},
        {"box below a tilted slab, within its bounds",
         {S::Box, {0, 0, 0}, Quaternion::Euler(30, 0, 0), {10, 1, 10}},
         {S::Box, Quaternion::Euler(30, 0, 0) * Vector3{2, -1, -3}, none, {0.5f, 0.5f, 0.5f}},
         false,
         true},
        {"sphere beyond the corner of a yawed box",
         {S::Box, {0, 0, 0}, yaw45, {2, 2, 2}},
         {S::Sphere, {1.2f, 0, 1.2f}, none, {0.3f, 0, 0}},
         false,
         true},
        {"sphere touching a yawed face",
         {S::Box, {0, 0, 0}, yaw30, {2, 2, 2}},
         {S::Sphere, yaw30 * Vector3{1.5f, 0, 0}, none, {0.5f, 0, 0}},
         true,
         true},
        {"sphere just off a yawed face",
         {S::Box, {0, 0, 0}, yaw30, {2, 2, 2}},
         {S::Sphere, yaw30 * Vector3{1.52f, 0, 0}, none, {0.5f, 0, 0}},
         false,
         true},
        {"yawed boxes apart along their own axis",
         {S::Box, {0, 0, 0}, yaw45, {2, 2, 2}},
         {S::Box, {2.1f, 0, 2.1f}, yaw45, {2, 2, 2}},
         false,
         true},
        {"yawed boxes overlapping",
         {S::Box, {0, 0, 0}, yaw45, {2, 2, 2}},
         {S::Box, {1.3f, 0, 1.3f}, yaw45, {2, 2, 2}},
         true,
         true},
        {"boxes face to face",
         {S::Box, {0, 0, 0}, yaw30, {2, 2, 2}},
         {S::Box, yaw30 * Vector3{2, 0, 0}, yaw30, {2, 2, 2}},
         true,
         true},
        {"rods apart across their edges", rodA, rodB(0.35f), false, true},
        {"rods crossing", rodA, rodB(0.25f), true, true},
        {"scale applies before rotation",
         {S::Box, {0, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1}, {4, 1, 1}},
         {S::Sphere, {1.9f, 0, 0}, none, {0.2f, 0, 0}},
         false,
         false},
        {"scaled box reaches along its turned axis",
         {S::Box, {0, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1}, {4, 1, 1}},
         {S::Sphere, {0, 0, 1.9f}, none, {0.2f, 0, 0}},
         true,
         true},
        {"sphere radius takes the largest scale axis",
         {S::Sphere, {0, 0, 0}, none, {0.5f, 0, 0}, {1, 3, 1}},
         {S::Box, {1.9f, 0, 0}, none, {1, 1, 1}},
         true,
         true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto make = [&](const Volume& v, const char* name) -> TriggerVolume* {
            SceneObject* o = f.scene.CreateObject(name);
            o->SetPosition(v.position);
            o->SetRotation(v.rotation);
            o->SetLocalScale(v.scale);
            if (v.shape == S::Box) {
                auto* box = o->AddComponent<BoxTrigger>();
                box->size = v.size;
                return box;
            }
            auto* sphere = o->AddComponent<SphereTrigger>();
            sphere->radius = v.size.x;
            return sphere;
        };
        TriggerVolume* a = make(c.a, "a");
        TriggerVolume* b = make(c.b, "b");

        Vector3 aMin, aMax, bMin, bMax;
        a->WorldBounds(aMin, aMax);
        b->WorldBounds(bMin, bMax);
        const bool bounds = aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y &&
                            bMin.y <= aMax.y && aMin.z <= bMax.z && bMin.z <= aMax.z;
        EXPECT_EQ(bounds, c.boundsOverlap);
        EXPECT_EQ(a->Overlaps(*b), c.overlap);
        EXPECT_EQ(b->Overlaps(*a), c.overlap);

        // The world agrees once one side has a body.
        a->Object().AddComponent<PhysicsBody>()->isKinematic = true;
        f.Frame();
        EXPECT_EQ(f.World().ContactCount(), c.overlap ? 1u : 0u);
    }
}

// Boxes turned about the vertical only, as nearly every volume standing on the ground is: their
// world bounds, and a twin placed along each of the box's own axes, which overlaps it up to one
// box width away and no further.
TEST(PhysicsOverlapTest, BoxesTurnedAboutTheVertical) {
    struct Case {
        const char* name;
        float yaw;
        Vector3 size, scale;
        Vector3 reach;  // half the extent of the bounds along each world axis
    };
    const Case cases[] = {
        {"unturned", 0, {2, 1, 4}, {1, 1, 1}, {1, 0.5f, 2}},
        {"a quarter turn swaps width and depth", 90, {2, 1, 4}, {1, 1, 1}, {2, 0.5f, 1}},
        // 1 * cos 30 + 2 * sin 30 across, 1 * sin 30 + 2 * cos 30 deep.
        {"turned by 30 degrees", 30, {2, 1, 4}, {1, 1, 1}, {1.8660254f, 0.5f, 2.2320508f}},
        {"scaled, then turned by 45 degrees",
         45,
         {1, 1, 1},
         {2, 3, 4},
         {2.1213203f, 1.5f, 2.1213203f}},
    };
    const Vector3 centre{10, 1, -3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto make = [&](Vector3 at) {
            SceneObject* o = f.scene.CreateObject("box");
            o->SetPosition(at);
            o->SetEulerAngles({0, c.yaw, 0});
            o->SetLocalScale(c.scale);
            auto* box = o->AddComponent<BoxTrigger>();
            box->size = c.size;
            return box;
        };
        BoxTrigger* box = make(centre);
        Vector3 min, max;
        box->WorldBounds(min, max);
        EXPECT_NEAR(min.x, 10 - c.reach.x, 1e-5f);
        EXPECT_NEAR(max.x, 10 + c.reach.x, 1e-5f);
        EXPECT_NEAR(min.y, 1 - c.reach.y, 1e-5f);
        EXPECT_NEAR(max.y, 1 + c.reach.y, 1e-5f);
        EXPECT_NEAR(min.z, -3 - c.reach.z, 1e-5f);
        EXPECT_NEAR(max.z, -3 + c.reach.z, 1e-5f);

        const Quaternion turn = Quaternion::Euler(0, c.yaw, 0);
        const Vector3 axes[] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
        const float widths[] = {c.size.x * c.scale.x, c.size.y * c.scale.y, c.size.z * c.scale.z};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Vector3 along = turn * axes[i];
            EXPECT_TRUE(box->Overlaps(*make(centre + along * (widths[i] - 0.01f))));
            EXPECT_FALSE(box->Overlaps(*make(centre + along * (widths[i] + 0.01f))));
        }
    }
}

// The grid must find exactly the pairs an all-pairs test finds, while testing only a few.
TEST_F(PhysicsTest, GridFindsWhatAllPairsFindsAndTestsFew) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-50, 50), extent(0.3f, 3), angle(0, 360);
    std::vector<TriggerVolume*> statics;
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o =
            AddBox("box", {place(rng), extent(rng) - 1.5f, place(rng)},
                   {extent(rng), extent(rng), extent(rng)}, {angle(rng), angle(rng), angle(rng)});
        statics.push_back(o->GetComponent<BoxTrigger>());
    }
    // A level-wide area, kept out of the grid cells.
    statics.push_back(AddBox("area", {0, 0, 0}, {120, 1, 120})->GetComponent<BoxTrigger>());
    SceneObject* probe = AddProbe("probe", {0, 0, 0}, 0.7f);
    auto* sphere = probe->GetComponent<SphereTrigger>();

    auto check = [&](Vector3 at) {
        probe->SetPosition(at);
        Frame();
        size_t expected = 0;
        for (TriggerVolume* s : statics)
            expected += sphere->Overlaps(*s);
        EXPECT_EQ(World().ContactCount(), expected) << at.x << " " << at.y << " " << at.z;
        return World().LastPairTests();
    };
    size_t mostTests = 0;
    for (int i = 0; i < 200; ++i) {
        // Every fifth position sits on a cell border, where a volume spans two cells.
        Vector3 at{place(rng), extent(rng) - 1.5f, place(rng)};
        if (i % 5 == 0) at.x = 4.0f * static_cast<int>(at.x / 4);
        mostTests = std::max(mostTests, check(at));
    }
    EXPECT_LT(mostTests, 60u) << "of " << statics.size() << " volumes";

    // A probe larger than the grid is meant for tests against everything, and still exact.
    sphere->radius = 30;
    check({10, 0, -5});
    EXPECT_GT(World().ContactCount(), 100u);
}

// Probes walking in small steps stay in their cells for most steps and cross cell borders on
// both sides of zero, on every axis; some volumes come and others go meanwhile, in cells never
// used before (so the grid's table grows), and the contacts are always those an all-pairs test
// finds.
TEST_F(PhysicsTest, WalkingProbesFindWhatAllPairsFinds) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> place(-10, 10), extent(0.2f, 2), angle(0, 360);
    std::vector<Ref<SceneObject>> statics;  // the destroyed ones read as none once freed
    auto addStatic = [&](Vector3 at) {
        statics.push_back(
            AddBox("box", at, {extent(rng), extent(rng), extent(rng)}, {0, angle(rng), 0}));
    };
    for (int i = 0; i < 300; ++i)
        addStatic({place(rng), place(rng) * 0.2f, place(rng)});
    struct Walker {
        SceneObject* probe;
        Vector3 from, step;
    };
    // Radii from well within a 4-unit cell to spanning two of them.
    const Walker walkers[] = {
        {AddProbe("small", {}, 0.05f), {-9.3f, -0.7f, 8.1f}, {0.13f, 0.011f, -0.11f}},
        {AddProbe("middle", {}, 0.6f), {7.9f, 0.9f, -8.7f}, {-0.09f, -0.013f, 0.17f}},
        {AddProbe("large", {}, 2.5f), {-4.1f, 4.3f, -0.2f}, {0.07f, -0.06f, 0.05f}},
    };
    auto expectAllPairs = [&](int frame) {
        size_t expected = 0;
        for (const Walker& w : walkers) {
            const auto* sphere = w.probe->GetComponent<SphereTrigger>();
            for (const Ref<SceneObject>& s : statics) {
                if (s && !s->IsDestroyed())
                    expected += sphere->Overlaps(*s->GetComponent<BoxTrigger>());
            }
        }
        // The probes meet each other too.
        for (size_t i = 0; i < std::size(walkers); ++i) {
            for (size_t j = i + 1; j < std::size(walkers); ++j) {
                expected += walkers[i].probe->GetComponent<SphereTrigger>()->Overlaps(
                    *walkers[j].probe->GetComponent<SphereTrigger>());
            }
        }
        EXPECT_EQ(World().ContactCount(), expected) << "frame " << frame;
    };
    for (int frame = 0; frame < 150; ++frame) {
        for (const Walker& w : walkers)
            w.probe->SetPosition(w.from + w.step * static_cast<float>(frame));
        if (frame == 50) {
            // Far apart, each in cells of its own.
            for (int i = 0; i < 400; ++i)
                addStatic({1000.0f + 10.0f * static_cast<float>(i), 0, -500});
            // And a few where the probes walk.
            for (int i = 0; i < 20; ++i)
                addStatic({place(rng), place(rng) * 0.2f, place(rng)});
        }
        if (frame == 100) {
            for (size_t i = 0; i < statics.size(); i += 3)
                scene.Destroy(statics[i].Get());
        }
        Frame();
        expectAllPairs(frame);
    }
}

TEST_F(PhysicsTest, FallingBodyComesToRestOnTheGround) {
    SceneObject* crate = scene.CreateObject("crate");
    crate->SetPosition({0, 5, 0});
    auto* body = crate->AddComponent<PhysicsBody>();
    body->restOffset = 0.5f;
    body->velocity = {2, 0, 0};
    const float frame = 1.0f / 60;

    for (int i = 0; i < 30; ++i)
        scene.Frame(frame);
    // Free fall: 5 - g t^2 / 2 after half a second, up to the step's rounding.
    EXPECT_NEAR(crate->Position().y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_FALSE(body->IsResting());

    double landed = -1, rested = -1;
    for (int i = 0; i < 180 && rested < 0; ++i) {
        scene.Frame(frame);
        const double now = scene.GetTime().time;
        if (landed < 0 && crate->Position().y <= 0.5f + 1e-4f) landed = now;
        if (body->IsResting()) rested = now;
    }
    ASSERT_GE(landed, 0);
    ASSERT_GE(rested, 0);
    EXPECT_LT(rested - landed, 0.6) << "slides to a stop well within a second";
    EXPECT_FLOAT_EQ(crate->Position().y, 0.5f);
    EXPECT_EQ(body->velocity, Vector3{});

    const Vector3 restingAt = crate->Position();
    EXPECT_GT(restingAt.x, 2 * 0.9f) << "kept its horizontal speed while falling";
    for (int i = 0; i < 60; ++i)
        scene.Frame(frame);
    EXPECT_EQ(crate->Position(), restingAt);

    // Put on a shelf by the game, it falls again.
    crate->SetPosition({0, 3, 0});
    scene.Frame(frame);
    EXPECT_FALSE(body->IsResting());
    EXPECT_LT(crate->Position().y, 3);
}

TEST_F(PhysicsTest, AddForcePushesOnce) {
    SceneObject* crate = scene.CreateObject("crate");
    auto* body = crate->AddComponent<PhysicsBody>();
    body->mass = 2;
    scene.Frame(kStep);
    ASSERT_TRUE(body->IsResting());

    auto push = [&] {
        const float startX = crate->Position().x;
        body->AddForce({100, 0, 0});
        EXPECT_FALSE(body->IsResting());
        scene.Frame(kStep);
        // F / m * dt = 1 unit per second, for one step.
        EXPECT_NEAR(crate->Position().x - startX, 1.0f * kStep, 1e-4f);
        for (int i = 0; i < 50; ++i)
            scene.Frame(kStep);
        EXPECT_TRUE(body->IsResting());
        return crate->Position().x - startX;
    };
    const float first = push();
    EXPECT_GT(first, kStep);
    EXPECT_LT(first, 10 * kStep) << "friction, not a lasting force";
    EXPECT_NEAR(push(), first, 1e-4f) << "a second push moves it as far again";

    // A kinematic body ignores pushes, and keeps none for later.
    body->isKinematic = true;
    body->AddForce({100, 0, 0});
    const Vector3 at = crate->Position();
    scene.Frame(kStep);
    body->isKinematic = false;
    scene.Frame(kStep);
    EXPECT_NEAR(crate->Position().x, at.x, 1e-5f);
}

// A body at rest is left alone until something could set it going; each of these must.
TEST(PhysicsSleepTest, RestingBodiesWakeForWhatCanMoveThem) {
    using Change = std::function<void(SceneObject& crate, PhysicsBody& body, PhysicsWorld& world)>;
    struct Case {
        const char* name;
        Change change;
        float restHeight;  // where the crate rests a second later, from its rest at 0.5
        bool slides;       // off its place along z
        bool restingAfterOneStep;
    };
    const Case cases[] = {
        {"left alone", [](SceneObject&, PhysicsBody&, PhysicsWorld&) {}, 0.5f, false, true},
        {"lifted by the game",
         [](SceneObject& c, PhysicsBody&, PhysicsWorld&) { c.SetPosition({0, 3, 0}); }, 0.5f,
         false, false},
        {"its parent lifted",
         [](SceneObject& c, PhysicsBody&, PhysicsWorld&) { c.Parent()->SetPosition({0, 2, 0}); },
         0.5f, false, false},
        {"the ground lowered",
         [](SceneObject&, PhysicsBody&, PhysicsWorld& w) { w.groundHeight = -1; }, -0.5f, false,
         false},
        {"a higher rest offset",
         [](SceneObject&, PhysicsBody& b, PhysicsWorld&) { b.restOffset = 0.8f; }, 0.8f, false,
         true},
        {"given a velocity",
         [](SceneObject&, PhysicsBody& b, PhysicsWorld&) { b.velocity = {0, 0, 3}; }, 0.5f, true,
         false},
        {"pushed", [](SceneObject&, PhysicsBody& b, PhysicsWorld&) { b.AddForce({0, 0, 150}); },
         0.5f, true, false},
        {"made kinematic",
         [](SceneObject&, PhysicsBody& b, PhysicsWorld&) { b.isKinematic = true; }, 0.5f, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services services;
        Scene scene(services);
        // Bodies before and after the crate, the first one removed: the crate's place among
        // the bodies moves down while it sleeps.
        SceneObject* first = scene.CreateObject("first");
        first->AddComponent<PhysicsBody>();
        SceneObject* shelf = scene.CreateObject("shelf");
        SceneObject* crate = scene.CreateObject("crate", shelf);
        crate->SetPosition({0, 0.5f, 0});
        auto* body = crate->AddComponent<PhysicsBody>();
        body->restOffset = 0.5f;
        scene.CreateObject("last")->AddComponent<PhysicsBody>();
        PhysicsWorld& world = scene.Physics();
        scene.Frame(kStep);
        ASSERT_TRUE(body->IsResting());
        scene.Destroy(first);
        for (int i = 0; i < 5; ++i)
            scene.Frame(kStep);
        ASSERT_EQ(world.AwakeBodyCount(), 0u) << "both rest";

        c.change(*crate, *body, world);
        scene.Frame(kStep);
        EXPECT_EQ(body->IsResting(), c.restingAfterOneStep);
        for (int i = 0; i < 50; ++i)
            scene.Frame(kStep);
        const Vector3 at = crate->Position();
        EXPECT_NEAR(at.x, 0, 1e-5f);
        EXPECT_NEAR(at.y, c.restHeight, 1e-5f);
        if (c.slides) {
            EXPECT_GT(at.z, 0.05f);
        } else {
            EXPECT_NEAR(at.z, 0, 1e-5f);
        }
        EXPECT_EQ(body->IsResting(), !body->isKinematic);
        EXPECT_EQ(world.AwakeBodyCount(), 0u) << "back to sleep";
    }
}

// Bodies jittering within one grid cell while others in that cell come and go: the cell keeps
// a copy of each volume's bounds, which must follow the volume wherever its place in the cell
// moves to.
TEST_F(PhysicsTest, VolumesMovingWithinACellWhileOthersComeAndGo) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> inCell(0.3f, 3.7f), jitter(-0.05f, 0.05f);
    std::vector<Ref<SceneObject>> statics;
    for (int i = 0; i < 40; ++i)
        statics.push_back(AddBox("box", {inCell(rng), 0.5f, inCell(rng)}, {0.4f, 0.4f, 0.4f}));
    std::vector<SceneObject*> probes;
    for (int i = 0; i < 12; ++i)
        probes.push_back(AddProbe("probe", {inCell(rng), 0.5f, inCell(rng)}, 0.3f));
    for (int frame = 0; frame < 120; ++frame) {
        for (SceneObject* p : probes) {
            Vector3 at = p->Position() + Vector3{jitter(rng), 0, jitter(rng)};
            at.x = std::clamp(at.x, 0.35f, 3.65f);
            at.z = std::clamp(at.z, 0.35f, 3.65f);
            p->SetPosition(at);
        }
        // One goes from somewhere in the cell's list and one joins at its end.
        if (frame % 3 == 0 && !statics.empty()) {
            const size_t i = static_cast<size_t>(frame) % statics.size();
            scene.Destroy(statics[i].Get());
            statics.erase(statics.begin() + static_cast<std::ptrdiff_t>(i));
            statics.push_back(AddBox("box", {inCell(rng), 0.5f, inCell(rng)}, {0.4f, 0.4f, 0.4f}));
        }
        Frame();
        size_t expected = 0;
        for (size_t i = 0; i < probes.size(); ++i) {
            const auto& sphere = *probes[i]->GetComponent<SphereTrigger>();
            for (const Ref<SceneObject>& s : statics) {
                if (s && !s->IsDestroyed()) expected += sphere.Overlaps(*s->GetComponent<BoxTrigger>());
            }
            for (size_t j = i + 1; j < probes.size(); ++j)
                expected += sphere.Overlaps(*probes[j]->GetComponent<SphereTrigger>());
        }
        ASSERT_EQ(World().ContactCount(), expected) << "frame " << frame;
    }
}

}  // namespace
