// One stage of a level: shift length, score thresholds (with their expert-mode
// "Hard" values), texts and the customer schedule. Entry i of the three
// schedule lists is the i-th customer: arrival time, customer key, arrival index.
#pragma once

#include "Engine/Config/TBaseConfig.h"

#include <memory>
#include <string>
#include <vector>

class TApplication;

struct TLevelConfig : TBaseConfig {
    // Bounds of the thresholds and the shift length; larger numbers in a level
    // file are clamped to them.
    static constexpr float kMostStagePoints = 1.0e9f;
    static constexpr float kLongestStageTime = 86400.0f;
    // The expert mode's patience modifier is a percentage added to the time a
    // patient's service takes: it may shorten the time to a tenth, never to
    // nothing or below.
    static constexpr float kLeastPatienceModifier = -90.0f;
    static constexpr float kMostPatienceModifier = 1000.0f;

    bool Load(const std::shared_ptr<Vela::Variable>& section) override;

    // The expert mode is that of the current player profile.
    virtual float GetGoalPoints(bool expertMode) const;
    virtual float GetExpertPoints(bool expertMode) const;
    virtual float GetPatienceModifier(bool expertMode) const;
    // The same in the expert mode of the application's current profile.
    float GetGoalPoints(const std::shared_ptr<TApplication>& application) const;
    float GetExpertPoints(const std::shared_ptr<TApplication>& application) const;
    float GetPatienceModifier(const std::shared_ptr<TApplication>& application) const;

    float mTime = 180.0f;
    float mGoalPoints = 5000.0f;
    float mExpertPoints = 7000.0f;
    float mHardGoalPoints = 5000.0f;
    float mHardExpertPoints = 7000.0f;
    float mHardPatienceModifier = 0.0f;
    std::vector<float> mArrivalTimes;
    std::vector<std::string> mCustomerNames;
    std::vector<int> mArrivalIndices;
    std::string mBriefingText;
    std::string mWinText;
    std::string mLoseText;
    std::string mCutscene;
};
