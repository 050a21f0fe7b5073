// A procedural motion on top of a clip's own placement. The clip advances its
// modifier in Update and multiplies the modifier's current transform in front
// of its local transform for one draw only, so the motion never accumulates in
// the clip's position, scale or rotation.
#pragma once

#include "Renderer/Matrix3.h"

#include <memory>

namespace Vela {

class TTransModifer {
public:
    virtual ~TTransModifer() = default;
    const Matrix3& GetTransform() const { return mTransform; }
    // A disabled modifier keeps its last transform.
    virtual void Update(float dt) = 0;
    virtual void Reset() = 0;
    virtual std::shared_ptr<TTransModifer> Clone() const = 0;

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

protected:
    Matrix3 mTransform;
    bool mEnabled = true;
};

// One damped sine of the pulse and wave modifiers: amplitude x sin(speed x
// phase), speed in radians per second of phase. The damping counts per
// hundredth of a second, and an amplitude below 0.5 is cut to zero, so a
// damped oscillation ends in finite time.
struct TOscillation {
    float amplitude = 0.0f;
    float speed = 0.0f;
    float damping = 0.0f;

    void Damp(float dt);
    // 0 while the amplitude or the speed is 0.
    float At(float phase) const;
};

} // namespace Vela
