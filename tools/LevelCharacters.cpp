#include "tools/LevelSections.h"

#include "tools/LevelWriter.h"
#include "tools/WardLayout.h"

#include <string>
#include <tuple>

namespace LevelXml {

namespace {

// Walk cycles in four directions; left is the right cycle mirrored.
void WalkCycles(Writer& w, const std::string& prefix)
{
    Image(w, "AnimWalkRight", prefix + "_WALK_SIDE", 0, 0, Feet());
    Image(w, "AnimWalkLeft", prefix + "_WALK_SIDE", 0, 0, FeetFlipped());
    Image(w, "AnimWalkUp", prefix + "_WALK_UP", 0, 0, Feet());
    Image(w, "AnimWalkDown", prefix + "_WALK_DOWN", 0, 0, Feet());
}

// The nurse's cart: one grade with a picture per facing and numbered slots
// whose anchors (one per facing) hold the carried items' pictures.
void Cart(Writer& w, const Ward::Layout& ward)
{
    w.Open("clip", At("Cart", 0, 0));
    w.Open("clip", At("Cart1", 0, 0));
    for (const Ward::CartFacing& facing : ward.mFacings)
        Image(w, facing.mName, "IMAGE_H_CART", facing.mX, facing.mY,
              {{"valign", "bottom"}, {"bFlipH", facing.mFlip ? "true" : "false"}});
    w.Open("clip", At("Slots", 0, 0));
    for (int slot = 1; slot <= ward.mCartSlots; ++slot) {
        w.Open("clip", At("Slot" + Two(slot), 0, 0));
        for (const Ward::CartFacing& facing : ward.mFacings)
            w.Leaf("clip", At(facing.mName, facing.mX + (facing.mFlip ? 1.0f : -1.0f) * (slot - 2) * 14.0f,
                              facing.mY - 34.0f));
        w.Close();
    }
    w.Close();
    w.Close();
    w.Close();
}

} // namespace

void Nurse(Writer& w, const Ward::Layout& ward)
{
    const Ward::Node& start = *ward.FindNode("ChartDef");
    w.Open("clip", At("Nurse", start.mX, start.mY));
    Image(w, "AnimIdle", "IMAGE_H_NURSE_IDLE", 0, 0, Feet());
    WalkCycles(w, "IMAGE_H_NURSE");
    // Gestures play once and stop on their last picture, so the nurse returns to idle.
    Image(w, "AnimDeny", "IMAGE_H_NURSE_DENY", 0, 0, Feet());
    Image(w, "AnimClean", "IMAGE_H_NURSE_CLEAN", 0, 0, Feet());
    Image(w, "AnimGoOut", "IMAGE_H_NURSE_GOOUT", 0, 0, Feet());
    Image(w, "AnimPick", "IMAGE_H_NURSE_PICK", 0, 0, Feet());
    Cart(w, ward);
    w.Close();
}

void Paramedics(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Paramedic& paramedic : ward.mParamedics) {
        const Ward::Node& home = *ward.FindNode(paramedic.mHome);
        w.Open("clip", At(paramedic.mName, home.mX, home.mY));
        Image(w, "AnimIdle", "IMAGE_H_PARAMEDIC_IDLE", 0, 0, Feet());
        WalkCycles(w, "IMAGE_H_PARAMEDIC");
        w.Open("clip", At("Wheelchair", 0, 0));
        for (const auto& [side, x, flip] : {std::tuple<const char*, float, bool>{"Left", -34.0f, true},
                                            std::tuple<const char*, float, bool>{"Right", 34.0f, false}}) {
            w.Open("clip", At(side, x, 0));
            Image(w, "Chair", "IMAGE_H_WHEELCHAIR", 0, 0, {{"valign", "bottom"}, {"bFlipH", flip ? "true" : "false"}});
            w.Leaf("clip", At("Patient", 0, 0)); // the seated patient's feet rest on the floor
            w.Close();
        }
        w.Close();
        w.Close();
    }
}

void Visitors(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Paramedic& visitor : ward.mVisitors) {
        const Ward::Node& home = *ward.FindNode(visitor.mHome);
        w.Open("clip", At(visitor.mName, home.mX, home.mY));
        Image(w, "AnimIdle", "IMAGE_H_VISITOR_IDLE", 0, 0, Feet());
        WalkCycles(w, "IMAGE_H_VISITOR");
        w.Close();
    }
}

// Intruders wait outside the ward, right of the entrance, until they walk in;
// on other stages they are left out.
void Intruders(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Intruder& intruder : ward.mIntruders) {
        Writer::Attributes place = At(intruder.mName, 1100, 720);
        place.push_back({"group", Ward::GroupText(intruder.mStages)});
        w.Open("clip", place);
        Image(w, "AnimIdle", "IMAGE_H_INTRUDER_IDLE", 0, 0, Feet());
        WalkCycles(w, "IMAGE_H_INTRUDER");
        w.Close();
    }
}

void Doctor(Writer& w, const Ward::Layout& ward)
{
    if (!ward.mSurgery.mPresent)
        return;
    const Ward::Node& home = *ward.FindNode(ward.mSurgery.mDoctorHome);
    w.Open("clip", At("Doctor01", home.mX, home.mY));
    Image(w, "AnimIdle", "IMAGE_H_DOCTOR_IDLE", 0, 0, Feet());
    WalkCycles(w, "IMAGE_H_DOCTOR");
    w.Close();
}

} // namespace LevelXml
