// How far a player got in the career, as the level map reads it from the
// profile: the highest level open, and per level the highest stage open,
// each held within the career, so that a damaged profile can neither lock the
// first stage nor open stages that do not exist. A profile without progress
// is on the first stage of the first level. The profile list shows the same
// place, so that its row names the shift the map would open.
#pragma once

class TProfile;

constexpr int kCareerLevels = 5;
constexpr int kCareerStagesPerLevel = 10;

int CareerLevelReached(const TProfile& profile);
int CareerStageReached(const TProfile& profile, int level);
