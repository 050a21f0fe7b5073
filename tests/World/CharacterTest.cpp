// Characters bound to clips: the animation clip shown for each state and
// direction with its fallbacks, state and direction changes, play-once
// actions, tints, facing from a movement vector, and pixel and box hit tests.
#include "Renderer/Graphics.h"
#include "Renderer/NullRenderer.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/ImageExRenderable.h"
#include "Support/ButtonTestSupport.h"
#include "Support/InstalledRenderer.h"
#include "Support/SceneTestSupport.h"
#include "World/CharacterAnimation.h"
#include "World/TCharacter.h"
#include "World/THitMap.h"
#include "World/TPlayerCharacter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ClipPtr = std::shared_ptr<Vela::Clip>;

// Counts the changes it hears of.
class CountingCharacter : public TCharacter {
public:
    // Counts OnAnimationChanged calls. The using-declaration makes the protected ShowAnimation
    // callable from the tests.
    int changes = 0;
    using TCharacter::ShowAnimation;

protected:
    void OnAnimationChanged() override { ++changes; }
};

// Builds a "Nurse" clip with empty, content-less children named as given, and binds a character to
// it. The character receives a shared pointer to itself. The clip comes back through the
// out-parameter so it outlives the call.
std::shared_ptr<CountingCharacter> MakeCharacter(const std::vector<std::string>& children, ClipPtr& clip)
{
    clip = Vela::Clip::Create("Nurse");
    for (const std::string& name : children)
        clip->AddChildWithContent(nullptr, name);
    auto character = std::make_shared<CountingCharacter>();
    character->Init(character, nullptr, clip, nullptr);
    return character;
}

// The names of the visible "Anim" children.
std::vector<std::string> Visible(const std::shared_ptr<TCharacter>& character)
{
    // The names follow the order GetAnimations yields, which the prefix test shows is sorted by
    // name.
    std::vector<std::string> names;
    for (const auto& [name, clip] : character->GetAnimations())
        if (clip->IsVisible())
            names.push_back(name);
    return names;
}

