#include "Game/TInfirmaryImpl.h"

void TInfirmaryImpl::TClipMove::Start(const ClipPtr&, const Vela::VelaVector2&, float) {}
void TInfirmaryImpl::TClipMove::Step(float) {}
void TInfirmaryImpl::AddAction(const std::string&, const std::weak_ptr<Vela::TButton>&, const Vela::VelaVector2*) {}
void TInfirmaryImpl::AddActionAtCharacter(const std::string&, const std::string&,
                                          const std::shared_ptr<TCharacter>&, const NodePtr&)
{
}
TInfirmaryImpl::NodePtr TInfirmaryImpl::FindSceneObjectImpl(const std::string&) const { return nullptr; }
TInfirmaryImpl::NodePtr TInfirmaryImpl::FindSceneObjectByName(const std::string&) const { return nullptr; }
void TInfirmaryImpl::ScheduleClipMove(const ClipPtr&, const Vela::VelaVector2&, const Vela::VelaVector2&, float) {}
