// The setup pages over their records as a user works them: controls loaded on activation, typed
// and clicked, read back on leaving, and written by SaveSettings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pages/card_types_page.h"
#include "pages/folder_picker.h"
#include "pages/personal_page.h"
#include "pages/receipts_page.h"
#include "pages/record_fields.h"
#include "pages/services_page.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "tests/base_fixture.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen::testing {
namespace {

using pages::RecordDouble;
using pages::RecordText;
using pages::RecordWord;
using pages::SetRecordDouble;
using pages::SetRecordText;
using pages::SetRecordWord;

class PagesTest : public EngineTest {
  protected:
    // The page shown in a sheet of its own.
    void Show(ui::CPropertyPage& page) {
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.SetActivePage(sheet.GetPageCount() - 1));
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
    ui::CPropertySheet sheet;
};

// ---- Card types

TEST_F(PagesTest, CardTypesShowFifteenDigitsAndReadNumbersAsTheFrameworkDoes) {
    Byte card[368];
    std::memset(card, 0xA5, sizeof card);
    for (int i = 0; i < 10; ++i) {
        SetRecordDouble(card + 8 + 36 * i, 4, 0.1);
        SetRecordDouble(card + 8 + 36 * i, 12, 0.25);
        card[8 + 36 * i] = 1;
        card[8 + 36 * i + 1] = Byte(i % 2);
    }
    const std::vector<Byte> before(card, card + sizeof card);
    CCardTypesPage page(card);
    Show(page);
    // Visa's rate and charge.
    EXPECT_EQ(page.Controls()[1013].text, "0.1");
    EXPECT_EQ(page.Controls()[1014].text, "0.25");

    struct Case {
        const char* text;
        bool taken;
    };
    for (const Case& c :
         {Case{" 2.5 ", true}, Case{".0", false}, Case{"1,5", false}, Case{"", false}}) {
        boxes.clear();
        page.Controls()[1017].text = c.text;  // MasterCard's rate
        EXPECT_EQ(page.OnKillActive(), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_EQ(Texts(), std::vector<std::string>{"Please enter a number."}) << c.text;
            EXPECT_EQ(page.FocusControl(), 1017);
        }
    }
    page.Controls()[1017].text = " 2.5 ";
    ASSERT_TRUE(page.OnKillActive());
    EXPECT_DOUBLE_EQ(page.rows[2].rate, 2.5);
    page.SaveSettings(card);
    // Only MasterCard's rate moved: the flags went back as they were read, and entry 0, the
    // Checks deposit byte and the bytes the page does not edit stayed.
    for (std::size_t i = 0; i < sizeof card; ++i) {
        if (i < 8 + 36 * 2 + 4 || i >= 8 + 36 * 2 + 12) {
            EXPECT_EQ(card[i], before[i]) << i;
        }
    }
    EXPECT_DOUBLE_EQ(RecordDouble(card + 8 + 36 * 2, 4), 2.5);
}

TEST_F(PagesTest, CardTypesCoupleAcceptAndDepositAndSaveEachEntryInItsPlace) {
    Byte card[368] = {};
    CCardTypesPage page(card);
    Show(page);
    for (const auto& row : CCardTypesPage::kRows) {
        if (row.deposit == 0) continue;
        page.Controls()[row.deposit].value = 1;  // the click has checked Deposit
        page.OnClicked(row.deposit);
        EXPECT_EQ(page.Controls()[row.accept].value, 1) << row.text;
        page.Controls()[row.accept].value = 0;
        page.OnClicked(row.accept);
        EXPECT_EQ(page.Controls()[row.deposit].value, 0) << row.text;
        // Accepted and not deposited stays so.
        page.Controls()[row.accept].value = 1;
        page.OnClicked(row.accept);
        EXPECT_EQ(page.Controls()[row.deposit].value, 0) << row.text;
    }
    for (const auto& row : CCardTypesPage::kRows) {
        page.Controls()[row.rate].text = std::to_string(row.entry) + ".5";
        page.Controls()[row.charge].text = std::to_string(row.entry);
    }
    page.Controls()[1043].value = 1;  // Checks accepted
    card[8 + 36 * 9 + 1] = 7;         // its deposit byte
    ASSERT_TRUE(sheet.OnOK());
    page.SaveSettings(card);
    for (int i = 1; i <= 9; ++i) {
        const Byte* entry = card + 8 + 36 * i;
        EXPECT_EQ(entry[0], 1) << i;
        EXPECT_EQ(entry[1], i == 9 ? 7 : 0) << i;
        EXPECT_DOUBLE_EQ(RecordDouble(entry, 4), i + 0.5) << i;
        EXPECT_DOUBLE_EQ(RecordDouble(entry, 12), i) << i;
    }
    for (int b = 0; b < 8 + 36; ++b) EXPECT_EQ(card[b], 0) << b;
}

// ---- Personal

TEST_F(PagesTest, PersonalOpensOnTheFirstItemsAndSavesTextsLengthPrefixed) {
    Byte services[468] = {};
    CPersonalPage page(services);
    Show(page);
    EXPECT_EQ(page.Controls()[CPersonalPage::kIdCategory].value, 0);
    EXPECT_EQ(page.Controls()[CPersonalPage::kIdType].value, 0);
    EXPECT_EQ(page.Controls()[CPersonalPage::kIdType].items.size(), 6u);

    page.Controls()[CPersonalPage::kIdOperator].text = "123456789012";
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please enter no more than 11 characters."});
    EXPECT_EQ(page.FocusControl(), CPersonalPage::kIdOperator);

    page.Controls()[CPersonalPage::kIdOperator].text = "OP7";
    page.Controls()[CPersonalPage::kIdInitials].text = "ABC";
    page.Controls()[CPersonalPage::kIdName].text = "Pat Clerk";
    page.Controls()[CPersonalPage::kIdDepartment].text = "D12";
    page.Controls()[CPersonalPage::kIdType].value = 5;  // the empty sixth item
    page.Controls()[CPersonalPage::kIdConfirmBatch].value = 1;
    ASSERT_TRUE(sheet.OnOK());
    page.SaveSettings(services);
    EXPECT_EQ(RecordWord(services, 8), 1);
    EXPECT_EQ(RecordWord(services, 10), 6);
    EXPECT_EQ(services[40], 1);
    EXPECT_EQ(services[37], 0);
    EXPECT_EQ(RecordText(services, 113), "OP7");
    EXPECT_EQ(RecordText(services, 125), "ABC");
    EXPECT_EQ(RecordText(services, 129), "Pat Clerk");
    EXPECT_EQ(RecordText(services, 431), "D12");

    // A page never shown writes back what it read.
    Byte again[468];
    std::memcpy(again, services, sizeof again);
    CPersonalPage(again).SaveSettings(again);
    EXPECT_EQ(std::memcmp(again, services, sizeof again), 0);
}

TEST_F(PagesTest, PersonalAndServicesShowFinishOnlyWithTheirSheet) {
    Byte services[468] = {};
    CServicesPage first(services);
    CPersonalPage last(services);
    sheet.AddPage(&first);
    sheet.AddPage(&last);
    sheet.SetWizardMode();
    last.sheet = &sheet;
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(sheet.FinishText(), "");
    ASSERT_TRUE(sheet.Next());
    EXPECT_EQ(sheet.FinishText(), "Finish");
}

// ---- Folder check

class FolderCheck : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        base = folder + "/data/";
    }
    std::string base;
};

