// The slide show at start-up. Slides are the struct variables "SlideNN" of
// the layout, taken in name order; each fades in from black, holds and fades
// out through the "Fader" clip over its "background" colour, and after the
// last one the main menu opens. Space and "SkipButton" cut the current slide
// short unless it is marked not skippable.
#pragma once

#include "Engine/TMenuBase.h"
#include "Scene/Clip.h"

#include <vector>

namespace Vela {
class Image;
}

class TMenuIntro : public TMenuBase {
public:
    struct TSlide {
        float mFadeIn = 0.0f;
        float mFadeOut = 0.0f;
        float mHold = 1.0f;
        Vela::Clip::ClipPtr mClip;
        bool mSkippable = true;
        std::shared_ptr<Vela::Image> mImage;
        Vela::Color mColor{0, 0, 0, 255};
    };
    using SlidePtr = std::shared_ptr<TSlide>;

    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnInit() override;
    void UpdateF(float dt) override;
    void Draw(Vela::Graphics& g) override;
    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;

    SlidePtr GetCurrentSlide() const;
    const std::vector<SlidePtr>& GetSlides() const { return mSlides; }
    // Seconds since the current slide began.
    float GetSlideTime() const { return mSlideTime; }
    void NextSlide();

private:
    // Tints the fader black with the opacity that leaves v (0..1) of the slide visible.
    void SetFade(float visible);
    void SetBackgroundColor(const Vela::Color& color);
    void Finish();

    ButtonPtr mSkipButton;
    std::vector<SlidePtr> mSlides;
    Vela::Clip::ClipPtr mBackground;
    Vela::Clip::ClipPtr mFader;
    int mCurrentSlide = 0;
    float mSlideTime = 0.0f;
};
