// Items: their looks copied from the scene library, looks given by the caller,
// and the two flag bits.
#include "Scene/Clip.h"
#include "Support/WorldTestSupport.h"
#include "World/TItem.h"

#include <gtest/gtest.h>

namespace {

// The library entry for Syringe holds an Item look with a Needle child, and a Request clip.
const char* const kLibrary = R"(<clip name="Items"><clip name="Syringe">
    <clip name="Item"><clip name="Needle"/></clip><clip name="Request"/></clip></clip>)";

TEST(Item, LooksComeFromTheLibraryAsCopies)
{
    const auto game = TestSupport::WorldGame::Make(TestSupport::WorldScene("", "", kLibrary));
    const auto scene = game->screen->GetScene();
    const auto libraryItem = scene->GetClip("_library.Items.Syringe.Item");
    ASSERT_TRUE(libraryItem);

    auto item = std::make_shared<TItem>();
    // The arguments are the item itself, the game, something left null, the library name, the type
    // (1), the flags (2) and the value (100), then the two looks. Null looks are copied from
    // _library.Items.<name>.
    EXPECT_TRUE(item->Init(item, game, nullptr, "Syringe", 1, 2, 100, nullptr, nullptr));
    ASSERT_TRUE(item->GetItemClip());
    ASSERT_TRUE(item->GetRequestClip());
    EXPECT_NE(item->GetItemClip(), libraryItem);
    EXPECT_TRUE(item->GetItemClip()->FindChild("Needle"));
    item->GetItemClip()->SetName("Changed");
    // Renaming and clearing the copy leave the library clip and its Needle child unchanged, so the
    // copy carries its own children.
    item->GetItemClip()->Clear();
    EXPECT_EQ(libraryItem->GetName(), "Item");
    EXPECT_TRUE(libraryItem->FindChild("Needle")) << "the library clip is untouched";
    EXPECT_EQ(item->GetType(), 1);
    EXPECT_EQ(item->GetValue(), 100);

    const auto own = Vela::Clip::Create("Own");
    auto given = std::make_shared<TItem>();
    // Only the item look is given, so the request look is still copied from the library.
    given->Init(given, game, nullptr, "Syringe", 1, 0, 0, own, nullptr);
    EXPECT_EQ(given->GetItemClip(), own) << "a given look is used as it is";
    ASSERT_TRUE(given->GetRequestClip());
    EXPECT_NE(given->GetRequestClip(), scene->GetClip("_library.Items.Syringe.Request"));

    auto unknown = std::make_shared<TItem>();
    // An unknown library name still initialises, only without looks.
    EXPECT_TRUE(unknown->Init(unknown, game, nullptr, "Broom", 3, 0, 0, nullptr, nullptr));
    EXPECT_FALSE(unknown->GetItemClip());
    EXPECT_FALSE(unknown->GetRequestClip());

    auto orphan = std::make_shared<TItem>();
    // Init still succeeds without a game; it just has no library to copy from.
    EXPECT_TRUE(orphan->Init(orphan, nullptr, nullptr, "Syringe", 1, 0, 0, nullptr, nullptr));
    EXPECT_FALSE(orphan->GetItemClip()) << "no game, no library";
}

TEST(Item, FlagBits)
{
    struct Case {
        int flags;
        bool first;
        bool second;
    };
    // The flags argument is read as two bits: 1 sets the first flag, 2 sets the second, and 3 sets
    // both.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE(c.flags);
        auto item = std::make_shared<TItem>();
        item->Init(item, nullptr, nullptr, "Any", 0, c.flags, 0, nullptr, nullptr);
        EXPECT_EQ(item->IsFirstFlagSet(), c.first);
        EXPECT_EQ(item->IsSecondFlagSet(), c.second);
    }
}

} // namespace
