// A named list of music tracks played one after another by the music
// interface, in order or at random, each for a number of passes.
#pragma once

#include <string>
#include <vector>

namespace Vela {

struct MusicSetEntry {
    int mTrackId = -1;
    // Passes of the track, from the minimum to the maximum, both included.
    int mMinPlays = 1;
    int mMaxPlays = 1;
};

struct MusicSet {
    std::vector<MusicSetEntry> mEntries;
    bool mRandom = true;
    bool mFade = true;
    std::string mName;
    // Four seconds of silence between tracks.
    bool mPause = false;
};

} // namespace Vela
