#include "tools/LevelSections.h"

#include "tools/LevelWriter.h"
#include "tools/WardLayout.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace LevelXml {

namespace {

// Below the room's top wall: where the points of a delivery rise from. The
// bubble (at 26, about 30 px down to its tail) lies above the 52 px a line
// rises and its half height; the hearts (at the room's height less 24) lie
// below two lines.
constexpr float kDeliveryLineY = 125.0f;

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

} // namespace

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
        // the middle of the room, low enough over the bed that the lines end
        // their rise below the bubble, where the next request may show (and
        // spark) at once, and above the hearts at the room's foot.
        const float overlayX = room.mX + ward.mRoomWidth / 2;
        const float overlayY = room.mY + kDeliveryLineY;
        Writer::Attributes overlay = At(name + "Overlay", overlayX, overlayY);
        overlay.push_back({"group", group});
        w.Open("clip", overlay);
        // Holds the bubble of the request shown (a copy of the item's "Request" look).
        const float requestX = room.mX + 122 - overlayX;
        const float requestY = room.mY + 26 - overlayY;
        w.Leaf("clip", At("Request", requestX, requestY));
        // The lying patient's five hearts, in a row along the foot of the room.
        w.Leaf("clip", At("Health", room.mX + ward.mRoomWidth / 2 - 42 - overlayX,
                          room.mY + ward.mRoomHeight - 24 - overlayY));
        // Over the bubble: sparks when it shows a new request, and over the
        // bag a patient leaves by the bed ("Item" of the room) a puff when
        // there is laundry to take away.
        w.Open("clip", At("RequestParticle", requestX, requestY));
        for (const auto& [effect, particle, x, y] :
             {std::tuple<const char*, const char*, float, float>{"NewRequestParticle", "PARTICLE_H_NEW_REQUEST", 0, 0},
              {"NewLaundryParticle", "PARTICLE_H_NEW_LAUNDRY", room.mX + 30 - overlayX - requestX,
               room.mY + 150 - overlayY - requestY}}) {
            Writer::Attributes emitter = At(effect, x, y);
            emitter.push_back({"Path", particle});
            emitter.push_back({"Paused", "true"});
            w.Leaf("particle", emitter);
        }
        w.Close();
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
    // Under the table, where nothing is drawn over it while it shows (the
    // operation's bar and the patient's hearts show there only while the room
    // is busy, and then the sign is hidden).
    Writer::Attributes sign = At("Sign", ward.mRoomWidth / 2, ward.mRoomHeight - 26);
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
// stands), a slot per room, where the patient's combo icon is copied, and the
// effects a new combo fires.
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
        // Fired together when a combo starts: a golden ring and a warm burst over the panel.
        w.Open("clip", At("Particle", 0, 0));
        for (const auto& [effect, particle] : {std::pair<const char*, const char*>{"Combo", "PARTICLE_H_BUY_UPGRADE"},
                                               {"Combo2", "PARTICLE_H_LOVE"}})
            w.Leaf("particle", {{"name", effect}, {"Path", particle}, {"Paused", "true"}});
        w.Close();
        w.Close();
    }
}

} // namespace LevelXml
