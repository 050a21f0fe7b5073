// Free functions through which menus, screens and actors change scenes at run
// time: content look-ups, texts with their drop-shadow copies, tints and
// fades, image animation control and the random idle cycle. Each takes the
// clip as a shared pointer and does nothing (or returns empty) when the clip
// is empty or lacks the content kind it needs.
//
// Shadows: a text clip N may have siblings named N + "Shadow", "ShadowLeft",
// ... (kShadowSuffixes) laid out by the scene file; the text setters keep them
// showing the same text.
//
// Idle cycle: a clip whose children all hold images plays child 0 again and
// again; after each play there is a 12 % chance of one other child (a
// variation), after which child 0 returns. The steps run from the images'
// "finished" callbacks and hold the clip weakly, so a scene may go away while
// a cycle runs.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Scene/Clip.h"

#include <functional>
#include <memory>
#include <string>

namespace Vela {

class Font;
class TImageExRenderable;
class cImageHitMap;
class TRenderableString2;

extern const char* const kShadowSuffixes[9];

std::shared_ptr<TImageExRenderable> GetImageRenderable(const Clip::ClipPtr& clip);
std::shared_ptr<TRenderableString2> GetTextRenderable(const Clip::ClipPtr& clip);

// The clip itself when it holds an image (an animated one with animatedOnly),
// else the first image clip below it, depth first.
Clip::ClipPtr FindImageClip(const Clip::ClipPtr& clip, bool animatedOnly);
// Every clip of the subtree that holds an image, the clip itself first.
void ForEachImageClip(const Clip::ClipPtr& clip, const std::function<void(const Clip::ClipPtr&)>& function);
void RemoveAllChildClips(const Clip::ClipPtr& clip);

// Sets the key when it differs from the shown one; an empty key empties the text.
void SetClipTextKey(const Clip::ClipPtr& clip, const std::string& key);
void SetClipTextW(const Clip::ClipPtr& clip, const std::wstring& text);
// On the clip (only when it holds a text) and its shadow siblings.
void SetClipTextWithShadows(const Clip::ClipPtr& clip, const std::string& key);
void SetClipTextWithShadowsW(const Clip::ClipPtr& clip, const std::wstring& text);
void SetClipTextWithShadowsUtf8(const Clip::ClipPtr& clip, const std::string& utf8);
// On the child found by path and its shadow siblings.
void SetChildTextWithShadows(const Clip::ClipPtr& parent, const std::string& path, const std::string& key);
void SetChildTextWithShadowsW(const Clip::ClipPtr& parent, const std::string& path, const std::wstring& text);
void SetChildTextWithShadowsUtf8(const Clip::ClipPtr& parent, const std::string& path, const std::string& utf8);
// Widest line and line height x lines of the unescaped text.
VelaVector2 MeasureMultilineText(Font* font, std::wstring text);

// The content shows exactly the tint until the clip next pushes a colour.
void SetClipTint(const Clip::ClipPtr& clip, const Color& tint);
void SetClipTintRecursive(const Clip::ClipPtr& clip, const Color& tint);
// The alpha enters colour and tint, so what is drawn is a x a / 255.
void SetClipAlpha(const Clip::ClipPtr& clip, float alpha);
void SetClipAlphaRecursive(const Clip::ClipPtr& clip, float alpha);
void SetClipAndImageVisible(const Clip::ClipPtr& clip, bool visible);
void SetClipImagesColor(const Clip::ClipPtr& clip, const Color& color);

void RestartClipImageAnimation(const Clip::ClipPtr& clip);
void PauseClipImageAnimation(const Clip::ClipPtr& clip);
void PauseClipImagesRecursive(const Clip::ClipPtr& clip);
void RewindClipImagesRecursive(const Clip::ClipPtr& clip);
// Plays the animated image once and then runs the function; a still image runs it at once.
void PlayClipImageAnimation(const Clip::ClipPtr& clip, std::function<void()> function);
void ResetChildImageCycle(const Clip::ClipPtr& clip);
void StartChildImageCycle(const Clip::ClipPtr& clip);

// A hit map (threshold 128) of the first image below the clip; of its top-left
// cel for an animated sheet. Empty without an image or readable pixels.
std::shared_ptr<cImageHitMap> CreateImageHitMap(const Clip::ClipPtr& clip);
// The size that hit map would have (one cel of an animated sheet), known even
// where the pixels cannot be read; false without an image.
bool GetImageHitSize(const Clip::ClipPtr& clip, float& width, float& height);

} // namespace Vela
