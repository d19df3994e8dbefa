#pragma once

// One unit of a resource lying, riding or flying somewhere in the world: an oil canister, a
// plastic part, an iron piece, a tomato or a food box of the backpack.
//
// An item has exactly one holder at a time. It moves between holders only through the flights
// below, each a straight line at FLIGHT_SPEED units per second; the receiver hears of the item
// only when it lands, while the giver lowers its own count when the flight starts.
//
// The holders and receivers are referred to weakly, through forward-declared types: a holder
// or receiver that is gone reads as none and its step is skipped.

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Building;
class Carriage;
class Conveyor;
class Courier;
class Factory;
class GameManager;
class HP_Bar;
class IronHarvester;
class Lab;
class RocketStorage;
class RV_Resources;

class Resource : public Component {
public:
    // World units per second of every item flight.
    static constexpr float FLIGHT_SPEED = 20;

    ResourceType resourceType = ResourceType::oil;
    // Taken by the avatar or a courier; never cleared.
    bool collected = false;
    Ref<Conveyor> conveyor;
    Ref<IronHarvester> ironHarvester1;
    Ref<Carriage> carriage;
    // Food only: the greenhouse plant (index into its tomatoList) the tomato grows on.
    int treeNum = 0;
    // The factory whose storage holds or held the item; stays set after a pick-up.
    Ref<Factory> factory;
    Ref<RV_Resources> rv_resources;
    // May be picked up by contact.
    bool canTrigger = false;

    // Pick-up into the backpack. Called by the item's own contact handling.
    void Transfer();
    // Pick-up of a tomato by a courier. Called by the item's own contact handling.
    void TransferToCourier(Courier* courier);

    // The hand-over from the current holder to at most one receiver; the flight ends at the
    // world position `pos` and the receiver is told on arrival. Does nothing once the level
    // has ended.
    void TransferOut(Vector3 pos, HP_Bar* hp_bar, Factory* factory, RocketStorage* rocketFuel,
                     Lab* lab, Building* building, Conveyor* conveyor, Carriage* carriage,
                     GameManager* gameManager, IronHarvester* ironHarvester);
    void TransferOut(Vector3 pos);
    void TransferOut(Vector3 pos, HP_Bar* hp_bar);
    void TransferOut(Vector3 pos, Factory* factory);
    void TransferOut(Vector3 pos, RocketStorage* rocketFuel);
    void TransferOut(Vector3 pos, Lab* lab);
    void TransferOut(Vector3 pos, Building* itemGroup);
    void TransferOut(Vector3 pos, Conveyor* conveyor);
    void TransferOut(Vector3 pos, Carriage* carriage);
    void TransferOut(Vector3 pos, GameManager* gameManager);
    void TransferOut(Vector3 pos, IronHarvester* ironHarvester);

    // The slide out of the plastic factory, then the settling into a storage slot.
    void MoveResource();
    // The settling into the first free storage slot of the item's factory.
    void TimerToCanTrigger();
    // For an item the factory has just parented into a storage slot: sits at the slot's
    // origin, pickable.
    void JustInit();
    // For an item re-created in the backpack: becomes part of the stack, with no volume or
    // body of its own.
    void InitToBackPack();

    void OnContactStay(TriggerVolume& other) override;
    // Only the avatar picks items up, and couriers food; covers every contact OnContactStay
    // reacts to.
    bool ListensForContactWith(const SceneObject& other) const override;

private:
    // The receivers of a hand-over, held weakly for the length of the flight.
    struct Receivers;

    Routine TransferCoroutine();
    Routine TransferToCourierCoroutine(Ref<Courier> courier);
    Routine TransferOutCoroutine(Vector3 pos, Receivers receivers);
    Routine MoveResourceCoroutine();
    Routine TimerToCanTriggerCoroutine();

    void RemoveBodyAndBox();
    void RemoveFromGreenhouse();
    void Arrive(const Receivers& receivers);

    Ref<Factory> factoryTo;
    Ref<HP_Bar> hp_bar;
    Ref<GameManager> gameManager;
};

}  // namespace outpost
