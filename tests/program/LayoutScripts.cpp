// The "layouts" script (see LayoutScripts.h). Boxes are measured in game
// pixels as the program draws them: a button by its widget, a text by the
// lines its font lays out (and the box the layout gives it), a picture by its
// image centred on its clip, each through its clip's world transform.
#include "LayoutScripts.h"

#include "DrawnFigure.h"
#include "TDriverApplication.h"
#include "TProgramDriver.h"
#include "TShiftPlayer.h"
#include "TutorialScript.h"

#include "Base/Text/TextEncoding.h"
#include "Engine/PointCounts.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileInfo.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/Menus/TMenuUpgradeDialog.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Engine/TTutorial.h"
#include "Game/TClinicGame.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryWheelchair.h"
#include "Renderer/Font.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"
#include "Renderer/ImageFiles/PixelBudget.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/cImageHitMap.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cwctype>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kLayoutScreenWidth = 1024.0f;
constexpr float kLayoutScreenHeight = 768.0f;
// The outline of the pack's panels: nothing that belongs on a panel may lie
// on it (the larger panel's outline is the thicker one).
constexpr float kLayoutPanelFrame = 26.0f;
// Half a pixel of rounding between a box and what holds it.
constexpr float kLayoutSlack = 0.5f;
// The pack's pictures have an ink outline about 2 px wide: what stands on a
// picture (a caption on its button, a line on a tip) keeps this far in from
// the picture's edge, 4 px clear of the outline.
constexpr float kLayoutOutlineClearance = 6.0f;
// A caption and its button's face differ at least this much in brightness
// (as a ratio of luminances): a disabled look may dim its caption, but
// letters nearly of the face's colour cannot be read.
constexpr double kLayoutCaptionContrast = 1.5;
// A tip's arrow nearer a label than this seems to touch it.
constexpr float kLayoutLabelClearance = 8.0f;
// What stands on a panel's face (its frame left out) keeps this far from the frame.
constexpr float kLayoutFaceClearance = 2.0f;
// A count and the picture it counts beside it (hearts, a badge) need some
// floor between them to be told apart.
constexpr float kLayoutCountGap = 12.0f;
constexpr int kLayoutWards = 5;
constexpr int kLayoutStagesPerWard = 11; // ten career stages and the endless shift
constexpr int kLayoutEndlessStage = 10;
// The stage of each ward that is played for a while, for the floating points.
constexpr int kLayoutPlayedStage[] = {2, 4, 1, 4, 4};
constexpr int kLayoutPlayedFrames = 1200;
// Frames a probe of floating points lives (a little longer than an effect).
constexpr int kLayoutProbeFrames = 100;
// Item types the probe puts into the nurse's cart.
constexpr int kLayoutLaundryBag = 3;
// The reason of a delivery's points whose line a player saw run off the ward ("Medicine given").
constexpr int kLayoutDeliveryReason = 1;
// The reason of a patient's walking out ("Patient walked out").
constexpr int kLayoutWalkedOutReason = 9;
constexpr std::uint32_t kLayoutSeed = 26;

// The dialogs opened over the main menu; the briefing, summary and pause
// menu are measured over the wards, the level map from the main menu.
const int kLayoutDialogs[] = {kMenuIdChooseProfile,         kMenuIdSettingsDialog,
                              kMenuIdExitDialog,            kMenuIdCreateProfile,
                              kMenuIdConfirmDialog,         kMenuIdConfirmResetProfileDialog,
                              kMenuIdSkipTutorialDialog,    kMenuIdChooseDifficultyDialog,
                              kMenuIdTryExpertModeDialog,   kMenuIdReportProfileCorruptionDialog,
                              kMenuIdWantSequelDialog,      kMenuIdSignIn,
                              kMenuIdCredits};

struct TLayoutBox {
    std::string mName;
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;
};

bool LayoutOverlap(const TLayoutBox& a, const TLayoutBox& b)
{
    return a.mLeft + kLayoutSlack < b.mRight && b.mLeft + kLayoutSlack < a.mRight &&
           a.mTop + kLayoutSlack < b.mBottom && b.mTop + kLayoutSlack < a.mBottom;
}

bool LayoutInside(const TLayoutBox& inner, const TLayoutBox& outer)
{
    return inner.mLeft + kLayoutSlack >= outer.mLeft && inner.mTop + kLayoutSlack >= outer.mTop &&
           inner.mRight <= outer.mRight + kLayoutSlack && inner.mBottom <= outer.mBottom + kLayoutSlack;
}

std::string LayoutText(const TLayoutBox& box)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s (%.0f,%.0f-%.0f,%.0f)", box.mName.c_str(), box.mLeft, box.mTop, box.mRight,
                  box.mBottom);
    return text;
}

// Whether the program draws the clip: it and every clip above it shown and
// on the scene's current layers.
bool LayoutDrawn(const Vela::Clip::ClipPtr& clip)
{
    const auto scene = clip ? clip->GetScene() : nullptr;
    const std::uint32_t mask = scene ? scene->GetLayerMask() : 0xFFFFFFFFu;
    for (auto at = clip; at; at = at->GetParent())
        if (!at->IsVisible() || (at->GetGroup() & mask) == 0)
            return false;
    return clip != nullptr;
}

// A box of the clip's own coordinates placed through its world transform.
TLayoutBox LayoutPlace(const Vela::Clip& clip, const std::string& name, float left, float top, float right,
                       float bottom)
{
    const Vela::Matrix3 world = clip.GetWorldTransform();
    TLayoutBox box{name, 1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& corner : {Vela::VelaVector2(left, top), Vela::VelaVector2(right, top),
                               Vela::VelaVector2(left, bottom), Vela::VelaVector2(right, bottom)}) {
        const Vela::VelaVector2 at = world.TransformPoint(corner);
        box.mLeft = std::min(box.mLeft, at.x);
        box.mTop = std::min(box.mTop, at.y);
        box.mRight = std::max(box.mRight, at.x);
        box.mBottom = std::max(box.mBottom, at.y);
    }
    return box;
}

// A picture centred on its clip; empty name when the clip holds none.
TLayoutBox LayoutPicture(const Vela::Clip::ClipPtr& clip)
{
    const auto picture = clip ? std::dynamic_pointer_cast<Vela::TImageExRenderable>(clip->GetContent()) : nullptr;
    if (!picture || !picture->GetImage())
        return {};
    const float w = static_cast<float>(picture->GetWidth()) / 2.0f;
    const float h = static_cast<float>(picture->GetHeight()) / 2.0f;
    return LayoutPlace(*clip, clip->GetFullPath(), -w, -h, w, h);
}

struct TLayoutButton {
    TLayoutBox mBox;
    std::string mClipPath; // empty for a button without a clip
    std::string mPicture;  // the id of its resting picture; empty when it draws none
    bool mHasFace = false; // it is drawn on a picture when enabled (not a caption alone)
};

struct TLayoutText {
    TLayoutBox mInk; // where its lines are drawn
    float mWidest = 0.0f;
    float mBoxWidth = 0.0f;
    Vela::Color mColour; // as its letters are drawn (its colour and tint)
};

// The lines of a text as its renderable draws them (see TRenderableString2::Draw).
bool LayoutTextOf(const Vela::Clip::ClipPtr& clip, TLayoutText& text)
{
    const auto string = clip ? std::dynamic_pointer_cast<Vela::TRenderableString2>(clip->GetContent()) : nullptr;
    if (!string || !string->GetFont() || string->GetText().empty())
        return false;
    const auto& lines = string->GetLines();
    const float boxWidth = std::max(string->GetBoxWidth(), 0.0f);
    const float boxHeight = std::max(string->GetBoxHeight(), 0.0f);
    const float total = string->GetTotalHeight();
    float top = -total / 2.0f;
    if (string->GetVAlign() == Vela::TRenderableString2::kTop)
        top = -boxHeight / 2.0f;
    else if (string->GetVAlign() == Vela::TRenderableString2::kBottom)
        top = boxHeight / 2.0f - total;
    float left = 1e9f;
    float right = -1e9f;
    text.mWidest = 0.0f;
    for (const auto& line : lines) {
        float x = -line.width / 2.0f;
        if (string->GetHAlign() == Vela::TRenderableString2::kLeft)
            x = -boxWidth / 2.0f;
        else if (string->GetHAlign() == Vela::TRenderableString2::kRight)
            x = boxWidth / 2.0f - line.width;
        left = std::min(left, x);
        right = std::max(right, x + line.width);
        text.mWidest = std::max(text.mWidest, line.width);
    }
    if (lines.empty())
        return false;
    text.mBoxWidth = boxWidth;
    text.mColour = Vela::Color::Modulate(string->GetTint(), string->GetColor());
    text.mInk = LayoutPlace(*clip, clip->GetFullPath() + " \"" + Vela::WideToUtf8(string->GetText()) + "\"", left,
                            top, right, top + total);
    return true;
}

void LayoutVisit(const Vela::Clip::ClipPtr& clip, const std::function<void(const Vela::Clip::ClipPtr&)>& visit)
{
    if (!clip || !LayoutDrawn(clip))
        return;
    visit(clip);
    for (const auto& child : clip->GetChildren())
        LayoutVisit(child, visit);
}

std::vector<TLayoutText> LayoutTexts(const Vela::Clip::ClipPtr& root)
{
    std::vector<TLayoutText> texts;
    LayoutVisit(root, [&texts](const Vela::Clip::ClipPtr& clip) {
        TLayoutText text;
        if (LayoutTextOf(clip, text))
            texts.push_back(text);
    });
    return texts;
}

std::vector<TLayoutButton> LayoutButtons(const TMenuBase& menu)
{
    std::vector<TLayoutButton> buttons;
    for (const auto& button : menu.GetButtons()) {
        const auto& widget = button ? button->GetWidget() : nullptr;
        if (!widget || !widget->IsVisible())
            continue;
        const auto clip = button->GetClip();
        if (clip && !LayoutDrawn(clip))
            continue;
        const Vela::WidgetPoint at = widget->GetAbsolutePos();
        const Vela::WidgetRect rect = widget->GetRect();
        if (rect.width <= 1 || rect.height <= 1)
            continue;
        buttons.push_back({{button->GetName(), static_cast<float>(at.x), static_cast<float>(at.y),
                            static_cast<float>(at.x + rect.width), static_cast<float>(at.y + rect.height)},
                           clip ? clip->GetFullPath() + "." : std::string(), widget->GetNormalImage(),
                           !button->mNormalImage.empty()});
    }
    return buttons;
}

// The panel a dialog's parts stand on: the picture of the root's clip
// "Panel" (or of its "Background"), or of "Dialog.Panel"; empty name when the
// screen has none.
TLayoutBox LayoutPanel(const Vela::Clip::ClipPtr& root)
{
    for (const char* path : {"Panel", "Panel.Background", "Panel.Back", "Dialog.Panel"}) {
        const auto clip = root ? root->FindChild(path) : nullptr;
        if (!clip || !LayoutDrawn(clip))
            continue;
        const TLayoutBox box = LayoutPicture(clip);
        if (!box.mName.empty())
            return box;
    }
    return {};
}

// Whether `box` lies on the drawn part of a picture shown over `area`, at
// least `clearance` pixels in from its edge (and so clear of its outline):
// each corner of the box, pushed outward by the clearance, falls on an opaque
// pixel. The pictures are convex (rounded boxes), so the corners tell.
bool LayoutClearOnPicture(const Vela::cImageHitMap& mask, const TLayoutBox& area, const TLayoutBox& box,
                          float clearance)
{
    const float width = area.mRight - area.mLeft;
    const float height = area.mBottom - area.mTop;
    if (mask.IsEmpty() || width <= 0.0f || height <= 0.0f)
        return false;
    const auto opaque = [&](float x, float y) {
        const float u = (x - area.mLeft) / width * mask.GetWidth();
        const float v = (y - area.mTop) / height * mask.GetHeight();
        return u >= 0.0f && v >= 0.0f && u < mask.GetWidth() && v < mask.GetHeight() && mask.HitTest(u, v);
    };
    for (const float x : {box.mLeft, box.mRight})
        for (const float y : {box.mTop, box.mBottom}) {
            const float dx = x == box.mLeft ? -clearance : clearance;
            const float dy = y == box.mTop ? -clearance : clearance;
            if (!opaque(x + dx, y) || !opaque(x, y + dy) || !opaque(x + dx * 0.7f, y + dy * 0.7f))
                return false;
        }
    return true;
}

