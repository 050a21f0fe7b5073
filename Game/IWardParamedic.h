// What a patient asks of the paramedic that carries it: whether it pushes the
// patient's wheelchair, which patient it is busy with, and how long it waits
// before setting off.
#pragma once

#include "World/TCharacter.h"

#include <memory>

class IWardParamedic {
public:
    virtual ~IWardParamedic() = default;

    virtual void SetCarrying(bool carrying) = 0;
    virtual void SetPatient(const std::shared_ptr<TCharacter>& patient) = 0;
    virtual float GetDelay() const = 0;
};

// The character as a paramedic; empty for any other character.
inline std::shared_ptr<IWardParamedic> AsWardParamedic(const std::shared_ptr<TCharacter>& character)
{
    return std::dynamic_pointer_cast<IWardParamedic>(character);
}