TEST(Character, StateAndDirectionChooseTheClip)
{
    struct Case {
        const char* name;
        int state;
        int direction;
        int fallback;
        std::vector<std::string> shown;
    };
    // The lookup order read from these cases is: the exact state and direction, then the
    // horizontal part (Up|Left gives AnimWalkLeft), then the vertical part (Up|Right gives
    // AnimWalkUp, since no AnimWalkRight exists), then the state alone, then the fallback state.
    // When nothing matches, nothing is shown. kStateNone hides everything even when a fallback is
    // given.
    const Case cases[] = {
        {"ExactDiagonal", kStateWalk, kDirectionDown | kDirectionLeft, 0, {"AnimWalkDownLeft"}},
        {"HorizontalPart", kStateWalk, kDirectionUp | kDirectionLeft, 0, {"AnimWalkLeft"}},
        {"VerticalPart", kStateWalk, kDirectionUp | kDirectionRight, 0, {"AnimWalkUp"}},
        {"StateAlone", kStateIdle, kDirectionDown | kDirectionRight, 0, {"AnimIdle"}},
        {"UnnamedDirection", kStateWalk, 3, 0, {"AnimWalk"}},
        {"FallbackState", kStateJoy, kDirectionRight, kStateIdle, {"AnimIdle"}},
        {"NoClipNoFallback", kStateJoy, kDirectionRight, 0, {}},
        {"StateNoneHidesAll", kStateNone, kDirectionLeft, kStateIdle, {}},
        {"UnknownState", 42, kDirectionLeft, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip;
        const auto character = MakeCharacter(
            {"AnimIdle", "AnimWalk", "AnimWalkLeft", "AnimWalkUp", "AnimWalkDownLeft", "Shadow"}, clip);
        // Each case starts from walking right, so the checks also prove the earlier clip is hidden
        // after the change.
        character->SetStateAndDirection(kStateWalk, kDirectionRight, 0);
        character->SetStateAndDirection(c.state, c.direction, c.fallback);
        EXPECT_EQ(Visible(character), c.shown);
        // The requested state is stored even when no clip could be shown for it.
        EXPECT_EQ(character->GetState(), c.state) << "the stored state is the one asked for";
        // GetCurrentAnimation is null when nothing is shown, so "" stands in for its name.
        EXPECT_EQ(character->GetCurrentAnimation() ? character->GetCurrentAnimation()->GetName() : "",
                  c.shown.empty() ? "" : c.shown.front());
    }
}

TEST(Character, AnimationClipsAreTheChildrenStartingWithAnim)
{
    ClipPtr clip;
    const auto character = MakeCharacter({"Anima", "Animal", "Ani", "anim", "AnimIdle"}, clip);
    std::vector<std::string> names;
    for (const auto& entry : character->GetAnimations())
        names.push_back(entry.first);
    // Only children whose names start with "Anim", case sensitive, count. "Ani" and "anim" are
    // left out, and "Anima" and "Animal" are kept.
    EXPECT_EQ(names, (std::vector<std::string>{"AnimIdle", "Anima", "Animal"}));
    // ShowAnimation succeeds for kStateNone, which needs no clip. It fails for walking, which has
    // none here.
    EXPECT_TRUE(character->ShowAnimation(kStateNone, kDirectionRight));
    EXPECT_FALSE(character->ShowAnimation(kStateWalk, kDirectionRight));
}

TEST(Character, ChangesAreAnnouncedOnlyWhenSomethingChanged)
{
    ClipPtr clip;
    const auto character = MakeCharacter({"AnimIdle", "AnimWalkLeft"}, clip);
    // A new character starts in state 0 facing right.
    EXPECT_EQ(character->GetState(), 0);
    EXPECT_EQ(character->GetDirection(), kDirectionRight);
    character->SetStateAndDirection(kStateWalk, kDirectionLeft, 0);
    EXPECT_EQ(character->changes, 1);
    character->SetStateAndDirection(kStateWalk, kDirectionLeft, 0);
    // Repeating the current state and direction announces nothing.
    EXPECT_EQ(character->changes, 1) << "the same state and direction again";
    EXPECT_EQ(Visible(character), (std::vector<std::string>{"AnimWalkLeft"}));
    // The previous values are those held before the last real change.
    EXPECT_EQ(character->GetPreviousState(), 0);
    EXPECT_EQ(character->GetPreviousDirection(), kDirectionRight);
    character->SetState(kStateIdle, 0);
    character->SetDirection(kDirectionUp);
    // SetState and SetDirection each announce their own change: 1 + 2 = 3.
    EXPECT_EQ(character->changes, 3);
    EXPECT_EQ(character->GetPreviousState(), kStateWalk);
    EXPECT_EQ(character->GetPreviousDirection(), kDirectionLeft);
    character->Pause();
    EXPECT_TRUE(character->IsPaused());
    character->Resume();
    EXPECT_FALSE(character->IsPaused());
    // Pausing and resuming leave the state as it was.
    EXPECT_EQ(character->GetState(), kStateIdle);
}

TEST(Character, DirectionFromMovement)
{
    struct Case {
        float x;
        float y;
        int direction;
    };
    // Positive y points down. A zero vector, or a purely vertical one, takes Right as its
    // horizontal part. A small vertical part is dropped: 0.5 against -3 gives Left, but 0.6
    // against -3 gives DownLeft.
    const Case cases[] = {
        {0.0f, 5.0f, kDirectionDown | kDirectionRight}, {-3.0f, 0.5f, kDirectionLeft},
        {-3.0f, 0.6f, kDirectionDown | kDirectionLeft},  {0.0f, 0.0f, kDirectionRight},
        {4.0f, -4.0f, kDirectionUp | kDirectionRight},   {0.0f, -1.0f, kDirectionUp | kDirectionRight},
        {10.0f, 0.0f, kDirectionRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(TCharacter::DirectionFromVector({c.x, c.y}), c.direction);
    }
}

TEST(Character, NamesAndTints)
{
    EXPECT_EQ(GetAnimationStateName(kStateSpecialEnd), "SpecialEnd");
    // Numbers past the named states, and negative ones, have no name.
    EXPECT_EQ(GetAnimationStateName(19), "");
    EXPECT_EQ(GetAnimationStateName(-1), "");
    EXPECT_EQ(GetDirectionName(kDirectionDown | kDirectionLeft), "DownLeft");
    // Combinations without a name, such as 7 or 12, give "".
    EXPECT_EQ(GetDirectionName(7), "");
    EXPECT_EQ(GetDirectionName(12), "");
    EXPECT_EQ(ColorFromIndex(1), Vela::Color(220, 15, 0, 255));
    EXPECT_EQ(ColorFromIndex(5), Vela::Color(0, 218, 255, 255));
    // Indices outside the tinted ones, including 0 and negatives, give white.
    for (const int white : {0, 6, -1})
        EXPECT_EQ(ColorFromIndex(white), Vela::Color(255, 255, 255, 255));
}

class CharacterImageTest : public ::testing::Test {
protected:
    // Registers a play-once image sheet before each test. The play-once test needs six 0.1-second
    // frames to run it to its end.
    void SetUp() override { mServices->AddSheet("MOP", 40, 10, 4, 1, Vela::ImageAnimation::kOnce, 10); }

    ClipPtr AddImage(const ClipPtr& parent, const std::string& name, const std::string& image)
    {
        auto content = std::make_shared<Vela::TImageExRenderable>(image);
        // Starting from frame 0 lets the play-once test time the animation from its first frame.
        content->PlayFrom(0);
        return parent->AddChildWithContent(content, name);
    }
    void Frame(const ClipPtr& clip, float dt)
    {
        // A frame advances the clip, then draws it, as the game loop does.
        clip->Update(dt);
        Vela::Graphics graphics;
        clip->DrawAtOrigin(graphics);
    }

    // The renderer is declared before the services, so it is installed first and removed last.
    TestSupport::InstalledRenderer<Vela::NullRenderer> mRenderer;
    TestSupport::InstalledSceneServices mServices;
};

TEST_F(CharacterImageTest, PlayOnceEndsTheEarlierActionFirstAndFinishesWhenTheAnimationEnds)
{
    const auto clip = Vela::Clip::Create("Nurse");
    AddImage(clip, "AnimClean", "MOP");
    clip->AddChildWithContent(nullptr, "AnimIdle");
    auto character = std::make_shared<TCharacter>();
    character->Init(character, nullptr, clip, nullptr);
    // AnimClean carries the play-once MOP image, so the clean state has a moving picture.
    character->SetState(kStateClean, 0);
    std::vector<std::string> log;
    character->PlayAnimationOnce(kStateIdle, [&log] { log.push_back("first"); });
    character->PlayAnimationOnce(kStateIdle, [&log] { log.push_back("second"); });
    // The second request ends the first at once by running its continuation. The state stays Clean
    // while the current animation plays on.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(character->GetState(), kStateClean);
    for (int i = 0; i < 6; ++i)
        Frame(clip, 0.1f);
    // After 0.6 seconds the animation has ended: the pending continuation runs, and the character
    // passes into the state it was given.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(character->GetState(), kStateIdle);

    // Without a moving picture the action finishes at once.
    character->PlayAnimationOnce(0, [&log] { log.push_back("still"); });
    // AnimIdle has no content, so the action finishes immediately. The state is left at idle.
    EXPECT_EQ(log.back(), "still");
    EXPECT_EQ(character->GetState(), kStateIdle);
}

TEST_F(CharacterImageTest, ColourIndexTintsEveryImage)
{
    const auto clip = Vela::Clip::Create("Patient");
    const auto body = AddImage(clip, "AnimIdle", "MOP");
    auto character = std::make_shared<TCharacter>();
    character->Init(character, nullptr, clip, nullptr);
    // The colour index tints every image renderable under the character's clip.
    character->SetColorIndex(3);
    EXPECT_EQ(character->GetColorIndex(), 3);
    EXPECT_EQ(Vela::GetImageRenderable(body)->GetColor(), Vela::Color(0, 50, 190, 255));
    character->SetColorIndex(9);
    // An index past the tinted ones resets the tint to white.
    EXPECT_EQ(Vela::GetImageRenderable(body)->GetColor(), Vela::Color(255, 255, 255, 255));
}

class CharacterHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 40 x 80 body whose left half is see-through, and a 20 x 20 opaque
        // head. Each picture is drawn centred on its clip, which stands half
        // the picture's height above the point it rests on, as a scene places
        // a picture aligned to its bottom edge: the body stands on the
        // character's feet, the head's bottom edge lies 90 above them.
        mServices->AddPixelImage("BODY", 40, 80, [](int x, int) -> std::uint8_t { return x < 20 ? 0 : 255; });
        mServices->AddPixelImage("HEAD", 20, 20, [](int, int) -> std::uint8_t { return 255; });
        mClip = Vela::Clip::Create("Visitor");
        // World coordinates are these offsets plus (100, 200). The body covers local x -20..20 and
        // y -80..0. The head, centred at (10, -100), covers x 0..20 and y -110..-90.
        mClip->SetPosition(100.0f, 200.0f);
        mBody = Add(mClip, "Body", "BODY", 0.0f, -40.0f);
        mHead = Add(mClip, "Head", "HEAD", 10.0f, -100.0f);
        mCharacter = std::make_shared<TCharacter>();
        mCharacter->Init(mCharacter, nullptr, mClip, nullptr);
    }
    static ClipPtr Add(const ClipPtr& parent, const std::string& name, const std::string& image, float x, float y)
    {
        const auto clip = parent->AddChildWithContent(std::make_shared<Vela::TImageExRenderable>(image), name);
        clip->SetPosition(x, y);
        return clip;
    }

    TestSupport::InstalledPixelServices mServices;
    ClipPtr mClip;
    ClipPtr mBody;
    ClipPtr mHead;
    std::shared_ptr<TCharacter> mCharacter;
};

