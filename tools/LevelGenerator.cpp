// level_generator: writes a ward's level file from its compact description.
//
//   level_generator <data/levels/Level_NN.ward> <output folder>
//
// writes <output folder>/properties/level/Level_NN.xml (the format of the
// description: tools/WardLayout.h and the description itself).
//
// A level file is one scene: the ward's clips below the root (floor, rooms
// with their door and overlay layers, item sources, the reception desk, the
// characters, HUD and effect containers), the templates below the library
// (patients, request bubbles, action markers, point effects), the walking
// graph, and the configuration records as struct variables. Rooms, nodes and
// templates repeat with small differences, so they are written by loops from
// the description's records rather than kept by hand.
#include "tools/WardLayout.h"
#include "tools/ToolOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const char kTool[] = "level_generator";

std::string Num(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string Two(int number)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", number);
    return text;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// An XML writer that keeps the indentation of nested elements.
class Writer {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    void Open(const std::string& tag, const Attributes& attributes = {})
    {
        Line("<" + tag + Format(attributes) + ">");
        mOpen.push_back(tag);
    }
    void Leaf(const std::string& tag, const Attributes& attributes = {})
    {
        Line("<" + tag + Format(attributes) + "/>");
    }
    void Close()
    {
        const std::string tag = mOpen.back();
        mOpen.pop_back();
        Line("</" + tag + ">");
    }
    void Comment(const std::string& text) { Line("<!-- " + text + " -->"); }
    std::string Text() const { return mOut.str(); }
    // Fields another part of the description adds to a struct written later
    // (an upgrade's levels on the nurse's record); taken once, when it is written.
    void Extend(const std::string& name, const Attributes& fields)
    {
        Attributes& extra = mExtra[name];
        extra.insert(extra.end(), fields.begin(), fields.end());
    }
    Attributes TakeExtra(const std::string& name)
    {
        const auto found = mExtra.find(name);
        if (found == mExtra.end())
            return {};
        Attributes extra = found->second;
        mExtra.erase(found);
        return extra;
    }
    std::vector<std::string> ExtendedNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : mExtra)
            names.push_back(entry.first);
        return names;
    }

private:
    static std::string Format(const Attributes& attributes)
    {
        std::string out;
        for (const auto& [name, value] : attributes)
            out += " " + name + "=\"" + Escape(value) + "\"";
        return out;
    }
    void Line(const std::string& text) { mOut << std::string(mOpen.size() * 2, ' ') << text << "\n"; }

    std::ostringstream mOut;
    std::vector<std::string> mOpen;
    std::map<std::string, Attributes> mExtra;
};

Writer::Attributes At(const std::string& name, float x, float y)
{
    return {{"name", name}, {"transx", Num(x)}, {"transy", Num(y)}};
}

void Image(Writer& w, const std::string& name, const std::string& id, float x, float y,
           Writer::Attributes extra = {})
{
    Writer::Attributes attributes = At(name, x, y);
    attributes.insert(attributes.begin() + 1, {"Path", id});
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    w.Leaf("Image", attributes);
}

void Text(Writer& w, const std::string& name, const std::string& key, const std::string& font, float x, float y,
          float width, float height, const std::string& colour)
{
    Writer::Attributes attributes = At(name, x, y);
    attributes.insert(attributes.end(), {{"sText", key}, {"sFont", font}, {"width", Num(width)},
                                         {"height", Num(height)}, {"valign", "center"}, {"color", colour}});
    w.Leaf("text", attributes);
}

// A character standing on its clip's position: every picture's bottom edge
// sits on the clip's origin.
Writer::Attributes Feet() { return {{"valign", "bottom"}}; }
Writer::Attributes FeetFlipped() { return {{"valign", "bottom"}, {"bFlipH", "true"}}; }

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

// A pet: a small animal standing and trotting; a patient's copy walks the ward.
void PetTemplate(Writer& w, const Ward::PetLook& pet)
{
    w.Open("clip", At(pet.mTemplate, 0, 0));
    const Writer::Attributes tint = {{"valign", "bottom"}, {"color", pet.mColour}};
    const Writer::Attributes flipped = {{"valign", "bottom"}, {"bFlipH", "true"}, {"color", pet.mColour}};
    Image(w, "AnimIdle", "IMAGE_H_PET_IDLE", 0, 0, tint);
    Image(w, "AnimWalk", "IMAGE_H_PET_WALK", 0, 0, tint);
    Image(w, "AnimWalkRight", "IMAGE_H_PET_WALK", 0, 0, tint);
    Image(w, "AnimWalkLeft", "IMAGE_H_PET_WALK", 0, 0, flipped);
    Image(w, "AnimWalkUp", "IMAGE_H_PET_WALK", 0, 0, tint);
    Image(w, "AnimWalkDown", "IMAGE_H_PET_WALK", 0, 0, flipped);
    w.Close();
}

bool HandsOut(const Ward::Layout& ward, const std::string& item)
{
    for (const Ward::Source& source : ward.mSources)
        if (source.mItem == item)
            return true;
    return false;
}

