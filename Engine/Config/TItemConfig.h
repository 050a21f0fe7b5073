// An item of the level: it exists to carry upgrade levels and their texts.
#pragma once

#include "Engine/Config/TUpgradeConfig.h"

struct TItemConfig : TUpgradeConfig {};
