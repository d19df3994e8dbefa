/*
 * Builds one small scene that mixes things to be drawn with things to be left out, collects it
 * once and compares the lists exactly. The vectors are compared in order, so the order in which
 * objects are created here is part of the expectation. The shadow casters and their radii are
 * parallel lists: entry i of one belongs to entry i of the other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/SceneDrawList.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/TextLabel.h"

using namespace outpost;

namespace {

TEST(SceneDrawListTest, GathersWhatIsShownWithShadowsAndTheCamera) {
    Services services;
    Scene scene{services};
    SceneObject* off = scene.CreateObject("off");
    // The child stays active itself; its mesh has to drop out because the parent is switched off
    // below.
    scene.CreateObject("child", off)->AddComponent<MeshRenderer>();
    off->SetActive(false);
    SceneObject* shown = scene.CreateObject("shown");
    auto* plain = shown->AddComponent<MeshRenderer>();
    auto* hidden = scene.CreateObject("hidden", shown)->AddComponent<MeshRenderer>();
    hidden->SetEnabled(false);
    SceneObject* crate = scene.CreateObject("crate", shown);
    auto* crateMesh = crate->AddComponent<MeshRenderer>();
    crateMesh->castShadow = true;
    crateMesh->size = {2, 1, 1};
    SceneObject* walker = scene.CreateObject("walker");
    walker->SetLocalScale({2, 2, 2});
    walker->AddComponent<NavAgent>()->radius = 0.4f;
    SceneObject* gone = scene.CreateObject("gone");
    gone->AddComponent<MeshRenderer>();
    // No frame runs between this call and Collect, yet the mesh must already be missing.
    scene.Destroy(gone);
    auto* label = scene.CreateObject("label")->AddComponent<TextLabel>();
    scene.CreateObject("quiet")->AddComponent<TextLabel>()->visible = false;
    scene.CreateObject("Camera");

    SceneDrawList list;
    list.Collect(scene);
    EXPECT_EQ(list.meshes, (std::vector<MeshRenderer*>{plain, crateMesh}));
    EXPECT_EQ(list.shadowCasters, (std::vector<SceneObject*>{crate, walker}));
    ASSERT_EQ(list.shadowRadius.size(), 2u);
    EXPECT_FLOAT_EQ(list.shadowRadius[0], 1.0f);  // half the wider side
    EXPECT_FLOAT_EQ(list.shadowRadius[1], 0.8f);  // radius times scale
    EXPECT_EQ(list.labels, (std::vector<TextLabel*>{label}));
    // The object carries the name but no component, so it is found by name alone.
    EXPECT_EQ(list.camera, nullptr);
    ASSERT_NE(list.namedCamera, nullptr);
    EXPECT_EQ(list.namedCamera->Name(), "Camera");
}

}  // namespace
