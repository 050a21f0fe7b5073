// Stand-ins for the tests of the ward's actors and rooms: a level screen that
// records the sounds and particles it is asked for and answers buttons by
// name, the one ward (the running game) for patients, staff, vehicles and
// rooms, which records what they ask of it, and a paramedic, a doctor and a
// surgery room that record how the patient uses them.
#pragma once

#include "Engine/TGameBase.h"
#include "World/TCharacter.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"
#include "Game/IInfirmaryWard.h"
#include "Game/IWardDoctor.h"
#include "Game/IWardSurgeryRoom.h"
#include "Game/IWardParamedic.h"
#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmaryRoom.h"
#include "tests/Support/LevelConfigFixtures.h"
#include "tests/Support/FakeGame.h"
#include "tests/Support/WorldTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Sound and particle calls append to public vectors instead of playing, so a test reads back every
// id in call order, and buttons are answered from the names in `buttons`.
class WardScreen : public TGameBase {
public:
    // Init is handed the screen's own shared pointer, so the screen is created through make_shared
    // first; the given scene is assigned only after Init returns.
    static std::shared_ptr<WardScreen> Make(const std::shared_ptr<Vela::Scene>& scene)
    {
        auto screen = std::make_shared<WardScreen>();
        screen->Init(screen, nullptr, std::string(), {});
        screen->mScene = scene;
        return screen;
    }
    void PlaySound(const std::string& soundId) override { sounds.push_back(soundId); }
    void FireParticle(const std::string& name) override { fired.push_back(name); }
    // spawned and spawnedAt grow together, so entry i of each describes the same spawn.
    void SpawnParticle(const std::string& name, const Vela::VelaVector2& position) override
    {
        spawned.push_back(name);
        spawnedAt.push_back(position);
    }
    ButtonPtr FindButtonByName(const std::string& name) const override
    {
        // Only the name's presence matters, and each lookup of a known name returns a new TButton,
        // so two lookups never give the same object and state set on one is not seen by the next.
        if (!buttons.count(name))
            return nullptr;
        return std::make_shared<Vela::TButton>();
    }
    int CountSound(const std::string& id) const
    {
        // Counts exact matches over all recorded sounds; for sounds {"a", "b", "a"} it gives 2 for
        // "a" and 0 for an id never played.
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), id));
    }

    std::vector<std::string> sounds;
    std::vector<std::string> fired;
    std::vector<std::string> spawned;
    std::vector<Vela::VelaVector2> spawnedAt;
    std::set<std::string> buttons;
};

// Each ward call either answers from a public field the test fills in or records the call as a
// counter or list entry.
class FakeWard : public FakeGame, public IInfirmaryWard {
public:
    // Without a configuration.
    static std::shared_ptr<FakeWard> Make(const std::shared_ptr<Vela::Scene>& scene)
    {
        auto ward = std::make_shared<FakeWard>();
        ward->screen = WardScreen::Make(scene);
        // ownerScreen points at the same WardScreen, so the game side and the ward side share one
        // recording screen.
        ward->ownerScreen = ward->screen;
        return ward;
    }
    // The scene's root clips, its variables (the level's sections, read as
    // the ward's configuration) and library.
    static std::shared_ptr<FakeWard> Make(const std::string& root, const std::string& variables = "",
                                          const std::string& library = "")
    {
        // The scene is built before the configuration is read from it, so the configuration
        // reflects the variables text.
        auto ward = Make(WorldScene(root, variables, library));
        ward->config = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(ward->Scene());
        return ward;
    }

    void SpawnMovableEffect(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>&,
                            const Vela::VelaVector2&, float) override
    {
        // Both overloads keep only the particle name; patients, position and time are dropped, so
        // tests tell the two apart only by name.
        effects.push_back(particle);
    }
    void SpawnMovableEffect2(const std::string& particle, const std::shared_ptr<TInfirmaryPatient>&,
                             const std::shared_ptr<TInfirmaryPatient>&, float) override
    {
        effects.push_back(particle);
    }
    // Only the count is kept, summed over calls: awards of 2 and then 3 leave flowersAwarded at 5.
    void AwardFlowersPoints(int count, float, float) override { flowersAwarded += count; }
    void OnPatientHealed(const std::shared_ptr<TInfirmaryPatient>&) override { ++healed; }
    void OnPatientMoved(const std::shared_ptr<TInfirmaryPatient>&) override { ++moved; }
    std::vector<std::shared_ptr<TInfirmaryRoom>> CollectRoomItems(int definitionNumber) override
    {
        std::vector<std::shared_ptr<TInfirmaryRoom>> found;
        // A definition number of -1 matches every room; otherwise only equal definition numbers
        // match, in the order of `rooms`.
        for (const auto& room : rooms)
            if (definitionNumber == -1 || room->GetDefinitionNumber() == definitionNumber)
                found.push_back(room);
        return found;
    }
    std::shared_ptr<TRoomBase> GetSurgeryRoom() const override { return surgeryRoom; }
    bool HasRoom(int number) const override
    {
        // A number counts as a room when it is in roomNumbers or is a key of petRooms.
        return roomNumbers.count(number) != 0 || petRooms.count(number) != 0;
    }
    std::shared_ptr<IInfirmaryPetRoom> FindPetRoom(int number) const override
    {
        const auto found = petRooms.find(number);
        // Numbers in roomNumbers alone still give null here.
        return found == petRooms.end() ? nullptr : found->second;
    }
    // Indexes outside the list, negative ones included, give null.
    std::shared_ptr<TInfirmaryDoctor> GetDoctor(int index) const override { return ItemAtOrNull(doctors, index); }
    std::shared_ptr<TElevator> GetElevator(int index) override { return ItemAtOrNull(elevators, index); }
    // Only the test sets queueCleared; the reset puts it back to false.
    bool WasActionQueueCleared() const override { return queueCleared; }
    void ResetActionQueueCleared() override { queueCleared = false; }
    // Calls are queued, not run: paramedic calls run through ServeParamedic, and doctor calls wait
    // for the test to invoke them.
    void RequestParamedic(CharacterFunction function) override { paramedicQueue.push_back(std::move(function)); }
    void RequestDoctor(CharacterFunction function) override { doctorQueue.push_back(std::move(function)); }
    bool CallVisitor(VisitorFunction function) override
    {
        // An empty function, or no visitor both idle and unreserved, returns false and reserves
        // nobody. Otherwise the first such visitor in list order is reserved before the function
        // runs, so a second call picks the next one.
        if (!function)
            return false;
        for (const auto& visitor : visitors)
            if (!visitor->IsWalking() && !visitor->IsReserved()) {
                visitor->SetReserved(true);
                function(visitor);
                return true;
            }
        return false;
    }
    float GetPatienceModifier() override { return patienceModifier; }
    std::shared_ptr<TConfig> GetConfig() override { return config; }
    void RegisterRequest(const std::string& name, const std::shared_ptr<TRequest>& request) override
    {
        // Every registration is kept in order, duplicates included.
        registered.emplace_back(name, request);
    }

