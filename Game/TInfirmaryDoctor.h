// A doctor: walks to the surgery room when a patient's surgery errand takes
// him and operates for the surgery time, which depends on the surgery room's
// bought upgrade only (every doctor gives the same time).
#pragma once

#include "Game/IWardDoctor.h"
#include "World/TCharacter.h"

#include <memory>

class TInfirmaryDoctor : public TCharacter, public IWardDoctor {
public:
    static constexpr float kBaseSurgeryTime = 8.0f;

    static std::shared_ptr<TInfirmaryDoctor> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    ~TInfirmaryDoctor() override = default;
    // False (logged) without the "Doctor" character record.
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);

    // Seconds: 8 times the first value of the surgery room's bought level, 8
    // without a surgery room, record or bought level.
    float GetSurgeryTime() const override;

private:
    using TCharacter::Init;
};