// Whether a patient of the ward asks for the request.
bool AskedFor(const Ward::Layout& ward, const std::string& request)
{
    for (const Ward::PatientKind& kind : ward.mPatients)
        for (const std::string& name : Ward::LayoutReader::EverySecond(kind.mRequests))
            if (name == request)
                return true;
    return false;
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

// A room's two sliding doors along its bottom wall, each sliding from its
// "Close" marker out to its "Open" marker.
void RoomDoors(Writer& w, const Ward::Layout& ward)
{
    for (const auto& [door, closed, open] : {std::tuple<const char*, float, float>{"LeftDoor", 62.0f, 22.0f},
                                             std::tuple<const char*, float, float>{"RightDoor", 98.0f, 138.0f}}) {
        w.Open("clip", At(door, 0, 0));
        Image(w, "Image", "IMAGE_H_DOOR", closed, ward.mRoomHeight - 4);
        w.Leaf("clip", At("Open", open, ward.mRoomHeight - 4));
        w.Leaf("clip", At("Close", closed, ward.mRoomHeight - 4));
        w.Close();
    }
}

// Where a room is not open on a stage, the wall shows it closed.
void ClosedRooms(Writer& w, const Ward::Layout& ward)
{
    unsigned stages = 0;
    for (const Ward::Stage& stage : ward.mStages)
        stages |= stage.mMask;
    for (const Ward::Room& room : ward.mRooms) {
        const unsigned closed = stages & ~room.mStages;
        if (closed == 0)
            continue;
        Writer::Attributes place = At("Room" + Two(room.mNumber) + "Closed", room.mX, room.mY);
        place.push_back({"group", Ward::GroupText(closed)});
        w.Open("clip", place);
        Image(w, "Floor", "IMAGE_H_ROOM_CLOSED", ward.mRoomWidth / 2, ward.mRoomHeight / 2);
        Text(w, "Label", "ROOM_CLOSED", "FONT_SMALL", ward.mRoomWidth / 2, ward.mRoomHeight / 2, 140, 24,
             "0xFF7D8584");
        w.Close();
    }
}

// The two rooms of a double room side by side share a passage in the wall between them.
void DoubleRoomPassages(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Room& room : ward.mRooms) {
        const auto other = std::find_if(ward.mRooms.begin(), ward.mRooms.end(),
                                        [&room](const Ward::Room& each) { return each.mNumber == room.mPair; });
        if (other == ward.mRooms.end() || other->mNumber < room.mNumber || other->mY != room.mY)
            continue;
        const bool leftFirst = room.mX < other->mX;
        const float gapLeft = (leftFirst ? room.mX : other->mX) + ward.mRoomWidth;
        const float gapRight = leftFirst ? other->mX : room.mX;
        Writer::Attributes place =
            At("Room" + Two(room.mNumber) + Two(other->mNumber) + "Passage", (gapLeft + gapRight) / 2,
               room.mY + ward.mRoomHeight / 2);
        place.push_back({"group", Ward::GroupText(room.mStages)});
        w.Open("clip", place);
        Image(w, "Image", "IMAGE_H_ROOM_PASSAGE", 0, 0);
        w.Close();
    }
}

void Rooms(Writer& w, const Ward::Layout& ward)
{
    ClosedRooms(w, ward);
    for (const Ward::Room& room : ward.mRooms) {
        const std::string name = "Room" + Two(room.mNumber);
        const std::string group = Ward::GroupText(room.mStages);
        Writer::Attributes place = At(name, room.mX, room.mY);
        place.push_back({"group", group});
        w.Open("clip", place);
        Image(w, "Floor", "IMAGE_H_ROOM_FLOOR", ward.mRoomWidth / 2, ward.mRoomHeight / 2);
        Image(w, "Bed", "IMAGE_H_BED", ward.mRoomWidth / 2, 92);
        Text(w, "Number", Two(room.mNumber), "FONT_SMALL", 22, 16, 40, 22, "0xFF1D6B62");
        w.Leaf("clip", At("Patient", ward.mRoomWidth / 2, 96));
        // A visitor stands at the bedside, in front of the bed.
        w.Leaf("clip", At("Visitor", 36, 170));
        w.Leaf("clip", At("Stand", ward.mRoomWidth / 2, ward.mRoomHeight - 12));
        w.Leaf("clip", At("Item", 30, 150));
        Writer::Attributes flowers = At("Flowers", 134, 48);
        flowers.push_back({"visible", "false"});
        w.Open("clip", flowers);
        Image(w, "Vase", "IMAGE_H_FLOWERS", 0, 0);
        w.Close();
        w.Close();
        // Above the room and its patient: the doors, then the request bubble and the meter.
        Writer::Attributes doors = At(name + "Doors", room.mX, room.mY);
        doors.push_back({"group", group});
        w.Open("clip", doors);
        RoomDoors(w, ward);
        w.Close();
        // The overlay's origin is where the points of a delivery rise from:
        // the middle of the room, over the bed.
        const float overlayX = room.mX + ward.mRoomWidth / 2;
        const float overlayY = room.mY + 40;
        Writer::Attributes overlay = At(name + "Overlay", overlayX, overlayY);
        overlay.push_back({"group", group});
        w.Open("clip", overlay);
        // Holds the bubble of the request shown (a copy of the item's "Request" look).
        w.Leaf("clip", At("Request", room.mX + 122 - overlayX, room.mY + 26 - overlayY));
        // The lying patient's five hearts, in a row along the foot of the room.
        w.Leaf("clip", At("Health", room.mX + ward.mRoomWidth / 2 - 42 - overlayX,
                          room.mY + ward.mRoomHeight - 24 - overlayY));
        w.Close();
    }    DoubleRoomPassages(w, ward);
}

// An elevator shaft: a landing picture and a pair of sliding doors per floor
// (the floor clip stands where the car's floor is at that stop, on the shaft
// node), and the car with numbered slots the riders stand in.
void Elevators(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Elevator& elevator : ward.mElevators) {
        const std::vector<const Ward::Node*> stops = ward.ShaftNodes(elevator.mShaft);
        w.Open("clip", At(Ward::Layout::ShaftId(elevator.mShaft), elevator.mX, 0));
        for (const Ward::Node* stop : stops) {
            w.Open("clip", At("Floor" + stop->mId.substr(20, 2), 0, stop->mY));
            Image(w, "Landing", "IMAGE_H_ELEVATOR_LANDING", 0, 0, Feet());
            for (const auto& [door, closed, open] : {std::tuple<const char*, float, float>{"LeftDoor", -18.0f, -52.0f},
                                                     std::tuple<const char*, float, float>{"RightDoor", 18.0f, 52.0f}}) {
                w.Open("clip", At(door, 0, 0));
                Image(w, "Image", "IMAGE_H_ELEVATOR_DOOR", closed, 4);
                w.Leaf("clip", At("Open", open, 4));
                w.Leaf("clip", At("Close", closed, 4));
                w.Close();
            }
            w.Close();
        }
        w.Open("clip", At("Elevator", 0, stops.front()->mY));
        Image(w, "Car", "IMAGE_H_ELEVATOR_CAR", 0, 0, Feet());
        for (int slot = 1; slot <= elevator.mSlots; ++slot)
            w.Leaf("clip", At("Slot" + Two(slot), (slot - (elevator.mSlots + 1) / 2.0f) * 16.0f, 0));
        w.Close();
        w.Close();
    }
}