TEST_F(FolderCheck, AMissingFolderIsCreatedOnYesAndLeftOnNo) {
    struct Chooser : FolderChooser {
        std::optional<std::string> ChooseFolder(const std::string&) override { return chosen; }
        std::string chosen;
    } chooser;
    FolderChooser* previous = SetFolderChooser(&chooser);
    chooser.chosen = folder + "/data";

    win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
        boxes.push_back(r);
        return win32::kIdNo;
    });
    EXPECT_EQ(BrowseForFolder(folder), std::nullopt);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Directory '" + base +
                                       "' does not exist.  Would your like to create it?"});
    EXPECT_FALSE(std::filesystem::exists(base));

    win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
        boxes.push_back(r);
        return win32::kIdYes;
    });
    EXPECT_EQ(BrowseForFolder(folder), base);
    struct stat st {};
    ASSERT_EQ(::stat(base.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(base + "~kvDirCk.tmp"));
    SetFolderChooser(previous);
}

TEST_F(FolderCheck, ALeftoverTestFileIsDeletedAndTheFolderPasses) {
    std::filesystem::create_directory(base);
    std::ofstream(base + "~kvDirCk.tmp") << "x";
    EXPECT_TRUE(CheckFolder(base));
    EXPECT_FALSE(std::filesystem::exists(base + "~kvDirCk.tmp"));
    EXPECT_TRUE(boxes.empty());
    // Without the trailing "/" the test file goes in the folder all the same.
    EXPECT_TRUE(CheckFolder(folder + "/data"));
}

