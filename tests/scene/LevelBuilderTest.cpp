/*
 * Feeds small JSON levels to the level builder and checks the scene and the report it returns. A
 * test passes its object list to Build(), which writes level.json into a temporary folder and
 * builds it into a new scene. Probe components record what they were given and when they woke,
 * which makes linking and wake order visible. A file that cannot be used gives an error and an
 * empty scene, while faults inside a usable file become warnings and the rest is still built.
 */
#include "FakeServices.h"
#include "scene/LevelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/CohortManager.h"
#include "platform/Host.h"
#include "platform/KeyValueStore.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "scene/SceneAssets.h"

using namespace outpost;
using namespace outpost::testing;

namespace {

// A component with a field of every form, which logs its wake with what its reference saw.
class Probe final : public Component {
public:
    // The starting values matter: the test of malformed fields expects them to survive when the
    // file gives something unusable.
    std::string label;
    Ref<SceneObject> target;
    Ref<Probe> peer;
    std::vector<Ref<SceneObject>> list;
    TemplateRef spawn;
    MaterialRef material;
    int number = 0;
    float value = 0;
    bool flag = false;
    Vector3 vec;
    Color colour;
    BuildingType kind = BuildingType::lab;
    std::vector<LabItems> items;

    // Static because the builder creates the probes, so a test has no chance to hand each one its
    // log. It is null while no fixture is alive, and waking then records nothing.
    static inline std::vector<std::string>* log = nullptr;
    void Wake() override {
        // With a target the entry reads like "a>b", and without one it is just the label. The name
        // can appear only if the reference was already linked when the probe woke, which is how
        // the tests see the order of the two phases.
        if (log) log->push_back(label + (target ? ">" + target->Name() : ""));
    }
};

// Built once and shared by the tests. The table is filled in steps but kept const, so a lambda
// that runs on the spot prepares it. The platform and data binders are included because the levels
// here also use NavAgent and CohortManager.
const ComponentBinders& TestBinders() {
    static const ComponentBinders binders = [] {
        ComponentBinders b;
        BindPlatformComponents(b);
        BindDataComponents(b);
        // Adds the component and then reads its fields by the names used in the file. Field names
        // not asked for here are reported as unknown, so a field added to Probe has to be read
        // here too before a level may set it.
        b.Add("Probe", [](SceneObject& o, FieldReader& f) -> Component* {
            auto* c = o.AddComponent<Probe>();
            f.Text("label", c->label);
            f.Reference("target", c->target);
            f.Reference("peer", c->peer);
            f.ReferenceList("list", c->list);
            f.Template("spawn", c->spawn);
            f.Material("material", c->material);
            f.Int("number", c->number);
            f.Float("value", c->value);
            f.Bool("flag", c->flag);
            f.Vec3("vec", c->vec);
            f.Colour("colour", c->colour);
            f.Enum("kind", c->kind);
            f.EnumList("items", c->items);
            return c;
        });
        return b;
    }();
    return binders;
}

class LevelBuilderTest : public ::testing::Test, protected FakeServices {
protected:
    LevelBuilderTest() { Probe::log = &wakes; }
    // Drops the scene while the log is still there, then clears the pointer, so no later probe can
    // write to a list that has been destroyed.
    ~LevelBuilderTest() override {
        scene.reset();
        Probe::log = nullptr;
    }

