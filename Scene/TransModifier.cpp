/*
 * Damps and samples the damped sines of the pulse and wave modifiers.
 */
#include "Scene/TransModifier.h"

#include <cmath>

namespace Vela {

void TOscillation::Damp(float dt)
{
    if (damping == 0.0f || amplitude == 0.0f)
        return;
    // Damping 0.1 over dt 0.02 scales an amplitude of 10 by 0.8, to 8.
    amplitude *= 1.0f - damping * (dt / 0.0099999998f);
    if (std::fabs(amplitude) < 0.5f)
        amplitude = 0.0f;
}

float TOscillation::At(float phase) const
{
    if (amplitude == 0.0f || speed == 0.0f)
        return 0.0f;
    return amplitude * std::sin(speed * phase);
}

} // namespace Vela
