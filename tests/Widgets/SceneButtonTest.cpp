// Buttons described by scene files: which variables become buttons, the clip
// subtree each one gets, sizes, anchors and captions, the platform filter,
// check boxes and sliders as described, removal, and descriptions that must
// give no button.
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/RenderableString2.h"
#include "Scene/Scene.h"
#include "Support/ButtonTestSupport.h"
#include "Widgets/TButtonEx.h"
#include "Widgets/Win32InputManager.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

using Names = std::vector<std::string>;

// Joins each button's name and id as "name#id" in the controller's order, so one comparison checks
// which variables became buttons, their order and the ids they were given.
Names ButtonNames(const TButtonController& controller)
{
    Names names;
    for (const auto& button : controller.GetButtons())
        names.push_back(button->mName + "#" + std::to_string(button->mId));
    return names;
}

// Lists the names of the clip's direct children in order; a null clip gives an empty list, so a
// missing clip fails the comparison instead of crashing.
Names ChildNames(const Clip::ClipPtr& clip)
{
    Names names;
    if (clip) {
        for (const auto& child : clip->GetChildren())
            names.push_back(child->GetName());
    }
    return names;
}

class SceneButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // N and C are 40x20 images used as normal and check images below. MENU_OK resolves to
        // "Okay", so a key caption reads four characters where the literal "#abc" reads three.
        mHarness.services->AddImage("N", 40, 20);
        mHarness.services->AddImage("C", 40, 20);
        mHarness.services->strings["MENU_OK"] = L"Okay";
    }

    TestSupport::ButtonHarness mHarness;
};

// Ids count from 1 without gaps, because skipped entries take no id: PlainButton is a var, not a
// struct; ButtonBar does not end in Button; the second PlayButton repeats a name; QuitButton is
// marked debug. That leaves PlayButton 1, Button 2 and HelpButton 3.
TEST_F(SceneButtonTest, VariablesEndingWithButtonBecomeButtonsInFileOrder)
{
    mHarness.Load("", "<struct name='PlayButton' text='#first'/>"
                      "<var name='PlainButton' value='1'/>"
                      "<struct name='ButtonBar'/>"
                      "<struct name='Button'/>"
                      "<struct name='PlayButton' text='#second'/>"
                      "<struct name='QuitButton' debug='true'/>"
                      "<struct name='HelpButton'/>");
    EXPECT_EQ(ButtonNames(*mHarness.controller), (Names{"PlayButton#1", "Button#2", "HelpButton#3"}));
    // Of the two PlayButton entries, the first one's caption survives, so a repeated name keeps
    // the first description.
    EXPECT_EQ(mHarness.Button("PlayButton")->GetText(), L"first");
    EXPECT_EQ(mHarness.controller->GetButtonIdByName("HelpButton"), 3);
    // A name with no button gives id 0, and an unused id gives a null button.
    EXPECT_EQ(mHarness.controller->GetButtonIdByName("QuitButton"), 0);
    EXPECT_EQ(mHarness.controller->FindButton(2), mHarness.Button("Button"));
    EXPECT_EQ(mHarness.controller->FindButton(4), nullptr);
}

