/*
 * Builds one upgrade level and passes the scene to its effects. Create makes the object and hands
 * its own shared pointer to Init, which stores the fields and puts empty sets in place of missing
 * ones. Apply and Remove each call the value set first and the clip set second.
 */
#include "Engine/TUpgrade.h"

std::shared_ptr<TUpgrade> TUpgrade::Create(int price, int groupMask, const std::string& title, const std::string& hint,
                                           const std::string& icon, std::shared_ptr<TValueSet> valueSet,
                                           std::shared_ptr<TClipSet> clipSet)
{
    auto upgrade = std::make_shared<TUpgrade>();
    // Init runs only after make_shared, so it can keep a weak pointer to the finished object in
    // mSelf.
    upgrade->Init(upgrade, price, groupMask, title, hint, icon, std::move(valueSet), std::move(clipSet));
    return upgrade;
}

void TUpgrade::Init(const std::shared_ptr<TUpgrade>& self, int price, int groupMask, const std::string& title,
                    const std::string& hint, const std::string& icon, std::shared_ptr<TValueSet> valueSet,
                    std::shared_ptr<TClipSet> clipSet)
{
    mSelf = self;
    mPrice = price;
    mGroupMask = groupMask;
    mTitle = title;
    mHint = hint;
    mIcon = icon;
    // After Init the value set and clip set are never null, so the getters and the checks in Apply
    // and Remove never see an empty pointer.
    mValueSet = valueSet ? std::move(valueSet) : TValueSet::Create();
    mClipSet = clipSet ? std::move(clipSet) : TClipSet::Create();
}

void TUpgrade::Apply(const std::shared_ptr<Vela::Scene>& scene)
{
    if (mValueSet)
        mValueSet->Apply(scene);
    if (mClipSet)
        mClipSet->Apply(scene);
}

void TUpgrade::Remove(const std::shared_ptr<Vela::Scene>& scene)
{
    if (mValueSet)
        mValueSet->Remove(scene);
    if (mClipSet)
        mClipSet->Remove(scene);
}
