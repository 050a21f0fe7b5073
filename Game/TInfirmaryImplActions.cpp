// The nurse's action queue: records appended by clicks, each with a numbered
// marker on the ward that a click cancels or restores; the front record is
// started by the play tick and popped when she arrives, and its handler runs
// only when it was not cancelled. A handler that cannot do its work clears
// the queue: every record is cancelled, she shows her refusal and stops at
// the next node she reaches.
#include "Game/TInfirmaryImpl.h"

#include "Engine/TGameBase.h"
#include "World/CharacterAnimation.h"
#include "World/TPatience.h"
#include "Base/Log.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "App/System.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/TButton.h"
#include "Widgets/TButtonEx.h"
#include "Engine/TApplication.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr int kQueueFirstAidKitItem = 11;
constexpr int kQueueFullPatience = 5;
// Markers of one spot shown at most; the last shown one carries the group's last number.
constexpr int kQueueShownMarkersPerSpot = 4;
constexpr float kQueueDefaultGameWidth = 1024.0f;
constexpr float kQueueRightEdgeMargin = 5.0f;

std::shared_ptr<Vela::TImageExRenderable> QueueMarkerImage(const Vela::Clip::ClipPtr& marker, const char* child)
{
    return marker ? Vela::GetImageRenderable(marker->FindChild(child)) : nullptr;
}

// The marker's size: its "Background" image.
Vela::VelaVector2 QueueMarkerSize(const Vela::Clip::ClipPtr& marker)
{
    const auto background = QueueMarkerImage(marker, "Background");
    if (!background)
        return {0.0f, 0.0f};
    return {static_cast<float>(background->GetWidth()), static_cast<float>(background->GetHeight())};
}

void DrawQueueMarkerImage(const Vela::Clip::ClipPtr& marker, const char* child, bool drawn)
{
    if (const auto image = QueueMarkerImage(marker, child))
        image->SetDrawEnabled(drawn);
}

} // namespace

void TInfirmaryImpl::PlayScreenSound(const std::string& soundId) const
{
    if (const auto owner = mOwner.lock())
        owner->PlaySound(soundId);
}

void TInfirmaryImpl::AppendAction(const std::string& spotName, const std::weak_ptr<Vela::TButton>& button,
                                  const Vela::VelaVector2& position, const NodePtr& node, Handler handler)
{
    const std::weak_ptr<TInfirmaryImpl> world = std::static_pointer_cast<TInfirmaryImpl>(mSelf.lock());
    Handler arrival = [world, handler = std::move(handler)] {
        if (const auto self = world.lock())
            self->PopActionQueue(handler);
    };

    TPlayerAction action;
    action.mSpotName = spotName;
    action.mMarker = AddActionMarker();
    action.mSpotButton = button;
    action.mPosition = position;
    action.mStart = [world, node, arrival = std::move(arrival), spotName] {
        const auto self = world.lock();
        if (!self || !self->mNurse)
            return;
        auto arrived = std::make_shared<bool>(false);
        self->mNurse->WalkTo(node, [arrival, arrived] {
            *arrived = true;
            arrival();
        });
        // No path to the spot: the walk never starts and would be asked for
        // again every frame, so the action counts as one that cannot be done.
        if (!*arrived && !self->mNurse->IsWalking()) {
            LOG_WARNING("The nurse finds no way to the spot \"%s\"; the queue is cleared.", spotName.c_str());
            self->ClearActionQueue();
        }
    };
    action.mCanceled = false;

    PlayScreenSound("SOUND_H_ADD_TASK");
    mActionQueue.push_back(std::move(action));
    LayoutActionMarkers();
}

TInfirmaryImpl::ClipPtr TInfirmaryImpl::AddActionMarker()
{
    const auto scene = GetScene();
    if (!scene)
        return nullptr;
    const auto markerTemplate = scene->GetClip("_library.RequestQueueTemplate");
    const auto queue = scene->GetRoot() ? scene->GetRoot()->FindChild("RequestQueue") : nullptr;
    if (!markerTemplate || !queue)
        return nullptr;
    const auto marker = queue->AddChildCopy(markerTemplate);
    if (!marker)
        return nullptr;
    // The template's name is taken back at once, so the next copy can be added.
    marker->SetName(marker->GetName() + std::to_string(++mMarkerSerial));
    return marker;
}

void TInfirmaryImpl::PopActionQueue(Handler handler)
{
    if (mActionQueue.empty())
        return;
    TPlayerAction& front = mActionQueue.front();
    if (front.mMarker)
        if (const auto parent = front.mMarker->GetParent())
            parent->RemoveChild(front.mMarker);
    const bool canceled = front.mCanceled;
    mActionQueue.pop_front();
    LayoutActionMarkers();
    if (!canceled && handler)
        handler();
}

void TInfirmaryImpl::ClearActionQueue()
{
    if (mNurse) {
        mNurse->SetState(kStateDeny, kStateNone);
        mNurse->PlayAnimationOnce(kStateIdle, nullptr);
    }
    PlayScreenSound("SOUND_H_CLEAR_ACTIONS");
    for (TPlayerAction& action : mActionQueue)
        action.mCanceled = true;
    mActionQueueCleared = true;
    LayoutActionMarkers();
}

