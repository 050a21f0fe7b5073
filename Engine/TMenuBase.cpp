/*
 * Implements the common menu screen. Each menu owns a scene loaded from its layout, and a button
 * controller whose signals call this menu's handlers. Create passes Init a function that rebuilds
 * the menu from the same layout. Init stores the application, scene and controller, and OnInit
 * loads the layout into the scene. AddedToManager and RemovedFromManager attach the controller to
 * the widget manager, and update and draw calls go on to the controller and scene. The button
 * helpers call the controller and answer empty without one; DrawDebugText draws debug lines and
 * outlined text.
 */
#include "Engine/TMenuBase.h"

#include "Base/Log.h"
#include "Base/Text/TextEncoding.h"
#include "Renderer/Font.h"
#include "Renderer/Graphics.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Widgets/TButtonController.h"
#include "Widgets/WidgetManager.h"

#include <algorithm>

using Vela::Graphics;
using Vela::Scene;
using Vela::TButtonController;
using Vela::WidgetManager;

namespace {

// Offset of the eight black copies that outline a debug text.
constexpr float kDebugOutline = 1.68f;
// Left-justified, for Graphics::DrawString.
constexpr int kJustifyLeft = -1;

// Splits on '\n' only and keeps empty pieces: "a\n\nb" gives "a", "", "b", a trailing newline adds
// an empty last line, and an empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

std::shared_ptr<TMenuBase> TMenuBase::Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout)
{
    // The recreate function captures the layout by value and builds a new menu for whatever
    // application it is given.
    RecreateFunction recreate = [layout](const std::shared_ptr<TApplication>& app) { return Create(app, layout); };
    auto menu = std::make_shared<TMenuBase>();
    menu->Init(menu, application, layout, std::move(recreate));
    return menu;
}

TMenuBase::~TMenuBase()
{
    // The controller goes first: its button widgets refer to this menu.
    mButtonController.reset();
    mScene.reset();
}

void TMenuBase::Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                     const std::string& layout, RecreateFunction recreate)
{
    // On refusal nothing else is stored, not even the layout, so OnInit later sees an empty layout
    // and marks the menu loaded without loading anything.
    if (!SetSelfPointer(self)) {
        LOG_ERROR("menu '%s' refused its own pointer; it stays uninitialised", layout.c_str());
        return;
    }
    mApplication = application;
    mRecreate = std::move(recreate);
    mScene = Scene::Create();
    mButtonController = Vela::CreateButtonController(this);
    if (mButtonController)
        BindButtonSignals();
    else
        LOG_ERROR("Menu '%s' has no button controller", layout.c_str());
    mLayout = layout;
}

void TMenuBase::BindButtonSignals()
{
    // The controller belongs to this menu and goes before it, so the bound
    // functions may hold the plain pointer.
    using Hook = void (TMenuBase::*)(const ButtonPtr&);
    // Each signal is paired with the member that handles it. kNext and kDialog are bound
    // separately below, because they read the button's target name and skip a null button.
    static const std::pair<TButtonController::Signal, Hook> kHooks[] = {
        {TButtonController::kClick, &TMenuBase::OnButtonClick},
        {TButtonController::kCheckChanged, &TMenuBase::OnButtonSelect},
        {TButtonController::kSlideBegin, &TMenuBase::OnSliderBegin},
        {TButtonController::kSlideChange, &TMenuBase::OnSliderChange},
        {TButtonController::kSlideEnd, &TMenuBase::OnSliderRelease},
        {TButtonController::kEnter, &TMenuBase::OnButtonEnter},
        {TButtonController::kLeave, &TMenuBase::OnButtonLeave},
    };
    for (const auto& [signal, hook] : kHooks)
        mButtonController->SetCallback(signal, [this, hook = hook](const ButtonPtr& button) { (this->*hook)(button); });
    mButtonController->SetCallback(TButtonController::kNext, [this](const ButtonPtr& button) {
        if (button)
            ChangeMenuByName(button->mNext);
    });
    mButtonController->SetCallback(TButtonController::kDialog, [this](const ButtonPtr& button) {
        if (button)
            ShowDialogByName(button->mDialog);
    });
}

