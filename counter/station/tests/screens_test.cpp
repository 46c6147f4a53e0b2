// The form's screens built from the screen keys: pages and tabs from the template database,
// field rules, menus, tab accelerators, list kinds and the status lines.
#include "form/form_view.h"
#include "jet/jet.h"
#include "shell/passwords.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct ScreensTest : StationTest {
    std::unique_ptr<TransactionFormView> form;

    void SetUp() override {
        StationTest::SetUp();
        frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
        form = std::make_unique<TransactionFormView>(&ui);
        frame->AttachView(form.get());
        app->Attach(frame.get(), form.get(), &ui);
        app->m_bTaxInclusive = 0;
        BuildDatabase(PurchaseGroup());
    }
    void BuildDatabase(const std::string& extra) {
        std::string error;
        ASSERT_TRUE(jet::Database::Build(
            (dir / kTemplateDatabaseName).string(),
            Read(fs::path(ZOV_STATION_DATA_DIR) / "vandrell.sql") + extra, &error))
            << error;
    }
    // Purchase-card templates of processor 'v', industry 'P' level 3.
    static std::string Valid(int n, const char* code, const char* name, int shown,
                             const char* keys = "67, 118, 8, 3") {
        return std::string(
                   "INSERT INTO ValidTransaction (PaymentType, ProcessorCode, "
                   "IndustryType, IndustryLevel, TransactionNumber, TransactionCode, "
                   "TransactionName, DisplayFlag, FieldString, FieldNumber) VALUES (") +
               keys + ", " + std::to_string(n) + ", '" + code + "', '" + name + "', " +
               std::to_string(shown) + ", 'L" + std::to_string(n) + "', 2);\n";
    }
    static std::string Field(int n, const char* code, int index, const char* fieldCode,
                             const char* label, int maxLength, int controlType = 0) {
        return "INSERT INTO DisplayTable VALUES (67, 118, 8, 3, " + std::to_string(n) + ", '" +
               code + "', " + std::to_string(index) + ", '" + fieldCode + "', '" + label +
               "', 1, 0, " + std::to_string(maxLength) + ", '', 80, 10, 90, 12, " +
               std::to_string(controlType) + ", 0, 10, 12, 65, 10, 1);\n";
    }
    static std::string PurchaseGroup() {
        return Valid(1, "C1", "SALE", 1) + Field(1, "C1", 0, "ACT", "ACCOUNT", 19) +
               Field(1, "C1", 1, "EXP", "EXPIRY", 4) + Field(1, "C1", 99, "CMc", "CLERK", 25) +
               Field(1, "C1", 99, "VA2", "VAT RATE", 6) +
               Field(1, "C1", 99, "E07", "CUSTOMER ID", 3) + Valid(2, "C7", "SETTLE", 1) +
               Field(2, "C7", 0, "ACT", "ACCOUNT", 19) + Valid(3, "C5", "VOID", 1) +
               Field(3, "C5", 0, "ACT", "ACCOUNT", 19) + Valid(4, "BE", "BATCH EDIT", 0) +
               Field(4, "BE", 0, "ACT", "ACCOUNT", 19) + Field(4, "BE", 99, "CMc", "CLERK", 25) +
               Valid(5, "C9", "HIDDEN", 0) + Field(5, "C9", 0, "ACT", "ACCOUNT", 19) +
               Valid(1, "C1", "SALE", 1, "67, 65, 1, 9");
    }
    // Menus 3 and 5 of the bar as the frame starts with them.
    void StartMenus() {
        form->m_menus.assign(6, {});
        for (int i = 0; i < 12; ++i) form->m_menus[3].push_back({31700 + i, "x", i == 9, {}});
        for (int i = 0; i < 11; ++i) form->m_menus[5].push_back({31800 + i, "y", false, {}});
    }
    static std::vector<std::string> TabTexts(const FormTabControl& tabs) {
        std::vector<std::string> texts;
        for (const auto& tab : tabs.tabs) texts.push_back(tab.first);
        return texts;
    }
};