    // Builds `objects` (the JSON text of the objects list) with `extra` top-level members; a
    // plain ground unless `extra` brings one or `ground` is false.
    BuildReport Build(const std::string& objects, std::string extra = "", bool ground = true) {
        // A level without a ground is warned about, which would upset the tests that expect no
        // warnings or count them. Searching the text for the quoted key is enough to see whether
        // the test brought its own.
        if (ground && extra.find("\"ground\"") == std::string::npos)
            extra += std::string(extra.empty() ? "" : ",") +
                     R"("ground": {"min": [-20, 0, -20], "max": [20, 0, 20]})";
        // The comma is added only when there are members before the list. Build("[]", "", false)
        // writes {"objects": []}, while a test with materials gets its materials, the ground and
        // then the objects.
        assets.Write("level.json",
                     "{" + extra + (extra.empty() ? "" : ",") + "\"objects\": " + objects + "}");
        // Each call starts from an empty scene and destroys the previous one, so objects found
        // before a second Build() must not be used after it. The list of wakes is not cleared
        // here.
        scene = std::make_unique<Scene>(services);
        return BuildLevel(*scene, assets.Dir(), TestBinders());
    }
    SceneObject* Find(const std::string& name) const { return scene->Find(name); }
    // Gives null both when no object has the name and when the object has no probe, so a test can
    // check one pointer for either.
    Probe* ProbeOn(const std::string& name) const {
        SceneObject* o = Find(name);
        return o ? o->GetComponent<Probe>() : nullptr;
    }

    TempAssets assets;
    std::unique_ptr<Scene> scene;
    std::vector<std::string> wakes;
};

// ---- files ----

TEST_F(LevelBuilderTest, MissingLevelFileNamesItAndBuildsNothing) {
    scene = std::make_unique<Scene>(services);
    // The folder does not exist, so the level file inside it cannot either. The error must name
    // the full path that was tried, and nothing may be created.
    BuildReport report = BuildLevel(*scene, assets.Dir() + "/nowhere", TestBinders());
    EXPECT_FALSE(report.Built());
    EXPECT_NE(report.error.find("nowhere/level.json"), std::string::npos) << report.error;
    EXPECT_NE(report.error.find("missing"), std::string::npos) << report.error;
    EXPECT_EQ(scene->ObjectCount(), 0u);
}

TEST_F(LevelBuilderTest, BrokenLevelFilesAreRefusedWithTheirProblem) {
    // Four ways a file can be unusable: cut-off JSON, a root that is not an object, an object list
    // of the wrong type, and no list at all. The second member is a phrase the error must contain.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"{\"objects\": [", "not valid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {"{\"objects\": 3}", "\"objects\""},
        {"{}", "\"objects\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        assets.Write("level.json", c.text);
        // A new scene for each case, so the count below cannot include objects from the one
        // before.
        scene = std::make_unique<Scene>(services);
        BuildReport report = BuildLevel(*scene, assets.Dir(), TestBinders());
        EXPECT_FALSE(report.Built());
        EXPECT_NE(report.error.find(assets.Path("level.json")), std::string::npos) << report.error;
        EXPECT_NE(report.error.find(c.problem), std::string::npos) << report.error;
        EXPECT_EQ(scene->ObjectCount(), 0u);
    }
}

// ---- building, linking, waking ----

TEST_F(LevelBuilderTest, EverythingIsLinkedBeforeAnythingWakesAndRootsWakeInFileOrder) {
    // Object "a" refers to "b", which comes later in the file, so its reference can be filled only
    // after all the objects exist. The inactive root and the inactive child must not wake.
    BuildReport report = Build(R"([
        {"name": "a", "components": [{"type": "Probe", "label": "a", "target": "#b"}]},
        {"name": "hidden", "active": false, "components": [{"type": "Probe", "label": "hidden"}]},
        {"name": "b", "id": "b", "components": [{"type": "Probe", "label": "b"}],
         "children": [{"name": "off", "active": false,
                       "components": [{"type": "Probe", "label": "off"}]}]}
    ])");
    ASSERT_TRUE(report.Built()) << report.error;
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    EXPECT_EQ(wakes, (std::vector<std::string>{"a>b", "b"}));
    EXPECT_FALSE(Find("hidden")->ActiveSelf());
    EXPECT_TRUE(Find("b")->ActiveSelf());
    // Waking was only put off: an inactive object wakes when it is first switched on, and its
    // entry is then the last in the log.
    Find("hidden")->SetActive(true);
    EXPECT_EQ(wakes.back(), "hidden");
}