// AButton has no clip attribute and gets a new host clip named Dummy plus its id. BButton and
// DButton both name panel.slot. CButton uses the full path with _root. EButton names a font that
// does not exist.
TEST_F(SceneButtonTest, EachButtonGetsItsClipSubtree)
{
    mHarness.Load("<clip name='panel'><clip name='slot'/></clip>",
                  "<struct name='AButton' text='#a'/>"
                  "<struct name='BButton' text='#b' clip='panel.slot' shadow='0xFF102030'/>"
                  "<struct name='CButton' text='#c' clip='_root.panel' outline='2'/>"
                  "<struct name='DButton' clip='panel.slot'/>"
                  "<struct name='EButton' text='#e' font='NO_SUCH_FONT'/>");
    const auto scene = mHarness.controller->GetScene();
    EXPECT_EQ(ChildNames(scene->GetClip("_root.Dummy1.Button")), (Names{"Button", "Text"}));
    EXPECT_EQ(ChildNames(scene->GetClip("_root.panel.slot.Button")), (Names{"Button", "TextShadow", "Text"}));
    // outline='2' gives eight offset copies of the caption, one per side and corner, all drawn
    // before Text so Text lies on top.
    EXPECT_EQ(ChildNames(scene->GetClip("_root.panel.Button")),
              (Names{"Button", "TextShadowLeft", "TextShadowRight", "TextShadowBottom", "TextShadowTop",
                     "TextShadowLeftTop", "TextShadowLeftBottom", "TextShadowRightTop", "TextShadowRightBottom",
                     "Text"}));
    // One button per host clip; the refused one uses up no id.
    EXPECT_EQ(mHarness.Button("DButton"), nullptr);
    ASSERT_NE(mHarness.Button("EButton"), nullptr);
    EXPECT_EQ(mHarness.Button("EButton")->mId, 4);
    // EButton got id 4 after DButton was refused, and its host is Dummy4, which shows the host
    // name follows the id.
    EXPECT_EQ(ChildNames(scene->GetClip("_root.Dummy4.Button")), (Names{"Button"})) << "no font, no caption";

    const auto outline = scene->GetClip("_root.panel.Button.TextShadowLeftBottom");
    ASSERT_NE(outline, nullptr);
    // The left-bottom copy sits 2 units left (negative x) and 2 units down (positive y), the
    // outline width in each direction.
    EXPECT_EQ(outline->GetPosition().x, -2.0f);
    EXPECT_EQ(outline->GetPosition().y, 2.0f);
    const auto shadow = scene->GetClip("_root.panel.slot.Button.TextShadow");
    // Default shadow: 1.75 units at -45 degrees.
    EXPECT_NEAR(shadow->GetPosition().x, 1.2374f, 1e-3f);
    EXPECT_NEAR(std::abs(shadow->GetPosition().y), 1.2374f, 1e-3f);
    EXPECT_EQ(GetTextRenderable(shadow)->GetTint(), Color(0xFF102030u));
}

// Traced cases: an explicit width of 0 is kept instead of falling back to the image. A height of
// 7.9 is cut to 7. Captions give 10 per character at height 20, so "abc" is 30 and "Okay" is 40.
// No image and no usable caption give 64x64. An unknown image gives -1x-1.
TEST_F(SceneButtonTest, SizesComeFromTheElementTheImageOrTheCaption)
{
    struct Case {
        const char* attributes;
        int width;
        int height;
    } const cases[] = {
        {"normal='N'", 40, 20},
        {"normal='N' width='0'", 0, 20},
        {"normal='N' width='12' height='7.9'", 12, 7},
        {"text='#abc'", 30, 20},
        {"text='MENU_OK'", 40, 20},
        {"", 64, 64},
        {"text='#abc' font='NO_SUCH_FONT'", 64, 64},
        // The button exists for the menu's code, but with no size it is never hit.
        {"normal='NO_SUCH_IMAGE'", -1, -1},
    };
    for (const Case& c : cases) {
        // Each Load replaces the previous scene's buttons, so every case finds its own SizeButton.
        mHarness.Load("", std::string("<struct name='SizeButton' ") + c.attributes + "/>");
        const auto button = mHarness.Button("SizeButton");
        ASSERT_NE(button, nullptr) << c.attributes;
        EXPECT_EQ(button->mWidget->GetWidth(), c.width) << c.attributes;
        EXPECT_EQ(button->mWidget->GetHeight(), c.height) << c.attributes;
        // With a negative size, even the widget's own corner is outside it.
        if (c.width < 0) {
            EXPECT_FALSE(button->mWidget->Contains(button->mWidget->GetX(), button->mWidget->GetY()));
        }
    }
}

