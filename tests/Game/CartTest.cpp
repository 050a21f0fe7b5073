// The nurse's cart: slots read from the cart clip and filled in number order,
// item queries and removals, and the facings that show the cart and the item
// pictures under each slot's anchor.
#include "Game/TInfirmaryCart.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"
#include "Support/WardStaffSupport.h"
#include "World/TItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Item type numbers passed to AddItem. kBucketItem is a type the tests never add, used to query an
// absent item.
constexpr int kCartMedicine = 0;
constexpr int kCartLaundry = 3;
constexpr int kBucketItem = 12;

// The items library holds a picture clip for Medicine and one for Laundry, each with an Item
// child.
const char* const kCartItemsLibrary = "<clip name=\"Items\"><clip name=\"Medicine\"><clip name=\"Item\"/></clip>"
                                      "<clip name=\"Laundry\"><clip name=\"Item\"/></clip></clip>";

// Each slot clip holds one anchor for the Right facing and one for the UpLeft facing.
std::string SlotXml(const std::string& name)
{
    return "<clip name=\"" + name + "\"><clip name=\"Right\"/><clip name=\"UpLeft\"/></clip>";
}

// A cart with the facing clips of Right and UpLeft and the given slot clips.
std::string CartXml(const std::vector<std::string>& slots)
{
    // Slots also holds RightMiddle, which is no slot and is shown only with the Right facing.
    std::string xml = "<clip name=\"Cart0\"><clip name=\"Right\"/><clip name=\"RightOverlay\"/>"
                      "<clip name=\"UpLeft\"/><clip name=\"Slots\"><clip name=\"RightMiddle\"/>";
    for (const std::string& slot : slots)
        xml += SlotXml(slot);
    return xml + "</clip></clip>";
}

struct CartFixture {
    explicit CartFixture(const std::vector<std::string>& slots)
        : game(TestSupport::FakeWard::Make(CartXml(slots), "", kCartItemsLibrary))
    {
        // The cart is built over _root.Cart0 in a fake ward whose items library is
        // kCartItemsLibrary.
        clip = game->Scene()->GetClip("_root.Cart0");
        cart = TInfirmaryCart::Create(game, clip);
    }
    // Slot numbers in the order the cart keeps its slots.
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const auto& slot : cart->GetSlots())
            numbers.push_back(slot->mNumber);
        return numbers;
    }
    // The numbers of the slots holding an item.
    std::vector<int> Filled() const
    {
        std::vector<int> numbers;
        for (const auto& slot : cart->GetSlots())
            if (slot->mItem)
                numbers.push_back(slot->mNumber);
        return numbers;
    }
    // Adds up the children of the named anchor in every slot, skipping slots without that anchor.
    // A slot's item picture is one such child.
    std::size_t PicturesUnder(const std::string& anchor) const
    {
        std::size_t count = 0;
        for (const auto& slot : cart->GetSlots())
            if (const auto found = slot->mAnchors.find(anchor); found != slot->mAnchors.end())
                count += found->second->GetChildCount();
        return count;
    }
    // The child at path must exist, because its pointer is used unchecked.
    bool Shown(const std::string& path) const { return clip->FindChild(path)->IsVisible(); }

    std::shared_ptr<TestSupport::FakeWard> game;
    std::shared_ptr<Vela::Clip> clip;
    std::shared_ptr<TInfirmaryCart> cart;
};

