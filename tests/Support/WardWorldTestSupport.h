// A ward world for tests that exercise one of its parts without building a
// whole level: the world is attached to a recording screen whose scene is
// made from the given root clips, variables and library, and gets the
// level's configuration and a command manager. Tests then fill the members
// their part reads.
#pragma once

#include "Game/TInfirmaryConfig.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Scene/CommandManager.h"
#include "tests/Support/LevelConfigFixtures.h"
#include "tests/Support/WardTestSupport.h"
#include "tests/Support/WorldTestSupport.h"

#include <memory>
#include <string>

namespace TestSupport {

struct WardWorld {
    std::shared_ptr<WardScreen> screen;
    std::shared_ptr<TInfirmaryImpl> world;
};

inline WardWorld MakeWardWorld(const std::string& root, const std::string& variables = "",
                               const std::string& library = "")
{
    WardWorld made;
    const auto scene = WorldScene(root, variables, library);
    made.screen = WardScreen::Make(scene);
    made.world = std::make_shared<TInfirmaryImpl>();
    made.world->AttachOwner(made.screen);
    made.world->AttachSelf(made.world);
    made.world->mConfig = LevelConfigFixtures::LoadConfig<TInfirmaryConfig>(scene);
    made.world->mCommandManager = std::make_shared<Vela::TCommandManager>();
    return made;
}

// A patient room of the world under that number (below 10), on the root clip
// "RoomNN", its record `side` pixels square.
inline std::shared_ptr<TInfirmaryRoom> AddWardRoom(const std::shared_ptr<TInfirmaryImpl>& world, int number, int side)
{
    auto record = std::make_shared<TInfirmaryRoomConfig>();
    record->mName = "Room0" + std::to_string(number);
    record->mClip = record->mName;
    record->mWidth = side;
    record->mHeight = side;
    auto room = TInfirmaryRoom::Create(world, record);
    world->mRooms[number] = room;
    return room;
}

} // namespace TestSupport