    // Hands the front queued paramedic call to the character.
    bool ServeParamedic(const std::shared_ptr<TCharacter>& paramedic)
    {
        if (paramedicQueue.empty())
            return false;
        // The front call is copied before erase destroys the element, so it stays valid even if
        // the function queues new calls. An empty function still uses up its slot and returns
        // true.
        const auto function = paramedicQueue.front();
        paramedicQueue.erase(paramedicQueue.begin());
        if (function)
            function(paramedic);
        return true;
    }

    // Read through the screen, so it is the scene passed to Make.
    std::shared_ptr<Vela::Scene> Scene() const { return screen->GetScene(); }
    const std::vector<std::string>& Sounds() const { return screen->sounds; }

    std::shared_ptr<WardScreen> screen;
    std::vector<std::shared_ptr<TInfirmaryRoom>> rooms;
    // Rooms known by number only, besides those a pet may visit.
    std::set<int> roomNumbers;
    // Keys here also count as rooms for HasRoom.
    std::map<int, std::shared_ptr<IInfirmaryPetRoom>> petRooms;
    std::vector<std::shared_ptr<TInfirmaryDoctor>> doctors;
    std::vector<std::shared_ptr<TElevator>> elevators;
    bool queueCleared = false;
    std::vector<std::string> effects;
    std::vector<CharacterFunction> paramedicQueue;
    std::vector<CharacterFunction> doctorQueue;
    std::vector<std::shared_ptr<TCharacter>> visitors;
    std::shared_ptr<TRoomBase> surgeryRoom;
    std::shared_ptr<TConfig> config;
    std::vector<std::pair<std::string, std::shared_ptr<TRequest>>> registered;
    int flowersAwarded = 0;
    int healed = 0;
    int moved = 0;
    float patienceModifier = 0.0f;
};

// The ward has no configuration, so GetConfig returns null until the test sets config.
inline std::shared_ptr<FakeWard> MakeWard(const std::shared_ptr<Vela::Scene>& scene)
{
    return FakeWard::Make(scene);
}

// The patient's calls are recorded in public fields; GetDelay returns delay, which tests may
// change.
class FakeParamedic : public TCharacter, public IWardParamedic {
public:
    void SetCarrying(bool on) override { carrying = on; }
    void SetPatient(const std::shared_ptr<TCharacter>& patient) override { carried = patient; }
    float GetDelay() const override { return delay; }
    float GetWalkSpeed() const override { return 200.0f; }

    bool carrying = false;
    // A weak pointer, so the paramedic does not keep the patient alive, and it reads empty once
    // the patient is destroyed.
    std::weak_ptr<TCharacter> carried;
    float delay = 0.5f;
};

// A surgery room without doors that counts its operations.
class FakeSurgeryRoom : public TRoomBase, public IWardSurgeryRoom {
public:
    void StartSurgery() override { ++operations; }
    void HideProgressBar() override { ++barsHidden; }
    std::shared_ptr<Vela::Clip> GetHealthClip() const override { return health; }

    // Each StartSurgery and HideProgressBar call adds one here; health is returned as set by the
    // test.
    int operations = 0;
    int barsHidden = 0;
    std::shared_ptr<Vela::Clip> health;
};

// Surgery time and walk speed are public fields that tests change before the doctor is used.
class FakeDoctor : public TCharacter, public IWardDoctor {
public:
    float GetSurgeryTime() const override { return surgeryTime; }
    float GetWalkSpeed() const override { return speed; }

    float surgeryTime = 3.0f;
    float speed = 200.0f;
};

} // namespace TestSupport
