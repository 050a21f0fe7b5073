// One button described by a scene variable: its widget, the "Button" clip
// that places, animates and (for a slider) drags it, the caption colours and
// sounds, and the current check, slider and animation state. Buttons are made
// and removed only by their TButtonController; menus read and change them
// through the operations below. Every operation that needs the "Button" clip
// does nothing (or answers the stated empty value) once it is gone.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Scene/Clip.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vela {

class TButtonEx;

class TButton {
public:
    enum SlideAxis { kSlideNone = 0, kSlideHorizontal = 1, kSlideVertical = 2 };

    TButton() = default;
    TButton(const TButton&) = delete;
    TButton& operator=(const TButton&) = delete;

    // Shows or hides the "Button" clip and the widget.
    void SetVisible(bool visible);
    // The "Button" clip and all its ancestors are visible.
    bool IsVisible() const;
    bool IsEnabled() const;
    // Both the normal and the check image name images that can be drawn.
    bool IsCheckBox() const;
    bool IsChecked() const { return mChecked; }
    void SetEnabled(bool enabled);
    void Check();
    void Uncheck();
    void ToggleChecked();
    void SetSlideValue(float value);
    // -1 when the clip is gone.
    float GetSlideValue() const;
    std::string GetDisabledImage() const;
    const std::string& GetCurrentState() const { return mState; }

    // The caption (and its shadow and outline copies) from a string-table key
    // or from literal text.
    void SetTextKey(const std::string& key);
    void SetLiteralText(const std::wstring& text);
    std::string GetTextKey() const;
    std::wstring GetText() const;

    Clip::ClipPtr GetClip() const { return mClip.lock(); }
    // The caption clip "Text" inside the "Button" clip; empty when none.
    Clip::ClipPtr GetTextClip() const;
    int GetId() const { return mId; }
    const std::string& GetName() const { return mName; }
    const std::shared_ptr<TButtonEx>& GetWidget() const { return mWidget; }

    int mId = 0;
    std::string mName;
    std::weak_ptr<TButton> mSelf;
    std::shared_ptr<TButtonEx> mWidget;
    std::weak_ptr<Clip> mClip;
    std::weak_ptr<Clip> mLayoutClip;
    std::string mClickSound;
    std::string mEnterSound;
    std::string mLeaveSound;
    VelaVector2 mAnchor{0.0f, 0.0f};
    std::string mNext;
    std::string mDialog;
    VelaVector2 mPressPoint{0.0f, 0.0f};
    std::uint32_t mColor = 0xFF000000u;
    std::uint32_t mOverColor = 0xFF000000u;
    std::uint32_t mPushColor = 0xFF000000u;
    std::uint32_t mOutlineColor = 0xFFFFFFFFu;
    std::uint32_t mCheckColor = 0xFF000000u;
    float mOutline = 0.0f;
    std::uint32_t mDisabledColor = 0xFF000000u;
    std::string mDisabledImage;
    std::string mCheckDisabledImage;
    std::string mUncheckDisabledImage;
    std::string mNormalImage;
    std::string mCheckImage;
    bool mChecked = false;
    int mSlideAxis = kSlideNone;
    float mSlideMin = 0.0f;
    float mSlideMax = 0.0f;
    float mSlideMinValue = 0.0f;
    float mSlideMaxValue = 0.0f;
    std::string mState;
    bool mBackground = false;
    bool mHasOverImage = false;
    bool mHasPushImage = false;

private:
    // Caption tint for the resting look: the check colour for a checked check box.
    void TintCaptionAtRest() const;
    void TintCaption(std::uint32_t argb) const;
    // Shows the checked or unchecked look (disabled images while disabled).
    void ApplyCheckLook(bool checked);
};

} // namespace Vela
