// A patient room as a visiting pet sees it: whether its doors are all
// closed, the pet inside, the clip visitors are drawn in, and whether its
// patient can take a pet now (there is one, lying in the room, and its
// current request, when one is running, is for a thing the nurse carries).
// The ward's patient rooms implement it.
#pragma once

#include <memory>

class TCharacter;

namespace Vela {
class Clip;
}

class IInfirmaryPetRoom {
public:
    virtual ~IInfirmaryPetRoom() = default;

    virtual bool AreDoorsClosed() const = 0;
    // The room holds its pet as a character: a patient's own pet shows there too.
    virtual std::shared_ptr<TCharacter> GetPet() const = 0;
    virtual void SetPet(const std::shared_ptr<TCharacter>& pet) = 0;
    virtual std::shared_ptr<Vela::Clip> GetVisitorClip() const = 0;
    virtual bool CanPatientTakePet() const = 0;
};
