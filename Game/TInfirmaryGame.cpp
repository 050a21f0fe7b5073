/*
 * Runs the ward's game screen. Init names the resource group after the current level's key. OnInit
 * loads that level file into the scene with the stage's layer mask, then builds the world; every
 * failure goes through FailLevel. Update, mouse, key and button events go to the world only while
 * it exists. Draw adds the time and goal bars over the engine's drawing, except in endless mode.
 * The world is ended when the screen leaves its manager and in the destructor, which also unloads
 * the level's resource group.
 */
#include "Game/TInfirmaryGame.h"

#include "Engine/TApplication.h"
#include "Engine/TMenuInfo.h"
#include "Engine/TMenuManager.h"
#include "Base/Log.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/ResourceManagerService.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "App/System.h"
#include "Base/Text/TextEncoding.h"
#include "Widgets/TButtonController.h"
#include "Renderer/Graphics.h"
#include "Renderer/Image.h"
#include "Game/TInfirmaryImpl.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace {

// Endless mode uses this layer mask in place of the stage bit.
constexpr std::uint32_t kEndlessLayerMask = 0x400;
// The bars' horizontal positions; kBarY is their shared vertical position.
constexpr float kTimeBarX = 670.0f;
constexpr float kGoalBarX = 314.0f;
constexpr float kBarY = 745.0f;

// The shortest decimal text that reads back as the same float (5000 gives "5000").
std::wstring ShortestDecimal(float value)
{
    // to_chars with no format gives the shortest text that reads back as the same float, and 32
    // characters is enough for any float. No terminating zero is written, so the length comes from
    // result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return Vela::Utf8ToWide(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

// The left part of the bar image, as much as the fraction says, at the bar's place.
void DrawBarImage(Vela::Graphics& g, const std::shared_ptr<Vela::Scene>& scene, const std::string& path,
                  float fraction, float x)
{
    const auto renderable = scene ? scene->GetImage(path) : nullptr;
    const auto image = renderable ? renderable->GetImage() : nullptr;
    if (!image)
        return;
    // With width 200 and fraction 0.25, the left 50 pixels are drawn. A fraction above 1 draws the
    // full width; a negative fraction draws nothing.
    const float width = image->GetWidth();
    const float visible = std::clamp(width * fraction, 0.0f, width);
    g.SetColor(Vela::Color(255, 255, 255, 255));
    Vela::Matrix3 placement;
    placement.SetTranslation(x, kBarY);
    g.DrawImageTransformedRect(image.get(), placement, Vela::Rect(0.0f, 0.0f, visible, image->GetHeight()),
                               visible * 0.5f, 0.0f);
}

// The texts of a box once more, over the bar that covers them.
void DrawBoxTexts(Vela::Graphics& g, const Vela::Clip::ClipPtr& box, std::initializer_list<const char*> names)
{
    // Texts are redrawn only for a box that is visible itself.
    if (!box || !box->IsVisible())
        return;
    for (const char* name : names) {
        const auto text = box->FindChild(name);
        if (!text || !text->GetContent())
            continue;
        Vela::Matrix3 placement;
        placement.SetTranslation(text->GetWorldPosition());
        text->GetContent()->Draw(g, placement);
    }
}

Vela::Clip::ClipPtr ChildOf(const Vela::Clip::ClipPtr& root, const std::string& path)
{
    return root ? root->FindChild(path) : nullptr;
}

} // namespace

std::shared_ptr<TMenuBase> TInfirmaryGame::Create(const std::shared_ptr<TApplication>& application,
                                                  const std::string& layout)
{
    auto screen = std::make_shared<TInfirmaryGame>();
    // The recreate function captures layout by value, so a recreated screen uses the same layout.
    screen->Init(screen, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return TInfirmaryGame::Create(app, layout);
    });
    return screen;
}

TInfirmaryGame::~TInfirmaryGame()
{
    // The world is ended before the level's resource group is unloaded.
    ReleaseWorld();
    const auto service = std::dynamic_pointer_cast<Vela::ResourceManagerService>(Vela::System::GetResourceManager());
    // Unloads only when Init set a group name.
    if (service && service->GetManager() && !mResourceGroupName.empty())
        service->GetManager()->UnloadGroup(mResourceGroupName);
}

void TInfirmaryGame::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                          const std::string&, RecreateFunction recreate)
{
    // The scene is the level file, loaded when the screen is first attached.
    TGameBase::Init(self, application, std::string(), std::move(recreate));
    // Without an application, the key for level 0 is used.
    mResourceGroupName = FormatLevelKey(application ? application->GetCurrentLevel() : 0);
}

