// The "grab" script of the whole-program driver (run with -gl): the first
// stage of a new career until a patient waits at the desk, then that patient
// is looked at in the drawn frame the way a player sees it: its drawn pixels
// are where the frame changes when its figure is hidden. The transcript says
// whether the scripted player's press point lies on them, and the patient is
// pressed on its chest and on its legs, each press as a player gives it (the
// pointer arrives, presses, lets go), saying whether the ward took hold of it.
//
// Transcript lines:
//   grab: patient drawn in N pixels, rows TOP..BOTTOM
//   grab: scripted press at X,Y on the patient's drawn pixels: yes|no
//   grab: chest press at X,Y took hold: yes|no
//   grab: legs press at X,Y took hold: yes|no
#pragma once

#include <functional>

class TProgramDriver;

// `startToShift`: from the program's start to the first stage's shift begun.
void AddPatientGrabScript(TProgramDriver& driver, const std::function<void(TProgramDriver&)>& startToShift);
