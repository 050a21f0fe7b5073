// A small ward for the tests of spots, the nurse's action queue and the
// mouse: a corridor of graph nodes with the chart desk, two patient rooms
// (3 and 4) and a reception place, the nurse with a cart, two waiting
// patients' clips, the "RequestQueue" layer with its marker template, and a
// zoom manager whose mouse position the test sets. The play tick's start of
// the front action is stood in for by StartFrontAction.
#pragma once

#include "World/CharacterAnimation.h"
#include "World/TPatience.h"
#include "World/TReceptionSlot.h"
#include "Scene/Clip.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/RenderableString2.h"
#include "Widgets/WinZoomManager.h"
#include "Game/TInfirmaryIntruder.h"
#include "Game/TInfirmaryNurse.h"
#include "Game/TInfirmaryPatient.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Game/TInfirmaryRoom.h"
#include "Game/TInfirmaryRoomConfig.h"
#include "Engine/TTutorial.h"
#include "Scene/Scene.h"
#include "tests/Support/GameScreenSupport.h"
#include "tests/Support/ButtonTestSupport.h"
#include "tests/Support/WardWorldTestSupport.h"
#include "tests/Support/WidgetServices.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// Marker images: 20 x 16 pixels.
constexpr int kWardMarkerWidth = 20;
constexpr int kWardMarkerHeight = 16;

inline std::string WardActionsNode(const std::string& name, const std::string& id, int x,
                                   const std::vector<std::string>& links, int y = 300)
{
    std::string xml = "<node name='" + name + "' id='" + id + "' transx='" + std::to_string(x) + "' transy='" +
                      std::to_string(y) + "'>";
    for (const std::string& link : links)
        xml += "<neighbour name='" + link + "' weight='1'/>";
    return xml + "</node>";
}

// A patient's clip; a restless one is drawn standing too, so that it can be caught out of bed.
inline std::string WardActionsPatientXml(const std::string& name, int x, bool drawnIdle = false)
{
    std::string xml = "<clip name='" + name + "' transx='" + std::to_string(x) + "' transy='300'><clip name='Health'>";
    for (int i = 1; i <= 5; ++i)
        xml += "<clip name='Heart" + std::to_string(i) + "'><clip name='Icon'/></clip>";
    const std::string idle = drawnIdle ? "<clip name='AnimIdle'><Image name='Body' path='BODY' valign='bottom'/></clip>"
                                         "<clip name='AnimWalk'><Image name='Body' path='BODY' valign='bottom'/></clip>"
                                       : "<clip name='AnimIdle'/>";
    return xml + "</clip>" + idle +
           "<clip name='AnimReception'><Image name='Body' path='BODY' valign='bottom'/></clip>"
           "<clip name='AnimPick'/><clip name='AnimRoom'/><clip name='AnimWheelchair'/></clip>";
}

// A room's clip with the place of the patient lying in it.
inline std::string WardActionsRoomXml(const std::string& name, int x)
{
    return "<clip name='" + name + "' transx='" + std::to_string(x) +
           "' transy='100'><clip name='Patient' transx='10' transy='20'/></clip>";
}