TEST_F(LevelBuilderTest, NodesCarryTheirTransformTagAndComponents) {
    // Covers the short forms a node may use: one number as a uniform scale, an obstacle given by
    // its size alone, and a component that is disabled in the file.
    BuildReport report = Build(R"([
        {"name": "n", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
         "mesh": {"shape": "cylinder", "size": [1, 2, 1]},
         "obstacle": [2, 4, 2],
         "trigger": {"size": [3, 1, 3]},
         "components": [{"type": "NavAgent", "speed": 5, "enabled": false}],
         "children": [{"name": "c", "position": [1, 0, 0], "scale": [1, 2, 3]}]}
    ])");
    ASSERT_TRUE(report.Built());
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    SceneObject* n = Find("n");
    EXPECT_EQ(n->Tag(), "Player");
    EXPECT_EQ(n->LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(n->LocalScale(), (Vector3{2, 2, 2}));
    // A quarter turn of yaw takes local +x to world -z.
    const Vector3 c = Find("c")->Position();
    EXPECT_NEAR(c.x, 1, 1e-4f);
    EXPECT_NEAR(c.z, 3 - 2, 1e-4f);
    EXPECT_EQ(Find("c")->LocalScale(), (Vector3{1, 2, 3}));
    ASSERT_TRUE(n->GetComponent<MeshRenderer>());
    EXPECT_EQ(n->GetComponent<MeshRenderer>()->primitive, MeshRenderer::Primitive::Cylinder);
    ASSERT_TRUE(n->GetComponent<NavObstacle>());
    EXPECT_EQ(n->GetComponent<NavObstacle>()->size, (Vector3{2, 4, 2}));
    // The size alone places the box on the node's origin: with a height of 4 its centre lies 2
    // above.
    EXPECT_EQ(n->GetComponent<NavObstacle>()->center, (Vector3{0, 2, 0}));
    ASSERT_TRUE(n->GetComponent<BoxTrigger>());
    EXPECT_EQ(n->GetComponent<BoxTrigger>()->size, (Vector3{3, 1, 3}));
    ASSERT_TRUE(n->GetComponent<NavAgent>());
    EXPECT_FLOAT_EQ(n->GetComponent<NavAgent>()->speed, 5);
    EXPECT_FALSE(n->GetComponent<NavAgent>()->Enabled());
}

TEST_F(LevelBuilderTest, PathsReachObjectsByIdChildIndexNameAndParent) {
    // A path starts at an id after "#" or at the node itself, and then steps to a child by index
    // or name or up with "..". So "#base/1/deep" goes to base, to its child 1, "second", and on to
    // "deep".
    BuildReport report = Build(R"([
        {"name": "base", "id": "base", "children": [
            {"name": "first"},
            {"name": "second", "children": [{"name": "deep"}]}]},
        {"name": "user", "components": [
            {"type": "Probe", "target": "#base/1/deep", "peer": "./child",
             "list": ["#base/first", ".", "child/..", "child", null]}],
         "children": [{"name": "child", "components": [{"type": "Probe", "target": ".."}]}]}
    ])");
    ASSERT_TRUE(report.Built());
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    Probe* user = ProbeOn("user");
    EXPECT_EQ(user->target.Get(), Find("deep"));
    // The path names an object, but the field wants a Probe, so the component is taken from the
    // object found.
    EXPECT_EQ(user->peer.Get(), ProbeOn("child"));
    ASSERT_EQ(user->list.size(), 5u);
    EXPECT_EQ(user->list[0].Get(), Find("first"));
    EXPECT_EQ(user->list[1].Get(), Find("user"));
    EXPECT_EQ(user->list[2].Get(), Find("user"));
    EXPECT_EQ(user->list[3].Get(), Find("child"));
    // A null in the list is a deliberate gap: it keeps its place, so the list still has five
    // entries, and it causes no warning.
    EXPECT_FALSE(user->list[4]);
    EXPECT_EQ(ProbeOn("child")->target.Get(), Find("user"));
}

