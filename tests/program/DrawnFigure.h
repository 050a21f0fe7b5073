// Where a character is drawn, as a player sees it: the pixels of the pictures
// its shown animation draws, from the pictures' decoded files (the pixels
// every renderer draws), placed by their clips' world transforms.
#pragma once

class TCharacter;

// The drawn pixel nearest the centre of all the character's drawn pixels, in
// game coordinates: where a player presses to take hold of the figure. False
// when the character draws nothing.
bool FindDrawnCentre(const TCharacter& character, int& x, int& y);
