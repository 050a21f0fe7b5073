/*
 * Builds buttons from scene variables and drives them. SetScene removes the old buttons, creates
 * one per variable whose name ends in "Button", then reads and applies the "Layout" variables.
 * CreateButton makes the widget, plus a "Button" clip with caption clips inside a host clip, and
 * gives the widget to the container once AttachTo supplied one. Widget events return through the
 * ButtonListenerWrapper as OnButtonPress, OnButtonDepress, OnButtonEnter, OnButtonLeave and
 * OnButtonDrag, which tint captions, play sounds, run state animations and raise the callbacks
 * stored by SetCallback. Update clears the held flag and reapplies visibility and layouts every
 * frame.
 */
#include "Widgets/TButtonController.h"

#include "Base/IApplication.h"
#include "Base/Log.h"
#include "Base/Text/ParameterList.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Scene/SceneServices.h"
#include "Scene/TimeAnimation.h"
#include "Scene/Variable.h"
#include "Base/Text/StringUtils.h"
#include "Base/ServiceRegistry.h"
#include "Base/Text/TextEncoding.h"
#include "Widgets/ButtonListenerWrapper.h"
#include "Widgets/IWidgetHost.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/TButtonWidgetControler.h"
#include "Widgets/WidgetManager.h"
#include "Renderer/Image.h"
#include "Renderer/Matrix3.h"

#include <cmath>
#include <limits>

namespace Vela {

namespace {

// Marks a number the scene did not give. AreInRange lets it through, and CreateButton then keeps
// the clip's own coordinate.
constexpr float kUnset = std::numeric_limits<float>::max();
// Widgets larger than this are a typing error in the scene file.
constexpr float kMaxButtonSide = 16384.0f;
// Side length of a button that has neither an image nor a caption that can be measured.
constexpr float kMeasureFallback = 64.0f;
const char* const kPlatformNames[] = {"pc", "desktop", "windows"};

struct OutlineCopy {
    const char* suffix;
    float dx;
    float dy;
};

// Each offset is scaled by the outline width: an outline of 2 puts "TextShadowLeftTop" at (-2, -2)
// from the anchor.
constexpr OutlineCopy kOutlineCopies[] = {
    {"ShadowLeft", -1, 0},     {"ShadowRight", 1, 0},       {"ShadowBottom", 0, 1},     {"ShadowTop", 0, -1},
    {"ShadowLeftTop", -1, -1}, {"ShadowLeftBottom", -1, 1}, {"ShadowRightTop", 1, -1}, {"ShadowRightBottom", 1, 1},
};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsPlatformName(const std::string& name)
{
    for (const char* platform : kPlatformNames) {
        if (name == platform)
            return true;
    }
    return false;
}

// The first piece of the list that excludes this platform decides.
bool IsRestrictedHere(const std::string& restrict)
{
    // Pieces are compared in lower case. A plain piece that names this platform restricts the
    // button. A "!" piece restricts it unless the name after "!" is one of this platform's.
    // Example: "ios,PC" is restricted here at its second piece, "!desktop" is not restricted, and
    // "!ios" is.
    std::string lower = restrict;
    for (char& c : lower)
        c = AsciiToLower(c);
    std::vector<std::string> pieces;
    SplitString(lower, pieces, ",", true);
    for (const std::string& piece : pieces) {
        const bool negated = !piece.empty() && piece[0] == '!';
        if (negated != IsPlatformName(negated ? piece.substr(1) : piece))
            return true;
    }
    return false;
}

// Scene variable fields with their defaults.
class Fields {
public:
    explicit Fields(const Variable& variable) : mVariable(variable) {}

