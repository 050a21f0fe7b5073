// The numbers of an upgrade level; the first one is the level's factor, read by
// the records that own the upgrade (speeds of characters and elevators).
#pragma once

#include "Engine/TSet.h"

#include <vector>

struct TValueSet : TSet {
    static std::shared_ptr<TValueSet> Create(std::vector<float> values = {});
    virtual void Init(const std::shared_ptr<TValueSet>& self, std::vector<float> values);

    std::vector<float> mValues;
};