// Stage 2 gives bit 2 (mask 4). Stage -5 becomes -1, and -1 & 31 is 31. Stage 33 gives 33 & 31 =
// 1, so mask 2.
std::uint32_t TInfirmaryGame::LayerMaskFor(int stage, bool endless)
{
    if (endless)
        return kEndlessLayerMask;
    // Stage -1 (or below) selects bit 31 only.
    const int bit = std::max(stage, -1) & 31;
    return 1u << bit;
}

std::string TInfirmaryGame::LevelFilePath(const std::string& levelKey)
{
    // A key "L" gives "properties\\level\\L.xml".
    return "properties\\level\\" + levelKey + ".xml";
}

void TInfirmaryGame::OnInit()
{
    TGameBase::OnInit();
    const auto application = GetApplication();
    const int stage = application ? application->GetCurrentStage() : 0;
    mScene->SetLayerMask(LayerMaskFor(stage, application && application->IsEndlessMode()));
    const std::string path = LevelFilePath(mResourceGroupName);
    // On failure the world is never built, so the update and input forwarding do nothing.
    if (!mScene->Load(path)) {
        FailLevel("the level file \"" + path + "\" could not be read: " + mScene->GetLastError());
        return;
    }
    if (mButtonController)
        mButtonController->SetScene(mScene);
    mWorld = TInfirmaryImpl::Create(GetSelf());
    // A null world also fails the level.
    if (!mWorld)
        FailLevel("the ward could not be built from \"" + path + "\" (the reason is logged above)");
}

void TInfirmaryGame::FailLevel(const std::string& reason)
{
    mFailed = true;
    LOG_ERROR("Level %s cannot be played: %s", mResourceGroupName.c_str(), reason.c_str());
    const auto application = GetApplication();
    if (application)
        application->ShowMessage("This shift could not be loaded (" + mResourceGroupName +
                                 "). Part of the game data is missing or damaged; please reinstall the game.");
    // Prefers the screen's own menu manager and falls back to the application's. With neither, the
    // menu does not change.
    const auto menus = GetMenuManager() ? GetMenuManager() : (application ? application->GetMenuManager() : nullptr);
    if (menus)
        menus->ChangeMenu(kMenuIdMain);
}

void TInfirmaryGame::AddedToManager(Vela::WidgetManager* manager) { TGameBase::AddedToManager(manager); }

// The world is released as soon as the screen leaves its manager, even if the screen object lives
// on.
void TInfirmaryGame::RemovedFromManager(Vela::WidgetManager* manager)
{
    TGameBase::RemovedFromManager(manager);
    ReleaseWorld();
}

void TInfirmaryGame::ReleaseWorld()
{
    // A second call does nothing, since mWorld was reset by the first.
    if (!mWorld)
        return;
    // The shift's actors and posted calls may hold the world (a patient's
    // pending step, a delivery); ending the level lets go of all of them, so
    // the world goes with the screen's pointer even when the program is
    // closed in the middle of a shift.
    mWorld->EndLevel();
    mWorld.reset();
}

// The engine updates first, then the world.
void TInfirmaryGame::UpdateF(float dt)
{
    TGameBase::UpdateF(dt);
    if (mWorld)
        mWorld->Update(dt);
}

void TInfirmaryGame::Draw(Vela::Graphics& g)
{
    TGameBase::Draw(g);
    const auto application = GetApplication();
    if (application && application->IsEndlessMode())
        return;
    DrawTimeBar(g);
    DrawGoalBar(g);
}

void TInfirmaryGame::MouseMove(int x, int y)
{
    // The world sees the move before the widget's own handling; a drag is handled as a move.
    if (mWorld)
        mWorld->OnMouseMove(x, y);
    Widget::MouseMove(x, y);
}

void TInfirmaryGame::MouseDrag(int x, int y) { MouseMove(x, y); }

void TInfirmaryGame::MouseDownBtn(int x, int y, int button, int clicks)
{
    if (mWorld)
        mWorld->OnMouseDown(x, y, button);
    Widget::MouseDownBtn(x, y, button, clicks);
}

void TInfirmaryGame::MouseUpBtn(int x, int y, int button, int clicks)
{
    if (mWorld)
        mWorld->OnMouseUp(x, y, button);
    Widget::MouseUpBtn(x, y, button, clicks);
}

void TInfirmaryGame::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    groups.push_back(mResourceGroupName);
    atlasGroups.push_back(mResourceGroupName);
}

void TInfirmaryGame::OnButtonClick(const ButtonPtr& button)
{
    if (mWorld)
        mWorld->OnButtonPressed(button);
}

