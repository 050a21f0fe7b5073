/*
 * Carries out the operations menus use on a TButton, working through the weak "Button" clip and
 * the TButtonEx widget. Check state, enabled state and caption tint are tied together:
 * ApplyCheckLook stores the check state, retints the "Text" clip through TintCaptionAtRest and
 * picks the widget images, and SetEnabled reuses it to refresh the images. The slider maps between
 * the clip's position on one axis and a value range in both directions.
 */
#include "Widgets/TButton.h"

#include "Base/Log.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/SceneServices.h"
#include "Widgets/TButtonEx.h"

#include <cmath>

namespace Vela {

namespace {

// Below the minimum gives the minimum, then above the maximum the maximum,
// so a range written backwards still gives one of its ends.
float ClampMinFirst(float value, float minimum, float maximum)
{
    // Example with min 5 and max 2: a value of 7 gives 2, and a value of 3 gives 5.
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}

} // namespace

Clip::ClipPtr TButton::GetTextClip() const
{
    const Clip::ClipPtr clip = GetClip();
    return clip ? clip->FindChild("Text") : nullptr;
}

void TButton::SetVisible(bool visible)
{
    const Clip::ClipPtr clip = GetClip();
    if (!clip)
        return;
    clip->Show(visible);
    if (mWidget)
        mWidget->SetVisible(visible);
}

bool TButton::IsVisible() const
{
    const Clip::ClipPtr clip = GetClip();
    return clip && clip->IsVisibleWithAncestors();
}

bool TButton::IsEnabled() const
{
    return mWidget && !mWidget->IsDisabled();
}

bool TButton::IsCheckBox() const
{
    // Both images are looked up on every call, so a check image that cannot be found leaves a
    // plain button.
    return !mNormalImage.empty() && !mCheckImage.empty() && SceneGetImage(mNormalImage) &&
           SceneGetImage(mCheckImage);
}

std::string TButton::GetDisabledImage() const
{
    if (mNormalImage.empty() || !IsCheckBox())
        return mDisabledImage;
    return mChecked ? mCheckDisabledImage : mUncheckDisabledImage;
}

void TButton::TintCaption(std::uint32_t argb) const
{
    SetClipTint(GetTextClip(), Color(argb));
}

void TButton::TintCaptionAtRest() const
{
    // A disabled button keeps its disabled colour whatever its check state.
    if (!IsEnabled())
        TintCaption(mDisabledColor);
    else
        TintCaption(mChecked && IsCheckBox() ? mCheckColor : mColor);
}

void TButton::ApplyCheckLook(bool checked)
{
    // A plain button that is not checked is left untouched. mChecked is stored before
    // TintCaptionAtRest, which reads it.
    if (!GetClip() || !mWidget || (!IsCheckBox() && !mChecked))
        return;
    mChecked = checked;
    TintCaptionAtRest();
    const std::string image = mWidget->IsDisabled() ? GetDisabledImage() : checked ? mCheckImage : mNormalImage;
    mWidget->SetNormalImage(image);
    // The over and down images follow the check look only when the scene gave none of their own.
    if (!mHasOverImage)
        mWidget->SetOverImage(image);
    if (!mHasPushImage)
        mWidget->SetDownImage(image);
    mWidget->MarkDirty();
}

void TButton::Check()
{
    ApplyCheckLook(true);
}

void TButton::Uncheck()
{
    ApplyCheckLook(false);
}

void TButton::ToggleChecked()
{
    if (!IsCheckBox())
        return;
    ApplyCheckLook(!mChecked);
}

void TButton::SetEnabled(bool enabled)
{
    // Nothing happens when the widget is already in the requested state. SetDisabled runs before
    // the tint so that IsEnabled reads the new state.
    if (!GetClip() || !mWidget || enabled == !mWidget->IsDisabled())
        return;
    mWidget->SetDisabled(!enabled);
    TintCaptionAtRest();
    if (IsCheckBox()) {
        // Showing the current check state again picks the images of the new enabled state.
        ApplyCheckLook(!mChecked);
        ApplyCheckLook(!mChecked);
        return;
    }
    // A plain button swaps only its normal image.
    mWidget->SetNormalImage(enabled ? mNormalImage : GetDisabledImage());
}

void TButton::SetSlideValue(float value)
{
    const Clip::ClipPtr clip = GetClip();
    if (!clip || mSlideAxis == kSlideNone)
        return;
    if (!std::isfinite(value)) {
        LOG_WARNING("slider \"%s\": value is not a number", mName.c_str());
        return;
    }
    // Example: positions 10..110 and values 0..1. A value of 0.25 gives 10 + 0.25 × 100 = 35. The
    // other axis is set to 0.
    const float v = ClampMinFirst(value, mSlideMinValue, mSlideMaxValue);
    const float range = mSlideMaxValue - mSlideMinValue;
    const float position =
        range > 0.0f ? mSlideMin + (v - mSlideMinValue) / range * (mSlideMax - mSlideMin) : mSlideMin;
    if (mSlideAxis == kSlideHorizontal)
        clip->SetPosition(position, 0.0f);
    else
        clip->SetPosition(0.0f, position);
}

float TButton::GetSlideValue() const
{
    const Clip::ClipPtr clip = GetClip();
    if (!clip)
        return -1.0f;
    if (mSlideAxis == kSlideNone)
        return mSlideMin;
    const float q = mSlideAxis == kSlideHorizontal ? clip->GetPosition().x : clip->GetPosition().y;
    const float span = mSlideMax - mSlideMin;
    // This is the inverse of SetSlideValue: position 35 in the same example gives 0.25. A zero or
    // backwards span gives the lowest value.
    if (span <= 0.0f)
        return mSlideMinValue;
    return ClampMinFirst(mSlideMinValue + (q - mSlideMin) / span * (mSlideMaxValue - mSlideMinValue),
                         mSlideMinValue, mSlideMaxValue);
}

void TButton::SetTextKey(const std::string& key)
{
    SetClipTextWithShadows(GetTextClip(), key);
}

void TButton::SetLiteralText(const std::wstring& text)
{
    SetClipTextWithShadowsW(GetTextClip(), text);
}

std::string TButton::GetTextKey() const
{
    const std::shared_ptr<TRenderableString2> text = GetTextRenderable(GetTextClip());
    return text ? text->GetTextKey() : std::string();
}

std::wstring TButton::GetText() const
{
    const std::shared_ptr<TRenderableString2> text = GetTextRenderable(GetTextClip());
    return text ? text->GetText() : std::wstring();
}

} // namespace Vela