TEST_F(SceneButtonTest, PositionAndAnchorPlaceTheWidget)
{
    // The host clip is moved to (5, 6), and that offset reaches the widget but not the button
    // clip's own position.
    mHarness.Load("<clip name='host' transx='5' transy='6'/>",
                  "<struct name='AButton' clip='host' normal='N' x='100' y='50' align='left' valign='top'/>"
                  "<struct name='BButton' normal='N' y='200' align='right' valign='bottom'/>"
                  "<struct name='CButton' normal='N' x='300' y='300'/>");
    // Widget positions follow the anchor on the 40x20 image. Left/top puts the corner on the
    // point: 100+5, 50+6. Right/bottom subtracts the full size: 0-40, 200-20. With no alignment
    // the widget is centred: 300-20, 300-10.
    struct Case {
        const char* name;
        float clipX;
        float clipY;
        float widgetX;
        float widgetY;
    } const cases[] = {
        {"AButton", 100, 50, 105, 56}, // top-left corner on the clip position
        {"BButton", 0, 200, -40, 180}, // bottom-right corner; x unset keeps the clip's own 0
        {"CButton", 300, 300, 280, 290},
    };
    for (const Case& c : cases) {
        const auto button = mHarness.Button(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->GetClip()->GetPosition().x, c.clipX) << c.name;
        EXPECT_EQ(button->GetClip()->GetPosition().y, c.clipY) << c.name;
        EXPECT_EQ(button->mWidget->GetX(), c.widgetX) << c.name;
        EXPECT_EQ(button->mWidget->GetY(), c.widgetY) << c.name;
    }
}

TEST_F(SceneButtonTest, CaptionsComeFromKeysOrLiteralText)
{
    // KeyButton's caption is looked up as a string key. LiteralButton's leading # marks literal
    // UTF-8 text, and the bytes C3 A9 decode to é.
    mHarness.Load("", "<struct name='KeyButton' text='MENU_OK' shadow='0xFF000000' color='0xFF112233'/>"
                      "<struct name='LiteralButton' text='#Caf\xC3\xA9' text_align='left' text_valign='bottom'/>");
    const auto key = mHarness.Button("KeyButton");
    EXPECT_EQ(key->GetText(), L"Okay");
    EXPECT_EQ(key->GetTextKey(), "MENU_OK");
    // The color attribute tints the Text clip; the shadow copy keeps the shadow colour.
    EXPECT_EQ(GetTextRenderable(key->GetTextClip())->GetTint(), Color(0xFF112233u));
    key->SetLiteralText(L"Go");
    EXPECT_EQ(key->GetText(), L"Go");
    // SetLiteralText rewrites the shadow copy as well as the Text clip, so both keep the same
    // caption.
    EXPECT_EQ(GetTextRenderable(key->GetClip()->FindChild("TextShadow"))->GetText(), L"Go");

    const auto literal = mHarness.Button("LiteralButton");
    EXPECT_EQ(literal->GetText(), L"Caf\u00e9");
    EXPECT_EQ(literal->GetTextKey(), "");
    EXPECT_EQ(GetTextRenderable(literal->GetTextClip())->GetHAlign(), TRenderableString2::kLeft);
    EXPECT_EQ(GetTextRenderable(literal->GetTextClip())->GetVAlign(), TRenderableString2::kBottom);
}

TEST_F(SceneButtonTest, RestrictHidesButtonsMeantForOtherPlatforms)
{
    // From the table: every entry in the comma list must hold, and a leading ! negates an entry.
    // So "iphone, !desktop" keeps the button, while "iphone, desktop" hides it because of desktop
    // alone. An empty list keeps the button.
    struct Case {
        const char* restrict;
        bool created;
    } const cases[] = {
        {"", true},          {"pc", false},        {" PC , iphone", false}, {"Windows", false},
        {"!pc", true},       {"!iphone", false},   {"iphone, !desktop", true}, {"ipad,iphone", true},
        {"iphone, desktop", false},
    };
    for (const Case& c : cases) {
        mHarness.Load("", std::string("<struct name='OnlyButton' restrict='") + c.restrict + "'/>");
        EXPECT_EQ(mHarness.Button("OnlyButton") != nullptr, c.created) << "restrict '" << c.restrict << "'";
    }
}

