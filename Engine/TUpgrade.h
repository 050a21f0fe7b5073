// One level of an upgrade: its price, the stages it may be offered in (a mask
// of 32 stage bits), presentation texts and its two effect sets, which are
// never empty.
#pragma once

#include "Engine/TClipSet.h"
#include "Engine/TValueSet.h"

#include <memory>
#include <string>

struct TUpgrade {
    static std::shared_ptr<TUpgrade> Create(int price, int groupMask, const std::string& title,
                                            const std::string& hint, const std::string& icon,
                                            std::shared_ptr<TValueSet> valueSet, std::shared_ptr<TClipSet> clipSet);

    virtual ~TUpgrade() = default;
    virtual void Apply(const std::shared_ptr<Vela::Scene>& scene);
    virtual void Remove(const std::shared_ptr<Vela::Scene>& scene);
    // Missing sets are replaced by empty ones.
    virtual void Init(const std::shared_ptr<TUpgrade>& self, int price, int groupMask, const std::string& title,
                      const std::string& hint, const std::string& icon, std::shared_ptr<TValueSet> valueSet,
                      std::shared_ptr<TClipSet> clipSet);

    const std::shared_ptr<TValueSet>& GetValueSet() const { return mValueSet; }
    const std::shared_ptr<TClipSet>& GetClipSet() const { return mClipSet; }

    // What buying at a price takes from the points or hearts: a price below 0
    // makes a level free, never a gain. The upgrade shop and the clinic both pay by it.
    static int Payment(int price) { return price < 0 ? 0 : price; }

    // A negative price makes the level free; on the first level it is also
    // bought from the start.
    int mPrice = 0;
    int mGroupMask = -1;
    std::string mTitle;
    std::string mHint;
    std::string mIcon;
    std::weak_ptr<TUpgrade> mSelf;
    std::shared_ptr<TValueSet> mValueSet;
    std::shared_ptr<TClipSet> mClipSet;
};
