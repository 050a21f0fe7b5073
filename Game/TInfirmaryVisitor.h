// A visitor: walks from an entrance into the room of a patient who asked for
// a visit, stays, and walks out again, as the patient's visit errand directs.
#pragma once

#include "World/TCharacter.h"

#include <memory>

class TInfirmaryVisitor : public TCharacter {
public:
    static std::shared_ptr<TInfirmaryVisitor> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    ~TInfirmaryVisitor() override = default;
    // False (logged) without the "Visitor" character record.
    virtual bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);

private:
    using TCharacter::Init;
};
