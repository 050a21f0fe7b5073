// What the ward's actors (patients, staff, vehicles, rooms) ask of the running
// shift beyond the game interface: scoring, effects, the rooms, the staff and
// their queues. The world object of a shift implements it next to IGame; an
// actor reaches it by casting its game, and behaves as on a ward without those
// things when the game is not a ward (tests, the clinic).
#pragma once

#include "Base/Math/VelaVector2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGame;
class IInfirmaryPetRoom;
class TCharacter;
class TInfirmaryDoctor;
class TInfirmaryPatient;
class TInfirmaryRoom;
class TRequest;
class TRoomBase;

namespace Vela {
class Clip;
}

class IInfirmaryWard {
public:
    using CharacterFunction = std::function<void(const std::shared_ptr<TCharacter>&)>;
    using VisitorFunction = std::function<bool(const std::shared_ptr<TCharacter>&)>;

    virtual ~IInfirmaryWard() = default;

    // Effects that fly from a patient to a screen point or another patient.
    virtual void SpawnMovableEffect(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>& source,
                                    const Vela::VelaVector2& target, float value) = 0;
    virtual void SpawnMovableEffect2(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>& source,
                                     const std::shared_ptr<TInfirmaryPatient>& target, float value) = 0;
    virtual void AwardFlowersPoints(int count, float x, float y) = 0;
    virtual void OnPatientHealed(const std::shared_ptr<TInfirmaryPatient>& patient) = 0;
    virtual void OnPatientMoved(const std::shared_ptr<TInfirmaryPatient>& patient) = 0;

    // The rooms whose definition number is that one; every patient room for -1.
    virtual std::vector<std::shared_ptr<TInfirmaryRoom>> CollectRoomItems(int definitionNumber) = 0;
    // Whether the level has a patient room of that number.
    virtual bool HasRoom(int number) const = 0;
    // The patient room of that number as a pet sees it; empty when none.
    virtual std::shared_ptr<IInfirmaryPetRoom> FindPetRoom(int number) const = 0;
    // The level's surgery room (a TInfirmarySurgeryRoom); empty when it has none.
    virtual std::shared_ptr<TRoomBase> GetSurgeryRoom() const = 0;
    // The level's doctor of that index; empty when there is none.
    virtual std::shared_ptr<TInfirmaryDoctor> GetDoctor(int index) const = 0;

    // Queued until a paramedic (doctor) is free; the function then gets it.
    virtual void RequestParamedic(CharacterFunction function) = 0;
    virtual void RequestDoctor(CharacterFunction function) = 0;
    // Reserves a free visitor and hands it over at once; false when none is free.
    virtual bool CallVisitor(VisitorFunction function) = 0;

    // Keeps the request under the name (a patient's clip name) for the ward's
    // play tick to update and for deliveries to find; finished ones are dropped there.
    virtual void RegisterRequest(const std::string& name, const std::shared_ptr<TRequest>& request) = 0;
    // Percent added to every service time on this stage (expert mode).
    virtual float GetPatienceModifier() = 0;

    // Set when the player cleared the nurse's action queue, until reset.
    virtual bool WasActionQueueCleared() const = 0;
    virtual void ResetActionQueueCleared() = 0;

    // The ward behind a game, or empty.
    static std::shared_ptr<IInfirmaryWard> Of(const std::shared_ptr<IGame>& game);
};