TEST_F(LevelBuilderTest, BrokenReferencesAreWarnedAndLeftEmpty) {
    // Each reference fails differently: an id nobody has, an object without the wanted component,
    // a child index past the end and a child name that does not exist. The last object repeats an
    // id, which is reported as well.
    BuildReport report = Build(R"([
        {"name": "user", "components": [
            {"type": "Probe", "target": "#ghost", "peer": "#plain", "list": ["./9", "#plain/nope"]}]},
        {"name": "plain", "id": "plain"},
        {"name": "twin", "id": "plain"}
    ])");
    ASSERT_TRUE(report.Built());
    Probe* user = ProbeOn("user");
    EXPECT_FALSE(user->target);
    EXPECT_FALSE(user->peer);
    EXPECT_TRUE(Warned(report, {"level.json", "objects[0]/user", "\"target\"", "ghost"}))
        << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"\"peer\"", "no component"})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"\"list\"", "no child \"9\""})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"\"list\"", "no child \"nope\""})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[2]/twin", "already used"})) << AllWarnings(report);
}

TEST_F(LevelBuilderTest, FieldsOfTheWrongFormKeepTheirDefaultAndUnknownFieldsAreNamed) {
    // In "p" each value has the wrong form for its field: a fraction for an integer, a number for
    // a flag, two numbers for a vector, a colour part above 1 and names the enums do not have. In
    // "q" the same fields are given properly.
    BuildReport report = Build(R"([
        {"name": "p", "components": [{"type": "Probe", "number": 2.5, "value": "x", "flag": 1,
          "vec": [1, 2], "colour": [2, 0, 0], "kind": "factory", "items": ["oil", "wood"],
          "nmber": 3, "_note": "a designer's note"}]},
        {"name": "q", "components": [{"type": "Probe", "number": 7, "value": 1.5, "flag": true,
          "vec": [1, 2, 3], "colour": "#ff800080", "kind": "greenhouse", "items": ["oil", 5]}]}
    ])");
    ASSERT_TRUE(report.Built());
    Probe* p = ProbeOn("p");
    EXPECT_EQ(p->number, 0);
    EXPECT_EQ(p->value, 0);
    EXPECT_FALSE(p->flag);
    EXPECT_EQ(p->vec, Vector3{});
    EXPECT_EQ(p->kind, BuildingType::lab);
    // One bad name rejects the whole list, so even the valid "oil" is not kept.
    EXPECT_TRUE(p->items.empty());
    for (const char* field :
         {"\"number\"", "\"value\"", "\"flag\"", "\"vec\"", "\"colour\"", "\"kind\"", "\"items\""})
        EXPECT_TRUE(Warned(report, {"objects[0]/p (Probe)", field, "keeps its default"}))
            << field << "\n"
            << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"unknown field \"nmber\""})) << AllWarnings(report);
    EXPECT_FALSE(Warned(report, {"_note"}));
    // Seven malformed fields and one unknown name make eight. A name beginning with an underscore
    // is a note for people and is not reported.
    EXPECT_EQ(report.warnings.size(), 8u) << AllWarnings(report);

    Probe* q = ProbeOn("q");
    EXPECT_EQ(q->number, 7);
    EXPECT_FLOAT_EQ(q->value, 1.5f);
    EXPECT_TRUE(q->flag);
    EXPECT_EQ(q->vec, (Vector3{1, 2, 3}));
    // In "#ff800080" the pairs are red, green, blue and alpha. ff is 255/255 = 1 and 80 is
    // 128/255, about 0.502, for both green and alpha.
    EXPECT_NEAR(q->colour.r, 1, 1e-6f);
    EXPECT_NEAR(q->colour.g, 128.0f / 255, 1e-6f);
    EXPECT_NEAR(q->colour.a, 128.0f / 255, 1e-6f);
    EXPECT_EQ(q->kind, BuildingType::greenhouse);
    // An enum may be given by name or by number, and here 5 stands for bot.
    EXPECT_EQ(q->items, (std::vector<LabItems>{LabItems::oil, LabItems::bot}));
}

