// Tab mnemonics chosen at run time, the accelerator table that turns them into tab commands,
// and the display form of labels.
#include <gtest/gtest.h>

#include "form/mnemonics.h"
#include "ui/window_model.h"

namespace station::testing {
namespace {

TEST(Mnemonics, DistinctLettersAvoidMenuMnemonicsAndPunctuation) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> menu;
        std::string letters;
        std::vector<std::string> marked;
    } cases[] = {
        {{"SALE", "SETTLE", "VOID"}, {"&Sale"}, "ATV", {"S&ALE", "SE&TTLE", "&VOID"}},
        {{"AB", "BA"}, {}, "AB", {"&AB", "&BA"}},
        {{"12-3", "Refund"}, {"&File", "&Edit"}, " R", {"12-3", "&REFUND"}},
        {{"FEE", "EF"}, {"&File", "&Edit"}, "  ", {"FEE", "EF"}},
        {{"A&B"}, {}, "A", {"&A B"}},
    };
    for (Case& c : cases) {
        std::string letters;
        ChooseMnemonics(c.menu, c.names, letters);
        EXPECT_EQ(c.letters, letters) << c.marked[0];
        EXPECT_EQ(c.marked, c.names);
    }
    EXPECT_EQ('&', GetMnemonicChar("&&X"));
    EXPECT_EQ(' ', GetMnemonicChar("X&"));
    EXPECT_EQ('F', GetMnemonicChar("&File"));
}

TEST(Mnemonics, TabTextsOfTheShownTransactions) {
    std::string letters;
    std::map<std::string, std::string> tabs;
    AssignButtonMnemonics({{"SALE", true}, {"HIDDEN", false}, {"SETTLE", true}, {"VOID", true}},
                          {"&Sale"}, letters, tabs);
    EXPECT_EQ("ATV", letters);
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"SALE", "S&ale"}, {"SETTLE", "Se&ttle"}, {"VOID", "&Void"}}),
              tabs);
}

TEST(Mnemonics, LabelDisplayForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"CUSTOMER NAME", "Customer Name"},
        {"CUSTOMER ID", "Customer ID"},
        {"CUSTOMER IDENT", "Customer Ident"},
        {"VAT AMOUNT", "VAT Amount"},
        {"ZIP", "ZIP"},
        {"  SHIP-TO/BILL  ", "Ship-To/Bill"},
        {"AB~1234TIP AMOUNT", "Tip Amount"},
        {"", ""},
        {"PRIVATE VAT RATE", "Private VAT Rate"},
    };
    for (auto [in, out] : cases) {
        std::string text = in;
        FormatLabelText(text);
        EXPECT_EQ(out, text) << in;
    }
}

struct Recorder : ui::ModelWindow {
    Recorder() : ui::ModelWindow("Edit") {}
    ui::LResult Send(unsigned message, ui::WParam wparam, ui::LParam) override {
        if (message == ui::kWmCommand) commands.push_back(static_cast<int>(wparam));
        return 0;
    }
    std::vector<int> commands;
};

TEST(AcceleratorTable, AltLettersSendTheirCommandAndHandlersRunByCommand) {
    CRuntimeAccelTable table;
    Recorder window;
    EXPECT_FALSE(table.Translate(&window, {kWmSysKeyDown, 'A', 0}));
    table.Create(nullptr, nullptr, 0);
    const AccelEntry none[1] = {};
    const AccelHandler noHandlers[1] = {};
    table.Create(none, noHandlers, 0);
    EXPECT_FALSE(table.Translate(&window, {kWmSysKeyDown, 'A', 0}));

    std::vector<int> ran;
    const AccelEntry entries[] = {{kAccelVirtKey, 0x70, 57670},
                                  {kAccelVirtKey | kAccelAlt, 'A', 30000},
                                  {kAccelVirtKey | kAccelAlt, 'T', 30001}};
    const AccelHandler handlers[] = {nullptr, [&](int id) { return ran.push_back(id), 1; },
                                     [&](int id) { return ran.push_back(id), 0; }};
    table.Create(entries, handlers, 3);
    EXPECT_TRUE(table.Translate(&window, {kWmSysKeyDown, 'T', 0}));
    EXPECT_FALSE(table.Translate(&window, {ui::kWmKeyDown, 'T', 0}));
    EXPECT_TRUE(table.Translate(&window, {ui::kWmKeyDown, 0x70, 0}));
    EXPECT_EQ((std::vector<int>{30001, 57670}), window.commands);
    EXPECT_TRUE(table.Dispatch(30000));
    EXPECT_FALSE(table.Dispatch(30001));
    EXPECT_FALSE(table.Dispatch(57670));
    EXPECT_FALSE(table.Dispatch(12345));
    EXPECT_EQ((std::vector<int>{30000, 30001}), ran);
    table.Destroy();
    EXPECT_FALSE(table.Translate(&window, {kWmSysKeyDown, 'T', 0}));
}

}  // namespace
}  // namespace station::testing
