/*
 * Builds a slide list in OnInit from the scene's "SlideNN" variables, creating one clip per slide
 * under the layout's "Slides" clip, and then steps through it by elapsed time in UpdateF. Each
 * slide's timing is fade-in, hold and fade-out seconds: SetFade tints the "Fader" clip and
 * SetBackgroundColor tints "Background". NextSlide advances on time, on Space or on the skip
 * button. Once the index runs past the list, UpdateF opens the main menu. mCurrentSlide and
 * mSlideTime are the shared state, and both reset whenever the slide changes.
 */
#include "Engine/Menus/TMenuIntro.h"

#include "Base/Text/StringUtils.h"
#include "Engine/Menus/MenuHelpers.h"
#include "Renderer/Graphics.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/Transform.h"
#include "Scene/Variable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// "Slide" and two digits: Slide01 is a slide, Slide1, SlideAB and Slides01 are not.
bool IsSlideName(const std::string& name)
{
    // Exactly seven characters: "Slide" followed by two decimal digits.
    return name.size() == 7 && name.compare(0, 5, "Slide") == 0 &&
           std::isdigit(static_cast<unsigned char>(name[5])) && std::isdigit(static_cast<unsigned char>(name[6]));
}

Vela::Color BackgroundOf(const Vela::Variable& slide)
{
    std::string text;
    // A missing "background" leaves the text empty, and so gives black.
    slide.GetString("background", text, "");
    text = Vela::Trim(text, " \t\r\n");
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only "white" after trimming and lowercasing, such as " White\n", gives opaque white; any
    // other value gives opaque black.
    return text == "white" ? Vela::Color(255, 255, 255, 255) : Vela::Color(0, 0, 0, 255);
}

} // namespace

std::shared_ptr<TMenuBase> TMenuIntro::Create(const std::shared_ptr<TApplication>& application,
                                              const std::string& layout)
{
    return CreateMenuOf<TMenuIntro>(application, layout);
}

void TMenuIntro::OnInit()
{
    TMenuBase::OnInit();
    mSkipButton = FindButton("SkipButton");
    const auto slidesClip = FindLayoutClip(*this, "Slides");
    mSlides.clear();
    if (mScene) {
        for (const auto& [name, variable] : mScene->GetVariableMap()) {
            if (!variable || !IsSlideName(name))
                continue;
            auto slide = std::make_shared<TSlide>();
            bool silent = false;
            // Defaults: no fades, one second of hold, skippable and not silent.
            variable->GetFloat("in", slide->mFadeIn, 0.0f);
            variable->GetFloat("out", slide->mFadeOut, 0.0f);
            variable->GetFloat("hold", slide->mHold, 1.0f);
            variable->GetBool("skippable", slide->mSkippable, true);
            variable->GetBool("silent", silent, false);
            char clipName[16];
            // Clips are numbered by how many slides were kept so far, not by the variable's name:
            // Slide03 becomes clip Slide01 when only one slide was kept before it.
            std::snprintf(clipName, sizeof clipName, "Slide%02d", static_cast<int>(mSlides.size()));
            slide->mClip = Vela::Clip::Create(clipName, mScene);
            slide->mColor = BackgroundOf(*variable);
            std::string image;
            // A slide without an "image" entry is dropped; its clip was created but is never
            // attached or kept.
            if (!variable->GetString("image", image, ""))
                continue;
            slide->mImage = Vela::SceneGetImage(image);
            // A loaded image replaces the clip's content with one picture at a fixed world
            // position. An image that fails to load keeps the slide, without a picture, only when
            // the slide is marked silent.
            if (slide->mImage) {
                slide->mClip->Clear();
                const auto picture =
                    slide->mClip->AddChildWithContent(std::make_shared<Vela::TImageExRenderable>(slide->mImage), "Image");
                if (picture && picture->GetTransform())
                    picture->GetTransform()->SetWorldPosition(512.0f, 384.0f);
            } else if (!silent) {
                continue;
            }
            // Only the first kept slide starts visible.
            slide->mClip->Show(mSlides.empty());
            // Without a "Slides" clip the slide still counts and is still timed, but its clip is
            // not placed in the scene.
            if (slidesClip)
                slidesClip->AddChild(slide->mClip);
            mSlides.push_back(slide);
        }
    }
    mFader = FindLayoutClip(*this, "Fader");
    mBackground = FindLayoutClip(*this, "Background");
    mCurrentSlide = 0;
    mSlideTime = 0.0f;
}