TEST_F(LevelBuilderTest, ClassesThisBuildLacksAreSkippedAndCountedNotWarned) {
    // A component type without a binder is counted, so a level can be built before all its classes
    // exist. An entry with no type at all is a fault in the file and is warned about.
    BuildReport report = Build(R"([
        {"name": "n", "components": [{"type": "NotWrittenYet", "anything": 1},
                                     {"type": "Probe", "label": "n"},
                                     {"type": "NotWrittenYet"}]},
        {"name": "m", "components": [{"label": "no type"}]}
    ])");
    ASSERT_TRUE(report.Built());
    EXPECT_EQ(report.missingComponents, (std::map<std::string, int>{{"NotWrittenYet", 2}}));
    EXPECT_NE(report.MissingComponentsLine().find("NotWrittenYet (2)"), std::string::npos);
    ASSERT_EQ(report.warnings.size(), 1u) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[1]/m", "\"type\""}));
    // The probe sits between two skipped entries and still wakes, so skipping one component does
    // not stop the rest of the node.
    EXPECT_EQ(wakes, (std::vector<std::string>{"n"}));
}

// ---- use and repeat ----

TEST_F(LevelBuilderTest, UseTakesTheTemplateTreeWithTheNodesMembersOnTop) {
    // The "loop" template uses itself, so unfolding it would never end. The builder gives up at a
    // depth limit and drops the node that asked for it.
    const std::string templates = R"("templates": {
        "panel": {"name": "panel", "position": [9, 9, 9],
                  "components": [{"type": "Probe", "label": "base", "number": 1}],
                  "children": [{"name": "row"}]},
        "loop": {"use": "loop"}})";
    // The node's own members win over the template's, so the name and position are replaced. The
    // override changes single fields of a component, and the node's children follow the
    // template's.
    BuildReport report = Build(R"([
        {"use": "panel", "name": "mine", "position": [1, 2, 3],
         "override": {"Probe": {"number": 5}, "Absent": {"x": 1}},
         "children": [{"name": "extra"}]},
        {"use": "nothing", "name": "lost"},
        {"use": "loop", "name": "circular"}
    ])",
                               templates);
    ASSERT_TRUE(report.Built());
    SceneObject* mine = Find("mine");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->LocalPosition(), (Vector3{1, 2, 3}));
    ASSERT_EQ(mine->ChildCount(), 2u);
    EXPECT_EQ(mine->Child(0)->Name(), "row");
    EXPECT_EQ(mine->Child(1)->Name(), "extra");
    ASSERT_TRUE(mine->GetComponent<Probe>());
    // Shows that overriding merges fields: number changes from 1 to 5, while the label "base" from
    // the template is kept.
    EXPECT_EQ(mine->GetComponent<Probe>()->number, 5);
    EXPECT_EQ(mine->GetComponent<Probe>()->label, "base");
    // The template has no component called Absent, so that part of the override has nothing to
    // change and is reported.
    EXPECT_TRUE(Warned(report, {"\"override\"", "Absent"})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[1]", "no template named \"nothing\""}));
    EXPECT_TRUE(Warned(report, {"objects[2]", "too deep"})) << AllWarnings(report);
    EXPECT_FALSE(Find("lost"));
    EXPECT_FALSE(Find("circular"));
}

TEST_F(LevelBuilderTest, RepeatLaysCopiesOnAGridAndNumbersThem) {
    // The copies fill x first, then z, then y. With a 2 by 2 grid and steps of 1, 10 and 2, copy 3
    // lies at (11, 0, 2). Copy 4 begins a second layer at (10, 10, 0).
    BuildReport report = Build(R"([
        {"name": "grid", "children": [
            {"name": "cell_{i}", "id": "cell_{i}", "position": [10, 0, 0],
             "repeat": {"count": 5, "grid": [2, 2], "step": [1, 10, 2]}}]},
        {"name": "row", "children": [{"name": "r{i}", "repeat": 3}]},
        {"name": "user", "components": [{"type": "Probe", "target": "#cell_4"}]}
    ])");
    ASSERT_TRUE(report.Built());
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    SceneObject* grid = Find("grid");
    ASSERT_EQ(grid->ChildCount(), 5u);
    const Vector3 expected[] = {{10, 0, 0}, {11, 0, 0}, {10, 0, 2}, {11, 0, 2}, {10, 10, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(grid->Child(i)->Name(), "cell_" + std::to_string(i));
        EXPECT_EQ(grid->Child(i)->LocalPosition(), expected[i]) << i;
    }
    // The number is put into the id as well as the name, so other objects can refer to a single
    // copy.
    EXPECT_EQ(ProbeOn("user")->target.Get(), grid->Child(4));
    ASSERT_EQ(Find("row")->ChildCount(), 3u);
    // A bare number is a count with a default step of 1 along x, which puts the third copy at x =
    // 2.
    EXPECT_EQ(Find("row")->Child(2)->LocalPosition(), (Vector3{2, 0, 0}));
}

