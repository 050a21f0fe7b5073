// A floating score on the ward: the engine's point effect with this game's
// reason texts (reason codes 0-15 name the "POINT_..." string-table keys;
// any other code names "UNKNOWN") and a line form of its own that shows a
// count before the points (" x3   +300"), used by the laundry hand-in.
#pragma once

#include "Engine/TPointEffect.h"

#include <memory>
#include <string>

class TInfirmaryImpl;

class TInfirmaryPointEffect : public TPointEffect {
public:
    // A new rising effect from the library template at (x, y); empty when the
    // template or its container is missing from the level scene.
    static std::shared_ptr<TInfirmaryPointEffect> Create(const std::shared_ptr<TInfirmaryImpl>& world, float x,
                                                         float y, const std::string& templateName = "PointEffect");

    // TPointEffect::Create with these arguments (a rising effect).
    bool Init(const std::shared_ptr<TInfirmaryPointEffect>& self, const std::shared_ptr<TInfirmaryImpl>& world,
              float x, float y, const std::string& templateName);

    using TPointEffect::AddPointsLine;
    // One line " x" + count + "   +" + points, or " x" + count + " " + points
    // when the points are below 1.
    void AddPointsLine(int points, int count, const Vela::Color& colour);

    std::string GetReasonText(int reason) override;
    static std::string GetReasonTextKey(int reason);

    // The ward's tints: orange for points and reasons, white for department bonus lines.
    static Vela::Color Orange() { return Vela::Color(255, 154, 10, 255); }
    static Vela::Color White() { return Vela::Color(255, 255, 255, 255); }
};
