// The "stages" scripts of corvelle_driver: every stage of one ward played by
// the scripted player, through the real screens.
//
//   --script stages-<ward>-<strong|weak|neglect>[-<stage>[-<idle frames>]]
//
// A first start (normal difficulty), then the profile's progress keys open
// the ward and all its stages (as a player who got that far), and each stage
// in turn (0 to 9, or the one given) is reached through the main menu, the
// level map (the ward's button, then the stage's) and the briefing, or
// straight from the previous stage's summary when its Continue leads to the
// stage's briefing. The shift starts from a fixed seed and is played by the
// scripted player (strong: every request served; weak: every second one, see
// TShiftPlayer; neglect: patients let give up, see TGiveUpPlayer) to its summary. Whatever comes between (the expert-mode
// offer, cutscenes, the clinic, the tutorial question, the ward's upgrade
// offer) is answered the way a player who wants to get on answers it.
//
// Per stage the transcript holds:
//   stage-load: ward W stage S ms N            (the click that opened it to the briefing shown)
//   stage-outcome: ward W stage S policy P points N goal N expert N healed N lost N won yes|no
//   stage-memory: ward W stage S rss-kib N peak-rss-kib N
//   stage-digest: ward W stage S policy P frames N digest X   (see TStagesDigest)
//   stage-clock: ward W stage S time-left N   (the shift's clock when play ended; below 0 is overtime)
//   giveup-tally: ward W stage S ...          (neglect only: TGiveUpPlayer::Tally)
// A lost last stage is then left by its Continue, and the script tells where
// that led and which progress keys (held, and in the profile's file) differ
// from those the shift started with:
//   after-lost: ward W stage S screen ID stage-open yes|no progress-changed K|none stored-progress-changed K|none
// The idle frames are spent on the main menu before the ward is opened, as
// the menus run longer while a slower machine's loader works: the shift
// plays the same all the same.
// The endless record is left out: it has no goal to reach (the "endless"
// script plays it for an hour).
#pragma once

#include <string>

class TProgramDriver;

// False when the script is not of that form.
bool AddStageScript(TProgramDriver& driver, const std::string& script, const std::string& playerName);