// The relative luminance of an sRGB colour, as contrast between two colours is measured.
double LayoutLuminance(double red, double green, double blue)
{
    const auto linear = [](double channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// The contrast of two luminances: 1 for the same, 21 for black on white.
double LayoutContrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A picture's decoded pixels (0xAARRGGBB), for the colour a caption stands on.
struct TLayoutPixels {
    std::vector<std::uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
};

const TLayoutPixels& LayoutPicturePixels(const std::string& picture)
{
    static std::map<std::string, TLayoutPixels> decoded;
    const auto known = decoded.find(picture);
    if (known != decoded.end())
        return known->second;
    TLayoutPixels& pixels = decoded[picture];
    const auto image = Vela::SceneGetImage(picture);
    Vela::PixelArray array;
    if (image && image->DecodePixels(array, pixels.mWidth, pixels.mHeight) && array)
        pixels.mPixels.assign(array.get(), array.get() + static_cast<std::size_t>(pixels.mWidth) * pixels.mHeight);
    return pixels;
}

// The luminance of the mean colour of a picture's opaque pixels under
// `box`, the picture stretched over `area`; negative when none is there.
double LayoutFaceLuminance(const TLayoutPixels& face, const TLayoutBox& area, const TLayoutBox& box)
{
    const float width = area.mRight - area.mLeft;
    const float height = area.mBottom - area.mTop;
    if (face.mPixels.empty() || width <= 0.0f || height <= 0.0f)
        return -1.0;
    const auto column = [&](float x) {
        return std::clamp(static_cast<int>((x - area.mLeft) / width * face.mWidth), 0, face.mWidth);
    };
    const auto row = [&](float y) {
        return std::clamp(static_cast<int>((y - area.mTop) / height * face.mHeight), 0, face.mHeight);
    };
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    int count = 0;
    for (int y = row(box.mTop); y < row(box.mBottom); ++y)
        for (int x = column(box.mLeft); x < column(box.mRight); ++x) {
            const std::uint32_t pixel = face.mPixels[static_cast<std::size_t>(y) * face.mWidth + x];
            if ((pixel >> 24) < 128)
                continue;
            red += (pixel >> 16) & 0xFF;
            green += (pixel >> 8) & 0xFF;
            blue += pixel & 0xFF;
            ++count;
        }
    return count > 0 ? LayoutLuminance(red / count, green / count, blue / count) : -1.0;
}

void LayoutFault(TProgramDriver& driver, const std::string& screen, const std::string& fault)
{
    driver.Say("layout fault on " + screen + ": " + fault);
}

// No two of the boxes overlap, or come closer than `gap` pixels.
void LayoutNoOverlaps(TProgramDriver& driver, const std::string& screen, const std::vector<TLayoutBox>& boxes,
                      const char* what, float gap = 0.0f)
{
    const auto grown = [gap](TLayoutBox box) {
        box.mRight += gap;
        box.mBottom += gap;
        return box;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (LayoutOverlap(grown(boxes[i]), grown(boxes[j])))
                LayoutFault(driver, screen,
                            std::string(what) + " " + LayoutText(boxes[i]) + " and " + LayoutText(boxes[j]) +
                                " overlap");
}

// A picture of the frame on screen, named after `what`, when pictures are asked for.
void LayoutScreenshot(TProgramDriver& driver, const std::string& what, const std::string& screenshots,
                      const TLayoutSteps& steps)
{
    if (screenshots.empty() || !steps.mScreenshot)
        return;
    std::string file = what;
    std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    steps.mScreenshot(driver, screenshots + "/" + file + ".png");
}

// The rules every screen keeps: buttons and texts on the screen and on the
// panel inside its frame, buttons apart, texts within their boxes.
void LayoutCheckScreen(TProgramDriver& driver, const std::string& screen, const TMenuBase& menu,
                       const std::string& screenshots, const TLayoutSteps& steps)
{
    const auto scene = menu.GetScene();
    const auto root = scene ? scene->GetRoot() : nullptr;
    const TLayoutBox display{"the screen", 0.0f, 0.0f, kLayoutScreenWidth, kLayoutScreenHeight};
    const TLayoutBox panel = LayoutPanel(root);
    const TLayoutBox inner{"the inside of the panel's frame", panel.mLeft + kLayoutPanelFrame,
                           panel.mTop + kLayoutPanelFrame, panel.mRight - kLayoutPanelFrame,
                           panel.mBottom - kLayoutPanelFrame};
    const std::vector<TLayoutButton> buttons = LayoutButtons(menu);
    const std::vector<TLayoutText> texts = LayoutTexts(root);
    std::vector<TLayoutBox> buttonBoxes;
    for (const TLayoutButton& button : buttons)
        buttonBoxes.push_back(button.mBox);
    std::vector<TLayoutBox> parts = buttonBoxes;
    for (const TLayoutText& text : texts)
        parts.push_back(text.mInk);
    for (const TLayoutBox& part : parts) {
        if (!LayoutInside(part, display))
            LayoutFault(driver, screen, LayoutText(part) + " leaves the screen");
        else if (!panel.mName.empty() && !LayoutInside(part, inner))
            LayoutFault(driver, screen, LayoutText(part) + " is not inside " + LayoutText(inner));
    }
    LayoutNoOverlaps(driver, screen, buttonBoxes, "buttons");
    // A text over another button (a row of a list, a counter's label) stays
    // within it; a button's own caption may reach past its narrow click area.
    for (const TLayoutText& text : texts)
        for (const TLayoutButton& button : buttons) {
            const bool own =
                !button.mClipPath.empty() && text.mInk.mName.compare(0, button.mClipPath.size(), button.mClipPath) == 0;
            if (!own && LayoutOverlap(text.mInk, button.mBox) && !LayoutInside(text.mInk, button.mBox))
                LayoutFault(driver, screen, LayoutText(text.mInk) + " runs past " + LayoutText(button.mBox));
        }
    // A button's own caption lies on its picture, clear of the outline, and
    // can be read there: a button that lost its face in some state (drawn as
    // its caption alone), or whose letters are nearly its face's colour, is
    // no button to a player.
    std::map<std::string, Vela::cImageHitMap> masks;
    for (const TLayoutButton& button : buttons) {
        if (button.mClipPath.empty())
            continue;
        if (button.mPicture.empty() || !Vela::SceneGetImage(button.mPicture)) {
            if (button.mHasFace)
                LayoutFault(driver, screen, LayoutText(button.mBox) + " has lost its face: it draws no picture");
            continue;
        }
        if (!masks.count(button.mPicture)) {
            const auto image = Vela::SceneGetImage(button.mPicture);
            masks[button.mPicture].BuildFromImage(image.get());
        }
        const std::string caption = button.mClipPath + "Text \"";
        for (const TLayoutText& text : texts) {
            if (text.mInk.mName.compare(0, caption.size(), caption) != 0)
                continue;
            // The letters' bodies fill the middle half of a line; above and
            // below it the rounded ends of the button may curve in.
            TLayoutBox letters = text.mInk;
            const float quarter = (letters.mBottom - letters.mTop) / 4.0f;
            letters.mTop += quarter;
            letters.mBottom -= quarter;
            if (!LayoutClearOnPicture(masks[button.mPicture], button.mBox, letters, kLayoutOutlineClearance))
                LayoutFault(driver, screen, LayoutText(text.mInk) + " runs over its button " + LayoutText(button.mBox));
            const double face = LayoutFaceLuminance(LayoutPicturePixels(button.mPicture), button.mBox, letters);
            const double ink = LayoutLuminance(text.mColour.red, text.mColour.green, text.mColour.blue);
            if (face >= 0.0 && LayoutContrast(face, ink) < kLayoutCaptionContrast)
                LayoutFault(driver, screen,
                            LayoutText(text.mInk) + " can hardly be read on its button's face " + button.mPicture +
                                " (contrast " + std::to_string(LayoutContrast(face, ink)) + ")");
        }
    }
    for (const TLayoutText& text : texts)
        if (text.mBoxWidth > 0.0f && text.mWidest > text.mBoxWidth + kLayoutSlack)
            LayoutFault(driver, screen,
                        LayoutText(text.mInk) + " is " + std::to_string(static_cast<int>(text.mWidest)) +
                            " wide in a box of " + std::to_string(static_cast<int>(text.mBoxWidth)));
    driver.Say("layout checked " + screen + ": " + std::to_string(buttons.size()) + " buttons, " +
               std::to_string(texts.size()) + " texts" + (panel.mName.empty() ? "" : ", on a panel"));
    LayoutScreenshot(driver, screen, screenshots, steps);
}

std::string LayoutMenuName(TProgramDriver& driver, int id)
{
    const auto menus = driver.Application().GetMenuManager();
    const TMenuInfo* info = menus ? menus->FindMenuById(id) : nullptr;
    return info ? info->mName : std::to_string(id);
}

TInfirmaryImpl* LayoutWorld(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

// The counters of the stage: the clips under "Sources" that are drawn.
std::vector<Vela::Clip::ClipPtr> LayoutCounters(TInfirmaryImpl& world)
{
    std::vector<Vela::Clip::ClipPtr> counters;
    const auto scene = world.GetScene();
    const auto sources = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Sources") : nullptr;
    if (!sources)
        return counters;
    for (const auto& counter : sources->GetChildren())
        if (LayoutDrawn(counter))
            counters.push_back(counter);
    return counters;
}

std::vector<TLayoutBox> LayoutCounterLabels(TInfirmaryImpl& world)
{
    std::vector<TLayoutBox> labels;
    for (const auto& counter : LayoutCounters(world)) {
        TLayoutText label;
        if (LayoutTextOf(counter->FindChild("Label"), label))
            labels.push_back(label.mInk);
    }
    return labels;
}

// Each upgrade's badge, as it shows once bought (hidden until then), with its pips.
std::vector<TLayoutBox> LayoutUpgradeBadges(TInfirmaryImpl& world)
{
    std::vector<TLayoutBox> badges;
    const auto scene = world.GetScene();
    const auto upgrades = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Upgrades") : nullptr;
    for (const auto& upgrade : upgrades ? upgrades->GetChildren() : Vela::Clip::ChildList{}) {
        TLayoutBox badge{upgrade->GetFullPath(), 1e9f, 1e9f, -1e9f, -1e9f};
        const std::function<void(const Vela::Clip::ClipPtr&)> unite = [&](const Vela::Clip::ClipPtr& clip) {
            const TLayoutBox part = LayoutPicture(clip);
            if (!part.mName.empty()) {
                badge.mLeft = std::min(badge.mLeft, part.mLeft);
                badge.mTop = std::min(badge.mTop, part.mTop);
                badge.mRight = std::max(badge.mRight, part.mRight);
                badge.mBottom = std::max(badge.mBottom, part.mBottom);
            }
            for (const auto& child : clip->GetChildren())
                unite(child);
        };
        unite(upgrade);
        if (badge.mLeft < badge.mRight)
            badges.push_back(badge);
    }
    return badges;
}

// The ward's own rules: counters apart, the HUD's parts apart, the staff on the screen.
void LayoutCheckWard(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world)
{
    std::vector<TLayoutBox> counters;
    for (const auto& counter : LayoutCounters(world)) {
        TLayoutBox box = LayoutPicture(counter->FindChild("Counter"));
        if (!box.mName.empty())
            counters.push_back(box);
    }
    LayoutNoOverlaps(driver, screen, counters, "counters");
    LayoutNoOverlaps(driver, screen, LayoutCounterLabels(world), "counter labels");
    // The HUD: its texts and pictures (the upgrade badges among them) stand apart.
    const auto scene = world.GetScene();
    std::vector<TLayoutBox> hud;
    LayoutVisit(scene && scene->GetRoot() ? scene->GetRoot()->FindChild("HUD") : nullptr,
                [&hud](const Vela::Clip::ClipPtr& clip) {
                    TLayoutText text;
                    if (LayoutTextOf(clip, text) && clip->GetName().find("Shadow") == std::string::npos)
                        hud.push_back(text.mInk);
                });
    if (const auto heart = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("HUD.HeartIcon") : nullptr)
        hud.push_back(LayoutPicture(heart));
    for (const TLayoutBox& badge : LayoutUpgradeBadges(world))
        hud.push_back(badge);
    LayoutNoOverlaps(driver, screen, hud, "HUD parts");
    std::vector<TLayoutBox> hearts;
    for (const TLayoutBox& part : hud)
        if (part.mName.find("Heart") != std::string::npos)
            hearts.push_back(part);
    for (const TLayoutBox& part : hud)
        if (part.mName.find(".Upgrades.") != std::string::npos)
            for (const TLayoutBox& heart : hearts)
                LayoutNoOverlaps(driver, screen, {part, heart}, "an upgrade badge and the hearts counter", kLayoutCountGap);
    // The end-of-shift banner (shown once the clock has run out) holds its
    // lines, the second with each thing the shift may still wait for.
    const auto banner = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("EndOfShift") : nullptr;
    const TLayoutBox bannerBox = LayoutPicture(banner ? banner->FindChild("Panel") : nullptr);
    const auto hint = banner ? banner->FindChild("Hint") : nullptr;
    const auto hintText = Vela::GetTextRenderable(hint);
    const std::string shownHint = hintText ? hintText->GetTextKey() : std::string();
    for (const auto& [line, key] : {std::pair<const char*, const char*>{"Text", ""}, {"Hint", "END_OF_SHIFT_HINT"},
                                    {"Hint", "END_OF_SHIFT_HINT_LAUNDRY"}, {"Hint", "END_OF_SHIFT_HINT_TRASH"}}) {
        if (*key && hint)
            Vela::SetClipTextWithShadows(hint, key);
        TLayoutText text;
        if (!banner || !LayoutTextOf(banner->FindChild(line), text))
            LayoutFault(driver, screen, std::string("the end-of-shift banner has no line \"") + line + "\"");
        else if (bannerBox.mName.empty() || !LayoutInside(text.mInk, bannerBox) ||
                 text.mWidest > text.mBoxWidth + kLayoutSlack)
            LayoutFault(driver, screen, LayoutText(text.mInk) + " does not fit the end-of-shift banner");
    }
    if (hint && !shownHint.empty())
        Vela::SetClipTextWithShadows(hint, shownHint);
}

// The pixels a picture clip draws, in the coordinates of its world transform
// (library clips: relative to their template), moved by (dx, dy).
std::set<std::pair<int, int>> LayoutPixels(const Vela::Clip::ClipPtr& clip, float dx, float dy)
{
    std::set<std::pair<int, int>> pixels;
    ForEachDrawnPixel(clip, [&](const Vela::VelaVector2& at) {
        pixels.insert({static_cast<int>(std::floor(at.x + dx)), static_cast<int>(std::floor(at.y + dy))});
    });
    return pixels;
}

bool LayoutPixelsMeet(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b)
{
    for (const auto& pixel : a)
        if (b.count(pixel))
            return true;
    return false;
}

bool LayoutPixelsOn(const std::set<std::pair<int, int>>& pixels, const TLayoutBox& box)
{
    for (const auto& [x, y] : pixels)
        if (static_cast<float>(x) + 1.0f > box.mLeft + kLayoutSlack && static_cast<float>(x) < box.mRight - kLayoutSlack &&
            static_cast<float>(y) + 1.0f > box.mTop + kLayoutSlack && static_cast<float>(y) < box.mBottom - kLayoutSlack)
            return true;
    return false;
}

// The pixels a character draws: those of every picture shown under its clip.
// Only a clip that holds a picture draws it (LayoutPixels of a clip without
// one would place the first picture below it at the clip, off its anchor).
std::set<std::pair<int, int>> LayoutCharacterPixels(const TCharacter& character)
{
    std::set<std::pair<int, int>> pixels;
    LayoutVisit(character.GetClip(), [&pixels](const Vela::Clip::ClipPtr& part) {
        if (LayoutPicture(part).mName.empty())
            return;
        const auto own = LayoutPixels(part, 0.0f, 0.0f);
        pixels.insert(own.begin(), own.end());
    });
    return pixels;
}

// The surgery room's sign ("Surgery free", shown while the room waits with
// its doors closed) is read whole: its text lies on the room's floor, clear
// of the floor's outline, and no other picture of the room or of its doors
// (the bed, the doors) is drawn where the text is.
void LayoutCheckSurgerySign(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world)
{
    const auto root = world.GetScene() ? world.GetScene()->GetRoot() : nullptr;
    const auto room = root ? root->FindChild("SurgeryRoom") : nullptr;
    const auto sign = room ? room->FindChild("Sign") : nullptr;
    if (!sign || !LayoutDrawn(room))
        return;
    TLayoutText text;
    const TLayoutBox floor = LayoutPicture(room->FindChild("Floor"));
    if (!LayoutTextOf(sign->FindChild("Text"), text) || floor.mName.empty()) {
        LayoutFault(driver, screen, "the surgery room has no floor or its sign no text");
        return;
    }
    const TLayoutBox face{floor.mName + " inside its outline", floor.mLeft + kLayoutOutlineClearance,
                          floor.mTop + kLayoutOutlineClearance, floor.mRight - kLayoutOutlineClearance,
                          floor.mBottom - kLayoutOutlineClearance};
    if (!LayoutInside(text.mInk, face))
        LayoutFault(driver, screen, "the surgery room's sign " + LayoutText(text.mInk) + " leaves " + LayoutText(face));
    for (const auto& holder : {room, root->FindChild("SurgeryRoomDoors")})
        LayoutVisit(holder, [&](const Vela::Clip::ClipPtr& part) {
            if (part == room->FindChild("Floor") || LayoutPicture(part).mName.empty() ||
                !LayoutPixelsOn(LayoutPixels(part, 0.0f, 0.0f), text.mInk))
                return;
            LayoutFault(driver, screen, LayoutText(LayoutPicture(part)) + " is drawn over the surgery room's sign " +
                                            LayoutText(text.mInk));
        });
}

// A patient waiting at the desk, as the ward draws one on a reception place
// of the stage (the patients' template standing in a calm mood, its hearts
// above its head).
struct TLayoutWaiting {
    std::string mPlace;
    Vela::VelaVector2 mFeet;
    Vela::VelaVector2 mHeartsAt; // the first heart's centre
    std::set<std::pair<int, int>> mFigure;
    std::set<std::pair<int, int>> mHearts;
};

// One waiting patient on each of the stage's reception places; false (with
// a fault) when the stage has no graph of spots or no patient template.
bool LayoutDeskQueue(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world,
                     std::vector<TLayoutWaiting>& queue)
{
    const auto scene = world.GetScene();
    const auto graph = GetFirstGraph(scene);
    const auto library = scene ? scene->GetLibrary() : nullptr;
    Vela::Clip::ClipPtr patient;
    for (const auto& candidate : library ? library->GetChildren() : Vela::Clip::ChildList{})
        if (candidate->FindChild("AnimReception.Normal") && candidate->FindChild("Health")) {
            patient = candidate;
            break;
        }
    if (!graph || !patient) {
        LayoutFault(driver, screen, "no graph of spots or no patient template to queue at the desk");
        return false;
    }
    const Vela::VelaVector2 origin = patient->GetWorldPosition();
    const auto health = patient->FindChild("Health");
    for (const auto& node : graph->GetNodes()) {
        if (node->mId.compare(0, 9, "Reception") != 0 || node->mId.find("Slot") == std::string::npos ||
            (node->mGroup & scene->GetLayerMask()) == 0)
            continue;
        const float dx = node->mX - origin.x;
        const float dy = node->mY - origin.y;
        TLayoutWaiting waiting{node->mName, Vela::VelaVector2(node->mX, node->mY),
                               health->GetWorldPosition() + Vela::VelaVector2(dx, dy),
                               LayoutPixels(patient->FindChild("AnimReception.Normal"), dx, dy), {}};
        for (const auto& heart : health->GetChildren()) {
            const auto hearts = LayoutPixels(heart->FindChild("Icon"), dx, dy);
            waiting.mHearts.insert(hearts.begin(), hearts.end());
        }
        queue.push_back(std::move(waiting));
    }
    return true;
}

// Patients waiting at the desk (see LayoutDeskQueue): each with her hearts
// on the screen, none standing on the desk's sign or a counter's label, and
// no patient's hearts covering the patient in the place next to it.
void LayoutCheckReceptionQueue(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world)
{
    std::vector<TLayoutWaiting> queue;
    if (!LayoutDeskQueue(driver, screen, world, queue))
        return;
    std::vector<TLayoutBox> signs = LayoutCounterLabels(world);
    for (const auto& clip : world.GetScene()->GetRoot()->GetChildren()) {
        if (clip->GetName().compare(0, 9, "Reception") != 0 || !LayoutDrawn(clip))
            continue;
        const TLayoutBox desk = LayoutPicture(clip->FindChild("Desk"));
        if (!desk.mName.empty())
            signs.push_back(desk);
        TLayoutText label;
        if (LayoutTextOf(clip->FindChild("Label"), label))
            signs.push_back(label.mInk);
    }
    const TLayoutBox display{"the screen", 0.0f, 0.0f, kLayoutScreenWidth, kLayoutScreenHeight};
    for (const TLayoutWaiting& waiting : queue) {
        for (const auto& pixels : {waiting.mFigure, waiting.mHearts})
            for (const auto& [x, y] : pixels)
                if (!LayoutInside({"", static_cast<float>(x), static_cast<float>(y), x + 1.0f, y + 1.0f}, display)) {
                    LayoutFault(driver, screen, "a patient waiting on " + waiting.mPlace + " or her hearts leave the screen");
                    break;
                }
        for (const TLayoutBox& sign : signs)
            if (LayoutPixelsOn(waiting.mFigure, sign) || LayoutPixelsOn(waiting.mHearts, sign))
                LayoutFault(driver, screen, "a patient waiting on " + waiting.mPlace + " stands on " + LayoutText(sign));
        for (const TLayoutWaiting& other : queue)
            if (&other != &waiting && (LayoutPixelsMeet(waiting.mHearts, other.mFigure) ||
                                       (&other > &waiting && LayoutPixelsMeet(waiting.mFigure, other.mFigure))))
                LayoutFault(driver, screen, "a patient waiting on " + waiting.mPlace + " or the hearts over her cover the patient waiting on " + other.mPlace);
    }
}

// What a staff member shows: the figure above the feet (48 x 96 pixels, the
// size of a character's cel) and, for a paramedic, the wheelchair on the side
// it faces (its picture stands on the floor at its clip).
TLayoutBox LayoutStaffFigure(const TCharacter& member)
{
    constexpr float kFigureHalfWidth = 24.0f;
    constexpr float kFigureHeight = 96.0f;
    const auto clip = member.GetClip();
    const Vela::VelaVector2 feet = clip->GetWorldPosition();
    TLayoutBox figure{clip->GetFullPath(), feet.x - kFigureHalfWidth, feet.y - kFigureHeight,
                      feet.x + kFigureHalfWidth, feet.y};
    const auto* paramedic = dynamic_cast<const TInfirmaryParamedic*>(&member);
    const auto wheelchair = paramedic ? paramedic->GetWheelchair() : nullptr;
    const auto chairs = wheelchair ? wheelchair->GetClip() : nullptr;
    for (const char* side : {"Left", "Right"}) {
        const auto chair = chairs ? chairs->FindChild(std::string(side) + ".Chair") : nullptr;
        const auto picture = chair ? std::dynamic_pointer_cast<Vela::TImageExRenderable>(chair->GetContent()) : nullptr;
        if (!picture || !LayoutDrawn(chair))
            continue;
        const Vela::VelaVector2 at = chair->GetWorldPosition();
        const float halfWidth = static_cast<float>(picture->GetWidth()) / 2.0f;
        figure.mLeft = std::min(figure.mLeft, at.x - halfWidth);
        figure.mRight = std::max(figure.mRight, at.x + halfWidth);
        figure.mTop = std::min(figure.mTop, at.y - static_cast<float>(picture->GetHeight()));
        figure.mBottom = std::max(figure.mBottom, at.y);
    }
    return figure;
}

// A staff member is on the screen, or wholly off it (gone out of the ward);
// only a walk may carry one across the edge.
void LayoutCheckStaffMember(TProgramDriver& driver, const std::string& screen, const TCharacter& member,
                            int& faults)
{
    const TLayoutBox display{"the screen", 0.0f, 0.0f, kLayoutScreenWidth, kLayoutScreenHeight};
    const auto clip = member.GetClip();
    if (!clip || !LayoutDrawn(clip) || member.IsWalking())
        return;
    const TLayoutBox figure = LayoutStaffFigure(member);
    if (LayoutInside(figure, display) || !LayoutOverlap(figure, display))
        return;
    ++faults;
    LayoutFault(driver, screen, LayoutText(figure) + " stands partly off the screen");
}

// The staff stand on the screen (see LayoutCheckStaffMember).
void LayoutCheckStaff(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world, int& faults)
{
    constexpr int kMostStaffFaults = 5;
    std::vector<std::shared_ptr<TCharacter>> staff(world.mParamedics.begin(), world.mParamedics.end());
    staff.push_back(world.mNurse);
    for (const auto& member : staff)
        if (member && faults < kMostStaffFaults)
            LayoutCheckStaffMember(driver, screen, *member, faults);
}

// A paramedic comes to rest on its "Paramedic" spots and, once it has wheeled
// a patient out, on an "Entrance": it is stood on each, facing either way,
// and then put back where it was.
void LayoutCheckParamedicSpots(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world)
{
    const auto paramedic = world.mParamedics.empty() ? nullptr : world.mParamedics.front();
    const auto scene = world.GetScene();
    const auto graph = GetFirstGraph(scene);
    if (!paramedic || !paramedic->GetClip() || !graph) {
        LayoutFault(driver, screen, "no paramedic, or no graph of spots");
        return;
    }
    // At the start of a shift it stands where its clip was drawn, on no node.
    const auto home = paramedic->GetNode();
    const Vela::VelaVector2 at = paramedic->GetClip()->GetWorldPosition();
    const int state = paramedic->GetState();
    const int direction = paramedic->GetDirection();
    int faults = 0;
    for (const char* id : {"Paramedic", "Entrance"})
        for (const auto& node : graph->GetNodesById(id, scene->GetLayerMask()))
            for (const int facing : {kDirectionLeft, kDirectionRight}) {
                paramedic->PlaceAtNode(node);
                paramedic->SetStateAndDirection(kStateIdle, facing, kStateNone);
                paramedic->Update(0.0f);
                LayoutCheckStaffMember(driver, screen + ", a paramedic on \"" + node->mName + "\"", *paramedic,
                                       faults);
            }
    if (home)
        paramedic->PlaceAtNode(home);
    else
        paramedic->PlaceAt(at.x, at.y);
    paramedic->SetStateAndDirection(state, direction, kStateNone);
    paramedic->Update(0.0f);
}

// Something drawn that floating points must not cover: its name and its pixels.
using TLayoutDrawn = std::pair<std::string, std::set<std::pair<int, int>>>;

// Floating points: on the ward's face (on the screen, below the HUD bar and
// clear of its edges) and, where they rise from the ward's own places, off
// the counters' labels and the upgrades' badges, and off `figures`.
void LayoutCheckPoints(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world, int& faults,
                       bool labels = true, const std::vector<TLayoutDrawn>& figures = {})
{
    constexpr int kMostPointFaults = 5;
    const auto scene = world.GetScene();
    if (!scene || !scene->GetRoot() || faults >= kMostPointFaults)
        return;
    const TLayoutBox bar = LayoutPicture(scene->GetRoot()->FindChild("HUD.Panel"));
    const TLayoutBox face{"the ward below the HUD bar", kLayoutSlack, bar.mName.empty() ? 0.0f : bar.mBottom,
                          kLayoutScreenWidth - kLayoutSlack, kLayoutScreenHeight};
    std::vector<TLayoutBox> covered;
    if (labels) {
        covered = LayoutCounterLabels(world);
        for (const TLayoutBox& badge : LayoutUpgradeBadges(world))
            covered.push_back(badge);
    }
    for (const char* container : {"PointEffects", "LargePointEffects"}) {
        for (const TLayoutText& text : LayoutTexts(scene->GetRoot()->FindChild(container))) {
            if (faults >= kMostPointFaults)
                return;
            if (!LayoutInside(text.mInk, face)) {
                ++faults;
                LayoutFault(driver, screen, "floating points " + LayoutText(text.mInk) + " leave " + LayoutText(face));
            }
            for (const TLayoutBox& part : covered)
                if (LayoutOverlap(text.mInk, part) && faults < kMostPointFaults) {
                    ++faults;
                    LayoutFault(driver, screen,
                                "floating points " + LayoutText(text.mInk) + " cover " + LayoutText(part));
                }
            for (const auto& [what, pixels] : figures)
                if (LayoutPixelsOn(pixels, text.mInk) && faults < kMostPointFaults) {
                    ++faults;
                    LayoutFault(driver, screen, "floating points " + LayoutText(text.mInk) + " cover " + what);
                }
        }
    }
}

// Floating points where they could leave the ward's face or cover a label, a
// badge or someone: three bags of laundry emptied at the machine (above its
// counter), a delivery's points and its widest reason over every room (the
// top row lies under the HUD bar, the first room by the screen's edge; the
// next request's bubble may show at once), a patient's walking out at every
// desk place (over the counters' labels at the lowest, among the patients
// waiting at the others, beside a doctor resting by the desk), the lines of
// each pair of double rooms healed together (which must not run into each
// other), or effects of three lines at the screen's corners (which may cover
// anything there).
enum class TLayoutProbe { Laundry, Rooms, Desk, Pairs, Corners };

// The two effects of a pair healed together: their lines must stay apart.
struct TLayoutPairLines {
    std::string mRooms;
    std::shared_ptr<TInfirmaryPointEffect> mFirst;
    std::shared_ptr<TInfirmaryPointEffect> mSecond;
};

// The pixels of a request's bubble shown over each room's bed: the bubble of
// the library's first request look, placed where the room shows its bubble.
std::vector<TLayoutDrawn> LayoutRoomBubbles(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world)
{
    std::vector<TLayoutDrawn> bubbles;
    const auto scene = world.GetScene();
    const auto library = scene ? scene->GetLibrary() : nullptr;
    const auto items = library ? library->FindChild("Items") : nullptr;
    Vela::Clip::ClipPtr look;
    for (const auto& candidate : items ? items->GetChildren() : Vela::Clip::ChildList{})
        if ((look = candidate->FindChild("Request")) && look->FindChild("Bubble"))
            break;
    if (!look || !look->FindChild("Bubble")) {
        LayoutFault(driver, screen, "the library's items show no request bubble");
        return bubbles;
    }
    for (const auto& [number, room] : world.mRooms) {
        const auto request = room && LayoutDrawn(room->GetClip()) ? room->GetRequestClip() : nullptr;
        if (!request)
            continue;
        const Vela::VelaVector2 shift = request->GetWorldPosition() - look->GetWorldPosition();
        bubbles.emplace_back("the bubble over room " + std::to_string(number) + "'s bed",
                             LayoutPixels(look->FindChild("Bubble"), shift.x, shift.y));
    }
    return bubbles;
}

// Spawns the probe's effects; answers what they must not cover besides the labels and badges.
std::vector<TLayoutDrawn> LayoutSpawnProbes(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world,
                                            TLayoutProbe probe, std::vector<TLayoutPairLines>& pairs)
{
    if (probe == TLayoutProbe::Laundry) {
        if (!world.mNurse)
            return {};
        world.FlushActionQueue();
        for (int bag = 0; bag < 3; ++bag)
            world.mNurse->PickUpItem(kLayoutLaundryBag);
        world.OnUseLaundry();
        return {};
    }
    if (probe == TLayoutProbe::Rooms) {
        for (const auto& [number, room] : world.mRooms)
            if (const auto effect = room && LayoutDrawn(room->GetClip()) ? world.SpawnDeliveryEffect(room) : nullptr)
                effect->AddPointsAndCountedReason(100, 1, kLayoutDeliveryReason, TInfirmaryPointEffect::Orange());
        return LayoutRoomBubbles(driver, screen, world);
    }
    if (probe == TLayoutProbe::Desk) {
        std::vector<TLayoutWaiting> queue;
        if (!LayoutDeskQueue(driver, screen, world, queue))
            return {};
        std::vector<TLayoutDrawn> waiting;
        for (const TLayoutWaiting& place : queue) {
            if (const auto effect = world.SpawnDeskLineEffect(place.mFeet, place.mHeartsAt))
                effect->AddReasonLine(kLayoutWalkedOutReason, TInfirmaryPointEffect::Orange());
            waiting.emplace_back("the patient waiting on " + place.mPlace, place.mFigure);
            waiting.emplace_back("the hearts of the patient waiting on " + place.mPlace, place.mHearts);
        }
        for (const auto& doctor : world.mDoctors)
            if (doctor && LayoutDrawn(doctor->GetClip()) && !doctor->IsWalking())
                waiting.emplace_back("the doctor resting at " + LayoutText(LayoutStaffFigure(*doctor)),
                                     LayoutCharacterPixels(*doctor));
        return waiting;
    }
    if (probe == TLayoutProbe::Pairs) {
        // Each healed patient stands at her room's foot, as the ward heals a pair.
        for (const auto& [number, room] : world.mRooms) {
            const auto partner = room ? room->GetPairRoom() : nullptr;
            if (!partner || partner->GetNumber() < number || !LayoutDrawn(room->GetClip()) ||
                !LayoutDrawn(partner->GetClip()) || !room->GetStandClip() || !partner->GetStandClip())
                continue;
            const Vela::VelaVector2 first = room->GetStandClip()->GetWorldPosition();
            const Vela::VelaVector2 second = partner->GetStandClip()->GetWorldPosition();
            pairs.push_back({"rooms " + std::to_string(number) + " and " + std::to_string(partner->GetNumber()),
                             world.SpawnHealedEffect(first, &second), world.SpawnHealedEffect(second, &first)});
        }
        return {};
    }
    for (const auto& [x, y] : {std::pair{4.0f, 64.0f}, std::pair{1020.0f, 64.0f}, std::pair{4.0f, 764.0f},
                               std::pair{1020.0f, 764.0f}})
        if (const auto effect = world.SpawnPointEffect(x, y)) {
            effect->AddPointsAndReason(150, 1, TInfirmaryPointEffect::Orange());
            effect->AddPointsLine(100, 2, TInfirmaryPointEffect::Orange());
        }
    return {};
}

// The inside of a panel's picture: its pixels of the colour at its middle
// (the panel's face), without the frame drawn around it.
std::shared_ptr<Vela::cImageHitMap> LayoutPanelFace(const Vela::Clip::ClipPtr& clip)
{
    const auto picture = clip ? std::dynamic_pointer_cast<Vela::TImageExRenderable>(clip->GetContent()) : nullptr;
    const auto image = picture ? picture->GetImage() : nullptr;
    Vela::PixelArray pixels;
    int columns = 0;
    int rows = 0;
    if (!image || !image->DecodePixels(pixels, columns, rows) || columns <= 0 || rows <= 0)
        return nullptr;
    // Shading within a face stays this close to its middle's colour in every channel.
    constexpr int kFaceTolerance = 24;
    const std::uint32_t face = pixels[static_cast<std::size_t>(rows / 2) * columns + columns / 2];
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(columns) * rows);
    for (std::size_t at = 0; at < inside.size(); ++at) {
        bool near = (pixels[at] >> 24) > 200;
        for (int shift = 0; shift < 24 && near; shift += 8)
            near = std::abs(static_cast<int>((pixels[at] >> shift) & 0xFF) - static_cast<int>((face >> shift) & 0xFF)) <=
                   kFaceTolerance;
        inside[at] = near ? 255 : 0;
    }
    auto mask = std::make_shared<Vela::cImageHitMap>();
    mask->Build(inside.data(), static_cast<float>(picture->GetWidth()), static_cast<float>(picture->GetHeight()),
                columns, rows, 1, columns);
    return mask->IsEmpty() ? nullptr : mask;
}

// A tip: its lines and its Next button (when shown) lie on its panel's face,
// clear of the frame around it. `tip` holds the panel picture "Panel" (or
// "Hint.Panel") and its lines.
void LayoutCheckTip(TProgramDriver& driver, const std::string& screen, const Vela::Clip::ClipPtr& tip)
{
    Vela::Clip::ClipPtr panel = tip ? tip->FindChild("Panel") : nullptr;
    if (!panel && tip)
        panel = tip->FindChild("Hint.Panel");
    const TLayoutBox box = LayoutPicture(panel);
    const auto mask = LayoutPanelFace(panel);
    if (box.mName.empty() || !mask) {
        LayoutFault(driver, screen, "the tip " + (tip ? tip->GetFullPath() : std::string("?")) + " has no panel");
        return;
    }
    std::vector<TLayoutBox> parts;
    for (const TLayoutText& text : LayoutTexts(tip))
        parts.push_back(text.mInk);
    const auto next = driver.FindButton("TutorialNextButton");
    const auto& widget = next ? next->GetWidget() : nullptr;
    if (widget && next->IsVisible() && (!next->GetClip() || LayoutDrawn(next->GetClip()))) {
        const Vela::WidgetPoint at = widget->GetAbsolutePos();
        const Vela::WidgetRect rect = widget->GetRect();
        parts.push_back({"its Next button", static_cast<float>(at.x), static_cast<float>(at.y),
                         static_cast<float>(at.x + rect.width), static_cast<float>(at.y + rect.height)});
    }
    for (const TLayoutBox& part : parts)
        if (!LayoutClearOnPicture(*mask, box, part, kLayoutFaceClearance))
            LayoutFault(driver, screen, LayoutText(part) + " is not on its tip's panel " + LayoutText(box));
    LayoutNoOverlaps(driver, screen, parts, "a tip's lines and its Next button");
}

// The clinic's hearts: the heart and the count beside it stand apart.
void LayoutCheckClinicHearts(TProgramDriver& driver, const std::string& screen)
{
    const auto menu = driver.TopMenu();
    const auto scene = menu ? menu->GetScene() : nullptr;
    const auto root = scene ? scene->GetRoot() : nullptr;
    const TLayoutBox heart = LayoutPicture(root ? root->FindChild("HeartIcon") : nullptr);
    TLayoutText count;
    if (heart.mName.empty() || !LayoutTextOf(root->FindChild("HeartCount"), count)) {
        LayoutFault(driver, screen, "the clinic shows no heart with its count");
        return;
    }
    LayoutNoOverlaps(driver, screen, {heart, count.mInk}, "the heart and its count", kLayoutCountGap);
}

// The clinic's tutorial steps shown in the clinic, each measured as a tip.
void LayoutCheckClinicTips(TProgramDriver& driver, const std::string& screen)
{
    const auto menu = driver.TopMenu();
    const auto scene = menu ? menu->GetScene() : nullptr;
    const auto tutorial = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("Tutorial") : nullptr;
    for (const auto& step : tutorial ? tutorial->GetChildren() : Vela::Clip::ChildList{})
        if (LayoutDrawn(step))
            LayoutCheckTip(driver, screen + ", tip " + step->GetName(), step);
}

// A pop-up beside what it explains: on the screen, and its lines on the face
// of its picture (the clip's first child), clear of the frame around it.
void LayoutCheckPopup(TProgramDriver& driver, const std::string& screen, const Vela::Clip::ClipPtr& popup,
                      const std::vector<TLayoutBox>& buttons = {})
{
    const auto picture = popup && popup->GetChildCount() > 0 ? popup->GetChildAt(0) : nullptr;
    const TLayoutBox box = LayoutPicture(picture);
    const auto mask = LayoutPanelFace(picture);
    if (box.mName.empty() || !mask) {
        LayoutFault(driver, screen, "the pop-up " + (popup ? popup->GetFullPath() : std::string("?")) + " has no picture");
        return;
    }
    const TLayoutBox display{"the screen", 0.0f, 0.0f, kLayoutScreenWidth, kLayoutScreenHeight};
    if (!LayoutInside(box, display))
        LayoutFault(driver, screen, "the pop-up " + LayoutText(box) + " leaves the screen");
    for (const TLayoutText& text : LayoutTexts(popup)) {
        if (text.mInk.mName.find("Shadow") != std::string::npos)
            continue;
        if (!LayoutClearOnPicture(*mask, box, text.mInk, kLayoutFaceClearance))
            LayoutFault(driver, screen, LayoutText(text.mInk) + " is not on its pop-up " + LayoutText(box));
        else if (text.mBoxWidth > 0.0f && text.mWidest > text.mBoxWidth + kLayoutSlack)
            LayoutFault(driver, screen,
                        LayoutText(text.mInk) + " is " + std::to_string(static_cast<int>(text.mWidest)) +
                            " wide in a box of " + std::to_string(static_cast<int>(text.mBoxWidth)));
    }
    for (const TLayoutBox& button : buttons)
        if (!LayoutClearOnPicture(*mask, box, button, kLayoutFaceClearance))
            LayoutFault(driver, screen, LayoutText(button) + " is not on its pop-up " + LayoutText(box));
}

// The pop-ups of a touch screen (the first tap on a row shows one, with Buy
// and Cancel buttons): each filled with the texts of the pop-up shown last,
// shown for a moment and measured with its buttons, then hidden again.
void LayoutCheckTapPopups(TProgramDriver& driver, const std::string& screen, const TMenuBase& dialog)
{
    const auto scene = dialog.GetScene();
    const auto root = scene ? scene->GetRoot() : nullptr;
    const auto shown = root ? root->FindChild("UpgradeEnabled") : nullptr;
    for (const char* name : {"UpgradeTapEnabled", "UpgradeTapDisabled"}) {
        const auto popup = root ? root->FindChild(name) : nullptr;
        if (!popup || !shown) {
            LayoutFault(driver, screen, std::string("no pop-up ") + name);
            continue;
        }
        for (const char* line : {"Title", "Hint", "Cost.Value"}) {
            const auto from = shown->FindChild(line);
            const auto text = from ? std::dynamic_pointer_cast<Vela::TRenderableString2>(from->GetContent()) : nullptr;
            if (text)
                Vela::SetChildTextWithShadowsW(popup, line, text->GetText());
        }
        popup->SetWorldPosition(shown->GetWorldPosition().x, shown->GetWorldPosition().y);
        std::vector<TLayoutBox> buttons;
        const std::string path = popup->GetFullPath() + ".";
        for (const auto& button : dialog.GetButtons()) {
            const auto clip = button ? button->GetClip() : nullptr;
            const auto& widget = button ? button->GetWidget() : nullptr;
            if (!clip || !widget || clip->GetFullPath().compare(0, path.size(), path) != 0)
                continue;
            const Vela::VelaVector2 at = clip->GetWorldPosition() + button->mAnchor;
            const float w = static_cast<float>(widget->GetWidth()) / 2.0f;
            const float h = static_cast<float>(widget->GetHeight()) / 2.0f;
            buttons.push_back({button->GetName(), at.x - w, at.y - h, at.x + w, at.y + h});
        }
        popup->Show(true);
        LayoutCheckPopup(driver, screen + ", its touch-screen pop-up " + name, popup, buttons);
        popup->Show(false);
    }
}

// Points at each of the screen's `buttons` in turn and measures the pop-up
// (one of `popups`) that shows for it.
class TLayoutPopupWalk {
public:
    TLayoutPopupWalk(std::string screen, std::vector<std::string> popups)
        : mScreen(std::move(screen)), mPopups(std::move(popups))
    {
    }

    // The buttons to point at, once the screen is on top.
    void SetButtons(std::vector<std::shared_ptr<Vela::TButton>> buttons) { mButtons = std::move(buttons); }
    // Each pop-up must also stand over its button, centred on it (moved in
    // only as far as the screen's sides ask), its button uncovered.
    void SetCentredOverButton() { mCentred = true; }
    // A non-empty folder receives a picture of the first pop-up measured.
    void SetScreenshots(std::string folder, TLayoutSteps steps)
    {
        mScreenshots = std::move(folder);
        mSteps = std::move(steps);
    }

    bool Step(TProgramDriver& driver)
    {
        if (driver.HasPendingInput())
            return false;
        ++mFrames;
        if (mNext > 0 && mFrames < kPopupFrames)
            return false;
        if (mNext > 0)
            Check(driver);
        if (mNext >= mButtons.size())
            return true;
        const auto& button = mButtons[mNext++];
        const auto& widget = button ? button->GetWidget() : nullptr;
        if (widget) {
            const Vela::WidgetPoint at = widget->GetAbsolutePos();
            driver.MovePointer(at.x + widget->GetWidth() / 2, at.y + widget->GetHeight() / 2);
        }
        mFrames = 0;
        return false;
    }

private:
    // Frames a pop-up is given to show once the pointer is on its button.
    static constexpr int kPopupFrames = 4;

    void Check(TProgramDriver& driver)
    {
        const auto menu = driver.TopMenu();
        const auto scene = menu ? menu->GetScene() : nullptr;
        const auto root = scene ? scene->GetRoot() : nullptr;
        const std::string what = mScreen + ", pointing at " + mButtons[mNext - 1]->GetName();
        for (const std::string& name : mPopups) {
            const auto popup = root ? root->FindChild(name) : nullptr;
            if (popup && LayoutDrawn(popup)) {
                LayoutCheckPopup(driver, what, popup);
                if (mCentred)
                    CheckCentred(driver, what, popup);
                driver.Say("layout pop-up measured on " + what);
                if (mNext == 1 && !mScreenshots.empty() && mSteps.mScreenshot) {
                    std::string file = what;
                    std::replace_if(file.begin(), file.end(),
                                    [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                    mSteps.mScreenshot(driver, mScreenshots + "/" + file + ".png");
                }
                return;
            }
        }
        LayoutFault(driver, what, "no pop-up shows");
    }

    void CheckCentred(TProgramDriver& driver, const std::string& what, const Vela::Clip::ClipPtr& popup)
    {
        // Pop-ups keep this far from the screen's sides.
        constexpr float kSideMargin = 5.0f;
        const auto& widget = mButtons[mNext - 1]->GetWidget();
        const TLayoutBox box = LayoutPicture(popup->GetChildAt(0));
        if (!widget || box.mName.empty())
            return;
        const Vela::WidgetPoint at = widget->GetAbsolutePos();
        const TLayoutBox button{"its button", static_cast<float>(at.x), static_cast<float>(at.y),
                                static_cast<float>(at.x + widget->GetWidth()),
                                static_cast<float>(at.y + widget->GetHeight())};
        const float offCentre = (box.mLeft + box.mRight) / 2.0f - (button.mLeft + button.mRight) / 2.0f;
        const bool atSide = box.mLeft <= kSideMargin + 1.0f || box.mRight >= kLayoutScreenWidth - kSideMargin - 1.0f;
        if ((std::fabs(offCentre) > 1.0f && !atSide) || box.mBottom > button.mTop + kLayoutSlack)
            LayoutFault(driver, what, "the pop-up " + LayoutText(box) + " does not stand centred over " +
                                          LayoutText(button));
    }

    std::string mScreen;
    std::vector<std::string> mPopups;
    std::vector<std::shared_ptr<Vela::TButton>> mButtons;
    bool mCentred = false;
    std::size_t mNext = 0;
    int mFrames = 0;
    std::string mScreenshots;
    TLayoutSteps mSteps;
};

// Clicks each counter's spot in turn; after each click the marker of that
// action must lie over the spot's button, then the queue is emptied.
class TLayoutMarkerWalk {
public:
    explicit TLayoutMarkerWalk(std::string screen) : mScreen(std::move(screen)) {}

    bool Step(TProgramDriver& driver)
    {
        TInfirmaryImpl* world = LayoutWorld(driver);
        if (!world || driver.HasPendingInput())
            return false;
        if (!mStarted) {
            mStarted = true;
            // From the right: the nurse starts at the leftmost counter, where
            // a click would be served (and its marker gone) at once.
            const auto counters = LayoutCounters(*world);
            for (auto counter = counters.rbegin(); counter != counters.rend(); ++counter)
                mSpots.push_back((*counter)->GetName() + "Def");
        }
        if (!mClicked.empty()) {
            Check(driver, *world);
            world->FlushActionQueue();
            mClicked.clear();
        }
        if (mNext >= mSpots.size())
            return true;
        mClicked = mSpots[mNext++];
        driver.ClickButton(mClicked);
        return false;
    }

private:
    void Check(TProgramDriver& driver, TInfirmaryImpl& world)
    {
        const auto button = driver.FindButton(mClicked);
        const auto& widget = button ? button->GetWidget() : nullptr;
        const TInfirmaryImpl::TPlayerAction* action = nullptr;
        for (const auto& queued : world.mActionQueue)
            if (queued.mSpotName == mClicked)
                action = &queued;
        if (!widget || !action || !action->mMarker) {
            LayoutFault(driver, mScreen, "a click on " + mClicked + " queued no marked action");
            return;
        }
        const auto background = action->mMarker->FindChild("Background");
        const auto picture =
            background ? std::dynamic_pointer_cast<Vela::TImageExRenderable>(background->GetContent()) : nullptr;
        // A marker's origin is the top-left corner of its background.
        const Vela::VelaVector2 at = action->mMarker->GetWorldPosition();
        const float w = picture ? static_cast<float>(picture->GetWidth()) : 0.0f;
        const float h = picture ? static_cast<float>(picture->GetHeight()) : 0.0f;
        const Vela::VelaVector2 centre(at.x + w / 2.0f, at.y + h / 2.0f);
        const Vela::WidgetPoint spotAt = widget->GetAbsolutePos();
        const Vela::WidgetRect rect = widget->GetRect();
        const TLayoutBox spot{mClicked, static_cast<float>(spotAt.x), static_cast<float>(spotAt.y),
                              static_cast<float>(spotAt.x + rect.width), static_cast<float>(spotAt.y + rect.height)};
        const TLayoutBox marker{"its marker", centre.x, centre.y, centre.x, centre.y};
        if (!LayoutInside(marker, spot))
            LayoutFault(driver, mScreen, "the marker of " + LayoutText(spot) + " is centred at (" +
                                             std::to_string(static_cast<int>(centre.x)) + "," +
                                             std::to_string(static_cast<int>(centre.y)) + "), off its spot");
    }

    std::string mScreen;
    bool mStarted = false;
    std::vector<std::string> mSpots;
    std::size_t mNext = 0;
    std::string mClicked;
};

// Fills the profile list beside the player's own profile with the longest
// names a player may type, of the widest letters the name field accepts
// (letters and digits its font draws), each with the last shift of a ward
// and the widest count of points (the bound of a count, either sign): every
// row must hold such a name and such numbers.
void LayoutAddWidestProfiles(TProgramDriver& driver)
{
    TDriverApplication& application = driver.Application();
    const auto profiles = application.GetGameProfileManager();
    const auto own = profiles ? profiles->GetCurrentProfile() : nullptr;
    Vela::Font* font = Vela::SceneGetFont("FONT_DEFAULT");
    if (!own || !font) {
        LayoutFault(driver, "ID_CHOOSE_PROFILE", "no profile or no font to fill the profile list with");
        return;
    }
    std::vector<std::pair<float, wchar_t>> letters;
    for (wchar_t letter = 0x20; letter < 0x3000; ++letter)
        if (font->HasChar(letter) && std::iswalnum(static_cast<wint_t>(letter)))
            letters.push_back({font->CharWidth(letter), letter});
    std::sort(letters.rbegin(), letters.rend());
    const int length = application.GetMaxProfileNameLength();
    constexpr int kListRows = 8;
    for (int row = 1; row < kListRows && row < static_cast<int>(letters.size()); ++row) {
        // The widest letter throughout, the row's own among the next widest last, so that the names differ.
        std::wstring name(static_cast<std::size_t>(length - 1), letters[0].second);
        name += letters[static_cast<std::size_t>(row)].second;
        const auto profile = profiles->CreateNamedProfile(name);
        if (!profile)
            continue;
        const int ward = row % kLayoutWards;
        profile->SetLevel(ward);
        profile->SetStage(ward, kLayoutStagesPerWard - 2);
        profile->SetLevelPoints(row % 2 == 0 ? kMostPointCount : -kMostPointCount, 0);
        // The list reads a profile's values only while it is the current one.
        if (const auto info = profiles->FindProfileInfo(profile->GetId()))
            info->SetProfile(profile);
    }
    profiles->SelectProfile(own->GetId());
    driver.Say("profile list filled with names like \"" +
               Vela::WideToUtf8(std::wstring(static_cast<std::size_t>(length), letters.empty() ? L'?' : letters[0].second)) +
               "\"");
}

void LayoutAddDialogs(TProgramDriver& driver, const std::string& screenshots, const TLayoutSteps& steps)
{
    driver.AddStep({"the main menu, to measure it",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 30; },
                    [screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_MAIN", *d.TopMenu(), screenshots, steps);
                        LayoutAddWidestProfiles(d);
                        d.ClickButton("NewGameButton");
                    }});
    driver.AddStep({"the level map, to measure it",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SELECT_LEVEL") && d.FramesInStep() >= 30; },
                    [screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_SELECT_LEVEL", *d.TopMenu(), screenshots, steps);
                        d.ClickButton("BackButton");
                    }});
    for (const int id : kLayoutDialogs) {
        driver.AddStep({"the main menu, to open dialog " + std::to_string(id),
                        [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2; },
                        [id](TProgramDriver& d) { d.Application().GetMenuManager()->ShowDialog(id); }});
        driver.AddStep({"dialog " + std::to_string(id) + " shown",
                        [id](TProgramDriver& d) { return d.IsTopMenu(LayoutMenuName(d, id)) && d.FramesInStep() >= 30; },
                        [id, screenshots, steps](TProgramDriver& d) {
                            LayoutCheckScreen(d, LayoutMenuName(d, id), *d.TopMenu(), screenshots, steps);
                            d.Application().GetMenuManager()->ShowDialog(TMenuManager::kIdBack);
                        }});
    }
}

// The lines of a pair healed together do not run into each other.
void LayoutCheckPairLines(TProgramDriver& driver, const std::string& screen,
                          const std::vector<TLayoutPairLines>& pairs, int& faults)
{
    constexpr int kMostPairFaults = 5;
    for (const TLayoutPairLines& pair : pairs) {
        if (!pair.mFirst || !pair.mSecond) {
            if (faults++ < kMostPairFaults)
                LayoutFault(driver, screen, "the lines of the pair of " + pair.mRooms + " were not shown");
            continue;
        }
        for (const TLayoutText& first : LayoutTexts(pair.mFirst->GetClip()))
            for (const TLayoutText& second : LayoutTexts(pair.mSecond->GetClip()))
                if (LayoutOverlap(first.mInk, second.mInk) && faults++ < kMostPairFaults)
                    LayoutFault(driver, screen, "the pair's line " + LayoutText(first.mInk) + " of " + pair.mRooms +
                                                    " runs into " + LayoutText(second.mInk));
    }
}

void LayoutAddProbe(TProgramDriver& driver, const std::string& screen, TLayoutProbe probe,
                    const std::string& screenshots, const TLayoutSteps& steps)
{
    // The probe's picture is taken once its lines have risen a little.
    constexpr int kLayoutProbePictureFrame = 20;
    auto probed = std::make_shared<bool>(false);
    auto faults = std::make_shared<int>(0);
    auto figures = std::make_shared<std::vector<TLayoutDrawn>>();
    auto pairs = std::make_shared<std::vector<TLayoutPairLines>>();
    const char* const what = probe == TLayoutProbe::Laundry ? "laundry points"
                             : probe == TLayoutProbe::Rooms ? "delivery points over every room"
                             : probe == TLayoutProbe::Desk  ? "a walking-out line at every desk place"
                             : probe == TLayoutProbe::Pairs ? "the lines of each pair healed together"
                                                            : "points at the corners";
    driver.AddStep({std::string(what) + " on " + screen + " watched",
                    [screen, probe, probed, faults, figures, pairs, what, screenshots, steps](TProgramDriver& d) {
                        TInfirmaryImpl* world = LayoutWorld(d);
                        if (!world)
                            return false;
                        if (!*probed) {
                            *probed = true;
                            *figures = LayoutSpawnProbes(d, screen, *world, probe, *pairs);
                        }
                        LayoutCheckPoints(d, screen, *world, *faults, probe != TLayoutProbe::Corners, *figures);
                        LayoutCheckPairLines(d, screen, *pairs, *faults);
                        if (d.FramesInStep() == kLayoutProbePictureFrame)
                            LayoutScreenshot(d, std::string(what) + " on " + screen, screenshots, steps);
                        return d.FramesInStep() >= kLayoutProbeFrames;
                    },
                    nullptr, kLayoutProbeFrames + TProgramDriver::kStepFrameLimit, false});
}

// The frame as the program draws it now, 0xAARRGGBB; empty when it cannot be read.
std::vector<std::uint32_t> LayoutFramePixels(TProgramDriver& driver)
{
    const auto target = driver.Application().DrawScreenIntoBackTarget();
    int width = 0;
    int height = 0;
    if (!target || !target->GetSizeIfLoaded(&width, &height))
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (!target->ReadPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t)))
        return {};
    return pixels;
}

// While the upgrade break hides the ward's HUD nothing of it is drawn, the
// bars and their labels that the level screen draws itself included: a
// frame drawn with the HUD out of the ward's reach shows the same pixels.
void LayoutCheckHiddenHud(TProgramDriver& driver, const std::string& screen)
{
    const auto menus = driver.Application().GetMenuManager();
    std::shared_ptr<TInfirmaryGame> ward;
    if (menus)
        for (const auto& entry : menus->GetStack())
            if (const auto game = std::dynamic_pointer_cast<TInfirmaryGame>(entry.mMenu))
                ward = game;
    const auto scene = ward ? ward->GetScene() : nullptr;
    const auto hud = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("HUD") : nullptr;
    if (!hud) {
        LayoutFault(driver, screen, "no ward with its HUD below the shop");
        return;
    }
    if (LayoutDrawn(hud)) {
        LayoutFault(driver, screen, "the ward's HUD shows during the upgrade break");
        return;
    }
    const std::vector<std::uint32_t> drawn = LayoutFramePixels(driver);
    const std::string name = hud->GetName();
    hud->SetName(name + " (out of reach)");
    const std::vector<std::uint32_t> without = LayoutFramePixels(driver);
    hud->SetName(name);
    if (drawn.empty() || drawn.size() != without.size()) {
        LayoutFault(driver, screen, "no drawn frame to look for the hidden HUD in");
        return;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        differing += drawn[i] != without[i] ? 1 : 0;
    if (differing > 0)
        LayoutFault(driver, screen,
                    "the hidden HUD still draws " + std::to_string(differing) + " pixels (a bar or its label)");
}

// The upgrade break's shop over the ward: the dialog, then each row pointed
// at with the points short of every price and again with the points to pay
// for all, so that both pop-ups (price out of reach, price payable) show.
void LayoutAddShop(TProgramDriver& driver, const std::string& screen, const std::string& screenshots,
                   const TLayoutSteps& steps)
{
    driver.AddStep({"the upgrade break of " + screen + " opened",
                    [](TProgramDriver& d) { return LayoutWorld(d) != nullptr && !d.HasPendingInput(); },
                    [](TProgramDriver& d) {
                        const auto profiles = d.Application().GetGameProfileManager();
                        if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr)
                            profile->SetCurrentLevelPoints(0);
                        d.MovePointer(2, 2);
                        LayoutWorld(d)->RequestUpgradeShop();
                    }});
    const std::string shop = "ID_UPGRADE_DIALOG over " + screen;
    for (const bool payable : {false, true}) {
        auto walk = std::make_shared<TLayoutPopupWalk>(
            shop + (payable ? " with points to pay" : " without points"),
            std::vector<std::string>{"UpgradeEnabled", "UpgradeDisabled", "UpgradeTapEnabled", "UpgradeTapDisabled"});
        driver.AddStep({std::string("the shop's pop-ups ") + (payable ? "with points to pay" : "without points") +
                            " over " + screen,
                        [walk, payable, shop, screenshots, steps](TProgramDriver& d) {
                            const auto dialog = std::dynamic_pointer_cast<TMenuUpgradeDialog>(d.TopMenu());
                            if (!dialog)
                                return false;
                            if (d.FramesInStep() == 10) {
                                if (!payable) {
                                    LayoutCheckScreen(d, shop, *dialog, screenshots, steps);
                                    LayoutCheckHiddenHud(d, shop);
                                }
                                const auto profiles = d.Application().GetGameProfileManager();
                                if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr)
                                    profile->SetCurrentLevelPoints(payable ? 999999 : 0);
                                walk->SetButtons(dialog->GetUpgradeButtons());
                                walk->SetScreenshots(screenshots, steps);
                            }
                            return d.FramesInStep() > 10 && walk->Step(d);
                        },
                        [payable](TProgramDriver& d) {
                            if (!payable)
                                return;
                            if (const auto dialog = d.TopMenu())
                                LayoutCheckTapPopups(d, "ID_UPGRADE_DIALOG", *dialog);
                            // The next stages open without a break, as they do for a player with no points.
                            const auto profiles = d.Application().GetGameProfileManager();
                            if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr)
                                profile->SetCurrentLevelPoints(0);
                            d.ClickButton("BackButton");
                        },
                        TProgramDriver::kStepFrameLimit, false});
    }
}

