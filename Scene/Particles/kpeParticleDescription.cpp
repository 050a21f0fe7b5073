/*
 * Maps the named fields of a TKpeParticleSystemInfo to "name = value" text and back. Fields builds
 * a table of names, kinds and raw pointers into one info object. Apply builds that table over the
 * target info, finds the name and lets SetField parse the value straight into the pointed-to
 * members. Parse feeds each meaningful line to Apply and stops at the first failure. Format walks
 * the same table with FormatField, so written order and names match what Apply accepts. A table's
 * pointers are only valid while the info it was built from lives.
 */
#include "Scene/Particles/kpeParticleDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace KPE {

namespace {

// Tells SetField and FormatField how to read a Field's pointer: Text is a std::string, Int an int,
// Flag a bool, Points a list of integer points, and Floats uses the float list instead.
enum class Kind { Floats, Int, Flag, Text, Points };

// `value` is null for Floats fields and `floats` is empty for all other kinds; both point into the
// info given to Fields.
struct Field {
    std::string name;
    Kind kind;
    void* value;
    std::vector<float*> floats; // of a Floats field, in the order written
};

Field Floats(const std::string& name, std::vector<float*> floats) { return {name, Kind::Floats, nullptr, floats}; }
Field Other(const std::string& name, Kind kind, void* value) { return {name, kind, value, {}}; }

// Rebuilt on every Apply and Format call over the given info. Its order is the order Format
// writes: the leading scalars, then one entry per colour, then the rest.
std::vector<Field> Fields(TKpeParticleSystemInfo& info)
{
    std::vector<Field> fields = {
        Other("mTextureName", Kind::Text, &info.mTextureName),
        Floats("nEmission", {&info.nEmission}),
        Floats("fLifetime", {&info.fLifetime}),
        Floats("fParticleLifeMin", {&info.fParticleLifeMin}),
        Floats("fParticleLifeMax", {&info.fParticleLifeMax}),
        Floats("fDirection", {&info.fDirection}),
        Floats("fSpread", {&info.fSpread}),
        Other("bRelative", Kind::Flag, &info.bRelative),
        Floats("fSpeedMin", {&info.fSpeedMin}),
        Floats("fSpeedMax", {&info.fSpeedMax}),
        Floats("fGravityMin", {&info.fGravityMin}),
        Floats("fGravityMax", {&info.fGravityMax}),
        Floats("fRadialAccelMin", {&info.fRadialAccelMin}),
        Floats("fRadialAccelMax", {&info.fRadialAccelMax}),
        Floats("fTangentialAccelMin", {&info.fTangentialAccelMin}),
        Floats("fTangentialAccelMax", {&info.fTangentialAccelMax}),
        Floats("fSizeStart", {&info.fSizeStart}),
        Floats("fSizeEnd", {&info.fSizeEnd}),
        Floats("fSizeVar", {&info.fSizeVar}),
        Floats("fSpinStart", {&info.fSpinStart}),
        Floats("fSpinEnd", {&info.fSpinEnd}),
        Floats("fSpinVar", {&info.fSpinVar}),
    };
    // Each colour is one field of four floats, red, green, blue, alpha, so "m_colors[2] = 1 0.5 0
    // 1" sets all channels of colour 2 at once.
    for (int i = 0; i < TKpeParticleSystemInfo::kColorCount; ++i)
    {
        kpeColor& color = info.m_colors[i];
        fields.push_back(Floats("m_colors[" + std::to_string(i) + "]", {&color.r, &color.g, &color.b, &color.a}));
    }
    const std::vector<Field> rest = {
        Floats("m_colTimePeriods", {&info.m_colTimePeriods[0], &info.m_colTimePeriods[1]}),
        Other("m_colorsActive", Kind::Int, &info.m_colorsActive),
        Floats("fColorVar", {&info.fColorVar}),
        Floats("fAlphaVar", {&info.fAlphaVar}),
        Other("mbAdditiveBlend", Kind::Flag, &info.mbAdditiveBlend),
        Floats("vecLocation", {&info.vecLocation.x, &info.vecLocation.y}),
        Other("mPolygonClipPoints", Kind::Points, &info.mPolygonClipPoints),
        Other("mWayPoints", Kind::Points, &info.mWayPoints),
        Other("mPlayMode", Kind::Int, &info.mPlayMode),
        Floats("mPlayTime", {&info.mPlayTime}),
        Other("m_emiterShape", Kind::Int, &info.m_emiterShape),
        Floats("m_shapeSizeA", {&info.m_shapeSizeA}),
        Floats("m_shapeSizeB", {&info.m_shapeSizeB}),
        Other("m_soundStartPath", Kind::Text, &info.m_soundStartPath),
        Other("m_soundEndPath", Kind::Text, &info.m_soundEndPath),
        Other("m_loopedSound", Kind::Flag, &info.m_loopedSound),
        Floats("m_delaySoundStart", {&info.m_delaySoundStart}),
    };
    fields.insert(fields.end(), rest.begin(), rest.end());
    return fields;
}

// Strips spaces, tabs and carriage returns, so lines from CRLF text lose their '\r'; "  a b \r"
// becomes "a b", and an all-blank string becomes empty.
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Whitespace-separated words of a value.
std::vector<std::string> Words(const std::string& value)
{
    std::istringstream stream(value);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// The whole word must be consumed: "1.5x" fails on the trailing character, and "inf" or "nan"
// parse but fail the finiteness test. On failure `value` keeps its old contents.
bool ToFloat(const std::string& word, float& value)
{
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Parses into long and then checks 32-bit int bounds, because long can be wider: "2147483648"
// fails here instead of wrapping.
bool ToInt(const std::string& word, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || parsed < -2147483647L - 1 || parsed > 2147483647L)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Case-sensitive exact match; "TRUE" or "yes" is refused.
bool ToFlag(const std::string& word, bool& value)
{
    if (word == "1" || word == "true") {
        value = true;
        return true;
    }
    if (word == "0" || word == "false") {
        value = false;
        return true;
    }
    return false;
}

// Text takes the whole trimmed value, inner spaces included, and never fails. Floats need exactly
// as many words as pointers, and a bad later word leaves earlier ones already written. Int and
// Flag need exactly one word.
bool SetField(const Field& field, const std::string& value, std::string& reason)
{
    const std::vector<std::string> words = Words(value);
    switch (field.kind) {
    case Kind::Text:
        *static_cast<std::string*>(field.value) = value;
        return true;
    case Kind::Floats: {
        if (words.size() != field.floats.size()) {
            reason = field.name + " takes " + std::to_string(field.floats.size()) + " number(s)";
            return false;
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!ToFloat(words[i], *field.floats[i])) {
                reason = field.name + ": '" + words[i] + "' is not a finite number";
                return false;
            }
        }
        return true;
    }
    case Kind::Int:
        if (words.size() == 1 && ToInt(words[0], *static_cast<int*>(field.value)))
            return true;
        reason = field.name + " takes one whole number";
        return false;
    case Kind::Flag:
        if (words.size() == 1 && ToFlag(words[0], *static_cast<bool*>(field.value)))
            return true;
        reason = field.name + " takes 0, 1, true or false";
        return false;
    // Pairs are parsed first and the odd count is caught afterwards: "1 2 3" parses (1, 2), stops
    // because no partner follows 3, then fails. The target list is replaced only on success, and
    // an empty value clears it.
    case Kind::Points: {
        std::list<Vela::TPoint<int>> points;
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
            Vela::TPoint<int> point;
            if (!ToInt(words[i], point.mX) || !ToInt(words[i + 1], point.mY)) {
                reason = field.name + " takes whole numbers";
                return false;
            }
            points.push_back(point);
        }
        if (words.size() % 2 != 0) {
            reason = field.name + " takes pairs of numbers";
            return false;
        }
        *static_cast<std::list<Vela::TPoint<int>>*>(field.value) = points;
        return true;
    }
    }
    // Reached only for a kind the switch does not list.
    return false;
}

std::string FormatFloat(float value)
{
    char text[32];
    // Nine significant digits are enough to read any float back to the same value; 32 bytes covers
    // the longest result, such as "-1.17549435e-38".
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Produces the value part of a line in the form SetField reads: flags as 1 or 0, points as "x y x
// y ...".
std::string FormatField(const Field& field)
{
    switch (field.kind) {
    case Kind::Text:
        // Text is written as it stands; Apply trims the value when it is read back.
        return *static_cast<const std::string*>(field.value);
    case Kind::Floats: {
        std::string text;
        for (const float* value : field.floats)
            text += (text.empty() ? "" : " ") + FormatFloat(*value);
        return text;
    }
    case Kind::Int:
        return std::to_string(*static_cast<const int*>(field.value));
    case Kind::Flag:
        return *static_cast<const bool*>(field.value) ? "1" : "0";
    case Kind::Points: {
        std::string text;
        for (const Vela::TPoint<int>& point : *static_cast<const std::list<Vela::TPoint<int>>*>(field.value))
            text += (text.empty() ? "" : " ") + std::to_string(point.mX) + " " + std::to_string(point.mY);
        return text;
    }
    }
    return std::string();
}

} // namespace

// Splits at the first '=', so a text value may contain '=': "mTextureName = a=b.png" sets the name
// to "a=b.png". The name match is exact and case-sensitive.
bool kpeParticleDescription::Apply(const std::string& assignment, TKpeParticleSystemInfo& info, std::string& reason)
{
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        reason = "'" + Trim(assignment) + "' is no assignment (name = value)";
        return false;
    }
    const std::string name = Trim(assignment.substr(0, equals));
    const std::string value = Trim(assignment.substr(equals + 1));
    for (const Field& field : Fields(info)) {
        if (field.name == name)
            return SetField(field, value, reason);
    }
    reason = "no field '" + name + "'";
    return false;
}

// `number` counts every line, skipped ones included, so the reported line number matches the text.
// Only a '#' at the start of the trimmed line marks a comment; one after a value becomes part of
// the value.
bool kpeParticleDescription::Parse(const std::string& text, TKpeParticleSystemInfo& info, std::string& reason)
{
    std::istringstream stream(text);
    int number = 0;
    for (std::string line; std::getline(stream, line);) {
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        if (!Apply(trimmed, info, reason)) {
            reason = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

// Fields needs a mutable info, so the table is built over a copy whose values equal the caller's.
std::string kpeParticleDescription::Format(const TKpeParticleSystemInfo& info)
{
    TKpeParticleSystemInfo copy = info;
    std::string text;
    for (const Field& field : Fields(copy))
        text += field.name + " = " + FormatField(field) + "\n";
    return text;
}

} // namespace KPE
