// The XML writer level_generator writes a level file with, and the small
// helpers every part of the file uses: numbers as the level file writes them,
// a clip placed by name and position, a picture, a text.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace LevelXml {

// A number as short as it reads: 12, 0.85.
std::string Num(float value);
// A number in two digits: 03.
std::string Two(int number);
// Text made safe for an attribute's value.
std::string Escape(const std::string& text);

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

Writer::Attributes At(const std::string& name, float x, float y);
void Image(Writer& w, const std::string& name, const std::string& id, float x, float y,
           Writer::Attributes extra = {});
void Text(Writer& w, const std::string& name, const std::string& key, const std::string& font, float x, float y,
          float width, float height, const std::string& colour);

// A character standing on its clip's position: every picture's bottom edge
// sits on the clip's origin.
inline Writer::Attributes Feet() { return {{"valign", "bottom"}}; }
inline Writer::Attributes FeetFlipped() { return {{"valign", "bottom"}, {"bFlipH", "true"}}; }

} // namespace LevelXml
