// Small level files and records for the configuration tests: scenes built from
// XML text, sections made of named fields, and a game-like configuration with
// its own customer kind ("Patient" keys) and game records ("Department" keys).
#pragma once

#include "Engine/Config/TConfig.h"
#include "Engine/Config/TCustomerConfig.h"
#include "Engine/Config/TRoomConfig.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LevelConfigFixtures {

inline std::shared_ptr<Vela::Scene> SceneFromText(const std::string& root, const std::string& variables)
{
    auto scene = Vela::Scene::Create();
    const std::string text = "<scene><root>" + root + "</root><variables>" + variables + "</variables></scene>";
    scene->LoadFromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), "level.xml");
    return scene;
}

inline std::shared_ptr<Vela::Variable> Section(std::vector<Vela::sNamedSubVar> fields)
{
    auto section = std::make_shared<Vela::Variable>();
    section->mFields = std::make_shared<Vela::Variable::FieldList>(std::move(fields));
    return section;
}

// Knows the requests "Bandage" (1), "Pill" (2) and "Tea" (3).
struct TTestPatientConfig : TCustomerConfig {
    bool GetRequestId(const std::string& name, int& id) const override
    {
        static const std::map<std::string, int> known = {{"Bandage", 1}, {"Pill", 2}, {"Tea", 3}};
        const auto found = known.find(name);
        if (found == known.end())
            return false;
        id = found->second;
        return true;
    }
};

struct TTestDepartmentConfig : TBaseConfig {};

// Adds patients as characters, departments as game records, and makes keys
// beginning with "Ward" both rooms and characters.
class TTestGameConfig : public TConfig {
public:
    bool IsCharacterSection(const std::string& key) const override
    {
        return key.rfind("Patient", 0) == 0 || key.rfind("Ward", 0) == 0;
    }
    std::shared_ptr<TCharacterConfig> CreateCharacterConfig(const std::string& key) const override
    {
        if (key.rfind("Ward", 0) == 0)
            return std::make_shared<TCharacterConfig>();
        return std::make_shared<TTestPatientConfig>();
    }
    bool IsRoomSection(const std::string& key) const override
    {
        return TConfig::IsRoomSection(key) || key.rfind("SurgeryRoom", 0) == 0 || key.rfind("Ward", 0) == 0;
    }
    std::shared_ptr<TRoomConfig> CreateRoomConfig(const std::string&) const override
    {
        return std::make_shared<TRoomConfig>();
    }
    bool IsGameSection(const std::string& key) const override { return key.rfind("Department", 0) == 0; }
    std::shared_ptr<TBaseConfig> CreateGameRecord(const std::string&) const override
    {
        return std::make_shared<TTestDepartmentConfig>();
    }
};

template <class Config = TTestGameConfig>
std::shared_ptr<Config> LoadConfig(const std::shared_ptr<Vela::Scene>& scene, int level = 0, int stage = 0,
                                   bool endless = false)
{
    auto config = std::make_shared<Config>();
    TConfigContext context;
    context.mScene = scene;
    context.mCurrentLevel = level;
    context.mCurrentStage = stage;
    context.mEndless = endless;
    config->LoadWith(config, context);
    return config;
}

} // namespace LevelConfigFixtures
