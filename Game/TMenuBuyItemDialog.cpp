/*
 * Runs the clinic's buy dialog. OnInit reads the clinic's selected item and its owned grade, then
 * shows the item's picture, the player's hearts, and a price, button and owned mark for each of
 * three grades. OnButtonClick hands Cancel back to the clinic, or buys the clicked grade while
 * naming the other two grades' clips. Every handler does nothing when the running game is not the
 * clinic. Escape acts as Cancel and then asks the menus to go back.
 */
#include "Game/TMenuBuyItemDialog.h"

#include "Engine/Profiles/TGameProfile.h"
#include "Engine/Profiles/TProfileManager.h"
#include "Engine/TApplication.h"
#include "Engine/TUpgrade.h"
#include "Game/TClinicGame.h"
#include "Scene/ClipHelpers.h"
#include "Scene/Scene.h"
#include "Widgets/TButton.h"

#include <array>

namespace {

// The names, under the dialog's scene, of one grade's button, price text and owned mark;
// kBuyGrades lists grades 1 to 3 in order, so the index is grade - 1.
struct TBuyGradeView {
    const char* mButton;
    const char* mPrice;
    const char* mOwnedMark; // empty: the grade has no mark
};

constexpr std::array<TBuyGradeView, 3> kBuyGrades = {{
    {"Upgrade1Button", "Panel.UpgradeButtons.Cost1", "Sold1"},
    {"Upgrade2Button", "Panel.UpgradeButtons.Cost2", "Sold2"},
    {"Upgrade3Button", "Panel.UpgradeButtons.Cost3", ""},
}};

// Skips a null root and an empty path, so the third grade's empty mark name is never looked up.
void ShowBuyClip(const Vela::Clip::ClipPtr& root, const char* path, bool visible)
{
    if (const auto clip = root && *path ? root->FindChild(path) : nullptr)
        clip->Show(visible);
}

void ShowBuyButton(const std::shared_ptr<Vela::TButton>& button, bool enabled, bool visible)
{
    if (!button)
        return;
    button->SetEnabled(enabled);
    button->SetVisible(visible);
}

} // namespace

std::shared_ptr<TMenuBase> TMenuBuyItemDialog::Create(const std::shared_ptr<TApplication>& application,
                                                      const std::string& layout)
{
    auto dialog = std::make_shared<TMenuBuyItemDialog>();
    // Init receives a factory that re-creates this dialog with the same layout; the layout is
    // captured by value so the factory outlives this call.
    dialog->Init(dialog, application, layout, [layout](const std::shared_ptr<TApplication>& app) {
        return TMenuBuyItemDialog::Create(app, layout);
    });
    return dialog;
}

std::shared_ptr<TClinicGame> TMenuBuyItemDialog::GetClinic() const
{
    const auto application = GetApplication();
    const auto game = application ? application->GetCurrentGame() : nullptr;
    return std::dynamic_pointer_cast<TClinicGame>(game);
}