// The surgery room: a room with the operating table, a layer the doctor works
// in ("Interior"), a sign shown while it stands free and closed, a progress
// bar of the operation, sliding doors and a place for the patient's hearts.
// A ward without one keeps an empty room off the screen.
void SurgeryRoom(Writer& w, const Ward::Layout& ward)
{
    const Ward::Surgery& surgery = ward.mSurgery;
    if (!surgery.mPresent) {
        w.Open("clip", At("SurgeryRoom", -400, -400));
        w.Leaf("clip", At("Interior", 0, 0));
        w.Close();
        return;
    }
    w.Open("clip", At("SurgeryRoom", surgery.mX, surgery.mY));
    Image(w, "Floor", "IMAGE_H_SURGERY_FLOOR", ward.mRoomWidth / 2, ward.mRoomHeight / 2);
    Image(w, "Table", "IMAGE_H_BED", ward.mRoomWidth / 2, 92, {{"color", "0xFFB8E0F0"}});
    w.Leaf("clip", At("Interior", 0, 0));
    Writer::Attributes sign = At("Sign", ward.mRoomWidth / 2, 22);
    sign.push_back({"visible", "false"});
    w.Open("clip", sign);
    Text(w, "Text", "SURGERY_FREE", "FONT_SMALL", 0, 0, 140, 22, "0xFF1D6B62");
    w.Close();
    w.Open("clip", At("ProgressBar", ward.mRoomWidth / 2, ward.mRoomHeight - 40));
    Image(w, "Icon", Ward::ItemPictureId("surgery"), -60, 0);
    w.Open("clip", At("Progress", -40, 0));
    Image(w, "Bar", "IMAGE_H_HUD_BAR_TIME", 0, 0, {{"align", "left"}});
    w.Close();
    w.Close();
    w.Close();
    w.Open("clip", At("SurgeryRoomDoors", surgery.mX, surgery.mY));
    RoomDoors(w, ward);
    w.Close();
    w.Open("clip", At("SurgeryRoomHealth", surgery.mX + ward.mRoomWidth / 2 - 42, surgery.mY + ward.mRoomHeight - 24));
    w.Leaf("clip", At("Health", 0, 0));
    w.Close();
}

// A department's panel: its plain and its lit background (lit while a combo
// stands) and a slot per room, where the patient's combo icon is copied.
void Departments(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Department& department : ward.mDepartments) {
        w.Open("clip", At("Department" + Two(department.mNumber), department.mX, department.mY));
        w.Open("clip", At("Background", 0, 0));
        Image(w, "Normal", "IMAGE_H_DEPARTMENT", 0, 0);
        Image(w, "Active", "IMAGE_H_DEPARTMENT_ACTIVE", 0, 0, {{"visible", "false"}});
        w.Close();
        w.Open("clip", At("Slots", 0, 0));
        const float count = static_cast<float>(department.mRooms.size());
        for (std::size_t slot = 0; slot < department.mRooms.size(); ++slot)
            w.Leaf("clip", At("Slot" + Two(static_cast<int>(slot) + 1), (static_cast<float>(slot) - (count - 1) / 2) * 26, 0));
        w.Close();
        w.Close();
    }
}

// A counter: its picture's size, and where it and its spot stand below the
// source's walking node. The spot's button covers the counter and its label.
constexpr float kCounterWidth = 100.0f;
constexpr float kCounterHeight = 64.0f;
constexpr float kCounterBelowNode = 52.0f;
constexpr float kCounterLabelBelow = 40.0f;
constexpr float kCounterLabelHeight = 20.0f;
constexpr float kCounterSpotTop = kCounterBelowNode - kCounterHeight / 2.0f;
constexpr float kCounterSpotHeight = kCounterBelowNode + kCounterLabelBelow + kCounterLabelHeight / 2.0f - kCounterSpotTop;
// Free floor between neighbouring counters, so that neither a counter nor its
// spot reaches into the next one.
constexpr float kCounterGap = 6.0f;

// The width of the ward's counters: the picture's own, narrowed so that the
// closest two counters of a row (on any stage) stand apart.
float CounterWidth(const Ward::Layout& ward)
{
    float width = kCounterWidth;
    for (const Ward::Source& a : ward.mSources) {
        for (const Ward::Source& b : ward.mSources) {
            const Ward::Node& p = *ward.FindNode(a.mSpot);
            const Ward::Node& q = *ward.FindNode(b.mSpot);
            if (&a == &b || std::fabs(p.mY - q.mY) >= kCounterSpotHeight)
                continue;
            width = std::min(width, std::fabs(p.mX - q.mX) - kCounterGap);
        }
    }
    return width;
}

void Sources(Writer& w, const Ward::Layout& ward)
{
    const float width = CounterWidth(ward);
    const std::string scale = Num(width / kCounterWidth);
    w.Open("clip", At("Sources", 0, 0));
    for (const Ward::Source& source : ward.mSources) {
        const Ward::Node& node = *ward.FindNode(source.mSpot);
        const std::string name = source.mSpot.substr(0, source.mSpot.size() - 3);
        Writer::Attributes place = At(name, node.mX, node.mY + kCounterBelowNode);
        place.push_back({"group", Ward::GroupText(source.mStages)});
        w.Open("clip", place);
        Image(w, "Counter", "IMAGE_H_SOURCE", 0, 0, {{"color", source.mColour}, {"ScaleX", scale}});
        // The item stands on the counter's worktop.
        Image(w, "Icon", Ward::ItemPictureId(source.mPicture), 0, -6);
        Text(w, "Label", source.mLabel, "FONT_SMALL", 0, kCounterLabelBelow, width, kCounterLabelHeight, "0xFF264653");
        w.Close();
    }
    w.Close();
}

// Bubbles over the laundry machine, fired when the nurse empties her cart
// there; the laundry's points rise from the same place.
void LaundryBubbles(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Source& source : ward.mSources) {
        if (source.mSpot != "LaundryDef")
            continue;
        const Ward::Node& node = *ward.FindNode(source.mSpot);
        Writer::Attributes place = At("ParticleBubbles", node.mX, node.mY + 20);
        place.push_back({"Path", "PARTICLE_H_BUBBLES"});
        place.push_back({"Paused", "true"});
        place.push_back({"group", Ward::GroupText(source.mStages)});
        w.Leaf("particle", place);
    }
}