void TMenuBase::OnInit()
{
    // Cleared first, so a load that fails leaves the menu marked as not loaded, even if an earlier
    // load succeeded.
    mLayoutLoaded = false;
    if (mLayout.empty()) {
        mLayoutLoaded = true;
        return;
    }
    if (!mScene)
        mScene = Scene::Create();
    if (!mScene->Load(mLayout)) {
        LOG_ERROR("Menu layout '%s' could not be loaded (%s)", mLayout.c_str(), mScene->GetLastError().c_str());
        // On a failed load the manager is asked to close this menu, and the controller is never
        // given the scene.
        if (const auto manager = GetMenuManager())
            manager->CloseMenuWithoutLayout(this);
        return;
    }
    mLayoutLoaded = true;
    if (mButtonController)
        mButtonController->SetScene(mScene);
}

void TMenuBase::AddedToManager(WidgetManager* manager)
{
    if (!manager)
        return;
    // WasAddedToManager is read before the base call, so the attach callback runs only on the
    // first attachment, not on later ones.
    const bool firstAttachment = !WasAddedToManager();
    Widget::AddedToManager(manager);
    if (firstAttachment && mAttachCallback)
        mAttachCallback();
    if (mButtonController)
        mButtonController->AttachTo(manager);
}

void TMenuBase::RemovedFromManager(WidgetManager* manager)
{
    if (!manager)
        return;
    Widget::RemovedFromManager(manager);
    if (mButtonController)
        mButtonController->DetachFrom(manager);
}

void TMenuBase::Update()
{
    if (mButtonController)
        mButtonController->RefreshVisibility();
    Widget::Update();
}

void TMenuBase::UpdateF(float dt)
{
    if (mButtonController)
        mButtonController->Update(dt);
    Widget::UpdateF(dt);
    if (mScene)
        mScene->Update(dt);
    MarkDirty();
}

void TMenuBase::Draw(Graphics& g)
{
    Widget::Draw(g);
    // The base widget always draws; the scene draws only while the menu is visible and the scene
    // has a root clip.
    if (!mVisible || !mScene || !mScene->GetRoot())
        return;
    mScene->Draw(g);
}

void TMenuBase::SetVisible(bool visible)
{
    // Routed through Show and Hide, so the controller's buttons follow the menu's visibility.
    if (visible)
        Show();
    else
        Hide();
}

void TMenuBase::Show()
{
    Widget::SetVisible(true);
    if (mButtonController)
        mButtonController->SetButtonsVisible(true);
}

void TMenuBase::Hide()
{
    Widget::SetVisible(false);
    if (mButtonController)
        mButtonController->SetButtonsVisible(false);
}

void TMenuBase::KeyDown(int key)
{
    // Menus take no part in the widget's Tab navigation.
    OnKeyDown(key);
}

void TMenuBase::KeyUp(int key)
{
    OnKeyUp(key);
}

void TMenuBase::CollectResourceGroups(NameList&, NameList&) {}

TMenuBase::ButtonPtr TMenuBase::CreateButton(const std::string& name, int x, int y, const Vela::Variable& element)
{
    return mButtonController ? mButtonController->CreateButton(name, x, y, element) : nullptr;
}

TMenuBase::ButtonPtr TMenuBase::CreateButtonFromElement(const Vela::Variable& element)
{
    return mButtonController ? mButtonController->CreateButtonFromElement(element) : nullptr;
}

TMenuBase::ButtonPtr TMenuBase::CreateNamedButton(const std::string& name, int x, int y)
{
    return mButtonController ? mButtonController->CreateNamedButton(name, x, y) : nullptr;
}

TMenuBase::ButtonPtr TMenuBase::CreateNamedButtonAtDefault(const std::string& name)
{
    return mButtonController ? mButtonController->CreateNamedButtonAtDefault(name) : nullptr;
}

void TMenuBase::RemoveButton(const ButtonPtr& button)
{
    if (mButtonController)
        mButtonController->RemoveButton(button);
}

void TMenuBase::RemoveButtonByName(const std::string& name)
{
    if (mButtonController)
        mButtonController->RemoveButtonByName(name);
}

int TMenuBase::GetButtonIdByName(const std::string& name) const
{
    // 0 is the answer when there is no controller.
    return mButtonController ? mButtonController->GetButtonIdByName(name) : 0;
}

