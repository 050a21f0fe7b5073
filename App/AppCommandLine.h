// The application's command line: the program arguments the application base
// reads itself (test screen, image restrictions, language), the switches of
// the system's command line, and the cutscene and hidden-object scene named
// after "/cutscene" and "/HO", which hold for the whole process.
#pragma once

#include <functional>
#include <string>

namespace Vela {

class AppCommandLine {
public:
    using SwitchHandler = std::function<void(const std::string& key, const std::string& value)>;

    // One program argument: "-show_test_screen<number>", "-atlas_only",
    // "-native_only" (or "-dds_only") and "-lang=<code>"; others are ignored.
    void HandleArg(const std::string& text);
    // Whether HandleArg reads the program argument that gave this switch key
    // (the key of "-lang=<code>" is "-lang").
    static bool IsProgramArgumentKey(const std::string& key);
    // The system's command line after the program's name, into `arguments`;
    // false when nothing follows the name. The line counts as parsed either way.
    bool ReadSystemArguments(std::string& arguments);
    bool IsParsed() const { return mParsed; }

    int GetTestScreen() const { return mTestScreen; }
    bool IsAtlasOnly() const { return mAtlasOnly; }
    bool IsNativeOnly() const { return mNativeOnly; }
    const std::string& GetLanguage() const { return mLanguage; }

    // Hands each switch of the text to `handle`: blank-separated "key" or
    // "key=value" tokens; quotes keep blanks in a token and end it.
    static void SplitSwitches(const std::string& text, const SwitchHandler& handle);
    // A marker in the text takes the rest of the line as its name; true when
    // the text holds the marker (a marker without a name is logged).
    static bool TakeCutscene(const std::string& text);
    static bool TakeHO(const std::string& text);
    static const std::string& GetCutscene();
    static bool HasCutscene();
    static const std::string& GetHO();
    static bool HasHO();
    static void ClearNames();

private:
    int mTestScreen = 0;
    bool mAtlasOnly = false;
    bool mNativeOnly = false;
    std::string mLanguage;
    bool mParsed = false;
};

} // namespace Vela
