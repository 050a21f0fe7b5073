/*
 * Implements the scene helpers by casting a clip's content to the image or text renderable kind
 * and acting only when the cast succeeds, so each helper skips clips of other kinds. Subtree walks
 * copy the child list before calling out, so callbacks may change the tree during a walk. Text
 * setters are built as small lambdas and applied to the target first and then to its named shadow
 * siblings. The idle cycle is a pair of steps that re-arm each other through image finished
 * callbacks, holding the cycle clip only weakly and re-reading its children each time they run.
 */
#include "Scene/ClipHelpers.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Base/Text/StringUtils.h"
#include "Base/Text/TextEncoding.h"
#include "Scene/cImageHitMap.h"
#include "Renderer/Image.h"
#include "Renderer/ImageDisplayInfo.h"
#include "Renderer/Font.h"

#include <algorithm>

namespace Vela {

const char* const kShadowSuffixes[9] = {"Shadow",        "ShadowLeft",       "ShadowRight",
                                        "ShadowBottom",  "ShadowTop",        "ShadowLeftTop",
                                        "ShadowLeftBottom", "ShadowRightTop", "ShadowRightBottom"};

std::shared_ptr<TImageExRenderable> GetImageRenderable(const Clip::ClipPtr& clip)
{
    // std::dynamic_pointer_cast yields empty both for an empty content and for a content of
    // another kind.
    return clip ? std::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent()) : nullptr;
}

std::shared_ptr<TRenderableString2> GetTextRenderable(const Clip::ClipPtr& clip)
{
    return clip ? std::dynamic_pointer_cast<TRenderableString2>(clip->GetContent()) : nullptr;
}

Clip::ClipPtr FindImageClip(const Clip::ClipPtr& clip, bool animatedOnly)
{
    if (!clip)
        return nullptr;
    const auto image = GetImageRenderable(clip);
    if (image && (!animatedOnly || image->IsAnimated()))
        return clip;
    for (const Clip::ClipPtr& child : clip->GetChildren())
        if (Clip::ClipPtr found = FindImageClip(child, false))
            return found;
    return nullptr;
}

void ForEachImageClip(const Clip::ClipPtr& clip, const std::function<void(const Clip::ClipPtr&)>& function)
{
    if (!clip || !function)
        return;
    if (GetImageRenderable(clip))
        function(clip);
    // Copied by value so the function may add or remove children of this clip without upsetting
    // the loop.
    const Clip::ChildList children = clip->GetChildren();
    for (const Clip::ClipPtr& child : children)
        ForEachImageClip(child, function);
}

void RemoveAllChildClips(const Clip::ClipPtr& clip)
{
    if (!clip)
        return;
    // Always detaches the first child and re-reads the count, so the list is never iterated while
    // it shrinks.
    while (clip->GetChildCount() > 0)
        clip->RemoveChild(clip->GetChildAt(0));
}

void SetClipTextKey(const Clip::ClipPtr& clip, const std::string& key)
{
    const auto text = GetTextRenderable(clip);
    // An unchanged key returns early, so repeated calls with the same key skip SetTextKey and
    // leave the text as it is.
    if (!text || text->GetTextKey() == key)
        return;
    text->SetTextKey(key);
    if (key.empty())
        text->SetText(std::wstring());
}

void SetClipTextW(const Clip::ClipPtr& clip, const std::wstring& value)
{
    const auto text = GetTextRenderable(clip);
    if (text && text->GetText() != value)
        text->SetText(value);
}

namespace {
using TextSetter = std::function<void(const Clip::ClipPtr&)>;

// The setter on the target, then on each of its shadow siblings that exists.
void ApplyWithShadows(const Clip::ClipPtr& target, const TextSetter& set)
{
    set(target);
    // Shadows are siblings, so they are looked up in the parent; a clip without a parent gets only
    // the target set.
    const Clip::ClipPtr parent = target->GetParent();
    if (!parent)
        return;
    for (const char* suffix : kShadowSuffixes)
        if (const Clip::ClipPtr shadow = parent->FindChild(target->GetName() + suffix))
            set(shadow);
}

void OnTextClip(const Clip::ClipPtr& clip, const TextSetter& set)
{
    // Unlike OnChild, the clip itself must hold a text; otherwise neither it nor its shadows
    // change.
    if (GetTextRenderable(clip))
        ApplyWithShadows(clip, set);
}

void OnChild(const Clip::ClipPtr& parent, const std::string& path, const TextSetter& set)
{
    if (!parent)
        return;
    // The found child is not checked for a text here; SetClipTextKey and SetClipTextW drop
    // non-text clips one by one.
    if (const Clip::ClipPtr child = parent->FindChild(path))
        ApplyWithShadows(child, set);
}

TextSetter KeySetter(const std::string& key)
{
    // The key is captured by value so the setter does not depend on the caller's string staying
    // alive.
    return [key](const Clip::ClipPtr& clip) { SetClipTextKey(clip, key); };
}

TextSetter TextSetterOf(const std::wstring& text)
{
    return [text](const Clip::ClipPtr& clip) { SetClipTextW(clip, text); };
}
} // namespace

