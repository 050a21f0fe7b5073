#include "tools/LevelSections.h"

#include "tools/LevelWriter.h"
#include "tools/WardLayoutReader.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace LevelXml {

namespace {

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

// Whether a patient of the ward asks for the request.
bool AskedFor(const Ward::Layout& ward, const std::string& request)
{
    for (const Ward::PatientKind& kind : ward.mPatients)
        for (const std::string& name : Ward::LayoutReader::EverySecond(kind.mRequests))
            if (name == request)
                return true;
    return false;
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

} // namespace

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

} // namespace LevelXml
