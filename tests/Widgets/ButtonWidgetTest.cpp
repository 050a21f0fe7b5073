// The button widget under the widget manager: what it reports to its
// listener for presses, releases, hover, moves and drags, the extra callbacks
// of ButtonEx, the hover fade, and which image, bevel and label it draws in
// each state.
#include "Renderer/Graphics.h"
#include "Renderer/RendererTypes.h"
#include "Support/ButtonTestSupport.h"
#include "Widgets/ButtonEx.h"
#include "Widgets/ButtonListener.h"
#include "Widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vela;

namespace {

using Lines = std::vector<std::string>;

// Writes each callback as "id:event args", in call order, into the same lines that the ButtonEx
// handlers push bare tags into, so tests see how the two interleave.
class LogListener : public ButtonListener {
public:
    void ButtonPressBtn(int id, int button, int clicks) override
    {
        // Judged by the steps below, a clicks argument of 1 or 2 to MouseDown reports button 0
        // with that many clicks, -1 reports button 1, and 3 reports button 2 with one click.
        Add(id, "press " + std::to_string(button) + " " + std::to_string(clicks));
    }
    void ButtonDepress(int id, int button) override { Add(id, "depress " + std::to_string(button)); }
    void ButtonDownTick(int id) override { Add(id, "tick"); }
    void ButtonMouseEnter(int id) override { Add(id, "enter"); }
    void ButtonMouseLeave(int id) override { Add(id, "leave"); }
    void ButtonMouseMove(int id, int x, int y) override { Add(id, Point("move", x, y)); }
    void ButtonMouseDrag(int id, int x, int y) override { Add(id, Point("drag", x, y)); }

    Lines lines;

private:
    static std::string Point(const char* what, int x, int y)
    {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
    }
    void Add(int id, const std::string& what) { lines.push_back(std::to_string(id) + ":" + what); }
};

// A 100 x 50 button with id 7 at (100, 100).
class ButtonWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mManager.SetScreenArea({0, 0, 1024, 768}, {0, 0, 1024, 768});
        mButton->ResizeButton(100, 100, 100, 50);
        mManager.AddChild(mButton);
        // Handler lines carry no id, so they can be told apart from listener lines.
        for (const auto& [event, name] : {std::pair{ButtonEx::kLeftPress, "L-press"},
                                          {ButtonEx::kRightPress, "R-press"},
                                          {ButtonEx::kLeftRelease, "L-release"},
                                          {ButtonEx::kEnter, "in"},
                                          {ButtonEx::kLeave, "out"}}) {
            // Captured by value, so each handler keeps its own tag after the loop's list is gone.
            const std::string tag = name;
            mButton->SetHandler(event, [this, tag] { mListener.lines.push_back(tag); });
        }
    }

    Lines Take()
    {
        Lines taken;
        taken.swap(mListener.lines);
        return taken;
    }

    // Declared first, so the services exist before the widgets and are destroyed after them.
    TestSupport::WidgetServices mServices;
    LogListener mListener;
    WidgetManager mManager{nullptr};
    // Declared after mListener, so the listener it is given is already constructed.
    std::shared_ptr<ButtonEx> mButton = std::make_shared<ButtonEx>(7, &mListener);
};

TEST_F(ButtonWidgetTest, ReportsFollowThePointerAndTheButtons)
{
    struct Step {
        const char* what;
        std::function<void(WidgetManager&)> act;
        Lines expected;
    };
    // The steps build on each other. Positions are reported relative to the button, so (110, 120)
    // is 10,20, and handler tags come before listener lines. The move to (300, 300) still drags
    // (200,200) and then leaves, and the move to (310, 300) reports nothing.
    const std::vector<Step> steps = {
        {"hover", [](WidgetManager& m) { m.MousePosition(110, 120); }, {"in", "7:enter", "7:move 10,20"}},
        {"left press", [](WidgetManager& m) { m.MouseDown(110, 120, 1); }, {"L-press", "7:press 0 1"}},
        {"held over the button ticks", [](WidgetManager& m) { m.UpdateFrame(); }, {"7:tick"}},
        {"drag inside", [](WidgetManager& m) { m.MousePosition(120, 130); }, {"7:drag 20,30"}},
        {"release inside", [](WidgetManager& m) { m.MouseUp(120, 130, 1); }, {"L-release", "7:depress 0"}},
        {"double click", [](WidgetManager& m) { m.MouseDown(120, 130, 2); }, {"L-press", "7:press 0 2"}},
        {"drag out: the move that leaves still drags, later ones do not",
         [](WidgetManager& m) {
             m.MousePosition(130, 130);
             m.MousePosition(300, 300);
             m.MousePosition(310, 300);
         },
         {"7:drag 30,30", "7:drag 200,200", "out", "7:leave"}},
        {"release outside: no depress, the release handler still runs",
         [](WidgetManager& m) { m.MouseUp(300, 300, 2); },
         {"L-release"}},
        {"right click",
         [](WidgetManager& m) {
             m.MousePosition(150, 120);
             m.MouseDown(150, 120, -1);
             m.MouseUp(150, 120, -1);
         },
         {"in", "7:enter", "7:move 50,20", "R-press", "7:press 1 1", "7:depress 1"}},
        {"middle click has no handler of its own",
         [](WidgetManager& m) {
             m.MouseDown(150, 120, 3);
             m.MouseUp(150, 120, 3);
         },
         {"7:press 2 1", "7:depress 2"}},
    };
    // Discards anything logged during setup.
    Take();
    for (const Step& step : steps) {
        step.act(mManager);
        EXPECT_EQ(Take(), step.expected) << step.what;
    }
}

