#pragma once

// The workforce test base with a greenhouse and the couriers' routes: a greenhouse laid out as
// the component expects (two beds of four plants, five tomato places each) with its inner
// volume tagged "gh", and a CourierPoints node with one five-point route per courier kind.
// Growth times are 10-20 s, as in the level content.

#include <vector>

#include "WorkforceScene.h"
#include "data/Enums.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "workforce/Courier.h"
#include "workforce/Greenhouse.h"

namespace outpost::testing {

class FoodScene : public WorkforceScene {
protected:
    static constexpr Vector3 GREENHOUSE_AT{-10, 0, 10};
    // Route of courier kind k: P0-P4, shifted 1 unit along x per kind. P3 lies inside the
    // greenhouse's inner volume, the others well outside it.
    static std::vector<Vector3> Route(int k) {
        const float dx = static_cast<float>(k);
        return {{-14 + dx, 0, 0},
                {-12 + dx, 0, 2},
                {-6 + dx, 0, 3},
                {-10 + dx, 0, 10},
                {-2 + dx, 0, 0}};
    }

    void SetUp() override {
        WorkforceScene::SetUp();
        settings->Tomato_grow_time_min = 10;
        settings->Tomato_grow_time_max = 20;
        BuildRoutes();
    }

    int& Level(BuildingType kind) { return Data().buildings[static_cast<int>(kind)]; }
    int& Ripe() { return Data().buildingsData[static_cast<int>(BuildingType::greenhouse)]; }
    int& Load(BuildingType kind) {
        return Data().buildingResources[static_cast<int>(kind)].resources[2];
    }

    // A greenhouse, created inactive like the site's built piece and shown after `prepare`.
    Greenhouse* AddGreenhouse(bool justInit = false) {
        ObjectTemplate tmpl{
            "greenhouse", [](SceneObject& root) {
                Scene& s = root.GetScene();
                root.SetPosition(GREENHOUSE_AT);
                for (int bed = 0; bed < 2; ++bed) {
                    SceneObject* side = s.CreateObject("bed", &root);
                    side->SetLocalPosition({0, 0, bed == 0 ? -1.5f : 1.5f});
                    SceneObject* row = s.CreateObject("plants", side);
                    for (int p = 0; p < 4; ++p) {
                        SceneObject* plant = s.CreateObject("plant", row);
                        plant->SetLocalPosition({-1.8f + 1.2f * static_cast<float>(p), 0, 0});
                        for (int k = 0; k < 5; ++k) {
                            SceneObject* place = s.CreateObject("place", plant);
                            place->SetLocalPosition({0, 0.5f + 0.2f * static_cast<float>(k), 0});
                        }
                    }
                }
                SceneObject* inside = s.CreateObject("inside", &root);
                inside->SetTag("gh");
                inside->AddComponent<BoxTrigger>()->size = {5.4f, 3, 5.4f};
                root.AddComponent<Greenhouse>();
            }};
        SceneObject* o = scene->Instantiate(tmpl);
        o->SetActive(false);
        Greenhouse* gh = o->GetComponent<Greenhouse>();
        gh->justInit = justInit;
        level->greenhouse = gh;
        return gh;
    }

    // Shows the greenhouse and runs its start.
    void Show(Greenhouse* gh) {
        gh->Object().SetActive(true);
        Run();
    }

    std::vector<int> PlantCounts(const Greenhouse& gh) const {
        std::vector<int> counts;
        for (int i = 0; i < 8; ++i)
            counts.push_back(gh.TomatoCount(i));
        return counts;
    }

    // A courier of `kind` at its P0, created inactive and shown as the level controller does.
    Courier* AddCourier(BuildingType kind) {
        const int k = static_cast<int>(kind) - static_cast<int>(BuildingType::courierFood1);
        const Vector3 start = Route(k)[0];
        ObjectTemplate tmpl{"courier", [kind, start](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetTag("Courier");
                                root.SetPosition(start);
                                auto* nav = root.AddComponent<NavAgent>();
                                nav->speed = 6;
                                nav->acceleration = 40;
                                root.AddComponent<Animator>();
                                root.AddComponent<BoxTrigger>()->size = {1, 2, 1};
                                auto* body = root.AddComponent<PhysicsBody>();
                                body->isKinematic = true;
                                body->useGravity = false;
                                for (int i = 0; i < 3; ++i)
                                    s.CreateObject("part", &root);
                                s.CreateObject("rack", &root);
                                root.AddComponent<Courier>()->buildingType = kind;
                            }};
        SceneObject* o = scene->Instantiate(tmpl);
        o->SetActive(false);
        o->SetActive(true);
        return o->GetComponent<Courier>();
    }

    static float Ground(Vector3 a, Vector3 b) { return Vector3::GroundDistance(a, b); }

private:
    void BuildRoutes() {
        SceneObject* points = scene->CreateObject("CourierPoints");
        for (int k = 0; k < 3; ++k) {
            SceneObject* route = scene->CreateObject("route", points);
            for (Vector3 p : Route(k))
                scene->CreateObject("p", route)->SetPosition(p);
        }
        level->CourierPoints = points;
    }
};

}  // namespace outpost::testing
