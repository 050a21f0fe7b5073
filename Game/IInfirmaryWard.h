// What the ward's actors ask of the world of the shift: scoring, effects,
// the rooms, and the staff queues. The world implements it; a patient finds
// it as its game.
#pragma once

#include "Framework/VelaVector2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCharacter;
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
    virtual std::shared_ptr<TRoomBase> GetSurgeryRoom() = 0;

    // Queued until a paramedic (doctor) is free; the function then gets it.
    virtual void RequestParamedic(CharacterFunction function) = 0;
    virtual void RequestDoctor(CharacterFunction function) = 0;
    // Reserves a free visitor and hands it over at once; false when none is free.
    virtual bool CallVisitor(VisitorFunction function) = 0;

    // The pet character made on that clip; empty when it cannot be made.
    virtual std::shared_ptr<TCharacter> CreatePet(const std::shared_ptr<Vela::Clip>& clip) = 0;
    // Keeps the request under the name (a patient's clip name) for the ward's
    // play tick to update and for deliveries to find; finished ones are dropped there.
    virtual void RegisterRequest(const std::string& name, const std::shared_ptr<TRequest>& request) = 0;
    // Percent added to every service time on this stage (expert mode).
    virtual float GetPatienceModifier() = 0;
};