void SetClipTextWithShadows(const Clip::ClipPtr& clip, const std::string& key) { OnTextClip(clip, KeySetter(key)); }

void SetClipTextWithShadowsW(const Clip::ClipPtr& clip, const std::wstring& text)
{
    OnTextClip(clip, TextSetterOf(text));
}

void SetClipTextWithShadowsUtf8(const Clip::ClipPtr& clip, const std::string& utf8)
{
    // Converted once, before the setter is built, so the target and each shadow get the same wide
    // text.
    OnTextClip(clip, TextSetterOf(Utf8ToWide(utf8)));
}

void SetChildTextWithShadows(const Clip::ClipPtr& parent, const std::string& path, const std::string& key)
{
    OnChild(parent, path, KeySetter(key));
}

void SetChildTextWithShadowsW(const Clip::ClipPtr& parent, const std::string& path, const std::wstring& text)
{
    OnChild(parent, path, TextSetterOf(text));
}

void SetChildTextWithShadowsUtf8(const Clip::ClipPtr& parent, const std::string& path, const std::string& utf8)
{
    OnChild(parent, path, TextSetterOf(Utf8ToWide(utf8)));
}

VelaVector2 MeasureMultilineText(Font* font, std::wstring text)
{
    if (!font || text.empty())
        return {0.0f, 0.0f};
    // The text is a by-value copy, so unescaping and splitting never touch the caller's string.
    UnescapeText(text);
    std::vector<std::wstring> lines;
    SplitStringW(text, lines, L"\n", true);
    float width = 0.0f;
    for (const std::wstring& line : lines)
        width = std::max(width, font->StringWidth(line));
    // Height counts lines rather than measuring glyphs: a text of two lines gives twice GetHeight,
    // with the width of the wider line.
    return {width, font->GetHeight() * static_cast<float>(lines.size())};
}

void SetClipTint(const Clip::ClipPtr& clip, const Color& tint)
{
    const Color white(255, 255, 255, 255);
    // Images are tried first, and the else branch reaches only contents that are text renderables.
    if (const auto image = GetImageRenderable(clip)) {
        image->SetTint(tint);
        image->SetColor(white);
    } else if (const auto text = GetTextRenderable(clip)) {
        text->SetTint(tint);
        text->SetColor(white);
    }
}

namespace {
// The function on the clip and, in list order, on every clip below it.
void ForSubtree(const Clip::ClipPtr& clip, const std::function<void(const Clip::ClipPtr&)>& function)
{
    if (!clip)
        return;
    function(clip);
    const Clip::ChildList children = clip->GetChildren();
    for (const Clip::ClipPtr& child : children)
        ForSubtree(child, function);
}
} // namespace

void SetClipTintRecursive(const Clip::ClipPtr& clip, const Color& tint)
{
    ForSubtree(clip, [&tint](const Clip::ClipPtr& c) { SetClipTint(c, tint); });
}

