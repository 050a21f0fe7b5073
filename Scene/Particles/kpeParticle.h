// One live particle of a kpeParticleSystem.
#pragma once

#include "Renderer/Matrix3.h"
#include "Scene/Particles/kpeColor.h"
#include "Scene/Particles/kpeVector.h"

namespace KPE {

struct kpeParticle {
    // The emitter's transform at birth, or as SetTransform later moved it.
    Vela::Matrix3 transform;
    kpeVector location;
    // Units per step, not per second.
    kpeVector velocity;
    float gravity = 0.0f;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    float spin = 0.0f;
    float spinDelta = 0.0f;
    float size = 0.0f;
    float sizeDelta = 0.0f;
    kpeColor color;
    // Colour at the start of each colour segment and its change per second.
    kpeColor colorKeys[3];
    kpeColor colorDeltas[3];
    float age = 0.0f;
    float terminalAge = 0.0f;
};

} // namespace KPE
