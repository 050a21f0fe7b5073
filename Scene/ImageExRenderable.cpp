/*
 * Draws one cel of a sprite sheet centred on the origin. It finds the sheet's grid from the image
 * and its cel size, and keeps the image weakly so it can fetch it again by path. Update advances
 * time and panning. Draw turns the time into a frame through the image's animation record, may
 * fire the finished callback, wraps the frame into the sheet, builds the source rectangle and
 * turns pixel snapping on after ten draws under an unchanged transform.
 */
#include "Scene/ImageExRenderable.h"

#include "Base/ImageAnimation.h"
#include "Base/Math/Rect.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Scene/SceneServices.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vela {

namespace {
// This flag is read only by SetFiltering, so turning it on does not affect filtering already set.
bool gForceFiltering = false;

// Sheet dimensions from data stay within the 16-bit fields.
std::int16_t SheetCount(float whole, float cel)
{
    // A zero, negative or NaN size gives one cel. 256 over 64 gives 4, and 100 over 64 truncates
    // to 1.
    if (!(cel > 0.0f) || !(whole > 0.0f))
        return 1;
    const float count = std::trunc(whole / cel);
    return static_cast<std::int16_t>(std::clamp(count, 1.0f, 32767.0f));
}

// Seconds to hundredths, clamped to the int range for very long runs.
int Hundredths(float seconds)
{
    // The product is taken in double so very long times cannot overflow; 1.5 seconds gives 150.
    const double value = static_cast<double>(seconds) * 100.0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// Keeps an offset inside (-size, size) with its sign.
float WrapPan(float offset, float size)
{
    if (!(size > 0.0f))
        return 0.0f;
    // 70 wraps to 6 in a size of 32, and -70 to -6.
    return offset - size * std::trunc(offset / size);
}
} // namespace

void SetForceImageFiltering(bool force) { gForceFiltering = force; }

TImageExRenderable::TImageExRenderable(const std::string& path) : mPath(path) { SetImage(SceneGetImage(path)); }

TImageExRenderable::TImageExRenderable(const std::shared_ptr<Image>& image) { SetImage(image); }

void TImageExRenderable::MeasureImage(Image* image)
{
    // With no image the sheet is one cel, while the source rectangle keeps its previous values.
    if (!image) {
        mColumns = mRows = mFrameCount = 1;
        mCelWidth = mCelHeight = 1.0f;
        return;
    }
    mCelWidth = image->GetCelWidth();
    mCelHeight = image->GetCelHeight();
    mColumns = SheetCount(image->GetWidth(), mCelWidth);
    mRows = SheetCount(image->GetHeight(), mCelHeight);
    mSourceX = 0.0f;
    mSourceY = 0.0f;
    mSourceWidth = mCelWidth;
    mSourceHeight = mCelHeight;
    // The product of columns and rows is taken as int and capped to fit the 16-bit frame count.
    mFrameCount = static_cast<std::int16_t>(std::min(mColumns * mRows, 32767));
}

void TImageExRenderable::SetImage(const std::weak_ptr<Image>& image)
{
    // mPath stays unchanged, so a later fetch in GetImage uses the path bound before.
    mImage = image;
    mCurrentFrame = 0;
    mStartFrame = 0;
    mAnimated = false;
    mPaused = false;
    mReverse = false;
    mTime = 0.0f;
    mPanU = mPanV = mPanSpeedU = mPanSpeedV = 0.0f;
    mDrawn = true;
    mFiltering = true;
    mBlending = true;
    mDrawMode = 0;
    mTint = mColor = mFinalColor = Color(255, 255, 255, 255);
    mStillDraws = 100000;
    MeasureImage(image.lock().get());
}

void TImageExRenderable::SetImagePath(const std::string& path)
{
    mPath = path;
    const std::shared_ptr<Image> image = SceneGetImage(path);
    // Only the weak pointer is kept; the local shared pointer is released on return.
    mImage = image;
    MeasureImage(image.get());
}

std::shared_ptr<Image> TImageExRenderable::GetImage()
{
    if (std::shared_ptr<Image> image = mImage.lock())
        return image;
    std::shared_ptr<Image> image = SceneGetImage(mPath);
    mImage = image;
    return image;
}

void TImageExRenderable::PlayFrom(int frame)
{
    mTime = 0.0f;
    // Only a sheet of more than one cel animates. The frame is not checked here, because Draw
    // wraps it.
    mAnimated = mColumns > 1 || mRows > 1;
    mPaused = false;
    mStartFrame = static_cast<std::int16_t>(frame);
    mCurrentFrame = mStartFrame;
}

void TImageExRenderable::Rewind()
{
    mCurrentFrame = mStartFrame;
    mTime = 0.0f;
}

void TImageExRenderable::SetPanSpeed(float u, float v)
{
    mPanSpeedU = u;
    mPanSpeedV = v;
}

void TImageExRenderable::SetTint(const Color& tint)
{
    mTint = tint;
    UpdateFinalColor();
}

void TImageExRenderable::SetColor(const Color& color)
{
    mColor = color;
    UpdateFinalColor();
}

// While forced filtering is on, a request to turn filtering off still leaves it on.
void TImageExRenderable::SetFiltering(bool on) { mFiltering = on || gForceFiltering; }

int TImageExRenderable::GetWidth()
{
    const std::shared_ptr<Image> image = GetImage();
    return image ? static_cast<int>(image->GetCelWidth()) : 0;
}

int TImageExRenderable::GetHeight()
{
    const std::shared_ptr<Image> image = GetImage();
    return image ? static_cast<int>(image->GetCelHeight()) : 0;
}

bool TImageExRenderable::HitTest(float x, float y)
{
    const std::shared_ptr<Image> image = GetImage();
    if (!image)
        return false;
    // Shifts from centre to top-left coordinates by half the cel: in a 64 x 32 cel, (0,0) becomes
    // (32,16).
    return image->HitTest(x + static_cast<float>(GetWidth()) / 2.0f, y + static_cast<float>(GetHeight()) / 2.0f);
}

void TImageExRenderable::Update(float dt)
{
    // Time stops while paused or not animated; panning runs regardless.
    if (mAnimated && !mPaused)
        mTime += dt;
    if (mPanSpeedU == 0.0f && mPanSpeedV == 0.0f)
        return;
    mPanU = WrapPan(mPanU + dt * mPanSpeedU, mSourceWidth);
    mPanV = WrapPan(mPanV + dt * mPanSpeedV, mSourceHeight);
}

void TImageExRenderable::Draw(Graphics& graphics, const Matrix3& m)
{
    const std::shared_ptr<Image> image = GetImage();
    if (!image || !mDrawn)
        return;
    // A negative time is reset to 0 here, so frame lookup never sees it.
    if (mTime < 0.0f)
        mTime = 0.0f;
    bool calledBack = false;
    if (mAnimated) {
        const int time = Hundredths(mTime);
        // The animation record gives the cel for the time in hundredths, offset by the start
        // frame.
        mCurrentFrame = static_cast<std::int16_t>(image->GetAnimCel(time) + mStartFrame);
        const ImageAnimation* animation = image->GetAnimInfo();
        // The callback fires on every draw once the total time has been reached, as long as it is
        // set and the clip is not paused.
        if (mFinished && animation && animation->mTotalAnimTime > 0 && animation->mTotalAnimTime <= time &&
            !mPaused) {
            // The callback may clear or replace itself, or release this content's clip.
            const std::function<void()> finished = mFinished;
            finished();
            calledBack = true;
        }
        if (mReverse && mFrameCount > 0) {
            // Mirrors the frame within the frame count: with 8 frames, 2 becomes 5 and -1 becomes
            // 0.
            const int wrapped = ((mCurrentFrame % mFrameCount) + mFrameCount) % mFrameCount;
            mCurrentFrame = static_cast<std::int16_t>(mFrameCount - wrapped - 1);
        }
    }
    // Frames outside the sheet wrap through its cels, those below zero
    // backwards from the last cel.
    const int cels = mColumns * mRows;
    // With 4 cels, frame 5 becomes 1 and -1 becomes 3. In a 4-column sheet, frame 6 is column 2 of
    // row 1.
    const int frame = (mCurrentFrame % cels + cels) % cels;
    const int column = frame % mColumns;
    const int row = frame / mColumns;

    // The first draw after SetImage records the transform and counts as still, so snapping is on
    // at once. Any change of transform resets the count, and snapping returns after ten unchanged
    // draws.
    if (mStillDraws > 10) {
        mLastTransform = m;
        mStillDraws = 10;
    }
    mStillDraws = m == mLastTransform ? std::min(mStillDraws + 1, 10) : 0;
    mLastTransform = m;

    graphics.SetColor(mFinalColor);
    graphics.SetDrawMode(mDrawMode);
    graphics.SetStateFlag(mStateFlag);
    graphics.SetBlendingEnabled(mBlending);
    graphics.SetLinearFilter(mFiltering);
    graphics.SetPixelSnapping(mStillDraws == 10);

    Rect source(mCelWidth * static_cast<float>(column) + mSourceX, mCelHeight * static_cast<float>(row) + mSourceY,
                mSourceWidth, mSourceHeight);
    // Panning shifts the source only for power-of-two images, under wrap mode 0. Otherwise wrap
    // mode 1 is used and a source starting at negative x or y is not drawn.
    if ((mPanU != 0.0f || mPanV != 0.0f) && image->HasPow2Size()) {
        graphics.SetWrapMode(0);
        source.x -= mPanU;
        source.y -= mPanV;
    } else {
        graphics.SetWrapMode(1);
        if (source.x < 0.0f || source.y < 0.0f)
            return;
    }
    // A callback may have given this content another picture; otherwise the
    // one held here is still the current one.
    const int width = calledBack ? GetWidth() : static_cast<int>(image->GetCelWidth());
    // The shift is half the gap between source width and cel width, and 0 while they match.
    const float shift = (mSourceWidth - static_cast<float>(width)) / 2.0f;
    graphics.DrawImageTransformedRect(image.get(), m, source, shift, 0.0f);
}

} // namespace Vela
