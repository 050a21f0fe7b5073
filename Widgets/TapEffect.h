// A short particle burst where a finger tapped the screen, so that a touch
// shows where it landed. As an input listener it hears the input manager's
// taps (window client coordinates); each tap replaces the previous burst. The
// application updates and draws it every frame after the widget tree, in the
// same window coordinates as the system cursor.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Widgets/InputListenerInterface.h"

#include <functional>
#include <memory>
#include <string>

namespace KPE {
class kpeParticleSystem;
}

namespace Vela {

class Graphics;

class TapEffect : public InputListenerInterface {
public:
    using SystemFactory = std::function<std::shared_ptr<KPE::kpeParticleSystem>(const std::string& id)>;

    static constexpr const char* kEffectId = "PARTICLE_COMMON_GUI_TAP";

    // The bursts come from the registry's resource manager.
    TapEffect();
    explicit TapEffect(SystemFactory factory);

    void Tap(float x, float y) override;
    void Update(float seconds);
    void Draw(Graphics& graphics);

    const std::shared_ptr<KPE::kpeParticleSystem>& GetSystem() const { return mSystem; }
    VelaVector2 GetLastTap() const { return mLastTap; }

private:
    SystemFactory mFactory;
    std::shared_ptr<KPE::kpeParticleSystem> mSystem;
    VelaVector2 mLastTap;
};

} // namespace Vela