void SetClipAlpha(const Clip::ClipPtr& clip, float alpha)
{
    // Scaled to 0..255, clamped, then truncated: alpha 0.5 gives 127, 1.2 gives 255 and -0.3 gives
    // 0.
    const int a = static_cast<int>(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    const Color tint(255, 255, 255, a);
    if (const auto image = GetImageRenderable(clip)) {
        const Color& color = image->GetColor();
        // The content's RGB stays and only its alpha is replaced, while the tint becomes white
        // with the same alpha.
        image->SetColor(Color(color.red, color.green, color.blue, a));
        image->SetTint(tint);
    } else if (const auto text = GetTextRenderable(clip)) {
        const Color& color = text->GetColor();
        text->SetColor(Color(color.red, color.green, color.blue, a));
        text->SetTint(tint);
    }
}

void SetClipAlphaRecursive(const Clip::ClipPtr& clip, float alpha)
{
    ForSubtree(clip, [alpha](const Clip::ClipPtr& c) { SetClipAlpha(c, alpha); });
}

void SetClipAndImageVisible(const Clip::ClipPtr& clip, bool visible)
{
    // Clips without an image content are left untouched, including their own visibility.
    if (const auto image = GetImageRenderable(clip)) {
        image->SetDrawEnabled(visible);
        clip->Show(visible);
    }
}

namespace {
bool AllChildrenHoldImages(const Clip& clip)
{
    const Clip::ChildList& children = clip.GetChildren();
    // std::all_of is true for an empty list, so a childless clip counts as holding only images.
    return std::all_of(children.begin(), children.end(),
                       [](const Clip::ClipPtr& child) { return GetImageRenderable(child) != nullptr; });
}

void ColorImages(const Clip::ClipPtr& clip, const Color& color, bool colorHere)
{
    // Returns before the all-image test, so a childless clip is never treated as a level to
    // colour.
    if (clip->GetChildCount() == 0)
        return;
    const Clip::ChildList children = clip->GetChildren();
    if (!AllChildrenHoldImages(*clip)) {
        for (const Clip::ClipPtr& child : children)
            ColorImages(child, color, false);
        return;
    }
    for (const Clip::ClipPtr& child : children) {
        // With colorHere set, every child passed the all-image test above, so the result of
        // GetImageRenderable is not empty.
        if (colorHere)
            GetImageRenderable(child)->SetColor(color);
        else
            ColorImages(child, color, true);
    }
}
} // namespace

void SetClipImagesColor(const Clip::ClipPtr& clip, const Color& color)
{
    // When every direct child of the clip holds an image, those children are coloured at once;
    // otherwise the walk descends through the children.
    if (clip)
        ColorImages(clip, color, AllChildrenHoldImages(*clip));
}

void RestartClipImageAnimation(const Clip::ClipPtr& clip)
{
    const auto image = GetImageRenderable(clip);
    if (image && image->IsAnimated()) {
        image->Rewind();
        image->Resume();
    }
}

void PauseClipImageAnimation(const Clip::ClipPtr& clip)
{
    const auto image = GetImageRenderable(clip);
    if (image && image->IsAnimated())
        image->Pause();
}

void PauseClipImagesRecursive(const Clip::ClipPtr& clip) { ForSubtree(clip, PauseClipImageAnimation); }

void RewindClipImagesRecursive(const Clip::ClipPtr& clip)
{
    ForSubtree(clip, [](const Clip::ClipPtr& c) {
        if (const auto image = GetImageRenderable(c))
            image->Rewind();
    });
}

void PlayClipImageAnimation(const Clip::ClipPtr& clip, std::function<void()> function)
{
    const auto image = GetImageRenderable(clip);
    if (!image || !image->IsAnimated()) {
        if (function)
            function();
        return;
    }
    image->Rewind();
    image->Resume();
    // Weak capture: the callback is kept on the image, so a strong one would make the image keep
    // itself alive; an image gone before its end turns the callback into a no-op.
    const std::weak_ptr<TImageExRenderable> weak = image;
    image->SetFinishedCallback([weak, function]() {
        const auto target = weak.lock();
        if (!target)
            return;
        // Cleared first: the image keeps calling back on every draw after its end.
        target->SetFinishedCallback(nullptr);
        // Runs after the reset, so the function may arm a new finished callback on the same image
        // without it being cleared.
        if (function)
            function();
    });
}

namespace {
constexpr float kVariationChance = 0.12f;

void CycleFirstStep(const std::weak_ptr<Clip>& weakClip);

void SetCycleCallback(const Clip::ClipPtr& child, void (*step)(const std::weak_ptr<Clip>&),
                      const std::weak_ptr<Clip>& cycle)
{
    // A null step clears the callback; otherwise the child's image calls step with the cycle clip
    // when it finishes. Children without an image content get nothing.
    if (const auto image = GetImageRenderable(child))
        image->SetFinishedCallback(step ? std::function<void()>([step, cycle] { step(cycle); }) : nullptr);
}

void CycleRandomStep(const std::weak_ptr<Clip>& weakClip)
{
    const Clip::ClipPtr clip = weakClip.lock();
    if (!clip)
        return;
    const Clip::ChildList children = clip->GetChildren();
    // Game code may have removed children since the step was scheduled.
    if (children.size() < 2) {
        // With fewer than two children there is no variation to pick, so the plain first step
        // takes over.
        CycleFirstStep(weakClip);
        return;
    }
    // Always from 1 to size-1, never child 0: with three children the remainder modulo 2 plus one
    // gives index 1 or 2.
    const std::size_t chosen = static_cast<std::size_t>(Rand15()) % (children.size() - 1) + 1;
    for (const Clip::ClipPtr& child : children) {
        child->Show(false);
        // Each child's callback is cleared first so that a hidden image that finishes cannot start
        // a step.
        SetCycleCallback(child, nullptr, weakClip);
    }
    children[chosen]->Show(true);
    // After the variation plays, its finished callback brings the cycle back to child 0.
    SetCycleCallback(children[chosen], CycleFirstStep, weakClip);
    RewindClipImagesRecursive(children[chosen]);
}

void CycleFirstStep(const std::weak_ptr<Clip>& weakClip)
{
    const Clip::ClipPtr clip = weakClip.lock();
    if (!clip)
        return;
    const Clip::ChildList children = clip->GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Only child 0 is shown; the others still get callbacks and rewinds but stay hidden.
        children[i]->Show(i == 0);
        if (children.size() < 2) {
            // A single child gets no callback, so nothing re-arms the cycle after it finishes.
            SetCycleCallback(children[i], nullptr, weakClip);
        } else {
            const float r = static_cast<float>(Rand15()) / 32766.0f;
            // Each child draws its own number; the draw on child 0 decides what follows its play:
            // above kVariationChance child 0 repeats, otherwise a variation is chosen.
            SetCycleCallback(children[i], r > kVariationChance ? CycleFirstStep : CycleRandomStep, weakClip);
        }
        RewindClipImagesRecursive(children[i]);
    }
}

// Applies the step to a cycle clip, or to each child when some child holds no image.
void ForCycleClips(const Clip::ClipPtr& clip, void (*apply)(const Clip::ClipPtr&))
{
    // Image clips end this search; neither they nor anything below them is treated as a cycle.
    if (!clip || GetImageRenderable(clip))
        return;
    if (!AllChildrenHoldImages(*clip)) {
        const Clip::ChildList children = clip->GetChildren();
        for (const Clip::ClipPtr& child : children)
            ForCycleClips(child, apply);
        return;
    }
    // Reached only when all children hold images, or there are none, which makes this clip a
    // cycle.
    apply(clip);
}
} // namespace

