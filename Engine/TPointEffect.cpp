/*
 * Manages a short-lived score or text effect. Create copies a template clip into its container,
 * and the Add calls then fill the copy's numbered line clips. Each added line, each area change
 * and each raise re-runs Layout, which measures the lines and moves the clip so that the whole
 * block, together with the distance a rising effect will still climb, stays inside the area. The
 * owner calls Update every frame: it moves or grows the effect, and it removes the clip once the
 * time has run out. mClip is the only link to the scene, and RemoveClip detaches it.
 */
#include "Engine/TPointEffect.h"

#include "Base/Log.h"
#include "Engine/IGame.h"
#include "Engine/TGameBase.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

using Vela::Clip;
using Vela::Color;

namespace {

// Copies get the template's name plus a number never used before in this run,
// so any number of effects of one template can share a container.
std::string UniqueCopyName(const std::string& templateName)
{
    // One counter serves every template, and it is incremented before use: the first copies are
    // "PointEffect#1", "PointEffect#2", then "Star#3".
    static std::uint64_t counter = 0;
    return templateName + "#" + std::to_string(++counter);
}

} // namespace

// Detaches the copy so a destroyed effect leaves nothing behind in the scene.
TPointEffect::~TPointEffect() { RemoveClip(); }

void TPointEffect::RemoveClip()
{
    if (!mClip)
        return;
    // A clip that is no longer in the tree is only released.
    if (const auto parent = mClip->GetParent())
        parent->RemoveChild(mClip);
    mClip.reset();
}

bool TPointEffect::Create(const std::shared_ptr<TPointEffect>& self, const std::shared_ptr<IGame>& game, float x,
                          float y, const std::string& templateName, int mode)
{
    // A missing game is handled the same way as a game without a screen.
    const auto screen = game ? game->GetOwnerScreen() : nullptr;
    if (!screen) {
        LOG_ERROR("point effect '%s' has no game screen to show in", templateName.c_str());
        return false;
    }
    return CreateInScene(self, game, screen->GetScene(), x, y, templateName, mode);
}

bool TPointEffect::CreateInScene(const std::shared_ptr<TPointEffect>& self, const std::shared_ptr<IGame>& game,
                                 const std::shared_ptr<Vela::Scene>& scene, float x, float y,
                                 const std::string& templateName, int mode)
{
    // These are stored before any check, so even a failed create keeps the game and the mode.
    mSelf = self;
    mGame = game;
    mMode = mode;
    if (!scene) {
        LOG_ERROR("point effect '%s' has no scene", templateName.c_str());
        return false;
    }
    const auto source = scene->GetClip("_library." + templateName);
    if (!source) {
        LOG_ERROR("point effect template '_library.%s' is missing", templateName.c_str());
        return false;
    }
    // The container is the root's child named after the template plus "s", for example
    // "PointEffect" -> "PointEffects".
    const auto container = scene->GetRoot() ? scene->GetRoot()->FindChild(templateName + "s") : nullptr;
    if (!container) {
        LOG_ERROR("point effect container '_root.%ss' is missing", templateName.c_str());
        return false;
    }
    // Named before it joins the container, so a clip the data happens to have
    // under the template's own name never makes the copy fail.
    auto copy = source->Duplicate();
    copy->SetName(UniqueCopyName(copy->GetName()));
    if (!container->AddChild(copy)) {
        LOG_ERROR("point effect '%s' could not join its container", templateName.c_str());
        return false;
    }
    // The previous clip is replaced only after the new copy is in place; a failure leaves an
    // earlier clip and its line count unchanged.
    RemoveClip();
    mClip = copy;
    mLineCount = 0;
    mTimeLeft = kLifetime;
    mActive = true;
    mClip->SetWorldPosition(x, y);
    mClip->SetUniformScale(1.0f);
    return true;
}

