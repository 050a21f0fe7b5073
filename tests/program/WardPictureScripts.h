// The "wardpicture-N" scripts of the whole-program driver: ward N (0 to 4)
// played by the scripted player from a stage where what the ward is about
// shows, drawn mid-shift as a picture (tests/program/WardPictureFlowTest.cpp).
#pragma once

#include <functional>
#include <string>

class TProgramDriver;

struct TWardPictureSteps {
    // From the program's start to the main menu greeting a new player.
    std::function<void(TProgramDriver&)> mStartToGreeting;
    // Writes the frame on screen as a PNG.
    std::function<void(TProgramDriver&, const std::string&)> mScreenshot;
};

// Adds the script's steps and answers true when `script` is one of these scripts.
bool BuildWardPictureScript(TProgramDriver& driver, const std::string& script, const std::string& screenshot,
                            const TWardPictureSteps& steps);