void Reception(Writer& w, const Ward::Layout& ward)
{
    w.Open("clip", At("Reception00", ward.mDeskX, ward.mDeskY));
    Image(w, "Desk", "IMAGE_H_DESK", 0, 0);
    Text(w, "Label", "RECEPTION_LABEL", "FONT_SMALL", 0, 0, 110, 20, "0xFFFFFFFF");
    w.Close();
}

// A meter of five hearts: numbered places, each a full heart, a half heart
// and a burst fired when the heart is lost.
void Health(Writer& w, float x, float y)
{
    w.Open("clip", At("Health", x, y));
    for (int i = 1; i <= 5; ++i) {
        w.Open("clip", At(Two(i), (i - 1) * 21.0f, 0));
        Image(w, "Icon", "IMAGE_H_HEART", 0, 0);
        Image(w, "HalfIcon", "IMAGE_H_HEART_HALF", 0, 0);
        w.Leaf("particle", {{"name", "Particle"}, {"Path", "PARTICLE_H_LOVE"}, {"Paused", "true"}});
        w.Close();
    }
    w.Close();
}

void Hud(Writer& w)
{
    w.Open("clip", At("HUD", 0, 0));
    Image(w, "Panel", "IMAGE_H_HUD_PANEL", 512, 30);
    // The labels lie on the panel's lit upper band: dark, to stand out there.
    Text(w, "PointCountLabel", "HUD_POINTS", "FONT_SMALL", 90, 14, 160, 20, "0xFF1D4E47");
    Text(w, "PointCount", "0", "FONT_BUTTON", 90, 42, 160, 26, "0xFFFFFFFF");
    Text(w, "TimeLeftLabel", "HUD_TIME", "FONT_SMALL", 512, 14, 160, 20, "0xFF1D4E47");
    Text(w, "TimeLeft", "00:00", "FONT_BUTTON", 512, 42, 160, 26, "0xFFFFFFFF");
    // Hearts of cured patients fly to the counter at the bottom left.
    Image(w, "HeartIcon", "IMAGE_H_HEART", 70, 745);
    Text(w, "HeartCount", "0", "FONT_BUTTON", 120, 745, 70, 26, "0xFF264653");
    w.Leaf("clip", At("Pause", 930, 30));
    w.Leaf("clip", At("Shop", 300, 30)); // the endless shift's upgrade break
    // The level screen draws the bars itself, cut to the share reached, with
    // their left ends at (314, 745) and (670, 745); the scene only lends the pictures.
    Image(w, "ProgressBack", "IMAGE_H_HUD_BAR_BACK", 657, 745);
    const Writer::Attributes hidden = {{"align", "left"}, {"visible", "false"}};
    Image(w, "TimeProgressBar", "IMAGE_H_HUD_BAR_TIME", 670, 745, hidden);
    Image(w, "GoalPointsProgressBar", "IMAGE_H_HUD_BAR_GOAL", 314, 745, hidden);
    Image(w, "ExpertPointsProgressBar", "IMAGE_H_HUD_BAR_EXPERT", 314, 745, hidden);
    for (const auto& [box, label, value, key] :
         {std::tuple<const char*, const char*, const char*, const char*>{"GoalTextContainer", "GoalText",
                                                                         "GoalPointsText", "HUD_GOAL"},
          {"ExpertTextContainer", "ExpertText", "ExpertPointsText", "HUD_EXPERT"}}) {
        // Hidden until the level screen shows the one a career shift needs;
        // an endless shift has no goal, and both at once would overlap.
        Writer::Attributes place = At(box, 484, 745);
        place.push_back({"visible", "false"});
        w.Open("clip", place);
        Text(w, label, key, "FONT_SMALL", -50, 0, 100, 18, "0xFF264653");
        Text(w, value, "0", "FONT_SMALL", 50, 0, 100, 18, "0xFF264653");
        w.Close();
    }
    // The endless shift's health.
    Health(w, 660, 30);
    w.Close();
}

// A patient: waiting and lying pictures in three moods (lying also by room
// type), the wheelchair, walks for leaving, a cheer once healed.
void PatientTemplate(Writer& w, const Ward::PatientLook& look)
{
    w.Open("clip", At(look.mTemplate, 0, 0));
    const Writer::Attributes tint = {{"valign", "bottom"}, {"color", look.mColour}};
    const auto moods = [&](const std::string& anim, const std::string& picture, bool byRoomType) {
        w.Open("clip", At(anim, 0, 0));
        for (const char* mood : {"Normal", "Irritated", "Angry"}) {
            const std::string id = picture + "_" + Ward::Upper(mood);
            if (!byRoomType) {
                Image(w, mood, id, 0, 0, tint);
                continue;
            }
            w.Open("clip", At(mood, 0, 0));
            Image(w, "Front", id, 0, 0, {{"color", look.mColour}});
            w.Close();
        }
        w.Close();
    };
    moods("AnimReception", "IMAGE_H_PATIENT_STAND", false);
    moods("AnimIdle", "IMAGE_H_PATIENT_STAND", false);
    moods("AnimRoom", "IMAGE_H_PATIENT_LYING", true);
    Image(w, "AnimPick", "IMAGE_H_PATIENT_PICK", 0, 0, tint);
    Image(w, "AnimWheelchair", "IMAGE_H_PATIENT_SIT", 0, 0, tint);
    Image(w, "AnimWheelchairRight", "IMAGE_H_PATIENT_SIT", 0, 0, tint);
    Image(w, "AnimWheelchairLeft", "IMAGE_H_PATIENT_SIT", 0, 0,
          {{"valign", "bottom"}, {"bFlipH", "true"}, {"color", look.mColour}});
    Image(w, "AnimJoy", "IMAGE_H_PATIENT_JOY", 0, 0, tint);
    Image(w, "AnimSpecial", "IMAGE_H_PATIENT_JOY", 0, 0, tint);
    Image(w, "AnimSpecialEnd", "IMAGE_H_PATIENT_STAND_NORMAL", 0, 0, tint);
    Image(w, "AnimWalkRight", "IMAGE_H_PATIENT_WALK_SIDE", 0, 0, tint);
    Image(w, "AnimWalkLeft", "IMAGE_H_PATIENT_WALK_SIDE", 0, 0,
          {{"valign", "bottom"}, {"bFlipH", "true"}, {"color", look.mColour}});
    Image(w, "AnimWalkUp", "IMAGE_H_PATIENT_WALK_UP", 0, 0, tint);
    Image(w, "AnimWalkDown", "IMAGE_H_PATIENT_WALK_DOWN", 0, 0, tint);
    Health(w, -42, -112);
    // What a department's slot shows of the patient: hidden on the patient itself.
    Image(w, "ComboIcon", "IMAGE_H_HEART", 0, -120, {{"color", look.mColour}, {"visible", "false"}});
    w.Close();
}