TMenuIntro::SlidePtr TMenuIntro::GetCurrentSlide() const
{
    if (mCurrentSlide < 0 || mCurrentSlide >= static_cast<int>(mSlides.size()))
        return nullptr;
    return mSlides[static_cast<std::size_t>(mCurrentSlide)];
}

void TMenuIntro::UpdateF(float dt)
{
    TMenuBase::UpdateF(dt);
    const auto slide = GetCurrentSlide();
    // Past the last slide, or with no slides at all, the screen hands over to the main menu and
    // the background turns black; this repeats on each update after the end.
    if (!slide) {
        Finish();
        SetBackgroundColor(Vela::Color(0, 0, 0, 255));
        return;
    }
    // Example: with in 1, hold 2 and out 0.5, held is 3 and end is 3.5. At t=0.5 the fade is 0.5,
    // at t=2 it is full, at t=3.25 it is 1-(0.25/0.5)=0.5, and from t=3.5 the show moves to the
    // next slide.
    const float fadeIn = slide->mFadeIn;
    const float held = fadeIn + slide->mHold;
    const float end = held + slide->mFadeOut;
    SetBackgroundColor(slide->mColor);
    mSlideTime += dt;
    const float t = mSlideTime;
    // The != 0 tests skip zero-length phases, so no division by zero happens, and a slide whose
    // three times are all zero moves on at its first update.
    if (fadeIn != 0.0f && t < fadeIn)
        SetFade(t / fadeIn);
    else if (held != 0.0f && t < held)
        SetFade(1.0f);
    else if (end == 0.0f)
        NextSlide();
    else if (t < end)
        SetFade(1.0f - (t - held) / slide->mFadeOut);
    else
        NextSlide();
}

void TMenuIntro::Draw(Vela::Graphics& g)
{
    // The black fill lies under everything the base class draws.
    g.SetColor(Vela::Color(0, 0, 0, 255));
    g.FillRect(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    TMenuBase::Draw(g);
}

void TMenuIntro::OnButtonClick(const ButtonPtr& button)
{
    // Only the button found as "SkipButton" in OnInit counts; if none was found, no click
    // advances.
    if (mSkipButton && button == mSkipButton)
        NextSlide();
}

void TMenuIntro::OnKeyDown(int key)
{
    if (key == 32)
        NextSlide();
}

void TMenuIntro::NextSlide()
{
    const auto slide = GetCurrentSlide();
    if (!slide)
        return;
    // A slide marked not skippable ignores Space and the skip button until its whole time has
    // passed; UpdateF's own call comes after that time.
    if (!slide->mSkippable && mSlideTime <= slide->mFadeIn + slide->mFadeOut + slide->mHold)
        return;
    slide->mClip->Show(false);
    // Stepping past the last slide leaves GetCurrentSlide empty, which UpdateF takes as the end.
    ++mCurrentSlide;
    mSlideTime = 0.0f;
    if (const auto next = GetCurrentSlide())
        next->mClip->Show(true);
}

void TMenuIntro::SetFade(float visible)
{
    if (!mFader)
        return;
    // Values outside 0..1 are clamped. For example, visible 0.4 gives shown 102 and a fader alpha
    // of 153.
    const int shown = std::clamp(static_cast<int>(visible * 255.0f), 0, 255);
    Vela::SetClipTintRecursive(mFader, Vela::Color(0, 0, 0, 255 - shown));
}

void TMenuIntro::SetBackgroundColor(const Vela::Color& color)
{
    if (mBackground)
        Vela::SetClipTintRecursive(mBackground, color);
}

void TMenuIntro::Finish()
{
    if (auto manager = GetMenuManager())
        manager->ChangeMenu(kMenuIdMain);
}
