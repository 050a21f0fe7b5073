// The running commands of one owner (the application, a shift, a screen, a
// menu), updated once per frame by that owner. A finished command is dropped
// in the update in which it finishes.
//
// Callbacks run inside Update and may add commands (first updated in the next
// Update) and remove any command: removals are queued and applied after the
// walk, so a command removed before or during an update still runs in it. The
// walk keeps each command alive for its own call, and a callback may even
// destroy the manager (with its owner): the walk then stops at once.
#pragma once

#include "Scene/Command.h"

#include <memory>
#include <string>
#include <vector>

namespace Vela {

class TCommandManager {
public:
    using CommandPtr = std::shared_ptr<TCommand>;

    TCommandManager() = default;
    ~TCommandManager();
    TCommandManager(const TCommandManager&) = delete;
    TCommandManager& operator=(const TCommandManager&) = delete;

    CommandPtr AddCommand(TCommand::Tick tick, float duration, float delay);
    CommandPtr AddNamedCommand(TCommand::Tick tick, float duration, float delay, const std::string& name);
    CommandPtr AddProgressCommand(TCommand::Progress progress, float duration, float delay);
    CommandPtr Push(const CommandPtr& command);

    void Update(float dt);
    // Leaves the list at the end of the next Update.
    void RemoveCommand(const CommandPtr& command);
    void RemoveAll();

    const std::vector<CommandPtr>& GetCommands() const { return mCommands; }
    bool IsUpdating() const { return mUpdating; }

private:
    void Erase(const TCommand* command);

    std::vector<CommandPtr> mCommands;
    std::vector<CommandPtr> mRemovals;
    bool mUpdating = false;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Vela
