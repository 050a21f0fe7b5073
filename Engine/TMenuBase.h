// The base of every screen and dialog: a widget that owns the scene loaded
// from its layout file and the button controller that builds the buttons
// described in that scene, and turns the controller's button signals into
// overridable hooks. The "next" and "dialog" signals it handles itself by
// switching menus through the menu manager.
//
// Life cycle: Create (construct, then Init with its own shared pointer) ->
// first attachment to the widget manager (layout loaded, buttons built,
// attach callback run once) -> attached and detached any number of times (the
// buttons follow the menu into and out of the manager) -> destroyed with its
// last owner, normally the menu manager's stack. A layout that cannot be
// loaded leaves an empty menu without buttons; the failure is logged.
#pragma once

#include "Engine/TMenuManager.h"
#include "Renderer/Color.h"
#include "Widgets/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vela {
class Graphics;
class Scene;
class TButton;
class TButtonController;
class Variable;
} // namespace Vela

class TMenuBase : public Vela::Widget {
public:
    using ButtonPtr = std::shared_ptr<Vela::TButton>;
    using ButtonList = std::vector<ButtonPtr>;
    // Re-creates a menu of the same class from the same layout.
    using RecreateFunction = std::function<std::shared_ptr<TMenuBase>(const std::shared_ptr<TApplication>&)>;
    using AttachCallback = std::function<void()>;

    // Alignment flags of the debug texts.
    static constexpr int kAlignLeft = 1;
    static constexpr int kAlignRight = 2;
    static constexpr int kAlignTop = 4;
    static constexpr int kAlignBottom = 8;

    struct TDebugLine {
        float mX1 = 0.0f;
        float mY1 = 0.0f;
        float mX2 = 0.0f;
        float mY2 = 0.0f;
        Vela::Color mColor;
    };
    struct TDebugText {
        float mX = 0.0f;
        float mY = 0.0f;
        std::string mText; // lines separated by "\n"
        Vela::Color mColor;
        int mFlags = 0;
    };

    // The factory of the plain menu class.
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    TMenuBase() = default;
    ~TMenuBase() override;

    // Widget.
    void OnInit() override;
    void AddedToManager(Vela::WidgetManager* manager) override;
    void RemovedFromManager(Vela::WidgetManager* manager) override;
    void Update() override;
    void UpdateF(float dt) override;
    void Draw(Vela::Graphics& g) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return mVisible; }
    void KeyDown(int key) override;
    void KeyUp(int key) override;
    bool AppliesZoomRects() override { return true; }
    void CollectResourceGroups(NameList& groups, NameList& atlasGroups) override;

    std::shared_ptr<TApplication> GetApplication() const { return mApplication.lock(); }
    const std::shared_ptr<Vela::Scene>& GetScene() const { return mScene; }
    virtual void Show();
    virtual void Hide();
    virtual void DrawDebugText(Vela::Graphics& g);
    // The button controller's operations on this menu's buttons; empty
    // results without a controller.
    virtual ButtonPtr CreateButton(const std::string& name, int x, int y, const Vela::Variable& element);
    virtual ButtonPtr CreateButtonFromElement(const Vela::Variable& element);
    virtual ButtonPtr CreateNamedButton(const std::string& name, int x, int y);
    virtual ButtonPtr CreateNamedButtonAtDefault(const std::string& name);
    virtual void RemoveButton(const ButtonPtr& button);
    virtual void RemoveButtonByName(const std::string& name);
    virtual int GetButtonIdByName(const std::string& name) const;
    virtual ButtonPtr FindButton(int id) const;
    // By name, as menus look their buttons up.
    ButtonPtr FindButton(const std::string& name) const;
    virtual ButtonPtr GetButton(const std::string& name) const;
    virtual ButtonPtr FindButtonByName(const std::string& name) const;
    virtual const ButtonList& GetButtons() const;
    const std::shared_ptr<Vela::TButtonController>& GetButtonController() const { return mButtonController; }

    // Must be called once, right after construction, before the menu enters
    // the widget tree. Overrides call the base first.
    virtual void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
                      const std::string& layout, RecreateFunction recreate);
    // Replaces the layout path; takes effect only before the first attachment.
    virtual void SetName(const std::string& layout) { mLayout = layout; }
    const std::string& GetName() const { return mLayout; }

    // Hooks; the base does nothing.
    virtual void OnButtonClick(const ButtonPtr&) {}
    virtual void OnButtonSelect(const ButtonPtr&) {}
    virtual void OnSliderBegin(const ButtonPtr&) {}
    virtual void OnSliderChange(const ButtonPtr&) {}
    virtual void OnSliderRelease(const ButtonPtr&) {}
    virtual void OnButtonEnter(const ButtonPtr&) {}
    virtual void OnButtonLeave(const ButtonPtr&) {}
    virtual void OnKeyDown(int) {}
    virtual void OnKeyUp(int) {}

    // Run once, at the first attachment, after the layout is loaded.
    void SetAttachCallback(AttachCallback callback) { mAttachCallback = std::move(callback); }
    // The manager whose stack holds the menu; it sets this when it opens the menu.
    void SetMenuManager(const std::weak_ptr<TMenuManager>& manager) { mMenuManager = manager; }
    std::shared_ptr<TMenuManager> GetMenuManager() const { return mMenuManager.lock(); }
    // What a button's "next" and "dialog" values ask for: a screen change or a
    // dialog by registry name (or "ID_BACK", "ID_NONE", "ID_NEXT", "ID_CLOSE").
    void ChangeMenuByName(const std::string& name);
    void ShowDialogByName(const std::string& name);
    // True once the layout file was read; also true for a menu without layout.
    bool IsLayoutLoaded() const { return mLayoutLoaded; }

    void AddDebugLine(const TDebugLine& line) { mDebugLines.push_back(line); }
    void AddDebugText(const TDebugText& text) { mDebugTexts.push_back(text); }

protected:
    std::weak_ptr<TApplication> mApplication;
    std::shared_ptr<Vela::Scene> mScene;
    std::shared_ptr<Vela::TButtonController> mButtonController;
    RecreateFunction mRecreate;
    std::vector<TDebugLine> mDebugLines;
    std::vector<TDebugText> mDebugTexts;
    std::string mLayout;
    AttachCallback mAttachCallback;

private:
    void BindButtonSignals();
    using NamedRequest = void (TMenuManager::*)(const std::string&, const TMenuManager::MenuCallback&);
    void AskMenuManager(NamedRequest request, const std::string& name);

    std::weak_ptr<TMenuManager> mMenuManager;
    bool mLayoutLoaded = false;
};
