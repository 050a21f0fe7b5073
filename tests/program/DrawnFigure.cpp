/*
 * Finds where a character's figure is drawn from the opaque pixels of its current animation.
 * ForEachDrawnPixel samples an image clip's hit map at each cell centre and maps the point through
 * the clip's world transform; FindDrawnCentre gathers those points from every image clip shown
 * under the animation, averages them, and returns the drawn pixel nearest that average.
 */
#include "DrawnFigure.h"

#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/cImageHitMap.h"
#include "World/TCharacter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Shown when the clip and every parent up to `top` are.
bool ShownBelow(const Vela::Clip::ClipPtr& clip, const Vela::Clip::ClipPtr& top)
{
    // Walks up from the clip, checking the visibility of each clip including top; a hidden one
    // gives false, and running out of parents before top still gives true.
    for (auto at = clip; at; at = at->GetParent()) {
        if (!at->IsVisible())
            return false;
        if (at == top)
            return true;
    }
    return true;
}

} // namespace

void ForEachDrawnPixel(const Vela::Clip::ClipPtr& clip, const std::function<void(const Vela::VelaVector2&)>& visit)
{
    const auto mask = clip ? Vela::CreateImageHitMap(clip) : nullptr;
    if (!mask || mask->IsEmpty())
        return;
    const float width = mask->GetWidth();
    const float height = mask->GetHeight();
    const Vela::Matrix3 placed = clip->GetWorldTransform();
    // Cell centres are scaled to the picture size: with 4 columns and width 8, column 0 samples u
    // 1, which the shift by half the width turns into -3.
    for (int row = 0; row < mask->GetRows(); ++row)
        for (int column = 0; column < mask->GetColumns(); ++column) {
            // Pictures are drawn centred on their clips.
            const float u = (static_cast<float>(column) + 0.5f) / static_cast<float>(mask->GetColumns()) * width;
            const float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(mask->GetRows()) * height;
            if (mask->HitTest(u, v))
                visit(placed.TransformPoint({u - width / 2.0f, v - height / 2.0f}));
        }
}

bool FindDrawnCentre(const TCharacter& character, int& x, int& y)
{
    const Vela::Clip::ClipPtr animation = character.GetCurrentAnimation();
    if (!animation)
        return false;
    // Every opaque pixel's centre in game coordinates.
    std::vector<Vela::VelaVector2> drawn;
    Vela::ForEachImageClip(animation, [&](const Vela::Clip::ClipPtr& clip) {
        if (ShownBelow(clip, animation))
            ForEachDrawnPixel(clip, [&drawn](const Vela::VelaVector2& point) { drawn.push_back(point); });
    });
    if (drawn.empty())
        return false;
    Vela::VelaVector2 centre{0.0f, 0.0f};
    for (const auto& point : drawn)
        centre = centre + point;
    centre = centre * (1.0f / static_cast<float>(drawn.size()));
    // The centre of a bent figure may fall beside it: the nearest drawn pixel.
    float nearest = std::numeric_limits<float>::max();
    // The strict comparison keeps the first of equally near pixels; floor turns -0.5 into -1.
    for (const auto& point : drawn) {
        const float distance = (point - centre).Length();
        if (distance < nearest) {
            nearest = distance;
            x = static_cast<int>(std::floor(point.x));
            y = static_cast<int>(std::floor(point.y));
        }
    }
    return true;
}
