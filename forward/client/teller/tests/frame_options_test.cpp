#include "main_frame.h"

#include "registry/registry.h"
#include "teller_fixture.h"

namespace teller_test {
namespace {

constexpr char kTypes[] = "SOFTWARE\\Tessaro\\Windows Client\\TransactionTypes";
constexpr char kOptions[] = "SOFTWARE\\Tessaro\\Windows Client\\Options";

std::string Stored(const char* key, const char* name) {
    return registry::read_string(registry::Hive::CurrentUser, key, name).value_or("(missing)");
}

TEST(TellerFrame, AFreshProfileImportsTheListedTypesAndStacksTheirButtons) {
    testing_support::ClientFolder folder;
    folder.WriteIni(
        "[TransactionTypes]\nReturn=1\nPassive Authorization=0\nreturn=1\nBogus=1\n"
        "[Options]\nOpen Transaction=1\nPredial Field=3\n");
    CTellerOptions options;
    CMainFrame frame(options);
    frame.ReadOptions();
    options.SetDefaultTransactionType("Return ");
    frame.ReadOptions();
    const std::map<std::string, std::string> expected{
        {"Passive Authorization", "TRUE"}, {"Offline Purchase", "FALSE"},
        {"Passive Reversal", "FALSE"},     {"Return", "TRUE"},
        {"Active Purchase", "FALSE"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(Stored(kTypes, name.c_str()), value) << name;

    const std::vector<BarButton> buttons = frame.PlaceButtons(40);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].type, TxType::PassiveAuthorization);
    EXPECT_EQ(buttons[0].id, 1001);
    EXPECT_EQ(buttons[0].y, 5);
    EXPECT_EQ(buttons[1].type, TxType::Return);
    EXPECT_EQ(buttons[1].y, 5 + 40 + 5);
    EXPECT_EQ(frame.DeletedMenuCommands(), (std::vector<int>{32778, 32779, 32773}));
    // "Return " with its trailing blank names no type.
    EXPECT_TRUE(frame.m_bOpenTransaction);
    EXPECT_FALSE(frame.StartType().has_value());
    EXPECT_EQ(frame.FirstEnabled(), TxType::PassiveAuthorization);

    EXPECT_EQ(Stored(kOptions, "Predial Field"), "3");
    EXPECT_EQ(options.GetPredialField(), 3);
    registry::delete_value(registry::Hive::CurrentUser, kOptions, "Predial Field");
    EXPECT_EQ(options.GetPredialField(), 0);

    const int withBar = frame.FrameWidth(400);
    frame.ToggleBar();
    EXPECT_EQ(withBar - frame.FrameWidth(400), 75);
    EXPECT_EQ(frame.Title(TxType::Return), "Tessaro Client - Return");
}

TEST(TellerFrame, NoOptionsAndNoFileLeaveEveryTypeDisabledAndTheImportRunsOnce) {
    testing_support::ClientFolder folder;
    CTellerOptions options;
    CMainFrame frame(options);
    frame.ReadOptions();
    EXPECT_TRUE(frame.PlaceButtons(40).empty());
    EXPECT_EQ(frame.DeletedMenuCommands().size(), 5u);
    EXPECT_TRUE(frame.m_bDisplayToolbar);
    EXPECT_EQ(frame.m_strDefaultType, "Passive Authorization");
    // A file written later is not imported again.
    folder.WriteIni("[TransactionTypes]\nReturn=1\n");
    options.SetOpenTransaction(true);
    frame.ReadOptions();
    EXPECT_FALSE(frame.Enabled(TxType::Return));
    EXPECT_EQ(frame.StartType(), TxType::PassiveAuthorization);
}

}  // namespace
}  // namespace teller_test
