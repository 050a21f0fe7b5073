/*
 * Turns numbers and text into attribute values, and builds the name-and-position attributes that
 * each Image and Text element starts from, writing each one as a single leaf.
 */
#include "tools/LevelWriter.h"

#include <cstdio>

namespace LevelXml {

std::string Num(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.85f gives "0.85", 12 gives "12"
    // and 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string Two(int number)
{
    char text[16];
    // The number gets at least two digits: 3 gives "03", and 123 stays "123".
    std::snprintf(text, sizeof(text), "%02d", number);
    return text;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Only &, < and the double quote are replaced. Format always wraps values in double
        // quotes, so > and ' pass through.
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

Writer::Attributes At(const std::string& name, float x, float y)
{
    return {{"name", name}, {"transx", Num(x)}, {"transy", Num(y)}};
}

void Image(Writer& w, const std::string& name, const std::string& id, float x, float y,
           Writer::Attributes extra)
{
    Writer::Attributes attributes = At(name, x, y);
    // The order becomes name, Path, transx, transy, then the extra attributes.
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

} // namespace LevelXml