TEST_F(ButtonWidgetTest, ReleaseWithoutApplicationFocusIsNoClick)
{
    mManager.MousePosition(110, 120);
    mManager.MouseDown(110, 120, 1);
    // Losing focus between press and release. The test checks only that no left depress follows.
    mManager.LostAppFocus();
    Take();
    mManager.MouseUp(110, 120, 1);
    for (const std::string& line : Take())
        EXPECT_NE(line, "7:depress 0");
}

TEST_F(ButtonWidgetTest, DisabledAndHiddenButtonsTakeNoInput)
{
    // The first round disables the button, the second hides it.
    for (const bool disable : {true, false}) {
        if (disable)
            mButton->SetDisabled(true);
        else
            mButton->SetVisible(false);
        Take();
        mManager.MousePosition(110, 120);
        mManager.MouseDown(110, 120, 1);
        mManager.MouseUp(110, 120, 1);
        EXPECT_EQ(Take(), Lines{}) << (disable ? "disabled" : "hidden");
        // Moves away and restores the button, so the next round starts with the pointer outside
        // and the button usable.
        mManager.MousePosition(500, 500);
        mButton->SetDisabled(false);
        mButton->SetVisible(true);
    }
}

TEST_F(ButtonWidgetTest, HoverImageFadesInAndOut)
{
    struct Case {
        double fadeIn;
        double fadeOut;
        double startAlpha;
        std::vector<double> whileOver; // after each update with the pointer over it
        std::vector<double> afterLeave; // right after leaving, then after each update
    };
    // Per frame, fade-in adds its speed and fade-out subtracts its own, clamped to 0 and 1. In the
    // first case 0.25 a frame climbs to 1 and stays there; on leaving the alpha holds at 1 until
    // the next update and then falls 0.5 a frame. With a fade-in of 0, the alpha is 0 while over;
    // leaving jumps it to 1, and a fade-out of 0.4 then gives 0.6, 0.2 and 0.
    const Case cases[] = {
        {0.25, 0.5, 0.0, {0.25, 0.5, 0.75, 1.0, 1.0}, {1.0, 0.5, 0.0, 0.0}},
        {0.0, 0.0, 0.6, {0.0, 0.0}, {0.0, 0.0}},
        {0.0, 0.4, 0.0, {0.0}, {1.0, 0.6, 0.2, 0.0}},
        {0.5, 0.0, 0.0, {0.5, 1.0}, {0.0}},
    };
    for (const Case& c : cases) {
        mButton->SetOverAlphaFadeInSpeed(c.fadeIn);
        mButton->SetOverAlphaSpeed(c.fadeOut);
        // Each case starts from its own alpha, so the cases do not depend on one another.
        mButton->SetOverAlpha(c.startAlpha);
        mManager.MousePosition(110, 120);
        for (double expected : c.whileOver) {
            mManager.UpdateFrame();
            EXPECT_NEAR(mButton->GetOverAlpha(), expected, 1e-9) << "fade in " << c.fadeIn;
        }
        mManager.MousePosition(500, 500);
        for (std::size_t i = 0; i < c.afterLeave.size(); ++i) {
            // Index 0 is checked before any update, showing what leaving alone does.
            if (i > 0)
                mManager.UpdateFrame();
            EXPECT_NEAR(mButton->GetOverAlpha(), c.afterLeave[i], 1e-9) << "fade out " << c.fadeOut << " step " << i;
        }
    }
}