void LayoutAddStage(TProgramDriver& driver, int ward, int stage, const std::string& screenshots,
                    const TLayoutSteps& steps)
{
    const std::string screen = "ward " + std::to_string(ward + 1) +
                               (stage == kLayoutEndlessStage ? std::string(" endless") : " stage " + std::to_string(stage + 1));
    driver.AddStep({"the main menu, to open " + screen,
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2; },
                    [ward, stage](TProgramDriver& d) {
                        // The dialogs are measured; from now on the stages' tips are declined.
                        d.AnswerTutorialQuestion("NoButton");
                        TDriverApplication& application = d.Application();
                        const auto profiles = application.GetGameProfileManager();
                        if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr) {
                            profile->SetLevel(kLayoutWards - 1);
                            profile->SetStage(ward, 9);
                        }
                        application.SetEndlessMode(stage == kLayoutEndlessStage);
                        application.SetCurrentLevel(ward);
                        application.SetCurrentStage(stage);
                        application.GetMenuManager()->ChangeMenu(kInfirmaryGameScreenId);
                    }});
    driver.AddStep({"the briefing of " + screen,
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 30; },
                    [screen, screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_BREIFING of " + screen, *d.TopMenu(), screenshots, steps);
                        d.StartReplayableShift(kLayoutSeed);
                        d.ClickButton("StartButton");
                    }, TProgramDriver::kStepFrameLimit * 4});
    driver.AddStep({screen + " under way",
                    [](TProgramDriver& d) {
                        TInfirmaryImpl* world = LayoutWorld(d);
                        return world && world->GetState() == EInfirmaryState::kPlay && d.FramesInStep() >= 60;
                    },
                    [screen, screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, screen, *d.TopMenu(), screenshots, steps);
                        LayoutCheckWard(d, screen, *LayoutWorld(d));
                        LayoutCheckReceptionQueue(d, screen, *LayoutWorld(d));
                        LayoutCheckParamedicSpots(d, screen, *LayoutWorld(d));
                        LayoutCheckSurgerySign(d, screen, *LayoutWorld(d));
                    }});
    auto walk = std::make_shared<TLayoutMarkerWalk>(screen);
    driver.AddStep({"each counter of " + screen + " clicked", [walk](TProgramDriver& d) { return walk->Step(d); },
                    nullptr, TProgramDriver::kStepFrameLimit * 4, false});
    if (stage == kLayoutPlayedStage[ward]) {
        for (const TLayoutProbe probe :
             {TLayoutProbe::Laundry, TLayoutProbe::Rooms, TLayoutProbe::Desk, TLayoutProbe::Pairs, TLayoutProbe::Corners})
            LayoutAddProbe(driver, screen, probe, screenshots, steps);
        auto player = std::make_shared<TShiftPlayer>();
        auto faults = std::make_shared<int>(0);
        driver.AddStep({screen + " played, its floating points and staff watched",
                        [player, faults, screen](TProgramDriver& d) {
                            TInfirmaryImpl* world = LayoutWorld(d);
                            if (!world)
                                return false;
                            player->OnFrame(d, *world);
                            LayoutCheckPoints(d, screen, *world, *faults);
                            LayoutCheckStaff(d, screen, *world, *faults);
                            return d.FramesInStep() >= kLayoutPlayedFrames && !d.HasPendingInput();
                        },
                        nullptr, kLayoutPlayedFrames + TProgramDriver::kStepFrameLimit, false});
    }
    if (stage == kLayoutPlayedStage[ward])
        LayoutAddShop(driver, screen, screenshots, steps);
    driver.AddStep({"the pause button of " + screen, [](TProgramDriver& d) { return LayoutWorld(d) != nullptr; },
                    [](TProgramDriver& d) { d.ClickButton("PauseButton"); }});
    driver.AddStep({"the pause menu over " + screen,
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME") && d.FramesInStep() >= 30; },
                    [screen, screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_IN_GAME over " + screen, *d.TopMenu(), screenshots, steps);
                        d.ClickButton("MainMenuButton");
                    }});
}

