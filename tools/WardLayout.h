// A ward's layout and rules as level_generator reads them from a compact
// description (data/levels/*.ward): where rooms, item sources, the reception
// desk and the walking graph's nodes are, what each kind of patient asks for,
// and the stages of the shift. The format is described at the top of
// data/levels/Level_00.ward: one record a line, a keyword and blank-separated
// fields, double quotes around a field with blanks or commas, '#' comments.
//
// The description is read by Ward::LayoutReader (tools/WardLayoutReader.h).
#pragma once

#include "tools/PackAssets.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace Ward {

// Layer bits: stage s is 1 << s, the endless shift 0x400.
constexpr unsigned kEndless = 0x400;

// A mask as the level file writes group bits: rightmost digit is bit 0.
inline std::string GroupText(unsigned mask)
{
    std::string text;
    for (int bit = 10; bit >= 0; --bit)
        text += (mask >> bit) & 1u ? '1' : '0';
    return text;
}

// Whether the pack draws images/ward/items/<name>.png, an item's picture.
inline bool HasItemPicture(const std::string& name)
{
    const std::string path = "images/ward/items/" + name + ".png";
    return std::any_of(std::begin(PackAssets::kImages), std::end(PackAssets::kImages),
                       [&path](const PackAssets::ImageAsset& image) { return path == image.mPath; });
}

inline std::string Upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The manifest's id of an item's picture: "IMAGE_H_ITEM_" and the name in capitals.
inline std::string ItemPictureId(const std::string& name) { return "IMAGE_H_ITEM_" + Upper(name); }

struct Node {
    std::string mName;
    std::string mId; // empty: no id
    float mX = 0;
    float mY = 0;
    unsigned mStages = 0; // layer bits of the stages it is on; 0: every stage
};

struct Edge {
    std::string mA;
    std::string mB;
};

struct Room {
    int mNumber = 0;
    float mX = 0; // top-left corner of the room and of its click area
    float mY = 0;
    unsigned mStages = 0;
    int mPair = -1; // the room of a double room it shares patients with
};

// An elevator shaft: the car rides between the floors that have a node of id
// "ElevatorShaftNNFloorFF" (shaft NN, floor FF), standing at that node's height.
struct Elevator {
    int mShaft = 0;
    float mX = 0; // the shaft's middle
    int mSlots = 0;
    float mLiftSpeed = 0;
    float mDoorSpeed = 0;
};

// A department: rooms whose patients, all of one kind at once, make a combo
// worth its points; its panel shows a slot per room.
struct Department {
    int mNumber = 0;
    int mPoints = 0;
    std::vector<int> mRooms;
    float mX = 0; // the panel's middle
    float mY = 0;
};

// The surgery room: its top-left corner (it has a room's size) and the node
// the doctor waits on between operations.
struct Surgery {
    bool mPresent = false;
    float mX = 0;
    float mY = 0;
    std::string mDoctorHome;
};

struct Source {
    std::string mSpot;       // spot variable and node id
    std::string mItem;       // item-type name it hands out (empty for the trash)
    std::string mLabel;      // text key under the counter
    std::string mPicture;    // the item's picture, images/ward/items/<picture>.png: on the counter, in the cart and the bubble
    std::string mColour;     // counter tint
    int mPoints = 0;         // the item's "RequestPoints" value
    unsigned mStages = 0;    // layer bits of the stages it stands on
};

struct CartFacing {
    std::string mName;
    float mX = 0;
    float mY = 0;
    bool mFlip = false;
};

struct Paramedic {
    std::string mName;
    std::string mHome;
};

struct PatientLook {
    std::string mTemplate;
    std::string mColour; // tint of the gown pictures
};

struct PatientKind {
    std::string mName; // record "Patient<Name>Cfg", treatment id <Name>
    std::string mTemplate;
    std::string mGender;
    float mPatience = 0;
    std::string mRequests;
    // Traits, the optional fields after the requests: "adhd" (a restless
    // patient), "allergic" (a visiting pet sets off the room's alarm) and
    // "pet=<template>" (the patient brings a pet drawn by a "pet" record).
    bool mAdhd = false;
    bool mAllergic = false;
    std::string mPet;
};

// A pet's library template: a small animal in the ward's flat style, tinted.
struct PetLook {
    std::string mTemplate;
    std::string mColour;
};

// A stranger who walks in by a ground-floor "Entrance" and loiters on the
// nodes of id "Intruder" until the nurse sends it out; on its stages only.
struct Intruder {
    std::string mName; // clip under "Characters", beginning "Intruder"
    unsigned mStages = 0;
};

struct Stage {
    std::string mRecord; // "LevelSSCfg"; SS 10 is the endless shift
    unsigned mMask = 0;  // its layer bit
    float mTime = 0;
    float mGoal = 0;
    float mExpert = 0;
    std::string mBriefing;
    std::string mWin;
    std::string mLose;
    std::string mCustomers;
};

// What an upgrade record may improve: a record of the level file whose first
// upgrade value the ward multiplies into one of its numbers (a speed, a
// timer's pace), with the picture of its badge and button. `mRaises`: the
// value must be above 1 to help (a speed); else below 1 (a time, a pace).
struct UpgradeKind {
    const char* mRecord; // the section's name less "Cfg"; "Elevator" stands for ElevatorNN
    const char* mIcon;   // image id of its badge on the ward
    bool mRaises;
    const char* mWhat;   // what the value changes, for refusals
};

