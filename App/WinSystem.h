// The registry of the desktop platform: it creates the platform services.
#pragma once

#include "App/System.h"

namespace Vela {

class WinSystem : public System {
public:
    void CreatePlatformServices() override;
};

} // namespace Vela