TEST_F(CharacterHitTest, BoxAndPixelTestsCoverThePictureAsDrawn)
{
    // The hit size is taken from the body picture as drawn.
    ASSERT_TRUE(mCharacter->SetHitClip(mBody));
    EXPECT_EQ(mCharacter->GetHitWidth(), 40.0f);
    EXPECT_EQ(mCharacter->GetHitHeight(), 80.0f);
    struct Case {
        int x;
        int y;
        bool box;
        bool pixel;
    };
    // Local x below 0 falls on the picture's see-through columns. The right edge (x 20) and the
    // bottom edge (y 0) are outside. The top-left corner is inside the box but see-through.
    const Case cases[] = {
        {-20, -80, true, false}, {19, -1, true, true}, {20, -40, false, false},
        {0, 0, false, false},    {5, -40, true, true}, {-15, -40, true, false},
    };
    // Switching back to box mode after pixel mode must restore box results.
    for (const bool box : {true, false, true}) {
        mCharacter->SetBoxHitTest(box);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(box ? "box " : "pixel ") + std::to_string(c.x) + "," + std::to_string(c.y));
            EXPECT_EQ(mCharacter->HitTestLocal(c.x, c.y), box ? c.box : c.pixel);
            // HitTest takes world points, offset by the clip's position at (100, 200).
            EXPECT_EQ(mCharacter->HitTest(100 + c.x, 200 + c.y), box ? c.box : c.pixel);
        }
    }
}