// Nodes along y = 300: Start(0) - Slot(100) - Chart(200) - Room03(300) - Room04(400) - Room05(500) -
// an intruder's spot (600) - the entrance (800); below the corridor (y = 400)
// two roaming spots, each a dead end off room 3 and room 4;
// the node named "ChartDef" has another id, and "Far" is linked to nothing.
inline std::string WardActionsRootXml()
{
    return "<clip name='Characters'><clip name='Nurse'><clip name='AnimIdle'/><clip name='AnimWalk'/>"
           "<clip name='AnimDeny'/><clip name='Cart'><clip name='Cart0'><clip name='Right'/><clip name='Left'/>"
           "<clip name='Slots'><clip name='Slot01'/><clip name='Slot02'/></clip></clip></clip></clip>" +
           WardActionsPatientXml("Patient01", 100) + WardActionsPatientXml("Patient02", 100) +
           WardActionsPatientXml("Restless01", 300, true) +
           "<clip name='Intruder01'><clip name='AnimIdle'><Image name='Body' path='BODY' valign='bottom'/></clip>"
           "<clip name='AnimWalk'/></clip></clip><clip name='DraggedPatient'/><clip name='RequestQueue'/>" + WardActionsRoomXml("Room03", 300) +
           WardActionsRoomXml("Room04", 400) + WardActionsRoomXml("Room05", 500) +
           "<graph name='Walk'>" + WardActionsNode("Floor00Start", "Start", 0, {"Reception00Slot01Nurse"}) +
           WardActionsNode("Reception00Slot01Nurse", "Slot", 100, {"Floor00Start", "Floor00Chart"}) +
           WardActionsNode("Floor00Chart", "ChartDef", 200, {"Reception00Slot01Nurse", "Floor00Room03Def"}) +
           WardActionsNode("Floor00Room03Def", "Room03Def", 300, {"Floor00Chart", "Floor00Room04Def", "Floor00Roam1"}) +
           WardActionsNode("Floor00Room04Def", "Room04Def", 400,
                           {"Floor00Room03Def", "Floor00Room05Def", "Floor00Roam2"}) +
           WardActionsNode("Floor00Roam1", "ADHD", 300, {"Floor00Room03Def"}, 400) +
           WardActionsNode("Floor00Roam2", "ADHD", 400, {"Floor00Room04Def"}, 400) +
           WardActionsNode("Floor00Room05Def", "Room05Def", 500, {"Floor00Room04Def", "Floor00Intruder"}) +
           WardActionsNode("Floor00Intruder", "Intruder", 600, {"Floor00Room05Def", "Floor00Entrance"}) +
           WardActionsNode("Floor00Entrance", "Entrance", 800, {"Floor00Intruder"}) +
           WardActionsNode("ChartDef", "NotTheChart", 700, {}) + WardActionsNode("Reception00Slot01", "Desk", 90, {}) +
           "</graph>";
}

inline const char* WardActionsLibraryXml()
{
    return "<clip name='RequestQueueTemplate'><Image name='Background' path='MARKER'/>"
           "<text name='Number' sText='0'/><Image name='Checked' path='MARKER'/>"
           "<Image name='Canceled' path='MARKER'/></clip>";
}

inline const char* WardActionsSections()
{
    return "<struct name='CharacterNurseCfg' Speed='200'/><struct name='CharacterIntruderCfg' Speed='100'/>";
}

class WardActionsWard {
public:
    WardActionsWard()
    {
        services->AddImage("MARKER", kWardMarkerWidth, kWardMarkerHeight);
        services->AddPixelImage("BODY", 40, 80, [](int, int) -> std::uint8_t { return 255; });
        made = MakeWardWorld(WardActionsRootXml(), WardActionsSections(), WardActionsLibraryXml());
        world = made.world;
        scene = made.screen->GetScene();
        world->mNurse = TInfirmaryNurse::Create(world, scene->GetClip("_root.Characters.Nurse"));
        world->mNurse->PlaceAtNode(Node("Floor00Start"));
        world->mNurse->SetState(kStateIdle, kStateNone);
        world->mDraggedPatientClip = scene->GetClip("_root.DraggedPatient");
        MouseAt(900, 700);
    }
    ~WardActionsWard()
    {
        for (const auto& patient : world->mPatients)
            patient->DropCallbacks();
        for (const auto& intruder : world->mIntruders)
            intruder->DropCallbacks();
        if (world->mNurse)
            world->mNurse->DropCallbacks();
    }
    WardActionsWard(const WardActionsWard&) = delete;
    WardActionsWard& operator=(const WardActionsWard&) = delete;

    std::shared_ptr<Vela::TGraphNode> Node(const std::string& name) const
    {
        return scene->GetGraphs().front()->FindNode(name);
    }
    void MouseAt(int x, int y) { widgets.Zoom().SetMouseWindowPos(static_cast<float>(x), static_cast<float>(y)); }

    // Room 3 and 4, each 60 x 60 around its clip, and optionally the double room 3 + 4.
    std::shared_ptr<TInfirmaryRoom> AddRoom(int number) { return AddWardRoom(world, number, 60); }

