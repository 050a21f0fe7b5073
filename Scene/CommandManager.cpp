/*
 * Holds the running commands as shared pointers in insertion order and updates each one per Update
 * call. The Add methods wrap a callback in a TCommand and append it through Push. Update runs
 * every command present at its start, then drops those that report finished, and only then applies
 * the removals queued by RemoveCommand and RemoveAll. A shared flag, cleared by the destructor,
 * lets Update notice that a callback destroyed the manager.
 */
#include "Scene/CommandManager.h"

#include <algorithm>

namespace Vela {

// A running Update holds its own copy of this pointer, so it still sees the flag turn false after
// the manager is gone.
TCommandManager::~TCommandManager() { *mAlive = false; }

// A null command is ignored and returned as given; pushing the same command twice lists it twice.
TCommandManager::CommandPtr TCommandManager::Push(const CommandPtr& command)
{
    if (command)
        mCommands.push_back(command);
    return command;
}

TCommandManager::CommandPtr TCommandManager::AddCommand(TCommand::Tick tick, float duration, float delay)
{
    return Push(std::make_shared<TCommand>(std::move(tick), duration, delay));
}

TCommandManager::CommandPtr TCommandManager::AddNamedCommand(TCommand::Tick tick, float duration, float delay,
                                                             const std::string& name)
{
    CommandPtr command = AddCommand(std::move(tick), duration, delay);
    command->SetName(name);
    return command;
}

TCommandManager::CommandPtr TCommandManager::AddProgressCommand(TCommand::Progress progress, float duration,
                                                                float delay)
{
    return Push(std::make_shared<TCommand>(std::move(progress), duration, delay));
}

void TCommandManager::RemoveCommand(const CommandPtr& command)
{
    if (command)
        mRemovals.push_back(command);
}

// Queues only the commands listed now; a command added afterwards stays.
void TCommandManager::RemoveAll() { mRemovals.insert(mRemovals.end(), mCommands.begin(), mCommands.end()); }

// Removes the first entry holding this pointer; a command already dropped as finished is simply
// not found.
void TCommandManager::Erase(const TCommand* command)
{
    auto it = std::find_if(mCommands.begin(), mCommands.end(),
                           [command](const CommandPtr& c) { return c.get() == command; });
    if (it != mCommands.end())
        mCommands.erase(it);
}

void TCommandManager::Update(float dt)
{
    // A callback may destroy this manager; the walk then stops at once.
    const std::shared_ptr<bool> alive = mAlive;
    mUpdating = true;
    // Commands added by callbacks land beyond this count and first run in the next Update; the
    // second bound keeps the index inside a list that has become shorter.
    const std::size_t count = mCommands.size();
    for (std::size_t i = 0; i < count && i < mCommands.size(); ++i) {
        // The copy keeps the command alive through its own call even if a callback releases it
        // elsewhere.
        const CommandPtr command = mCommands[i];
        command->Update(dt);
        if (!*alive)
            return;
    }
    // Walking backwards keeps the unvisited indices valid while erasing. Commands added during the
    // walk are skipped: a new one with duration 0 and delay 0 already reports finished and would
    // otherwise be dropped before its single run.
    for (std::size_t i = std::min(count, mCommands.size()); i-- > 0;)
        if (mCommands[i]->IsFinished())
            mCommands.erase(mCommands.begin() + static_cast<std::ptrdiff_t>(i));
    mUpdating = false;
    // Removals queued during the walk are applied only here, after the removed command has run.
    for (auto it = mRemovals.rbegin(); it != mRemovals.rend(); ++it)
        Erase(it->get());
    mRemovals.clear();
}

} // namespace Vela
