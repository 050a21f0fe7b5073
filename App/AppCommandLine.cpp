/*
 * Reads program arguments into an instance's fields, splits command-line text into key/value
 * switches, and picks the cutscene and hidden-object names out of text. The names live in one
 * function-local static reached through Names(), so every static accessor shares them for the
 * whole process until ClearNames resets them. ReadSystemArguments yields the text that
 * SplitSwitches breaks up, and IsProgramArgumentKey tells which resulting keys HandleArg
 * understands.
 */
#include "App/AppCommandLine.h"

#include "App/System.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"

#include <cstring>

namespace Vela {

namespace {

// The program arguments HandleArg reads.
const std::string kTestScreen = "-show_test_screen";
const std::string kAtlasOnly = "-atlas_only";
const std::string kNativeOnly = "-native_only";
const std::string kDdsOnly = "-dds_only";
const std::string kLanguage = "-lang=";

struct CommandLineNames {
    std::string cutscene;
    bool hasCutscene = false;
    std::string ho;
    bool hasHO = false;
};

CommandLineNames& Names()
{
    static CommandLineNames names;
    return names;
}

// The text after a marker and the one separator that follows it, trimmed;
// false when the text does not hold the marker.
bool TextAfterMarker(const std::string& text, const char* marker, std::string& rest)
{
    const std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return false;
    // Skips the marker and one separator character after it: in "/cutscene intro" the rest starts
    // at "intro". A marker at the very end yields an empty rest.
    const std::size_t start = at + std::strlen(marker) + 1;
    rest = start < text.size() ? Trim(text.substr(start), " \t\r\n") : std::string();
    return true;
}

// A marker on the command line takes the rest of the line as its name.
bool TakeMarkedName(const std::string& text, const char* marker, std::string& name, bool& given)
{
    std::string rest;
    if (!TextAfterMarker(text, marker, rest))
        return false;
    // A bare marker still counts as found (true) but keeps the previous name and flag.
    if (rest.empty()) {
        LOG_WARNING("\"%s\" is not followed by a name", marker);
        return true;
    }
    name = rest;
    given = true;
    return true;
}

} // namespace

bool AppCommandLine::IsProgramArgumentKey(const std::string& key)
{
    // The test-screen switch is matched as a prefix because its number is glued on. "-lang"
    // matches because appending "=" gives the language prefix.
    return key.compare(0, kTestScreen.size(), kTestScreen) == 0 || key == kAtlasOnly || key == kNativeOnly ||
           key == kDdsOnly || key + "=" == kLanguage;
}

void AppCommandLine::HandleArg(const std::string& text)
{
    if (text.compare(0, kTestScreen.size(), kTestScreen) == 0) {
        // "-show_test_screen3" leaves "3" to parse; text that does not parse falls back to 0 with
        // a warning.
        const std::string number = Trim(text.substr(kTestScreen.size()));
        int value = 0;
        if (!StringToInt(number.data(), number.size(), value)) {
            LOG_WARNING("\"-show_test_screen\" needs a number, not \"%s\"; using 0", number.c_str());
            value = 0;
        }
        mTestScreen = value;
        return;
    }
    if (text == kAtlasOnly) {
        mAtlasOnly = true;
        return;
    }
    if (text == kNativeOnly || text == kDdsOnly) {
        mNativeOnly = true;
        return;
    }
    if (text.compare(0, kLanguage.size(), kLanguage) == 0)
        mLanguage = text.substr(kLanguage.size());
}

bool AppCommandLine::ReadSystemArguments(std::string& arguments)
{
    mParsed = true;
    const std::string line = System::GetCommandLine();
    std::size_t position = 0;
    // A quoted program name may contain blanks, so the search for the separating blank starts at
    // its closing quote. An unclosed quote gives false.
    if (!line.empty() && line[0] == '"') {
        position = line.find('"', 1);
        if (position == std::string::npos)
            return false;
    }
    // With "\"my game.exe\" -atlas_only" the first blank after the closing quote is found and the
    // arguments are "-atlas_only". A line with no blank after the name has no arguments.
    const std::size_t blank = line.find(' ', position);
    if (blank == std::string::npos)
        return false;
    arguments = line.substr(blank + 1);
    return true;
}

void AppCommandLine::SplitSwitches(const std::string& text, const SwitchHandler& handle)
{
    std::string key;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    // Tokens with an empty key are dropped, so doubled blanks or a token such as "=x" reach no
    // handler.
    const auto endToken = [&] {
        if (!key.empty())
            handle(key, value);
        key.clear();
        value.clear();
        inValue = false;
    };
    // For -lang=de "a b" the handler gets ("-lang", "de") and then ("a b", "").
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            // A closing quote ends the token even when no blank follows.
            if (!inQuotes)
                endToken();
            continue;
        }
        if (c == ' ' && !inQuotes) {
            endToken();
            continue;
        }
        // Every '=' is consumed, even inside quotes. The first switches to the value and later
        // ones vanish, so "a=b=c" gives key "a" and value "bc".
        if (c == '=') {
            inValue = true;
            continue;
        }
        (inValue ? value : key) += c;
    }
    // Flushes the last token, which no blank ends.
    endToken();
}

bool AppCommandLine::TakeCutscene(const std::string& text)
{
    return TakeMarkedName(text, "/cutscene", Names().cutscene, Names().hasCutscene);
}

bool AppCommandLine::TakeHO(const std::string& text)
{
    return TakeMarkedName(text, "/HO", Names().ho, Names().hasHO);
}

const std::string& AppCommandLine::GetCutscene()
{
    return Names().cutscene;
}

bool AppCommandLine::HasCutscene()
{
    return Names().hasCutscene;
}

const std::string& AppCommandLine::GetHO()
{
    return Names().ho;
}

bool AppCommandLine::HasHO()
{
    return Names().hasHO;
}

void AppCommandLine::ClearNames()
{
    Names() = CommandLineNames{};
}

} // namespace Vela