TEST_F(ScreensTest, PurchaseKeysGiveCreditTabsFieldRulesAndTheInventoryPopup) {
    StartMenus();
    form->menuBarTexts = {"&Sale"};
    form->SetScreenKeys({'3', 'v', '-', '-'}, 0);

    EXPECT_EQ((std::vector<std::string>{"S&ale", "Se&ttle", "&Void"}), TabTexts(form->m_tabs[0]));
    EXPECT_FALSE(form->HasPages(1));
    EXPECT_FALSE(form->HasPages(2));
    EXPECT_EQ(nullptr, form->GetPageSet(1));
    EXPECT_TRUE(form->m_bLineItemCapable);
    EXPECT_FALSE(form->m_bBookToShipEnabled);
    EXPECT_EQ(0, form->CurrentListKind());
    EXPECT_EQ(Msg(12204), form->m_status.m_strLine1);

    // The hidden "BE" page is built without a tab and without its column fields; "C9" is not.
    std::vector<std::string> codes;
    for (const auto& page : form->GetPageSet(0)->m_arrTransactions)
        codes.push_back(page->m_strCode);
    EXPECT_EQ((std::vector<std::string>{"C1", "C7", "C5", "BE"}), codes);
    const CTransactionDef& batchEdit = *form->GetPageSet(0)->m_arrTransactions[3];
    EXPECT_EQ(-1, batchEdit.m_nTabIndex);
    EXPECT_EQ(1u, batchEdit.m_arrFields.size());

    const CTransactionDef& sale = *form->GetPageSet(0)->m_arrTransactions[0];
    EXPECT_EQ("Sale", sale.m_strName);
    const CFieldDef& expiry = *sale.m_arrFields[1];
    EXPECT_EQ(5, expiry.m_nMaxLength);
    EXPECT_EQ(Msg(kExpiryLabel), expiry.m_strLabel);
    EXPECT_EQ((std::vector<int>{85, 85, 5, 75}),
              (std::vector<int>{expiry.m_nControlX, expiry.m_nControlWidth, expiry.m_nLabelX,
                                expiry.m_nLabelWidth}));
    const CFieldDef& vat = *sale.m_arrFields[3];
    EXPECT_EQ("VAT Rate%", vat.m_strLabel);
    EXPECT_EQ(CFieldDef::kClassNumberCombo, vat.m_nControlClass);
    const CFieldDef& customer = *sale.m_arrFields[4];
    EXPECT_EQ("Customer ID", customer.m_strLabel);
    EXPECT_EQ((std::vector<int>{50, 210}),
              (std::vector<int>{customer.m_nControlX, customer.m_nControlWidth}));

    const FormMenu& tools = form->m_menus[5];
    ASSERT_EQ(13u, tools.size());
    EXPECT_TRUE(tools[11].separator);
    std::string title = Msg(kInventoryText);
    while (!title.empty() && title.back() == '.') title.pop_back();
    EXPECT_EQ(title, tools[12].text);
    ASSERT_EQ(2u, tools[12].popup.size());
    EXPECT_EQ(cmd::kInventory, tools[12].popup[0].id);
    EXPECT_EQ(cmd::kCustomers, tools[12].popup[1].id);
    EXPECT_EQ(12u, form->m_menus[3].size());

    // A rebuild with other keys takes the popup out again and adds the transmit commands.
    form->SetScreenKeys({'R', 'A', '-', '-'}, 0);
    EXPECT_EQ(11u, form->m_menus[5].size());
    EXPECT_EQ(cmd::kTransmitGroup, form->m_menus[3][9].id);
    EXPECT_EQ(cmd::kRetrieveResponses, form->m_menus[3][10].id);
    EXPECT_TRUE(form->m_menus[3][11].separator);
}