TEST_F(SceneButtonTest, CheckBoxesAndSlidersNeedCompleteDescriptions)
{
    // BoxButton is a check box that starts checked. LostButton's check image does not exist, which
    // leaves it a plain button. A slider needs a known axis and both min and max. It is also
    // refused when min_value exceeds max_value, as in BackwardsButton (5 > 1). UpButton has no
    // value range and still slides.
    mHarness.Load("", "<struct name='BoxButton' normal='N' check='C' checked='true'/>"
                      "<struct name='LostButton' normal='N' check='NO_SUCH_IMAGE'/>"
                      "<struct name='SlideButton' slide='horizontal' min='0' max='100' min_value='0' max_value='10'/>"
                      "<struct name='UpButton' slide='vertical' min='0' max='100'/>"
                      "<struct name='BackwardsButton' slide='horizontal' min='0' max='100' min_value='5' max_value='1'/>"
                      "<struct name='HalfButton' slide='horizontal' min='0'/>"
                      "<struct name='OtherButton' slide='diagonal' min='0' max='100'/>");
    const auto box = mHarness.Button("BoxButton");
    EXPECT_TRUE(box->IsCheckBox());
    EXPECT_TRUE(box->IsChecked());
    // A box that starts checked shows the C image in place of N.
    EXPECT_EQ(box->mWidget->GetNormalImage(), "C") << "a box described as checked shows it";
    EXPECT_FALSE(mHarness.Button("LostButton")->IsCheckBox());

    struct Slider {
        const char* name;
        int axis;
    } const sliders[] = {{"SlideButton", TButton::kSlideHorizontal},
                         {"UpButton", TButton::kSlideVertical},
                         {"BackwardsButton", TButton::kSlideNone},
                         {"HalfButton", TButton::kSlideNone},
                         {"OtherButton", TButton::kSlideNone}};
    for (const Slider& s : sliders)
        EXPECT_EQ(mHarness.Button(s.name)->mSlideAxis, s.axis) << s.name;
    EXPECT_EQ(mHarness.Button("SlideButton")->mSlideMaxValue, 10.0f);
}

TEST_F(SceneButtonTest, InitialVisibilityAndEnabledStateReachTheWidget)
{
    // OffButton gives both a color and a disabled_color, so the caption tint shows which one a
    // disabled button uses.
    mHarness.Load("", "<struct name='HiddenButton' visible='false'/>"
                      "<struct name='OffButton' enable='false' text='#x' color='0xFF000000' disabled_color='0xFF808080'/>"
                      "<struct name='OnButton'/>");
    const auto hidden = mHarness.Button("HiddenButton");
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(hidden->mWidget->IsVisible());
    const auto off = mHarness.Button("OffButton");
    EXPECT_FALSE(off->IsEnabled());
    EXPECT_TRUE(off->mWidget->IsDisabled());
    // The disabled colour, not the normal color, tints the caption of a button that starts
    // disabled.
    EXPECT_EQ(GetTextRenderable(off->GetTextClip())->GetTint(), Color(0xFF808080u));
    EXPECT_TRUE(mHarness.Button("OnButton")->mWidget->IsVisible());
    // Widgets join the harness's widget manager.
    EXPECT_EQ(mHarness.Button("OnButton")->mWidget->GetManager(), mHarness.manager.get());
}

