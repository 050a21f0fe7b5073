/*
 * Loads a stage's time, point goals, texts, cutscene and customer arrival list from a config
 * section, and picks normal or hard values by the application's expert mode.
 */
#include "Common/TLevelConfig.h"

#include "Common/ConfigText.h"
#include "Common/TApplication.h"
#include "Framework/Log.h"
#include "Framework/Scene/Variable.h"

bool TLevelConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!TBaseConfig::Load(section))
        return false;
    mTime = ReadSectionFloat(*section, "Time", 180.0f, mName);
    mGoalPoints = ReadSectionFloat(*section, "GoalPoints", 5000.0f, mName);
    mExpertPoints = ReadSectionFloat(*section, "ExpertPoints", 7000.0f, mName);
    // The hard goals default to the normal values read just above, so a stage without hard values
    // plays the same in expert mode; the order of these reads matters.
    mHardGoalPoints = ReadSectionFloat(*section, "HardGoalPoints", mGoalPoints, mName);
    mHardExpertPoints = ReadSectionFloat(*section, "HardExpertPoints", mExpertPoints, mName);
    mHardPatienceModifier = ReadSectionFloat(*section, "HardPatienceModifier", 0.0f, mName);
    section->GetString("BriefingText", mBriefingText, "");
    section->GetString("WinText", mWinText, "");
    section->GetString("LoseText", mLoseText, "");
    section->GetString("Cutscene", mCutscene, "");
    std::string list;
    section->GetString("Customers", list, "");
    std::vector<TConfigListPair> pairs;
    // The list alternates times and names: "5, Bob(2), 12, Ann" gives Bob at 5 with index 2 and
    // Ann at 12 with index 0. An empty list or an odd number of pieces fails the whole load.
    if (!SplitConfigPairs(list, pairs)) {
        LOG_WARNING("Stage \"%s\": \"Customers\" is empty or not a list of pairs", mName.c_str());
        return false;
    }
    for (const TConfigListPair& pair : pairs) {
        float time = 0.0f;
        int index = 0;
        // A bad pair is dropped without failing the load, and the three arrays grow together so
        // they keep the same length.
        if (!ReadWholeFloat(pair.mNumber, time) ||
            (pair.mHasParenthesis && (pair.mUnclosed || !ReadWholeInt(pair.mParenthesised, index)))) {
            LOG_WARNING("Stage \"%s\": customer \"%s\" has an unreadable time or index; dropped", mName.c_str(),
                        pair.mName.c_str());
            continue;
        }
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
    // Outside expert mode patience is never changed.
    return expertMode ? mHardPatienceModifier : 0.0f;
}

namespace {
bool IsExpert(const std::shared_ptr<TApplication>& application)
{
    // A missing application counts as normal difficulty.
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
