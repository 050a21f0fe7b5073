// Departments and their combos: which rooms get a slot, icons of healed
// patients, grey slots of lost ones, the combo backgrounds and callback, and
// the departments that cannot be made.
#include "Game/TInfirmaryDepartment.h"
#include "Game/TInfirmaryPatientConfig.h"
#include "Scene/Clip.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/CharacterAnimation.h"
#include "World/TCharacter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a department clip with three parts: a Background holding Normal and, when active, Active;
// a Slots clip holding Slot0 up to Slot<slots-1>; and a Particle clip with Combo and Combo2. For
// example, DepartmentXml("X", 2, false) lacks the Active clip, which Create refuses.
std::string DepartmentXml(const std::string& name, int slots, bool active = true)
{
    std::string xml = "<clip name=\"" + name + "\"><clip name=\"Background\"><clip name=\"Normal\"/>" +
                      (active ? "<clip name=\"Active\"/>" : "") + "</clip><clip name=\"Slots\">";
    for (int i = 0; i < slots; ++i)
        xml += "<clip name=\"Slot" + std::to_string(i) + "\"/>";
    return xml + "</clip><clip name=\"Particle\"><clip name=\"Combo\"/><clip name=\"Combo2\"/></clip></clip>";
}

// Department lists room 9, which the fixture's level lacks, so its two slots match rooms 1 and 2.
// DepartmentWide has two slots for its one room, and DepartmentNone has no section at all.
const std::string kDepartmentSections = "<struct name=\"DepartmentCfg\" Rooms=\"1, 9, 2\" Points=\"300\"/>"
                                        "<struct name=\"DepartmentSoloCfg\" Rooms=\"2\"/>"
                                        "<struct name=\"DepartmentFlatCfg\" Rooms=\"1\"/>"
                                        "<struct name=\"DepartmentWideCfg\" Rooms=\"1\"/>";

struct DepartmentFixture {
    DepartmentFixture()
        : game(TestSupport::FakeWard::Make(
              DepartmentXml("Department", 2) + DepartmentXml("DepartmentSolo", 1) +
                  DepartmentXml("DepartmentFlat", 1, false) + DepartmentXml("DepartmentWide", 2) +
                  DepartmentXml("DepartmentNone", 1) + "<clip name=\"Patients\"/>",
              kDepartmentSections))
    {
        // These are the rooms of the level; a department keeps only the listed rooms found here.
        game->roomNumbers = {1, 2, 3};
        pair = Make("Department");
        solo = Make("DepartmentSolo");
        // Both departments report combos into the same vector, in the order they fire. The lambda
        // captures this, so the fixture must not be copied or moved once built.
        for (const auto& department : {pair, solo})
            if (department)
                department->SetOnCombo([this](const auto& which) { combos.push_back(which); });
    }
    std::shared_ptr<TInfirmaryDepartment> Make(const std::string& name) const
    {
        return TInfirmaryDepartment::Create(game, game->Scene()->GetClip("_root." + name));
    }
    // A patient of that kind whose clip holds a "ComboIcon" with an image.
    std::shared_ptr<TCharacter> Patient(const std::string& id)
    {
        // The record carries only the kind id, and in these tests the combos turn on that id
        // alone.
        auto record = std::make_shared<TInfirmaryPatientConfig>();
        record->mId = id;
        auto clip = Vela::Clip::Create("Patient" + std::to_string(patients.size()));
        // The icon starts hidden, so a visible ComboIcon in a slot shows that the department
        // showed it there.
        clip->AddChildWithContent(std::make_shared<Vela::TImageExRenderable>(std::shared_ptr<Vela::Image>()),
                                  "ComboIcon")
            ->Show(false);
        game->Scene()->GetClip("_root.Patients")->AddChild(clip);
        auto patient = std::make_shared<TCharacter>();
        patient->Init(patient, game, clip, record);
        patients.push_back(patient);
        return patient;
    }
    static std::shared_ptr<Vela::TImageExRenderable> Icon(const std::shared_ptr<TInfirmaryDepartment>& department,
                                                          std::size_t slot)
    {
        const auto icon = department->GetSlots()[slot]->mClip->FindChild("ComboIcon");
        // Returns null when the slot holds no icon yet, so callers can ASSERT on it.
        return icon ? std::dynamic_pointer_cast<Vela::TImageExRenderable>(icon->GetContent()) : nullptr;
    }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<TInfirmaryDepartment> pair;
    std::shared_ptr<TInfirmaryDepartment> solo;
    std::vector<std::shared_ptr<TCharacter>> patients;
    std::vector<std::shared_ptr<TInfirmaryDepartment>> combos;
};

