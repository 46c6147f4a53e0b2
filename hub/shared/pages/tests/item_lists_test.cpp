// Plug-in item lists: walked inside their resource, rendered below the anchor with their ids and
// the parent's font, their edit fields bound to the station's items.
#include "pages/item_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pages/record_fields.h"
#include "plugin_builder/plugin_builder.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "tests/base_fixture.h"

namespace orlen::testing {
namespace {

namespace b = orlen::builder;

constexpr int kListId = 77;
// The merchant context's first item.
constexpr int kMerchantItem = 0x0101;

b::Bytes& Item(b::Bytes& list, int top, int left, int bottom, int right, int kind,
               const std::string& text) {
    list.I32(0).I16(top).I16(left).I16(bottom).I16(right).U8(kind).U8(int(text.size())).Raw(text);
    if (text.size() % 2 != 0) list.U8(0);
    return list;
}

std::string Binding(int item, int position, int maxLength) {
    return b::Bytes().I16(item).I16(0).I16(position).U8(1).U8(maxLength).U8(9).U8(0).str();
}

class ItemListsTest : public EngineTest {
  protected:
    void Load(const std::string& list, const std::string& bindings) {
        b::PluginFile file;
        file.Add("DITL", kListId, "Items", list).Add("Dedt", kListId, "Edits", bindings);
        PluginResources().LoadBytes(file.bytes());
    }
    void TearDown() override {
        FreePluginResources();
        EngineTest::TearDown();
    }
    ui::DialogFont font{
        .height = 13, .weight = 400, .variablePitch = true, .swiss = true, .face = {}};
};

TEST_F(ItemListsTest, ItemsFollowTheirTextsRoundedToEvenAndACountOfZeroIsOneItem) {
    b::Bytes one;
    one.I16(0);
    Item(one, 1, 2, 3, 4, 8, "Only");
    EXPECT_EQ(ParseItemList(reinterpret_cast<const Byte*>(one.str().data()), one.size()).size(),
              1u);

    for (const std::string& text : {std::string("Fives"), std::string("Four")}) {
        b::Bytes list;
        list.I16(1);
        Item(list, 10, 20, 30, 40, 0x88, text);  // bit 7 is ignored
        const std::size_t second = list.size() - 2;
        Item(list, 50, 60, 70, 80, 16, "");
        EXPECT_EQ(second, text.size() == 5 ? 20u : 18u);
        const auto items =
            ParseItemList(reinterpret_cast<const Byte*>(list.str().data()), list.size());
        ASSERT_EQ(items.size(), 2u) << text;
        EXPECT_EQ(items[0].kind, 8);
        EXPECT_EQ(items[0].text, text);
        EXPECT_EQ(items[1].top, 50);
        EXPECT_EQ(items[1].kind, 16);
    }
}

TEST_F(ItemListsTest, WalksStopAtTheResourcesEnd) {
    b::Bytes list;
    list.I16(40);  // says 41 items
    Item(list, 1, 2, 3, 4, 8, "Merchant ID:");
    // A label whose length byte says 48 where 3 bytes are left.
    b::Bytes cut;
    cut.I32(0).I16(1).I16(2).I16(3).I16(4).U8(8).U8(48).Raw("Cut");
    std::string bytes = list.str() + cut.str();
    auto items = ParseItemList(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, "Cut");
    // A head cut short is no item.
    bytes.resize(list.size() + 9);
    items = ParseItemList(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
    EXPECT_EQ(items.size(), 1u);
    // Only whole bindings count.
    const std::string bindings = Binding(5, 1, 8) + Binding(6, 2, 8).substr(0, 9);
    const auto* data = reinterpret_cast<const Byte*>(bindings.data());
    EXPECT_TRUE(FindEditBinding(data, bindings.size(), 1));
    EXPECT_FALSE(FindEditBinding(data, bindings.size(), 2));
}

TEST_F(ItemListsTest, RenderingPlacesAlignsNumbersAndBindsTheControls) {
    b::Bytes list;
    list.I16(3);
    Item(list, 0, 10, 100, 300, 0, "Network");
    Item(list, 10, 20, 30, 120, 8, "Merchant ID:");
    Item(list, 10, 130, 30, 250, 16, "ignored");
    Item(list, 40, 20, 60, 120, 8, "Merchant ID");
    Load(list.str(), Binding(kMerchantItem, 3, 8));

    Byte merchant[344] = {};
    CWorkStation station;
    station.context[1] = merchant;
    CItemListRenderer renderer;
    renderer.Render(kListId, 24, font, &station);
    renderer.Render(kListId, 24, font, &station);  // a second rendering replaces the first
    const auto& items = renderer.Controls().items;
    ASSERT_EQ(items.size(), 4u);
    ASSERT_EQ(renderer.Edits().size(), 1u);
    EXPECT_TRUE(renderer.Controls().pixels);

    EXPECT_EQ(items[0].classAtom, ui::kClassButton);
    EXPECT_EQ(items[0].style & 0xF, ui::kBsGroupBox);
    EXPECT_EQ(items[0].id, 1900);
    EXPECT_EQ(items[0].y, 30);  // anchor 24 + 6
    EXPECT_EQ(items[0].cy, 100);
    EXPECT_EQ(items[1].style & ui::kSsRight, ui::kSsRight);
    EXPECT_EQ(items[1].id, 1901);
    EXPECT_EQ(items[2].classAtom, ui::kClassEdit);
    EXPECT_EQ(items[2].id, 0);
    EXPECT_EQ(items[2].cy, 20);
    EXPECT_EQ(items[2].cx, 120);
    EXPECT_EQ(items[2].limitText, 8);
    EXPECT_EQ(items[3].style & ui::kSsRight, 0u);
    EXPECT_EQ(items[3].id, 1903);
    for (const auto& item : items) EXPECT_EQ(item.font, font);

    // Typing is held to the maximum by the window's control; a longer text set is cut on store.
    CDynEdit& edit = *renderer.Edits()[0];
    EXPECT_EQ(edit.item, kMerchantItem);
    EXPECT_EQ(edit.maxLength, 8);
    edit.Control().SetWindowText("123456789");
    renderer.StoreAll();
    edit.Control().SetWindowText("");
    edit.Load();
    EXPECT_EQ(edit.Control().GetWindowText(), "12345678");

    renderer.Clear();
    EXPECT_TRUE(renderer.Controls().items.empty());
    FreePluginResources();
    renderer.Render(kListId, 24, font, &station);
    EXPECT_TRUE(renderer.Controls().items.empty());
}

TEST_F(ItemListsTest, AnEditWithoutBindingShowsNothingAndStoresNothing) {
    b::Bytes list;
    list.I16(0);
    Item(list, 0, 0, 20, 100, 16, "");
    Load(list.str(), Binding(kMerchantItem, 2, 8));
    Byte merchant[344] = {};
    CWorkStation station;
    station.context[1] = merchant;
    CItemListRenderer renderer;
    renderer.Render(kListId, 0, font, &station);
    ASSERT_EQ(renderer.Edits().size(), 1u);
    CDynEdit& edit = *renderer.Edits()[0];
    EXPECT_EQ(edit.item, 0);
    EXPECT_EQ(edit.Control().GetWindowText(), "");
    edit.Control().SetWindowText("x");
    renderer.StoreAll();
    for (Byte byte : merchant) EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace orlen::testing