// The clinic as a player first meets it: its two tips, then every item's
// button (captions with their counts) and tooltip, and the buy dialog.
void LayoutAddClinic(TProgramDriver& driver, const std::string& screenshots, const TLayoutSteps& steps)
{
    driver.AddStep({"the main menu, to enter the clinic",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        d.AnswerTutorialQuestion("YesButton");
                        const auto profiles = d.Application().GetGameProfileManager();
                        if (const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr) {
                            profile->SetSpecialPointCount(30);
                            profile->SetInt("Clinic.TutorialDone", 0);
                        }
                        d.Application().GetMenuManager()->ChangeMenu(kClinicGameScreenId);
                    }});
    for (const char* tip : {"Step01", "Step02"})
        driver.AddStep({std::string("the clinic's tip ") + tip,
                        [tip](TProgramDriver& d) {
                            return d.IsTopMenu("ID_CLINIC_GAME") && d.ClipShown(std::string("Tutorial.") + tip) &&
                                   d.FramesInStep() >= 10;
                        },
                        [tip, screenshots, steps](TProgramDriver& d) {
                            const std::string screen = std::string("ID_CLINIC_GAME with its tip ") + tip;
                            LayoutCheckScreen(d, screen, *d.TopMenu(), screenshots, steps);
                            LayoutCheckClinicTips(d, screen);
                            LayoutCheckClinicHearts(d, screen);
                            d.ClickButton("TutorialNextButton");
                        }});
    // The sofa bought in the buy dialog, so that the aquarium it brings is offered too.
    driver.AddStep({"the clinic after its tips, to buy the sofa",
                    [](TProgramDriver& d) {
                        return d.IsTopMenu("ID_CLINIC_GAME") && !d.ClipShown("Tutorial.Step02") && d.FindButton("Sofa") &&
                               d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) { d.ClickButton("Sofa"); }});
    driver.AddStep({"the clinic's buy dialog",
                    [](TProgramDriver& d) {
                        const auto grade = d.FindButton("Upgrade1Button");
                        return d.IsTopMenu("ID_BUY_ITEM_DIALOG") && grade && grade->IsEnabled() && d.FramesInStep() >= 10;
                    },
                    [screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_BUY_ITEM_DIALOG", *d.TopMenu(), screenshots, steps);
                        d.ClickButton("Upgrade1Button");
                    }});
    // The painting, an item of one grade, bought out: its button shows the
    // bought look.
    driver.AddStep({"the clinic after the sofa, to buy the painting",
                    [](TProgramDriver& d) {
                        return d.IsTopMenu("ID_CLINIC_GAME") && d.FindButton("Painting") && d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) { d.ClickButton("Painting"); }});
    driver.AddStep({"the painting's buy dialog",
                    [](TProgramDriver& d) {
                        const auto grade = d.FindButton("Upgrade1Button");
                        return d.IsTopMenu("ID_BUY_ITEM_DIALOG") && grade && grade->IsEnabled() && d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) { d.ClickButton("Upgrade1Button"); }});
    auto walk = std::make_shared<TLayoutPopupWalk>("ID_CLINIC_GAME", std::vector<std::string>{"UpgradeEnabled"});
    driver.AddStep({"the clinic with the sofa and the painting bought, and its tooltips",
                    [walk, screenshots, steps](TProgramDriver& d) {
                        const auto clinic = std::dynamic_pointer_cast<TClinicGame>(d.TopMenu());
                        if (!clinic || !d.IsTopMenu("ID_CLINIC_GAME"))
                            return false;
                        if (d.FramesInStep() == 10) {
                            LayoutCheckScreen(d, "ID_CLINIC_GAME with the sofa and the painting", *clinic, screenshots,
                                              steps);
                            LayoutCheckClinicHearts(d, "ID_CLINIC_GAME with the sofa and the painting");
                            // A bought-out item's button is disabled: it shows no tooltip.
                            std::vector<std::shared_ptr<Vela::TButton>> offered;
                            for (const auto& button : clinic->GetUpgradeButtons())
                                if (button && button->IsEnabled())
                                    offered.push_back(button);
                            walk->SetButtons(offered);
                            walk->SetCentredOverButton();
                            walk->SetScreenshots(screenshots, steps);
                        }
                        return d.FramesInStep() > 10 && walk->Step(d);
                    },
                    [](TProgramDriver& d) { d.ClickButton("BackButton"); }, TProgramDriver::kStepFrameLimit, false});
}

