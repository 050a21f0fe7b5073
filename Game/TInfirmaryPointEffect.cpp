#include "Game/TInfirmaryPointEffect.h"

#include "Game/TInfirmaryImpl.h"

std::shared_ptr<TInfirmaryPointEffect> TInfirmaryPointEffect::Create(const std::shared_ptr<TInfirmaryImpl>&, float,
                                                                     float, const std::string&)
{
    return nullptr;
}

std::string TInfirmaryPointEffect::GetReasonText(int reason) { return GetReasonTextKey(reason); }

std::string TInfirmaryPointEffect::GetReasonTextKey(int) { return "UNKNOWN"; }
