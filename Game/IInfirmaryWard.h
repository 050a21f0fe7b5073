// What the ward's staff, vehicles and rooms ask of the running shift beyond
// the game interface. The world object of a shift implements it next to
// IGame; an actor reaches it by casting its game, and behaves as on a ward
// without those things when the game is not a ward (tests, the clinic).
#pragma once

#include <memory>

class IGame;
class IInfirmaryPetRoom;
class TInfirmaryDoctor;
class TInfirmarySurgeryRoom;

class IInfirmaryWard {
public:
    virtual ~IInfirmaryWard() = default;

    // Set when the player cleared the nurse's action queue, until reset.
    virtual bool WasActionQueueCleared() const = 0;
    virtual void ResetActionQueueCleared() = 0;
    // The level's doctor of that index; empty when there is none.
    virtual std::shared_ptr<TInfirmaryDoctor> GetDoctor(int index) const = 0;
    // Empty when the level has no surgery room.
    virtual std::shared_ptr<TInfirmarySurgeryRoom> GetSurgeryRoom() const = 0;
    // Whether the level has a patient room of that number.
    virtual bool HasRoom(int number) const = 0;
    // The patient room of that number as a pet sees it; empty when none.
    virtual std::shared_ptr<IInfirmaryPetRoom> FindPetRoom(int number) const = 0;

    // The ward behind a game, or empty.
    static std::shared_ptr<IInfirmaryWard> Of(const std::shared_ptr<IGame>& game);
};
