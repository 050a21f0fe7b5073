// The rows of the engine's menu registry with the factories of their screen
// classes, in their fixed order.
#pragma once

#include "Engine/TMenuRegistry.h"

void RegisterMenuScreens(TMenuRegistry& registry);