void TPointEffect::Update(float dt)
{
    if (!mClip)
        return;
    // Expiry is checked before time is taken off, so the clip is removed on the update that
    // follows the one that pushed the time below zero.
    if (mTimeLeft < 0.0f) {
        RemoveClip();
        mActive = false;
        return;
    }
    // A rising effect climbs 35 px per second; with dt = 0.02 it moves up 0.7 px, about 51.8 px
    // over its whole lifetime.
    if (mMode == 0) {
        mTimeLeft -= dt;
        const auto position = mClip->GetWorldPosition();
        mClip->SetWorldPosition(position.x, position.y - kRiseSpeed * dt);
        return;
    }
    // Time runs 1.8 times faster, so the effect lasts about 0.82 s. When half the lifetime has
    // elapsed (0.74), the scale is 1 + 0.74 * 5 / 1.48 = 3.5 and the alpha is 0.5.
    mTimeLeft -= kGrowTimeFactor * dt;
    const float elapsed = kLifetime - mTimeLeft;
    mClip->SetUniformScale(1.0f + elapsed * kGrowScale / kLifetime);
    Vela::SetClipAlphaRecursive(mClip, 1.0f - elapsed / kLifetime);
}

Clip::ClipPtr TPointEffect::GetLineClip(int index) const
{
    if (!mClip)
        return nullptr;
    char path[32];
    // The index is padded to two digits: 3 -> "Line03.Text", which is looked up as the child
    // "Text" of "Line03".
    std::snprintf(path, sizeof(path), "Line%02d.Text", index);
    return mClip->FindChild(path);
}

void TPointEffect::AddLine(const Color& colour, const std::function<void(const Clip::ClipPtr&)>& setText)
{
    // The counter advances even when the template has no such line, so later lines keep their own
    // numbers.
    const auto line = GetLineClip(mLineCount++);
    if (line) {
        if (line->GetContent())
            Vela::SetClipTintRecursive(line, colour);
        setText(line);
    }
    Layout();
}

void TPointEffect::AddPointsLine(int points, const Color& colour)
{
    // Only 1 and above get a plus sign: 150 -> "+150", 0 -> "0", -5 -> "-5".
    const std::string text = points >= 1 ? "+" + std::to_string(points) : std::to_string(points);
    // The lambda holds text by reference, which works because AddLine calls setText before it
    // returns.
    AddLine(colour, [&text](const Clip::ClipPtr& line) { Vela::SetClipTextWithShadowsUtf8(line, text); });
}

void TPointEffect::AddTextLine(const std::string& textKey, const Color& colour)
{
    AddLine(colour, [&textKey](const Clip::ClipPtr& line) { Vela::SetClipTextWithShadows(line, textKey); });
}

void TPointEffect::AddReasonLine(int reason, const Color& colour) { AddTextLine(GetReasonText(reason), colour); }

void TPointEffect::AddPointsAndReason(int points, int reason, const Color& colour)
{
    AddPointsLine(points, colour);
    AddReasonLine(reason, colour);
}

void TPointEffect::AddPointsAndCountedReason(int points, int count, int reason, const Color& colour)
{
    AddPointsLine(points, colour);
    std::wstring text;
    // The key's text is fetched as a wide string so the count can be appended; count 3 adds " x
    // 3".
    Vela::SceneTryGetString(GetReasonText(reason), text);
    text += L" x " + std::to_wstring(count);
    AddLine(colour, [&text](const Clip::ClipPtr& line) { Vela::SetClipTextWithShadowsW(line, text); });
}

void TPointEffect::SetArea(float left, float top, float right, float bottom)
{
    mAreaLeft = left;
    mAreaTop = top;
    mAreaRight = right;
    mAreaBottom = bottom;
    Layout();
}

// std::min lets the right edge only move inward: a right of 900 narrows 1024 to 900, while a later
// 950 leaves 900.
void TPointEffect::LimitAreaRight(float right) { SetArea(mAreaLeft, mAreaTop, std::min(mAreaRight, right), mAreaBottom); }