void TMenuBuyItemDialog::OnInit()
{
    TMenuBase::OnInit();
    const auto clinic = GetClinic();
    if (!clinic)
        return;
    // Used as the highest grade owned: grade g counts as owned when owned >= g.
    const int owned = clinic->GetIntValue();
    mItemPath = clinic->GetSelectedItem();
    const auto root = mScene ? mScene->GetRoot() : nullptr;
    if (mItemPath.empty() || !root)
        return;
    const auto picture = root->FindChild(mItemPath);
    if (picture)
        picture->Show(true);
    // Two children per grade (the picture and its frame).
    const int children = picture ? static_cast<int>(picture->GetChildCount()) : 0;
    const auto application = GetApplication();
    const auto profiles = application ? application->GetGameProfileManager() : nullptr;
    const auto profile = profiles ? profiles->GetCurrentProfile() : nullptr;
    const int hearts = profile ? profile->GetSpecialPointCount() : 0;
    Vela::SetClipTextWithShadowsUtf8(root->FindChild("HeartCount"), std::to_string(hearts));
    // Example: a picture with 2 children offers grade 1 only, and one with 4 offers grades 1 and
    // 2; any other count, including 0 when no picture was found, offers all three.
    const int offered = children == 2 ? 1 : children == 4 ? 2 : 3;
    for (int grade = 1; grade <= 3; ++grade) {
        const TBuyGradeView& view = kBuyGrades[static_cast<std::size_t>(grade - 1)];
        const auto button = FindButton(std::string(view.mButton));
        // The cost key is the item path followed by "_" and the grade number, for instance "_2"
        // for grade 2.
        const int price = clinic->GetUpgradeCost(mItemPath + "_" + std::to_string(grade));
        // What buying takes, as the clinic pays it: a price below 0 shows as free (0).
        Vela::SetClipTextWithShadowsUtf8(root->FindChild(view.mPrice), std::to_string(TUpgrade::Payment(price)));
        // Grades beyond those offered hide their button, price and mark; the price text was still
        // written above.
        if (grade > offered) {
            ShowBuyButton(button, false, false);
            ShowBuyClip(root, view.mPrice, false);
            ShowBuyClip(root, view.mOwnedMark, false);
            continue;
        }
        // Grade 3 has no mark and keeps its button's visibility; it is enabled whenever the hearts
        // cover its raw price, whatever grade is owned.
        if (grade == 3) {
            if (button)
                button->SetEnabled(hearts >= price);
            continue;
        }
        // Grades 1 and 2: the button shows only while the grade is not owned and is enabled only
        // when it is also affordable, and the mark shows once the grade is owned. Example: with
        // owned 1, grade 1's button hides and "Sold1" shows, while grade 2's button shows and is
        // enabled if the hearts reach its price.
        ShowBuyButton(button, hearts >= price && owned < grade, owned < grade);
        ShowBuyClip(root, view.mOwnedMark, owned >= grade);
    }
}

void TMenuBuyItemDialog::OnButtonClick(const ButtonPtr& button)
{
    const auto clinic = GetClinic();
    if (!clinic || !button)
        return;
    // The item path is read from the clinic again here, not from mItemPath.
    const std::string itemPath = clinic->GetSelectedItem();
    const std::string& name = button->GetName();
    // Cancel goes to the clinic's control-button handler with the item path and plays no purchase
    // sound.
    if (name == "CancelButton") {
        clinic->OnControlButton(itemPath);
        return;
    }
    // Every button but Cancel sounds as a purchase; only a grade buys.
    if (const auto game = clinic->GetCurrentGame())
        if (const auto screen = game->GetOwnerScreen())
            screen->PlaySound("SOUND_H_BUY_UPGRADE");
    // grade stays 0 for any button other than the three grade buttons, so such a click plays the
    // sound but buys nothing; an empty item path also stops the purchase.
    int grade = 0;
    for (std::size_t index = 0; index < kBuyGrades.size(); ++index)
        if (name == kBuyGrades[index].mButton)
            grade = static_cast<int>(index) + 1;
    if (grade == 0 || itemPath.empty())
        return;
    // The clip paths of the two grades not clicked, such as grades 1 and 3 for a click on grade 2,
    // passed along with the bought grade's path.
    std::vector<std::string> others;
    for (int other = 1; other <= 3; ++other)
        if (other != grade)
            others.push_back(TClinicGame::GradeClipPath(itemPath, other));
    clinic->BuyUpgrade(TClinicGame::GradeClipPath(itemPath, grade), others);
}

void TMenuBuyItemDialog::OnKeyDown(int key)
{
    const auto menus = GetMenuManager();
    // Reacts only to Escape (key code 27), and only while the menu manager allows it.
    if (key != 27 || !menus || !menus->IsEscapeKeyEnabled())
        return;
    if (const auto cancel = FindButton(std::string("CancelButton")))
        OnButtonClick(cancel);
    // The back request is sent even when the layout has no Cancel button.
    menus->ShowDialog(TMenuManager::kIdBack);
}

void TMenuBuyItemDialog::CollectResourceGroups(NameList& groups, NameList& atlasGroups)
{
    // Each group is listed both as a resource group and as an atlas group.
    for (const char* group : {"Menu", "MenuSimpleButtons", "Clinic"}) {
        groups.push_back(group);
        atlasGroups.push_back(group);
    }
}