TEST_F(SceneButtonTest, BackgroundButtonsStayJustInFrontOfTheirMenu)
{
    // A widget added before Load shows where each kind of button lands among existing children.
    const auto other = std::make_shared<Widget>();
    mHarness.manager->AddChild(other);
    mHarness.Load("", "<struct name='FrontButton'/><struct name='BackButton' background='true'/>");
    // The background button is placed right after the owner, ahead of the earlier widget, while
    // the normal button goes to the end of the child list.
    const std::list<Widget*> expected = {mHarness.owner.get(), mHarness.Button("BackButton")->mWidget.get(),
                                         other.get(), mHarness.Button("FrontButton")->mWidget.get()};
    EXPECT_EQ(mHarness.manager->GetChildren(), expected);
}

TEST_F(SceneButtonTest, TouchScreensUseThePushImageForHover)
{
    // This harness is separate from the fixture's, so it registers its own N image; over and push
    // images need none for this check.
    TestSupport::ButtonHarness touch(true);
    touch.widgets->Input().SetTouchMode(3);
    touch.services->AddImage("N", 40, 20);
    touch.Load("", "<struct name='TapButton' normal='N' over='O' push='P'/>");
    const auto button = touch.Button("TapButton");
    ASSERT_NE(button, nullptr);
    // With touch input, the over image is taken from the push attribute (P) instead of the over
    // one (O).
    EXPECT_EQ(button->mWidget->GetOverImage(), "P");
    EXPECT_FALSE(button->mWidget->GetUseHitMap()) << "fingers hit the whole rectangle";
}

TEST_F(SceneButtonTest, BadDescriptionsGiveNoButtonAndLeaveTheOthers)
{
    // Each bad value is loaded next to a valid GoodButton. Only the bad button must be refused,
    // and the rest of the scene must still load.
    const char* const bad[] = {
        "width='99999'",
        "height='20000'",
        "x='nan'",
        // Places no int can hold: they would become whole pixels.
        "y='0xFF0E2A33'",
        "x='-3e9'",
        "x='1000001'",
        "min='-1e10'",
    };
    for (const char* attributes : bad) {
        mHarness.Load("", std::string("<struct name='BadButton' ") + attributes +
                              "/><struct name='GoodButton' normal='N'/>");
        // Exactly one button remains, and it is GoodButton, so the refusal neither stops the load
        // nor adds a partial button.
        ASSERT_EQ(mHarness.controller->GetButtons().size(), 1u) << attributes;
        EXPECT_EQ(mHarness.controller->GetButtons()[0]->mName, "GoodButton") << attributes;
    }
    // A scene file that cannot be read clears every button but still leaves a scene object in
    // place.
    mHarness.controller->LoadScene("no/such/file.xml");
    EXPECT_TRUE(mHarness.controller->GetButtons().empty());
    EXPECT_NE(mHarness.controller->GetScene(), nullptr);
}

TEST_F(SceneButtonTest, RemovingAButtonTakesItsWidgetAndClipAway)
{
    // AButton is hosted in the existing clip host; BButton gets its own Dummy host.
    mHarness.Load("<clip name='host'/>", "<struct name='AButton' clip='host'/><struct name='BButton'/>");
    const auto a = mHarness.Button("AButton");
    mHarness.controller->RemoveButtonByName("AButton");
    EXPECT_EQ(mHarness.Button("AButton"), nullptr);
    // The removed button's widget is detached from the manager even though the test still holds
    // the button.
    EXPECT_EQ(a->mWidget->GetParent(), nullptr);
    const auto scene = mHarness.controller->GetScene();
    // The host clip named in the description stays; only the Button subtree under it goes.
    EXPECT_NE(scene->GetClip("_root.host"), nullptr);
    EXPECT_EQ(scene->GetClip("_root.host.Button"), nullptr);
    EXPECT_FALSE(a->IsVisible());

    // A new scene replaces every button.
    const auto b = mHarness.Button("BButton");
    // Setting a null scene counts as a new scene: every button is dropped and its widget detached.
    mHarness.controller->SetScene(nullptr);
    EXPECT_TRUE(mHarness.controller->GetButtons().empty());
    EXPECT_EQ(b->mWidget->GetParent(), nullptr);
}

} // namespace