// Records the images, rectangles and texts a widget draws.
class RecordingGraphics : public Graphics {
public:
    void DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params) override
    {
        // Elements 6 and 7 hold the matrix's translation, read here as where the image is placed,
        // and the alpha is the top byte of argb.
        lines.push_back(Name(image) + " at " + std::to_string(static_cast<int>(m->m[6])) + "," +
                        std::to_string(static_cast<int>(m->m[7])) + " alpha " +
                        std::to_string(params->argb >> 24));
    }
    void FillRectMatrix(const Matrix3x3*, float, float, std::uint32_t) override { ++rects; }
    void DrawString(const std::wstring& text, float x, float y, int, const Matrix3*) override
    {
        // Narrows each wide code unit to a char, which is enough for the ASCII labels used here.
        lines.push_back("label " + std::string(text.begin(), text.end()) + " at " +
                        std::to_string(static_cast<int>(std::lround(x))) + "," +
                        std::to_string(static_cast<int>(std::lround(y))) + " colour " +
                        std::to_string(GetColor().red));
    }
    std::string Name(Image* image) const
    {
        for (const auto& [id, stored] : images)
            if (stored.get() == image)
                return id;
        // Images that no id names show as "?".
        return "?";
    }

    std::map<std::string, std::shared_ptr<NullImage>> images;
    Lines lines;
    int rects = 0;
};

TEST_F(ButtonWidgetTest, EachStateDrawsItsImageAndLabel)
{
    TestSupport::InstalledPixelServices services;
    for (const char* id : {"N", "O", "D", "X"})
        services->AddImage(id, 20, 10);
    TestSupport::TestFont font;
    mButton->SetFont(&font);
    mButton->SetLabel(L"ok");
    // Red 10 marks the plain label colour and red 20 the hover colour.
    mButton->SetColor(ButtonWidget::kLabel, Color(10, 0, 0));
    mButton->SetColor(ButtonWidget::kLabelOver, Color(20, 0, 0));

    struct Case {
        const char* what;
        const char* over;
        const char* down;
        const char* disabledImage;
        bool hovered;
        bool pressed;
        bool disabled;
        bool inverted;
        double overAlpha;
        Lines expected;
    };
    // The images are centred on the button at (100, 100): their centre is at (110, 105).
    // Label: x = (100 - 20) / 2 = 40, y = (15 + 50 - 2.5 - 1) / 2 = 30.75.
    const Case cases[] = {
        {"at rest", "O", "D", "X", false, false, false, false, 0.0, {"N at 110,105 alpha 255", "label ok at 40,31 colour 10"}},
        {"hovered", "O", "D", "X", true, false, false, false, 0.0, {"O at 110,105 alpha 255", "label ok at 40,31 colour 20"}},
        {"fading hover", "O", "D", "X", false, false, false, false, 0.5,
         {"N at 110,105 alpha 255", "O at 110,105 alpha 127", "label ok at 40,31 colour 10"}},
        {"pressed", "O", "D", "X", true, true, false, false, 0.0, {"D at 110,105 alpha 255", "label ok at 41,32 colour 20"}},
        {"pressed without a down image", "O", "", "X", true, true, false, false, 0.0,
         {"O at 111,106 alpha 255", "label ok at 41,32 colour 20"}},
        {"disabled", "O", "D", "X", false, false, true, false, 0.0, {"X at 110,105 alpha 255", "label ok at 40,31 colour 10"}},
        {"disabled without a disabled image", "O", "D", "", false, false, true, false, 0.0,
         {"N at 110,105 alpha 255", "label ok at 40,31 colour 10"}},
        {"inverted at rest", "O", "D", "X", false, false, false, true, 0.0, {"D at 110,105 alpha 255", "label ok at 41,32 colour 20"}},
        {"inverted while pressed", "", "D", "X", true, true, false, true, 0.0, {"N at 110,105 alpha 255", "label ok at 40,31 colour 20"}},
    };
    for (const Case& c : cases) {
        // Every setter runs in every case, so no state leaks from one case to the next.
        mButton->SetNormalImage("N");
        mButton->SetOverImage(c.over);
        mButton->SetDownImage(c.down);
        mButton->SetDisabledImage(c.disabledImage);
        mButton->SetMouseOver(c.hovered);
        mButton->SetPressed(c.pressed);
        mButton->SetDisabled(c.disabled);
        mButton->SetInverted(c.inverted);
        mButton->SetOverAlpha(c.overAlpha);
        RecordingGraphics g;
        // A copy of the services' images, so each drawn picture resolves to its id.
        g.images = services->images;
        mButton->Draw(g);
        EXPECT_EQ(g.lines, c.expected) << c.what;
        // No bevel rectangles are drawn while an image is present.
        EXPECT_EQ(g.rects, 0) << c.what;
    }
}

