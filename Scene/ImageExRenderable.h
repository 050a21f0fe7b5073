// An image drawn centred on the clip's origin, with cel animation over a
// sprite sheet, backwards play, texture panning and a "finished" callback.
//
// The image is held weakly and fetched again by its path when the resource
// layer has released it, so a content outlives the unloading of its resource
// group. Time advances in Update; the frame is chosen in Draw from the image's
// animation record (delays in hundredths of a second), so a clip that is not
// drawn keeps its time running without changing its frame.
#pragma once

#include "Renderer/Color.h"
#include "Renderer/Matrix3.h"
#include "Scene/ClipContent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vela {

class Image;

class TImageExRenderable : public TUpdatable, public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    explicit TImageExRenderable(const std::string& path);
    explicit TImageExRenderable(const std::shared_ptr<Image>& image);

    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<TImageExRenderable>(*this); }
    void Draw(Graphics& graphics, const Matrix3& m) override;
    void SetColor(const Color& color) override;
    void Update(float dt) override;

    // Binds the image and resets the whole animation state.
    void SetImage(const std::weak_ptr<Image>& image);
    // Binds the image of another path; frame, time and flags stay.
    void SetImagePath(const std::string& path);
    const std::string& GetImagePath() const { return mPath; }
    std::shared_ptr<Image> GetImage();

    void PlayFrom(int frame);
    void Rewind();
    void Pause() { mPaused = true; }
    void Resume() { mPaused = false; }
    bool IsPaused() const { return mPaused; }
    bool IsAnimated() const { return mAnimated; }
    int GetCurrentFrame() const { return mCurrentFrame; }
    float GetTime() const { return mTime; }
    void SetReverse(bool reverse) { mReverse = reverse; }
    void SetStateFlag(bool flag) { mStateFlag = flag; }
    void SetPanSpeed(float u, float v);
    float GetPanU() const { return mPanU; }
    float GetPanV() const { return mPanV; }

    void SetTint(const Color& tint);
    const Color& GetTint() const { return mTint; }
    const Color& GetColor() const { return mColor; }
    const Color& GetFinalColor() const { return mFinalColor; }
    void SetFiltering(bool on);
    bool GetFiltering() const { return mFiltering; }
    void SetBlending(bool on) { mBlending = on; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    void SetDrawEnabled(bool drawn) { mDrawn = drawn; }
    bool IsDrawEnabled() const { return mDrawn; }
    void SetFinishedCallback(std::function<void()> callback) { mFinished = std::move(callback); }
    bool HasFinishedCallback() const { return static_cast<bool>(mFinished); }
    const std::function<void()>& GetFinishedCallback() const { return mFinished; }

    // Cel size of the image, truncated; 0 without an image.
    int GetWidth();
    int GetHeight();
    // (x, y) relative to the image centre, against the image's hit mask.
    bool HitTest(float x, float y);
    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }

private:
    void MeasureImage(Image* image);
    void UpdateFinalColor() { mFinalColor = Color::Modulate(mColor, mTint); }

    std::int16_t mCurrentFrame = 0;
    bool mStateFlag = false;
    bool mAnimated = false;
    bool mDrawn = true;
    bool mReverse = false;
    std::weak_ptr<Image> mImage;
    float mSourceX = 0.0f;
    float mSourceY = 0.0f;
    float mSourceWidth = 1.0f;
    float mSourceHeight = 1.0f;
    float mTime = 0.0f;
    std::int16_t mColumns = 1;
    std::int16_t mRows = 1;
    float mCelWidth = 1.0f;
    float mCelHeight = 1.0f;
    std::int16_t mStartFrame = 0;
    std::int16_t mFrameCount = 1;
    float mPanU = 0.0f;
    float mPanV = 0.0f;
    float mPanSpeedU = 0.0f;
    float mPanSpeedV = 0.0f;
    bool mPaused = false;
    bool mFiltering = true;
    bool mBlending = true;
    Matrix3 mLastTransform;
    int mStillDraws = 100000;
    int mDrawMode = 0;
    Color mTint{255, 255, 255, 255};
    Color mColor{255, 255, 255, 255};
    Color mFinalColor{255, 255, 255, 255};
    std::function<void()> mFinished;
    std::string mPath;
};

// While on, SetFiltering always turns filtering on.
void SetForceImageFiltering(bool force);

} // namespace Vela
