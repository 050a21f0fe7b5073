// Ward::LayoutReader: reads a ward's description (data/levels/*.ward) into a
// Ward::Layout (tools/WardLayout.h) and checks it.
//
// A description that cannot be used (an unknown keyword, a missing or
// unreadable field, an edge or paramedic naming an unknown node, a room on an
// unknown stage, a stage scheduling a patient no record makes, a request no
// source hands out, a node whose name carries no floor, an elevator stop the
// characters could not read or reach, a room paired with a missing room, an
// upgrade of a record the ward does not read or of a part it lacks, levels
// that are not dearer and better each, a patient trait the game does not
// know, a pet no "pet" record draws, a restless patient without two roaming
// spots, an intruder without spots or a ground-floor entrance, a room's or
// desk place's node that a paramedic's node on its floor (the ground floor
// for a desk) does not reach or that does not reach every entrance) is refused with
// the reason, and the line's number where one line is at fault. So is a
// tutorial step that could never end (no Next, no delay, no action), whose
// action names no spot of its stages' ward, whose panel leaves the screen, or
// whose stage the ward does not have.
#pragma once

#include "tools/WardLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Ward {

// Fields of one line; quoted fields keep their blanks. False on an unclosed quote.
inline bool SplitFields(const std::string& line, std::vector<std::string>& fields)
{
    // Clearing first keeps fields of an earlier line out of this one. On an unclosed quote the
    // fields read so far stay in the vector, but Read only reports the quote and uses none of
    // them.
    fields.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        // Blanks, tabs and carriage returns only separate fields, so a line saved with CRLF
        // endings reads the same as one with LF.
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
            continue;
        }
        // A '#' starts a comment only where a field would start; inside an unquoted field, as in
        // a#b, it stays part of the field.
        if (line[at] == '#')
            break;
        // A quoted field runs to the next double quote with no escape, so it cannot hold a quote
        // itself. "" gives an empty field, which an unquoted field never can.
        if (line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            fields.push_back(line.substr(at + 1, end - at - 1));
            // Resuming just past the closing quote means text glued to it, as in "a b"c, becomes a
            // field of its own, c.
            at = end + 1;
            continue;
        }
        // An unquoted field runs to the next blank, tab or carriage return, or to the line's end.
        // Quotes inside it are kept as ordinary characters.
        const std::size_t end = line.find_first_of(" \t\r", at);
        fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return true;
}

