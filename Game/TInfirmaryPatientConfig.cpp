/*
 * Reads one patient section into the ward's own fields, then hands the same section to the
 * customer loader. A section with no ID, or with a Gender other than Male or Female, is rejected
 * before any base field is read.
 */
#include "Game/TInfirmaryPatientConfig.h"

#include "Base/Log.h"
#include "Engine/Config/ConfigText.h"
#include "Game/TInfirmaryItemType.h"
#include "Scene/Variable.h"

bool TInfirmaryPatientConfig::GetRequestId(const std::string& requestName, int& id) const
{
    return FindItemTypeByName(id, requestName);
}

bool TInfirmaryPatientConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!section)
        return false;
    std::string name;
    section->GetString("name", name, "");
    mSplash = ReadSectionFloat(*section, "Splash", 0.0f, name);
    section->GetBool("ADHD", mAdhd, false);
    section->GetBool("Allergic", mAllergic, false);
    section->GetString("PetTemplate", mPetTemplate, "");
    section->GetString("ID", mId, "");
    if (mId.empty()) {
        LOG_WARNING("Patient \"%s\" has no \"ID\"; left out", name.c_str());
        return false;
    }
    std::string gender;
    // A missing Gender leaves mGender unchanged (kGenderNone by default); only a value that is
    // present but unrecognised fails the load.
    if (section->GetString("Gender", gender, "")) {
        if (gender == "Male") {
            mGender = kGenderMale;
        } else if (gender == "Female") {
            mGender = kGenderFemale;
        } else {
            LOG_WARNING("Patient \"%s\": \"Gender\" must be Male or Female, not \"%s\"; left out", name.c_str(),
                        gender.c_str());
            return false;
        }
    }
    // Reached only with an ID and a valid or absent Gender; the base loader's result becomes the
    // result of this load.
    return TCustomerConfig::Load(section);
}