// The drawn bounds of a clip: the pictures shown under it, united; empty
// name when it shows none.
TLayoutBox LayoutDrawnBounds(const Vela::Clip::ClipPtr& clip, const std::string& name)
{
    TLayoutBox box{name, 1e9f, 1e9f, -1e9f, -1e9f};
    if (!clip || !LayoutDrawn(clip))
        return {};
    LayoutVisit(clip, [&box](const Vela::Clip::ClipPtr& part) {
        const TLayoutBox picture = LayoutPicture(part);
        if (picture.mName.empty())
            return;
        box.mLeft = std::min(box.mLeft, picture.mLeft);
        box.mTop = std::min(box.mTop, picture.mTop);
        box.mRight = std::max(box.mRight, picture.mRight);
        box.mBottom = std::max(box.mBottom, picture.mBottom);
    });
    return box.mLeft < box.mRight ? box : TLayoutBox{};
}

// What a character shows: the pictures drawn under its clip (with a
// paramedic's wheelchair, a nurse's cart, a patient's hearts).
TLayoutBox LayoutCharacterBox(const TCharacter& character, const std::string& name)
{
    return LayoutDrawnBounds(character.GetClip(), name);
}

// What an arrow of a first-stage tip points at: the thing the tip's text
// names. A patient called to the desk may still walk up as the tip shows;
// everything else is there as the player starts reading.
struct TLayoutTipTarget {
    std::string mName;
    bool mMayArrive = false;
};

