// One thing a customer can ask for and the player can carry: a named kind
// with a type id, a flag word, a value and two looks from the scene library,
// the item in the world (or the cart) and the item inside a request bubble.
// Library looks are deep copies, so every item owns its clip trees; a look
// the caller hands in is used as it is.
#pragma once

#include <memory>
#include <string>

class IGame;
class TItemSource;

namespace Vela {
class Clip;
}

class TItem {
public:
    TItem() = default;
    virtual ~TItem() = default;
    TItem(const TItem&) = delete;
    TItem& operator=(const TItem&) = delete;

    virtual void OnDelivered() {}
    virtual void SecondHook() {}
    // Always true; a look that is neither given nor in the library stays empty.
    virtual bool Init(const std::shared_ptr<TItem>& self, const std::shared_ptr<IGame>& owner,
                      const std::shared_ptr<TItemSource>& source, const std::string& name, int type, int flags,
                      int value, const std::shared_ptr<Vela::Clip>& itemClip,
                      const std::shared_ptr<Vela::Clip>& requestClip);

    const std::string& GetName() const { return mName; }
    int GetType() const { return mType; }
    int GetFlags() const { return mFlags; }
    bool IsFirstFlagSet() const { return (mFlags & 1) != 0; }
    bool IsSecondFlagSet() const { return (mFlags & 2) != 0; }
    int GetValue() const { return mValue; }
    std::shared_ptr<Vela::Clip> GetItemClip() const { return mItemClip; }
    std::shared_ptr<Vela::Clip> GetRequestClip() const { return mRequestClip; }
    std::shared_ptr<TItemSource> GetSource() const { return mSource.lock(); }
    std::shared_ptr<IGame> GetOwner() const { return mOwner.lock(); }

private:
    std::weak_ptr<TItem> mSelf;
    std::weak_ptr<IGame> mOwner;
    std::string mName;
    int mType = 0;
    int mFlags = 0;
    std::shared_ptr<Vela::Clip> mItemClip;
    std::shared_ptr<Vela::Clip> mRequestClip;
    int mValue = 0;
    std::weak_ptr<TItemSource> mSource;
};