// Root may write any folder: as root this case is run again as user nobody (see CMakeLists).
TEST_F(FolderCheck, AnUnwritableFolderShowsTheSystemsTextAndIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every folder";
    std::filesystem::create_directory(base);
    ::chmod(base.c_str(), 0500);
    EXPECT_FALSE(CheckFolder(base));
    ::chmod(base.c_str(), 0700);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Permission denied"});
    EXPECT_EQ(boxes[0].style & 0xF0, win32::kMbIconInformation);
}

// ---- Services

TEST_F(PagesTest, ServicesSalesTypeDefaultsToSendAndTheFlagsDecideTheOfferedTypes) {
    for (Byte stored : {Byte(0), Byte(2)}) {
        Byte services[468] = {};
        services[26] = stored;
        CServicesPage page(services);
        ui::CPropertySheet own;
        own.AddPage(&page);
        ASSERT_TRUE(own.SetActivePage(0));
        EXPECT_EQ(page.Controls()[CServicesPage::kIdTake].value, 1) << int(stored);
        ASSERT_TRUE(own.OnOK());
        page.SaveSettings(services);
        EXPECT_EQ(services[26], 2) << int(stored);
    }
    Byte services[468] = {};
    std::memset(services + 29, 1, 7);
    CServicesPage page(services);
    Show(page);
    page.Controls()[1079].value = 0;  // "&Post Authorization" cleared
    ASSERT_TRUE(sheet.OnOK());
    page.SaveSettings(services);
    EXPECT_EQ(services[31], 0);
    for (int i : {29, 30, 32, 33, 34, 35}) EXPECT_EQ(services[i], 1) << i;

    CWorkStation station;
    station.context[3] = services;
    CTransaction sale(&station, nullptr);
    sale.SetField16(txn::kType, 5);
    EXPECT_EQ(sale.ValidateAndMark(), 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sale.record + txn::kResponse + 1),
                          sale.TextLength(txn::kResponse, txn::kResponseSlot)),
              "!Transaction type not allowed");
    // The services offer a Return/Credit still (whether its issuer takes one is the issuer's).
    sale.SetField16(txn::kType, 3);
    EXPECT_TRUE(sale.IsTypeOffered());

    // A page made without a record has no choice and saves Take.
    CServicesPage blank;
    blank.SaveSettings(services);
    EXPECT_EQ(services[26], 1);
}

// ---- Receipts

class ReceiptsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        SetRecordDouble(services, 460, 0.0825);
        SetRecordWord(printer, 10, 1);
        SetRecordWord(printer, 20, 1);
        SetRecordWord(printer, 22, 1);
        SetRecordWord(printer, 24, 1);
        SetRecordText(merchant, 9, "Corner Books", 30);
        SetRecordText(merchant, 101, "Springfield", 25);
        SetRecordText(merchant, 127, "IL", 2);
        SetRecordText(merchant, 130, "62701", 9);
    }
    Byte printer[518] = {}, services[468] = {}, merchant[344] = {};
};

TEST_F(ReceiptsTest, TaxRateShowsInPerCentAndIsReadAsAnAmount) {
    CReceiptsPage page(printer, services, merchant);
    Show(page);
    EXPECT_EQ(page.Controls()[CReceiptsPage::kIdTax].text, "8.2500");
    struct Case {
        const char* text;
        double stored;
    };
    for (const Case& c :
         {Case{"7", 0.07}, Case{"8.25%", 0.0825}, Case{"C5", -0.05}, Case{"none", 0}}) {
        page.Controls()[CReceiptsPage::kIdTax].text = c.text;
        ASSERT_TRUE(page.OnKillActive()) << c.text;
        page.SaveSettings(printer);
        EXPECT_NEAR(RecordDouble(services, 460), c.stored, 1e-12) << c.text;
    }
}

