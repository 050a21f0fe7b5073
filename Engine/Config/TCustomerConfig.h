// A customer of the level: a character with the game's template, patience and
// an ordered list of requests. The game maps request names to its own ids
// (GetRequestId); a customer needs a template and at least one known request.
#pragma once

#include "Engine/Config/TCharacterConfig.h"
#include "Engine/Config/TRequestConfig.h"

#include <string>
#include <vector>

struct TCustomerConfig : TCharacterConfig {
    bool Load(const std::shared_ptr<Vela::Variable>& section) override;
    virtual bool GetRequestId(const std::string& requestName, int& id) const = 0;

    std::string mTemplate;
    float mPatience = 30.0f;
    float mPatiencePenalty = 30.0f;
    int mColor = 0;
    std::vector<TRequestConfig> mRequests;
};
