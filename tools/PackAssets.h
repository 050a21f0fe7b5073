// The generated part of the data pack, in one place: every picture, sound,
// music loop and bitmap font that the generators write, by its archive name.
// The hand-written manifests in data/ refer to these names; the data-pack
// test loads every manifest entry from the built pack, so a name changed here
// and not there fails the build's tests.
//
// Colours are 0xAARRGGBB. The look is flat: soft teal and white surfaces with
// a darker outline, one accent colour for what can be pressed.
//
// Surfaces, gradients, cursors and the characters' posed cels are painted by
// art_generator. Objects a player must recognise (the items, the counters, the
// patients' moods, the level map's stages, the clinic's furniture, the
// upgrades' signs) are vector drawings: data/art/<path>.svg, rendered to
// <path>.png at the SVG's own size by rsvg-convert; their entries here
// (Shape::Vector) give the size the layouts are made for, which the pack test
// holds the rendered picture to.
#pragma once

#include <cstdint>

namespace PackAssets {

enum class Shape {
    Gradient, // vertical gradient from fill to border colour, light diagonal stripes
    Box,      // rounded box filled with `fill`, outlined with `border`
    Circle,   // disc filled with `fill`, outlined with `border`
    Glow,     // soft round spot fading out from the centre (particle sprite)
    Arrow,    // pointer cursor, tip at the top-left pixel
    Hand,     // pointing hand cursor, finger tip near the top-left
    Emblem,   // gradient background with a large rounded cross in the middle (slides)
    Solid,    // every pixel the fill colour (full-screen washes the code tints)
    Figure,   // a person in flat colours (fill: clothes); a row of `mFrames` cels posed by `mPose`
    Tiles,    // square floor tiles (fill) with grout lines (border)
    Bubble,   // speech bubble: rounded box with a tail at the bottom left
    Heart,    // heart (the left half only when mHalf is set)
    Pointer, // a broad arrow pointing along the longer side (down or right), its tip on that edge's middle
    Vector, // not painted here: rendered from data/art/<path>.svg (see above)
};

// How a Figure stands in its cels. Walks and gestures are drawn over `mFrames` cels.
enum class Pose { Stand, WalkSide, WalkUp, WalkDown, Deny, Clean, GoOut, Pick, Sit, Joy };

enum class Mark { None, Check, Cross };

struct ImageAsset {
    const char* mPath;
    int mWidth;
    int mHeight;
    Shape mShape;
    std::uint32_t mFill;
    std::uint32_t mBorder;
    int mRadius;
    Mark mMark;
    int mFrames = 1; // cels side by side (the manifest gives the same number as "cols")
    Pose mPose = Pose::Stand;
    bool mHalf = false; // Heart: the left half only
};

// A picture drawn from data/art/<path>.svg, of the size the layouts expect.
constexpr ImageAsset Vector(const char* path, int width, int height)
{
    return {path, width, height, Shape::Vector, 0, 0, 0, Mark::None};
}

constexpr std::uint32_t kTeal = 0xFF2A9D8F;
constexpr std::uint32_t kTealLight = 0xFF8FD3C9;
constexpr std::uint32_t kTealDark = 0xFF1D6B62;
constexpr std::uint32_t kCream = 0xFFF7F4EA;
constexpr std::uint32_t kAccent = 0xFFE76F51;
constexpr std::uint32_t kAccentLight = 0xFFF4A261;
constexpr std::uint32_t kAccentDark = 0xFFB4492F;
constexpr std::uint32_t kGrey = 0xFFB8BDBC;
constexpr std::uint32_t kGreyDark = 0xFF7D8584;
constexpr std::uint32_t kInk = 0xFF264653;

inline constexpr ImageAsset kImages[] = {
    {"images/menu/background.png", 1024, 768, Shape::Gradient, 0xFFDFF3EF, 0xFF9ED6CC, 0, Mark::None},
    {"images/menu/panel.png", 640, 480, Shape::Box, kCream, kTealDark, 28, Mark::None},
    {"images/menu/panel_small.png", 520, 300, Shape::Box, kCream, kTealDark, 24, Mark::None},
    // The profile list's: its rows hold a name, a date, the ward and shift and the widest count.
    {"images/menu/panel_wide.png", 720, 480, Shape::Box, kCream, kTealDark, 28, Mark::None},
    {"images/menu/title_plate.png", 560, 110, Shape::Box, kTeal, kTealDark, 40, Mark::None},
    {"images/buttons/button_normal.png", 260, 56, Shape::Box, kAccent, kAccentDark, 26, Mark::None},
    {"images/buttons/button_over.png", 260, 56, Shape::Box, kAccentLight, kAccentDark, 26, Mark::None},
    {"images/buttons/button_push.png", 260, 56, Shape::Box, kAccentDark, kInk, 26, Mark::None},
    {"images/buttons/button_disabled.png", 260, 56, Shape::Box, kGrey, kGreyDark, 26, Mark::None},
    {"images/buttons/small_normal.png", 170, 48, Shape::Box, kTeal, kTealDark, 22, Mark::None},
    {"images/buttons/small_over.png", 170, 48, Shape::Box, kTealLight, kTealDark, 22, Mark::None},
    {"images/buttons/small_push.png", 170, 48, Shape::Box, kTealDark, kInk, 22, Mark::None},
    {"images/buttons/small_disabled.png", 170, 48, Shape::Box, kGrey, kGreyDark, 22, Mark::None},
    {"images/buttons/check_off.png", 40, 40, Shape::Box, 0xFFFFFFFF, kTealDark, 8, Mark::None},
    {"images/buttons/check_on.png", 40, 40, Shape::Box, 0xFFFFFFFF, kTealDark, 8, Mark::Check},
    {"images/buttons/check_off_disabled.png", 40, 40, Shape::Box, kGrey, kGreyDark, 8, Mark::None},
    {"images/buttons/check_on_disabled.png", 40, 40, Shape::Box, kGrey, kGreyDark, 8, Mark::Check},
    {"images/buttons/slot_normal.png", 660, 32, Shape::Box, 0xFFFFFFFF, kTealLight, 10, Mark::None},
    {"images/buttons/slot_over.png", 660, 32, Shape::Box, 0xFFEAF7F4, kTeal, 10, Mark::None},
    {"images/buttons/slot_check.png", 660, 32, Shape::Box, kTealLight, kTealDark, 10, Mark::None},
    // The level map: a ward and a stage open, chosen and locked (a padlock),
    // and a stage finished in expert mode (a gold ring and star), plain and chosen.
    Vector("images/buttons/level_normal.png", 120, 64),
    Vector("images/buttons/level_check.png", 120, 64),
    Vector("images/buttons/level_disabled.png", 120, 64),
    Vector("images/buttons/stage_normal.png", 56, 56),
    Vector("images/buttons/stage_check.png", 56, 56),
    Vector("images/buttons/stage_disabled.png", 56, 56),
    Vector("images/buttons/stage_expert.png", 56, 56),
    Vector("images/buttons/stage_expert_check.png", 56, 56),
    {"images/buttons/close_normal.png", 44, 44, Shape::Circle, kAccent, kAccentDark, 0, Mark::Cross},
    {"images/buttons/close_over.png", 44, 44, Shape::Circle, kAccentLight, kAccentDark, 0, Mark::Cross},
    {"images/buttons/slider_track.png", 320, 14, Shape::Box, kTealLight, kTealDark, 7, Mark::None},
    {"images/buttons/slider_knob.png", 32, 32, Shape::Circle, kAccent, kAccentDark, 0, Mark::None},
    {"images/buttons/edit_field.png", 380, 52, Shape::Box, 0xFFFFFFFF, kTeal, 10, Mark::None},
    {"images/cursors/arrow.png", 32, 32, Shape::Arrow, 0xFFFFFFFF, kInk, 0, Mark::None},
    {"images/cursors/hand.png", 32, 32, Shape::Hand, 0xFFFFFFFF, kInk, 0, Mark::None},
    {"images/intro/slide_ward.png", 1024, 768, Shape::Emblem, 0xFFEAF7F4, kTeal, 0, Mark::None},
    {"images/intro/slide_shift.png", 1024, 768, Shape::Emblem, 0xFFFFF1E6, kAccent, 0, Mark::None},
    {"images/common/white.png", 16, 16, Shape::Solid, 0xFFFFFFFF, 0, 0, Mark::None},
    {"images/loading/bar_back.png", 420, 26, Shape::Box, 0xFFFFFFFF, kTealDark, 13, Mark::None},
    {"images/loading/bar_fill.png", 420, 26, Shape::Box, kAccent, kAccentDark, 13, Mark::None},
    {"particles/spark.png", 32, 32, Shape::Glow, 0xFFFFFFFF, 0, 0, Mark::None},
    {"icon/icon.ico", 64, 64, Shape::Emblem, 0xFFEAF7F4, kTeal, 0, Mark::None},
    // The story between stages: a full-screen picture a story, fitting its
    // captions, which stand on the plain floor of its lower third.
    Vector("images/cutscene/story_00_00.png", 1024, 768),
    Vector("images/cutscene/story_00_01.png", 1024, 768),
    Vector("images/cutscene/story_00_02.png", 1024, 768),
    Vector("images/cutscene/story_00_03.png", 1024, 768),
    Vector("images/cutscene/story_00_04.png", 1024, 768),
    Vector("images/cutscene/story_00_05.png", 1024, 768),
    Vector("images/cutscene/story_00_06.png", 1024, 768),
    Vector("images/cutscene/story_00_07.png", 1024, 768),
    Vector("images/cutscene/story_00_08.png", 1024, 768),
    Vector("images/cutscene/story_00_09.png", 1024, 768),
    Vector("images/cutscene/story_04_09.png", 1024, 768),
    // The ward. Characters are 48 x 96 per cel, feet at the bottom edge; the
    // nurse wears the menus' teal and a cap with a cross, the paramedics the
    // accent colour; patients' gowns are white and tinted per patient by the level.
    {"images/ward/ward_floor.png", 1024, 768, Shape::Tiles, 0xFFEEF4F1, 0xFFD5E3DE, 0, Mark::None},
    {"images/ward/room_floor.png", 160, 210, Shape::Box, 0xFFDFF3EF, kTealDark, 14, Mark::None},
    {"images/ward/room_passage.png", 24, 84, Shape::Box, 0xFFDFF3EF, kTealDark, 6, Mark::None},
    {"images/ward/room_closed.png", 160, 210, Shape::Box, 0xFFE4E8E7, kGreyDark, 14, Mark::None},
    Vector("images/ward/bed.png", 96, 140),
    {"images/ward/door.png", 40, 10, Shape::Box, kTealLight, kTealDark, 4, Mark::None},
    {"images/ward/department.png", 300, 26, Shape::Box, 0xFFFFFFFF, kTealDark, 13, Mark::None},
    {"images/ward/department_active.png", 300, 26, Shape::Box, 0xFFFFE08A, 0xFFE9A23B, 13, Mark::None},
    {"images/ward/surgery_floor.png", 160, 210, Shape::Box, 0xFFE3F1FA, 0xFF457B9D, 14, Mark::None},
    {"images/ward/elevator_landing.png", 72, 110, Shape::Box, 0xFFD5E3DE, kGreyDark, 6, Mark::None},
    {"images/ward/elevator_car.png", 64, 100, Shape::Box, kTealLight, kTealDark, 6, Mark::None},
    {"images/ward/elevator_door.png", 34, 8, Shape::Box, kGrey, kGreyDark, 3, Mark::None},
    // The reception's sign: dark enough that its white label reads on it.
    {"images/ward/desk.png", 110, 56, Shape::Box, kTealDark, kInk, 12, Mark::None},
    // A supply counter; the ward stands the item it hands out on its worktop.
    Vector("images/ward/source.png", 100, 64),
    {"images/ward/sparkle.png", 28, 28, Shape::Glow, 0xFFFFF3B0, 0, 0, Mark::None},
    Vector("images/ward/flowers.png", 28, 34),
    {"images/ward/bubble.png", 60, 56, Shape::Bubble, 0xFFFFFFFF, kInk, 14, Mark::None},
    {"images/ward/heart.png", 20, 18, Shape::Heart, 0xFFE63946, 0xFF9D1C27, 0, Mark::None},
    {"images/ward/heart_half.png", 20, 18, Shape::Heart, 0xFFE63946, 0xFF9D1C27, 0, Mark::None, 1, Pose::Stand,
     true},
    {"images/ward/marker.png", 36, 36, Shape::Circle, kAccent, kAccentDark, 0, Mark::None},
    {"images/ward/marker_checked.png", 16, 16, Shape::Circle, 0xFFFFFFFF, kTealDark, 0, Mark::Check},
    {"images/ward/marker_canceled.png", 36, 36, Shape::Circle, kGrey, kGreyDark, 0, Mark::Cross},
    Vector("images/ward/cart.png", 50, 40),
    Vector("images/ward/wheelchair.png", 50, 54),
    {"images/ward/hud_panel.png", 1024, 60, Shape::Box, kTeal, kTealDark, 0, Mark::None},
    {"images/ward/hud_bar_back.png", 720, 22, Shape::Box, 0xFFFFFFFF, kTealDark, 11, Mark::None},
    {"images/ward/hud_bar_time.png", 340, 14, Shape::Box, kTealLight, kTeal, 7, Mark::None},
    {"images/ward/hud_bar_goal.png", 340, 14, Shape::Box, kAccentLight, kAccent, 7, Mark::None},
    {"images/ward/hud_bar_expert.png", 340, 14, Shape::Box, 0xFFFFE08A, 0xFFE9A23B, 7, Mark::None},
    // Dark enough that its white lines read on it.
    {"images/ward/end_of_shift.png", 440, 90, Shape::Box, kAccentDark, 0xFF7A2E1D, 30, Mark::None},
    // The first stage's tutorial: the hint panel and its arrows (flipped for up and left).
    {"images/ward/tutorial_panel.png", 460, 180, Shape::Box, kCream, kTealDark, 20, Mark::None},
    {"images/ward/tutorial_arrow_down.png", 44, 60, Shape::Pointer, kAccent, kAccentDark, 0, Mark::None},
    {"images/ward/tutorial_arrow_right.png", 60, 44, Shape::Pointer, kAccent, kAccentDark, 0, Mark::None},
    {"images/ward/nurse_idle.png", 48, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 1, Pose::Stand},
    {"images/ward/nurse_walk_side.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::WalkSide},
    {"images/ward/nurse_walk_up.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::WalkUp},
    {"images/ward/nurse_walk_down.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::WalkDown},
    {"images/ward/nurse_deny.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::Deny},
    {"images/ward/nurse_clean.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::Clean},
    {"images/ward/nurse_goout.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::GoOut},
    {"images/ward/nurse_pick.png", 192, 96, Shape::Figure, kTeal, kInk, 0, Mark::Cross, 4, Pose::Pick},
    {"images/ward/doctor_idle.png", 48, 96, Shape::Figure, 0xFFF1F5F4, kInk, 0, Mark::Cross, 1, Pose::Stand},
    {"images/ward/doctor_walk_side.png", 192, 96, Shape::Figure, 0xFFF1F5F4, kInk, 0, Mark::Cross, 4, Pose::WalkSide},
    {"images/ward/doctor_walk_up.png", 192, 96, Shape::Figure, 0xFFF1F5F4, kInk, 0, Mark::Cross, 4, Pose::WalkUp},
    {"images/ward/doctor_walk_down.png", 192, 96, Shape::Figure, 0xFFF1F5F4, kInk, 0, Mark::Cross, 4, Pose::WalkDown},
    // Intruders: a stranger in a dark hooded coat; pets: a small dog, its
    // coat tinted per pet by the level; the mop's puddle.
    {"images/ward/intruder_idle.png", 48, 96, Shape::Figure, 0xFF5C5470, kInk, 0, Mark::None, 1, Pose::Stand},
    {"images/ward/intruder_walk_side.png", 192, 96, Shape::Figure, 0xFF5C5470, kInk, 0, Mark::None, 4, Pose::WalkSide},
    {"images/ward/intruder_walk_up.png", 192, 96, Shape::Figure, 0xFF5C5470, kInk, 0, Mark::None, 4, Pose::WalkUp},
    {"images/ward/intruder_walk_down.png", 192, 96, Shape::Figure, 0xFF5C5470, kInk, 0, Mark::None, 4, Pose::WalkDown},
    Vector("images/ward/pet_idle.png", 48, 36),
    Vector("images/ward/pet_walk.png", 192, 36), // four trotting cels
    Vector("images/ward/water_splash.png", 90, 40),
    {"images/ward/visitor_idle.png", 48, 96, Shape::Figure, 0xFFB5838D, kInk, 0, Mark::None, 1, Pose::Stand},
    {"images/ward/visitor_walk_side.png", 192, 96, Shape::Figure, 0xFFB5838D, kInk, 0, Mark::None, 4, Pose::WalkSide},
    {"images/ward/visitor_walk_up.png", 192, 96, Shape::Figure, 0xFFB5838D, kInk, 0, Mark::None, 4, Pose::WalkUp},
    {"images/ward/visitor_walk_down.png", 192, 96, Shape::Figure, 0xFFB5838D, kInk, 0, Mark::None, 4, Pose::WalkDown},
    {"images/ward/paramedic_idle.png", 48, 96, Shape::Figure, kAccent, kInk, 0, Mark::None, 1, Pose::Stand},
    {"images/ward/paramedic_walk_side.png", 192, 96, Shape::Figure, kAccent, kInk, 0, Mark::None, 4, Pose::WalkSide},
    {"images/ward/paramedic_walk_up.png", 192, 96, Shape::Figure, kAccent, kInk, 0, Mark::None, 4, Pose::WalkUp},
    {"images/ward/paramedic_walk_down.png", 192, 96, Shape::Figure, kAccent, kInk, 0, Mark::None, 4, Pose::WalkDown},
    // A patient's moods, told apart by the face: a smile; frowning brows, a
    // wavy mouth and a drop of sweat; a red face, a scowl and an anger mark.
    Vector("images/ward/patient_stand_normal.png", 48, 96),
    Vector("images/ward/patient_stand_irritated.png", 48, 96),
    Vector("images/ward/patient_stand_angry.png", 48, 96),
    Vector("images/ward/patient_lying_normal.png", 80, 110),
    Vector("images/ward/patient_lying_irritated.png", 80, 110),
    Vector("images/ward/patient_lying_angry.png", 80, 110),
    {"images/ward/patient_pick.png", 48, 96, Shape::Figure, 0xFFFFFFFF, kInk, 0, Mark::None, 1, Pose::Pick},
    {"images/ward/patient_sit.png", 48, 80, Shape::Figure, 0xFFFFFFFF, kInk, 0, Mark::None, 1, Pose::Sit},
    {"images/ward/patient_joy.png", 192, 96, Shape::Figure, 0xFFFFFFFF, kInk, 0, Mark::None, 4, Pose::Joy},
    {"images/ward/patient_walk_side.png", 192, 96, Shape::Figure, 0xFFFFFFFF, kInk, 0, Mark::None, 4, Pose::WalkSide},
    {"images/ward/patient_walk_up.png", 192, 96, Shape::Figure, 0xFFFFFFFF, kInk, 0, Mark::None, 4, Pose::WalkUp},
    {"images/ward/patient_walk_down.png", 192, 96, Shape::Figure, 0xFFFFFFFF, kInk, 0, Mark::None, 4, Pose::WalkDown},
    // What the counters hand out and the patients ask for, one picture each:
    // on its counter, in the nurse's cart and in a patient's request bubble.
    Vector("images/ward/items/chart.png", 40, 40),
    Vector("images/ward/items/medicine.png", 40, 40),
    Vector("images/ward/items/syringe.png", 40, 40),
    Vector("images/ward/items/clothes.png", 40, 40),
    Vector("images/ward/items/flowers.png", 40, 40),
    Vector("images/ward/items/pills.png", 40, 40),
    Vector("images/ward/items/firstaidkit.png", 40, 40),
    Vector("images/ward/items/icecream.png", 40, 40),
    Vector("images/ward/items/bucket.png", 40, 40),
    Vector("images/ward/items/laundry.png", 40, 40),
    Vector("images/ward/items/trash.png", 40, 40),
    // Requests no counter serves: an operation, a visitor, a restless
    // patient, a heal, a fright, a visiting pet.
    Vector("images/ward/items/surgery.png", 40, 40),
    Vector("images/ward/items/visitor.png", 40, 40),
    Vector("images/ward/items/adhd.png", 40, 40),
    Vector("images/ward/items/heal.png", 40, 40),
    Vector("images/ward/items/scream.png", 40, 40),
    Vector("images/ward/items/pet.png", 40, 40),
};

enum class Tone {
    Click,  // short bright tick
    Hover,  // soft high blip
    Chime,  // two rising notes: something went well
    Buzz,   // low falling buzz: something went wrong
    Whoosh, // filtered noise sweep
    Pop,    // quick pitch drop
    Siren,  // two alternating notes
    Silence,
    MenuLoop,     // calm chord pattern that loops seamlessly
    CutsceneLoop, // slower, lower variant of the menu loop
    Tick,         // short soft wooden tick: a task noted down
    Fanfare,      // four rising notes and a chord: a goal reached, a shift won
    Sad,          // three falling notes: a shift lost
    WardLoop,     // brisker loop for the shifts on the ward
    UpstairsLoop, // the second ward's loop: the ward's pattern a fourth higher, a little quicker
    TheatreLoop,  // the third ward's loop: steadier minor chords around the operating theatre
    DepartmentLoop, // the fourth ward's loop: a bright major pattern with a lifted fourth chord
    VisitingLoop,   // the fifth ward's loop: a warm, unhurried pattern for visiting hours
};

struct SoundAsset {
    const char* mPath;
    Tone mTone;
};

inline constexpr SoundAsset kSounds[] = {
    {"sounds/click.ogg", Tone::Click},   {"sounds/hover.ogg", Tone::Hover},
    {"sounds/chime.ogg", Tone::Chime},   {"sounds/buzz.ogg", Tone::Buzz},
    {"sounds/whoosh.ogg", Tone::Whoosh}, {"sounds/pop.ogg", Tone::Pop},
    {"sounds/siren.ogg", Tone::Siren},   {"sounds/silence.ogg", Tone::Silence},
    {"music/menu.ogg", Tone::MenuLoop},  {"music/cutscene.ogg", Tone::CutsceneLoop},
    {"sounds/tick.ogg", Tone::Tick},     {"sounds/fanfare.ogg", Tone::Fanfare},
    {"sounds/sad.ogg", Tone::Sad},       {"music/ward.ogg", Tone::WardLoop},
    {"music/ward_upstairs.ogg", Tone::UpstairsLoop},
    {"music/ward_theatre.ogg", Tone::TheatreLoop},
    {"music/ward_departments.ogg", Tone::DepartmentLoop},
    {"music/ward_visiting.ogg", Tone::VisitingLoop},
};

struct FontAsset {
    const char* mDescriptor; // "<folder>/<name>.txt"; the image is "<folder>/_<name>.png"
    const char* mFace;       // file name in the DejaVu folder
    int mPixelSize;
};

inline constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

inline constexpr FontAsset kFonts[] = {
    {"fonts/regular.txt", "DejaVuSans.ttf", 20},
    {"fonts/small.txt", "DejaVuSans.ttf", 15},
    // Short lines on a coloured face (a sign, a banner's hint): bold, to read against it.
    {"fonts/label.txt", "DejaVuSans-Bold.ttf", 16},
    {"fonts/button.txt", "DejaVuSans-Bold.ttf", 22},
    {"fonts/title.txt", "DejaVuSans-Bold.ttf", 40},
};

} // namespace PackAssets