inline constexpr UpgradeKind kUpgradeKinds[] = {
    {"CharacterNurse", "IMAGE_UPGRADE_SHOES", true, "the nurse's walking speed"},
    {"CharacterParamedic", "IMAGE_UPGRADE_PARAMEDIC", true, "the paramedics' walking speed"},
    {"CharacterDoctor", "IMAGE_UPGRADE_DOCTOR", true, "the doctor's walking speed"},
    {"ItemPosters", "IMAGE_UPGRADE_POSTERS", false, "how fast patients in their rooms lose patience"},
    {"ItemReceptionChairs", "IMAGE_UPGRADE_CHAIRS", false, "how fast patients waiting at the desk lose patience"},
    {"SurgeryRoom", "IMAGE_UPGRADE_SURGERY", false, "how long an operation takes"},
    {"Elevator", "IMAGE_UPGRADE_LIFT", true, "the elevator's car and door speeds"},
};

// An upgrade the player buys with points between shifts (or in an endless
// shift's break): levels of a price and a factor; while a level is bought its
// badge shows on the ward at (x, y).
struct Upgrade {
    std::string mRecord; // "CharacterNurse", "ItemPosters", "Elevator00"...
    float mX = 0;
    float mY = 0;
    std::string mTitle; // text keys of the button and the hint
    std::string mHint;
    unsigned mStages = 0; // layer bits of the stages that offer it
    std::vector<std::pair<int, float>> mLevels; // price, factor

    // The key of the record in the configuration's upgrade map: the button's
    // name and the profile key's last part.
    std::string Key() const
    {
        for (const char* prefix : {"Character", "Item"})
            if (mRecord.compare(0, std::string(prefix).size(), prefix) == 0)
                return mRecord.substr(std::string(prefix).size());
        return mRecord;
    }
    const UpgradeKind* Kind() const
    {
        for (const UpgradeKind& kind : kUpgradeKinds)
            if (mRecord == kind.mRecord ||
                (std::string(kind.mRecord) == "Elevator" && mRecord.size() == 10 &&
                 mRecord.compare(0, 8, "Elevator") == 0 &&
                 mRecord.find_first_not_of("0123456789", 8) == std::string::npos))
                return &kind;
        return nullptr;
    }
};

// An arrow of a tutorial step: its tip at (x, y), pointing down, up, left or right.
struct TutorialArrow {
    float mX = 0;
    float mY = 0;
    std::string mDirection;
};

// A step of a stage's tutorial: a hint panel (its middle at x, y) with a text
// and arrows at what the text speaks of, shown until the step ends: by the
// Next button, after a delay, or once the player has done its action (the
// game's names: "SpawnPatient", "PatientTo" + a room's spot, or a spot the
// nurse reaches).
struct TutorialStep {
    std::string mName;
    unsigned mStages = 0;
    bool mNext = false;
    float mAutoNext = -1; // seconds; below zero: none
    std::string mAction;
    std::string mText;
    float mX = 0;
    float mY = 0;
    std::vector<TutorialArrow> mArrows;
};

// The hint panel's size (its picture, tools/PackAssets.h) and the screen it must stay on.
constexpr float kTutorialPanelWidth = 460;
constexpr float kTutorialPanelHeight = 180;
constexpr float kScreenWidth = 1024;
constexpr float kScreenHeight = 768;

struct Layout {
    float mRoomWidth = 0;
    float mRoomHeight = 0;
    int mCartSlots = 0;
    float mDeskX = 0;
    float mDeskY = 0;
    std::vector<Node> mNodes;
    std::vector<Edge> mEdges;
    std::vector<Room> mRooms;
    std::vector<Elevator> mElevators;
    Surgery mSurgery;
    std::vector<Department> mDepartments;
    std::vector<Source> mSources;
    std::vector<CartFacing> mFacings;
    std::vector<Paramedic> mParamedics;
    std::vector<Paramedic> mVisitors; // visitors come in by the "Entrance" and wait off the ward on their node
    std::vector<PatientLook> mLooks;
    std::vector<PatientKind> mPatients;
    std::vector<Stage> mStages;
    std::vector<Upgrade> mUpgrades;
    std::vector<TutorialStep> mTutorial;
    std::vector<PetLook> mPets;
    std::vector<Intruder> mIntruders;

    // The nodes of an id on one of the stages.
    std::vector<const Node*> NodesById(const std::string& id, unsigned stages) const
    {
        std::vector<const Node*> nodes;
        for (const Node& node : mNodes)
            if (node.mId == id && (node.mStages == 0 || (node.mStages & stages) != 0))
                nodes.push_back(&node);
        return nodes;
    }

    // The shaft nodes of an elevator, lowest floor first.
    std::vector<const Node*> ShaftNodes(int shaft) const
    {
        std::vector<const Node*> nodes;
        for (const Node& node : mNodes)
            if (node.mId.size() == 22 && node.mId.compare(0, 15, ShaftId(shaft)) == 0)
                nodes.push_back(&node);
        std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) { return a->mId < b->mId; });
        return nodes;
    }
    static std::string ShaftId(int shaft)
    {
        const char digits[] = {static_cast<char>('0' + shaft / 10 % 10), static_cast<char>('0' + shaft % 10), 0};
        return std::string("ElevatorShaft") + digits;
    }

    // By name or, for the nodes that have one, by id; null when none.
    const Node* FindNode(const std::string& name) const
    {
        for (const Node& node : mNodes)
            if (name == node.mName || (!node.mId.empty() && name == node.mId))
                return &node;
        return nullptr;
    }
};

inline float Distance(const Node& a, const Node& b) { return std::hypot(a.mX - b.mX, a.mY - b.mY); }

} // namespace Ward