inline bool ReadNumber(const std::string& text, float& value)
{
    // The stream skips leading blanks, but the end-of-input peek refuses anything left over: "12"
    // and "-1.5" read, while "12 ", "12x" and an empty text fail.
    std::istringstream in(text);
    in >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

// "0,1,2,endless" -> layer bits.
inline bool ReadStages(const std::string& text, unsigned& mask)
{
    // Each comma-separated word adds one bit, so "0,1,endless" gives 1|2|0x400 = 0x403. A repeated
    // stage only sets its bit again.
    mask = 0;
    std::istringstream in(text);
    std::string word;
    // Stages 0 to 9 must be whole numbers. "10", "2.5" or an empty word between commas makes the
    // whole text unreadable, and the caller refuses the line.
    while (std::getline(in, word, ',')) {
        float stage = 0;
        if (word == "endless")
            mask |= kEndless;
        else if (ReadNumber(word, stage) && stage >= 0 && stage <= 9 && stage == std::floor(stage))
            mask |= 1u << static_cast<int>(stage);
        else
            return false;
    }
    // An empty text yields no bits and is refused, so any stages field that reads names at least
    // one stage.
    return mask != 0;
}

// Read drives line-by-line parsing through ReadRecord into the caller's Layout, then Check applies
// the rules that tie records together. Every other member is static and the class keeps no fields.
class LayoutReader {
public:
    // False with `error` set ("<file>:<line>: <reason>") when the description cannot be used.
    bool Read(const std::string& path, Layout& layout, std::string& error)
    {
        // The layout is filled in place, so on a failure the caller is left with a partly filled
        // layout along with the error.
        std::ifstream file(path);
        if (!file) {
            error = path + ": cannot be read";
            return false;
        }
        std::string line;
        // Blank and comment lines are counted too, so the reported number matches the file as an
        // editor shows it.
        int number = 0;
        while (std::getline(file, line)) {
            ++number;
            std::vector<std::string> f;
            std::string reason;
            // A blank or comment-only line splits into no fields and is passed over. ReadRecord
            // leaves reason empty when the keyword is known but the field count or a number is
            // wrong; the generic message then names the keyword.
            if (!SplitFields(line, f))
                reason = "a quote is not closed";
            else if (!f.empty() && !ReadRecord(f, layout, reason) && reason.empty())
                reason = "\"" + f[0] + "\" needs other fields";
            // The first faulty line ends reading, so records after it are never seen and Check
            // never runs.
            if (!reason.empty()) {
                error = path + ":" + std::to_string(number) + ": " + reason;
                return false;
            }
        }
        // Rules that tie records together are checked only once the whole file is read. Related
        // records may therefore come in any order, and these errors carry no line number.
        return Check(layout, path, error);
    }

private:
    // Reads `count` numbers from the fields starting at `first`; a field past the line's end or
    // one that is not wholly a number fails the lot. "size 120 90 4" with first 1 and count 3
    // gives {120, 90, 4}.
    static bool Numbers(const std::vector<std::string>& f, std::size_t first, std::size_t count,
                        std::vector<float>& out)
    {
        out.assign(count, 0.0f);
        for (std::size_t i = 0; i < count; ++i)
            if (first + i >= f.size() || !ReadNumber(f[first + i], out[i]))
                return false;
        return true;
    }
    // "-" marks an empty optional field, because an unquoted field can never be empty.
    static std::string Optional(const std::string& field) { return field == "-" ? std::string() : field; }

    // Each branch matches a keyword together with an exact field count and its numeric fields. A
    // line of the wrong shape falls through to the final else.
    static bool ReadRecord(const std::vector<std::string>& f, Layout& layout, std::string& reason)
    {
        const std::string& key = f[0];
        std::vector<float> n;
        std::vector<float> n2;
        // size takes room width, room height and cart slots. The cast drops a fractional slot
        // count. As with desk and surgery, a later line overwrites an earlier one.
        if (key == "size" && f.size() == 4 && Numbers(f, 1, 3, n)) {
            layout.mRoomWidth = n[0];
            layout.mRoomHeight = n[1];
            layout.mCartSlots = static_cast<int>(n[2]);
        } else if (key == "desk" && f.size() == 3 && Numbers(f, 1, 2, n)) {
            layout.mDeskX = n[0];
            layout.mDeskY = n[1];
        } else if (key == "node" && (f.size() == 5 || f.size() == 6) && Numbers(f, 3, 2, n)) {
            Node node{f[1], Optional(f[2]), n[0], n[1], 0};
            if (f.size() == 6 && !ReadStages(f[5], node.mStages)) {
                reason = "node " + f[1] + ": unreadable stages \"" + f[5] + "\"";
                return false;
            }
            layout.mNodes.push_back(node);
        } else if (key == "edge" && f.size() == 3) {
            layout.mEdges.push_back({f[1], f[2]});
        } else if (key == "room" && f.size() == 5 && Numbers(f, 1, 3, n)) {
            // room takes number, x, y and stages. The number passes through a float, so "3.7"
            // becomes room 3. mPair keeps its -1 until a pair line names the room.
            Room room{static_cast<int>(n[0]), n[1], n[2], 0};
            if (!ReadStages(f[4], room.mStages) || room.mNumber < 0 || room.mNumber > 99) {
                reason = "room " + f[1] + ": unreadable number or stages \"" + f[4] + "\"";
                return false;
            }
            layout.mRooms.push_back(room);
        } else if (key == "pair" && f.size() == 3 && Numbers(f, 1, 2, n)) {
            if (!SetPair(layout, static_cast<int>(n[0]), static_cast<int>(n[1])) ||
                !SetPair(layout, static_cast<int>(n[1]), static_cast<int>(n[0]))) {
                reason = "pair " + f[1] + " " + f[2] + ": two different rooms listed before, neither paired yet";
                return false;
            }
        } else if (key == "elevator" && f.size() == 6 && Numbers(f, 1, 5, n)) {
            // elevator takes shaft, x, slots, lift speed and door speed, in that order.
            const Elevator elevator{static_cast<int>(n[0]), n[1], static_cast<int>(n[2]), n[3], n[4]};
            if (elevator.mShaft < 0 || elevator.mShaft > 99 || elevator.mSlots < 1 || elevator.mSlots > 9 ||
                elevator.mLiftSpeed <= 0 || elevator.mDoorSpeed <= 0) {
                reason = "elevator " + f[1] + ": needs a shaft 0 to 99, 1 to 9 slots and speeds above 0";
                return false;
            }
            layout.mElevators.push_back(elevator);
        } else if (key == "department" && f.size() == 6 && Numbers(f, 1, 2, n) && Numbers(f, 4, 2, n2)) {
            Department department{static_cast<int>(n[0]), static_cast<int>(n[1]), {}, n2[0], n2[1]};
            std::istringstream rooms(f[3]);
            std::string room;
            float number = 0;
            // Room entries that do not read as numbers are passed over, so the size check below
            // counts only the entries that read.
            while (std::getline(rooms, room, ','))
                if (ReadNumber(room, number))
                    department.mRooms.push_back(static_cast<int>(number));
            if (department.mRooms.size() < 2 || department.mNumber < 0 || department.mNumber > 99 ||
                department.mPoints <= 0) {
                reason = "department " + f[1] + ": needs a number 0 to 99, points above 0 and two rooms or more";
                return false;
            }
            layout.mDepartments.push_back(department);
        } else if (key == "surgery" && f.size() == 4 && Numbers(f, 1, 2, n)) {
            // surgery takes x, y and the doctor's home node. Setting mPresent switches on the
            // surgery checks in Check, CheckUpgrades and Served.
            layout.mSurgery = {true, n[0], n[1], f[3]};
        } else if (key == "source" && f.size() == 8 && Numbers(f, 6, 1, n)) {
            Source source{f[1], Optional(f[2]), f[3], f[4], f[5], static_cast<int>(n[0]), 0};
            if (!ReadStages(f[7], source.mStages)) {
                reason = "source " + f[1] + ": unreadable stages \"" + f[7] + "\"";
                return false;
            }
            layout.mSources.push_back(source);
        } else if (key == "facing" && f.size() == 5 && Numbers(f, 2, 2, n) && (f[4] == "yes" || f[4] == "no")) {
            layout.mFacings.push_back({f[1], n[0], n[1], f[4] == "yes"});
        } else if (key == "paramedic" && f.size() == 3) {
            layout.mParamedics.push_back({f[1], f[2]});
        } else if (key == "visitor" && f.size() == 3) {
            layout.mVisitors.push_back({f[1], f[2]});
        } else if (key == "look" && f.size() == 3) {
            layout.mLooks.push_back({f[1], f[2]});
        } else if (key == "patient" && f.size() >= 6 && Numbers(f, 4, 1, n)) {
            PatientKind kind{f[1], f[2], f[3], n[0], f[5], false, false, {}};
            for (std::size_t i = 6; i < f.size(); ++i) {
                if (f[i] == "adhd")
                    kind.mAdhd = true;
                else if (f[i] == "allergic")
                    kind.mAllergic = true;
                else if (f[i].compare(0, 4, "pet=") == 0 && f[i].size() > 4)
                    kind.mPet = f[i].substr(4);
                else {
                    reason = "patient " + f[1] + ": unknown trait \"" + f[i] + "\" (adhd, allergic, pet=<template>)";
                    return false;
                }
            }
            layout.mPatients.push_back(kind);
        } else if (key == "pet" && f.size() == 3) {
            layout.mPets.push_back({f[1], f[2]});
        } else if (key == "intruder" && f.size() == 3) {
            // intruder takes a clip name and stages.
            Intruder intruder{f[1], 0};
            if (f[1].compare(0, 8, "Intruder") != 0 || !ReadStages(f[2], intruder.mStages)) {
                reason = "intruder " + f[1] + ": needs a clip name beginning \"Intruder\" and its stages";
                return false;
            }
            layout.mIntruders.push_back(intruder);
        } else if (key == "stage" && f.size() == 9 && Numbers(f, 2, 3, n)) {
            unsigned mask = 0;
            // Only a 10-character record yields the two digits at positions 5 and 6; otherwise the
            // empty number fails ReadStages. "Level03Cfg" gives "03", read as stage 3 and bit 8,
            // while "Level10Cfg" maps to the endless bit.
            const std::string number = f[1].size() == 10 ? f[1].substr(5, 2) : std::string();
            if (f[1].compare(0, 5, "Level") != 0 || f[1].compare(7, 3, "Cfg") != 0 ||
                !ReadStages(number == "10" ? "endless" : number, mask)) {
                reason = "stage \"" + f[1] + "\" is not named LevelSSCfg with a stage 00 to 09 or 10 (endless)";
                return false;
            }
            layout.mStages.push_back({f[1], mask, n[0], n[1], n[2], f[5], f[6], f[7], f[8]});
        } else if (key == "upgrade" && f.size() == 8 && Numbers(f, 2, 2, n)) {
            return ReadUpgrade(f, n, layout, reason);
        } else if (key == "tutorial" && f.size() == 8 && Numbers(f, 5, 2, n)) {
            TutorialStep step;
            step.mName = f[1];
            step.mText = f[4];
            step.mX = n[0];
            step.mY = n[1];
            if (!ReadStages(f[2], step.mStages)) {
                reason = "tutorial " + f[1] + ": unreadable stages \"" + f[2] + "\"";
                return false;
            }
            if (!ReadTutorialEnds(f[3], step, reason) || !ReadTutorialArrows(f[7], step, reason))
                return false;
            layout.mTutorial.push_back(step);
        } else {
            // A known keyword reaching this point means its line had the wrong shape. Leaving
            // reason empty lets Read report the generic message for it.
            if (key != "size" && key != "desk" && key != "node" && key != "edge" && key != "room" &&
                key != "source" && key != "pair" && key != "elevator" && key != "surgery" && key != "department" && key != "visitor" && key != "facing" && key != "paramedic" && key != "look" && key != "patient" &&
                key != "stage" && key != "upgrade" && key != "tutorial" && key != "pet" && key != "intruder")
                reason = "unknown record \"" + key + "\"";
            return false;
        }
        return true;
    }

    // upgrade  record x y title hint stages "price:factor, price:factor..."
    static bool ReadUpgrade(const std::vector<std::string>& f, const std::vector<float>& n, Layout& layout,
                            std::string& reason)
    {
        // mStages starts at 0 and is filled from f[6] below; mLevels is filled from f[7].
        Upgrade upgrade{f[1], n[0], n[1], f[4], f[5], 0, {}};
        // Kind also accepts "Elevator" followed by exactly two digits, so an elevator upgrade
        // names its shaft as "ElevatorNN".
        const UpgradeKind* kind = upgrade.Kind();
        if (!kind) {
            reason = "upgrade " + f[1] + ": no record the ward reads an upgrade from";
            return false;
        }
        // The badge's point may lie on the ward's border, since both ranges, 0..1024 and 0..768,
        // are inclusive.
        if (upgrade.mX < 0 || upgrade.mX > 1024 || upgrade.mY < 0 || upgrade.mY > 768) {
            reason = "upgrade " + f[1] + ": its badge stands off the ward";
            return false;
        }
        if (!ReadStages(f[6], upgrade.mStages)) {
            reason = "upgrade " + f[1] + ": unreadable stages \"" + f[6] + "\"";
            return false;
        }
        std::istringstream levels(f[7]);
        std::string level;
        // Levels are comma-separated "price:factor" pairs. Blanks around a pair are trimmed, and a
        // blank after the colon is skipped by the number read, but a blank before the colon fails:
        // " 100:1.25" reads 100 and 1.25, "100 :1.25" does not.
        while (std::getline(levels, level, ',')) {
            const std::size_t colon = level.find(':');
            float price = 0;
            float factor = 0;
            const std::size_t first = level.find_first_not_of(' ');
            const std::size_t last = level.find_last_not_of(' ');
            if (colon == std::string::npos || first == std::string::npos ||
                !ReadNumber(level.substr(first, colon - first), price) ||
                !ReadNumber(level.substr(colon + 1, last - colon), factor) || price != std::floor(price)) {
                reason = "upgrade " + f[1] + ": level \"" + level + "\" is not \"price:factor\"";
                return false;
            }
            // The first level is compared with price 0 and factor 1. Its price must therefore be
            // above 0, and its factor above 1 for a raising kind or below 1 for a lowering one.
            const int previous = upgrade.mLevels.empty() ? 0 : upgrade.mLevels.back().first;
            const float before = upgrade.mLevels.empty() ? 1.0f : upgrade.mLevels.back().second;
            if (price <= static_cast<float>(previous)) {
                reason = "upgrade " + f[1] + ": each level costs more than the one before, and above 0";
                return false;
            }
            // The nurse's shoes raise, so "100:1.1, 250:1.25" passes while "100:1.1, 250:1.05" is
            // refused. The posters lower, so "100:0.9, 200:0.8" passes.
            if (factor <= 0 || (kind->mRaises ? factor <= before : factor >= before)) {
                reason = "upgrade " + f[1] + ": each level's factor must be " +
                         (kind->mRaises ? "above" : "below") + " the one before (and 1), as it changes " +
                         kind->mWhat;
                return false;
            }
            upgrade.mLevels.push_back({static_cast<int>(price), factor});
        }
        // The count is checked after every level has been read, so a malformed level is reported
        // before a count of ten or more. An empty levels field gives no levels and fails here.
        if (upgrade.mLevels.empty() || upgrade.mLevels.size() > 9) {
            reason = "upgrade " + f[1] + ": needs 1 to 9 levels";
            return false;
        }
        // Records are compared exactly, so "Elevator00" and "Elevator01" are separate upgrades.
        for (const Upgrade& other : layout.mUpgrades)
            if (other.mRecord == upgrade.mRecord) {
                reason = "upgrade " + f[1] + " is described twice";
                return false;
            }
        layout.mUpgrades.push_back(upgrade);
        return true;
    }

    // An upgrade improves a part the ward has, on stages the ward plays.
    static bool CheckUpgrades(const Layout& layout, std::string& reason)
    {
        // The ward's stages are the union of every stage record's bit.
        unsigned stages = 0;
        for (const Stage& stage : layout.mStages)
            stages |= stage.mMask;
        for (const Upgrade& upgrade : layout.mUpgrades) {
            const std::string record = upgrade.mRecord;
            bool present = true;
            // The nurse, posters and chairs records count as always present; the other records
            // need the part they improve.
            if (record == "CharacterParamedic")
                present = !layout.mParamedics.empty();
            else if (record == "CharacterDoctor" || record == "SurgeryRoom")
                present = layout.mSurgery.mPresent;
            else if (record.compare(0, 8, "Elevator") == 0)
                present = std::any_of(layout.mElevators.begin(), layout.mElevators.end(), [&](const Elevator& each) {
                    return Layout::ShaftId(each.mShaft) == "ElevatorShaft" + record.substr(8);
                });
            if (!present) {
                reason = "upgrade " + record + " improves a part the ward does not have";
                return false;
            }
            // The upgrade's stages need only overlap the ward's stages, not lie wholly within
            // them.
            if ((upgrade.mStages & stages) == 0) {
                reason = "upgrade " + record + " is offered on no stage of the ward";
                return false;
            }
        }
        return true;
    }

    // Checks run in a fixed order and the first failure is reported. The customer check runs
    // before CheckNewcomers, so every scheduled patient that CheckNewcomers meets has a record.
    static bool Check(const Layout& layout, const std::string& path, std::string& error)
    {
        const auto fail = [&](const std::string& reason) {
            error = path + ": " + reason;
            return false;
        };
        if (layout.mRoomWidth <= 0 || layout.mRoomHeight <= 0 || layout.mCartSlots < 1 || layout.mCartSlots > 99)
            return fail("\"size\" needs a room width and height above 0 and 1 to 99 cart slots");
        // Each node name must begin "FloorFF" with two digits. CheckWayOut and CheckElevators take
        // a node's floor from these first seven characters.
        for (const Node& node : layout.mNodes)
            if (node.mName.size() < 7 || node.mName.compare(0, 5, "Floor") != 0 || !IsDigits(node.mName.substr(5, 2)))
                return fail("node " + node.mName + " does not begin with its floor, \"FloorFF\"");
        // FindNode matches a name or a non-empty id, so an edge end may name either.
        for (const Edge& edge : layout.mEdges)
            if (!layout.FindNode(edge.mA) || !layout.FindNode(edge.mB))
                return fail("edge " + edge.mA + " - " + edge.mB + " names an unknown node");
        for (const Paramedic& paramedic : layout.mParamedics)
            if (!layout.FindNode(paramedic.mHome))
                return fail("paramedic " + paramedic.mName + " waits on an unknown node " + paramedic.mHome);
        for (const Paramedic& visitor : layout.mVisitors)
            if (!layout.FindNode(visitor.mHome))
                return fail("visitor " + visitor.mName + " waits on an unknown node " + visitor.mHome);
        // "Entrance" may be found as a name or as an id.
        if (!layout.mVisitors.empty() && !layout.FindNode("Entrance"))
            return fail("visitors come in by a node of id \"Entrance\", and the ward has none");
        for (const Source& source : layout.mSources) {
            if (!layout.FindNode(source.mSpot))
                return fail("source " + source.mSpot + " has no node of that id");
            // The picture is looked up among the pack's images, so a source's picture must be
            // packed for the ward to pass.
            if (!HasItemPicture(source.mPicture))
                return fail("source " + source.mSpot + ": no item picture images/ward/items/" + source.mPicture + ".png");
        }
        std::string reason;
        // Shaft node ids and the edges joining their stops are checked here, before the walks
        // below travel over those edges.
        if (!CheckElevators(layout, reason))
            return fail(reason);
        // The doctor and the paramedic meet the patient at the "Surgery" node;
        // a patient asking for surgery needs the room.
        if (layout.mSurgery.mPresent && (!layout.FindNode("Surgery") || !layout.FindNode(layout.mSurgery.mDoctorHome)))
            return fail("the surgery room needs a node of id \"Surgery\" and the doctor's home node " +
                        layout.mSurgery.mDoctorHome);
        // The nurse's starting node, ChartDef, may be found as a name or as an id.
        if (!layout.FindNode("ChartDef"))
            return fail("no node \"ChartDef\": the nurse starts there");
        if (layout.mRooms.empty() || layout.mStages.empty() || layout.mFacings.empty())
            return fail("a ward needs rooms, stages and cart facings");
        // Rooms and stages are now known to exist, so each room's and each desk place's walks can
        // be checked stage by stage.
        if (!CheckLeavingWalks(layout, reason))
            return fail(reason);
        // Every scheduled patient has a record, every record a look, and every
        // request a source the nurse can fetch it from.
        // A department's panel has a slot per room of the stage: its rooms stand
        // on every stage of the ward.
        for (const Department& department : layout.mDepartments)
            for (const int number : department.mRooms) {
                // The first room line with this number is used. Its stages must equal those of the
                // file's first room line exactly; overlapping is not enough.
                const auto room = std::find_if(layout.mRooms.begin(), layout.mRooms.end(),
                                               [number](const Room& each) { return each.mNumber == number; });
                if (room == layout.mRooms.end() || room->mStages != layout.mRooms.front().mStages)
                    return fail("department " + std::to_string(department.mNumber) + " has room " +
                                std::to_string(number) + ", which is missing or not on every stage");
            }
        // SetPair has already ensured the partner exists; here the two rooms must also stand on
        // exactly the same stages.
        for (const Room& room : layout.mRooms)
            if (room.mPair >= 0 && std::none_of(layout.mRooms.begin(), layout.mRooms.end(), [&room](const Room& other) {
                    return other.mNumber == room.mPair && other.mStages == room.mStages;
                }))
                return fail("room " + std::to_string(room.mNumber) + " is paired with a room of other stages");
        // A stage's customers list names patients as "Patient<Name>" at every second entry. Each
        // must have a patient record, and each of that record's requests needs something serving
        // it on the stage's bit.
        for (const Stage& stage : layout.mStages)
            for (const std::string& name : EverySecond(stage.mCustomers)) {
                const PatientKind* kind = FindPatient(layout, name);
                if (!kind)
                    return fail("stage " + stage.mRecord + " schedules " + name + ", which no \"patient\" record makes");
                for (const std::string& item : EverySecond(kind->mRequests))
                    if (!Served(layout, item, stage.mMask))
                        return fail("stage " + stage.mRecord + " schedules " + name + ", who asks for " + item +
                                    ", and no source of the stage hands it out");
            }
        // Every scheduled name is now known to have a record, so CheckNewcomers finds a kind for
        // each.
        if (!CheckNewcomers(layout, reason))
            return fail(reason);
        // Here requests need a source on any stage (~0u), so even a patient record that no stage
        // schedules is checked.
        for (const PatientKind& kind : layout.mPatients) {
            bool looks = false;
            for (const PatientLook& look : layout.mLooks)
                looks = looks || look.mTemplate == kind.mTemplate;
            if (!looks)
                return fail("patient " + kind.mName + " has no \"look\" " + kind.mTemplate);
            for (const std::string& item : EverySecond(kind.mRequests))
                if (!Served(layout, item, ~0u))
                    return fail("patient " + kind.mName + " asks for " + item + ", which no source hands out");
        }
        if (!CheckUpgrades(layout, reason))
            return fail(reason);
        if (!CheckTutorial(layout, reason))
            return fail(reason);
        return true;
    }

    // "next", "auto=<seconds>" and at most one action, joined by "+".
    static bool ReadTutorialEnds(const std::string& text, TutorialStep& step, std::string& reason)
    {
        // "-" means no ends, which then fails the never-ends check below. Parts are joined by '+':
        // "next+auto=4+PatientToRoom01Def" sets mNext, a 4-second delay and the action.
        std::istringstream in(text == "-" ? std::string() : text);
        std::string part;
        while (std::getline(in, part, '+')) {
            if (part == "next") {
                step.mNext = true;
            } else if (part.compare(0, 5, "auto=") == 0) {
                // The delay must read as a number above 0. mAutoNext keeps its -1 when no "auto="
                // part is given.
                if (!ReadNumber(part.substr(5), step.mAutoNext) || step.mAutoNext <= 0) {
                    reason = "tutorial " + step.mName + ": \"" + part + "\" needs a delay in seconds above 0";
                    return false;
                }
            } else if (part.empty() || !step.mAction.empty()) {
                // An empty part, as from "next++x", or a second action is refused; any other word
                // becomes the action.
                reason = "tutorial " + step.mName + ": \"" + text + "\" is not \"next\", \"auto=<seconds>\" and one "
                         "action joined by \"+\"";
                return false;
            } else {
                step.mAction = part;
            }
        }
        if (!step.mNext && step.mAutoNext < 0 && step.mAction.empty()) {
            reason = "tutorial " + step.mName + " never ends: it needs \"next\", \"auto=<seconds>\" or an action";
            return false;
        }
        return true;
    }

    // "-" or "x,y,direction" arrows joined by ";".
    static bool ReadTutorialArrows(const std::string& text, TutorialStep& step, std::string& reason)
    {
        // "-" means no arrows. Each ';'-separated piece must hold x, y and a direction, such as
        // "512,300,down".
        if (text == "-")
            return true;
        std::istringstream in(text);
        std::string arrow;
        while (std::getline(in, arrow, ';')) {
            std::istringstream fields(arrow);
            std::string x;
            std::string y;
            TutorialArrow read;
            // Both coordinates must read as numbers, and the direction must be exactly one of the
            // four words.
            if (!std::getline(fields, x, ',') || !std::getline(fields, y, ',') ||
                !std::getline(fields, read.mDirection, ',') || !ReadNumber(x, read.mX) || !ReadNumber(y, read.mY) ||
                (read.mDirection != "down" && read.mDirection != "up" && read.mDirection != "left" &&
                 read.mDirection != "right")) {
                reason = "tutorial " + step.mName + ": arrow \"" + arrow +
                         "\" is not \"x,y,direction\" with a direction down, up, left or right";
                return false;
            }
            step.mArrows.push_back(read);
        }
        return true;
    }

    // Whether the spot is one the nurse can be sent to on every one of the stages.
    static bool IsSpotOnStages(const Layout& layout, const std::string& spot, unsigned stages)
    {
        // Room spots are "RoomNNDef", and the room's stage bits must cover every bit of `stages`.
        // A step on stages 0 and 1 (mask 3) with a room on stage 0 only (mask 1) gives 1 & 3 = 1,
        // not 3, so no match.
        for (const Room& room : layout.mRooms)
            if (spot == "Room" + TwoDigits(room.mNumber) + "Def" && (room.mStages & stages) == stages)
                return true;
        // A source spot must likewise stand on every stage asked for.
        for (const Source& source : layout.mSources)
            if (spot == source.mSpot && (source.mStages & stages) == stages)
                return true;
        return false;
    }

    static std::string TwoDigits(int number)
    {
        // Reduces the number modulo 100: 7 gives "07" and 123 gives "23". Room numbers are held to
        // 0..99 when read.
        return std::string(1, static_cast<char>('0' + number / 10 % 10)) + static_cast<char>('0' + number % 10);
    }

    static bool CheckTutorial(const Layout& layout, std::string& reason)
    {
        unsigned stages = 0;
        for (const Stage& stage : layout.mStages)
            stages |= stage.mMask;
        for (std::size_t i = 0; i < layout.mTutorial.size(); ++i) {
            const TutorialStep& step = layout.mTutorial[i];
            const std::string name = "tutorial " + step.mName;
            // All of a step's stages must be among the ward's stage records.
            if ((step.mStages & stages) != step.mStages) {
                reason = name + " is on a stage the ward has no \"stage\" record for";
                return false;
            }
            // Each step is compared only with those before it, so the error is raised at the
            // second occurrence of a name.
            for (std::size_t j = 0; j < i; ++j)
                if (layout.mTutorial[j].mName == step.mName) {
                    reason = name + " is listed twice";
                    return false;
                }
            const std::string& action = step.mAction;
            // "PatientTo" and "BubbleAt" name a room's spot after them.
            const bool patientTo = action.compare(0, 9, "PatientTo") == 0;
            // The prefix is stripped, and the rest must look like a room spot: nine characters
            // beginning "Room", such as "Room03Def". Any other action is taken whole as a spot
            // name.
            const bool bubbleAt = action.compare(0, 8, "BubbleAt") == 0;
            const std::string room = patientTo ? action.substr(9) : bubbleAt ? action.substr(8) : action;
            const bool roomSpot = room.size() == 9 && room.compare(0, 4, "Room") == 0;
            if (!action.empty() && action != "SpawnPatient" && (patientTo || bubbleAt) && !roomSpot) {
                reason = name + ": \"" + action + "\" names no room's spot";
                return false;
            }
            // "BubbleAtRoom03Def" is looked up as "Room03Def", while an unprefixed action such as
            // "ChartDef" must itself be a room or source spot on every stage of the step.
            // "SpawnPatient" needs no spot.
            if (!action.empty() && action != "SpawnPatient" && !IsSpotOnStages(layout, room, step.mStages)) {
                reason = name + ": the action \"" + action + "\" names no spot of the step's stages";
                return false;
            }
            // The panel is centred on x, y. On the 1024 x 768 screen its centre must therefore
            // stay between 230 and 794 across and between 90 and 678 down.
            const float halfWidth = kTutorialPanelWidth / 2;
            const float halfHeight = kTutorialPanelHeight / 2;
            if (step.mX < halfWidth || step.mX > kScreenWidth - halfWidth || step.mY < halfHeight ||
                step.mY > kScreenHeight - halfHeight) {
                reason = name + ": its panel (" + std::to_string(static_cast<int>(kTutorialPanelWidth)) + " x " +
                         std::to_string(static_cast<int>(kTutorialPanelHeight)) + " around its x y) leaves the screen";
                return false;
            }
            // An arrow's tip may lie on the screen's edge, since both bounds are inclusive.
            for (const TutorialArrow& arrow : step.mArrows)
                if (arrow.mX < 0 || arrow.mX > kScreenWidth || arrow.mY < 0 || arrow.mY > kScreenHeight) {
                    reason = name + ": an arrow points off the screen";
                    return false;
                }
        }
        return true;
    }

    // Pets, restless patients and intruders: what each of them walks to.
    static bool CheckNewcomers(const Layout& layout, std::string& reason)
    {
        // A pet trait is matched against each pet record's template.
        for (const PatientKind& kind : layout.mPatients) {
            if (!kind.mPet.empty() &&
                std::none_of(layout.mPets.begin(), layout.mPets.end(),
                             [&kind](const PetLook& pet) { return pet.mTemplate == kind.mPet; })) {
                reason = "patient " + kind.mName + " brings a pet " + kind.mPet + ", which no \"pet\" record draws";
                return false;
            }
            const std::vector<std::string> requests = EverySecond(kind.mRequests);
            // The trait and the request must go together both ways: a kind marked "adhd" must ask
            // for "ADHD", and one asking for "ADHD" must be marked.
            if (kind.mAdhd != (std::find(requests.begin(), requests.end(), "ADHD") != requests.end())) {
                reason = "patient " + kind.mName + ": a restless patient is marked \"adhd\" and asks for \"ADHD\"";
                return false;
            }
            // Every room, on any stage, needs its visitor node, not only the rooms where the owner
            // may lie.
            if (!kind.mPet.empty()) {
                // A pet wanders between the rooms' visitor spots, from its owner's room.
                for (const Room& room : layout.mRooms)
                    if (!layout.FindNode("Room" + TwoDigits(room.mNumber) + "Visitor")) {
                        reason = "patient " + kind.mName + " brings a pet, and room " + std::to_string(room.mNumber) +
                                 " has no node \"Room" + TwoDigits(room.mNumber) + "Visitor\" for it";
                        return false;
                    }
            }
        }
        // Roaming spots are counted per stage, and nodes with no stages count on every stage. A
        // null kind yields no requests here.
        for (const Stage& stage : layout.mStages)
            for (const std::string& name : EverySecond(stage.mCustomers)) {
                const PatientKind* kind = FindPatient(layout, name);
                const std::vector<std::string> requests = kind ? EverySecond(kind->mRequests) : std::vector<std::string>();
                if (std::find(requests.begin(), requests.end(), "ADHD") != requests.end() &&
                    layout.NodesById("ADHD", stage.mMask).size() < 2) {
                    reason = "stage " + stage.mRecord + " schedules " + name +
                             ", who roams, and the stage has fewer than two nodes of id \"ADHD\"";
                    return false;
                }
            }
        // Each intruder needs at least one "Intruder" node and one "Entrance" whose name begins
        // Floor00, each on some of its stages. NodesById matches ids only, not names.
        for (const Intruder& intruder : layout.mIntruders) {
            const bool spots = !layout.NodesById("Intruder", intruder.mStages).empty();
            const std::vector<const Node*> entrances = layout.NodesById("Entrance", intruder.mStages);
            const bool ground = std::any_of(entrances.begin(), entrances.end(),
                                            [](const Node* node) { return node->mName.compare(0, 7, "Floor00") == 0; });
            if (!spots || !ground) {
                reason = "intruder " + intruder.mName +
                         " needs nodes of id \"Intruder\" and an \"Entrance\" on floor 00 on its stages";
                return false;
            }
        }
        return true;
    }

    static bool IsDigits(const std::string& text)
    {
        // An empty text does not count as digits, so a name or id too short to yield a part fails.
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }

    static bool SetPair(Layout& layout, int number, int pair)
    {
        // If room numbers repeat, the first room line with that number is changed.
        const auto room = std::find_if(layout.mRooms.begin(), layout.mRooms.end(),
                                       [number](const Room& each) { return each.mNumber == number; });
        // Refuses a room paired with itself, an unknown room, and a room already paired, so each
        // room has at most one partner.
        if (number == pair || room == layout.mRooms.end() || room->mPair >= 0)
            return false;
        room->mPair = pair;
        return true;
    }

    static bool Joined(const Layout& layout, const Node& a, const Node& b)
    {
        for (const Edge& edge : layout.mEdges) {
            // Edge ends resolve through FindNode, so an end naming an id shared by several nodes
            // joins only the first of them in file order.
            const Node* one = layout.FindNode(edge.mA);
            const Node* other = layout.FindNode(edge.mB);
            if ((one == &a && other == &b) || (one == &b && other == &a))
                return true;
        }
        return false;
    }

    // Characters read the shaft from characters 13-14 of a shaft node's id and
    // the floor from 20-21, and ride between shaft nodes joined by an edge; the
    // node stands on its floor, so its name begins with that floor.
    static bool CheckElevators(const Layout& layout, std::string& reason)
    {
        // Only nodes whose id begins "ElevatorShaft" are checked. A 22-character id yields a shaft
        // part and a floor part; any other length leaves both empty, so IsDigits fails before the
        // "Floor" comparison. "ElevatorShaft03Floor02" gives shaft "03" and floor "02", and the
        // node's name must begin "Floor02".
        for (const Node& node : layout.mNodes) {
            if (node.mId.compare(0, 13, "ElevatorShaft") != 0)
                continue;
            const std::string shaft = node.mId.size() == 22 ? node.mId.substr(13, 2) : std::string();
            const std::string floor = node.mId.size() == 22 ? node.mId.substr(20, 2) : std::string();
            if (!IsDigits(shaft) || node.mId.compare(15, 5, "Floor") != 0 || !IsDigits(floor)) {
                reason = "shaft node " + node.mName + " is not named \"ElevatorShaftNNFloorFF\"";
                return false;
            }
            if (node.mName.compare(0, 7, "Floor" + floor) != 0) {
                reason = "shaft node " + node.mName + " stops at floor " + floor + " but its name is on another floor";
                return false;
            }
            // Each shaft number used by a node must have its own elevator line.
            const int number = std::stoi(shaft);
            if (std::none_of(layout.mElevators.begin(), layout.mElevators.end(),
                             [number](const Elevator& each) { return each.mShaft == number; })) {
                reason = "shaft node " + node.mName + " belongs to no \"elevator\" " + shaft;
                return false;
            }
        }
        for (const Elevator& elevator : layout.mElevators) {
            // ShaftNodes sorts by id, and the shared prefix makes this an order by floor. Stops on
            // floors 00, 02 and 03 therefore need edges 00–02 and 02–03, not 00–03.
            const std::vector<const Node*> stops = layout.ShaftNodes(elevator.mShaft);
            const std::string name = Layout::ShaftId(elevator.mShaft);
            if (stops.size() < 2) {
                reason = "elevator " + name + " needs nodes \"" + name + "FloorFF\" on two floors at least";
                return false;
            }
            for (std::size_t i = 1; i < stops.size(); ++i) {
                if (!Joined(layout, *stops[i - 1], *stops[i])) {
                    reason = "elevator " + name + ": no edge joins " + stops[i - 1]->mName + " and " + stops[i]->mName;
                    return false;
                }
            }
        }
        return true;
    }

    // The nodes a walk on the stage reaches from `from` (itself included):
    // along edges, both ways, between nodes on the stage.
    static std::vector<const Node*> Reachable(const Layout& layout, const Node& from, unsigned stage)
    {
        // Nodes with no stages stand on every stage. A null end, from an edge naming an unknown
        // node, is never entered.
        const auto onStage = [stage](const Node* node) {
            return node && (node->mStages == 0 || (node->mStages & stage) != 0);
        };
        // reached is both the result and the queue: each node is expanded once, in order, by
        // scanning every edge for a neighbour not yet reached. The start node is included even
        // when it is not on the stage.
        std::vector<const Node*> reached{&from};
        for (std::size_t next = 0; next < reached.size(); ++next)
            for (const Edge& edge : layout.mEdges) {
                const Node* a = layout.FindNode(edge.mA);
                const Node* b = layout.FindNode(edge.mB);
                // An edge is walked from either of its ends.
                const Node* other = a == reached[next] ? b : b == reached[next] ? a : nullptr;
                if (onStage(other) && std::find(reached.begin(), reached.end(), other) == reached.end())
                    reached.push_back(other);
            }
        return reached;
    }

    // A paramedic starts on any "Paramedic" node of `floor`, walks to
    // `target` and leaves by any "Entrance": each of them is picked at random,
    // so each must lead on.
    static bool CheckWayOut(const Layout& layout, const std::string& what, const Node& target,
                            const std::string& floor, unsigned stage, std::string& reason)
    {
        const std::string place = what + " (node " + target.mName + ")";
        // Start nodes are "Paramedic"-id nodes on the stage whose names begin with `floor`, such
        // as "Floor01".
        std::vector<const Node*> starts = layout.NodesById("Paramedic", stage);
        starts.erase(std::remove_if(starts.begin(), starts.end(),
                                    [&floor](const Node* node) { return node->mName.compare(0, 7, floor) != 0; }),
                     starts.end());
        if (starts.empty()) {
            reason = place + " has no \"Paramedic\" node on " + floor + " for a paramedic to come from";
            return false;
        }
        // Every start must reach the target, since any one of them may be picked.
        for (const Node* start : starts) {
            const std::vector<const Node*> reached = Reachable(layout, *start, stage);
            if (std::find(reached.begin(), reached.end(), &target) == reached.end()) {
                reason = place + " cannot be reached from the \"Paramedic\" node " + start->mName;
                return false;
            }
        }
        // Every entrance on the stage must be reachable from the target, because any one may be
        // picked for leaving.
        const std::vector<const Node*> entrances = layout.NodesById("Entrance", stage);
        if (entrances.empty()) {
            reason = place + ": no node \"Entrance\" for a patient to leave by";
            return false;
        }
        const std::vector<const Node*> reached = Reachable(layout, target, stage);
        for (const Node* entrance : entrances)
            if (std::find(reached.begin(), reached.end(), entrance) == reached.end()) {
                reason = place + " has no way to the \"Entrance\" node " + entrance->mName;
                return false;
            }
        return true;
    }

    // A patient who gives up in her room is fetched by a paramedic who comes
    // from a "Paramedic" node on the floor of a "RoomNNDef" node of the room
    // and wheels her out by an "Entrance"; one who gives up at the desk, from
    // a ground-floor "Paramedic" node to her place at the desk
    // ("ReceptionNNSlotMM") and out. Each stage of the room or the ward needs
    // every such walk.
    static bool CheckLeavingWalks(const Layout& layout, std::string& reason)
    {
        for (const Room& room : layout.mRooms) {
            const std::string number = TwoDigits(room.mNumber);
            // The bit walks 1, 2, 4 up to 0x400: stages 0 to 9 and then the endless shift, eleven
            // values. Only the room's own stages are checked.
            for (unsigned stage = 1; stage <= kEndless; stage <<= 1) {
                if ((room.mStages & stage) == 0)
                    continue;
                const std::vector<const Node*> definitions = layout.NodesById("Room" + number + "Def", stage);
                if (definitions.empty()) {
                    reason = "room " + number + " has no node \"Room" + number + "Def\"";
                    return false;
                }
                // Each Def node's floor is taken from the first seven characters of its name.
                for (const Node* definition : definitions)
                    if (!CheckWayOut(layout, "room " + number, *definition, definition->mName.substr(0, 7), stage,
                                     reason))
                        return false;
            }
        }
        // Desk places are checked on each stage record of the ward, with paramedics starting from
        // the ground floor.
        for (const Stage& stage : layout.mStages)
            for (const Node& node : layout.mNodes)
                if (IsDeskPlace(node.mId) && (node.mStages == 0 || (node.mStages & stage.mMask) != 0) &&
                    !CheckWayOut(layout, "desk place " + node.mId, node, "Floor00", stage.mMask, reason))
                    return false;
        return true;
    }

    // The id of a place at a desk, as the game finds them: "ReceptionNN" and
    // six characters ending in the place's two digits.
    static bool IsDeskPlace(const std::string& id)
    {
        // Characters 11 to 14 are not examined, so "Reception01Slot03" qualifies, as does any
        // 17-character id with the same digits in place.
        return id.size() == 17 && id.compare(0, 9, "Reception") == 0 && IsDigits(id.substr(9, 2)) &&
               IsDigits(id.substr(15, 2));
    }

public:
    // The names of a "number, Name, number, Name" list, without "(n)" suffixes.
    static std::vector<std::string> EverySecond(const std::string& list)
    {
        std::vector<std::string> names;
        std::istringstream in(list);
        std::string field;
        // Odd indexes hold the names: "3, PatientFlu, 2, PatientCold (2)" yields "PatientFlu" and
        // "PatientCold".
        for (int index = 0; std::getline(in, field, ','); ++index) {
            if (index % 2 == 0)
                continue;
            const std::size_t first = field.find_first_not_of(' ');
            // A name ends at the first blank or '(' after it, or at the field's end. A field of
            // blanks only yields an empty name.
            const std::size_t last = field.find_first_of(" (", first);
            names.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first));
        }
        return names;
    }