void TInfirmaryGame::OnKeyDown(int key)
{
    TGameBase::OnKeyDown(key);
    if (mWorld)
        mWorld->OnKey(key);
}

void TInfirmaryGame::OnKeyUp(int key)
{
    // Key releases go only to the world's screen hook; the base class is not called.
    if (mWorld)
        mWorld->OnScreenHook(key);
}

std::shared_ptr<TInfirmaryGame> TInfirmaryGame::GetSelf()
{
    return std::static_pointer_cast<TInfirmaryGame>(GetSelfPointer());
}

// With a limit of 120 and 90 s left, the bar is 1 - 0.75 = 0.25 full. A limit of 0 or less gives a
// full bar.
float TInfirmaryGame::TimeBarFraction(float timeLeft, float limit)
{
    if (limit <= 0.0f)
        return 1.0f;
    return std::clamp(1.0f - timeLeft / limit, 0.0f, 1.0f);
}

// Hides both boxes, then shows one: the goal box while points are at or below the goal, the expert
// box above it. With goal 100 and expert 300, 50 points fill half the goal bar, 200 points fill
// the expert bar to (200 - 100) / 200 = 0.5, and 350 points fill it.
TInfirmaryGame::TGoalBarView TInfirmaryGame::ShowGoalBoxes(const std::shared_ptr<Vela::Clip>& root, float points,
                                                           float goal, float expert)
{
    const auto goalBox = ChildOf(root, "HUD.GoalTextContainer");
    const auto expertBox = ChildOf(root, "HUD.ExpertTextContainer");
    if (goalBox)
        goalBox->Show(false);
    if (expertBox)
        expertBox->Show(false);
    TGoalBarView view;
    if (points <= goal) {
        // A goal of 0 gives a fraction of 0 instead of dividing by zero.
        view.mFraction = goal != 0.0f ? points / goal : 0.0f;
        if (const auto text = ChildOf(goalBox, "GoalPointsText"))
            Vela::SetClipTextWithShadowsW(text, ShortestDecimal(goal));
        if (goalBox)
            goalBox->Show(true);
        return view;
    }
    view.mExpert = true;
    if (expert != 0.0f)
        view.mFraction = points > expert ? 1.0f : (points - goal) / (expert - goal);
    if (const auto text = ChildOf(expertBox, "ExpertPointsText"))
        Vela::SetClipTextWithShadowsW(text, ShortestDecimal(expert));
    if (expertBox)
        expertBox->Show(true);
    return view;
}

void TInfirmaryGame::DrawTimeBar(Vela::Graphics& g)
{
    if (!mWorld || !mScene)
        return;
    // The bar and its label are the HUD's: while the HUD is hidden (the
    // upgrade break hides it) they are not drawn alone over the ward.
    if (const auto hud = ChildOf(mScene->GetRoot(), "HUD"); hud && !hud->IsVisibleWithAncestors())
        return;
    const auto application = GetApplication();
    const float timeLeft = application && application->IsEndlessMode() ? 0.0f : mWorld->GetTimeLeft();
    DrawBarImage(g, mScene, "_root.HUD.TimeProgressBar", TimeBarFraction(timeLeft, mWorld->GetTimeLimit()),
                 kTimeBarX);
    DrawBoxTexts(g, ChildOf(mScene->GetRoot(), "HUD.TimeTextContainer"), {"TimeBarText"});
}

void TInfirmaryGame::DrawGoalBar(Vela::Graphics& g)
{
    if (!mWorld || !mScene)
        return;
    const auto& root = mScene->GetRoot();
    // The boxes are updated even while paused or in the upgrade shop; only the bar and the redrawn
    // texts are skipped there.
    const TGoalBarView view = ShowGoalBoxes(root, mWorld->GetTotalPointsF(), mWorld->GetGoal(),
                                            mWorld->GetExpertGoal());
    const int state = mWorld->GetState();
    if (state == EInfirmaryState::kPaused || state == EInfirmaryState::kUpgradeShop)
        return;
    DrawBarImage(g, mScene, view.mExpert ? "_root.HUD.ExpertPointsProgressBar" : "_root.HUD.GoalPointsProgressBar",
                 view.mFraction, kGoalBarX);
    // The texts are drawn after the bar so they sit on top of it; only the visible box draws,
    // since hidden boxes are skipped.
    DrawBoxTexts(g, ChildOf(root, "HUD.ExpertTextContainer"), {"ExpertPointsText", "ExpertText"});
    DrawBoxTexts(g, ChildOf(root, "HUD.GoalTextContainer"), {"GoalPointsText", "GoalText"});
}
