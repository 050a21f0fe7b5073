// A ward's layout and rules as level_generator reads them from a compact
// description (data/levels/*.ward): where rooms, item sources, the reception
// desk and the walking graph's nodes are, what each kind of patient asks for,
// and the stages of the shift. The format is described at the top of
// data/levels/Level_00.ward: one record a line, a keyword and blank-separated
// fields, double quotes around a field with blanks or commas, '#' comments.
//
// A description that cannot be used (an unknown keyword, a missing or
// unreadable field, an edge or paramedic naming an unknown node, a room on an
// unknown stage, a stage scheduling a patient no record makes, a request no
// source hands out) is refused with the reason, and the line's number where
// one line is at fault.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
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

inline std::string Upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct Node {
    std::string mName;
    std::string mId; // empty: no id
    float mX = 0;
    float mY = 0;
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
};

struct Source {
    std::string mSpot;       // spot variable and node id
    std::string mItem;       // item-type name it hands out (empty for the trash)
    std::string mLabel;      // text key under the counter
    std::string mGlyph;      // letter on the item's icon
    std::string mColour;     // counter tint
    std::string mIconColour; // icon tint, also of the item in the cart and the bubble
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

struct Layout {
    float mRoomWidth = 0;
    float mRoomHeight = 0;
    int mCartSlots = 0;
    float mDeskX = 0;
    float mDeskY = 0;
    std::vector<Node> mNodes;
    std::vector<Edge> mEdges;
    std::vector<Room> mRooms;
    std::vector<Source> mSources;
    std::vector<CartFacing> mFacings;
    std::vector<Paramedic> mParamedics;
    std::vector<PatientLook> mLooks;
    std::vector<PatientKind> mPatients;
    std::vector<Stage> mStages;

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

// Fields of one line; quoted fields keep their blanks. False on an unclosed quote.
inline bool SplitFields(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
            continue;
        }
        if (line[at] == '#')
            break;
        if (line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            fields.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        const std::size_t end = line.find_first_of(" \t\r", at);
        fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return true;
}

inline bool ReadNumber(const std::string& text, float& value)
{
    std::istringstream in(text);
    in >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

// "0,1,2,endless" -> layer bits.
inline bool ReadStages(const std::string& text, unsigned& mask)
{
    mask = 0;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ',')) {
        float stage = 0;
        if (word == "endless")
            mask |= kEndless;
        else if (ReadNumber(word, stage) && stage >= 0 && stage <= 9 && stage == std::floor(stage))
            mask |= 1u << static_cast<int>(stage);
        else
            return false;
    }
    return mask != 0;
}

class LayoutReader {
public:
    // False with `error` set ("<file>:<line>: <reason>") when the description cannot be used.
    bool Read(const std::string& path, Layout& layout, std::string& error)
    {
        std::ifstream file(path);
        if (!file) {
            error = path + ": cannot be read";
            return false;
        }
        std::string line;
        int number = 0;
        while (std::getline(file, line)) {
            ++number;
            std::vector<std::string> f;
            std::string reason;
            if (!SplitFields(line, f))
                reason = "a quote is not closed";
            else if (!f.empty() && !ReadRecord(f, layout, reason) && reason.empty())
                reason = "\"" + f[0] + "\" needs other fields";
            if (!reason.empty()) {
                error = path + ":" + std::to_string(number) + ": " + reason;
                return false;
            }
        }
        return Check(layout, path, error);
    }

private:
    static bool Numbers(const std::vector<std::string>& f, std::size_t first, std::size_t count,
                        std::vector<float>& out)
    {
        out.assign(count, 0.0f);
        for (std::size_t i = 0; i < count; ++i)
            if (first + i >= f.size() || !ReadNumber(f[first + i], out[i]))
                return false;
        return true;
    }
    static std::string Optional(const std::string& field) { return field == "-" ? std::string() : field; }

