// The character the player directs: a character that also keeps the points
// earned in the running level. The world adds to the counter and moves points
// out of it (negative additions); it saturates at the bounds of a point count
// and sends no events.
#pragma once

#include "Engine/PointCounts.h"
#include "World/TCharacter.h"

class TPlayerCharacter : public TCharacter {
public:
    bool Init(const std::shared_ptr<TCharacter>& self, const std::shared_ptr<IGame>& game, const ClipPtr& clip,
              const std::shared_ptr<TCharacterConfig>& config) override;

    int GetPoints() const { return mPoints; }
    void AddPoints(int points) { mPoints = AddPointCounts(mPoints, points); }

private:
    int mPoints = 0;
};
