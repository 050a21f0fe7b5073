// A started application with one player profile on which the clinic and its
// buy dialog open through a menu manager of the test's: the clinic reads the
// level file and the dialog its layout from a mounted scratch folder that the
// test fills. Each application frame attaches what was opened since the last.
#pragma once

#include "Game/TClinicGame.h"
#include "Game/TMenuBuyItemDialog.h"
#include "Engine/Config/TUpgradeConfig.h"
#include "Engine/Config/TConfig.h"
#include "Widgets/TButton.h"
#include "tests/Support/WardPanelsSupport.h"

#include <string>

namespace TestSupport {

// One clinic item: an upgrade record (a check-box button) with one level
// whose clip is the item "Lounge.<name>" with `grades` grade clips.
struct ClinicItemSpec {
    std::string name;
    int price = 10;
    int grades = 3;
    std::string extra; // more attributes of the record's element
    int levels = 1;    // levels of the record, each 10 hearts dearer than the one before
    int x = -1;        // the button's centre; -1: in a row along the bottom
    int y = 700;
    bool checkBox = true; // false: a plain button (no check image)
};

inline std::string ClinicItemClips(const std::vector<ClinicItemSpec>& items)
{
    std::string clips = "<clip name=\"Lounge\">";
    for (const auto& item : items) {
        clips += "<clip name=\"" + item.name + "\" visible=\"false\">";
        for (int grade = 1; grade <= item.grades; ++grade)
            clips += "<Image name=\"" + item.name + "_" + std::to_string(grade) +
                     "\" Path=\"Picture\" visible=\"false\"/>";
        clips += "</clip>";
    }
    return clips + "</clip>";
}

inline std::string ClinicItemRecords(const std::vector<ClinicItemSpec>& items)
{
    std::string records;
    int x = 100;
    for (const auto& item : items) {
        std::string levels;
        for (int level = 0; level < item.levels; ++level)
            levels += (level ? "," : "") + std::to_string(item.price + 10 * level) + ",(clip=Lounge." + item.name + ")";
        records += "<struct name=\"Item" + item.name + "Cfg\" GlobalUpgrades=\"" + levels + "\" x=\"" +
                   std::to_string(item.x >= 0 ? item.x : x) + "\" y=\"" + std::to_string(item.y) +
                   "\" normal=\"Picture\" disabled=\"Disabled\"" + (item.checkBox ? " check=\"Check\"" : "") +
                   " title=\"T_" + item.name + "\" hint=\"H_" +
                   item.name + "\" " + item.extra + "/>";
        x += 100;
    }
    return records;
}

// A tutorial of two steps, each ended by the shared Next button.
inline const char kClinicTutorialClips[] =
    "<clip name=\"Tutorial\"><clip name=\"Step01\"><clip name=\"Next\"/></clip>"
    "<clip name=\"Step02\"><clip name=\"Next\"/></clip></clip>";
inline const char kClinicTutorialButtons[] =
    "<struct name=\"TutorialNextButton\" text=\"#Next\" x=\"500\" y=\"300\"/>"
    "<struct name=\"TutorialSkipButton\" text=\"#Skip\" x=\"500\" y=\"350\"/>";

inline std::string ClinicScene(const std::vector<ClinicItemSpec>& items, const std::string& moreRoot = "",
                               const std::string& moreVariables = "")
{
    return "<scene><root><text name=\"HeartCount\" sText=\"\"/>"
           "<clip name=\"UpgradeEnabled\" visible=\"false\"><Image name=\"Back\" Path=\"Tooltip\"/>"
           "<text name=\"Title\" sText=\"\"/><text name=\"Hint\" sText=\"\"/></clip>"
           "<clip name=\"UpgradeDisabled\"/>" +
           ClinicItemClips(items) + moreRoot +
           "</root><variables><struct name=\"BackButton\" text=\"#Back\" x=\"20\" y=\"20\"/>"
           "<struct name=\"ResetButton\" text=\"#Reset\" x=\"60\" y=\"20\"/>" +
           ClinicItemRecords(items) + moreVariables + "</variables></scene>";
}

// The buy dialog: grade buttons, prices, owned marks, hearts, and one picture
// clip per item with two children per grade.
inline std::string BuyDialogLayout(const std::vector<ClinicItemSpec>& items)
{
    std::string pictures = "<clip name=\"Lounge\">";
    for (const auto& item : items) {
        pictures += "<clip name=\"" + item.name + "\" visible=\"false\">";
        for (int child = 0; child < item.grades * 2; ++child)
            pictures += "<clip name=\"Part" + std::to_string(child) + "\"/>";
        pictures += "</clip>";
    }
    pictures += "</clip>";
    return "<scene><root><clip name=\"Panel\"><clip name=\"UpgradeButtons\">"
           "<text name=\"Cost1\" sText=\"\"/><text name=\"Cost2\" sText=\"\"/><text name=\"Cost3\" sText=\"\"/>"
           "</clip></clip><clip name=\"Sold1\" visible=\"false\"/><clip name=\"Sold2\" visible=\"false\"/>"
           "<text name=\"HeartCount\" sText=\"\"/>" +
           pictures +
           "</root><variables>"
           "<struct name=\"Upgrade1Button\" text=\"#1\" dialog=\"ID_BACK\"/>"
           "<struct name=\"Upgrade2Button\" text=\"#2\" dialog=\"ID_BACK\"/>"
           "<struct name=\"Upgrade3Button\" text=\"#3\" dialog=\"ID_BACK\"/>"
           "<struct name=\"CancelButton\" text=\"#Cancel\" dialog=\"ID_BACK\"/>"
           "</variables></scene>";
}

class ClinicFixture : public WardPanelsFixture {
protected:
    void SetUp() override
    {
        WardPanelsFixture::SetUp();
        services->AddImage("Picture", 40, 30);
        services->AddImage("Check", 40, 30);
        services->AddImage("Disabled", 40, 30);
        services->AddImage("Tooltip", 200, 100);
        TMenuRegistry registry;
        RegisterMenu(registry, kMenuIdMain, "ID_MAIN", "", 0, &RecordingMenu::Create);
        RegisterMenu(registry, kMenuIdSelectLevel, "ID_SELECT_LEVEL", "", 0, &RecordingMenu::Create);
        RegisterMenu(registry, kInfirmaryGameScreenId, "ID_INFIRMARY_GAME", "", kMenuFlagPersistent,
                     &RecordingMenu::Create);
        RegisterMenu(registry, kClinicGameScreenId, "ID_CLINIC_GAME", "", kMenuFlagPersistent, &TClinicGame::Create);
        RegisterMenu(registry, kBuyItemDialogId, "ID_BUY_ITEM_DIALOG", "properties/menu/MenuBuyItemDialog.xml", 0,
                     &TMenuBuyItemDialog::Create);
        manager = TMenuManager::Create(std::weak_ptr<TMenuHost>(application), kMenuIdSelectLevel,
                                       std::make_shared<const TMenuRegistry>(std::move(registry)));
        manager->SetEventSink([](const std::string&, const std::string&) {});
        Frame();
    }

