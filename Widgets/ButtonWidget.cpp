/*
 * Mouse events go first to Widget, then repaint the button when its look changes, then go to the
 * listener by id. Update drives the hover fade through mOverAlpha and sends ButtonDownTick while
 * the button is held. Draw picks one of four image looks, or a bevel when no image id is set, and
 * then places the label. A hit test checks the local rectangle first, then either the image's own
 * hit mask or the cImageHitMap built by SetHitMapImage.
 */
#include "Widgets/ButtonWidget.h"

#include "Base/Log.h"
#include "Base/ServiceRegistry.h"
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Scene/cImageHitMap.h"
#include "Widgets/ButtonListener.h"
#include "Widgets/InputManager.h"
#include "Widgets/WidgetManager.h"

#include <algorithm>

namespace Vela {

namespace {

// Six RGB triples in the order of the Colors enum: black labels and dark edge, white light edge,
// grey medium edge and light grey background.
constexpr int kDefaultColors[] = {
    0, 0, 0,       // label
    0, 0, 0,       // label under the pointer
    0, 0, 0,       // dark edge
    255, 255, 255, // light edge
    132, 132, 132, // medium edge
    212, 212, 212, // background
};

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener)
{
    SetSeeThrough(true);
    SetColorsRGB(kDefaultColors, 6);
}

ButtonWidget::~ButtonWidget() = default;

bool ButtonWidget::IsTouchMode()
{
    // A missing input manager counts as not being in touch mode.
    const std::shared_ptr<InputManager> input = ServiceRegistry::GetInputManager();
    return input && input->IsTouchMode();
}

void ButtonWidget::SetFont(Font* font)
{
    if (font)
        mFont = font;
}

bool ButtonWidget::IsPressed() const
{
    return mPressed && mMouseOver && !mDisabled;
}

void ButtonWidget::ResizeButton(float x, float y, int width, int height)
{
    Resize(x, y, width, height);
    // The hit rectangle starts at 0,0 whatever x and y are, so IsPointVisible compares points
    // relative to the widget.
    mHitRect = {0, 0, width, height};
}

void ButtonWidget::SetHitMapImage(const std::string& imageId)
{
    // The hit map is created on first use and kept afterwards, even when it is cleared.
    if (!mHitMap)
        mHitMap = std::make_shared<cImageHitMap>();
    mHitMapImage = imageId;
    // This is reset before the lookup, so an earlier image's unreadable state does not carry over
    // to the new one.
    mHitMapUnreadable = false;
    if (imageId.empty()) {
        mHitMap->Clear();
    } else if (const std::shared_ptr<Image> image = mHitMapImageCache.Get(imageId)) {
        // An image without readable pixels (no device texture) is hit on its
        // whole rectangle rather than never.
        mHitMapUnreadable = !mHitMap->BuildFromImage(image.get());
        if (mHitMapUnreadable)
            LOG_INFO("button %d: pixels of \"%s\" unreadable, its rectangle is hit", mId, imageId.c_str());
    } else {
        mHitMap->Clear();
        LOG_WARNING("button %d: hit map image \"%s\" not found", mId, imageId.c_str());
    }
    // The threshold is set on every path, including the ones that clear the map.
    mHitMap->SetThreshold(cImageHitMap::kButtonThreshold);
}

void ButtonWidget::SetUseHitMap(bool use)
{
    mUseHitMap = use;
    // Turning the map on with no hit map image builds one from the normal image; if that id is
    // empty too, the rectangle alone decides hits.
    if (use && mHitMapImage.empty())
        SetHitMapImage(mNormalImage);
}

void ButtonWidget::SetUseHitMapUnlessTouch(bool use)
{
    if (!IsTouchMode())
        SetUseHitMap(use);
}

bool ButtonWidget::IsPointVisible(int x, int y)
{
    // Edges count as inside: with width 100, every x from 0 to 100 passes.
    if (x < mHitRect.x || x > mHitRect.x + mHitRect.width || y < mHitRect.y || y > mHitRect.y + mHitRect.height)
        return false;
    // With no image, with the map turned off or with unreadable pixels, the rectangle alone
    // decides.
    if (mHitMapImage.empty() || !mUseHitMap || mHitMapUnreadable)
        return true;
    const std::shared_ptr<Image> image = mHitMapImageCache.Get(mHitMapImage);
    // The image's own hit mask, when it has one, is used instead of the built map.
    if (image && image->HasHitMask())
        return image->HitTest(static_cast<float>(x), static_cast<float>(y));
    // Otherwise the map built by SetHitMapImage decides; with no map object the point misses.
    return mHitMap && mHitMap->HitTest(static_cast<float>(x), static_cast<float>(y));
}

void ButtonWidget::MarkDirtyOnHoverChange()
{
    // Repaints when the button is held (the down look depends on the pointer being over it), when
    // an over look exists, or when the hover label colour differs.
    if (mPressed || HasOverLook() || GetColor(kLabel) != GetColor(kLabelOver))
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    Widget::MouseEnter();
    // With no fade-in, a partial alpha left from a fade-out is dropped, so Draw shows the full
    // over look at once.
    if (mOverAlphaFadeInSpeed == 0.0 && mOverAlpha > 0.0)
        mOverAlpha = 0.0;
    MarkDirtyOnHoverChange();
    mEntered = true;
    if (mListener)
        mListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    Widget::MouseLeave();
    // With no fade-out speed, the hover alpha drops at once. With a fade-out speed but alpha still
    // 0 (no fade-in ran), alpha jumps to 1 so Update can fade the over look out from full.
    if (mOverAlphaSpeed == 0.0 && mOverAlpha > 0.0)
        mOverAlpha = 0.0;
    else if (mOverAlphaSpeed > 0.0 && mOverAlpha == 0.0)
        mOverAlpha = 1.0;
    MarkDirtyOnHoverChange();
    mEntered = false;
    if (mListener)
        mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    if (mListener)
        mListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDownBtn(int x, int y, int button, int clicks)
{
    Widget::MouseDownBtn(x, y, button, clicks);
    MarkDirty();
    // Every mouse button is reported with its click count; ButtonEx runs its handlers before this
    // call.
    if (mListener)
        mListener->ButtonPressBtn(mId, button, clicks);
}

void ButtonWidget::MouseUpBtn(int x, int y, int button, int clicks)
{
    Widget::MouseUpBtn(x, y, button, clicks);
    // A release away from the button (or while another program has the focus) is no click.
    if (!mMouseOver || !mManager || !mManager->HasAppFocus())
        return;
    MarkDirty();
    if (mListener)
        mListener->ButtonDepress(mId, button);
}

void ButtonWidget::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    // A drag is reported only under the same conditions as a release: the pointer is over the
    // button and the program has the focus.
    if (!mMouseOver || !mManager || !mManager->HasAppFocus())
        return;
    MarkDirty();
    if (mListener)
        mListener->ButtonMouseDrag(mId, x, y);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Disabling or enabling repaints only when a disabled look exists.
    if (HasDisabledLook())
        MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // This ticks on each update while the button is held with the pointer over it, even when the
    // button is disabled.
    if (mPressed && mMouseOver && mListener)
        mListener->ButtonDownTick(mId);
    // The fade-out runs only when the button is neither held nor hovered. With speed 0.25 from 1.0
    // alpha goes 0.75, 0.5, 0.25, 0 over four updates; with no speed it drops to 0 at once.
    if (!mPressed && !mMouseOver) {
        if (mOverAlpha > 0.0) {
            mOverAlpha = mOverAlphaSpeed > 0.0 ? std::max(0.0, mOverAlpha - mOverAlphaSpeed) : 0.0;
            MarkDirty();
        }
    } else if (mMouseOver && mOverAlphaFadeInSpeed > 0.0 && mOverAlpha < 1.0) {
        mOverAlpha = std::min(1.0, mOverAlpha + mOverAlphaFadeInSpeed);
        MarkDirty();
    }
}

void ButtonWidget::DrawLook(Graphics& g, Look look, float dx, float dy, const Color& tint)
{
    // Both tables follow the order of the Look enum, so a look indexes its own image id and source
    // rectangle.
    const std::string* const ids[kLookCount] = {&mNormalImage, &mOverImage, &mDownImage, &mDisabledImage};
    const Rect* const sources[kLookCount] = {&mNormalRect, &mOverRect, &mDownRect, &mDisabledRect};
    // Each look has its own cache slot; an id with no image draws nothing.
    const std::shared_ptr<Image> image = mLookImages[look].Get(*ids[look]);
    if (!image)
        return;
    const Rect& source = *sources[look];
    // The translation is zeroed because the matrix carries the whole position. It is restored at
    // the end so later drawing keeps the widget's origin.
    const float savedX = g.GetTranslateX();
    const float savedY = g.GetTranslateY();
    g.SetTranslation(0.0f, 0.0f);
    const VelaVector2 scale = mTransform.GetScale();
    // The centre is the position plus the offset plus half the image size: a 64x32 image at 100,50
    // with dx and dy of 1 is centred on 133,67.
    const float centreX = mX + dx + image->GetWidth() / 2.0f;
    const float centreY = mY + dy + image->GetHeight() / 2.0f;
    Matrix3 m;
    if (mTransform.GetRotation() == 0.0f) {
        // Unturned (as buttons are), rotation x scale x translation is the
        // scale with the centre as its translation, element for element:
        // the sine, cosine and two products are skipped.
        m = Matrix3::MakeScale(scale.x, scale.y);
        m.SetTranslation(centreX, centreY);
    } else {
        m = Matrix3::MakeRotation(mTransform.GetRotation())
                .Multiply(Matrix3::MakeScale(scale.x, scale.y))
                .Multiply(Matrix3::MakeTranslation(centreX, centreY));
    }
    g.SetColor(tint);
    g.SetDrawMode(0);
    g.SetLinearFilter(mFiltering);
    // A zero-width source rectangle means the whole image is drawn.
    if (source.width != 0.0f)
        g.DrawImageTransformedRect(image.get(), m, source, 0.0f, 0.0f);
    else
        g.DrawImageTransformed(image.get(), m, 0.0f, 0.0f);
    g.SetTranslation(savedX, savedY);
}

void ButtonWidget::DrawBevel(Graphics& g, bool sunken)
{
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    g.SetColor(GetColor(kBackground));
    g.FillRect(0.0f, 0.0f, w, h);
    // A raised bevel has its light edge on the top and left, its dark edge on the bottom and
    // right, and a medium inner line on the bottom and right. A sunken bevel swaps the two edges
    // and moves the medium line to the inner top and left.
    g.SetColor(GetColor(sunken ? kDarkEdge : kLightEdge));
    g.FillRect(0.0f, 0.0f, w - 1.0f, 1.0f);
    g.FillRect(0.0f, 0.0f, 1.0f, h - 1.0f);
    g.SetColor(GetColor(sunken ? kLightEdge : kDarkEdge));
    g.FillRect(0.0f, h - 1.0f, w, 1.0f);
    g.FillRect(w - 1.0f, 0.0f, 1.0f, h);
    g.SetColor(GetColor(kMediumEdge));
    if (sunken) {
        g.FillRect(1.0f, 1.0f, w - 3.0f, 1.0f);
        g.FillRect(1.0f, 1.0f, 1.0f, h - 3.0f);
    } else {
        g.FillRect(1.0f, h - 2.0f, w - 2.0f, 1.0f);
        g.FillRect(w - 2.0f, 1.0f, 1.0f, h - 2.0f);
    }
}

void ButtonWidget::Draw(Graphics& g)
{
    // A clip draws this button, so the widget tree draws nothing for it, not even Widget's part.
    if (mDrawnByClip)
        return;
    Widget::Draw(g);
    const bool down = mPressed && mMouseOver && !mDisabled;
    // An inverted button shows the pressed look while it is not down and the resting look while it
    // is down.
    const bool showPressed = down != mInverted;

    float labelX = 0.0f;
    float labelY = 0.0f;
    if (mFont) {
        const float width = mFont->StringWidth(mLabel);
        const float w = static_cast<float>(mWidth);
        // A 40-wide label in a 100-wide button starts at 30 when centred and at 60 when
        // right-justified; left-justified starts at 0.
        labelX = mJustification == kCentered ? (w - width) * 0.5f : mJustification == kRightJustified ? w - width : 0.0f;
        const float ascent = mFont->GetAscent();
        // With ascent 12 and height 30 the baseline is (12 + 30 - 2 - 1) / 2 = 19.5.
        labelY = (ascent + static_cast<float>(mHeight) - ascent / 6.0f - 1.0f) * 0.5f;
        g.SetFont(mFont);
    }
    const int restingLabel = mMouseOver ? kLabelOver : kLabel;
    // Pressed text moves one pixel right and down, as do the fallback looks below.
    const float shift = showPressed ? 1.0f : 0.0f;

    // A normal look given only by a source rectangle counts as present. Images are used only when
    // some image id is set; otherwise the bevel is drawn.
    const bool hasNormal = !mNormalImage.empty() || mNormalRect.width != 0.0f;
    const bool withImages = !mNormalImage.empty() || !mDownImage.empty() || !mOverImage.empty();
    if (withImages) {
        if (!showPressed) {
            if (mDisabled && HasDisabledLook()) {
                DrawLook(g, kDisabledLook, 0.0f, 0.0f);
            } else if (mOverAlpha > 0.0 && HasOverLook()) {
                if (hasNormal && mOverAlpha < 1.0)
                    DrawLook(g, kNormalLook, 0.0f, 0.0f);
                DrawLook(g, kOverLook, 0.0f, 0.0f, Color(255, 255, 255, static_cast<int>(mOverAlpha * 255.0)));
            } else if ((mMouseOver || mPressed) && HasOverLook()) {
                DrawLook(g, kOverLook, 0.0f, 0.0f);
            } else if (hasNormal) {
                DrawLook(g, kNormalLook, 0.0f, 0.0f);
            }
        } else if (!mDownImage.empty() || mDownRect.width != 0.0f) {
            DrawLook(g, kDownLook, 0.0f, 0.0f);
        } else if (HasOverLook()) {
            DrawLook(g, kOverLook, 1.0f, 1.0f);
        } else {
            DrawLook(g, kNormalLook, 1.0f, 1.0f);
        }
    } else if (!mFrameNoDraw) {
        DrawBevel(g, showPressed);
    }
    // An empty label ends drawing after the images or the bevel.
    if (mLabel.empty())
        return;
    // The pressed image look lights the label; the sunken bevel keeps the hover colour.
    g.SetColor(GetColor(withImages && showPressed ? kLabelOver : restingLabel));
    g.DrawString(mLabel, labelX + shift, labelY + shift, kLeftJustified, nullptr);
}

} // namespace Vela