TEST_F(ScreensTest, SampleTemplatesGiveTheCreditTabsAndBookToShip) {
    form->SetScreenKeys({'R', 'V', '-', '-'}, 0);
    EXPECT_EQ(9u, form->m_tabs[0].tabs.size());
    EXPECT_TRUE(form->m_bBookToShipEnabled);
    EXPECT_FALSE(form->m_bLineItemCapable);
    EXPECT_EQ(Msg(12200), form->m_status.m_strLine1);
    EXPECT_EQ(Msg(kFormTitleBase), form->m_strFormTitle);
    EXPECT_EQ(2u, form->m_tabs[3].tabs.size());
    // Equal layouts share one page window.
    const auto& pages = form->GetPageSet(0)->m_arrTransactions;
    EXPECT_EQ(pages[0]->m_pPage, pages[1]->m_pPage);
    EXPECT_NE(pages[0]->m_pPage, pages[2]->m_pPage);
    // Same keys: nothing is rebuilt.
    CPageSet* before = form->GetPageSet(0);
    form->SetScreenKeys({'R', 'V', '-', '-'}, 0);
    EXPECT_EQ(before, form->GetPageSet(0));
    // No processor for any kind: the form stays empty.
    form->SetScreenKeys({'R', '-', '-', '-'}, 0);
    EXPECT_EQ(nullptr, form->GetPageSet(0));
    EXPECT_EQ(-1, form->CurrentListKind());
}

TEST_F(ScreensTest, AltLetterSelectsItsTabFromAComboBoxEdit) {
    form->menuBarTexts = {"&Sale"};
    form->SetScreenKeys({'3', 'v', '-', '-'}, 0);
    const std::vector<AccelEntry>& entries = form->m_accelerators[0].Entries();
    ASSERT_GE(entries.size(), 3u);
    const std::vector<AccelEntry> tabEntries(entries.end() - 3, entries.end());
    const std::uint8_t alt = kAccelVirtKey | kAccelAlt;
    EXPECT_EQ((std::vector<AccelEntry>{{alt, 'A', 30000}, {alt, 'T', 30001}, {alt, 'V', 30002}}),
              tabEntries);

    CRunTimeControl combo(kClassComboBox), edit(kClassEdit);
    combo.children.push_back(&edit);
    edit.Enable(false);
    TransactionFormView::HandAcceleratorToChild(&combo, &form->m_accelerators[0]);
    EXPECT_FALSE(edit.IsEnabled());
    edit.Send(kWmSysKeyDown, 'V', 0);
    EXPECT_EQ(2, form->m_nTab);
    EXPECT_EQ(2, form->m_tabs[0].selected);
    edit.Send(ui::kWmKeyDown, 'A', 0);
    EXPECT_EQ(2, form->m_nTab);

    // Other accelerator commands go to the keyboard's handler.
    std::vector<int> others;
    form->onAcceleratorCommand = [&](int id) { return others.push_back(id), true; };
    EXPECT_EQ(1, form->OnTransactionAccelerator(31935));
    EXPECT_EQ(std::vector<int>{31935}, others);
}

TEST_F(ScreensTest, TabChangeAsksThePagePasswordAndReferencePagesOpenBatchReview) {
    form->SetScreenKeys({'R', 'V', '-', '-'}, 0);
    std::vector<unsigned> reviews;
    form->onOpenBatchReview = [&](unsigned caption) { reviews.push_back(caption); };
    app->Profile().write_string(S(kPasswordSection), "C4", "secret");
    int prompts = 0;
    frame->passwordPrompt = [&](PasswordEntry& entry, const std::string& name) {
        ++prompts;
        EXPECT_EQ("secret", entry.stored);
        EXPECT_EQ("Pre-Auth", name);
        return false;
    };
    form->OnTabSelChange(1);
    EXPECT_EQ(1, prompts);
    EXPECT_EQ(0, form->m_nTab);
    EXPECT_EQ(0, form->m_tabs[0].selected);

    form->OnTabSelChange(2);  // Force works on a stored transaction
    EXPECT_EQ(2, form->m_nTab);
    EXPECT_EQ(std::vector<unsigned>{kPickReferenceCaption}, reviews);
}

