// The "layouts" script (see LayoutScripts.h). Boxes are measured in game
// pixels as the program draws them: a button by its widget, a text by the
// lines its font lays out (and the box the layout gives it), a picture by its
// image centred on its clip, each through its clip's world transform.
#include "LayoutScripts.h"

#include "TDriverApplication.h"
#include "TProgramDriver.h"
#include "TShiftPlayer.h"

#include "Base/Text/TextEncoding.h"
#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TMenuBase.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryGameDescription.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryParamedic.h"
#include "Game/TInfirmaryPointEffect.h"
#include "Game/TInfirmaryWheelchair.h"
#include "Scene/Clip.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "World/CharacterAnimation.h"
#include "World/GameScene.h"

#include <algorithm>
#include <cstdio>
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
};

struct TLayoutText {
    TLayoutBox mInk; // where its lines are drawn
    float mWidest = 0.0f;
    float mBoxWidth = 0.0f;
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
                           clip ? clip->GetFullPath() + "." : std::string()});
    }
    return buttons;
}

// The panel a dialog's parts stand on: the picture of the root's clip
// "Panel" (or of its "Background"), or of "Dialog.Panel"; empty name when the
// screen has none.
TLayoutBox LayoutPanel(const Vela::Clip::ClipPtr& root)
{
    for (const char* path : {"Panel", "Panel.Background", "Dialog.Panel"}) {
        const auto clip = root ? root->FindChild(path) : nullptr;
        if (!clip || !LayoutDrawn(clip))
            continue;
        const TLayoutBox box = LayoutPicture(clip);
        if (!box.mName.empty())
            return box;
    }
    return {};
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
    for (const TLayoutText& text : texts)
        if (text.mBoxWidth > 0.0f && text.mWidest > text.mBoxWidth + kLayoutSlack)
            LayoutFault(driver, screen,
                        LayoutText(text.mInk) + " is " + std::to_string(static_cast<int>(text.mWidest)) +
                            " wide in a box of " + std::to_string(static_cast<int>(text.mBoxWidth)));
    driver.Say("layout checked " + screen + ": " + std::to_string(buttons.size()) + " buttons, " +
               std::to_string(texts.size()) + " texts" + (panel.mName.empty() ? "" : ", on a panel"));
    if (!screenshots.empty() && steps.mScreenshot) {
        std::string file = screen;
        std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                        '_');
        steps.mScreenshot(driver, screenshots + "/" + file + ".png");
    }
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
    // Each upgrade's badge, as it shows once bought (hidden until then), with its pips.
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
            hud.push_back(badge);
    }
    LayoutNoOverlaps(driver, screen, hud, "HUD parts");
    // A badge and the hearts counter need some floor between them to be told apart.
    constexpr float kBadgeGap = 12.0f;
    std::vector<TLayoutBox> hearts;
    for (const TLayoutBox& part : hud)
        if (part.mName.find("Heart") != std::string::npos)
            hearts.push_back(part);
    for (const TLayoutBox& part : hud)
        if (part.mName.find(".Upgrades.") != std::string::npos)
            for (const TLayoutBox& heart : hearts)
                LayoutNoOverlaps(driver, screen, {part, heart}, "an upgrade badge and the hearts counter", kBadgeGap);
    // The end-of-shift banner (shown once the clock has run out) holds its lines.
    const auto banner = scene && scene->GetRoot() ? scene->GetRoot()->FindChild("EndOfShift") : nullptr;
    const TLayoutBox bannerBox = LayoutPicture(banner ? banner->FindChild("Panel") : nullptr);
    for (const char* line : {"Text", "Hint"}) {
        TLayoutText text;
        if (!banner || !LayoutTextOf(banner->FindChild(line), text))
            LayoutFault(driver, screen, std::string("the end-of-shift banner has no line \"") + line + "\"");
        else if (bannerBox.mName.empty() || !LayoutInside(text.mInk, bannerBox) ||
                 text.mWidest > text.mBoxWidth + kLayoutSlack)
            LayoutFault(driver, screen, LayoutText(text.mInk) + " does not fit the end-of-shift banner");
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

// Floating points: on the screen and off the counters' labels.
void LayoutCheckPoints(TProgramDriver& driver, const std::string& screen, TInfirmaryImpl& world, int& faults,
                       bool labels = true)
{
    constexpr int kMostPointFaults = 5;
    const auto scene = world.GetScene();
    if (!scene || !scene->GetRoot() || faults >= kMostPointFaults)
        return;
    const TLayoutBox display{"the screen", 0.0f, 0.0f, kLayoutScreenWidth, kLayoutScreenHeight};
    const std::vector<TLayoutBox> counterLabels = labels ? LayoutCounterLabels(world) : std::vector<TLayoutBox>{};
    for (const char* container : {"PointEffects", "LargePointEffects"}) {
        for (const TLayoutText& text : LayoutTexts(scene->GetRoot()->FindChild(container))) {
            if (faults >= kMostPointFaults)
                return;
            if (!LayoutInside(text.mInk, display)) {
                ++faults;
                LayoutFault(driver, screen, "floating points " + LayoutText(text.mInk) + " leave the screen");
            }
            for (const TLayoutBox& label : counterLabels)
                if (LayoutOverlap(text.mInk, label) && faults < kMostPointFaults) {
                    ++faults;
                    LayoutFault(driver, screen,
                                "floating points " + LayoutText(text.mInk) + " cover " + LayoutText(label));
                }
        }
    }
}

// Floating points where they could leave the screen or cover a label: three
// bags of laundry emptied at the machine (above its counter), or effects of
// three lines at the screen's corners (which may cover anything there).
void LayoutSpawnProbes(TInfirmaryImpl& world, bool laundry)
{
    if (laundry) {
        if (!world.mNurse)
            return;
        world.FlushActionQueue();
        for (int bag = 0; bag < 3; ++bag)
            world.mNurse->PickUpItem(kLayoutLaundryBag);
        world.OnUseLaundry();
        return;
    }
    for (const auto& [x, y] : {std::pair{4.0f, 64.0f}, std::pair{1020.0f, 64.0f}, std::pair{4.0f, 764.0f},
                               std::pair{1020.0f, 764.0f}})
        if (const auto effect = world.SpawnPointEffect(x, y)) {
            effect->AddPointsAndReason(150, 1, TInfirmaryPointEffect::Orange());
            effect->AddPointsLine(100, 2, TInfirmaryPointEffect::Orange());
        }
}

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

void LayoutAddDialogs(TProgramDriver& driver, const std::string& screenshots, const TLayoutSteps& steps)
{
    driver.AddStep({"the main menu, to measure it",
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN") && d.FramesInStep() >= 30; },
                    [screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_MAIN", *d.TopMenu(), screenshots, steps);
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

void LayoutAddProbe(TProgramDriver& driver, const std::string& screen, bool laundry)
{
    auto probed = std::make_shared<bool>(false);
    auto faults = std::make_shared<int>(0);
    driver.AddStep({std::string(laundry ? "laundry points" : "points at the corners") + " on " + screen + " watched",
                    [screen, laundry, probed, faults](TProgramDriver& d) {
                        TInfirmaryImpl* world = LayoutWorld(d);
                        if (!world)
                            return false;
                        if (!*probed) {
                            *probed = true;
                            LayoutSpawnProbes(*world, laundry);
                        }
                        LayoutCheckPoints(d, screen, *world, *faults, laundry);
                        return d.FramesInStep() >= kLayoutProbeFrames;
                    },
                    nullptr, kLayoutProbeFrames + TProgramDriver::kStepFrameLimit, false});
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
                        LayoutCheckParamedicSpots(d, screen, *LayoutWorld(d));
                    }});
    auto walk = std::make_shared<TLayoutMarkerWalk>(screen);
    driver.AddStep({"each counter of " + screen + " clicked", [walk](TProgramDriver& d) { return walk->Step(d); },
                    nullptr, TProgramDriver::kStepFrameLimit * 4, false});
    if (stage == kLayoutPlayedStage[ward]) {
        LayoutAddProbe(driver, screen, true);
        LayoutAddProbe(driver, screen, false);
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
    driver.AddStep({"the pause button of " + screen, [](TProgramDriver& d) { return LayoutWorld(d) != nullptr; },
                    [](TProgramDriver& d) { d.ClickButton("PauseButton"); }});
    driver.AddStep({"the pause menu over " + screen,
                    [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME") && d.FramesInStep() >= 30; },
                    [screen, screenshots, steps](TProgramDriver& d) {
                        LayoutCheckScreen(d, "ID_IN_GAME over " + screen, *d.TopMenu(), screenshots, steps);
                        d.ClickButton("MainMenuButton");
                    }});
}

// The summary of a shift that ends at once, over the first ward's first stage.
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
    const bool ward = part.size() == 1 && part[0] >= '0' && part[0] < '0' + kLayoutWards;
    if (!menus && !ward)
        return false;
    steps.mStartToGreeting(driver);
    if (menus) {
        LayoutAddDialogs(driver, screenshots, steps);
        LayoutAddSummary(driver, screenshots, steps);
        return true;
    }
    for (int stage = 0; stage < kLayoutStagesPerWard; ++stage)
        LayoutAddStage(driver, part[0] - '0', stage, screenshots, steps);
    driver.AddStep({"the main menu, to close the window", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.CloseWindow(); }});
    return true;
}