    // A patient waiting at the reception place, hit on a 40 x 80 box above its clip position.
    std::shared_ptr<TInfirmaryPatient> AddWaitingPatient(const std::string& clipName)
    {
        auto config = std::make_shared<TInfirmaryPatientConfig>();
        config->mPatience = 10.0f;
        config->mSpeed = 200.0f;
        auto patient = TInfirmaryPatient::Create(world, scene->GetClip("_root.Characters." + clipName), config);
        auto slot = std::make_shared<TReceptionSlot>();
        slot->mNumber = 1;
        slot->mOccupant = patient;
        slot->mSlotNode = Node("Reception00Slot01");
        slot->mWaitNode = Node("Reception00Slot01");
        slots.push_back(slot);
        patient->SetReceptionSlot(slot);
        patient->SetHitClip(scene->GetClip("_root.Characters." + clipName + ".AnimReception.Body"));
        patient->SetBoxHitTest(true);
        world->mPatients.push_back(patient);
        return patient;
    }

    // A patient lying in the room, who can leave her bed to roam; her requests come from the test.
    std::shared_ptr<TInfirmaryPatient> AddRestlessPatient(const std::shared_ptr<TInfirmaryRoom>& room)
    {
        auto config = std::make_shared<TInfirmaryPatientConfig>();
        config->mPatience = 60.0f;
        config->mSpeed = 200.0f;
        config->mAdhd = true;
        auto patient = TInfirmaryPatient::Create(world, scene->GetClip("_root.Characters.Restless01"), config);
        patient->AssignRoom(room);
        room->SetPatient(patient);
        patient->EnterRoom(nullptr, nullptr);
        patient->SetState(EPatientState::InRoom);
        world->mPatients.push_back(patient);
        return patient;
    }

    // What the play tick does with the front action when the nurse stands idle.
    void StartFrontAction() const
    {
        const auto& nurse = world->mNurse;
        if (nurse->IsWalking() || world->mActionQueue.empty() || nurse->GetState() != kStateIdle ||
            world->mActionQueueCleared)
            return;
        if (world->mActionQueue.front().mCanceled)
            world->PopActionQueue(nullptr);
        else
            world->mActionQueue.front().mStart();
    }
    // Frames of the nurse and the front-action start until the queue is empty.
    bool RunQueue(int frames = 200) const
    {
        for (int i = 0; i < frames && !world->mActionQueue.empty(); ++i) {
            StartFrontAction();
            world->mNurse->Update(0.1f);
        }
        return world->mActionQueue.empty();
    }

    // A tutorial whose one step, now shown, waits for the action; its buttons
    // live on a screen of their own.
    void ShowTutorialStep(const std::string& action)
    {
        const std::string text = "<scene><root><clip name='Tutorial'><clip name='Step'><clip name='Action'>"
                                 "<clip name='" + action + "'/></clip></clip></clip><clip name='NextHost'/>"
                                 "<clip name='SkipHost'/></root><variables>"
                                 "<struct name='TutorialNextButton' clip='NextHost' width='40' height='20'/>"
                                 "<struct name='TutorialSkipButton' clip='SkipHost' width='40' height='20'/>"
                                 "</variables></scene>";
        auto tutorialScene = Vela::Scene::Create();
        tutorialScene->LoadFromMemory({text.begin(), text.end()}, "tutorial.xml");
        tutorialScreen = SceneButtonScreen::Make(tutorialScene);
        world->mTutorial = TTutorial::Create(world, "", tutorialScreen);
        if (world->mTutorial)
            world->mTutorial->Advance(nullptr);
    }

    std::vector<Vela::Clip::ClipPtr> Markers() const
    {
        return scene->GetClip("_root.RequestQueue")->GetChildren();
    }
    static std::wstring MarkerNumber(const Vela::Clip::ClipPtr& marker)
    {
        const auto text = Vela::GetTextRenderable(marker->FindChild("Number"));
        return text ? text->GetText() : std::wstring();
    }
    static bool Drawn(const Vela::Clip::ClipPtr& marker, const char* child)
    {
        return Vela::GetImageRenderable(marker->FindChild(child))->IsDrawEnabled();
    }
    int Sounds(const std::string& id) const { return made.screen->CountSound(id); }

    InstalledPixelServices services;
    WidgetServices widgets;
    WardWorld made;
    std::shared_ptr<TInfirmaryImpl> world;
    std::shared_ptr<Vela::Scene> scene;
    std::vector<std::shared_ptr<TReceptionSlot>> slots;
    std::shared_ptr<SceneButtonScreen> tutorialScreen;
};

} // namespace TestSupport
