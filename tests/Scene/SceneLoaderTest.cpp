// Scene files: outer structure, error texts, failed loads, clip paths, the
// element kinds with their attributes, the platform filter, includes, merges
// and imports, and damaged or hostile files.
#include "Renderer/Graphics.h"
#include "Renderer/NullRenderer.h"
#include "Scene/ClipVar.h"
#include "Scene/FrameRenderable.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Scene/Rotator.h"
#include "Scene/Scaler.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "Scene/Waver.h"
#include "Support/InstalledRenderer.h"
#include "Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vela;
using TestSupport::SceneWithRoot;

namespace {

// Copies the characters byte for byte and adds no terminator, so an empty text gives an empty
// buffer; the EmptyFile case below relies on this.
std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Builds a fresh scene and loads it from memory. The scene is returned whether the load succeeded
// or not, so callers can still read its error text, root and sections. The load's own result goes
// out through the optional pointer, which may be null.
std::shared_ptr<Scene> LoadText(const std::string& text, bool* result = nullptr)
{
    auto scene = Scene::Create();
    const bool loaded = scene->LoadFromMemory(TextBytes(text), "test.xml");
    if (result)
        *result = loaded;
    return scene;
}

// Wraps the body with SceneWithRoot and drops the load result. Callers check IsLoaded or
// GetLastError themselves when it matters.
std::shared_ptr<Scene> LoadRoot(const std::string& body) { return LoadText(SceneWithRoot(body)); }

// Opens `depth` elements, each named 'n', then closes them all. For example, ("clip", 2) gives
// "<clip name='n'><clip name='n'></clip></clip>", and a depth of zero gives an empty string.
std::string Nested(const char* element, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += std::string("<") + element + " name='n'>";
    for (int i = 0; i < depth; ++i)
        text += std::string("</") + element + ">";
    return text;
}

// Keeps the scene services installed for the whole test. Tests register images and strings on
// mServices before loading, so the loader's look-ups find them.
class SceneLoaderTest : public ::testing::Test {
protected:
    TestSupport::InstalledSceneServices mServices;
};

// One whole-file case: the text, whether both LoadFromMemory and IsLoaded should report success,
// and the expected error.
struct StructureCase {
    const char* name;
    std::string text;
    bool loads;
    const char* error; // exact text, or empty to accept any message
};

class SceneStructureTest : public ::testing::TestWithParam<StructureCase> {
};

// Checks that the returned flag and IsLoaded agree with the case. A successful load must also
// leave no error text behind.
TEST_P(SceneStructureTest, LoadsOrFailsWithItsMessage)
{
    const StructureCase& c = GetParam();
    bool loaded = false;
    const auto scene = LoadText(c.text, &loaded);
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(scene->IsLoaded(), c.loads);
    if (c.loads) {
        EXPECT_TRUE(scene->GetLastError().empty()) << scene->GetLastError();
        return;
    }
    // An empty expected error accepts any non-empty message. It is used where the exact wording is
    // not pinned down, such as the truncated and malformed files.
    if (*c.error)
        EXPECT_EQ(scene->GetLastError(), c.error);
    else
        EXPECT_FALSE(scene->GetLastError().empty());
    // A failed load leaves an empty root.
    ASSERT_TRUE(scene->GetRoot());
    // After a failure the root is emptied but kept under its fixed name, and no section is left in
    // progress.
    EXPECT_EQ(scene->GetRoot()->GetName(), "_root");
    EXPECT_EQ(scene->GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(scene->GetSectionState(), Scene::kSectionIdle);
}

// Test names come from each case's name, so every name must be unique and usable as an identifier.
// SectionsInAnyOrder shows that a prolog, comments, repeated variables sections and junk after the
// closing scene tag are all accepted. ExcludedClosedElementWithChildren shows that an element
// dropped by the platform filter must still obey the closing rule. Nesting kMaxNesting - 1 clips
// inside the root loads, while 5000 clips or 300 Image elements fail with the depth message.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneStructureTest,
    ::testing::Values(
        StructureCase{"Minimal", "<scene><root/></scene>", true, ""},
        StructureCase{"SectionsInAnyOrder",
                      "<?xml version='1.0'?><!-- c --><scene><variables/><root><clip name='a'/></root>"
                      "<library/><variables/></scene>trailing junk <<<",
                      true, ""},
        StructureCase{"PropertiesSkippedWhole",
                      "<scene><properties><a><root/><b>x</b></a></properties><root/></scene>", true, ""},
        StructureCase{"NoRoot", "<scene><library><clip name='t'/></library></scene>", false,
                      "Brak sekcji 'root' w scenie !"},
        StructureCase{"EmptyFile", "", false, "Brak sekcji 'root' w scenie !"},
        StructureCase{"SecondRoot", "<scene><root/><root/></scene>", false, "Nieoczekiwana sekcja 'root' "},
        StructureCase{"SecondLibrary", "<scene><library/><root/><library/></scene>", false,
                      "Nieoczekiwana sekcja 'library' "},
        StructureCase{"CapitalScene", "<Scene><root/></Scene>", false,
                      "Oczekiwalem sekcji 'scene'a dostalem 'Scene'"},
        StructureCase{"EndTagFirst", "</scene><scene><root/></scene>", false, "Nieoczekiwana sekcja 'scene'"},
        StructureCase{"TextBetweenSections", "<scene>words<root/></scene>", false, "Nieoczekiwana sekcja '#text' "},
        StructureCase{"UnknownSection", "<scene><stage/><root/></scene>", false, "Nieoczekiwana sekcja 'stage' "},
        StructureCase{"TextInVariables", "<scene><root/><variables>words</variables></scene>", false,
                      "Nieoczekiwana sekcja '#text' "},
        StructureCase{"UnknownVariableElement", "<scene><root/><variables><number/></variables></scene>", false,
                      "Nieoczekiwany obiekt 'number' "},
        StructureCase{"ClosedElementWithChildren", SceneWithRoot("<text name='t'><clip/></text>"), false,
                      "Brak zamkniecia elementu"},
        StructureCase{"ExcludedClosedElementWithChildren",
                      SceneWithRoot("<FilledRect platform='mac'><clip/></FilledRect>"), false,
                      "Brak zamkniecia elementu"},
        StructureCase{"VarWithChildren", "<scene><root/><variables><var name='a'><x/></var></variables></scene>",
                      false, "Brak zamkniecia elementu"},
        StructureCase{"TruncatedInsideClip", "<scene><root><clip name='a'><clip name='b'>", false, ""},
        StructureCase{"TruncatedAfterEndTag", "<scene><root><clip name='a'></clip>", false,
                      "Brak zamkniecia elementu"},
        StructureCase{"TruncatedBeforeSceneEnd", "<scene><root/>", false, "Brak zamkniecia elementu"},
        StructureCase{"TruncatedInsideGraph", SceneWithRoot("<graph><node name='a'>"), false,
                      "Brak zamkniecia elementu"},
        StructureCase{"MalformedTag", SceneWithRoot("<clip name='a' <clip/>"), false, ""},
        StructureCase{"NestedAtTheLimit", SceneWithRoot(Nested("clip", Scene::kMaxNesting - 1)), true, ""},
        StructureCase{"NestedTooDeep", SceneWithRoot(Nested("clip", 5000)), false,
                      "Elements nested deeper than 100 levels"},
        StructureCase{"ImagesNestedTooDeep", SceneWithRoot(Nested("Image", 300)), false,
                      "Elements nested deeper than 100 levels"}),
    [](const ::testing::TestParamInfo<StructureCase>& testInfo) { return std::string(testInfo.param.name); });

// The second root fails the load only after the library and variables were read, and both stay.
// The first root's clip is gone, because a failed load leaves the root empty.
TEST_F(SceneLoaderTest, FailedLoadKeepsLibraryAndVariablesReadBefore)
{
    bool loaded = true;
    const auto scene = LoadText("<scene><library><clip name='t'/></library>"
                                "<variables><var name='v' value='1'/></variables>"
                                "<root><clip name='a'/></root><root/></scene>",
                                &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(scene->GetClip("_library.t"));
    EXPECT_FALSE(scene->GetClip("_root.a"));
    EXPECT_TRUE(scene->GetVariable("v"));
}

// With the scratch folder mounted, a file that does not exist fails the load, and the error text
// ends with the path exactly as it was given.
TEST_F(SceneLoaderTest, MissingFileFailsWithItsPath)
{
    TestSupport::MountedScratchFolder files;
    ASSERT_TRUE(files.IsMounted());
    const auto scene = Scene::Create();
    EXPECT_FALSE(scene->Load("properties/menu/Nothing.xml"));
    EXPECT_EQ(scene->GetLastError(), "Nie mogę otworzyć pliku properties/menu/Nothing.xml");
}

// The root's name attribute is ignored, and it is always "_root". Its position and colour
// attributes are read as on any clip, so transx='5' moves it.
TEST_F(SceneLoaderTest, RootIsAlwaysNamedRootAndReadLikeAClip)
{
    const auto scene = LoadText("<scene><root name='Main' transx='5' color='0xFF808080'><clip name='a'/></root></scene>");
    const auto root = scene->GetClip("_root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "_root");
    EXPECT_EQ(root->GetPosition().x, 5.0f);
    EXPECT_EQ(scene->GetClip("_root.a")->GetFullPath(), "_root.a");
    // The root's colour reaches the child read before it was set.
    EXPECT_EQ(scene->GetClip("_root.a")->GetColor(), Color(128, 128, 128, 255));
}

// Paths start with "_root" or "_library", are case-sensitive, and a trailing dot resolves to the
// clip before it. Every path listed in the loop, including "" and ".", names nothing. A path of
// 150 segments just finds no clip and returns null.
TEST_F(SceneLoaderTest, ClipPathsSelectRootOrLibraryAndDescend)
{
    const auto scene = LoadText("<scene><library><clip name='t'><clip name='u'/></clip></library>"
                                "<root><clip name='a'><clip name='b'/><clip name=''/></clip></root></scene>");
    const auto a = scene->GetClip("_root.a");
    ASSERT_TRUE(a);
    EXPECT_EQ(scene->GetClip("_root"), scene->GetRoot());
    EXPECT_EQ(scene->GetClip("_root."), scene->GetRoot());
    EXPECT_EQ(scene->GetClip("_root.a.b"), a->GetChildAt(0));
    EXPECT_EQ(scene->GetClip("_root.a."), a);
    EXPECT_EQ(scene->GetClip("_library.t.u"), scene->GetLibrary()->GetChildAt(0)->GetChildAt(0));
    for (const char* path : {"", "_Root", "root.a", "_root.x", "_root.a.b.c", "_library.a", "."})
        EXPECT_FALSE(scene->GetClip(path)) << path;
    std::string deep = "_root";
    for (int i = 0; i < 150; ++i)
        deep += ".a";
    EXPECT_FALSE(scene->GetClip(deep));
}

// Expected placement: position, scale, and rotation in radians.
struct PlacementCase {
    const char* attributes;
    float x, y, sx, sy, rotation;
};

// The cases show the following rules. scale sets both axes and scaleY then overrides y. Attribute
// names ignore case (SCALEX). A flip negates its axis after scaling. rotate is in degrees, wrapped
// into one turn: 450 gives 90°, which is π/2, and -90 gives 270°, which is 3π/2. ScreenAlign right
// with transx -10 gives 1014, and center/bottom give 512 and 768, so the screen is 1024×768.
// 'Center' with a capital letter is not recognised for ScreenAlign, while ScreenVAlign accepts it.
// Empty values and 1e39, which overflows a float, leave the defaults.
TEST_F(SceneLoaderTest, CommonAttributesPlaceTheClip)
{
    const PlacementCase cases[] = {
        {"scale='2' scaleY='3'", 0, 0, 2, 3, 0},
        {"SCALEX='4'", 0, 0, 4, 1, 0},
        {"bFlipH='true' scale='2'", 0, 0, -2, 2, 0},
        {"bFlipV='1'", 0, 0, 1, -1, 0},
        {"rotate='450'", 0, 0, 1, 1, 1.5707964f},
        {"rotate='-90'", 0, 0, 1, 1, 4.712389f},
        {"transx='3' transy='4'", 3, 4, 1, 1, 0},
        {"ScreenAlign='right' transx='-10'", 1014, 0, 1, 1, 0},
        {"ScreenAlign='center' ScreenVAlign='bottom'", 512, 768, 1, 1, 0},
        {"ScreenAlign='Center' ScreenVAlign='center'", 0, 384, 1, 1, 0},
        {"scale='' transx='' transy='1e39'", 0, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        const auto scene = LoadRoot(std::string("<clip name='c' ") + c.attributes + "/>");
        const auto clip = scene->GetClip("_root.c");
        ASSERT_TRUE(clip) << c.attributes;
        EXPECT_FLOAT_EQ(clip->GetPosition().x, c.x) << c.attributes;
        EXPECT_FLOAT_EQ(clip->GetPosition().y, c.y) << c.attributes;
        EXPECT_FLOAT_EQ(clip->GetScale().x, c.sx) << c.attributes;
        EXPECT_FLOAT_EQ(clip->GetScale().y, c.sy) << c.attributes;
        EXPECT_NEAR(clip->GetRotation(), c.rotation, 1e-5f) << c.attributes;
    }
}

// Booleans accept 't', '1' and 'TRUE'. group is read as binary digits, skipping non-digits: '101'
// and '1 0 1' give 5, and 'x1y1' gives binary 11, which is 3. An empty group means all bits set.
// Each digit shifts the earlier ones left within 32 bits, so a 1 followed by 32 zeros ends as 0.
TEST_F(SceneLoaderTest, ClipFlagsAndGroups)
{
    const auto scene = LoadRoot("<clip name='a' visible='false' bDrawCenter='t' CenterColor='0xFF00FF00' "
                                "drawAbsolute='1' absoluteSize='TRUE' group='101'/>"
                                "<clip name='b' group='1 0 1'/><clip name='c' group=''/>"
                                "<clip name='d' group='100000000000000000000000000000000'/>"
                                "<clip name='e' group='x1y1'/>");
    const auto a = scene->GetClip("_root.a");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(a->GetDrawCenter());
    EXPECT_EQ(a->GetCenterColor(), 0xFF00FF00u);
    EXPECT_TRUE(a->GetDrawAbsolute());
    EXPECT_TRUE(a->GetAbsoluteSize());
    EXPECT_EQ(a->GetGroup(), 5u);
    EXPECT_EQ(scene->GetClip("_root.b")->GetGroup(), 5u);
    EXPECT_EQ(scene->GetClip("_root.c")->GetGroup(), 0xFFFFFFFFu);
    EXPECT_EQ(scene->GetClip("_root.d")->GetGroup(), 0u);
    EXPECT_EQ(scene->GetClip("_root.e")->GetGroup(), 3u);
}

// The platform list is split on commas, trimmed and compared without case. Any '!' entry that
// matches excludes the element even when another entry includes it ("!pc,all"). The cases show
// that, under test, the platform matches pc, desktop and all, but not mac, tablet, iphone or
// idevice.
TEST_F(SceneLoaderTest, PlatformFilter)
{
    mServices->AddImage("IMG", 8, 8);
    const std::pair<const char*, bool> cases[] = {
        {"!mac,!ipad", false}, {"all, !mac", true}, {"PC", true},     {"mac", false},
        {"tablet", false},     {"desktop", true},   {"", true},       {"idevice", false},
        {"!pc,all", false},    {"iphone,pc", true}, {" pc ", true},   {"!all", false},
    };
    // Each kind is tried with every platform string. Path='IMG' gives the Image kind a registered
    // image, so only the filter can drop it.
    for (const auto& [platform, included] : cases) {
        // Kinds with children: an excluded one is skipped with everything inside it.
        for (const char* element : {"clip", "Image", "waver", "Animation"}) {
            const auto scene = LoadRoot(std::string("<") + element + " name='x' Path='IMG' platform='" + platform +
                                        "'><clip name='inner'/></" + element + "><clip name='after'/>");
            // An excluded element never fails the load, and the sibling after it is always read.
            EXPECT_TRUE(scene->IsLoaded()) << element << " " << platform << scene->GetLastError();
            EXPECT_EQ(static_cast<bool>(scene->GetClip("_root.x")), included) << element << " " << platform;
            EXPECT_EQ(static_cast<bool>(scene->GetClip("_root.x.inner")), included) << element << " " << platform;
            EXPECT_TRUE(scene->GetClip("_root.after")) << element << " " << platform;
        }
        // Kinds that close at once.
        for (const char* element : {"FilledRect", "int", "text"}) {
            // Self-closing kinds are filtered the same way, though they have no children to skip.
            const auto scene = LoadRoot(std::string("<") + element + " name='x' platform='" + platform + "'/>");
            EXPECT_EQ(static_cast<bool>(scene->GetClip("_root.x")), included) << element << " " << platform;
        }
    }
}

// An unknown element such as the misspelt 'clipp' is skipped together with everything inside it.
// The load still succeeds, and siblings, later clips and the variables section are still read.
TEST_F(SceneLoaderTest, UnknownElementIsSkippedWithItsContents)
{
    bool loaded = false;
    const auto scene = LoadText("<scene><root><clip name='a'><clipp name='typo'><clip name='lost'/></clipp>"
                                "<clip name='after'/><Unknown/></clip><clip name='b'/></root>"
                                "<variables><var name='kept' value='1'/></variables></scene>",
                                &loaded);
    EXPECT_TRUE(loaded) << scene->GetLastError();
    EXPECT_TRUE(scene->GetClip("_root.a.after"));
    EXPECT_TRUE(scene->GetClip("_root.b"));
    EXPECT_FALSE(scene->GetClip("_root.a.lost"));
    EXPECT_FALSE(scene->GetClip("_root.lost"));
    EXPECT_TRUE(scene->GetVariable("kept"));
}

// Animation is read as a clip with its own position and colour. Its Timelines block is consumed
// without producing clips or breaking the siblings after it. A SoundXAudio becomes an invisible
// clip unless its path is 'null', in which case it makes none. A particle element does not stop
// the clip after it from loading.
TEST_F(SceneLoaderTest, LaterElementKindsAreReadWithoutLosingTheRest)
{
    const auto scene = LoadRoot("<Animation name='anim' transx='7' color='0xFF00FF00'>"
                                "<clip name='PIVOT_arm'><clip name='arm'/></clip>"
                                "<Timelines><Timeline Id='arm'><KeyFrame><Time value='0'/><Position x='1' y='2'/>"
                                "</KeyFrame></Timeline><NamedFrames><NamedFrame Name='a' Time='3'/></NamedFrames>"
                                "</Timelines>"
                                "<SoundXAudio name='sound' path='sounds/x.ogg'/><SoundXAudio name='none' path='null'/>"
                                "<clip name='after'/></Animation>"
                                "<particle name='sparks' Path='PARTICLE_X'/><clip name='last'/>");
    const auto anim = scene->GetClip("_root.anim");
    ASSERT_TRUE(anim) << scene->GetLastError();
    EXPECT_EQ(anim->GetPosition().x, 7.0f);
    EXPECT_EQ(anim->GetOwnColor(), Color(0, 255, 0, 255));
    EXPECT_TRUE(scene->GetClip("_root.anim.PIVOT_arm.arm"));
    EXPECT_TRUE(scene->GetClip("_root.anim.after"));
    const auto sound = scene->GetClip("_root.anim.sound");
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->IsVisible());
    EXPECT_FALSE(scene->GetClip("_root.anim.none"));
    EXPECT_TRUE(scene->GetClip("_root.last"));
}

// A 40×20 image is centred on its position by default: align='left' and valign='top' move it by
// half its size, so 100+20=120 and 100+10=110. ImageEx scales that offset: half of 40, times scale
// 2, gives -40. visible='0' turns off the image's drawing, not the clip. The ARGB colour
// 0x80FF0000 becomes a tint of (255, 0, 0, 128). A path with no image drops the element and its
// children.
TEST_F(SceneLoaderTest, ImageElements)
{
    mServices->AddImage("IMG_BOX", 40, 20);
    mServices->AddSheet("IMG_SHEET", 64, 32, 4, 2, ImageAnimation::kLoop, 10);
    const auto scene = LoadRoot(
        "<Image name='box' Path='IMG_BOX' transx='100' transy='100' align='left' valign='top' visible='0' "
        "color='0x80FF0000' Additive='1' UseAlpha='false' Filtering='0' fUPan='5'><clip name='child'/></Image>"
        "<ImageEx name='right' Path='IMG_BOX' align='right' valign='bottom' scale='2'/>"
        "<Image name='sheet' Path='IMG_SHEET' iStartFrame='3' Paused='1' ReversedAnim='true'/>"
        "<Image name='missing' Path='NO_SUCH'><clip name='dropped'/></Image><clip name='after'/>");
    const auto box = scene->GetClip("_root.box");
    ASSERT_TRUE(box) << scene->GetLastError();
    EXPECT_EQ(box->GetPosition().x, 120.0f);
    EXPECT_EQ(box->GetPosition().y, 110.0f);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_TRUE(scene->GetClip("_root.box.child"));
    const auto image = scene->GetImage("_root.box");
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->IsDrawEnabled());
    EXPECT_EQ(image->GetTint(), Color(255, 0, 0, 128));
    EXPECT_FALSE(image->GetFiltering());
    EXPECT_FALSE(image->IsAnimated());

    const auto right = scene->GetClip("_root.right");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetPosition().x, -40.0f);
    EXPECT_EQ(right->GetPosition().y, -20.0f);

    const auto sheet = scene->GetImage("_root.sheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->IsAnimated());
    EXPECT_TRUE(sheet->IsPaused());
    EXPECT_EQ(sheet->GetCurrentFrame(), 3);
    EXPECT_EQ(sheet->GetColumns(), 4);
    EXPECT_EQ(sheet->GetRows(), 2);

    EXPECT_FALSE(scene->GetClip("_root.missing"));
    EXPECT_FALSE(scene->GetClip("_root.dropped"));
    EXPECT_TRUE(scene->GetClip("_root.after"));
}

// A FilledRect ignores group and keeps all bits set. It defaults to width 1 and opaque white.
// align='left' with width 30 moves it by half its width, to 15. On a Frame, visible='false' turns
// off drawing while the clip stays visible, and an unknown corner image does not stop the frame
// from being made.
TEST_F(SceneLoaderTest, RectangleAndFrameElements)
{
    mServices->AddImage("BORDER", 16, 4);
    const auto scene = LoadRoot("<FilledRect name='plain' group='1'/>"
                                "<FilledRect name='sized' width='30' height='10' color='0x40102030' align='left'/>"
                                "<Frame name='frame' width='50' height='20' borderIm='BORDER' cornerIm='NONE' "
                                "visible='false'/>");
    const auto plain = scene->GetClip("_root.plain");
    ASSERT_TRUE(plain) << scene->GetLastError();
    EXPECT_EQ(plain->GetGroup(), 0xFFFFFFFFu);
    const auto plainRect = std::dynamic_pointer_cast<TRectRenderable>(plain->GetContent());
    ASSERT_TRUE(plainRect);
    EXPECT_EQ(plainRect->GetWidth(), 1.0f);
    EXPECT_EQ(plainRect->GetFillColor(), Color(255, 255, 255, 255));
    const auto sized = std::dynamic_pointer_cast<TRectRenderable>(scene->GetClipContent("_root.sized"));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->GetFillColor(), Color(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(scene->GetClip("_root.sized")->GetPosition().x, 15.0f);
    const auto frame = std::dynamic_pointer_cast<TFrameRenderable>(scene->GetClipContent("_root.frame"));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsDrawEnabled());
    EXPECT_TRUE(scene->GetClip("_root.frame")->IsVisible());
}

// An 'L#' prefix looks the rest up in the strings and keeps the key, while a text without the
// prefix is shown literally. A bare 'L#' is shown as "L#" itself. Horizontal align defaults to
// centre, and valign='middle' is not recognised, which leaves top. A font the services cannot give
// drops the element, but the sibling after it is still read.
TEST_F(SceneLoaderTest, TextElements)
{
    mServices->strings["MENU_PLAY"] = L"Play";
    const auto scene = LoadRoot("<text name='a' sText='L#MENU_PLAY' color='0xFF00FF00' WordWrap='200' width='300' "
                                "height='40' align='right' valign='bottom'/>"
                                "<text2 name='b' sText='L#' sFont='FONT_SMALL' align='left' valign='center'/>"
                                "<text name='c' sText='NO_KEY' valign='middle'/>"
                                "<text name='d' sText='MENU_PLAY' sFont='FONT_MISSING'/><clip name='after'/>");
    const auto a = std::dynamic_pointer_cast<TRenderableString2>(scene->GetClipContent("_root.a"));
    ASSERT_TRUE(a) << scene->GetLastError();
    EXPECT_EQ(a->GetText(), L"Play");
    EXPECT_EQ(a->GetTextKey(), "MENU_PLAY");
    EXPECT_EQ(a->GetTint(), Color(0, 255, 0, 255));
    EXPECT_EQ(a->GetHAlign(), TRenderableString2::kRight);
    EXPECT_EQ(a->GetVAlign(), TRenderableString2::kBottom);
    const auto b = std::dynamic_pointer_cast<TRenderableString2>(scene->GetClipContent("_root.b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetText(), L"L#");
    EXPECT_EQ(b->GetHAlign(), TRenderableString2::kLeft);
    EXPECT_EQ(b->GetVAlign(), TRenderableString2::kVCenter);
    const auto c = std::dynamic_pointer_cast<TRenderableString2>(scene->GetClipContent("_root.c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetText(), L"NO_KEY");
    EXPECT_EQ(c->GetHAlign(), TRenderableString2::kCenter);
    EXPECT_EQ(c->GetVAlign(), TRenderableString2::kTop);
    EXPECT_FALSE(scene->GetClip("_root.d"));
    EXPECT_TRUE(scene->GetClip("_root.after"));
}

// A typed value becomes an invisible clip that ignores placement and has a TClipVar as its content
// and no renderable. Floats are printed with six decimals, and GetInt truncates 2.75 to 2. 't'
// reads as "true", and an unparsable int reads as 0.
TEST_F(SceneLoaderTest, TypedValueElements)
{
    const auto scene = LoadRoot("<int name='i' value='42' transx='9'/><float name='f' value='2.75'/>"
                                "<bool name='b' value='t'/><string name='s' value='hello'/><int name='bad' value='x'/>");
    const auto i = scene->GetClip("_root.i");
    ASSERT_TRUE(i) << scene->GetLastError();
    EXPECT_FALSE(i->IsVisible());
    EXPECT_EQ(i->GetPosition().x, 0.0f);
    const auto value = [&](const char* path) { return std::dynamic_pointer_cast<TClipVar>(scene->GetClipContent(path)); };
    EXPECT_EQ(value("_root.i")->GetText(), "42");
    EXPECT_EQ(value("_root.f")->GetText(), "2.750000");
    EXPECT_EQ(value("_root.f")->GetInt(), 2);
    EXPECT_EQ(value("_root.b")->GetText(), "true");
    EXPECT_EQ(value("_root.s")->GetText(), "hello");
    EXPECT_EQ(value("_root.bad")->GetInt(), 0);
    EXPECT_FALSE(i->GetRenderable());
}

// Damping factors are kept between 0 and 1: 5 and 7 become 1, and -1 becomes 0. Axes that are not
// given keep an amplitude of 1, and bEnabled='0' disables the modifier.
TEST_F(SceneLoaderTest, ModifierElements)
{
    const auto scene = LoadRoot("<rotator name='r' fRotationSpeed='90' fRotationDampingFact='5'><clip name='in'/></rotator>"
                                "<scaler name='s' fScaleX='0.2' fScaleSpeedX='3' fXDampingScaleFact='7' bEnabled='0'/>"
                                "<waver name='w' fWaveScaleX='10' fWaveSpeedX='2' fRotDampingScaleFact='-1'/>");
    const auto rotator = std::dynamic_pointer_cast<TRotator>(scene->GetClip("_root.r")->GetModifier());
    ASSERT_TRUE(rotator);
    EXPECT_EQ(rotator->GetSpeed(), 90.0f);
    EXPECT_EQ(rotator->GetDamping(), 1.0f);
    EXPECT_TRUE(scene->GetClip("_root.r.in"));
    const auto scaler = std::dynamic_pointer_cast<TScaler>(scene->GetClip("_root.s")->GetModifier());
    ASSERT_TRUE(scaler);
    EXPECT_FALSE(scaler->IsEnabled());
    EXPECT_EQ(scaler->GetX().damping, 1.0f);
    EXPECT_EQ(scaler->GetY().amplitude, 1.0f);
    const auto waver = std::dynamic_pointer_cast<TWaver>(scene->GetClip("_root.w")->GetModifier());
    ASSERT_TRUE(waver);
    EXPECT_EQ(waver->GetX().amplitude, 10.0f);
    EXPECT_EQ(waver->GetRotation().damping, 0.0f);
}

// Four elements give three children, and the path 'a' finds the first 'a' that was read.
TEST_F(SceneLoaderTest, SiblingNamesStayUnique)
{
    const auto scene = LoadRoot("<clip name='a' transx='1'/><clip name='a' transx='2'/><clip/><clip/>");
    EXPECT_EQ(scene->GetRoot()->GetChildCount(), 3u);
    EXPECT_EQ(scene->GetClip("_root.a")->GetPosition().x, 1.0f);
}

// An import's transx is added to the template's (10 + 5 = 15). Scale comes from the template,
// while visibility, group ('11' gives 3) and colour come from the import. Children are copied, not
// shared, and the template itself is left unchanged. An empty or unknown id makes no clip. An
// import read before the library that defines its template finds nothing, but the load still
// succeeds.
TEST_F(SceneLoaderTest, ImportCopiesALibraryClipWithPlacementOnTop)
{
    const auto scene = LoadText("<scene><library><clip name='Template' transx='10' scale='2'>"
                                "<clip name='part'/></clip></library>"
                                "<root><import id='Template' name='copy' transx='5' visible='0' group='11'"
                                " color='0x8000FF00'/><import id='Template' name='plain'/>"
                                "<import id='Missing' name='none'/><import id='' name='empty'/></root></scene>");
    const auto copy = scene->GetClip("_root.copy");
    ASSERT_TRUE(copy) << scene->GetLastError();
    EXPECT_EQ(copy->GetPosition().x, 15.0f);
    EXPECT_EQ(copy->GetScale().x, 2.0f);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetGroup(), 3u);
    EXPECT_EQ(copy->GetOwnColor().ToARGB(), 0x8000FF00u) << "the import's colour";
    EXPECT_EQ(scene->GetClip("_root.plain")->GetOwnColor().ToARGB(), 0xFFFFFFFFu) << "opaque white by default";
    EXPECT_TRUE(scene->GetClip("_root.copy.part"));
    EXPECT_NE(scene->GetClip("_root.copy.part"), scene->GetClip("_library.Template.part"));
    EXPECT_EQ(scene->GetClip("_library.Template")->GetPosition().x, 10.0f);
    EXPECT_FALSE(scene->GetClip("_root.none"));
    EXPECT_FALSE(scene->GetClip("_root.empty"));

    const auto late = LoadText("<scene><root><import id='T' name='copy'/></root>"
                               "<library><clip name='T'/></library></scene>");
    EXPECT_TRUE(late->IsLoaded());
    EXPECT_FALSE(late->GetClip("_root.copy"));
}

// Each level imports the one below twice, so the clip counts go 3, 7, 15, and level n holds
// 2^(n+2) - 1 clips. Level 15 alone is 131071, so the 100000-clip budget stops the load well
// before level 39.
TEST_F(SceneLoaderTest, ImportsThatMultiplyEndAtTheClipBudget)
{
    std::string library = "<clip name='L0'><clip/><clip/></clip>";
    for (int level = 1; level < 40; ++level)
        library += "<clip name='L" + std::to_string(level) + "'><import id='L" + std::to_string(level - 1) +
                   "'/><import id='L" + std::to_string(level - 1) + "'/></clip>";
    bool loaded = true;
    const auto scene = LoadText("<scene><library>" + library + "</library><root/></scene>", &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(scene->GetLastError(), "Scene holds more than 100000 clips");
}

// A second load replaces the clips, but variables and graphs stay. The second file's 'v' is
// appended as another entry, so the list holds two, and the look-up by name still gives the first
// value.
TEST_F(SceneLoaderTest, ReloadingKeepsVariablesAndGraphs)
{
    const auto scene = Scene::Create();
    ASSERT_TRUE(scene->LoadFromMemory(TextBytes("<scene><root><clip name='a'/><graph><node name='n'/></graph></root>"
                                            "<variables><var name='v' value='first'/></variables></scene>"),
                                      "one.xml"));
    ASSERT_TRUE(scene->LoadFromMemory(TextBytes("<scene><root><clip name='b'/></root>"
                                            "<variables><var name='v' value='second'/></variables></scene>"),
                                      "two.xml"));
    EXPECT_FALSE(scene->GetClip("_root.a"));
    EXPECT_TRUE(scene->GetClip("_root.b"));
    EXPECT_EQ(scene->GetVariable("v")->mValue, "first");
    EXPECT_EQ(scene->GetVariables().size(), 2u);
    EXPECT_EQ(scene->GetGraphs().size(), 1u);
}

// Overflowing, negative, NaN and extreme values must neither fail the load nor break updates and
// drawing. Forty binary ones keep the low 32 bits, which are all set. Five large updates and draws
// against the null renderer exercise them all, and an int too large to parse reads as 0.
TEST_F(SceneLoaderTest, AbsurdNumbersLoadAndDraw)
{
    mServices->AddSheet("SHEET", 64, 64, 4, 4, ImageAnimation::kLoop, 1);
    mServices->AddImage("TINY", 1, 1);
    const auto scene = LoadRoot("<clip name='a' transx='1e38' scale='nan' rotate='1e30' group='1111111111111111111111111111111111111111'/>"
                                "<Image name='i' Path='SHEET' iStartFrame='-99999999' fUPan='1e30' fVPan='-1e30'/>"
                                "<Image name='j' Path='TINY' iStartFrame='2147483647' scale='0'/>"
                                "<text name='t' sText='WWW' WordWrap='1' width='-5' height='1e38'/>"
                                "<FilledRect name='r' width='1e38' height='-1e38'/>"
                                "<int name='n' value='99999999999'/><float name='f' value='1e39'/>"
                                "<waver name='w' fWaveScaleX='1e38' fWaveSpeedX='1e38'/>");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    EXPECT_EQ(scene->GetClip("_root.a")->GetGroup(), 0xFFFFFFFFu);
    TestSupport::InstalledRenderer<NullRenderer> renderer;
    Graphics graphics;
    for (int frame = 0; frame < 5; ++frame) {
        scene->Update(1000.0f);
        scene->Draw(graphics);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<TClipVar>(scene->GetClipContent("_root.n"))->GetInt(), 0);
}

// Files are written into a scratch folder that must be mounted first. LoadFile ignores the result
// and leaves the checks to each test.
class SceneFileTest : public SceneLoaderTest {
protected:
    void SetUp() override { ASSERT_TRUE(mFiles.IsMounted()); }

    std::shared_ptr<Scene> LoadFile(const std::string& name)
    {
        auto scene = Scene::Create();
        scene->Load(name);
        return scene;
    }

    TestSupport::MountedScratchFolder mFiles;

    void Write(const std::string& name, const std::string& text) { TestSupport::WriteSceneFile(mFiles, name, text); }
};

// Included clips go to the top-level library even when the include stands inside a clip or in the
// root. A missing include is skipped. A broken file keeps the clips read before the error and
// loses the rest. A file whose outer element is scene adds nothing, and none of this fails the
// outer load.
TEST_F(SceneFileTest, IncludeReadsALibraryFile)
{
    Write("lib/common.xml", "<library><clip name='Shared'/><clip name='Other'/></library>");
    Write("lib/broken.xml", "<library><clip name='Before'/><text name='bad'><x/></text><clip name='After'/></library>");
    Write("lib/notlibrary.xml", "<scene><root/></scene>");
    Write("menu.xml", "<scene><library><clip name='Own'><include name='lib/common.xml'/></clip>"
                             "<include name='lib/missing.xml'/><include name='lib/broken.xml'/>"
                             "<include name='lib/notlibrary.xml'/><clip name='Last'/></library>"
                             "<root><include name='lib/common.xml'/><clip name='a'/></root></scene>");
    const auto scene = LoadFile("menu.xml");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    // Included clips go to the top-level library, wherever the include stands.
    EXPECT_TRUE(scene->GetClip("_library.Shared"));
    EXPECT_TRUE(scene->GetClip("_library.Other"));
    EXPECT_FALSE(scene->GetClip("_library.Own.Shared"));
    EXPECT_TRUE(scene->GetClip("_library.Before"));
    EXPECT_FALSE(scene->GetClip("_library.After"));
    EXPECT_TRUE(scene->GetClip("_library.Last"));
    EXPECT_EQ(scene->GetRoot()->GetChildCount(), 1u);
}

// A file cannot include itself, directly or through another file. The path './sub/../ping.xml'
// still counts as ping.xml, so each file's clips are read once and the clips after the refused
// include are kept.
TEST_F(SceneFileTest, SelfIncludingFilesAreRefused)
{
    Write("self.xml", "<library><clip name='Once'/><include name='self.xml'/><clip name='Tail'/></library>");
    Write("ping.xml", "<library><clip name='Ping'/><include name='pong.xml'/></library>");
    Write("pong.xml", "<library><clip name='Pong'/><include name='./sub/../ping.xml'/></library>");
    Write("scene.xml", "<scene><library><include name='self.xml'/><include name='ping.xml'/></library>"
                              "<root/></scene>");
    const auto scene = LoadFile("scene.xml");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    EXPECT_TRUE(scene->GetClip("_library.Once"));
    EXPECT_TRUE(scene->GetClip("_library.Tail"));
    EXPECT_TRUE(scene->GetClip("_library.Ping"));
    EXPECT_TRUE(scene->GetClip("_library.Pong"));
}

// A merge brings in the other scene's root clips whose names are still free: the local 'first'
// keeps x 50, and 'second' joins at world x 102, which is the root's 100 plus 2. Merged clips sit
// where the merge stands, before 'after'. A missing or empty scene is skipped, and a merge in the
// library brings library clips.
TEST_F(SceneFileTest, MergeMovesClipsWhoseNamesAreFree)
{
    Write("parts.xml", "<scene><library><clip name='L1'/></library>"
                              "<root><clip name='first' transx='1'/><clip name='second' transx='2'/></root></scene>");
    Write("main.xml", "<scene><library><merge scene='parts.xml'/></library>"
                             "<root transx='100'><clip name='first' transx='50'/><merge scene='parts.xml'/>"
                             "<merge scene='missing.xml'/><merge scene=''/><clip name='after'/></root></scene>");
    const auto scene = LoadFile("main.xml");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    const auto root = scene->GetRoot();
    ASSERT_EQ(root->GetChildCount(), 3u);
    EXPECT_EQ(root->GetChildAt(0)->GetPosition().x, 50.0f);
    EXPECT_EQ(root->GetChildAt(1)->GetName(), "second");
    EXPECT_EQ(root->GetChildAt(1)->GetWorldPosition().x, 102.0f);
    EXPECT_EQ(root->GetChildAt(2)->GetName(), "after");
    EXPECT_TRUE(scene->GetClip("_library.L1"));
}

// a.xml merges b.xml, which merges a.xml again, and a.xml's variables section merges a.xml itself.
// Each file is read once, so the load ends with both clips and the variable.
TEST_F(SceneFileTest, SelfMergingFilesEndWithoutRecursion)
{
    Write("a.xml", "<scene><root><clip name='fromA'/><merge scene='b.xml'/></root>"
                          "<variables><merge scene='a.xml'/><var name='va' value='1'/></variables></scene>");
    Write("b.xml", "<scene><root><clip name='fromB'/><merge scene='a.xml'/></root></scene>");
    const auto scene = LoadFile("a.xml");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    EXPECT_TRUE(scene->GetClip("_root.fromA"));
    EXPECT_TRUE(scene->GetClip("_root.fromB"));
    EXPECT_TRUE(scene->GetVariable("va"));
}

// A look-up by name gives the local value. The merged file's clashing 'shared' is still kept,
// after the merged 'extra', so the list holds three entries.
TEST_F(SceneFileTest, MergedVariablesJoinTheListAndKeepLocalNames)
{
    Write("vars.xml", "<scene><root/><variables><var name='shared' value='theirs'/>"
                             "<var name='extra' value='x'/></variables></scene>");
    Write("main.xml", "<scene><root/><variables><var name='shared' value='ours'/>"
                             "<merge scene='vars.xml'/><merge scene='none.xml'/></variables></scene>");
    const auto scene = LoadFile("main.xml");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    EXPECT_EQ(scene->GetVariable("shared")->mValue, "ours");
    EXPECT_EQ(scene->GetVariable("extra")->mValue, "x");
    ASSERT_EQ(scene->GetVariables().size(), 3u);
    EXPECT_EQ(scene->GetVariables()[1]->mValue, "x");
    EXPECT_EQ(scene->GetVariables()[2]->mValue, "theirs");
}

// Reads the fixture in 4096-byte chunks until fread returns 0, copies it into the scratch folder,
// and then loads it through a path written with backslashes and "." that still finds the file.
TEST_F(SceneFileTest, LoadsAFixtureFromTheDataFolder)
{
    std::FILE* file = std::fopen(CORVELLE_TEST_DATA "/scene/ward.xml", "rb");
    ASSERT_TRUE(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    Write("properties/level/Ward.xml", text);
    mServices->AddImage("IMAGE_FLOOR", 1024, 768);
    const auto scene = LoadFile("properties\\level\\.\\Ward.xml");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    EXPECT_TRUE(scene->GetImage("_root.Floor"));
    EXPECT_TRUE(scene->GetClip("_root.Rooms.Room01.Bed"));
    ASSERT_EQ(scene->GetGraphs().size(), 1u);
    EXPECT_EQ(scene->GetGraphs()[0]->GetNodes().size(), 4u);
    int speed = 0;
    ASSERT_TRUE(scene->GetVariable("NurseCfg"));
    EXPECT_TRUE(scene->GetVariable("NurseCfg")->GetInt("Speed", speed, 0));
    EXPECT_EQ(speed, 180);
}

} // namespace