TEST(Department, SlotsForTheRoomsThatExist)
{
    DepartmentFixture f;
    ASSERT_TRUE(f.pair);
    // Rooms 1, 9 and 2, less the missing 9, leave two rooms, matching the two Slot clips.
    EXPECT_EQ(f.pair->GetSlotCount(), 2);
    EXPECT_EQ(f.pair->GetPoints(), 300);
    EXPECT_TRUE(f.pair->ContainsRoom(2));
    EXPECT_FALSE(f.pair->ContainsRoom(9)) << "the level has no room 9";
    EXPECT_FALSE(f.pair->IsComboActive());
    EXPECT_FALSE(f.Make("DepartmentFlat")) << "no active background";
    EXPECT_FALSE(f.Make("DepartmentWide")) << "two slots for one room";
    EXPECT_FALSE(f.Make("DepartmentNone")) << "no record";
    EXPECT_FALSE(TInfirmaryDepartment::Create(f.game, nullptr));
}

TEST(Department, CombosOfHealedPatients)
{
    DepartmentFixture f;
    // Room 1 fills slot 0 and room 2 fills slot 1, following the order of Rooms.
    f.pair->UpdateCombo(1, f.Patient("Flu"));
    ASSERT_TRUE(f.Icon(f.pair, 0));
    EXPECT_TRUE(f.pair->GetSlots()[0]->mClip->FindChild("ComboIcon")->IsVisible());
    // Flu and Cold differ, so there is no combo yet.
    f.pair->UpdateCombo(2, f.Patient("Cold"));
    EXPECT_FALSE(f.pair->IsComboActive());
    EXPECT_TRUE(f.combos.empty());

    // Room 1 now shows Cold like room 2, so both slots match and the callback fires once, with
    // this department.
    f.pair->UpdateCombo(1, f.Patient("Cold"));
    EXPECT_TRUE(f.pair->IsComboActive());
    ASSERT_EQ(f.combos.size(), 1u);
    EXPECT_EQ(f.combos[0], f.pair);
    // The new icon takes the old one's place rather than stacking beside it.
    EXPECT_EQ(f.pair->GetSlots()[0]->mClip->GetChildCount(), 1u) << "the old icon was replaced";

    f.pair->UpdateCombo(3, f.Patient("Cold"));
    EXPECT_EQ(f.combos.size(), 1u) << "not a room of the department";

    // A null patient marks room 2's patient as lost. Its icon greys to (210, 210, 210, 166) but
    // still counts as Cold, so the combo stands and does not fire again.
    f.pair->UpdateCombo(2, nullptr);
    EXPECT_TRUE(f.pair->IsComboActive()) << "a lost patient keeps the kind it showed";
    EXPECT_EQ(f.combos.size(), 1u);
    EXPECT_EQ(f.Icon(f.pair, 1)->GetTint(), Vela::Color(210, 210, 210, 166));
    EXPECT_EQ(f.Icon(f.pair, 0)->GetTint(), Vela::Color(255, 255, 255, 255));

    // Reset ends the combo and takes the icons out of the slots.
    f.pair->Reset();
    EXPECT_FALSE(f.pair->IsComboActive());
    EXPECT_EQ(f.pair->GetSlots()[0]->mClip->GetChildCount(), 0u);
}

TEST(Department, ARoomInTwoDepartments)
{
    DepartmentFixture f;
    // Room 2 lies in both departments. The solo one has a single slot, so one patient completes
    // it.
    f.solo->UpdateCombo(2, f.Patient("Flu"));
    EXPECT_TRUE(f.solo->IsComboActive()) << "one slot: a combo at once";
    // The same patient in the pair's room 2 fills slot 1 with Flu, but slot 0 is empty, so the
    // only combo is still the solo one.
    f.pair->UpdateCombo(2, f.patients.back());
    EXPECT_EQ(f.combos.size(), 1u);
    EXPECT_EQ(f.pair->GetSlots()[1]->mPatientId, "Flu");

    // Both particle clips fire in order, named by their full scene paths.
    f.solo->PlayComboParticles();
    EXPECT_EQ(f.game->screen->fired,
              (std::vector<std::string>{"_root.DepartmentSolo.Particle.Combo", "_root.DepartmentSolo.Particle.Combo2"}));
}

} // namespace