    void TearDown() override
    {
        clinic.reset();
        WardPanelsFixture::TearDown();
    }

    // Writes the files and enters the clinic over the level map.
    void OpenClinic(const std::vector<ClinicItemSpec>& items, const std::string& moreRoot = "",
                    const std::string& moreVariables = "")
    {
        WriteLayout("properties/level/Clinic.xml", ClinicScene(items, moreRoot, moreVariables));
        WriteLayout("properties/menu/MenuBuyItemDialog.xml", BuyDialogLayout(items));
        manager->ChangeMenu(kClinicGameScreenId);
        Frame();
        clinic = std::dynamic_pointer_cast<TClinicGame>(manager->GetTopMenu());
        ASSERT_NE(clinic, nullptr);
    }

    std::shared_ptr<TUpgradeConfig> Record(const std::string& name) const
    {
        const auto& upgrades = clinic->GetConfig()->GetUpgradeMap();
        const auto found = upgrades.find(name);
        return found == upgrades.end() ? nullptr : found->second;
    }
    std::shared_ptr<Vela::TButton> UpgradeButton(const std::string& name) const
    {
        for (const auto& button : clinic->GetUpgradeButtons())
            if (button->GetName() == name)
                return button;
        return nullptr;
    }
    Vela::Clip::ClipPtr ClinicClip(const std::string& path) const
    {
        return clinic->GetScene()->GetRoot()->FindChild(path);
    }
    bool GradeShown(const std::string& item, int grade) const
    {
        const auto clip = ClinicClip("Lounge." + item + "." + item + "_" + std::to_string(grade));
        return clip && clip->IsVisible();
    }
    // Selects the item's upgrade button as the controller reports a check box press, and attaches the dialog.
    std::shared_ptr<TMenuBuyItemDialog> Select(const std::string& name)
    {
        const auto button = UpgradeButton(name);
        if (!button)
            return nullptr;
        button->ToggleChecked();
        clinic->OnButtonSelect(button);
        Frame();
        return std::dynamic_pointer_cast<TMenuBuyItemDialog>(manager->GetTopMenu());
    }
    void Click(const std::shared_ptr<TMenuBase>& menu, const std::string& name)
    {
        const auto button = menu->FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        menu->OnButtonClick(button);
        menu->GetButtonController()->OnDialog(button);
        Frame();
    }

    std::shared_ptr<TClinicGame> clinic;
};

} // namespace TestSupport