// Each first-stage tip's arrows, in their order: what each points at.
const std::map<std::string, std::vector<TLayoutTipTarget>>& LayoutTipTargets()
{
    static const std::map<std::string, std::vector<TLayoutTipTarget>> targets = {
        {"ToRoom", {{"the patient at the desk", true}, {"room 1"}}},
        {"InBed", {{"room 1's bubble"}}},
        {"Fetch", {{"the counter Pharmacy"}}},
        {"Bring", {{"room 1"}}},
        {"Chart", {{"the counter Chart"}}},
        {"ChartBack", {{"room 1"}}},
        {"Again", {{"the counter Pharmacy"}}},
        {"AgainBack", {{"room 1"}}},
        {"Bag", {{"room 1's laundry bag"}}},
        {"Laundry", {{"the counter Laundry"}}},
        {"Play", {{"the goal bar"}, {"the clock"}}},
    };
    return targets;
}

// The drawn bounds of a tip's target (see LayoutTipTargets); empty name when it is not drawn.
TLayoutBox LayoutTipTargetBox(TInfirmaryImpl& world, const std::string& target)
{
    const auto scene = world.GetScene();
    const auto root = scene ? scene->GetRoot() : nullptr;
    const auto room = world.mRooms.count(1) ? world.mRooms.at(1) : nullptr;
    if (!root)
        return {};
    if (target == "the patient at the desk") {
        for (const auto& patient : world.mPatients)
            if (patient && patient->GetPatientState() == EPatientState::Reception && !patient->IsWalking())
                return LayoutCharacterBox(*patient, target);
        return {};
    }
    if (target == "room 1")
        return LayoutDrawnBounds(room ? room->GetClip() : nullptr, target);
    if (target == "room 1's bubble")
        return LayoutDrawnBounds(room ? room->GetRequestClip() : nullptr, target);
    if (target == "room 1's laundry bag")
        return LayoutDrawnBounds(room ? room->GetItemClip() : nullptr, target);
    const std::string counter = "the counter ";
    if (target.compare(0, counter.size(), counter) == 0)
        return LayoutDrawnBounds(root->FindChild("Sources." + target.substr(counter.size())), target);
    if (target == "the goal bar") {
        // The bottom bar's left half; the right half shows the time gone.
        TLayoutBox bar = LayoutPicture(root->FindChild("HUD.ProgressBack"));
        bar.mRight = (bar.mLeft + bar.mRight) / 2.0f;
        bar.mName = bar.mName.empty() ? std::string() : target;
        return bar;
    }
    TLayoutText clock;
    if (target == "the clock" && LayoutTextOf(root->FindChild("HUD.TimeLeft"), clock))
        return clock.mInk;
    return {};
}

