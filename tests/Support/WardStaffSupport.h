// Stand-ins for the tests of the ward's staff, vehicles and rooms: a level
// screen that records the sounds it is asked to play, and a game that is also
// a ward (action-queue flag, doctors, surgery room, room numbers) with its
// configuration read from the level scene's sections.
#pragma once

#include "Game/IInfirmaryWard.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "tests/Support/LevelConfigFixtures.h"
#include "Common/World/TElevator.h"
#include "tests/Support/WorldTestSupport.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

// A lift between two floors for characters of the given "Characters" clip:
// Landing0 (0, 500) on floor 0 and Landing1 (0, 300) on floor 1, joined by
// the shaft nodes of elevator shaft 00. The level sections it needs come
// from LiftSections.
inline std::string LiftScene(const std::string& characters)
{
    auto node = [](const std::string& name, int x, int y, const std::string& link1, const std::string& link2,
                   const std::string& id) {
        std::string xml = "<node name=\"" + name + "\" transx=\"" + std::to_string(x) + "\" transy=\"" +
                          std::to_string(y) + "\"" + (id.empty() ? "" : " id=\"" + id + "\"") + ">";
        for (const std::string& link : {link1, link2})
            if (!link.empty())
                xml += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
        return xml + "</node>";
    };
    return "<clip name=\"Characters\">" + characters +
           "</clip><clip name=\"ElevatorShaft00\"><clip name=\"Floor00\" transx=\"50\" transy=\"500\"/>"
           "<clip name=\"Floor01\" transx=\"50\" transy=\"300\"/><clip name=\"Elevator\"><clip "
           "name=\"Slot0\"/></clip></clip><graph name=\"Walk\">" +
           node("Landing0", 0, 500, "S0", "", "") + node("S0", 50, 500, "Landing0", "S1", "ElevatorShaft00Floor00") +
           node("S1", 50, 300, "S0", "Landing1", "ElevatorShaft00Floor01") + node("Landing1", 0, 300, "S1", "", "") +
           "</graph>";
}

inline const char* LiftSections()
{
    return "<struct name=\"ElevatorShaft00\" Width=\"40\" Height=\"60\"/>";
}

class SoundScreen : public WorldScreen {
public:
    static std::shared_ptr<SoundScreen> MakeFor(const std::shared_ptr<Vela::Scene>& scene)
    {
        auto screen = std::make_shared<SoundScreen>();
        screen->Init(screen, nullptr, std::string(), {});
        screen->mScene = scene;
        return screen;
    }
    void PlaySound(const std::string& soundId) override { sounds.push_back(soundId); }

    std::vector<std::string> sounds;
};

class StaffGame : public WorldGame, public IInfirmaryWard {
public:
    // The scene's root clips, its variables (the level's sections) and library.
    static std::shared_ptr<StaffGame> Make(const std::string& root, const std::string& variables = "",
                                           const std::string& library = "")
    {
        const auto scene = WorldScene(root, variables, library);
        auto game = std::make_shared<StaffGame>();
        game->soundScreen = SoundScreen::MakeFor(scene);
        game->screen = game->soundScreen;
        game->ownerScreen = game->soundScreen;
        game->config = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(scene);
        return game;
    }

    bool WasActionQueueCleared() const override { return queueCleared; }
    void ResetActionQueueCleared() override { queueCleared = false; }
    std::shared_ptr<TInfirmaryDoctor> GetDoctor(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(doctors.size()))
            return nullptr;
        return doctors[static_cast<std::size_t>(index)];
    }
    std::shared_ptr<TRoomBase> GetSurgeryRoom() const override { return surgeryRoom; }
    bool HasRoom(int number) const override { return rooms.count(number) != 0 || petRooms.count(number) != 0; }
    std::shared_ptr<IInfirmaryPetRoom> FindPetRoom(int number) const override
    {
        const auto found = petRooms.find(number);
        return found == petRooms.end() ? nullptr : found->second;
    }

    // The patients' side of the ward, which staff tests do not reach.
    void SpawnMovableEffect(const std::string&, const std::shared_ptr<TInfirmaryPatient>&, const Vela::VelaVector2&,
                            float) override
    {
    }
    void SpawnMovableEffect2(const std::string&, const std::shared_ptr<TInfirmaryPatient>&,
                             const std::shared_ptr<TInfirmaryPatient>&, float) override
    {
    }
    void AwardFlowersPoints(int, float, float) override {}
    void OnPatientHealed(const std::shared_ptr<TInfirmaryPatient>&) override {}
    void OnPatientMoved(const std::shared_ptr<TInfirmaryPatient>&) override {}
    std::vector<std::shared_ptr<TInfirmaryRoom>> CollectRoomItems(int) override { return {}; }
    void RequestParamedic(CharacterFunction) override {}
    void RequestDoctor(CharacterFunction) override {}
    bool CallVisitor(VisitorFunction) override { return false; }
    void RegisterRequest(const std::string&, const std::shared_ptr<TRequest>&) override {}
    float GetPatienceModifier() override { return 0.0f; }

    std::shared_ptr<Vela::Scene> Scene() const { return screen->GetScene(); }
    const std::vector<std::string>& Sounds() const { return soundScreen->sounds; }

    std::shared_ptr<SoundScreen> soundScreen;
    bool queueCleared = false;
    std::vector<std::shared_ptr<TInfirmaryDoctor>> doctors;
    std::shared_ptr<TInfirmarySurgeryRoom> surgeryRoom;
    std::set<int> rooms;
    std::map<int, std::shared_ptr<IInfirmaryPetRoom>> petRooms;
};

} // namespace TestSupport