    static bool ReadRecord(const std::vector<std::string>& f, Layout& layout, std::string& reason)
    {
        const std::string& key = f[0];
        std::vector<float> n;
        if (key == "size" && f.size() == 4 && Numbers(f, 1, 3, n)) {
            layout.mRoomWidth = n[0];
            layout.mRoomHeight = n[1];
            layout.mCartSlots = static_cast<int>(n[2]);
        } else if (key == "desk" && f.size() == 3 && Numbers(f, 1, 2, n)) {
            layout.mDeskX = n[0];
            layout.mDeskY = n[1];
        } else if (key == "node" && f.size() == 5 && Numbers(f, 3, 2, n)) {
            layout.mNodes.push_back({f[1], Optional(f[2]), n[0], n[1]});
        } else if (key == "edge" && f.size() == 3) {
            layout.mEdges.push_back({f[1], f[2]});
        } else if (key == "room" && f.size() == 5 && Numbers(f, 1, 3, n)) {
            Room room{static_cast<int>(n[0]), n[1], n[2], 0};
            if (!ReadStages(f[4], room.mStages) || room.mNumber < 0 || room.mNumber > 99) {
                reason = "room " + f[1] + ": unreadable number or stages \"" + f[4] + "\"";
                return false;
            }
            layout.mRooms.push_back(room);
        } else if (key == "source" && f.size() == 9 && Numbers(f, 7, 1, n)) {
            Source source{f[1], Optional(f[2]), f[3], f[4], f[5], f[6], static_cast<int>(n[0]), 0};
            if (!ReadStages(f[8], source.mStages)) {
                reason = "source " + f[1] + ": unreadable stages \"" + f[8] + "\"";
                return false;
            }
            layout.mSources.push_back(source);
        } else if (key == "facing" && f.size() == 5 && Numbers(f, 2, 2, n) && (f[4] == "yes" || f[4] == "no")) {
            layout.mFacings.push_back({f[1], n[0], n[1], f[4] == "yes"});
        } else if (key == "paramedic" && f.size() == 3) {
            layout.mParamedics.push_back({f[1], f[2]});
        } else if (key == "look" && f.size() == 3) {
            layout.mLooks.push_back({f[1], f[2]});
        } else if (key == "patient" && f.size() == 6 && Numbers(f, 4, 1, n)) {
            layout.mPatients.push_back({f[1], f[2], f[3], n[0], f[5]});
        } else if (key == "stage" && f.size() == 9 && Numbers(f, 2, 3, n)) {
            unsigned mask = 0;
            const std::string number = f[1].size() == 10 ? f[1].substr(5, 2) : std::string();
            if (f[1].compare(0, 5, "Level") != 0 || f[1].compare(7, 3, "Cfg") != 0 ||
                !ReadStages(number == "10" ? "endless" : number, mask)) {
                reason = "stage \"" + f[1] + "\" is not named LevelSSCfg with a stage 00 to 09 or 10 (endless)";
                return false;
            }
            layout.mStages.push_back({f[1], mask, n[0], n[1], n[2], f[5], f[6], f[7], f[8]});
        } else {
            if (key != "size" && key != "desk" && key != "node" && key != "edge" && key != "room" &&
                key != "source" && key != "facing" && key != "paramedic" && key != "look" && key != "patient" &&
                key != "stage")
                reason = "unknown record \"" + key + "\"";
            return false;
        }
        return true;
    }

    static bool Check(const Layout& layout, const std::string& path, std::string& error)
    {
        const auto fail = [&](const std::string& reason) {
            error = path + ": " + reason;
            return false;
        };
        if (layout.mRoomWidth <= 0 || layout.mRoomHeight <= 0 || layout.mCartSlots < 1 || layout.mCartSlots > 99)
            return fail("\"size\" needs a room width and height above 0 and 1 to 99 cart slots");
        for (const Edge& edge : layout.mEdges)
            if (!layout.FindNode(edge.mA) || !layout.FindNode(edge.mB))
                return fail("edge " + edge.mA + " - " + edge.mB + " names an unknown node");
        for (const Paramedic& paramedic : layout.mParamedics)
            if (!layout.FindNode(paramedic.mHome))
                return fail("paramedic " + paramedic.mName + " waits on an unknown node " + paramedic.mHome);
        for (const Source& source : layout.mSources)
            if (!layout.FindNode(source.mSpot))
                return fail("source " + source.mSpot + " has no node of that id");
        if (!layout.FindNode("ChartDef"))
            return fail("no node \"ChartDef\": the nurse starts there");
        if (layout.mRooms.empty() || layout.mStages.empty() || layout.mFacings.empty())
            return fail("a ward needs rooms, stages and cart facings");
        // Every scheduled patient has a record, every record a look, and every
        // request a source the nurse can fetch it from.
        for (const Stage& stage : layout.mStages)
            for (const std::string& name : EverySecond(stage.mCustomers)) {
                const PatientKind* kind = FindPatient(layout, name);
                if (!kind)
                    return fail("stage " + stage.mRecord + " schedules " + name + ", which no \"patient\" record makes");
                for (const std::string& item : EverySecond(kind->mRequests))
                    if (!FindSource(layout, item, stage.mMask))
                        return fail("stage " + stage.mRecord + " schedules " + name + ", who asks for " + item +
                                    ", and no source of the stage hands it out");
            }
        for (const PatientKind& kind : layout.mPatients) {
            bool looks = false;
            for (const PatientLook& look : layout.mLooks)
                looks = looks || look.mTemplate == kind.mTemplate;
            if (!looks)
                return fail("patient " + kind.mName + " has no \"look\" " + kind.mTemplate);
            for (const std::string& item : EverySecond(kind.mRequests))
                if (!FindSource(layout, item, ~0u))
                    return fail("patient " + kind.mName + " asks for " + item + ", which no source hands out");
        }
        return true;
    }

    // The names of a "number, Name, number, Name" list, without "(n)" suffixes.
    static std::vector<std::string> EverySecond(const std::string& list)
    {
        std::vector<std::string> names;
        std::istringstream in(list);
        std::string field;
        for (int index = 0; std::getline(in, field, ','); ++index) {
            if (index % 2 == 0)
                continue;
            const std::size_t first = field.find_first_not_of(' ');
            const std::size_t last = field.find_first_of(" (", first);
            names.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first));
        }
        return names;
    }

    // A source handing out the item on one of the stages.
    static const Source* FindSource(const Layout& layout, const std::string& item, unsigned stages)
    {
        for (const Source& source : layout.mSources)
            if (source.mItem == item && (source.mStages & stages) != 0)
                return &source;
        return nullptr;
    }

    static const PatientKind* FindPatient(const Layout& layout, const std::string& recordName)
    {
        for (const PatientKind& kind : layout.mPatients)
            if (recordName == "Patient" + kind.mName)
                return &kind;
        return nullptr;
    }
};

} // namespace Ward