// The hit area is the union of the pictures as drawn: the head's 20 pixels
// above the body's 80, with 10 between, make 110, not the sum of the clips'
// offsets and sizes.
TEST_F(CharacterHitTest, TheHitAreaSpansEveryHitClipAsDrawn)
{
    // Width 40 spans the body's -20..20, which contains the head's 0..20. Height 110 runs from the
    // head's top at -110 to the feet at 0.
    ASSERT_TRUE(mCharacter->SetHitClips({mBody, mHead}));
    EXPECT_EQ(mCharacter->GetHitWidth(), 40.0f);
    EXPECT_EQ(mCharacter->GetHitHeight(), 110.0f);
    // -95 lies inside the head's band, -110..-90. -85 falls in the gap above the body, and -115
    // above the head.
    const auto head = mCharacter->FindHitMap(10, -95);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->mClip, mHead);
    EXPECT_FALSE(mCharacter->FindHitMap(10, -85)) << "between the head and the body";
    EXPECT_FALSE(mCharacter->FindHitMap(10, -115)) << "above the head";

    const auto bare = Vela::Clip::Create("Bare");
    // No picture is found on a content-less clip or on null, so the call fails and the earlier hit
    // maps are cleared.
    EXPECT_FALSE(mCharacter->SetHitClips({bare, nullptr}));
    EXPECT_FALSE(mCharacter->HasHitMap());
    EXPECT_EQ(mCharacter->GetHitWidth(), 0.0f);
    EXPECT_FALSE(mCharacter->HitTest(100, 199)) << "a character without hit maps is never hit";
}

