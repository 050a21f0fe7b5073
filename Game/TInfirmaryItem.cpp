#include "Game/TInfirmaryItem.h"

#include "Engine/Config/ConfigText.h"
#include "Engine/PointCounts.h"
#include "Game/TInfirmaryItemType.h"
#include "Scene/Scene.h"
#include "Scene/Variable.h"
#include "World/GameScene.h"
#include "World/TRequest.h"

#include <algorithm>
#include <string>

namespace {

// The type's field of "RequestPoints" read as a price, held within 0 and the
// bound of a count; the default when either is missing or the field holds no
// number.
int ReadRequestPoints(const std::shared_ptr<IGame>& game, const std::string& typeName)
{
    const auto scene = GetGameScene(game);
    const auto points = scene ? scene->GetVariable("RequestPoints") : nullptr;
    std::string text;
    int value = 0;
    if (!points || !points->GetString(typeName, text, std::string()) ||
        ReadPriceText(text, value) == TPriceText::kNoNumber)
        return TInfirmaryItem::kDefaultPoints;
    // Either is said once, when the level is built.
    return std::clamp(value, 0, kMostPointCount);
}

} // namespace

std::shared_ptr<TInfirmaryItem> TInfirmaryItem::Create(const std::shared_ptr<IGame>& game,
                                                       const std::shared_ptr<TRequest>& request, int type,
                                                       const std::shared_ptr<Vela::Clip>& clip)
{
    auto item = std::make_shared<TInfirmaryItem>();
    if (!item->InitFromType(item, game, request, type, clip))
        return nullptr;
    return item;
}

bool TInfirmaryItem::InitFromType(const std::shared_ptr<TInfirmaryItem>& self, const std::shared_ptr<IGame>& game,
                                  const std::shared_ptr<TRequest>& request, int type,
                                  const std::shared_ptr<Vela::Clip>& clip)
{
    const TInfirmaryItemType* row = FindItemTypeById(type);
    if (!row)
        return false;
    const int points = ReadRequestPoints(game, row->mName);
    return Init(self, game, request, row->mName, row->mId, row->mKind, points, clip, nullptr);
}