void Library(Writer& w, const Ward::Layout& ward)
{
    w.Open("library");
    for (const Ward::PatientLook& look : ward.mLooks)
        PatientTemplate(w, look);
    for (const Ward::PetLook& pet : ward.mPets)
        PetTemplate(w, pet);
    // The puddle a mopping request leaves in front of the room (the engine's
    // name for it is spelt so).
    if (HandsOut(ward, "Bucket")) {
        w.Open("clip", At("WaterSlpash", 0, 0));
        Image(w, "Image", "IMAGE_H_WATER_SPLASH", 0, 0);
        w.Close();
    }
    // What the nurse carries (Item) and what a patient asks for (Request), per item type.
    w.Open("clip", At("Items", 0, 0));
    std::vector<Ward::Source> looks = ward.mSources;
    // An operation has a bubble as well; the doctor, not a source, serves it.
    if (ward.mSurgery.mPresent)
        looks.push_back({"", "Surgery", "", "surgery", "", 0, 0});
    if (!ward.mVisitors.empty())
        looks.push_back({"", "Visitor", "", "visitor", "", 0, 0});
    // A cured patient's bag of laundry, in the room and in the cart, looks like the laundry's counter.
    for (const Ward::Source& source : ward.mSources)
        if (source.mSpot == "LaundryDef")
            for (const char* bag : {"LaundryOut", "Laundry"})
                looks.push_back({"", bag, "", source.mPicture, "", 0, 0});
    // Requests no source serves: a restless patient, a heal and a scream the
    // nurse's visit ends, a visiting pet she shoos out.
    for (const auto& [request, picture] : {std::pair<const char*, const char*>{"ADHD", "adhd"},
                                           {"Heal", "heal"},
                                           {"Scream", "scream"}})
        if (AskedFor(ward, request))
            looks.push_back({"", request, "", picture, "", 0, 0});
    if (!ward.mPets.empty())
        looks.push_back({"", "Pet", "", "pet", "", 0, 0});
    for (const Ward::Source& source : looks) {
        if (source.mItem.empty())
            continue;
        w.Open("clip", At(source.mItem, 0, 0));
        for (const auto& [look, scale] : {std::pair<const char*, float>{"Item", 0.6f}, {"Request", 0.85f}}) {
            w.Open("clip", {{"name", look}, {"ScaleX", Num(scale)}, {"ScaleY", Num(scale)}});
            if (std::string(look) == "Request")
                Image(w, "Bubble", "IMAGE_H_BUBBLE", 0, 4);
            Image(w, "Icon", Ward::ItemPictureId(source.mPicture), 0, 0);
            w.Close();
        }
        w.Close();
    }
    // The passive half of a pair shows a heart over its bed: the two keep each
    // other company, and the pair's wishes show at the partner's bed.
    if (std::any_of(ward.mRooms.begin(), ward.mRooms.end(), [](const Ward::Room& room) { return room.mPair >= 0; })) {
        w.Open("clip", At("Heart", 0, 0));
        for (const auto& [look, scale] : {std::pair<const char*, float>{"Item", 0.6f}, {"Request", 0.85f}}) {
            w.Open("clip", {{"name", look}, {"ScaleX", Num(scale)}, {"ScaleY", Num(scale)}});
            if (std::string(look) == "Request")
                Image(w, "Bubble", "IMAGE_H_BUBBLE", 0, 4);
            Image(w, "Icon", "IMAGE_H_HEART", 0, 0, {{"ScaleX", "1.5"}, {"ScaleY", "1.5"}});
            w.Close();
        }
        w.Close();
    }
    w.Close();
    // The nurse's numbered task marker. Its origin is the top-left corner of
    // "Background", whose size is the marker's size and click area; "Checked"
    // (a small badge) shows while the task stands, "Canceled" covers the
    // marker once the player cancels it.
    const Writer::Attributes corner = {{"align", "left"}, {"valign", "top"}};
    w.Open("clip", At("RequestQueueTemplate", 0, 0));
    Image(w, "Background", "IMAGE_H_MARKER", 0, 0, corner);
    Image(w, "Checked", "IMAGE_H_MARKER_CHECKED", 24, -4, corner);
    Text(w, "Number", "1", "FONT_BUTTON", 18, 18, 36, 30, "0xFFFFFFFF");
    Writer::Attributes canceled = corner;
    canceled.push_back({"visible", "false"});
    Image(w, "Canceled", "IMAGE_H_MARKER_CANCELED", 0, 0, canceled);
    w.Close();
    // What flies across the ward: a cured patient's hearts to the counter,
    // healing sparkles to a patient's patience meter.
    for (const auto& [name, picture] : {std::pair<const char*, const char*>{"HeartPointsParticle", "IMAGE_H_HEART"},
                                        {"HealingParticle", "IMAGE_H_SPARKLE"},
                                        {"BrunhildaParticle", "IMAGE_H_SPARKLE"}}) {
        w.Open("clip", At(name, 0, 0));
        Image(w, "Image", picture, 0, 0);
        w.Close();
    }
    for (const auto& [name, font] : {std::pair<const char*, const char*>{"PointEffect", "FONT_BUTTON"},
                                     {"LargePointEffect", "FONT_TITLE"}}) {
        w.Open("clip", At(name, 0, 0));
        for (int line = 0; line < 4; ++line) {
            w.Open("clip", At("Line" + Two(line), 0, line * (std::string(font) == "FONT_TITLE" ? 44.0f : 26.0f)));
            // A dark copy under each line keeps the floating points legible on the light floor.
            Text(w, "TextShadow", "", font, 2, 2, 360, 40, "0xCC264653");
            Text(w, "Text", "", font, 0, 0, 360, 40, "0xFFFFFFFF");
            w.Close();
        }
        w.Close();
    }
    w.Close();
}

