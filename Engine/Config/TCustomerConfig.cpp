/*
 * Loads a customer on top of its character part: template, patience and colour, then the
 * "Requests" list of delay and name pairs, with each name mapped to the game's id by GetRequestId.
 */
#include "Engine/Config/TCustomerConfig.h"

#include "Base/Log.h"
#include "Engine/Config/ConfigText.h"
#include "Scene/Variable.h"

bool TCustomerConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TCharacterConfig::Load(section))
        return false;
    section->GetString("Template", mTemplate, "");
    mPatience = ReadSectionFloat(*section, "Patience", 30.0f, mName);
    mPatiencePenalty = ReadSectionFloat(*section, "PatiencePenalty", 30.0f, mName);
    mColor = ReadSectionInt(*section, "Color", 0, mName);
    std::string list;
    section->GetString("Requests", list, "");
    std::vector<TConfigListPair> pairs;
    // A list that is empty or has an odd number of pieces fails the whole customer.
    if (!SplitConfigPairs(list, pairs)) {
        LOG_WARNING("Customer \"%s\": \"Requests\" is empty or not a list of pairs", mName.c_str());
        return false;
    }
    for (const TConfigListPair& pair : pairs) {
        TRequestConfig request;
        // "5, PatientA(0.5)" gives delay 5 and chance 0.5. Without parentheses the chance keeps
        // its default, but "PatientA(0.5" or a non-number inside the parentheses drops the pair.
        if (!ReadWholeFloat(pair.mNumber, request.mDelay) ||
            (pair.mHasParenthesis && (pair.mUnclosed || !ReadWholeFloat(pair.mParenthesised, request.mChance)))) {
            LOG_WARNING("Customer \"%s\": request \"%s\" has an unreadable delay or chance; dropped", mName.c_str(),
                        pair.mName.c_str());
            continue;
        }
        if (!GetRequestId(pair.mName, request.mRequestId)) {
            LOG_WARNING("Customer \"%s\": unknown request \"%s\"; dropped", mName.c_str(), pair.mName.c_str());
            continue;
        }
        mRequests.push_back(request);
    }
    // Dropped requests fail the record only when none of them remain.
    if (mTemplate.empty() || mRequests.empty()) {
        LOG_WARNING("Customer \"%s\" needs a \"Template\" and at least one known request", mName.c_str());
        return false;
    }
    return true;
}