TEST_F(LevelBuilderTest, NearestFromOrdersTheCopiesAsACollectorsWalk) {
    // The copies of "line" lie at x = 0 to 4 and the walk starts from x = 10, so the nearest is
    // the one at 4 and they are taken in falling order. The "field" checks the same rule on 48
    // scattered pieces.
    BuildReport report = Build(R"([
        {"name": "line", "children": [
            {"name": "l{i}", "repeat": {"count": 5, "step": [1, 0, 0], "nearest_from": [10, 0, 0]}}]},
        {"name": "field", "children": [
            {"name": "f{i}", "repeat": {"count": 48, "grid": [8, 6], "step": [0.9, 0, 0.8],
                                        "jitter": [0.2, 0.2], "seed": 3,
                                        "nearest_from": [-4, 0, 2]}}]}
    ])");
    ASSERT_TRUE(report.Built());
    SceneObject* line = Find("line");
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(line->Child(i)->LocalPosition().x, 4.0f - static_cast<float>(i));

    // Every next piece is the nearest of those left to the one before.
    SceneObject* field = Find("field");
    ASSERT_EQ(field->ChildCount(), 48u);
    // Starts from the same point as nearest_from. Distances are measured in the parent's space, so
    // local positions are compared throughout.
    Vector3 at{-4, 0, 2};
    for (size_t k = 0; k < field->ChildCount(); ++k) {
        const Vector3 p = field->Child(k)->LocalPosition();
        // No later piece may be closer to the current point than the one taken. Ties are allowed,
        // as either piece would then be a valid choice.
        for (size_t j = k + 1; j < field->ChildCount(); ++j)
            EXPECT_LE((p - at).SqrLength(), (field->Child(j)->LocalPosition() - at).SqrLength())
                << k << " " << j;
        at = p;
    }
    // The jitter stays within its bounds around the grid.
    for (size_t k = 0; k < field->ChildCount(); ++k) {
        const Vector3 p = field->Child(k)->LocalPosition();
        // Measures how far x is from the nearest column, the columns being 0.9 apart. A jitter of
        // 0.2 is less than half that spacing, so the nearest column is the piece's own. The extra
        // 0.0001 covers float rounding.
        EXPECT_LE(std::fabs(p.x / 0.9f - std::round(p.x / 0.9f)) * 0.9f, 0.2001f);
        EXPECT_EQ(p.y, 0);
    }
}

TEST_F(LevelBuilderTest, BadRepeatRulesAreWarned) {
    // A negative count and a rule that is no number or object make no copies. A rule with a usable
    // count still makes its two, and its bad grid and unknown member are only reported.
    BuildReport report = Build(R"([
        {"name": "a", "children": [{"name": "x", "repeat": -1}]},
        {"name": "b", "children": [{"name": "y", "repeat": {"count": 2, "grid": "wide", "speed": 1}}]},
        {"name": "c", "children": [{"name": "z", "repeat": "many"}]}
    ])");
    ASSERT_TRUE(report.Built());
    EXPECT_EQ(Find("a")->ChildCount(), 0u);
    EXPECT_EQ(Find("b")->ChildCount(), 2u);
    EXPECT_EQ(Find("c")->ChildCount(), 0u);
    EXPECT_TRUE(Warned(report, {"objects[0]", "count"})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[1]", "\"grid\""})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[1]", "unknown member \"speed\""}));
    EXPECT_TRUE(Warned(report, {"objects[2]", "\"repeat\""}));
}

