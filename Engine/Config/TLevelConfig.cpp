/*
 * Loads one stage: the clamped shift time, point thresholds and expert modifier, the texts, and
 * the "Customers" schedule of time and name pairs. The getters that take a mode pick the "Hard"
 * values in expert mode.
 */
#include "Engine/Config/TLevelConfig.h"

#include "Base/Log.h"
#include "Engine/Config/ConfigText.h"
#include "Engine/TApplication.h"
#include "Scene/Variable.h"

bool TLevelConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TBaseConfig::Load(section))
        return false;
    // Thresholds become whole point counts and the time a clock: a number
    // beyond what an int holds would turn into anything (a goal of 1e30 into
    // a negative one that every shift reaches).
    const auto points = [&](const char* field, float fallback) {
        return ReadSectionFloatWithin(*section, field, fallback, 0.0f, kMostStagePoints, mName);
    };
    mTime = ReadSectionFloatWithin(*section, "Time", 180.0f, 0.0f, kLongestStageTime, mName);
    mGoalPoints = points("GoalPoints", 5000.0f);
    mExpertPoints = points("ExpertPoints", 7000.0f);
    // The hard thresholds default to the normal ones just read, so these lines must come after
    // them; a file with only "GoalPoints" 6000 gets 6000 in both modes.
    mHardGoalPoints = points("HardGoalPoints", mGoalPoints);
    mHardExpertPoints = points("HardExpertPoints", mExpertPoints);
    // When absent the modifier is 0; "-95" is clamped to -90 with a warning.
    mHardPatienceModifier = ReadSectionFloatWithin(*section, "HardPatienceModifier", 0.0f, kLeastPatienceModifier,
                                                   kMostPatienceModifier, mName);
    section->GetString("BriefingText", mBriefingText, "");
    section->GetString("WinText", mWinText, "");
    section->GetString("LoseText", mLoseText, "");
    section->GetString("Cutscene", mCutscene, "");
    std::string list;
    section->GetString("Customers", list, "");
    std::vector<TConfigListPair> pairs;
    // An empty or odd list fails the whole stage, so the stage never reaches the stage map.
    if (!SplitConfigPairs(list, pairs)) {
        LOG_WARNING("Stage \"%s\": \"Customers\" is empty or not a list of pairs", mName.c_str());
        return false;
    }
    for (const TConfigListPair& pair : pairs) {
        float time = 0.0f;
        int index = 0;
        // "30, PatientA(2)" gives time 30, key PatientA and index 2. Without parentheses the index
        // is 0, and a broken entry drops only that customer.
        if (!ReadWholeFloat(pair.mNumber, time) ||
            (pair.mHasParenthesis && (pair.mUnclosed || !ReadWholeInt(pair.mParenthesised, index)))) {
            LOG_WARNING("Stage \"%s\": customer \"%s\" has an unreadable time or index; dropped", mName.c_str(),
                        pair.mName.c_str());
            continue;
        }
        // The three lists are filled together so that entry i of each one describes the same
        // customer.
        mArrivalTimes.push_back(time);
        mCustomerNames.push_back(pair.mName);
        mArrivalIndices.push_back(index);
    }
    return true;
}

float TLevelConfig::GetGoalPoints(bool expertMode) const
{
    return expertMode ? mHardGoalPoints : mGoalPoints;
}

float TLevelConfig::GetExpertPoints(bool expertMode) const
{
    return expertMode ? mHardExpertPoints : mExpertPoints;
}

float TLevelConfig::GetPatienceModifier(bool expertMode) const
{
    // Outside expert mode no modifier applies, whatever the file holds.
    return expertMode ? mHardPatienceModifier : 0.0f;
}

namespace {
bool IsExpert(const std::shared_ptr<TApplication>& application)
{
    // Without an application the normal mode applies.
    return application && application->IsExpertMode();
}
} // namespace

float TLevelConfig::GetGoalPoints(const std::shared_ptr<TApplication>& application) const
{
    return GetGoalPoints(IsExpert(application));
}

float TLevelConfig::GetExpertPoints(const std::shared_ptr<TApplication>& application) const
{
    return GetExpertPoints(IsExpert(application));
}

float TLevelConfig::GetPatienceModifier(const std::shared_ptr<TApplication>& application) const
{
    return GetPatienceModifier(IsExpert(application));
}