// The clip a bought level of an upgrade shows: "Upgrades.<key>.LevelN".
std::string BadgeClip(const Ward::Upgrade& upgrade, std::size_t level)
{
    return "Upgrades." + upgrade.Key() + ".Level" + std::to_string(level + 1);
}

// The upgrades' badges where the description puts them (a free stretch of
// floor): the bought level's badge shows, with a pip per level; the shop shows
// the next level as a ghost. The ward hides them all when it is built and
// shows the bought ones.
void UpgradeBadges(Writer& w, const Ward::Layout& ward)
{
    w.Open("clip", At("Upgrades", 0, 0));
    for (const Ward::Upgrade& upgrade : ward.mUpgrades) {
        w.Open("clip", At(upgrade.Key(), upgrade.mX, upgrade.mY));
        for (std::size_t level = 0; level < upgrade.mLevels.size(); ++level) {
            Writer::Attributes badge = At("Level" + std::to_string(level + 1), 0, 0);
            badge.push_back({"visible", "false"});
            w.Open("clip", badge);
            Image(w, "Badge", "IMAGE_UPGRADE_BADGE", 0, 0);
            Image(w, "Icon", upgrade.Kind()->mIcon, 0, -2);
            for (std::size_t pip = 0; pip <= level; ++pip)
                Image(w, "Pip" + std::to_string(pip + 1), "IMAGE_UPGRADE_PIP",
                      (static_cast<float>(pip) - static_cast<float>(level) / 2.0f) * 10.0f, 24);
            w.Close();
        }
        w.Close();
    }
    w.Close();
}

void Graph(Writer& w, const Ward::Layout& ward)
{
    w.Open("graph", {{"name", "Ward"}});
    for (const Ward::Node& node : ward.mNodes) {
        Writer::Attributes attributes = At(node.mName, node.mX, node.mY);
        if (!node.mId.empty())
            attributes.insert(attributes.begin() + 1, {"id", node.mId});
        if (node.mStages != 0)
            attributes.push_back({"group", Ward::GroupText(node.mStages)});
        w.Open("node", attributes);
        for (const Ward::Edge& edge : ward.mEdges) {
            if (edge.mA != node.mName && edge.mB != node.mName)
                continue;
            const std::string& other = edge.mA == node.mName ? edge.mB : edge.mA;
            const Ward::Node& target = *ward.FindNode(other);
            w.Leaf("neighbour", {{"name", other}, {"weight", Num(Ward::Distance(node, target))}});
        }
        w.Close();
    }
    w.Close();
}

// The stages' tutorial, in the tutorial controller's format: below the root's "Tutorial"
// clip a clip per step, on its stages' layers, holding its hint panel and
// arrows, and the children the controller reads: "Next" (where the Next button
// goes, at the panel's bottom right), "AutoNext" with a child named by the
// delay, "Action" with a child named by the action. Drawn above everything
// else; the two buttons stand in "TutorialButtons".
void Tutorial(Writer& w, const Ward::Layout& ward)
{
    if (ward.mTutorial.empty())
        return;
    unsigned stages = 0;
    for (const Ward::TutorialStep& step : ward.mTutorial)
        stages |= step.mStages;
    w.Open("clip", {{"name", "Tutorial"}, {"group", Ward::GroupText(stages)}});
    for (const Ward::TutorialStep& step : ward.mTutorial) {
        w.Open("clip", {{"name", step.mName}, {"group", Ward::GroupText(step.mStages)}, {"visible", "false"}});
        for (std::size_t i = 0; i < step.mArrows.size(); ++i) {
            const Ward::TutorialArrow& arrow = step.mArrows[i];
            // The pictures point down and right with their tips on an edge's
            // middle; flipped for up and left.
            const bool vertical = arrow.mDirection == "down" || arrow.mDirection == "up";
            Writer::Attributes tip;
            if (arrow.mDirection == "down")
                tip = {{"valign", "bottom"}};
            else if (arrow.mDirection == "up")
                tip = {{"valign", "top"}, {"bFlipV", "true"}};
            else if (arrow.mDirection == "right")
                tip = {{"align", "right"}};
            else
                tip = {{"align", "left"}, {"bFlipH", "true"}};
            w.Open("clip", At("Arrow" + Two(static_cast<int>(i) + 1), arrow.mX, arrow.mY));
            Image(w, "Image", vertical ? "IMAGE_H_TUTORIAL_ARROW_DOWN" : "IMAGE_H_TUTORIAL_ARROW_RIGHT", 0, 0, tip);
            w.Close();
        }
        w.Open("clip", At("Hint", step.mX, step.mY));
        Image(w, "Panel", "IMAGE_H_TUTORIAL_PANEL", 0, 0);
        Writer::Attributes text = At("Text", 0, step.mNext ? -20 : 0);
        text.insert(text.end(), {{"sText", step.mText}, {"sFont", "FONT_DEFAULT"}, {"width", "420"},
                                 {"height", step.mNext ? "90" : "120"}, {"valign", "center"}, {"color", "0xFF264653"},
                                 {"WordWrap", "420"}});
        w.Leaf("text", text);
        w.Close();
        if (step.mNext)
            w.Leaf("clip", At("Next", step.mX + 125, step.mY + 45));
        if (step.mAutoNext > 0) {
            w.Open("clip", {{"name", "AutoNext"}});
            w.Leaf("clip", {{"name", Num(step.mAutoNext)}});
            w.Close();
        }
        if (!step.mAction.empty()) {
            w.Open("clip", {{"name", "Action"}});
            w.Leaf("clip", {{"name", step.mAction}});
            w.Close();
        }
        w.Close();
    }
    w.Close();
    // Next moves to the shown step's "Next"; Skip stays in the HUD. On the
    // tutorial's stages only: elsewhere no controller hides them.
    Writer::Attributes buttons = At("TutorialButtons", 0, 0);
    buttons.push_back({"group", Ward::GroupText(stages)});
    w.Open("clip", buttons);
    w.Leaf("clip", At("Next", 0, 0));
    // In the HUD's free stretch between the clock and the pause button.
    w.Leaf("clip", At("Skip", 745, 30));
    w.Close();
}

