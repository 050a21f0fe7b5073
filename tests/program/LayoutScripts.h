// The "layouts-menus", "layouts-N" and "layouts-tips" scripts of the
// whole-program driver: every menu layout with the clinic (the first), every
// stage of ward N (0 to 4) of the data pack, and the first stage's tips as a
// new player follows them (the last), drawn by the real program, is measured
// where it is drawn (tests/program/LayoutFlowTest.cpp). On each screen:
// every button and text lies inside the screen and inside its panel (clear
// of the panel's frame), each caption on its button clear of the outline, no
// two buttons overlap, no text is wider than its box; tips and pop-ups hold
// their lines and buttons on their faces; on each ward's stage also no two
// counters overlap, each counter's queue marker lies over the counter it
// marks, the HUD's parts stand apart, patients waiting at the desk (hearts
// and all) stand on the screen, off the signs and off each other, the staff
// stand on the screen and floating points stay on the ward's face (below the
// HUD bar) and off the counters' labels, the upgrades' badges, the rooms'
// bubbles, the patients waiting at the desk and a doctor resting beside it,
// the lines of a pair healed together stay apart, the surgery room's sign
// lies on its floor with nothing drawn over it; the clinic's tooltips stand
// centred over their buttons; while the upgrade break hides the ward's HUD
// nothing of it is drawn (its bars and their labels); while a tip shows, its
// panel covers no character and none of its arrows, its arrows are drawn
// over no character and no label, and each arrow's head lies on what the tip
// names. Each fault
// is a transcript line starting with "layout fault"; each screen measured
// says "layout checked <screen>".
#pragma once

#include <functional>
#include <string>

class TProgramDriver;

struct TLayoutSteps {
    // From the program's start to the main menu greeting a new player.
    std::function<void(TProgramDriver&)> mStartToGreeting;
    // Writes the frame on screen as a PNG.
    std::function<void(TProgramDriver&, const std::string&)> mScreenshot;
    // From the main menu to the first stage's ward (the level map, the stage, the briefing's Start).
    std::function<void(TProgramDriver&)> mStartFirstStage;
};

// Adds the script's steps and answers true when `script` is one of these scripts.
// A non-empty `screenshots` folder receives a picture of every screen measured.
bool BuildLayoutScript(TProgramDriver& driver, const std::string& script, const std::string& screenshots,
                       const TLayoutSteps& steps);
