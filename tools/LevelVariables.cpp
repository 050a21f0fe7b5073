/*
 * Writes the level file's variables element: one struct record for each stage, patient kind, room,
 * department, elevator and item source, a record for each character kind the ward has, and the
 * HUD, shop and tutorial buttons. Every record goes through Struct, which appends any fields
 * stored earlier under the record's name with Writer::Extend and removes them from the writer.
 * UpgradeFields stores each upgrade's fields before anything is written, so the records written
 * later carry them. UpgradeRecords then writes every name still left over as a record of its own.
 */
#include "tools/LevelSections.h"

#include "tools/LevelWriter.h"
#include "tools/WardLayout.h"

#include <string>
#include <tuple>

namespace LevelXml {

namespace {

// Writes one struct element: name first, then the given fields, then the fields stored for that
// name. TakeExtra removes them, so a second record of the same name gets none, and ExtendedNames
// no longer lists the name.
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
        // Each level becomes its pair's first value, then its details in parentheses, joined by ",
        // ". Two levels give "a,(value=...), b,(value=...)", and each level's clip comes from
        // BadgeClip for that level's index.
        for (std::size_t level = 0; level < upgrade.mLevels.size(); ++level)
            levels += std::string(level == 0 ? "" : ", ") + std::to_string(upgrade.mLevels[level].first) +
                      ",(value=" + Num(upgrade.mLevels[level].second) + ",clip=" + BadgeClip(upgrade, level) +
                      ",group=" + Ward::GroupText(upgrade.mStages) + ",title=" + upgrade.mTitle +
                      ",hint=" + upgrade.mHint + ",icon=" + icon + ")";
        // Extend only stores these fields. They land on the record named mRecord + "Cfg" when
        // Struct writes it; for example, an mRecord of Elevator01 lands on Elevator01Cfg.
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
    // The explaining comment is written only when the ward has upgrades.
    if (!ward.mUpgrades.empty())
        w.Comment("Upgrades bought with points: each record's levels (price, factor, the badge shown while bought).");
    // ExtendedNames returns a copy, so Struct can erase each entry while the loop runs. The names
    // come in the map's sorted order and are only those that no earlier Struct call took.
    for (const std::string& name : w.ExtendedNames())
        Struct(w, name, {});
    Struct(w, "ShopButton",
           {{"clip", "HUD.Shop"}, {"normal", "IMAGE_SMALL_BUTTON"}, {"over", "IMAGE_SMALL_BUTTON_OVER"},
            {"push", "IMAGE_SMALL_BUTTON_PUSH"}, {"disabled", "IMAGE_SMALL_BUTTON_DISABLED"}, {"font", "FONT_BUTTON"},
            {"color", "0xFFFFFFFF"}, {"disabled_color", "0xFFEEEEEE"}, {"shadow", "0x66000000"},
            {"shadow_distance", "2"}, {"click", "SND_COMMON_MENUCLICK"}, {"enter", "SND_COMMON_MENUHOVER"},
            {"text", "HUD_SHOP"}});
}

} // namespace

// The order of steps matters for upgrades. UpgradeFields must run before any Struct call, and
// UpgradeRecords after every record an upgrade can extend. Otherwise that name would be written
// twice: once by UpgradeRecords with the upgrade's fields, and once without them.
void Variables(Writer& w, const Ward::Layout& ward)
{
    // This call stores fields and writes nothing, so it can come before the element opens.
    UpgradeFields(w, ward);
    w.Open("variables");
    w.Comment("Stages: LevelSS is stage SS of this ward, Level10 the endless shift. Expert mode asks a "
              "quarter more points and gives patients a fifth less time per heart.");
    // Hard points are the normal ones times 1.25: a goal of 400 gives 500, which Num prints as
    // "500".
    for (const Ward::Stage& stage : ward.mStages)
        Struct(w, stage.mRecord,
               {{"Time", Num(stage.mTime)}, {"Customers", stage.mCustomers}, {"GoalPoints", Num(stage.mGoal)},
                {"ExpertPoints", Num(stage.mExpert)}, {"HardGoalPoints", Num(stage.mGoal * 1.25f)},
                {"HardExpertPoints", Num(stage.mExpert * 1.25f)}, {"HardPatienceModifier", "-20"},
                {"BriefingText", stage.mBriefing},
                {"WinText", stage.mWin}, {"LoseText", stage.mLose}});
    // The flags and the pet template are added only when set, so a plain patient kind's record has
    // none of them.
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
        // Two pads the number, so room 3 gets clip Room03 and record Room03Cfg.
        Writer::Attributes fields = {{"Clip", "Room" + Two(room.mNumber)}, {"Group", Ward::GroupText(room.mStages)},
                                     {"Type", "Front"}, {"Width", Num(ward.mRoomWidth)},
                                     {"Height", Num(ward.mRoomHeight)}};
        // A negative mPair means no partner room, and the attribute is left out.
        if (room.mPair >= 0)
            fields.push_back({"Pair", std::to_string(room.mPair)});
        Struct(w, "Room" + Two(room.mNumber) + "Cfg", fields);
    }
    for (const Ward::Department& department : ward.mDepartments) {
        std::string rooms;
        // Room numbers are joined by commas, with none leading: {1, 2, 5} gives "1,2,5". A
        // department with no rooms gets an empty Rooms.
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
    // The doctor's, visitors' and intruders' records are written only when the ward has those
    // characters.
    if (ward.mSurgery.mPresent)
        Struct(w, "CharacterDoctorCfg", {{"Speed", "180"}});
    if (!ward.mVisitors.empty())
        Struct(w, "CharacterVisitorCfg", {{"Speed", "150"}});
    // Intruders and pets both read the "Intruder" record (they walk at 100 whatever it says).
    if (!ward.mIntruders.empty() || !ward.mPets.empty())
        Struct(w, "CharacterIntruderCfg", {{"Speed", "100"}});
    Writer::Attributes points;
    // Each attribute is named after the item itself. Sources that hand out nothing are left out,
    // so the record can have no fields.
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
    // The spot takes its width from CounterWidth for this ward, not from kCounterWidth.
    const float counterWidth = CounterWidth(ward);
    for (const Ward::Source& source : ward.mSources) {
        // Each source's mSpot must name a node of the ward, because the pointer that FindNode
        // returns is dereferenced.
        const Ward::Node& node = *ward.FindNode(source.mSpot);
        // The button is centred across the node and runs from the counter's top edge to the
        // label's bottom. The top is 52 - 64/2 = 20 below the node, and the height is 52 + 40 +
        // 20/2 - 20 = 82, so the button ends 102 below the node.
        Struct(w, source.mSpot,
               {{"x", Num(node.mX - counterWidth / 2.0f)}, {"y", Num(node.mY + kCounterSpotTop)},
                {"width", Num(counterWidth)}, {"height", Num(kCounterSpotHeight)}, {"align", "left"},
                {"valign", "top"}, {"group", Ward::GroupText(source.mStages)}});
    }
    // This runs after every record an upgrade can extend has been written.
    UpgradeRecords(w, ward);
    if (!ward.mTutorial.empty()) {
        w.Comment("The tutorial's buttons: Next stands at the shown step's \"Next\", Skip ends the tutorial.");
        // Both tutorial buttons come from one list of name, clip and text key, and look the same
        // otherwise.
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
    // Closes the variables element opened above.
    w.Close();
}

} // namespace LevelXml