TPointEffect::LineMetrics TPointEffect::MeasureLines() const
{
    LineMetrics metrics;
    // Every counted line is visited, and those without text are skipped; firstHeight comes from
    // the first line that has text, and lastHeight from the last one.
    for (int i = 0; i < mLineCount; ++i) {
        const auto text = Vela::GetTextRenderable(GetLineClip(i));
        if (!text)
            continue;
        const auto size = Vela::MeasureMultilineText(text->GetFont(), text->GetText());
        metrics.width = std::max(metrics.width, size.x);
        // The height the text is drawn over: its lines at the font's spacing.
        const float height = text->GetTotalHeight();
        if (metrics.firstHeight == 0.0f)
            metrics.firstHeight = height;
        metrics.lastHeight = height;
    }
    // The spread is the distance between the clips of the first and last counted lines; if either
    // is missing it stays 0.
    const auto firstLine = GetLineClip(0);
    const auto lastLine = mLineCount > 0 ? GetLineClip(mLineCount - 1) : nullptr;
    if (firstLine && lastLine)
        metrics.spread = std::fabs(lastLine->GetWorldPosition().y - firstLine->GetWorldPosition().y);
    return metrics;
}

float TPointEffect::GetLinesHeight() const
{
    const LineMetrics metrics = MeasureLines();
    if (metrics.firstHeight == 0.0f)
        return 0.0f;
    // With firstHeight 20, spread 30 and lastHeight 16, the height is 10 + 30 + 8 + 2 = 50.
    return metrics.firstHeight / 2 + metrics.spread + metrics.lastHeight / 2 + kShadowOffset;
}

void TPointEffect::Raise(float height)
{
    if (!mClip)
        return;
    const auto position = mClip->GetWorldPosition();
    mClip->SetWorldPosition(position.x, position.y - height);
    Layout();
}

void TPointEffect::Layout()
{
    if (!mClip)
        return;
    // Each line is centred on its clip, the lines hang below the first one,
    // and a dark copy lies kShadowOffset to the lower right. The whole block
    // stays in the effect's area for the effect's whole life: a rising effect
    // climbs kRiseSpeed x kLifetime pixels.
    const auto [width, firstHeight, lastHeight, spread] = MeasureLines();
    const auto position = mClip->GetWorldPosition();
    float offset = 0.0f;
    // offset is the distance from the clip's origin down to its first child, so the checks below
    // work on the first line's centre.
    if (const auto first = mClip->GetChildAt(0))
        offset = first->GetWorldPosition().y - position.y;
    // A rising effect reserves the full climb above its top: 35 * 1.48 = 51.8 px.
    const float rise = mMode == 0 ? kRiseSpeed * kLifetime : 0.0f;

    float x = position.x;
    float y = position.y + offset; // the first line's centre
    // With width 100, x 30 and the area's left edge at 0, x becomes 50. With x 1000 and the right
    // edge at 1024, 1000 + 50 + 2 >= 1024, so x becomes 1024 - 50 - 2 - 1 = 971.
    if (x - width / 2 < mAreaLeft)
        x = mAreaLeft + width / 2;
    else if (x + width / 2 + kShadowOffset >= mAreaRight)
        x = mAreaRight - width / 2 - kShadowOffset - 1.0f;
    const float top = y - firstHeight / 2 - rise;
    const float bottom = y + spread + lastHeight / 2 + kShadowOffset;
    // The top is tested first, so it wins when the block is taller than the area. For example, y
    // 40 and firstHeight 20 give top = 40 - 10 - 51.8 = -21.8 in an area starting at 0, so y moves
    // down by 21.8 to 61.8.
    if (top < mAreaTop)
        y += mAreaTop - top;
    else if (bottom >= mAreaBottom)
        y -= bottom - mAreaBottom + 1.0f;
    // The offset is taken off again so the clip's origin lands where the first line's centre
    // should be.
    mClip->SetWorldPosition(x, y - offset);
}