TEST(Cart, SlotsComeFromTheSlotClips)
{
    struct SlotCase {
        const char* name;
        std::vector<std::string> clips;
        std::vector<int> numbers;
    };
    // Slot names are "Slot" plus two digits: Slot02, Slot10 and Slot01 sort to 1, 2 and 10. Names
    // not starting with "Slot", such as Tray, are skipped. A "Slot" name with a bad number, such
    // as Slots02 or the one-digit Slot1, empties the whole cart.
    const SlotCase cases[] = {
        {"SortedByNumber", {"Slot02", "Slot10", "Slot01"}, {1, 2, 10}},
        {"OtherChildrenSkipped", {"Slot03", "Tray"}, {3}},
        {"ABadNumberEmptiesTheCart", {"Slot01", "Slots02"}, {}},
        {"TooShortAName", {"Slot1", "Slot02"}, {}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        CartFixture f(c.clips);
        EXPECT_EQ(f.Numbers(), c.numbers);
        // No slot is filled yet, so a free slot exists exactly when any slot does.
        EXPECT_EQ(f.cart->HasFreeSlot(), !c.numbers.empty());
    }
}

TEST(Cart, FillsSlotsInNumberOrderUntilFull)
{
    // Items go to the lowest-numbered free slot: 1, then 2, then 10. After that the cart is full.
    CartFixture f({"Slot02", "Slot10", "Slot01"});
    EXPECT_TRUE(f.cart->AddItem(kCartMedicine));
    EXPECT_EQ(f.Filled(), (std::vector<int>{1}));
    EXPECT_TRUE(f.cart->AddItem(kCartLaundry));
    EXPECT_TRUE(f.cart->AddItem(kCartMedicine));
    EXPECT_EQ(f.Filled(), (std::vector<int>{1, 2, 10}));
    EXPECT_FALSE(f.cart->HasFreeSlot());
    EXPECT_FALSE(f.cart->AddItem(kCartMedicine)) << "a full cart takes nothing";
}

TEST(Cart, AnUnknownTypeIsNotReportedAsAdded)
{
    CartFixture f({"Slot01"});
    // 19 and -1 name no item type, so AddItem reports false and the slot stays free.
    EXPECT_FALSE(f.cart->AddItem(19));
    EXPECT_FALSE(f.cart->AddItem(-1));
    EXPECT_TRUE(f.cart->HasFreeSlot());
    EXPECT_TRUE(f.Filled().empty());
}

TEST(Cart, QueriesAndRemovals)
{
    CartFixture f({"Slot01", "Slot02", "Slot03"});
    // This fills slot 1 with Medicine, slot 2 with Laundry and slot 3 with Medicine.
    for (int type : {kCartMedicine, kCartLaundry, kCartMedicine})
        ASSERT_TRUE(f.cart->AddItem(type));
    EXPECT_EQ(f.cart->CountItems(kCartMedicine), 2);
    EXPECT_EQ(f.cart->CountItems(kBucketItem), 0);
    EXPECT_TRUE(f.cart->HasCarriedItem());
    ASSERT_TRUE(f.cart->FindItem(kCartLaundry));
    EXPECT_EQ(f.cart->FindItem(kCartLaundry)->GetName(), "Laundry");
    EXPECT_EQ(f.cart->FindItem(kCartMedicine), f.cart->GetSlots()[0]->mItem) << "the first slot's item is found";

    // Only the first Medicine, in slot 1, goes. Removing a type that is not held changes nothing.
    f.cart->RemoveOneItem(kCartMedicine);
    EXPECT_EQ(f.Filled(), (std::vector<int>{2, 3}));
    f.cart->RemoveOneItem(kBucketItem);
    EXPECT_EQ(f.Filled(), (std::vector<int>{2, 3}));

    // The Medicine in slot 3 is dropped, while the Laundry in slot 2 stays.
    f.cart->RemoveCarriedItems();
    EXPECT_EQ(f.Filled(), (std::vector<int>{2})) << "laundry is not thrown away";
    EXPECT_FALSE(f.cart->HasCarriedItem());
    // Removes every Laundry, which empties the cart.
    f.cart->RemoveAllItems(kCartLaundry);
    EXPECT_TRUE(f.Filled().empty());
}

TEST(Cart, FacingsShowTheCartAndTheItems)
{
    CartFixture f({"Slot01", "Slot02"});
    // A new cart starts hidden. The Right facing shows Right, RightOverlay and Slots.RightMiddle,
    // and hides UpLeft.
    EXPECT_EQ(f.cart->GetFacing(), TInfirmaryCart::kHidden);
    f.cart->SetFacing(TInfirmaryCart::kRight);
    EXPECT_TRUE(f.Shown("Right"));
    EXPECT_TRUE(f.Shown("RightOverlay"));
    EXPECT_TRUE(f.Shown("Slots.RightMiddle"));
    EXPECT_FALSE(f.Shown("UpLeft"));

    ASSERT_TRUE(f.cart->AddItem(kCartMedicine));
    EXPECT_EQ(f.PicturesUnder("Right"), 1u) << "an added item shows at once";

    // Turning the cart moves each picture from the Right anchors to the UpLeft ones.
    f.cart->SetFacing(TInfirmaryCart::kUpLeft);
    EXPECT_EQ(f.PicturesUnder("Right"), 0u);
    EXPECT_EQ(f.PicturesUnder("UpLeft"), 1u);
    EXPECT_TRUE(f.Shown("UpLeft"));
    EXPECT_FALSE(f.Shown("Right"));
    EXPECT_FALSE(f.Shown("Slots.RightMiddle"));

    // Hiding the cart removes all pictures, and an item added while hidden gets none.
    f.cart->SetFacing(TInfirmaryCart::kHidden);
    EXPECT_FALSE(f.Shown("UpLeft"));
    EXPECT_EQ(f.PicturesUnder("UpLeft"), 0u);
    ASSERT_TRUE(f.cart->AddItem(kCartLaundry));
    EXPECT_EQ(f.PicturesUnder("UpLeft") + f.PicturesUnder("Right"), 0u) << "a hidden cart shows no items";

    // Slots have no anchor clip for kDownLeft, so no picture is placed anywhere.
    f.cart->SetFacing(TInfirmaryCart::kDownLeft);
    EXPECT_EQ(f.PicturesUnder("UpLeft") + f.PicturesUnder("Right"), 0u) << "no anchor for that facing";
}

TEST(Cart, ACartWithoutSlotsHoldsNothing)
{
    // A clip with no Slots child, and then a null clip: neither cart takes an item, and SetFacing
    // is only called on them.
    const auto game = TestSupport::FakeWard::Make("<clip name=\"Bare\"/>");
    const auto cart = TInfirmaryCart::Create(game, game->Scene()->GetClip("_root.Bare"));
    EXPECT_FALSE(cart->AddItem(kCartMedicine));
    EXPECT_FALSE(cart->HasItem(kCartMedicine));
    cart->SetFacing(TInfirmaryCart::kLeft);
    const auto orphan = TInfirmaryCart::Create(game, nullptr);
    EXPECT_FALSE(orphan->AddItem(kCartMedicine));
    orphan->SetFacing(TInfirmaryCart::kLeft);
}

} // namespace
