// The buttons of one menu, described by its scene instead of in code. Every
// "struct" variable of the scene whose name ends with "Button" becomes a
// TButton with a widget (TButtonEx) for hit tests and input, and a clip
// subtree that places it, draws it with its caption and plays its state
// animations; variables whose names end with "Layout" place groups of buttons
// in rows or columns (re-applied on every update, so hidden buttons close up).
//
// The widgets' press, release, enter, leave and drag reports become nine
// signals, each handed the button: click, check changed, slide begin, slide
// change, slide end, enter, leave, next and dialog. One left click on a plain
// button raises click, then dialog (when "dialog" is set), then next (when
// "next" is set); a check box toggles and raises check changed instead of
// click; a dragged slider raises slide begin once, slide change per drag and
// slide end at the release, the next press or when the pointer leaves.
//
// State animations: when a button's host clip sits under a "PIVOT_" clip of
// a timeline, the states "Normal", "Focus" and "Press" play from the named
// frame of the state's name to the frame "End" + name, with optional
// transitions "Kill" + old state and "Init" + new state.
//
// Bad descriptions (a duplicate name, an excluding "restrict", a host clip
// that already holds a button, absurd sizes) make no button and log why.
#pragma once

#include "Widgets/ButtonLayout.h"
#include "Widgets/TButton.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class ButtonListenerWrapper;
class Graphics;
class Scene;
class Variable;
class VelaAppBase;
class Widget;
class WidgetContainer;

class TButtonController {
public:
    using ButtonPtr = std::shared_ptr<TButton>;
    using ButtonList = std::vector<ButtonPtr>;
    using Callback = std::function<void(const ButtonPtr&)>;
    using Completion = std::function<void()>;

    // The nine signals, in the order of their callbacks.
    enum Signal {
        kClick,
        kCheckChanged,
        kSlideBegin,
        kSlideChange,
        kSlideEnd,
        kEnter,
        kLeave,
        kNext,
        kDialog,
        kSignalCount
    };

    TButtonController();
    virtual ~TButtonController();
    TButtonController(const TButtonController&) = delete;
    TButtonController& operator=(const TButtonController&) = delete;

    // Owner: the menu widget; "background" buttons stay just in front of it.
    bool Init(Widget* owner);

    // Removes every button, adopts the scene (an empty one for none) and
    // builds its buttons and layouts.
    virtual void SetScene(const std::shared_ptr<Scene>& scene);
    // Loads the file (logged on failure) and adopts the scene either way.
    virtual void LoadScene(const std::string& fileName);
    virtual std::shared_ptr<Scene> GetScene() const { return mScene; }
    // Adds every widget to the container (the widget manager) and records it.
    virtual void AttachTo(WidgetContainer* container);
    virtual void DetachFrom(WidgetContainer* container);
    // The menu is shown or hidden: while it is hidden its widgets are too, so
    // that a covered screen's buttons take no pointer; shown, each widget
    // takes the visibility of its clip chain (also at each refresh).
    virtual void SetButtonsVisible(bool visible);
    virtual void RefreshVisibility();
    virtual void Update(float dt);
    virtual void Draw(Graphics& graphics);
    // The two ints are accepted for callers that pass a position; they have no effect.
    virtual ButtonPtr CreateButton(const std::string& name, int, int, const Variable& element);
    virtual ButtonPtr CreateButtonFromElement(const Variable& element);
    virtual ButtonPtr CreateNamedButton(const std::string& name, int x, int y);
    virtual ButtonPtr CreateNamedButtonAtDefault(const std::string& name);
    virtual void RemoveButton(const ButtonPtr& button);
    virtual void RemoveButtonByName(const std::string& name);
    // 0 when no button has the name.
    virtual int GetButtonIdByName(const std::string& name) const;
    virtual ButtonPtr FindButton(int id) const;
    virtual ButtonPtr GetButton(const std::string& name) const;
    virtual ButtonPtr FindButtonByName(const std::string& name) const;
    virtual const ButtonList& GetButtons() const { return mButtons; }
    virtual void CreateSceneButtons();

    // Signal raisers: each calls its callback when one is set.
    virtual void OnClick(const ButtonPtr& button);
    virtual void OnCheckChanged(const ButtonPtr& button);
    virtual void OnSlideBegin(const ButtonPtr& button);
    virtual void OnSlideChange(const ButtonPtr& button);
    virtual void OnSlideEnd(const ButtonPtr& button);
    virtual void OnEnter(const ButtonPtr& button);
    virtual void OnLeave(const ButtonPtr& button);
    virtual void OnNext(const ButtonPtr& button);
    virtual void OnDialog(const ButtonPtr& button);

    // Reports of the button widgets (through the listener wrapper).
    virtual void OnButtonPress(int id, int mouseButton);
    virtual void OnButtonDepress(int id, int mouseButton);
    virtual void OnButtonEnter(int id);
    virtual void OnButtonLeave(int id);
    virtual void OnButtonDrag(int id, int x, int y);

    virtual void PlayButtonState(const ButtonPtr& button, const std::string& state, Completion completion);
    // Plays "Kill" + old state, "Init" + state, then state, each after the one before.
    virtual void ChangeButtonState(const ButtonPtr& button, const std::string& state);

    void SetCallback(Signal signal, Callback callback);
    void ReadLayouts();
    void ApplyLayouts();
    const std::vector<ButtonLayout>& GetLayouts() const { return mLayouts; }
    const ButtonPtr& GetDragButton() const { return mDragButton; }
    WidgetContainer* GetContainer() const { return mContainer; }

private:
    void Raise(Signal signal, const ButtonPtr& button);
    // Adds the widget to the recorded container with the button's visibility.
    void AddWidget(const TButton& button);
    void UpdateWidgetVisibility();
    void EndSlide();
    void PlaySound(const std::string& soundId) const;
    // Sets the widget manager's button-held flag (touch slides reach widgets only while it is set).
    void SetButtonHeld(bool held);
    // The pointer in game units, in the space of the "Button" clip's parent.
    VelaVector2 PointerInParentSpace(const Clip& clip) const;
    bool ReadLayout(const Variable& variable, ButtonLayout& layout) const;

    std::shared_ptr<Scene> mScene;
    ButtonList mButtons;
    std::vector<ButtonLayout> mLayouts;
    ButtonPtr mDragButton;
    int mNextId = 1;
    // This controller set the widget manager's button-held flag.
    bool mHolding = false;
    // The owner menu is shown (SetButtonsVisible).
    bool mShown = true;
    Widget* mOwner = nullptr;
    WidgetContainer* mContainer = nullptr;
    std::unique_ptr<ButtonListenerWrapper> mListener;
    std::array<Callback, kSignalCount> mCallbacks;
    // State animation chains hold it weakly and stop once the controller is gone.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// A controller initialised with its owner menu and an empty scene.
std::shared_ptr<TButtonController> CreateButtonController(Widget* owner);

} // namespace Vela