// A button draws the same images frame after frame: each look asks the
// scene services once, and again only after an image has changed.
TEST_F(ButtonWidgetTest, LooksAreLookedUpOnceUntilAnImageChanges)
{
    struct CountingServices : TestSupport::FakeSceneServices {
        std::shared_ptr<Image> GetImage(const std::string& idOrPath) override
        {
            ++lookUps;
            return FakeSceneServices::GetImage(idOrPath);
        }
        int lookUps = 0;
    };
    const auto services = std::make_shared<CountingServices>();
    // Installed for this test only and removed at the end, since services is a local.
    SetSceneServices(services);
    services->AddImage("N", 20, 10);
    services->AddImage("O", 20, 10);
    mButton->SetNormalImage("N");
    mButton->SetOverImage("O");
    const auto draw = [&] {
        RecordingGraphics g;
        g.images = services->images;
        mButton->Draw(g);
        return g.lines;
    };
    EXPECT_EQ(draw(), Lines{"N at 110,105 alpha 255"});
    EXPECT_EQ(draw(), Lines{"N at 110,105 alpha 255"});
    mButton->SetMouseOver(true);
    EXPECT_EQ(draw(), Lines{"O at 110,105 alpha 255"});
    mButton->SetMouseOver(false);
    EXPECT_EQ(draw(), Lines{"N at 110,105 alpha 255"});
    // Four draws and two looks, each looked up once.
    EXPECT_EQ(services->lookUps, 2);
    // A new picture under the id (announced, as the resource manager does) is drawn.
    services->AddImage("N", 30, 10);
    // The new picture is 30 wide, so its centre is 100 + 15 = 115.
    EXPECT_EQ(draw(), Lines{"N at 115,105 alpha 255"});
    // Only the changed look is looked up again.
    EXPECT_EQ(services->lookUps, 3);
    SetSceneServices(nullptr);
}

// A button's image is placed by its transform's rotation and scale about the
// image's centre: the product rotation x scale x translation, element for
// element, whether turned or not.
TEST_F(ButtonWidgetTest, TheImageIsTurnedAndScaledAboutItsCentre)
{
    struct MatrixGraphics : Graphics {
        void DrawImageMatrixEx(Image*, const Matrix3x3* m, const DrawParams*) override { matrices.push_back(*m); }
        std::vector<Matrix3x3> matrices;
    };
    TestSupport::InstalledPixelServices services;
    const auto image = services->AddImage("N", 20, 10);
    mButton->SetNormalImage("N");
    struct Case {
        float rotation;
        float scaleX;
        float scaleY;
    } const cases[] = {{0.0f, 1.0f, 1.0f}, {0.0f, 1.5f, 0.5f}, {0.5f, 1.0f, 1.0f}, {2.0f, 0.75f, 2.0f}};
    for (const Case& c : cases) {
        const Matrix3 turn = Matrix3::MakeRotation(c.rotation).Multiply(Matrix3::MakeScale(c.scaleX, c.scaleY));
        mButton->SetTransform(turn);
        MatrixGraphics drawn;
        mButton->Draw(drawn);
        MatrixGraphics expected;
        // The expected matrix comes from the base Graphics::DrawImageTransformed, given the
        // transform followed by a move to the image centre (110, 105), and is recorded through the
        // same override, so the two can be compared exactly.
        expected.DrawImageTransformed(image.get(), turn.Multiply(Matrix3::MakeTranslation(110.0f, 105.0f)), 0.0f,
                                      0.0f);
        ASSERT_EQ(drawn.matrices.size(), 1u) << c.rotation;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(drawn.matrices[0].m[i], expected.matrices[0].m[i]) << c.rotation << " " << c.scaleX << " " << i;
    }
}

TEST_F(ButtonWidgetTest, ImagelessButtonsDrawABevelUnlessTold)
{
    struct Case {
        bool pressed;
        bool frameNoDraw;
        int rects;
        const char* label;
    } const cases[] = {{false, false, 7, "label ok at 0,0 colour 0"},
                       {true, false, 7, "label ok at 1,1 colour 0"},
                       {false, true, 0, "label ok at 0,0 colour 0"}};
    mButton->SetLabel(L"ok");
    for (const Case& c : cases) {
        mButton->SetPressed(c.pressed);
        // Hover follows pressed, and the hover label colour is set to black, so every case records
        // colour 0.
        mButton->SetMouseOver(c.pressed);
        mButton->SetFrameNoDraw(c.frameNoDraw);
        mButton->SetColor(ButtonWidget::kLabelOver, Color(0, 0, 0));
        RecordingGraphics g;
        mButton->Draw(g);
        EXPECT_EQ(g.rects, c.rects);
        EXPECT_EQ(g.lines, Lines{c.label});
    }
    // A button drawn by its clip draws nothing itself, not even its label.
    mButton->SetDrawnByClip(true);
    RecordingGraphics g;
    mButton->Draw(g);
    EXPECT_TRUE(g.lines.empty());
    EXPECT_EQ(g.rects, 0);
}

} // namespace
