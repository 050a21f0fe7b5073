/*
 * Fills an item's fields and its two looks. Each look the caller leaves empty is taken as a copy
 * from the scene library.
 */
#include "World/TItem.h"

#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "World/GameScene.h"

namespace {

// A copy of the library clip "_library.Items.<name>.<look>", empty when absent.
std::shared_ptr<Vela::Clip> LibraryLook(const std::shared_ptr<Vela::Scene>& scene, const std::string& name,
                                        const char* look)
{
    if (!scene)
        return nullptr;
    // For the name "Tea" and the look "Request" the path is "_library.Items.Tea.Request". With no
    // scene, or no such clip, the look stays empty.
    const auto clip = scene->GetClip("_library.Items." + name + "." + look);
    return clip ? clip->Duplicate() : nullptr;
}

} // namespace

bool TItem::Init(const std::shared_ptr<TItem>& self, const std::shared_ptr<IGame>& owner,
                 const std::shared_ptr<TItemSource>& source, const std::string& name, int type, int flags,
                 int value, const std::shared_ptr<Vela::Clip>& itemClip,
                 const std::shared_ptr<Vela::Clip>& requestClip)
{
    mName = name;
    mSelf = self;
    mOwner = owner;
    mFlags = flags;
    mValue = value;
    mType = type;
    mSource = source;
    // The scene is fetched only when at least one look must come from the library.
    const auto scene = (itemClip && requestClip) ? nullptr : GetGameScene(owner);
    mItemClip = itemClip ? itemClip : LibraryLook(scene, name, "Item");
    mRequestClip = requestClip ? requestClip : LibraryLook(scene, name, "Request");
    return true;
}