// A waiting patient's hit clip is an animation clip whose picture lies on a
// child, or the picture's own clip, which its anchor has moved up by half its
// height. Either way the legs, the chest and the head take a press, and
// nothing above the head does.
TEST_F(CharacterHitTest, PicturesMovedByTheirAnchorAreHitWhereTheyAreDrawn)
{
    mServices->AddPixelImage("STANDING", 40, 80, [](int, int) -> std::uint8_t { return 255; });
    const auto animation = mClip->AddChildWithContent(nullptr, "AnimReception");
    // The animation clip has no content of its own; its child carries the picture, 80 tall and
    // standing on the feet.
    const auto standing = Add(animation, "Normal", "STANDING", 0.0f, -40.0f);
    for (const ClipPtr& hitClip : {animation, standing}) {
        SCOPED_TRACE(hitClip->GetName());
        for (const bool box : {false, true}) {
            mCharacter->SetBoxHitTest(box);
            ASSERT_TRUE(mCharacter->SetHitClip(hitClip));
            EXPECT_EQ(mCharacter->GetHitHeight(), 80.0f);
            EXPECT_TRUE(mCharacter->HitTest(100, 200 - 5)) << "legs";
            EXPECT_TRUE(mCharacter->HitTest(100, 200 - 50)) << "chest";
            EXPECT_TRUE(mCharacter->HitTest(100, 200 - 75)) << "head";
            // The picture spans 0 to 80 above the feet, so 75 is inside and 90 is not.
            EXPECT_FALSE(mCharacter->HitTest(100, 200 - 90)) << "above the head";
        }
    }
}

// A picture drawn mirrored (a figure walking the other way) is tested against
// its mask read right to left: its see-through half is then on the right.
TEST_F(CharacterHitTest, AMirroredPictureIsTestedAsDrawn)
{
    mBody->SetScale(-1.0f, 1.0f);
    ASSERT_TRUE(mCharacter->SetHitClip(mBody));
    // Mirrored, local x maps to image column 20 - x. So -10 reads opaque column 30, and +10 reads
    // see-through column 10.
    EXPECT_TRUE(mCharacter->HitTestLocal(-10, -40));
    EXPECT_FALSE(mCharacter->HitTestLocal(10, -40));
}

// An image made without a file has no pixels to test: its rectangle is the hit
// area then, so a patient can still be picked up and dragged.
TEST_F(CharacterHitTest, AnImageWithoutPixelsIsHitInItsRectangle)
{
    // The 30 x 60 rectangle covers local x -15..15 and y -60..0. The left and top edges are
    // inside; the right edge is outside.
    mServices->AddImage("TEXTURELESS", 30, 60);
    const auto body = Add(mClip, "Plain", "TEXTURELESS", 0.0f, -30.0f);
    ASSERT_TRUE(mCharacter->SetHitClip(body));
    EXPECT_EQ(mCharacter->GetHitWidth(), 30.0f);
    EXPECT_EQ(mCharacter->GetHitHeight(), 60.0f);
    EXPECT_TRUE(mCharacter->HitTest(100 - 15, 200 - 60));
    EXPECT_TRUE(mCharacter->HitTest(100 + 14, 200 - 1));
    EXPECT_FALSE(mCharacter->HitTest(100 + 15, 200 - 30));
    EXPECT_FALSE(mCharacter->HitTest(100, 200 - 61));
}

TEST(PlayerCharacter, PointsStartAtZeroAndMayGoNegative)
{
    auto player = std::make_shared<TPlayerCharacter>();
    // Points added before Init do not survive it: Init leaves the count at zero.
    player->AddPoints(30);
    ASSERT_TRUE(player->Init(player, nullptr, Vela::Clip::Create("Nurse"), nullptr));
    EXPECT_EQ(player->GetPoints(), 0);
    player->AddPoints(100);
    player->AddPoints(-150);
    // 100 - 150 = -50, so points are not clamped at zero.
    EXPECT_EQ(player->GetPoints(), -50);
}

} // namespace
