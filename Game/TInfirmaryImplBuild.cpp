#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::InitLevel() {}
