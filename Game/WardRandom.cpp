#include "Game/WardRandom.h"

#include "Framework/Random.h"

float WardRandomSeconds(float span, float least)
{
    return static_cast<float>(Vela::Rand15()) / 32766.0f * span + least;
}
