// The program: select the game named by "game.ini" and run it.
#include "App/System.h"
#include "Engine/ProgramEntry.h"
#include "Game/TInfirmaryGameDescription.h"

int main(int argc, char** argv)
{
    if (!gInfirmaryGameRegistered)
        return 1;
    return RunProgramEntry(argc, argv, Vela::RunSystem);
}
