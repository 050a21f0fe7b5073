#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::OnMouseDown(int, int, int) {}
void TInfirmaryImpl::OnMouseMove(int, int) {}
void TInfirmaryImpl::OnMouseUp(int, int, int) {}