TEST_F(LevelBuilderTest, UnknownNodeMembersAreNamed) {
    // A misspelt member would otherwise leave the node at its default position with no hint why.
    // The underscore marks a comment here too, so one warning is expected.
    BuildReport report = Build(R"([{"name": "n", "postion": [1, 2, 3], "_comment": "fine"}])");
    ASSERT_TRUE(report.Built());
    ASSERT_EQ(report.warnings.size(), 1u) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[0]/n", "\"postion\""}));
}

// ---- templates and materials ----

TEST_F(LevelBuilderTest, TemplatesBuildDuringPlayAndReachLevelObjectsById) {
    // The first template reaches outside itself by id and inside itself by child name. The second
    // refers to an id that does not exist, a problem that would otherwise show up only when it is
    // first used in play.
    const std::string extra = R"("templates": {
        "thing": {"name": "thing", "position": [0, 1, 0],
                  "components": [{"type": "Probe", "label": "thing", "target": "#anchor",
                                  "peer": "part"}],
                  "children": [{"name": "part", "components": [{"type": "Probe", "label": "part"}]}]},
        "faulty": {"name": "faulty", "components": [{"type": "Probe", "target": "#nobody"}]}})";
    BuildReport report = Build(R"([
        {"name": "anchor", "id": "anchor"},
        {"name": "maker", "components": [{"type": "Probe", "spawn": "thing"}]},
        {"name": "lost", "components": [{"type": "Probe", "spawn": "absent"}]}
    ])",
                               extra);
    ASSERT_TRUE(report.Built());
    // Trying every template while building reports its problems with the level's.
    EXPECT_TRUE(Warned(report, {"templates/faulty", "nobody"})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"objects[2]/lost", "no template named \"absent\""}));
    EXPECT_FALSE(ProbeOn("lost")->spawn);
    // ... without leaving anything of them in the level.
    EXPECT_FALSE(Find("thing"));

    // The probe named "maker" carries a handle to the template, as a component that creates
    // objects during play would.
    TemplateRef spawn = ProbeOn("maker")->spawn;
    ASSERT_TRUE(spawn);
    // Removes the entries made while the level was built, so the check at the end sees just the
    // new object.
    wakes.clear();
    SceneObject* made = scene->Instantiate(*spawn);
    EXPECT_EQ(made->LocalPosition(), (Vector3{0, 1, 0}));
    Probe* p = made->GetComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->target.Get(), Find("anchor"));
    ASSERT_EQ(made->ChildCount(), 1u);
    // The inner path leads to the child of this very copy, while the id leads to the one anchor in
    // the level.
    EXPECT_EQ(p->peer.Get(), made->Child(0)->GetComponent<Probe>());
    // The parent wakes before its child, and its target is linked by then, the same order as when
    // a level is built.
    EXPECT_EQ(wakes, (std::vector<std::string>{"thing>anchor", "part"}));
}

TEST_F(LevelBuilderTest, MaterialsAreSharedByName) {
    const std::string extra = R"("materials": {
        "belt": {"color": [0.5, 0.25, 1], "texture": "stripes"},
        "glass": {"color": "#ffffff80", "transparent": true, "shine": 1}})";
    // A mesh takes either one material or a list with one entry per slot. "fog" is not defined,
    // and the "shine" member of "glass" is unknown.
    BuildReport report = Build(R"([
        {"name": "a", "mesh": {"shape": "box", "material": "belt"}},
        {"name": "b", "mesh": {"shape": "box", "materials": ["glass", "belt", "fog"]}}
    ])",
                               extra);
    ASSERT_TRUE(report.Built());
    MeshRenderer* a = Find("a")->GetComponent<MeshRenderer>();
    MeshRenderer* b = Find("b")->GetComponent<MeshRenderer>();
    ASSERT_EQ(a->materials.size(), 1u);
    ASSERT_EQ(b->materials.size(), 3u);
    // Both meshes must hold the same material, so a change to "belt" during play would show on
    // both.
    EXPECT_EQ(a->materials[0], b->materials[1]);
    EXPECT_EQ(a->materials[0]->texture, "stripes");
    EXPECT_FLOAT_EQ(a->materials[0]->color.g, 0.25f);
    EXPECT_TRUE(b->materials[0]->transparent);
    // The unknown name leaves an empty slot instead of being dropped, so the list keeps its three
    // entries and the others stay in their places.
    EXPECT_FALSE(b->materials[2]);
    EXPECT_TRUE(Warned(report, {"no material named \"fog\""})) << AllWarnings(report);
    EXPECT_TRUE(Warned(report, {"materials/glass", "\"shine\""})) << AllWarnings(report);
}

