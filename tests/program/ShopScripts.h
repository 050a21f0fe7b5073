// The driver's scripts of the upgrade shop and the career step between
// stages (ShopScripts.cpp); they begin on the main menu with the greeting.
#pragma once

#include <string>

class TProgramDriver;

// Adds the steps of "shop", "career", "endless-shop" or "clinic-visits"; false for another name.
//   shop         the first stage won by the scripted player, Continue through
//                its cutscene and the clinic to the next stage, whose upgrade
//                break sells the nurse's shoes for points; the next shift
//                played for forty seconds while the nurse's pace is measured
//                (measured in the first shift as well); the pause menu, exit
//   career       the first stage won, Continue to the clinic, the sofa bought
//                with hearts, Back to the next stage (its upgrade break left
//                at once), the pause menu, and the clinic opened again from
//                the main menu, showing the sofa in its bought grade; exit
//   endless-shop an endless shift played until the HUD's Shop button is
//                enabled and the cart holds a laundry bag, the break it opens, the shoes bought, Back, and
//                forty more seconds of play; the window's close box
//   clinic-visits three shifts in a row from the first stage, each won and
//                followed by Continue, the clinic its hearts open, Back and
//                the next briefing; the window's close box
// `screenshot`, when not empty, receives the shop as it opens (OpenGL).
bool AddShopScript(TProgramDriver& driver, const std::string& script, const std::string& screenshot);