void ResetChildImageCycle(const Clip::ClipPtr& clip)
{
    ForCycleClips(clip, [](const Clip::ClipPtr& cycle) {
        const Clip::ChildList children = cycle->GetChildren();
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Leaves child 0 visible and no step armed on any child, so the cycle stays still
            // until started again.
            children[i]->Show(i == 0);
            SetCycleCallback(children[i], nullptr, cycle);
        }
    });
}

void StartChildImageCycle(const Clip::ClipPtr& clip)
{
    ForCycleClips(clip, [](const Clip::ClipPtr& cycle) {
        for (const Clip::ClipPtr& child : cycle->GetChildren()) {
            child->Show(false);
            SetCycleCallback(child, nullptr, cycle);
        }
        // Starts the cycle at once instead of waiting for an image to finish.
        CycleFirstStep(cycle);
    });
}

std::shared_ptr<cImageHitMap> CreateImageHitMap(const Clip::ClipPtr& clip)
{
    const std::shared_ptr<TImageExRenderable> renderable = GetImageRenderable(FindImageClip(clip, false));
    const std::shared_ptr<Image> image = renderable ? renderable->GetImage() : nullptr;
    if (!image)
        return nullptr;
    const ImageDisplayInfo* record = image->GetResource();
    // A cel grid is used only for an animated image with a resource record; otherwise the map
    // covers the whole image as a 1 by 1 grid.
    const bool sheet = renderable->IsAnimated() && record;
    auto map = std::make_shared<cImageHitMap>();
    // For example, a sheet record of 4 columns and 2 rows passes 4 and 2; a failed build returns
    // empty, so no map is returned without its threshold.
    if (!map->BuildFromImage(image.get(), sheet ? record->mCols : 1, sheet ? record->mRows : 1))
        return nullptr;
    map->SetThreshold(cImageHitMap::kClipThreshold);
    return map;
}

bool GetImageHitSize(const Clip::ClipPtr& clip, float& width, float& height)
{
    const std::shared_ptr<TImageExRenderable> renderable = GetImageRenderable(FindImageClip(clip, false));
    const std::shared_ptr<Image> image = renderable ? renderable->GetImage() : nullptr;
    if (!image)
        return false;
    const bool sheet = renderable->IsAnimated() && image->GetResource();
    // The cel size of an animated sheet matches the grid CreateImageHitMap passes; otherwise the
    // full image size is used.
    width = sheet ? image->GetCelWidth() : image->GetWidth();
    height = sheet ? image->GetCelHeight() : image->GetHeight();
    // Sizes are written before the check, so on false the outputs may still hold a zero or
    // negative size.
    return width > 0.0f && height > 0.0f;
}

} // namespace Vela
