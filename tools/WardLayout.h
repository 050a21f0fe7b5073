// The first ward's layout and rules, as tables: where rooms, item sources,
// the reception desk and the walking graph's nodes are, what each kind of
// patient asks for, and the stages of the shift. level_generator turns these
// into the level file "properties/level/Level_00.xml".
//
// Screen coordinates of a 1024 x 768 ward: rooms along the top wall, item
// sources along the bottom, one corridor between them; on the right the
// reception desk (desk 00, where the ambulance brings patients in) with the
// paramedics below it, the waiting places and the entrance.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

namespace Ward {

// Layer bits: stage s is 1 << s, the endless shift 0x400.
constexpr unsigned kStage0 = 0x1;
constexpr unsigned kStage1 = 0x2;
constexpr unsigned kStage2 = 0x4;
constexpr unsigned kEndless = 0x400;
constexpr unsigned kAllStages = kStage0 | kStage1 | kStage2 | kEndless;

// A mask as the level file writes group bits: rightmost digit is bit 0.
inline std::string GroupText(unsigned mask)
{
    std::string text;
    for (int bit = 10; bit >= 0; --bit)
        text += (mask >> bit) & 1u ? '1' : '0';
    return text;
}

inline std::string Upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct Node {
    const char* mName;
    const char* mId;
    float mX;
    float mY;
};

// Every node's name begins with its floor, "Floor00" (the ward has one floor;
// the patients' code reads the floor from the first seven characters). Room
// NN's definition node stands in its doorway; item sources' nodes in front of
// their counters; reception places beside the desk, each with the node the
// nurse stands on to tend a waiting patient ("<place name>Nurse"); the
// paramedics wait on "Paramedic" nodes and patients leave by the "Entrance".
inline constexpr Node kNodes[] = {
    {"Floor00Room01Door", "Room01Def", 116, 322},
    {"Floor00Room02Door", "Room02Def", 288, 322},
    {"Floor00Room03Door", "Room03Def", 460, 322},
    {"Floor00Room04Door", "Room04Def", 632, 322},
    {"Floor00Room05Door", "Room05Def", 804, 322},
    {"Floor00Chart", "ChartDef", 70, 560},
    {"Floor00Pharmacy", "PharmacyDef", 165, 560},
    {"Floor00Syringe", "SyringeDef", 260, 560},
    {"Floor00Clothes", "ClothesDef", 355, 560},
    {"Floor00FlowerBasket", "FlowerBasketDef", 450, 560},
    {"Floor00Pills", "PillsDef", 545, 560},
    {"Floor00FirstAidKit", "FirstAidKitDef", 640, 560},
    {"Floor00IceCream", "IceCreamDef", 735, 560},
    {"Floor00Trash", "TrashDef", 830, 560},
    {"Floor00Hall01", "", 70, 440},
    {"Floor00Hall02", "", 116, 440},
    {"Floor00Hall03", "", 165, 440},
    {"Floor00Hall04", "", 260, 440},
    {"Floor00Hall05", "", 288, 440},
    {"Floor00Hall06", "", 355, 440},
    {"Floor00Hall07", "", 450, 440},
    {"Floor00Hall08", "", 460, 440},
    {"Floor00Hall09", "", 545, 440},
    {"Floor00Hall10", "", 632, 440},
    {"Floor00Hall11", "", 640, 440},
    {"Floor00Hall12", "", 735, 440},
    {"Floor00Hall13", "", 804, 440},
    {"Floor00Hall14", "", 830, 440},
    {"Floor00Hall15", "", 900, 440},
    {"Floor00Reception00Slot01", "Reception00Slot01", 975, 455},
    {"Floor00Reception00Slot02", "Reception00Slot02", 975, 560},
    {"Floor00Reception00Slot03", "Reception00Slot03", 975, 665},
    {"Floor00Reception00Slot01Nurse", "", 915, 455},
    {"Floor00Reception00Slot02Nurse", "", 915, 560},
    {"Floor00Reception00Slot03Nurse", "", 915, 665},
    {"Floor00ParamedicBase1", "Paramedic", 925, 300},
    {"Floor00ParamedicBase2", "Paramedic", 985, 300},
    {"Floor00Entrance", "Entrance", 1000, 720},
};

struct Edge {
    const char* mA;
    const char* mB;
};

inline constexpr Edge kEdges[] = {
    {"Floor00Hall01", "Floor00Hall02"},
    {"Floor00Hall02", "Floor00Hall03"},
    {"Floor00Hall03", "Floor00Hall04"},
    {"Floor00Hall04", "Floor00Hall05"},
    {"Floor00Hall05", "Floor00Hall06"},
    {"Floor00Hall06", "Floor00Hall07"},
    {"Floor00Hall07", "Floor00Hall08"},
    {"Floor00Hall08", "Floor00Hall09"},
    {"Floor00Hall09", "Floor00Hall10"},
    {"Floor00Hall10", "Floor00Hall11"},
    {"Floor00Hall11", "Floor00Hall12"},
    {"Floor00Hall12", "Floor00Hall13"},
    {"Floor00Hall13", "Floor00Hall14"},
    {"Floor00Hall14", "Floor00Hall15"},
    {"Floor00Room01Door", "Floor00Hall02"},
    {"Floor00Room02Door", "Floor00Hall05"},
    {"Floor00Room03Door", "Floor00Hall08"},
    {"Floor00Room04Door", "Floor00Hall10"},
    {"Floor00Room05Door", "Floor00Hall13"},
    {"Floor00Chart", "Floor00Hall01"},
    {"Floor00Pharmacy", "Floor00Hall03"},
    {"Floor00Syringe", "Floor00Hall04"},
    {"Floor00Clothes", "Floor00Hall06"},
    {"Floor00FlowerBasket", "Floor00Hall07"},
    {"Floor00Pills", "Floor00Hall09"},
    {"Floor00FirstAidKit", "Floor00Hall11"},
    {"Floor00IceCream", "Floor00Hall12"},
    {"Floor00Trash", "Floor00Hall14"},
    {"Floor00Hall15", "Floor00Reception00Slot01Nurse"},
    {"Floor00Reception00Slot01Nurse", "Floor00Reception00Slot02Nurse"},
    {"Floor00Reception00Slot02Nurse", "Floor00Reception00Slot03Nurse"},
    {"Floor00Reception00Slot01Nurse", "Floor00Reception00Slot01"},
    {"Floor00Reception00Slot02Nurse", "Floor00Reception00Slot02"},
    {"Floor00Reception00Slot03Nurse", "Floor00Reception00Slot03"},
    {"Floor00Reception00Slot03Nurse", "Floor00Entrance"},
    {"Floor00Hall15", "Floor00ParamedicBase1"},
    {"Floor00ParamedicBase1", "Floor00ParamedicBase2"},
};

// By name or, for the nodes that have one, by id.
inline const Node& FindNode(const std::string& name)
{
    for (const Node& node : kNodes)
        if (name == node.mName || name == node.mId)
            return node;
    std::abort(); // a layout naming a node it does not hold is a bug of this table
}

inline float Distance(const Node& a, const Node& b) { return std::hypot(a.mX - b.mX, a.mY - b.mY); }

// The reception desk, right of the rooms.
constexpr float kDeskX = 960;
constexpr float kDeskY = 150;

constexpr float kRoomWidth = 160;
constexpr float kRoomHeight = 210;

struct Room {
    int mNumber;
    float mX; // top-left corner of the room and of its click area
    float mY;
    unsigned mStages;
};

// Three rooms from the first stage, a fourth from the second, a fifth from the third.
inline constexpr Room kRooms[] = {
    {1, 36, 86, kAllStages},
    {2, 208, 86, kAllStages},
    {3, 380, 86, kAllStages},
    {4, 552, 86, kStage1 | kStage2 | kEndless},
    {5, 724, 86, kStage2 | kEndless},
};

struct Source {
    const char* mSpot;       // spot variable and node id
    const char* mItem;       // item-type name it hands out ("" for the trash)
    const char* mLabel;      // text key under the counter
    const char* mGlyph;      // letter on the item's icon
    const char* mColour;     // counter tint
    const char* mIconColour; // icon tint, also of the item in the cart and the bubble
    int mPoints;             // the item's "RequestPoints" value
};

inline constexpr Source kSources[] = {
    {"ChartDef", "Chart", "SOURCE_CHART", "C", "0xFFFFFFFF", "0xFF2A9D8F", 100},
    {"PharmacyDef", "Medicine", "SOURCE_PHARMACY", "M", "0xFFFFFFFF", "0xFFE76F51", 100},
    {"SyringeDef", "Syringe", "SOURCE_SYRINGE", "S", "0xFFFFFFFF", "0xFF457B9D", 150},
    {"ClothesDef", "Clothes", "SOURCE_CLOTHES", "G", "0xFFFFFFFF", "0xFF8E7DBE", 120},
    {"FlowerBasketDef", "Flowers", "SOURCE_FLOWERS", "F", "0xFFFFFFFF", "0xFFE56B9F", 50},
    {"PillsDef", "Pills", "SOURCE_PILLS", "P", "0xFFFFFFFF", "0xFFE9A23B", 120},
    {"FirstAidKitDef", "FirstAidKit", "SOURCE_FIRST_AID", "+", "0xFFFFFFFF", "0xFFD62828", 150},
    {"IceCreamDef", "IceCream", "SOURCE_ICE_CREAM", "I", "0xFFFFFFFF", "0xFF6BB8D6", 130},
    {"TrashDef", "", "SOURCE_TRASH", "T", "0xFFD8DCDB", "0xFF7D8584", 0},
};

struct CartFacing {
    const char* mName;
    float mX;
    float mY;
    bool mFlip;
};

// The cart rolls in front of the nurse on the side she walks to.
inline constexpr CartFacing kCartFacings[] = {
    {"Left", -34, 0, true},     {"Right", 34, 0, false},   {"DownLeft", -28, 6, true},
    {"DownRight", 28, 6, false}, {"UpLeft", -28, -8, true}, {"UpRight", 28, -8, false},
};
constexpr int kCartSlots = 3;

struct Paramedic {
    const char* mName;
    const char* mHome;
};

inline constexpr Paramedic kParamedics[] = {{"Paramedic01", "Floor00ParamedicBase1"},
                                            {"Paramedic02", "Floor00ParamedicBase2"}};

struct PatientLook {
    const char* mTemplate;
    const char* mColour; // tint of the gown pictures
};

inline constexpr PatientLook kPatientLooks[] = {
    {"PatientMan", "0xFFC9DDFF"},
    {"PatientWoman", "0xFFFFD6E2"},
    {"PatientElder", "0xFFEDE6C4"},
};

struct PatientKind {
    const char* mName; // record "Patient<Name>Cfg", treatment id <Name>
    const char* mTemplate;
    const char* mRequests;
    float mPatience; // seconds per heart at full patience; each lost heart takes 3 s off
    const char* mGender;
};

inline constexpr PatientKind kPatientKinds[] = {
    {"Flu", "PatientMan", "0,Medicine, 4,Chart, 4,Medicine", 24, "Male"},
    {"Checkup", "PatientWoman", "0,Chart, 4,Medicine", 24, "Female"},
    {"Fever", "PatientElder", "0,Syringe, 4,Medicine, 4,Clothes", 22, "Male"},
    {"Sprain", "PatientWoman", "0,Chart, 4,Clothes, 4,Syringe", 22, "Female"},
    {"Lonely", "PatientElder", "0,Flowers, 4,Pills, 4,IceCream", 20, "Female"},
    {"Tonsils", "PatientMan", "0,Pills, 4,IceCream, 4,Chart", 20, "Male"},
};

struct Stage {
    const char* mRecord;
    float mTime;
    const char* mCustomers; // "arrival second, Patient<Name>" pairs, all at desk 0
    float mGoal;
    float mExpert;
    const char* mBriefing;
    const char* mWin;
    const char* mLose;
};

inline constexpr Stage kStages[] = {
    {"Level00Cfg", 180,
     "2,PatientFlu, 12,PatientCheckup, 30,PatientFlu, 48,PatientCheckup, 66,PatientFlu, 86,PatientCheckup, "
     "106,PatientFlu, 126,PatientCheckup",
     1200, 2000, "STAGE_00_00_BRIEFING", "STAGE_00_00_WIN", "STAGE_00_00_LOSE"},
    {"Level01Cfg", 200,
     "2,PatientFever, 10,PatientFlu, 24,PatientSprain, 38,PatientCheckup, 52,PatientFever, 68,PatientSprain, "
     "84,PatientFlu, 100,PatientFever, 118,PatientSprain, 136,PatientCheckup",
     1800, 2800, "STAGE_00_01_BRIEFING", "STAGE_00_01_WIN", "STAGE_00_01_LOSE"},
    {"Level02Cfg", 220,
     "2,PatientLonely, 10,PatientFever, 20,PatientTonsils, 32,PatientSprain, 46,PatientLonely, 60,PatientFlu, "
     "76,PatientTonsils, 92,PatientFever, 108,PatientLonely, 124,PatientSprain, 140,PatientTonsils, "
     "156,PatientCheckup",
     2400, 3600, "STAGE_00_02_BRIEFING", "STAGE_00_02_WIN", "STAGE_00_02_LOSE"},
    {"Level10Cfg", 600,
     "2,PatientFlu, 10,PatientFever, 20,PatientTonsils, 32,PatientSprain, 46,PatientLonely, 60,PatientCheckup, "
     "76,PatientTonsils, 92,PatientFever, 108,PatientLonely, 124,PatientSprain, 140,PatientFlu, "
     "156,PatientCheckup, 172,PatientFever, 188,PatientLonely, 204,PatientTonsils, 220,PatientSprain, "
     "236,PatientFlu, 252,PatientCheckup, 268,PatientFever, 284,PatientLonely",
     3000, 5000, "STAGE_00_10_BRIEFING", "STAGE_00_10_WIN", "STAGE_00_10_LOSE"},
};

} // namespace Ward