void Root(Writer& w, const Ward::Layout& ward)
{
    w.Open("root");
    Image(w, "Floor", "IMAGE_H_WARD_FLOOR", 512, 384);
    Rooms(w, ward);
    Elevators(w, ward);
    Departments(w, ward);
    Sources(w, ward);
    LaundryBubbles(w, ward);
    Reception(w, ward);
    SurgeryRoom(w, ward);
    UpgradeBadges(w, ward); // the staff walk in front of them
    // Where the puddles of a mopping request lie, under the characters.
    if (HandsOut(ward, "Bucket"))
        w.Leaf("clip", At("WaterSplash", 0, 0));
    w.Open("clip", At("Characters", 0, 0));
    Nurse(w, ward);
    Paramedics(w, ward);
    Doctor(w, ward);
    Visitors(w, ward);
    Intruders(w, ward);
    w.Close();
    w.Leaf("clip", At("DraggedPatient", 0, 0));
    w.Leaf("clip", At("RequestQueue", 0, 0));
    w.Leaf("clip", At("MovableEffects", 0, 0));
    w.Leaf("clip", At("PointEffects", 0, 0));
    w.Leaf("clip", At("LargePointEffects", 0, 0));
    Hud(w);
    // Shown when the clock runs out while the last patients are still served;
    // its second line says that play goes on until they are.
    Writer::Attributes endOfShift = At("EndOfShift", 512, 380);
    endOfShift.push_back({"visible", "false"});
    w.Open("clip", endOfShift);
    Image(w, "Panel", "IMAGE_H_END_OF_SHIFT", 0, 0);
    Text(w, "Text", "END_OF_SHIFT", "FONT_TITLE", 0, -13, 400, 46, "0xFFFFFFFF");
    Text(w, "Hint", "END_OF_SHIFT_HINT", "FONT_SMALL", 0, 26, 400, 20, "0xFFFFFFFF");
    w.Close();
    Graph(w, ward);
    Tutorial(w, ward);
    w.Close();
}

void Struct(Writer& w, const std::string& name, const Writer::Attributes& fields)
{
    Writer::Attributes attributes = {{"name", name}};
    attributes.insert(attributes.end(), fields.begin(), fields.end());
    const Writer::Attributes extra = w.TakeExtra(name);
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    w.Leaf("struct", attributes);
}

// Each upgrade's levels, texts and button go onto its record: the nurse's and
// the paramedics' records, an elevator's or the surgery room's as the
// generator writes them anyway, an item record of its own otherwise
// (UpgradeRecords). The section is also the shop's button for it.
void UpgradeFields(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Upgrade& upgrade : ward.mUpgrades) {
        const char* icon = upgrade.Kind()->mIcon;
        std::string levels;
        for (std::size_t level = 0; level < upgrade.mLevels.size(); ++level)
            levels += std::string(level == 0 ? "" : ", ") + std::to_string(upgrade.mLevels[level].first) +
                      ",(value=" + Num(upgrade.mLevels[level].second) + ",clip=" + BadgeClip(upgrade, level) +
                      ",group=" + Ward::GroupText(upgrade.mStages) + ",title=" + upgrade.mTitle +
                      ",hint=" + upgrade.mHint + ",icon=" + icon + ")";
        w.Extend(upgrade.mRecord + "Cfg",
                 {{"Upgrades", levels}, {"Title", upgrade.mTitle}, {"Hint", upgrade.mHint}, {"Icon", icon},
                  {"normal", "IMAGE_UPGRADE_BUTTON"}, {"over", "IMAGE_UPGRADE_BUTTON_OVER"},
                  {"push", "IMAGE_UPGRADE_BUTTON_PUSH"}, {"disabled", "IMAGE_UPGRADE_BUTTON_DISABLED"},
                  {"font", "FONT_BUTTON"}, {"color", "0xFFFFFFFF"}, {"disabled_color", "0xFFEEEEEE"},
                  {"shadow", "0x66000000"}, {"shadow_distance", "2"}, {"click", "SND_COMMON_MENUCLICK"},
                  {"enter", "SND_COMMON_MENUHOVER"}, {"text", upgrade.mTitle}});
    }
}

// The item records only an upgrade makes, and the button that opens the
// upgrade break in an endless shift (the HUD shows it there only).
void UpgradeRecords(Writer& w, const Ward::Layout& ward)
{
    if (!ward.mUpgrades.empty())
        w.Comment("Upgrades bought with points: each record's levels (price, factor, the badge shown while bought).");
    for (const std::string& name : w.ExtendedNames())
        Struct(w, name, {});
    Struct(w, "ShopButton",
           {{"clip", "HUD.Shop"}, {"normal", "IMAGE_SMALL_BUTTON"}, {"over", "IMAGE_SMALL_BUTTON_OVER"},
            {"push", "IMAGE_SMALL_BUTTON_PUSH"}, {"disabled", "IMAGE_SMALL_BUTTON_DISABLED"}, {"font", "FONT_BUTTON"},
            {"color", "0xFFFFFFFF"}, {"disabled_color", "0xFFEEEEEE"}, {"shadow", "0x66000000"},
            {"shadow_distance", "2"}, {"click", "SND_COMMON_MENUCLICK"}, {"enter", "SND_COMMON_MENUHOVER"},
            {"text", "HUD_SHOP"}});
}