// ---- the ground ----

TEST_F(LevelBuilderTest, GroundAndObstaclesMakeTheWalkableSurface) {
    // The obstacle covers x from -1 to 1 and z from -4 to 4 on a ground 20 units wide, so there is
    // room to walk around either end.
    BuildReport report =
        Build(R"([{"name": "wall", "position": [0, 0, 0], "obstacle": [2, 2, 8]}])",
              R"("ground": {"min": [-10, 0, -10], "max": [10, 0, 10]})");
    ASSERT_TRUE(report.Built());
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    Navigation& nav = scene->Nav();
    Vector3 out;
    EXPECT_TRUE(nav.ClosestPoint({-5, 0, 0}, out, 0.1f));
    // The centre of the wall is one unit from its nearest side, so a search within half a unit
    // finds nothing walkable.
    EXPECT_FALSE(nav.ClosestPoint({0, 0, 0}, out, 0.5f)) << "inside the obstacle";
    // The straight line is 10 long. The way round a corner is at least 5.66 + 2 + 5.66, about
    // 13.3, so a result above 10.5 shows that the wall is avoided.
    EXPECT_GT(nav.PathLength({-5, 0, 0}, {5, 0, 0}), 10.5f) << "around the wall";
}

TEST_F(LevelBuilderTest, AMissingOrBadGroundIsWarned) {
    // The corners are swapped, with min above max, so they span no area. The level still counts as
    // built, just without a usable ground.
    BuildReport report = Build("[]", R"("ground": {"min": [5, 0, 5], "max": [1, 0, 1]})");
    ASSERT_TRUE(report.Built());
    EXPECT_TRUE(Warned(report, {"\"ground\""})) << AllWarnings(report);
    // Passing false stops Build() from adding its plain ground, which is the only way to get a
    // level without one here.
    report = Build("[]", "", false);
    EXPECT_TRUE(Warned(report, {"no \"ground\""})) << AllWarnings(report);
}

// ---- research plans ----

TEST_F(LevelBuilderTest, TheCohortSelectorReadsThePlansFileItNames) {
    const std::string level = R"([{"name": "c", "components": [
        {"type": "CohortManager", "levelInfos": "plans.json"}]}])";
    // Built before the plans file is written, so the name leads nowhere and the problem lands
    // among the warnings. The second build uses the same folder and finds the file.
    BuildReport report = Build(level);
    EXPECT_TRUE(Warned(report, {"plans.json", "missing"})) << AllWarnings(report);

    std::string plans = R"({"plans": [)";
    // Writes one plan for each cohort. The first plan goes without a leading comma, and the line
    // break inside the raw string falls between list items, where JSON allows white space.
    for (int n = 0; n < CohortManager::COHORT_COUNT; ++n) {
        plans +=
            std::string(n ? "," : "") + R"({"lists": [["oil"], ["plastic", "greenhouse", "solar",
            "conveyor", "rails", "bot", "bot", "bot", "backpack", "backpack"]]})";
    }
    plans += "]}";
    assets.Write("plans.json", plans);
    report = Build(level);
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    CohortManager* cohorts = Find("c")->GetComponent<CohortManager>();
    // Checked against a plain number and not the constant, so a change in the number of cohorts
    // shows up here.
    ASSERT_EQ(cohorts->levelInfos.size(), 6u);
    // The second list has five different items, then bot three times and backpack twice, ten in
    // all. Repeats must be kept, so the list cannot be treated as a set.
    EXPECT_EQ(cohorts->levelInfos[5].LabUpgrades2.size(), 10u);
}

}  // namespace