TEST_F(ReceiptsTest, CopiesAreAWholeNumberUpTo99) {
    CReceiptsPage page(printer, services, merchant);
    Show(page);
    struct Case {
        const char* text;
        const char* box;
    };
    for (const Case& c : {Case{"100", "Please enter an integer between 0 and 99."},
                          Case{"x", "Please enter an integer."}, Case{"0", nullptr}}) {
        boxes.clear();
        page.Controls()[CReceiptsPage::kIdCopies].text = c.text;
        EXPECT_EQ(page.OnKillActive(), c.box == nullptr) << c.text;
        if (c.box) {
            EXPECT_EQ(Texts(), std::vector<std::string>{c.box});
            EXPECT_EQ(page.FocusControl(), CReceiptsPage::kIdCopies);
        }
    }
    page.SaveSettings(printer);
    EXPECT_EQ(RecordWord(printer, 20), 0);
}

TEST_F(ReceiptsTest, PrinterKindChoosesTheSpecialPrintersControls) {
    for (int kind : {0, 3}) {
        SetRecordWord(printer, 22, kind);
        CReceiptsPage page(printer, services, merchant);
        ui::CPropertySheet own;
        own.AddPage(&page);
        ASSERT_TRUE(own.SetActivePage(0));
        EXPECT_EQ(page.Controls()[CReceiptsPage::kIdStandard].value, 1) << kind;
        EXPECT_TRUE(page.Controls().IsEnabled(CReceiptsPage::kIdPort)) << kind;
        ASSERT_TRUE(own.OnOK());
        page.SaveSettings(printer);
        EXPECT_EQ(RecordWord(printer, 22), 2) << kind;
    }
    SetRecordWord(printer, 22, 1);
    CReceiptsPage page(printer, services, merchant);
    Show(page);
    const int special[] = {1161, 1063, 1162, 1074};
    for (int id : special) EXPECT_FALSE(page.Controls().IsEnabled(id)) << id;
    page.Controls()[CReceiptsPage::kIdStandard].value = 1;
    page.OnClicked(CReceiptsPage::kIdSpecial);
    for (int id : special) EXPECT_TRUE(page.Controls().IsEnabled(id)) << id;
    EXPECT_TRUE(page.Controls().IsEnabled(CReceiptsPage::kIdDialog));
    page.OnClicked(CReceiptsPage::kIdStandard);
    for (int id : special) EXPECT_FALSE(page.Controls().IsEnabled(id)) << id;
    EXPECT_TRUE(page.Controls().IsEnabled(CReceiptsPage::kIdDialog));
}

TEST_F(ReceiptsTest, EmptyTitleAndHeaderShowTheMerchantAndCancelLeavesTheRecord) {
    const std::vector<Byte> before(printer, printer + sizeof printer);
    {
        CReceiptsPage page(printer, services, merchant);
        Show(page);
        EXPECT_EQ(page.Controls()[CReceiptsPage::kIdTitle].text, "Corner Books");
        EXPECT_EQ(page.Controls()[CReceiptsPage::kIdHeader].text, "Springfield, IL  62701");
        // Cancel: the page goes, SaveSettings is never called.
    }
    EXPECT_EQ(std::vector<Byte>(printer, printer + sizeof printer), before);

    CReceiptsPage page(printer, services, merchant);
    ui::CPropertySheet own;
    own.AddPage(&page);
    ASSERT_TRUE(own.SetActivePage(0));
    page.Controls()[CReceiptsPage::kIdDescriptions[0]].text = std::string(25, 'd');
    EXPECT_FALSE(own.OnOK());
    page.Controls()[CReceiptsPage::kIdDescriptions[0]].text = "Books";
    ASSERT_TRUE(own.OnOK());
    page.SaveSettings(printer);
    EXPECT_EQ(RecordText(printer, 34), "Corner Books");
    EXPECT_EQ(RecordText(printer, 76), "Springfield, IL  62701");
    EXPECT_EQ(RecordText(printer, 158), "Books");
}

}  // namespace
}  // namespace orlen::testing