    // Each getter starts from the fallback, so a missing field answers with it.
    std::string Text(const char* field, const std::string& fallback = {}) const
    {
        std::string out;
        mVariable.GetString(field, out, fallback);
        return out;
    }
    float Number(const char* field, float fallback) const
    {
        float out = fallback;
        mVariable.GetFloat(field, out, fallback);
        return out;
    }
    std::uint32_t Argb(const char* field, std::uint32_t fallback) const
    {
        // The colour travels as an int and is cast back to 32 unsigned bits, so a fallback such as
        // 0xFF000000 comes back unchanged.
        int out = 0;
        mVariable.GetInt(field, out, static_cast<int>(fallback));
        return static_cast<std::uint32_t>(out);
    }
    bool Flag(const char* field, bool fallback) const
    {
        bool out = fallback;
        mVariable.GetBool(field, out, fallback);
        return out;
    }

private:
    const Variable& mVariable;
};

// The numbers that place and size a button or a layout become whole pixels:
// each must be finite and within this bound (or unset, the largest float), so
// that no conversion to int meets a number it cannot hold.
constexpr float kMostButtonCoordinate = 1.0e6f;

bool AreInRange(std::initializer_list<float> values)
{
    for (float value : values) {
        // The negated test also rejects NaN, whose comparisons are all false, as well as
        // infinities.
        if (value != kUnset && !(std::fabs(value) <= kMostButtonCoordinate))
            return false;
    }
    return true;
}

int AlignmentOf(const std::string& keyword, int unknown)
{
    // Empty and "center" mean 0. Any other unknown word keeps the caller's value, so an items pair
    // with a bad word leaves the alignment as it was.
    if (keyword == "left")
        return ButtonLayout::kAlignLeft;
    if (keyword == "right")
        return ButtonLayout::kAlignRight;
    if (keyword == "top")
        return ButtonLayout::kAlignTop;
    if (keyword == "bottom")
        return ButtonLayout::kAlignBottom;
    if (keyword == "center" || keyword.empty())
        return 0;
    return unknown;
}

int PlacementOf(const std::string& keyword)
{
    // Only "position" asks for position alone; anything else, including empty, means position and
    // size.
    return keyword == "position" ? ButtonLayout::kPosition : ButtonLayout::kPositionAndSize;
}

std::string StripTransitionPrefix(const std::string& state)
{
    // Example: "InitFocus" becomes "Focus", so mState names the settled state.
    if (state.compare(0, 4, "Init") == 0 || state.compare(0, 4, "Kill") == 0)
        return state.substr(4);
    return state;
}

// The timeline that animates the host clip: the content of the clip above the host's "PIVOT_" parent.
std::shared_ptr<TTimeAnimation> FindStateTimeline(const Clip& buttonClip)
{
    // The chain runs from the Button clip to its host, then to a clip named "PIVOT_…", then to the
    // clip whose content is the timeline. Any break gives no timeline, and state changes then do
    // nothing.
    const Clip::ClipPtr host = buttonClip.GetParent();
    const Clip::ClipPtr pivot = host ? host->GetParent() : nullptr;
    if (!pivot || pivot->GetName().compare(0, 6, "PIVOT_") != 0)
        return nullptr;
    const Clip::ClipPtr animation = pivot->GetParent();
    return animation ? std::dynamic_pointer_cast<TTimeAnimation>(animation->GetContent()) : nullptr;
}

// Caption tints change only for a live, enabled button with a caption.
bool CanTint(const TButton& button)
{
    return button.GetClip() && button.IsEnabled() && !button.GetText().empty();
}

bool WidgetPressedFlag(const Widget& widget)
{
    // The qualified call runs Widget's own IsPressed and bypasses any override in TButtonEx.
    return widget.Widget::IsPressed();
}

} // namespace

TButtonController::TButtonController() : mScene(Scene::Create()) {}

TButtonController::~TButtonController()
{
    for (const ButtonPtr& button : mButtons) {
        const std::shared_ptr<TButtonEx>& widget = button->mWidget;
        // A widget kept alive elsewhere must not report to a controller that is gone.
        widget->SetListener(nullptr);
        if (WidgetContainer* parent = widget->GetParent())
            parent->RemoveChild(widget.get());
    }
}

bool TButtonController::Init(Widget* owner)
{
    // Starts over with an empty scene and no container, with ids counting from 1. Buttons already
    // created are not removed here.
    mOwner = owner;
    mListener = std::make_unique<ButtonListenerWrapper>(this);
    mScene = Scene::Create();
    mNextId = 1;
    mContainer = nullptr;
    return true;
}

std::shared_ptr<TButtonController> CreateButtonController(Widget* owner)
{
    auto controller = std::make_shared<TButtonController>();
    if (!controller->Init(owner))
        return nullptr;
    return controller;
}

void TButtonController::SetScene(const std::shared_ptr<Scene>& scene)
{
    // The loop ends because RemoveButton erases each button from mButtons. Buttons are created
    // before the layouts are read because ApplyLayouts finds them by name. A null scene is
    // replaced by an empty one.
    while (!mButtons.empty())
        RemoveButton(mButtons.back());
    mScene = scene ? scene : Scene::Create();
    CreateSceneButtons();
    ReadLayouts();
    ApplyLayouts();
}

void TButtonController::LoadScene(const std::string& fileName)
{
    const std::shared_ptr<Scene> scene = Scene::Create();
    // A scene that fails to load is still set, so the old buttons are removed and only what loaded
    // is built.
    if (!scene->Load(fileName))
        LOG_ERROR("buttons of \"%s\": the scene did not load: %s", fileName.c_str(), scene->GetLastError().c_str());
    SetScene(scene);
}

void TButtonController::AddWidget(const TButton& button)
{
    Widget* widget = button.mWidget.get();
    mContainer->AddChild(widget);
    // A widget is visible only while the controller is shown and the button's clip and all its
    // ancestors are visible.
    widget->SetVisible(mShown && button.IsVisible());
    if (button.mBackground && mOwner && widget->GetManager())
        widget->GetManager()->PutInFront(widget, mOwner);
}

void TButtonController::AttachTo(WidgetContainer* container)
{
    // A null container is ignored, and the current one is kept.
    if (!container)
        return;
    mContainer = container;
    for (const ButtonPtr& button : mButtons)
        AddWidget(*button);
}

void TButtonController::DetachFrom(WidgetContainer* container)
{
    if (!container)
        return;
    for (const ButtonPtr& button : mButtons) {
        container->RemoveChild(button->mWidget.get());
        button->mWidget->SetVisible(mContainer ? button->IsVisible() : false);
    }
    mContainer = container;
}

void TButtonController::UpdateWidgetVisibility()
{
    for (const ButtonPtr& button : mButtons)
        button->mWidget->SetVisible(mContainer && mShown ? button->IsVisible() : false);
}

void TButtonController::SetButtonsVisible(bool visible)
{
    mShown = visible;
    UpdateWidgetVisibility();
}

void TButtonController::RefreshVisibility()
{
    UpdateWidgetVisibility();
    // Because this runs every frame, layouts close gaps as soon as a button is hidden, since
    // ApplyLayouts skips invisible buttons.
    ApplyLayouts();
}

void TButtonController::Update(float)
{
    // A release away from the button is not reported; the held flag goes once no widget is held.
    if (mHolding) {
        bool held = false;
        for (const ButtonPtr& button : mButtons)
            held = held || WidgetPressedFlag(*button->mWidget);
        if (!held)
            SetButtonHeld(false);
    }
    RefreshVisibility();
}

void TButtonController::Draw(Graphics& graphics)
{
    UpdateWidgetVisibility();
    if (mScene->GetRoot())
        mScene->Draw(graphics);
}

void TButtonController::CreateSceneButtons()
{
    // A copy: creation never changes the variables, but the list is the scene's.
    const std::vector<Scene::VariablePtr> variables = mScene->GetVariables();
    for (const Scene::VariablePtr& variable : variables) {
        const std::string name = Fields(*variable).Text("name");
        // A variable named, for example, "PlayButton" becomes a button at its scene coordinates.
        if (EndsWith(name, "Button"))
            CreateNamedButtonAtDefault(name);
    }
}

TButtonController::ButtonPtr TButtonController::CreateButtonFromElement(const Variable& element)
{
    const std::string name = Fields(element).Text("name");
    // A nameless element makes no button.
    if (name.empty())
        return nullptr;
    return CreateButton(name, -1, -1, element);
}

TButtonController::ButtonPtr TButtonController::CreateNamedButton(const std::string& name, int x, int y)
{
    const Scene::VariablePtr variable = mScene->GetVariable(name);
    if (!variable) {
        LOG_WARNING("no scene variable \"%s\" describes a button", name.c_str());
        return nullptr;
    }
    return CreateButton(name, x, y, *variable);
}

TButtonController::ButtonPtr TButtonController::CreateNamedButtonAtDefault(const std::string& name)
{
    return CreateNamedButton(name, -1, -1);
}

TButtonController::ButtonPtr TButtonController::CreateButton(const std::string& name, int, int,
                                                            const Variable& element)
{
    // Button names are unique within the controller.
    if (FindButtonByName(name)) {
        LOG_WARNING("button \"%s\" is described twice; the later one is ignored", name.c_str());
        return nullptr;
    }
    const Fields f(element);
    // Read once. In touch mode the over image becomes the push image and the hit-map default
    // changes.
    const bool touch = ButtonWidget::IsTouchMode();
    const std::string restrict = f.Text("restrict");
    if (IsRestrictedHere(restrict)) {
        LOG_INFO("button \"%s\" is restricted to other platforms (\"%s\")", name.c_str(), restrict.c_str());
        return nullptr;
    }
    // A button flagged "debug" is skipped without a log.
    if (f.Flag("debug", false))
        return nullptr;

    const float x = f.Number("x", kUnset);
    const float y = f.Number("y", kUnset);
    float width = f.Number("width", -1.0f);
    float height = f.Number("height", -1.0f);
    const float slideMin = f.Number("min", kUnset);
    const float slideMax = f.Number("max", kUnset);
    const float minValue = f.Number("min_value", 0.0f);
    const float maxValue = f.Number("max_value", 1.0f);
    const float outline = f.Number("outline", 0.0f);
    const float shadowDistance = f.Number("shadow_distance", 1.75f);
    const float shadowAngle = f.Number("shadow_angle", -45.0f);
    // kMaxButtonSide bounds width and height more tightly than AreInRange does. One number out of
    // bounds drops the whole button.
    if (!AreInRange({x, y, width, height, slideMin, slideMax, minValue, maxValue, outline, shadowDistance,
                    shadowAngle}) ||
        width > kMaxButtonSide || height > kMaxButtonSide) {
        LOG_ERROR("button \"%s\": a position, size or slider number is out of range", name.c_str());
        return nullptr;
    }

    const std::string normal = f.Text("normal");
    std::shared_ptr<Image> normalImage;
    if (!normal.empty()) {
        normalImage = SceneGetImage(normal);
        // The button still exists for the menu's code; without a size of its own it is never hit.
        if (!normalImage)
            LOG_WARNING("button \"%s\": image \"%s\" not found; it shows nothing", name.c_str(), normal.c_str());
    }

    const Clip::ClipPtr& root = mScene->GetRoot();
    // The host is looked up as a path below the root first, then as a named scene clip. Without
    // one, a "DummyN" clip is made later under the root, where N is this button's id.
    const std::string hostPath = f.Text("clip");
    Clip::ClipPtr host;
    if (!hostPath.empty()) {
        host = root ? root->FindChild(hostPath) : nullptr;
        if (!host)
            host = mScene->GetClip(hostPath);
        if (!host)
            LOG_WARNING("button \"%s\": clip \"%s\" not found, a clip of its own is made", name.c_str(),
                        hostPath.c_str());
    }
    if (!host && !root) {
        LOG_ERROR("button \"%s\": the scene has no root clip to hold it", name.c_str());
        return nullptr;
    }
    // A host holds at most one button.
    if (host && host->IndexOfChild("Button") >= 0) {
        LOG_ERROR("button \"%s\": clip \"%s\" already holds a button", name.c_str(), host->GetFullPath().c_str());
        return nullptr;
    }
    const std::string dummyName = "Dummy" + std::to_string(mNextId);
    if (!host && root->IndexOfChild(dummyName) >= 0) {
        LOG_ERROR("button \"%s\": the root already has a clip \"%s\"", name.c_str(), dummyName.c_str());
        return nullptr;
    }

    // Caption: literal text after '#', else a string-table key measured by its text.
    const std::string text = f.Text("text");
    // A caption starting with '#' is shown as written, so "#Play" shows "Play". Any other text is
    // a string-table key, and caption receives its string only so it can be measured.
    const bool literal = !text.empty() && text[0] == '#';
    std::wstring caption;
    if (literal)
        caption = Utf8ToWide(text.substr(1));
    else if (!text.empty())
        SceneTryGetString(text, caption);

    std::string over = f.Text("over");
    const std::string push = f.Text("push");
    // Touch has no hover, so the over look is the push look.
    if (touch)
        over = push;

    auto button = std::make_shared<TButton>();
    button->mId = mNextId;
    button->mName = name;
    button->mSelf = button;
    button->mNext = f.Text("next");
    button->mDialog = f.Text("dialog");
    button->mNormalImage = normal;
    button->mCheckImage = f.Text("check");
    const std::string disabled = f.Text("disabled");
    const std::string checkDisabled = f.Text("check_disabled");
    // Without "disabled", the disabled image is the normal one. Without "check_disabled", both
    // check states use that image. With it, the unchecked state reads "uncheck_disabled".
    button->mDisabledImage = disabled.empty() ? normal : disabled;
    button->mCheckDisabledImage = checkDisabled.empty() ? button->mDisabledImage : checkDisabled;
    button->mUncheckDisabledImage = checkDisabled.empty() ? button->mDisabledImage : f.Text("uncheck_disabled");
    button->mChecked = f.Flag("checked", false);
    button->mColor = f.Argb("color", 0xFF000000u);
    // The over, push, check and disabled caption colours all default to "color".
    button->mOverColor = f.Argb("over_color", button->mColor);
    button->mPushColor = f.Argb("push_color", button->mColor);
    button->mOutlineColor = f.Argb("outline_color", 0xFFFFFFFFu);
    button->mCheckColor = f.Argb("check_color", button->mColor);
    button->mDisabledColor = f.Argb("disabled_color", button->mColor);
    button->mOutline = outline;
    button->mBackground = f.Flag("background", false);
    // Recorded so that ApplyCheckLook knows which widget images it may replace.
    button->mHasOverImage = !over.empty();
    button->mHasPushImage = !push.empty();
    button->mClickSound = f.Text("click");
    button->mEnterSound = f.Text("enter");
    button->mLeaveSound = f.Text("leave");
    if (!button->mCheckImage.empty() && !SceneGetImage(button->mCheckImage))
        LOG_WARNING("button \"%s\": check image \"%s\" not found, it is a plain button", name.c_str(),
                    button->mCheckImage.c_str());

    // The widget carries the button's id, its events come back with that id through mListener, and
    // FindButton maps the id back to this button.
    auto widget = std::make_shared<TButtonEx>(mNextId, mListener.get());
    button->mWidget = widget;
    widget->SetNormalImage(normal);
    widget->SetOverImage(over);
    widget->SetDownImage(push);
    widget->SetFont(SceneGetFont(f.Text("font", "FONT_DEFAULT")));
    widget->SetDrawnByClip(true);
    widget->SetFiltering(f.Flag("filtering", true));

    if (!normal.empty()) {
        // By default the hit map is used only outside touch mode, since the "disable_hit_map"
        // default is the touch flag. A missing width or height is taken from the image.
        widget->SetUseHitMap(!f.Flag("disable_hit_map", touch));
        if (normalImage && width < 0.0f)
            width = static_cast<float>(normalImage->GetWidthInt());
        if (normalImage && height < 0.0f)
            height = static_cast<float>(normalImage->GetHeightInt());
        if (over.empty())
            widget->SetOverImage(normal);
        if (push.empty())
            widget->SetDownImage(normal);
    } else {
        // A text-only button takes the size of its measured caption, or 64 by 64 without a font or
        // caption.
        widget->SetUseHitMapUnlessTouch(false);
        VelaVector2 measured{kMeasureFallback, kMeasureFallback};
        if (widget->GetFont() && !caption.empty())
            measured = MeasureMultilineText(widget->GetFont(), caption);
        if (width < 0.0f)
            width = measured.x;
        if (height < 0.0f)
            height = measured.y;
    }
    // Sizes are cut to whole pixels. The range checks above keep this conversion within int.
    widget->ResizeButton(0.0f, 0.0f, static_cast<int>(width), static_cast<int>(height));

    const std::string align = f.Text("align");
    const std::string valign = f.Text("valign");
    // The anchor shifts the widget and captions inside the clip so that the clip position marks
    // the chosen edge. With width 100, align "left" gives x 50 and "right" gives -50.
    button->mAnchor = {align == "left" ? width / 2.0f : align == "right" ? -width / 2.0f : 0.0f,
                       valign == "top" ? height / 2.0f : valign == "bottom" ? -height / 2.0f : 0.0f};
    const std::string textAlign = f.Text("text_align");
    const std::string textVAlign = f.Text("text_valign");
    const int hAlign = textAlign == "left"    ? TRenderableString2::kLeft
                       : textAlign == "right" ? TRenderableString2::kRight
                                              : TRenderableString2::kCenter;
    const int vAlign = textVAlign == "top"      ? TRenderableString2::kTop
                       : textVAlign == "bottom" ? TRenderableString2::kBottom
                                                : TRenderableString2::kVCenter;

    const std::string layoutPath = f.Text("layout");
    if (!layoutPath.empty() && root) {
        // Layouts move this clip when it is found, and the button's own clip otherwise.
        button->mLayoutClip = root->FindChild(layoutPath);
        if (button->mLayoutClip.expired())
            LOG_WARNING("button \"%s\": layout clip \"%s\" not found", name.c_str(), layoutPath.c_str());
    }

    if (!host)
        host = root->AddContent(nullptr, dummyName);
    // The outer "Button" clip holds the position. The widget's inner clip, also named "Button",
    // holds the anchor offset.
    const Clip::ClipPtr clip = host->AddContent(nullptr, "Button");
    button->mClip = clip;
    VelaVector2 position = clip->GetPosition();
    // An unset coordinate keeps the clip's default position.
    if (x != kUnset)
        position.x = x;
    if (y != kUnset)
        position.y = y;
    clip->SetPosition(position.x, position.y);
    const Clip::ClipPtr widgetClip = clip->AddContent(std::make_shared<TButtonWidgetControler>(widget), "Button");
    widgetClip->SetPosition(button->mAnchor.x, button->mAnchor.y);

    if (Font* font = widget->GetFont()) {
        const auto addCaption = [&](const std::string& clipName, float dx, float dy, std::uint32_t tint) {
            // Each copy gets the same text and alignment but its own tint and offset. The main
            // "Text" copy is added last.
            auto content = std::make_shared<TRenderableString2>("", font);
            if (literal)
                content->SetText(caption);
            else
                content->SetTextKey(text);
            content->SetHAlign(hAlign);
            content->SetVAlign(vAlign);
            content->SetTint(Color(tint));
            if (const Clip::ClipPtr copy = clip->AddContent(content, clipName))
                copy->SetPosition(button->mAnchor.x + dx, button->mAnchor.y + dy);
        };
        const std::uint32_t shadow = f.Argb("shadow", 0);
        // Outline comes first: when both the width and the colour are non-zero, the eight copies
        // are made and any shadow is ignored. The shadow offset is the unit x vector turned by
        // shadow_angle degrees, times shadow_distance.
        if (button->mOutline > 0.0f && button->mOutlineColor != 0) {
            for (const OutlineCopy& copy : kOutlineCopies)
                addCaption(std::string("Text") + copy.suffix, copy.dx * button->mOutline,
                           copy.dy * button->mOutline, button->mOutlineColor);
        } else if (shadow != 0 && shadowDistance > 0.0f) {
            const VelaVector2 d = Matrix3::MakeRotationDegrees(shadowAngle).TransformPoint({1.0f, 0.0f});
            addCaption("TextShadow", d.x * shadowDistance, d.y * shadowDistance, shadow);
        }
        addCaption("Text", 0.0f, 0.0f, button->mColor);
    }

    const std::string slide = f.Text("slide");
    const int axis = slide == "horizontal" ? TButton::kSlideHorizontal
                     : slide == "vertical" ? TButton::kSlideVertical
                                           : TButton::kSlideNone;
    // A slider needs an axis, both "min" and "max" positions and min_value ≤ max_value. Otherwise
    // the button keeps kSlideNone and does not slide.
    if (axis != TButton::kSlideNone && slideMin != kUnset && slideMax != kUnset && minValue <= maxValue) {
        button->mSlideAxis = axis;
        button->mSlideMin = slideMin;
        button->mSlideMax = slideMax;
        button->mSlideMinValue = minValue;
        button->mSlideMaxValue = maxValue;
    } else if (axis != TButton::kSlideNone) {
        LOG_WARNING("button \"%s\": a slider needs \"min\" and \"max\" and min_value <= max_value", name.c_str());
    }

    if (!widget->GetHitMap() || widget->GetHitMapImage() != widget->GetNormalImage())
        widget->SetHitMapImage(widget->GetNormalImage());
    // A controller not yet attached leaves this to AttachTo.
    if (mContainer)
        AddWidget(*button);
    mButtons.push_back(button);
    button->SetVisible(f.Flag("visible", true));
    // SetEnabled does nothing when the widget already has the requested state.
    button->SetEnabled(f.Flag("enable", true));
    // A check box described as checked shows its checked look from the start.
    if (button->mChecked && button->IsCheckBox())
        button->Check();
    widget->SetButton(button);
    // Every rejection returns before this line, so a dropped description uses up no id and no
    // Dummy name.
    ++mNextId;
    // Plays the host animation's "Normal" frame if it has one.
    PlayButtonState(button, "Normal", nullptr);
    return button;
}

void TButtonController::RemoveButton(const ButtonPtr& button)
{
    if (!button)
        return;
    // The widget leaves the container and the clip leaves its parent. A drag on this button ends
    // without OnSlideEnd.
    if (mContainer)
        mContainer->RemoveChild(button->mWidget.get());
    const Clip::ClipPtr clip = button->GetClip();
    if (clip) {
        if (const Clip::ClipPtr parent = clip->GetParent())
            parent->RemoveChild(clip);
    }
    if (mDragButton == button)
        mDragButton.reset();
    for (auto it = mButtons.begin(); it != mButtons.end(); ++it) {
        if (*it == button) {
            mButtons.erase(it);
            break;
        }
    }
}

void TButtonController::RemoveButtonByName(const std::string& name)
{
    RemoveButton(GetButton(name));
}

int TButtonController::GetButtonIdByName(const std::string& name) const
{
    const ButtonPtr button = FindButtonByName(name);
    // 0 means no such button, since ids start at 1 after Init.
    return button ? button->mId : 0;
}

TButtonController::ButtonPtr TButtonController::FindButton(int id) const
{
    for (const ButtonPtr& button : mButtons) {
        if (button->mId == id)
            return button;
    }
    return nullptr;
}

TButtonController::ButtonPtr TButtonController::GetButton(const std::string& name) const
{
    return FindButtonByName(name);
}

TButtonController::ButtonPtr TButtonController::FindButtonByName(const std::string& name) const
{
    for (const ButtonPtr& button : mButtons) {
        if (button->mName == name)
            return button;
    }
    return nullptr;
}

void TButtonController::SetCallback(Signal signal, Callback callback)
{
    // A later callback for the same signal replaces the earlier one, and an empty one silences it.
    mCallbacks[signal] = std::move(callback);
}

void TButtonController::Raise(Signal signal, const ButtonPtr& button)
{
    // A copy: the callback may replace itself or remove the button.
    const Callback callback = mCallbacks[signal];
    if (callback)
        callback(button);
}

void TButtonController::OnClick(const ButtonPtr& button) { Raise(kClick, button); }
void TButtonController::OnCheckChanged(const ButtonPtr& button) { Raise(kCheckChanged, button); }
void TButtonController::OnSlideBegin(const ButtonPtr& button) { Raise(kSlideBegin, button); }
void TButtonController::OnSlideChange(const ButtonPtr& button) { Raise(kSlideChange, button); }
void TButtonController::OnSlideEnd(const ButtonPtr& button) { Raise(kSlideEnd, button); }
void TButtonController::OnEnter(const ButtonPtr& button) { Raise(kEnter, button); }
void TButtonController::OnLeave(const ButtonPtr& button) { Raise(kLeave, button); }
void TButtonController::OnNext(const ButtonPtr& button) { Raise(kNext, button); }
void TButtonController::OnDialog(const ButtonPtr& button) { Raise(kDialog, button); }

void TButtonController::EndSlide()
{
    if (!mDragButton)
        return;
    // The drag is cleared before the callback, so code run from OnSlideEnd sees no drag, and a
    // nested EndSlide does nothing.
    const ButtonPtr dragged = mDragButton;
    mDragButton.reset();
    OnSlideEnd(dragged);
}

void TButtonController::PlaySound(const std::string& soundId) const
{
    if (soundId.empty())
        return;
    // The host of the container's widget manager comes first and the registered application
    // second. With neither, no sound plays.
    IWidgetHost* app = nullptr;
    if (mContainer && mContainer->GetManager())
        app = mContainer->GetManager()->GetApp();
    if (!app)
        app = dynamic_cast<IWidgetHost*>(ServiceRegistry::GetApp().get());
    if (app)
        app->PlaySampleSimple(soundId);
}

void TButtonController::SetButtonHeld(bool held)
{
    mHolding = held;
    // The flag is mirrored into the widget manager only while the controller is attached.
    if (mContainer && mContainer->GetManager())
        mContainer->GetManager()->SetButtonHeld(held);
}

VelaVector2 TButtonController::PointerInParentSpace(const Clip& clip) const
{
    VelaVector2 pointer{0.0f, 0.0f};
    // The zoom manager's game position is preferred. The inverse of the parent's world transform
    // then maps the pointer into the space of clip positions, so it can be compared with
    // GetPosition.
    if (const std::shared_ptr<IZoomManager> zoom = ServiceRegistry::GetZoomManager()) {
        pointer = zoom->GetMouseGamePos();
    } else if (mContainer && mContainer->GetManager()) {
        const WidgetPoint p = mContainer->GetManager()->GetPointer();
        pointer = {static_cast<float>(p.x), static_cast<float>(p.y)};
    }
    const Clip::ClipPtr parent = clip.GetParent();
    if (!parent)
        return pointer;
    Matrix3 inverse = parent->GetWorldTransform();
    inverse.Invert();
    return inverse.TransformPoint(pointer);
}

void TButtonController::OnButtonPress(int id, int mouseButton)
{
    // Only the left button counts.
    if (mouseButton != Widget::kButtonLeft)
        return;
    SetButtonHeld(true);
    const ButtonPtr button = FindButton(id);
    if (button) {
        if (const Clip::ClipPtr clip = button->GetClip())
            button->mPressPoint = PointerInParentSpace(*clip);
        if (CanTint(*button))
            SetClipTint(button->GetTextClip(), Color(button->mPushColor));
        PlaySound(button->mClickSound);
        ChangeButtonState(button, "Press");
    }
    // A press ends any slide still running.
    EndSlide();
}

void TButtonController::OnButtonDepress(int id, int mouseButton)
{
    if (mouseButton != Widget::kButtonLeft)
        return;
    SetButtonHeld(false);
    const ButtonPtr button = FindButton(id);
    // The release that ends a drag is not a click: the dragged button raises no click, check
    // change, dialog or next.
    if (button && button != mDragButton) {
        if (button->IsCheckBox()) {
            button->ToggleChecked();
            OnCheckChanged(button);
        } else {
            OnClick(button);
        }
        if (CanTint(*button)) {
            // After the click, the caption takes the hover colour while the pointer is over the
            // button, and otherwise the check or normal colour.
            const std::uint32_t tint = button->mWidget->IsMouseOver()                   ? button->mOverColor
                                       : button->IsCheckBox() && button->IsChecked() ? button->mCheckColor
                                                                                       : button->mColor;
            SetClipTint(button->GetTextClip(), Color(tint));
        }
        // Dialog is raised before Next.
        if (!button->mDialog.empty())
            OnDialog(button);
        if (!button->mNext.empty())
            OnNext(button);
    }
    EndSlide();
}

void TButtonController::OnButtonEnter(int id)
{
    const ButtonPtr button = FindButton(id);
    if (!button)
        return;
    OnEnter(button);
    // Moving back onto a button that is still held shows the push colour and the "Press" state.
    // Enter and leave sounds play only outside touch mode.
    const bool pressed = WidgetPressedFlag(*button->mWidget);
    if (CanTint(*button))
        SetClipTint(button->GetTextClip(), Color(pressed ? button->mPushColor : button->mOverColor));
    if (!ButtonWidget::IsTouchMode())
        PlaySound(button->mEnterSound);
    ChangeButtonState(button, pressed ? "Press" : "Focus");
}

void TButtonController::OnButtonLeave(int id)
{
    const ButtonPtr button = FindButton(id);
    if (button) {
        OnLeave(button);
        if (CanTint(*button))
            SetClipTint(button->GetTextClip(), Color(button->IsCheckBox() && button->IsChecked()
                                                         ? button->mCheckColor
                                                         : button->mColor));
        if (!ButtonWidget::IsTouchMode())
            PlaySound(button->mLeaveSound);
        ChangeButtonState(button, "Normal");
    }
    // Leaving any button ends any slide, even one on another button.
    EndSlide();
}

void TButtonController::OnButtonDrag(int id, int, int)
{
    const ButtonPtr button = FindButton(id);
    if (!button || button->mSlideAxis == TButton::kSlideNone)
        return;
    const Clip::ClipPtr clip = button->GetClip();
    if (!clip)
        return;
    // Example: clip at x 20, last pointer x 100, pointer now at x 130 moves the clip to 50, then
    // clamped to min..max. The press point follows the pointer, so each call adds only the newest
    // delta. The other axis is set to 0.
    const VelaVector2 p = PointerInParentSpace(*clip);
    const VelaVector2 c = clip->GetPosition();
    const auto clampMinFirst = [](float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; };
    float x = 0.0f;
    float y = 0.0f;
    if (button->mSlideAxis == TButton::kSlideHorizontal)
        x = clampMinFirst(c.x + p.x - button->mPressPoint.x, button->mSlideMin, button->mSlideMax);
    else
        y = clampMinFirst(c.y + p.y - button->mPressPoint.y, button->mSlideMin, button->mSlideMax);
    button->mPressPoint = p;
    clip->SetPosition(x, y);
    // OnSlideBegin is raised only on the first drag event; every drag event raises OnSlideChange.
    if (!mDragButton)
        OnSlideBegin(button);
    mDragButton = button;
    OnSlideChange(button);
}

void TButtonController::PlayButtonState(const ButtonPtr& button, const std::string& state, Completion completion)
{
    const Clip::ClipPtr clip = button ? button->GetClip() : nullptr;
    const std::shared_ptr<TTimeAnimation> timeline = clip ? FindStateTimeline(*clip) : nullptr;
    if (!timeline)
        return;
    const std::string endName = "End" + state;
    // A state plays only when the timeline has both its frame and "End" plus its name. Otherwise
    // the completion runs at once, so a chain passes missing states without waiting. mState is set
    // in both cases, but only when a timeline exists.
    const bool has = timeline->HasNamedFrame(state);
    const bool hasEnd = timeline->HasNamedFrame(endName);
    button->mState = StripTransitionPrefix(state);
    if (!has || !hasEnd) {
        if (completion)
            completion();
        return;
    }
    const std::weak_ptr<TTimeAnimation> weakTimeline = timeline;
    // The end-frame callback clears itself so it fires once, then continues the chain.
    timeline->SetNamedFrameCallback(endName, [weakTimeline, endName, completion] {
        // The timeline runs a copy of this function, so clearing it here is safe.
        if (const std::shared_ptr<TTimeAnimation> t = weakTimeline.lock())
            t->SetNamedFrameCallback(endName, nullptr);
        if (completion)
            completion();
    });
    timeline->GotoNamedFrame(state);
}

void TButtonController::ChangeButtonState(const ButtonPtr& button, const std::string& state)
{
    if (!button)
        return;
    // The chain holds the button weakly and stops once the controller is gone.
    const std::weak_ptr<TButton> weakButton = button;
    const std::weak_ptr<int> alive = mAlive;
    const auto step = [this, weakButton, alive](const std::string& name, Completion next) {
        const ButtonPtr b = weakButton.lock();
        if (b && !alive.expired())
            PlayButtonState(b, name, std::move(next));
    };
    const std::string old = button->GetCurrentState();
    // Going from "Focus" to "Press" plays "KillFocus", then "InitPress", then "Press". Each step
    // starts when the previous one reaches its end frame.
    step("Kill" + old, [step, state] { step("Init" + state, [step, state] { step(state, nullptr); }); });
}

void TButtonController::ReadLayouts()
{
    mLayouts.clear();
    for (const Scene::VariablePtr& variable : mScene->GetVariables()) {
        ButtonLayout layout;
        if (ReadLayout(*variable, layout))
            mLayouts.push_back(std::move(layout));
    }
}

bool TButtonController::ReadLayout(const Variable& variable, ButtonLayout& layout) const
{
    const Fields f(variable);
    const std::string name = f.Text("name");
    // At least one character must come before "Layout".
    if (name.size() < 7 || !EndsWith(name, "Layout"))
        return false;
    const std::string type = f.Text("type");
    if (type == "vertical_flow") {
        layout.type = ButtonLayout::kVerticalFlow;
    } else if (type == "horizontal_flow") {
        layout.type = ButtonLayout::kHorizontalFlow;
    } else {
        LOG_ERROR("layout \"%s\": unknown type \"%s\"; it is ignored", name.c_str(), type.c_str());
        return false;
    }
    // The variable's own align and valign set the starting values. The masks keep only the
    // horizontal bits of one and the vertical bits of the other.
    int align = AlignmentOf(f.Text("align"), 0) & (ButtonLayout::kAlignLeft | ButtonLayout::kAlignRight);
    int valign = AlignmentOf(f.Text("valign"), 0) & (ButtonLayout::kAlignTop | ButtonLayout::kAlignBottom);
    int placement = PlacementOf(f.Text("placement"));
    layout.alignment = align | valign;
    layout.placement = placement;
    layout.offset = f.Number("offset", 0.0f);
    layout.x = f.Number("x", 0.0f);
    layout.y = f.Number("y", 0.0f);
    layout.width = f.Number("width", 0.0f);
    layout.height = f.Number("height", 0.0f);
    if (!AreInRange({layout.offset, layout.x, layout.y, layout.width, layout.height})) {
        LOG_ERROR("layout \"%s\": a number is out of range; it is ignored", name.c_str());
        return false;
    }
    const std::string items = f.Text("items");
    ParameterPairList pairs;
    std::string error;
    // Empty items give a layout with no groups.
    if (!items.empty() && !ParseParameterList(pairs, items, &error)) {
        if (error.empty())
            error = "a pair does not start with a name";
        LOG_ERROR("layout \"%s\": items \"%s\" do not parse (%s); it is ignored", name.c_str(), items.c_str(),
                  error.c_str());
        return false;
    }
    // Pairs are read in order. align, valign and placement change the settings for the item groups
    // that follow them. Each item's comma-separated names form one group with the settings current
    // at that point.
    for (const ParameterPair& pair : pairs) {
        if (pair.first == "align") {
            align = AlignmentOf(pair.second, align) & (ButtonLayout::kAlignLeft | ButtonLayout::kAlignRight);
        } else if (pair.first == "valign") {
            valign = AlignmentOf(pair.second, valign) & (ButtonLayout::kAlignTop | ButtonLayout::kAlignBottom);
        } else if (pair.first == "placement") {
            placement = PlacementOf(pair.second);
        } else if (pair.first == "item") {
            ButtonLayoutGroup group;
            SplitString(pair.second, group.names, ",", true);
            group.placement = placement;
            group.alignment = align | valign;
            layout.groups.push_back(std::move(group));
        }
    }
    return true;
}

void TButtonController::ApplyLayouts()
{
    for (const ButtonLayout& layout : mLayouts) {
        const bool vertical = layout.type == ButtonLayout::kVerticalFlow;
        if (!vertical && layout.type != ButtonLayout::kHorizontalFlow)
            continue;
        // c is the flow cursor along the layout's axis.
        float c = vertical ? layout.y : layout.x;
        for (const ButtonLayoutGroup& group : layout.groups) {
            bool placed = false;
            for (const std::string& name : group.names) {
                const ButtonPtr button = FindButtonByName(name);
                // Missing and hidden buttons take no slot.
                if (!button || !button->IsVisible())
                    continue;
                Clip::ClipPtr target = button->mLayoutClip.lock();
                if (!target)
                    target = button->GetClip();
                if (!target)
                    continue;
                // Only the flow coordinate changes, in world space; the other coordinate stays.
                VelaVector2 p = target->GetWorldPosition();
                if (vertical)
                    p.y = c;
                else
                    p.x = c;
                target->SetWorldPosition(p.x, p.y);
                placed = true;
            }
            // Example: y 100, offset 40, groups A, then B (hidden), then C. A goes to 100, B's
            // group places nothing, and C goes to 140. Names in one group share the same
            // coordinate.
            if (placed)
                c += layout.offset;
        }
    }
}

} // namespace Vela
