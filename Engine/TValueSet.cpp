/*
 * Create makes a value set, then Init registers the object as its own owner through TSet and moves
 * the numbers in.
 */
#include "Engine/TValueSet.h"

std::shared_ptr<TValueSet> TValueSet::Create(std::vector<float> values)
{
    auto set = std::make_shared<TValueSet>();
    set->Init(set, std::move(values));
    return set;
}

void TValueSet::Init(const std::shared_ptr<TValueSet>& self, std::vector<float> values)
{
    SetOwner(self);
    mValues = std::move(values);
}
