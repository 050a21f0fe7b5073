// The records a keyframe timeline is made of: one key of a track
// (TKeyframeAttributes), a track animating one clip (TKeyframeTrack) and a
// label on the frame axis (TNamedFrame). Scene files fill them; TTimeAnimation
// plays them. Every key value but time and interpolation is optional: a key
// animates only the properties it names.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Renderer/Color.h"

#include <optional>
#include <string>
#include <vector>

namespace Vela {

struct TKeyframeAttributes {
    enum Interpolation { kLinear = 0, kStep = 1, kCatmullRom = 2 };
    // The property groups a key can set, applied in this order.
    enum Applier { kApplyPlacement, kApplyRotation, kApplyScale, kApplyImage, kApplyOpacity,
                   kApplyText, kApplyTextColor, kApplySound, kApplyShow };

    int time = 0;
    int interpolation = kLinear;
    std::optional<bool> show;
    std::optional<VelaVector2> scale;
    std::optional<VelaVector2> position;
    std::optional<VelaVector2> pivot;
    std::optional<float> rotation;
    std::optional<float> opacity;
    std::optional<std::string> imagePath;
    std::optional<bool> state;
    std::optional<std::string> file;
    std::optional<float> volume;
    std::optional<std::string> text;
    std::optional<Color> textColor;
    // Filled once when the track is added, so a frame runs only what the key sets.
    std::vector<Applier> appliers;

    void RegisterAppliers();
};

struct TKeyframeTrack {
    std::string name;
    std::vector<TKeyframeAttributes> keys;
};

struct TNamedFrame {
    enum Command { kNone = -1, kPlay = 0, kStop = 1, kGoto = 2, kGotoAndPlay = 3, kGotoAndStop = 4 };

    std::string name;
    int frame = -1;
    int command = kNone;
    std::string parameter;
    int delay = 0;
    // -1 until the frame has run once, so a delayed frame repeats only after its first run.
    int countdown = -1;
    bool hasDelay = false;
    bool random = false;
};

} // namespace Vela
