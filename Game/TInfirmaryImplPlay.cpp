#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::UpdatePlay(float) {}
