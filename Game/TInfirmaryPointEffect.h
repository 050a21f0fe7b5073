// A floating score on the ward: the engine's point effect with this game's
// reason texts (reason codes 0-15 name the "POINT_..." string-table keys).
#pragma once

#include "Common/TPointEffect.h"

#include <memory>
#include <string>

class TInfirmaryImpl;

class TInfirmaryPointEffect : public TPointEffect {
public:
    // A new effect from the library template at (x, y); empty when the
    // template or its container is missing from the level scene.
    static std::shared_ptr<TInfirmaryPointEffect> Create(const std::shared_ptr<TInfirmaryImpl>& world, float x,
                                                         float y, const std::string& templateName = "PointEffect");

    std::string GetReasonText(int reason) override;
    static std::string GetReasonTextKey(int reason);
};