// The texts a tip's arrow must not touch: every text drawn on the ward but
// the tips' own and floating points.
std::vector<TLayoutBox> LayoutWardLabels(TInfirmaryImpl& world)
{
    std::vector<TLayoutBox> labels;
    const auto scene = world.GetScene();
    for (const auto& clip : scene && scene->GetRoot() ? scene->GetRoot()->GetChildren() : Vela::Clip::ChildList{}) {
        const std::string& name = clip->GetName();
        if (name == "Tutorial" || name == "PointEffects" || name == "LargePointEffects")
            continue;
        // A shadow lies under its own text.
        for (const TLayoutText& text : LayoutTexts(clip))
            if (text.mInk.mName.find("Shadow") == std::string::npos)
                labels.push_back(text.mInk);
    }
    return labels;
}

// The first stage's tips as a new player follows them: each tip fits its
// panel, and while it shows, its panel covers neither the arrows it points
// with nor any character of the ward (the patient, the paramedic wheeling
// her, the nurse), whose moves are what the tips are about, and its arrows
// lie on none of them nor on any label; each arrow's head (where the
// generator puts the arrow's clip) lies inside the drawn bounds of what the
// tip's text names.
class TLayoutTipWatch {
public:
    void Look(TProgramDriver& driver, TInfirmaryImpl& world)
    {
        const auto& tutorial = world.mTutorial;
        const int index = tutorial ? tutorial->GetIndex() : -1;
        if (index < 0 || index >= static_cast<int>(tutorial->GetSteps().size()))
            return;
        const auto& step = tutorial->GetSteps()[static_cast<std::size_t>(index)];
        const auto hint = step && step->mClip ? step->mClip->FindChild("Hint") : nullptr;
        if (!hint || !LayoutDrawn(hint))
            return;
        const std::string screen = "ward 1 stage 1, tip " + step->mName;
        const TLayoutBox panel = LayoutPicture(hint->FindChild("Panel"));
        if (step->mName != mStep) {
            ReportMissedTargets(driver);
            mStep = step->mName;
            mScreen = screen;
            mFramesShown = 0;
            mMissed.clear();
            LayoutCheckTip(driver, screen, hint);
            for (const auto& arrow : step->mClip->GetChildren()) {
                const TLayoutBox pointer = LayoutPicture(arrow->FindChild("Image"));
                if (!pointer.mName.empty() && LayoutOverlap(pointer, panel))
                    LayoutFault(driver, screen, "the panel " + LayoutText(panel) + " covers its arrow " + LayoutText(pointer));
            }
            driver.Say("layout checked " + screen);
        }
        std::vector<TLayoutBox> figures;
        for (const auto& patient : world.mPatients)
            if (patient)
                figures.push_back(LayoutCharacterBox(*patient, "a patient"));
        for (const auto& paramedic : world.mParamedics)
            if (paramedic)
                figures.push_back(LayoutCharacterBox(*paramedic, "a paramedic"));
        if (world.mNurse)
            figures.push_back(LayoutCharacterBox(*world.mNurse, "the nurse"));
        // The Next button shows a frame after its step. Then, as the player
        // reads the tip, its arrows point at what it speaks of and are drawn
        // over no one (pixel by pixel: an arrow may point close to a figure).
        if (++mFramesShown == 2) {
            LayoutCheckTip(driver, screen, hint);
            std::vector<std::pair<std::string, std::set<std::pair<int, int>>>> drawn;
            for (const auto& patient : world.mPatients)
                if (patient)
                    drawn.emplace_back("a patient", LayoutCharacterPixels(*patient));
            if (world.mNurse)
                drawn.emplace_back("the nurse", LayoutCharacterPixels(*world.mNurse));
            for (const auto& arrow : step->mClip->GetChildren()) {
                const auto pointer = arrow->FindChild("Image");
                const auto pixels = LayoutPixels(pointer, 0.0f, 0.0f);
                for (const auto& [who, figure] : drawn)
                    if (LayoutPixelsMeet(pixels, figure))
                        LayoutFault(driver, screen, "the arrow " + LayoutText(LayoutPicture(pointer)) + " is drawn over " + who);
            }
            CheckArrowLabels(driver, world, *step);
        }
        if (mFramesShown >= 2)
            CheckArrowTargets(driver, world, *step);
        for (const TLayoutBox& figure : figures) {
            const std::string fault = screen + ": the panel covers " + figure.mName;
            if (figure.mName.empty() || !LayoutOverlap(figure, panel) || mReported.count(fault))
                continue;
            mReported.insert(fault);
            LayoutFault(driver, screen, "the panel " + LayoutText(panel) + " covers " + LayoutText(figure));
        }
    }