void Variables(Writer& w, const Ward::Layout& ward)
{
    UpgradeFields(w, ward);
    w.Open("variables");
    w.Comment("Stages: LevelSS is stage SS of this ward, Level10 the endless shift. Expert mode asks a "
              "quarter more points and gives patients a fifth less time per heart.");
    for (const Ward::Stage& stage : ward.mStages)
        Struct(w, stage.mRecord,
               {{"Time", Num(stage.mTime)}, {"Customers", stage.mCustomers}, {"GoalPoints", Num(stage.mGoal)},
                {"ExpertPoints", Num(stage.mExpert)}, {"HardGoalPoints", Num(stage.mGoal * 1.25f)},
                {"HardExpertPoints", Num(stage.mExpert * 1.25f)}, {"HardPatienceModifier", "-20"},
                {"BriefingText", stage.mBriefing},
                {"WinText", stage.mWin}, {"LoseText", stage.mLose}});
    for (const Ward::PatientKind& kind : ward.mPatients) {
        Writer::Attributes fields = {{"ID", kind.mName}, {"Template", kind.mTemplate}, {"Requests", kind.mRequests},
                                     {"Patience", Num(kind.mPatience)}, {"PatiencePenalty", "3"},
                                     {"Gender", kind.mGender}, {"Speed", "110"}, {"Color", "0"}};
        if (kind.mAdhd)
            fields.push_back({"ADHD", "true"});
        if (kind.mAllergic)
            fields.push_back({"Allergic", "true"});
        if (!kind.mPet.empty())
            fields.push_back({"PetTemplate", kind.mPet});
        Struct(w, std::string("Patient") + kind.mName + "Cfg", fields);
    }
    Struct(w, "PatientPairCfg",
           {{"ID", "Pair"}, {"Template", "PatientMan"}, {"Requests", "0,Medicine"}, {"Gender", "Male"}});
    for (const Ward::Room& room : ward.mRooms) {
        Writer::Attributes fields = {{"Clip", "Room" + Two(room.mNumber)}, {"Group", Ward::GroupText(room.mStages)},
                                     {"Type", "Front"}, {"Width", Num(ward.mRoomWidth)},
                                     {"Height", Num(ward.mRoomHeight)}};
        if (room.mPair >= 0)
            fields.push_back({"Pair", std::to_string(room.mPair)});
        Struct(w, "Room" + Two(room.mNumber) + "Cfg", fields);
    }
    for (const Ward::Department& department : ward.mDepartments) {
        std::string rooms;
        for (const int room : department.mRooms)
            rooms += (rooms.empty() ? "" : ",") + std::to_string(room);
        Struct(w, "Department" + Two(department.mNumber) + "Cfg",
               {{"Points", std::to_string(department.mPoints)}, {"Rooms", rooms}});
    }
    for (const Ward::Elevator& elevator : ward.mElevators) {
        // The shaft's size (the car's picture) and its record of speeds.
        Struct(w, Ward::Layout::ShaftId(elevator.mShaft), {{"Width", "72"}, {"Height", "110"}});
        Struct(w, "Elevator" + Two(elevator.mShaft) + "Cfg",
               {{"LiftSpeed", Num(elevator.mLiftSpeed)}, {"DoorSpeed", Num(elevator.mDoorSpeed)}});
    }
    Struct(w, "SurgeryRoomCfg", {});
    Struct(w, "CharacterNurseCfg", {{"Speed", "240"}});
    Struct(w, "CharacterParamedicCfg", {{"Speed", "200"}});
    if (ward.mSurgery.mPresent)
        Struct(w, "CharacterDoctorCfg", {{"Speed", "180"}});
    if (!ward.mVisitors.empty())
        Struct(w, "CharacterVisitorCfg", {{"Speed", "150"}});
    // Intruders and pets both read the "Intruder" record (they walk at 100 whatever it says).
    if (!ward.mIntruders.empty() || !ward.mPets.empty())
        Struct(w, "CharacterIntruderCfg", {{"Speed", "100"}});
    Writer::Attributes points;
    for (const Ward::Source& source : ward.mSources)
        if (!source.mItem.empty())
            points.push_back({source.mItem, Num(source.mPoints)});
    Struct(w, "RequestPoints", points);
    Struct(w, "PauseButton",
           {{"clip", "HUD.Pause"}, {"normal", "IMAGE_SMALL_BUTTON"}, {"over", "IMAGE_SMALL_BUTTON_OVER"},
            {"push", "IMAGE_SMALL_BUTTON_PUSH"}, {"disabled", "IMAGE_SMALL_BUTTON_DISABLED"}, {"font", "FONT_BUTTON"},
            {"color", "0xFFFFFFFF"}, {"shadow", "0x66000000"}, {"shadow_distance", "2"},
            {"click", "SND_COMMON_MENUCLICK"}, {"enter", "SND_COMMON_MENUHOVER"}, {"text", "HUD_PAUSE"},
            {"dialog", "ID_IN_GAME"}});
    w.Comment("Item sources: a walking node and an invisible button over the counter, on the source's stages.");
    const float counterWidth = CounterWidth(ward);
    for (const Ward::Source& source : ward.mSources) {
        const Ward::Node& node = *ward.FindNode(source.mSpot);
        Struct(w, source.mSpot,
               {{"x", Num(node.mX - counterWidth / 2.0f)}, {"y", Num(node.mY + kCounterSpotTop)},
                {"width", Num(counterWidth)}, {"height", Num(kCounterSpotHeight)}, {"align", "left"},
                {"valign", "top"}, {"group", Ward::GroupText(source.mStages)}});
    }
    UpgradeRecords(w, ward);
    if (!ward.mTutorial.empty()) {
        w.Comment("The tutorial's buttons: Next stands at the shown step's \"Next\", Skip ends the tutorial.");
        for (const auto& [name, clip, key] :
             {std::tuple<const char*, const char*, const char*>{"TutorialNextButton", "TutorialButtons.Next",
                                                                "TUTORIAL_NEXT"},
              {"TutorialSkipButton", "TutorialButtons.Skip", "TUTORIAL_SKIP"}})
            Struct(w, name,
                   {{"clip", clip}, {"normal", "IMAGE_SMALL_BUTTON"}, {"over", "IMAGE_SMALL_BUTTON_OVER"},
                    {"push", "IMAGE_SMALL_BUTTON_PUSH"}, {"disabled", "IMAGE_SMALL_BUTTON_DISABLED"},
                    {"font", "FONT_BUTTON"}, {"color", "0xFFFFFFFF"}, {"shadow", "0x66000000"},
                    {"shadow_distance", "2"}, {"click", "SND_COMMON_MENUCLICK"}, {"enter", "SND_COMMON_MENUHOVER"},
                    {"text", key}});
    }
    w.Close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return PackTools::Fail(kTool, "usage: level_generator <description.ward> <output folder>");
    Ward::Layout ward;
    std::string error;
    if (!Ward::LayoutReader().Read(argv[1], ward, error))
        return PackTools::Fail(kTool, error);
    const std::string level = std::filesystem::path(argv[1]).stem().string();
    Writer w;
    w.Open("scene");
    w.Comment("Generated by level_generator from data/levels/" + level + ".ward.");
    Library(w, ward);
    Root(w, ward);
    Variables(w, ward);
    w.Close();
    const std::filesystem::path target = PackTools::PrepareOutput(argv[2], "properties/level/" + level + ".xml");
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << w.Text();
    out.close();
    if (!out)
        return PackTools::Fail(kTool, "cannot write " + target.string());
    return 0;
}
