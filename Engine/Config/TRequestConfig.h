// One entry of a customer's request list: the game's request id, the delay in
// seconds before it becomes active, and the chance (0 to 1) that it is raised.
#pragma once

#include "Engine/Config/TBaseConfig.h"

struct TRequestConfig : TBaseConfig {
    int mRequestId = -1;
    float mDelay = 0.0f;
    float mChance = 1.0f;
};
