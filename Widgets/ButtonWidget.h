// An image or bevelled-text button of the widget tree. It reports press,
// release, hover, pointer moves and drags to its ButtonListener by id, fades
// a hover image in and out, and can test hits pixel by pixel through a hit
// map built from an image's alpha. As a scene widget it can also be placed
// and drawn by a clip (drawn-by-clip: the widget tree then draws nothing).
//
// Colours (Widget colour table): 0 label, 1 label under the pointer, 2 dark
// edge, 3 light edge, 4 medium edge, 5 background.
#pragma once

#include "Base/Math/Rect.h"
#include "Scene/SceneImageCache.h"
#include "Scene/SceneWidget.h"
#include "Widgets/Widget.h"

#include <array>
#include <memory>
#include <string>

namespace Vela {

class ButtonListener;
class Font;
class cImageHitMap;

class ButtonWidget : public Widget, public ISceneWidget {
public:
    enum Colors { kLabel, kLabelOver, kDarkEdge, kLightEdge, kMediumEdge, kBackground };
    enum Justification { kCentered = 0, kRightJustified = 1, kLeftJustified = 2 };

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics& g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDownBtn(int x, int y, int button, int clicks) override;
    void MouseUpBtn(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y) override;
    bool IsPointVisible(int x, int y) override;

    // Scene placement (ISceneWidget).
    int GetWidth() const override { return mWidth; }
    int GetHeight() const override { return mHeight; }
    using Widget::Move;
    void Move(int x, int y) override { Widget::Move(static_cast<float>(x), static_cast<float>(y)); }
    void SetTransform(const Matrix3& world) override { Widget::SetTransform(world); }

    // A null font is ignored.
    virtual void SetFont(Font* font);
    // Held down under the pointer and not disabled.
    virtual bool IsPressed() const;
    virtual void ResizeButton(float x, float y, int width, int height);

    // Builds the hit map from the image (empties it for an empty id) with the button threshold.
    void SetHitMapImage(const std::string& imageId);
    // On: without a hit map image the normal image serves.
    void SetUseHitMap(bool use);
    // The input manager has a touch screen in touch mode.
    static bool IsTouchMode();
    // Nothing in touch mode, where fingers need the whole rectangle.
    void SetUseHitMapUnlessTouch(bool use);

    int GetId() const { return mId; }
    void SetListener(ButtonListener* listener) { mListener = listener; }
    void SetLabel(const std::wstring& label) { mLabel = label; }
    const std::wstring& GetLabel() const { return mLabel; }
    void SetJustification(int justification) { mJustification = justification; }
    Font* GetFont() const { return mFont; }
    void SetNormalImage(const std::string& id) { mNormalImage = id; }
    void SetOverImage(const std::string& id) { mOverImage = id; }
    void SetDownImage(const std::string& id) { mDownImage = id; }
    void SetDisabledImage(const std::string& id) { mDisabledImage = id; }
    const std::string& GetNormalImage() const { return mNormalImage; }
    const std::string& GetOverImage() const { return mOverImage; }
    const std::string& GetDownImage() const { return mDownImage; }
    const std::string& GetDisabledImage() const { return mDisabledImage; }
    void SetNormalRect(const Rect& r) { mNormalRect = r; }
    void SetOverRect(const Rect& r) { mOverRect = r; }
    void SetDownRect(const Rect& r) { mDownRect = r; }
    void SetDisabledRect(const Rect& r) { mDisabledRect = r; }
    void SetInverted(bool inverted) { mInverted = inverted; }
    void SetDrawnByClip(bool drawn) { mDrawnByClip = drawn; }
    bool IsDrawnByClip() const { return mDrawnByClip; }
    void SetFrameNoDraw(bool noDraw) { mFrameNoDraw = noDraw; }
    void SetFiltering(bool filtering) { mFiltering = filtering; }
    bool GetFiltering() const { return mFiltering; }
    // Hover strength and its fade-out and fade-in steps per update.
    void SetOverAlpha(double alpha) { mOverAlpha = alpha; }
    double GetOverAlpha() const { return mOverAlpha; }
    void SetOverAlphaSpeed(double speed) { mOverAlphaSpeed = speed; }
    void SetOverAlphaFadeInSpeed(double speed) { mOverAlphaFadeInSpeed = speed; }
    bool IsEntered() const { return mEntered; }
    bool GetUseHitMap() const { return mUseHitMap; }
    const std::shared_ptr<cImageHitMap>& GetHitMap() const { return mHitMap; }
    const std::string& GetHitMapImage() const { return mHitMapImage; }
    const WidgetRect& GetHitRect() const { return mHitRect; }

protected:
    // The looks drawn from images, each with its image id and source rectangle.
    enum Look { kNormalLook, kOverLook, kDownLook, kDisabledLook, kLookCount };

    bool HasOverLook() const { return !mOverImage.empty() || mOverRect.width != 0.0f; }
    bool HasDisabledLook() const { return !mDisabledImage.empty() || mDisabledRect.width != 0.0f; }
    // Hover changes repaint only when they change the look.
    void MarkDirtyOnHoverChange();
    void DrawBevel(Graphics& g, bool sunken);
    // Draws the look's image centred on the widget, only its source
    // rectangle when that rectangle has a width.
    void DrawLook(Graphics& g, Look look, float dx, float dy, const Color& tint = Color(255, 255, 255, 255));

    WidgetRect mHitRect;
    bool mUseHitMap = false;
    std::shared_ptr<cImageHitMap> mHitMap;
    std::string mHitMapImage;
    // The hit map image exists but its pixels could not be read.
    bool mHitMapUnreadable = false;
    int mId;
    std::wstring mLabel;
    int mJustification = kCentered;
    Font* mFont = nullptr;
    std::string mNormalImage;
    std::string mOverImage;
    std::string mDownImage;
    std::string mDisabledImage;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;
    bool mDrawnByClip = false;
    bool mFrameNoDraw = false;
    ButtonListener* mListener;
    bool mFiltering = true;
    double mOverAlpha = 0.0;
    double mOverAlphaSpeed = 0.0;
    double mOverAlphaFadeInSpeed = 0.0;
    bool mEntered = false;
    // The looks' images and the hit map's between look-ups: the same
    // pictures are drawn every frame.
    std::array<SceneImageCache, kLookCount> mLookImages;
    SceneImageCache mHitMapImageCache;
};

} // namespace Vela
