// A kind of patient ("Patient..." sections): the customer record with the
// ward's own fields. A patient kind needs an "ID" (its treatment, which
// department combos compare); a "Gender" given must be "Male" or "Female".
// Request names are the names of the item-type table.
#pragma once

#include "Engine/Config/TCustomerConfig.h"

#include <string>

struct TInfirmaryPatientConfig : TCustomerConfig {
    enum Gender { kGenderNone = 0, kGenderMale = 1, kGenderFemale = 2 };

    bool Load(const std::shared_ptr<Vela::Variable>& section) override;
    bool GetRequestId(const std::string& requestName, int& id) const override;

    float mSplash = 0.0f;
    bool mAdhd = false;
    int mGender = kGenderNone;
    bool mAllergic = false;
    std::string mPetTemplate;
    std::string mId;
};