TMenuBase::ButtonPtr TMenuBase::FindButton(int id) const
{
    return mButtonController ? mButtonController->FindButton(id) : nullptr;
}

TMenuBase::ButtonPtr TMenuBase::FindButton(const std::string& name) const
{
    return FindButtonByName(name);
}

TMenuBase::ButtonPtr TMenuBase::GetButton(const std::string& name) const
{
    return mButtonController ? mButtonController->GetButton(name) : nullptr;
}

TMenuBase::ButtonPtr TMenuBase::FindButtonByName(const std::string& name) const
{
    return mButtonController ? mButtonController->FindButtonByName(name) : nullptr;
}

const TMenuBase::ButtonList& TMenuBase::GetButtons() const
{
    // A function-local empty list lets a reference be returned even when there is no controller.
    static const ButtonList kNone;
    return mButtonController ? mButtonController->GetButtons() : kNone;
}

void TMenuBase::ChangeMenuByName(const std::string& name)
{
    AskMenuManager(&TMenuManager::ChangeMenuByName, name);
}

void TMenuBase::ShowDialogByName(const std::string& name)
{
    AskMenuManager(&TMenuManager::ShowDialogByName, name);
}

// Calls the given member of the menu manager with an empty callback, so both named requests share
// the missing-manager warning.
void TMenuBase::AskMenuManager(NamedRequest request, const std::string& name)
{
    auto manager = GetMenuManager();
    if (!manager) {
        LOG_WARNING("Menu '%s' has no menu manager; the request for '%s' is dropped", mLayout.c_str(), name.c_str());
        return;
    }
    ((*manager).*request)(name, TMenuManager::MenuCallback());
}

void TMenuBase::DrawDebugText(Graphics& g)
{
    // Lines are drawn first, so they still appear when the default font is missing and the texts
    // are skipped.
    for (const TDebugLine& line : mDebugLines) {
        g.SetColor(line.mColor);
        g.DrawLineRaw(line.mX1, line.mY1, line.mX2, line.mY2, line.mColor.ToARGB());
    }
    Vela::Font* font = Vela::SceneGetFont("FONT_DEFAULT");
    if (!font)
        return;
    g.SetFont(font);
    const float lineHeight = font->GetHeight();
    for (const TDebugText& text : mDebugTexts) {
        std::vector<std::wstring> lines;
        float widest = 0.0f;
        for (const std::string& line : SplitLines(text.mText)) {
            lines.push_back(Vela::Utf8ToWide(line));
            widest = std::max(widest, font->StringWidth(lines.back()));
        }
        const float total = static_cast<float>(lines.size()) * lineHeight;
        // By default the block is centred on mY; kAlignTop puts its top at mY and kAlignBottom
        // puts its bottom there. For example, three lines of height 20 centred at 100 start at 70,
        // before the ascent is added.
        float y = text.mY - total / 2.0f;
        if (text.mFlags & kAlignTop)
            y = text.mY;
        else if (text.mFlags & kAlignBottom)
            y = text.mY - total;
        y += font->GetAscent();
        for (const std::wstring& line : lines) {
            const float width = font->StringWidth(line);
            // Each line is centred on mX by default, and kAlignLeft starts it at mX. kAlignRight
            // starts every line at mX minus the widest width, so widths 40 and 60 at mX 200 both
            // start at 140.
            float x = text.mX - width / 2.0f;
            if (text.mFlags & kAlignLeft)
                x = text.mX;
            else if (text.mFlags & kAlignRight)
                x = text.mX - widest;
            g.SetColor(Vela::Color(0, 0, 0, 255));
            // The 3-by-3 offsets skip only the centre, so the black copies surround the text
            // before the coloured copy is drawn over them.
            for (int i = -1; i <= 1; ++i) {
                for (int j = -1; j <= 1; ++j) {
                    if (i != 0 || j != 0)
                        g.DrawString(line, x + i * kDebugOutline, y + j * kDebugOutline, kJustifyLeft, nullptr);
                }
            }
            g.SetColor(text.mColor);
            g.DrawString(line, x, y, kJustifyLeft, nullptr);
            // Each following line moves down by the font height, matching the total used for the
            // vertical placement.
            y += lineHeight;
        }
    }
}