private:
    // An operation is served by the surgery room's doctor, a visit by a
    // visitor, anything else by a source.
    static bool Served(const Layout& layout, const std::string& item, unsigned stages)
    {
        // "Surgery" depends only on the room's presence, whatever `stages` holds.
        if (item == "Surgery")
            return layout.mSurgery.mPresent;
        if (item == "Visitor")
            return !layout.mVisitors.empty();
        // The nurse's visit ends a scream or a heal; a restless patient is
        // caught with the mouse (its roaming spots are checked by stage).
        if (item == "Heal" || item == "Scream" || item == "ADHD")
            return true;
        // Any other request needs a source handing out that item name on a stage overlapping
        // `stages`; with ~0u, a source on any stage serves.
        return FindSource(layout, item, stages) != nullptr;
    }

    // A source handing out the item on one of the stages.
    static const Source* FindSource(const Layout& layout, const std::string& item, unsigned stages)
    {
        // The first matching source in file order is returned.
        for (const Source& source : layout.mSources)
            if (source.mItem == item && (source.mStages & stages) != 0)
                return &source;
        return nullptr;
    }

    static const PatientKind* FindPatient(const Layout& layout, const std::string& recordName)
    {
        // A customers entry "PatientFlu" finds the patient record named "Flu". When two records
        // share a name, the first wins.
        for (const PatientKind& kind : layout.mPatients)
            if (recordName == "Patient" + kind.mName)
                return &kind;
        return nullptr;
    }
};

} // namespace Ward
