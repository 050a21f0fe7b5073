// A department of the ward ("Department..." sections): the numbers of its
// rooms, in file order, and its bonus points. A department needs at least one
// room, and every entry of "Rooms" must be a number.
#pragma once

#include "Engine/Config/TBaseConfig.h"

#include <vector>

struct TInfirmaryDepartmentConfig : TBaseConfig {
    bool Load(const std::shared_ptr<Vela::Variable>& section) override;

    std::vector<int> mRoomNumbers;
    int mPoints = 0;
};