TEST_F(ScreensTest, ModeLinesLockingAndListKinds) {
    form->SetScreenKeys({'R', 'V', '-', '-'}, 0);
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bTrainingMode = true;
        s.m_bMultiUser = true;
    });
    form->SetFormLocked(true);
    EXPECT_EQ(Msg(kTrainingLine) + Msg(kGroupOffLine), form->m_status.m_strLine3);
    EXPECT_EQ(Msg(kMultiUserLine) + Msg(kLockedLine), form->m_status.m_strLine4);
    EXPECT_FALSE(form->m_submit.enabled);
    form->m_status.AddMessage("kept until unlocked");
    form->SetFormLocked(false);
    EXPECT_TRUE(form->m_submit.enabled);
    EXPECT_EQ("", form->m_status.m_strLog);

    // Installments hide Submit and Clear; debit has no pages here and is refused.
    frame->ChangeSettings([&](StationSettings& s) { s.m_bOffLineMode = true; });
    form->SelectListKind(1);
    EXPECT_EQ(0, form->CurrentListKind());
    form->SelectListKind(3);
    EXPECT_EQ(3, form->CurrentListKind());
    EXPECT_FALSE(form->m_submit.visible);
    EXPECT_FALSE(form->m_logo.visible || form->m_statusWindow.visible);
    EXPECT_EQ(nullptr, form->GetCurrentTabControl());
    EXPECT_TRUE(form->SelectTab(1));
    EXPECT_EQ(1, form->m_nInstallmentTab);
    form->SelectListKind(0);
    EXPECT_TRUE(form->m_submit.visible && form->m_clear.enabled);
    EXPECT_TRUE(form->m_logo.visible && form->m_statusWindow.visible);
    EXPECT_EQ(&form->m_tabs[0], form->GetCurrentTabControl());
    EXPECT_NE(nullptr, form->GetCurrentPageWindow());

    form->OnShowHelp();
    EXPECT_TRUE(form->m_listButton.enabled);
    EXPECT_FALSE(form->m_helpButton.enabled);
    form->OnShowList();
    EXPECT_FALSE(form->m_listButton.enabled);
}

}  // namespace
}  // namespace station::testing

namespace station::testing {
namespace {

TEST_F(ScreensTest, PageWindowsPerLayoutAndTheHelpLookUps) {
    frame->ChangeSettings([&](StationSettings& s) { s.m_arrClerks = {"ANN"}; });
    form->SetScreenKeys({'3', 'v', '-', '-'}, 0);
    const FormTabControl& tabs = form->m_tabs[0];
    CTransEntryDlg* sale = form->PageDialog(tabs.tabs[0].second);
    ASSERT_NE(nullptr, sale);
    EXPECT_NE(sale, form->PageDialog(tabs.tabs[1].second));
    // Selecting the list kind refilled the clerks; industry '3' lists the account-check button.
    EXPECT_EQ(std::vector<std::string>{"ANN"},
              sale->Control(sale->FieldByCode("CMc")->controlId)->entries);
    EXPECT_NE(0, sale->m_nAccountCheckId);
    EXPECT_TRUE(sale->m_bVisible);

    const int account = sale->FieldByCode("ACT")->controlId;
    EXPECT_EQ("ACT", form->GetFieldCodeForControl(account));
    EXPECT_EQ("", form->GetFieldCodeForControl(1));
    EXPECT_EQ("C7", form->GetTransactionCodeForButton(1));
    EXPECT_EQ(-6, form->GetFixedHelpId(5200));
    EXPECT_EQ(-5, form->GetFixedHelpId(5202));
    EXPECT_EQ(17207, form->GetFixedHelpId(account));

    sale->Control(account)->text = "4111";
    form->ClearCurrentPage();
    EXPECT_EQ("", sale->Control(account)->text);
    form->OnTabSelChange(1);
    EXPECT_FALSE(sale->m_bVisible);
    EXPECT_TRUE(form->PageDialog(tabs.tabs[1].second)->m_bVisible);
}

}  // namespace
}  // namespace station::testing
