// Where a character is drawn, as a player sees it: the pixels of the pictures
// its shown animation draws, from the pictures' decoded files (the pixels
// every renderer draws), placed by their clips' world transforms.
#pragma once

#include "Base/Math/VelaVector2.h"
#include "Scene/Clip.h"

#include <functional>

class TCharacter;

// Calls `visit` with the centre of each opaque pixel of the picture the clip
// draws, in the coordinates of its world transform; nothing when it has no
// readable pixels.
void ForEachDrawnPixel(const Vela::Clip::ClipPtr& clip, const std::function<void(const Vela::VelaVector2&)>& visit);

// The drawn pixel nearest the centre of all the character's drawn pixels, in
// game coordinates: where a player presses to take hold of the figure. False
// when the character draws nothing.
bool FindDrawnCentre(const TCharacter& character, int& x, int& y);