void TInfirmaryImpl::FlushActionQueue()
{
    ClearActionQueue();
    while (!mActionQueue.empty())
        PopActionQueue(nullptr);
}

bool TInfirmaryImpl::ToggleActionAtMouse()
{
    const auto zoom = Vela::System::GetZoomManager();
    if (!zoom)
        return false;
    const Vela::VelaVector2 mouse = zoom->GetMouseGamePos();
    const int mouseX = static_cast<int>(mouse.x);
    const int mouseY = static_cast<int>(mouse.y);
    for (TPlayerAction& action : mActionQueue) {
        if (!action.mMarker)
            continue;
        const Vela::VelaVector2 size = QueueMarkerSize(action.mMarker);
        const Vela::VelaVector2 at = action.mMarker->GetWorldPosition();
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        if (mouseX >= x && mouseY >= y && mouseX <= x + static_cast<int>(size.x) &&
            mouseY <= y + static_cast<int>(size.y)) {
            action.mCanceled = !action.mCanceled;
            LayoutActionMarkers();
            return true;
        }
    }
    return false;
}

void TInfirmaryImpl::LayoutActionMarkers()
{
    const auto owner = mOwner.lock();
    const auto application = owner ? owner->GetApplication() : nullptr;
    const float gameWidth = application ? static_cast<float>(application->GetWidth()) : kQueueDefaultGameWidth;

    // Records of one spot button form a group; those without a live button form one more.
    std::map<const Vela::TButton*, int> groupSizes;
    std::map<const Vela::TButton*, int> groupLastNumbers;
    int number = 0;
    for (const TPlayerAction& action : mActionQueue) {
        const Vela::TButton* key = action.mSpotButton.lock().get();
        ++groupSizes[key];
        groupLastNumbers[key] = ++number;
    }

    std::map<const Vela::TButton*, int> groupIndexes;
    number = 0;
    for (const TPlayerAction& action : mActionQueue) {
        ++number;
        const auto button = action.mSpotButton.lock();
        const int k = groupIndexes[button.get()]++;
        const ClipPtr& marker = action.mMarker;
        if (!marker)
            continue;
        const Vela::VelaVector2 size = QueueMarkerSize(marker);

        Vela::VelaVector2 anchor = action.mPosition;
        float width = 0.0f;
        float height = 0.0f;
        if (const auto buttonClip = button ? button->GetClip() : nullptr) {
            anchor = buttonClip->GetWorldPosition() + button->mAnchor;
            if (const auto& widget = button->GetWidget()) {
                width = static_cast<float>(widget->GetWidth());
                height = static_cast<float>(widget->GetHeight());
            }
        }
        // The marker stands in the spot's top-right corner, over the spot it
        // marks: spots may stand closer together than a marker is wide, and a
        // marker beyond the right edge would cover the next spot.
        float x = anchor.x + width / 2.0f - std::min(size.x, width);
        if (width > 3.0f * size.x)
            x -= size.x / 2.0f;
        float y = anchor.y - height / 2.0f;
        if (height > 3.0f * size.y)
            y -= size.y / 2.0f;
        if (x + size.x > gameWidth)
            x = gameWidth - size.x - kQueueRightEdgeMargin;
        // Near the top a spot's markers stack downwards, elsewhere upwards.
        if (y - 3.0f * size.y < 0.0f)
            y += size.y * static_cast<float>(k);
        else
            y -= size.y * static_cast<float>(k);

        marker->SetWorldPosition(x, y);
        marker->Show(k < kQueueShownMarkersPerSpot);
        DrawQueueMarkerImage(marker, "Checked", !action.mCanceled);
        DrawQueueMarkerImage(marker, "Canceled", action.mCanceled);
        const int shown = k < kQueueShownMarkersPerSpot - 1 ? number : groupLastNumbers[button.get()];
        Vela::SetClipTextWithShadowsW(marker->FindChild("Number"), std::to_wstring(shown));
    }
}

void TInfirmaryImpl::OnPatientSpotReached(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    const auto patience = patient ? patient->GetPatience() : nullptr;
    const int level = patience ? patience->GetLevel() : 0;
    const bool hasKit = mNurse && mNurse->CartHasItem(kQueueFirstAidKitItem);
    if (!patience || !hasKit || patient->GetSecondaryFlag() || level >= kQueueFullPatience || level <= 0) {
        ClearActionQueue();
        return;
    }
    mNurse->UseItem(kQueueFirstAidKitItem);
    patience->SetLevel(std::min(level + 1, kQueueFullPatience));
}

void TInfirmaryImpl::OnIntruderSpotReached(const std::shared_ptr<TInfirmaryIntruder>& intruder)
{
    if (intruder)
        intruder->Expel();
}

void TInfirmaryImpl::OnAdhdSpotReached(const std::shared_ptr<TInfirmaryPatient>& patient)
{
    if (patient)
        patient->ReturnToRoom();
}