    // Names the arrows of the last tip seen that never pointed at their target.
    void ReportMissedTargets(TProgramDriver& driver)
    {
        for (const auto& [arrow, missed] : mMissed)
            LayoutFault(driver, mScreen, missed);
        mMissed.clear();
    }

private:
    static std::vector<Vela::Clip::ClipPtr> Arrows(const TTutorial::TStep& step)
    {
        std::vector<Vela::Clip::ClipPtr> arrows;
        for (const auto& child : step.mClip->GetChildren())
            if (child->GetName().compare(0, 5, "Arrow") == 0)
                arrows.push_back(child);
        return arrows;
    }

    void CheckArrowLabels(TProgramDriver& driver, TInfirmaryImpl& world, const TTutorial::TStep& step)
    {
        const auto arrows = Arrows(step);
        const auto found = LayoutTipTargets().find(step.mName);
        const std::size_t named = found == LayoutTipTargets().end() ? 0 : found->second.size();
        if (arrows.size() != named)
            LayoutFault(driver, mScreen, std::to_string(arrows.size()) + " arrows for " + std::to_string(named) +
                                             " things the tip names");
        for (std::size_t i = 0; i < arrows.size(); ++i) {
            const std::string target = i < named ? found->second[i].mName : std::string();
            const TLayoutBox own = target.empty() ? TLayoutBox{} : LayoutTipTargetBox(world, target);
            const auto pointer = arrows[i]->FindChild("Image");
            const auto pixels = LayoutPixels(pointer, 0.0f, 0.0f);
            for (TLayoutBox label : LayoutWardLabels(world)) {
                label.mLeft -= kLayoutLabelClearance;
                label.mTop -= kLayoutLabelClearance;
                label.mRight += kLayoutLabelClearance;
                label.mBottom += kLayoutLabelClearance;
                if (label.mName != own.mName && LayoutPixelsOn(pixels, label))
                    LayoutFault(driver, mScreen, "the arrow " + LayoutText(LayoutPicture(pointer)) + " is drawn over " +
                                                     LayoutText(label));
            }
        }
    }

    // Each arrow's head inside its target's drawn bounds: at the tip's
    // second frame, or (for a target that may arrive) by the tip's end.
    void CheckArrowTargets(TProgramDriver& driver, TInfirmaryImpl& world, const TTutorial::TStep& step)
    {
        const auto found = LayoutTipTargets().find(step.mName);
        if (found == LayoutTipTargets().end())
            return;
        const auto arrows = Arrows(step);
        for (std::size_t i = 0; i < arrows.size() && i < found->second.size(); ++i) {
            const TLayoutTipTarget& target = found->second[i];
            const Vela::VelaVector2 head = arrows[i]->GetWorldPosition();
            const TLayoutBox box = LayoutTipTargetBox(world, target.mName);
            const bool on = !box.mName.empty() && LayoutInside({"", head.x, head.y, head.x, head.y}, box);
            char text[200];
            std::snprintf(text, sizeof text, "the head (%.0f,%.0f) of arrow %zu does not lie on %s", head.x, head.y,
                          i + 1, box.mName.empty() ? (target.mName + ", which is not drawn").c_str()
                                                   : LayoutText(box).c_str());
            if (mFramesShown == 2 && !on && !target.mMayArrive)
                LayoutFault(driver, mScreen, text);
            if (mFramesShown == 2 && !on && target.mMayArrive)
                mMissed[i] = text;
            if (on)
                mMissed.erase(i);
        }
    }

    std::string mStep;
    std::string mScreen;
    int mFramesShown = 0;
    std::set<std::string> mReported;
    // By arrow: the fault of one whose target may yet arrive, until it does.
    std::map<std::size_t, std::string> mMissed;
};

// The summary of a shift that ends at once, over the first ward's first
// stage, with its line and with a won shift's line for many patients lost.
void LayoutAddSummary(TProgramDriver& driver, const std::string& screenshots, const TLayoutSteps& steps)
{
    driver.AddStep({"the main menu, to end a shift at once",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 2; },
                    [](TProgramDriver& d) {
                        d.AnswerTutorialQuestion("NoButton");
                        TDriverApplication& application = d.Application();
                        application.SetEndlessMode(false);
                        application.SetCurrentLevel(0);
                        application.SetCurrentStage(1);
                        application.GetMenuManager()->ChangeMenu(kInfirmaryGameScreenId);
                    }});
    driver.AddStep({"the briefing, to start the shift that ends",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_BREIFING") && d.FramesInStep() >= 10; },
                    [](TProgramDriver& d) { d.ClickButton("StartButton"); }, TProgramDriver::kStepFrameLimit * 4});
    driver.AddStep({"the shift under way, to end it",
                    [](TProgramDriver& d) {
                        TInfirmaryImpl* world = LayoutWorld(d);
                        return world && world->GetState() == EInfirmaryState::kPlay && d.FramesInStep() >= 10;
                    },
                    [](TProgramDriver& d) { LayoutWorld(d)->SetState(EInfirmaryState::kShiftEnd); }});
    driver.AddStep({"the summary",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_SUMMARY") && d.FramesInStep() >= 30; },
                    [screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_SUMMARY", *d.TopMenu(), screenshots, steps);
                        // The line a won shift shows once many patients walked out, in the same place.
                        const auto root = d.TopMenu()->GetScene()->GetRoot();
                        Vela::SetChildTextWithShadows(root, "Panel.GoalReachedText", "SUMMARY_WON_PATIENTS_LOST");
                        LayoutCheckScreen(d, "ID_SUMMARY of a won shift patients walked out of", *d.TopMenu(),
                                          screenshots, steps);
                        d.CloseWindow();
                    },
                    TProgramDriver::kStepFrameLimit * 10});
}

} // namespace

bool BuildLayoutScript(TProgramDriver& driver, const std::string& script, const std::string& screenshots,
                       const TLayoutSteps& steps)
{
    const std::string prefix = "layouts-";
    if (script.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string part = script.substr(prefix.size());
    const bool menus = part == "menus";
    const bool tips = part == "tips";
    const bool ward = part.size() == 1 && part[0] >= '0' && part[0] < '0' + kLayoutWards;
    if (!menus && !tips && !ward)
        return false;
    steps.mStartToGreeting(driver);
    if (tips) {
        auto watch = std::make_shared<TLayoutTipWatch>();
        TTutorialScriptParts parts{steps.mStartFirstStage, steps.mScreenshot,
                                   [watch](TProgramDriver& d, TInfirmaryImpl& world) { watch->Look(d, world); }, true};
        AddTutorialScript(driver, parts, screenshots.empty() ? std::string() : screenshots + "/tip");
        return true;
    }
    if (menus) {
        LayoutAddDialogs(driver, screenshots, steps);
        LayoutAddClinic(driver, screenshots, steps);
        LayoutAddSummary(driver, screenshots, steps);
        return true;
    }
    for (int stage = 0; stage < kLayoutStagesPerWard; ++stage)
        LayoutAddStage(driver, part[0] - '0', stage, screenshots, steps);
    driver.AddStep({"the main menu, to close the window", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.CloseWindow(); }});
    return true;
}
