/*
 * Starts the program: tunes the allocator, makes the program's folder the working folder, starts
 * the file layer, reads a game name from the first line of "game.ini", looks it up among the game
 * descriptions and selects it, registers the application factory, then hands the arguments and the
 * description's profile section to the runner. A missing or unreadable "game.ini", or a name that
 * matches no description, ends with the damaged-installation message and exit code 1, and the
 * runner is never called.
 */
#include "Engine/ProgramEntry.h"

#include "Engine/PakText.h"
#include "Engine/TApplication.h"
#include "Engine/TGameDescription.h"
#include "Platform/AllocatorTuning.h"
#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Base/Files/Pak.h"
#include "Base/Text/StringUtils.h"
#include "App/System.h"
#include "Platform/MessageBox.h"

const char kDamagedInstallText[] = "Game data files were corrupted. Please reinstall the game.";
const char kDamagedInstallCaption[] = "Playgate";

namespace {

constexpr char kGameIni[] = "game.ini";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// "game.ini" holds one short name; a larger file is not one and is refused.
constexpr std::size_t kMaxFirstLineFileBytes = 64 * 1024;

// Shows the error box and gives the exit code 1 that RunProgramEntry returns instead of the
// runner's result.
int ReportDamagedInstallation()
{
    Vela::ShowMessageBox(kDamagedInstallText, kDamagedInstallCaption, Platform::MB_OK | Platform::MB_ICONERROR);
    return 1;
}

} // namespace

bool ReadFirstLine(const std::string& path, std::string& line)
{
    std::string text;
    if (!ReadPakText(path, kMaxFirstLineFileBytes, text))
        return false;
    if (text.compare(0, 3, kUtf8Mark) == 0)
        text.erase(0, 3);
    // For example "Gems\r\nextra" is cut to "Gems"; a text without a line break is kept whole
    // before trimming.
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos)
        text.resize(lineEnd);
    line = Vela::Trim(text, " \t\r\n");
    return true;
}

int RunProgramEntry(int argumentCount, char** arguments, const ProgramRunner& runner)
{
    Platform::TuneAllocatorForLoading();
    // "game.ini" and the archives are read relative to the working folder, so
    // the program's own folder must be it before the file layer starts.
    Vela::EnterProgramFolder();
    // Guards against a zero argument count or a null list, so the file layer then gets a null
    // program path.
    const char* programPath = argumentCount > 0 && arguments ? arguments[0] : nullptr;
    // A failed start is only logged; the run still goes on to read "game.ini".
    if (!Vela::PakInit(programPath))
        LOG_ERROR("the file layer did not start");
    std::string name;
    if (!ReadFirstLine(kGameIni, name)) {
        LOG_ERROR("\"%s\" is missing or unreadable", kGameIni);
        return ReportDamagedInstallation();
    }
    const TGameDescription* description = FindGameDescription(name);
    if (!description) {
        LOG_ERROR("\"%s\" names \"%s\", which is no game of this program", kGameIni, name.c_str());
        return ReportDamagedInstallation();
    }
    // The selection must come before the factory runs: TApplication::Setup fails when
    // GetCurrentGameDescription finds no selected description.
    SelectGameDescription(description->mName);
    LOG_INFO("running \"%s\"", description->mName.c_str());
    Vela::System::SetApplicationFactory(CreateApplication);
    return runner(argumentCount, arguments, description->mProfileSection);
}
