// The setup wizard's pages, navigation and processor screens.
#include "setup_fixture.h"
#include "setup_strings.h"
#include "setup_wizard.h"
#include "win32/message_box.h"

namespace zqsetup::testing {
namespace {

struct WizardTest : SetupTest {
    std::unique_ptr<SetupData> owned;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;
    int answer = win32::kIdYes;

    void SetUp() override {
        SetupTest::SetUp();
        owned = std::make_unique<SetupData>(Fresh());
        owned->startupMarker = 1;
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
    }
    void TearDown() override {
        win32::set_message_box_handler(previous);
        SetupTest::TearDown();
    }
    SetupWizard Make() {
        return SetupWizard(owned, [this] { return std::make_unique<SetupData>(Fresh()); });
    }
    // Intro, then the selection page with a credit processor (index in the credit list).
    static void ToSelection(SetupWizard& w, int credit) {
        ASSERT_TRUE(w.Next());
        ASSERT_EQ(WizardPage::kSelection, w.Page());
        w.ChooseProcessor(Kind::kCredit, credit);
    }
    // The processor page's screens up to the merchant page, typing the values given per label;
    // the cards whose screens were shown.
    static std::vector<int> WalkScreens(SetupWizard& w,
                                        const std::map<std::string, std::string>& typed) {
        std::vector<int> cards;
        EXPECT_TRUE(w.ShowsIntroduction());
        EXPECT_TRUE(w.Next());
        for (int guard = 0; w.Page() == WizardPage::kProcessor && guard < 50; ++guard) {
            if (cards.empty() || cards.back() != w.Card()) cards.push_back(w.Card());
            for (int s = 0; s < kScreenSlots; ++s) {
                const auto it = typed.find(w.Screen()[static_cast<std::size_t>(s)].label);
                if (it != typed.end()) w.Type(s, it->second);
            }
            if (!w.Next()) break;
        }
        return cards;
    }
};

const std::map<std::string, std::string> kVisaValues = {
    {"Merchant Number", "123456789012"}, {"Terminal Number", "87654321"}, {"Store Number", "42"}};

TEST_F(WizardTest, ProcessorScreensPadDigitsAndCopyCardsOnOneProcessor) {
    SetupWizard w = Make();
    ToSelection(w, 0);  // V for every credit card, split dialing off
    ASSERT_TRUE(w.Next());
    ASSERT_EQ(WizardPage::kProcessor, w.Page());
    const auto cards = WalkScreens(w, kVisaValues);
    EXPECT_EQ(std::vector<int>{3}, cards);  // MasterCard and the others take VISA's setup
    ASSERT_EQ(WizardPage::kMerchant, w.Page());
    SetupData& d = w.Data();
    EXPECT_EQ("12345678901287654321000042", d.GetFieldText(1, 0));  // "42" as "000042"
    EXPECT_EQ(d.GetFieldText(1, 0), d.GetFieldText(1, 1));
    EXPECT_EQ("123456789012", d.GetFieldText(4, 0));
    EXPECT_EQ("V", d.GetFieldText(4, 16));
    EXPECT_EQ("NOTSETUP", d.GetFieldText(1, 5));  // debit: none
    EXPECT_EQ("-", d.GetFieldText(1, 12));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WizardTest, AFieldOutsideItsLengthsKeepsTheScreen) {
    SetupWizard w = Make();
    ToSelection(w, 1);  // N: merchant # (10 digits), terminal ID of 3 to 8 characters
    ASSERT_TRUE(w.Next());
    ASSERT_TRUE(w.Next());  // past the introduction
    ASSERT_EQ("Terminal ID", w.Screen()[1].label);
    w.Type(0, "1234567890");
    w.Type(1, "ab");
    EXPECT_FALSE(w.Next());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Field size for Terminal ID:\n\nMinimum Length:  3\nMaximum Length:  8", boxes[0]);
    EXPECT_EQ("AB", w.Screen()[1].text);  // upper case, kept as entered
    w.Type(1, "abc");
    EXPECT_TRUE(w.Next());
    EXPECT_EQ("VANDRELL Setup Wizard - North Shore Card Services Credit Setup", w.Title());
}

TEST_F(WizardTest, SplitDialingRefusesASettlementThroughAThirdProcessor) {
    SetupWizard w = Make();
    ToSelection(w, 0);
    w.ClickSplit(true);
    ASSERT_TRUE(w.Next());
    ASSERT_EQ(WizardPage::kSplit, w.Page());
    // American Express got "A" when split dialing was turned on.
    EXPECT_EQ(2, w.SplitRows()[3].auth);
    w.ChooseSplit(1, false, 0);  // MasterCard authorized by V ...
    w.ChooseSplit(1, true, 1);   // ... settling through N: neither V nor DBO's V
    EXPECT_FALSE(w.Next());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(SetupString(4008), boxes[0]);
    EXPECT_EQ(WizardPage::kSplit, w.Page());

    w.ChooseSplit(4, true, 1);  // DBO settles through N: MasterCard may do the same
    EXPECT_TRUE(w.Next());
    EXPECT_EQ(WizardPage::kProcessor, w.Page());
    EXPECT_EQ("A", w.Data().GetFieldText(1, 11));  // American Express authorized by "A"
}

TEST_F(WizardTest, DboSplitTakesVisasDataOrItsSettlementProcessorsScreens) {
    struct Case {
        int settle;  // DBO's settlement processor (credit list index): V (VISA's) or A
        std::vector<std::string> titles;
    } cases[] = {
        {0, {"VANDRELL Network Services", "American Express Direct", "North Shore Card Services"}},
        {2,
         {"VANDRELL Network Services", "American Express Direct", "North Shore Card Services",
          "American Express Direct"}},
    };
    for (const auto& c : cases) {
        owned = std::make_unique<SetupData>(Fresh());
        owned->startupMarker = 1;
        SetupWizard w = Make();
        ToSelection(w, 0);
        w.ClickSplit(true);
        ASSERT_TRUE(w.Next());
        w.ChooseSplit(4, false, 1);  // DBO authorized by N ...
        w.ChooseSplit(4, true, c.settle);
        ASSERT_TRUE(w.Next());
        ASSERT_TRUE(w.Next());  // past the introduction
        std::vector<std::string> titles;
        const std::map<std::string, std::string> values = {{"Merchant Number", "123456789012"},
                                                           {"Terminal Number", "87654321"},
                                                           {"Merchant #", "5555555555"},
                                                           {"Terminal ID", "TID"},
                                                           {"AMERICAN EXPRESS SE #", "7777777777"}};
        for (int guard = 0; w.Page() == WizardPage::kProcessor && guard < 30; ++guard) {
            const std::string t = w.Title();
            const std::string name =
                t.substr(t.find(" - ") + 3, t.rfind(" Credit Setup") - t.find(" - ") - 3);
            if (titles.empty() || titles.back() != name) titles.push_back(name);
            for (int slot = 0; slot < kScreenSlots; ++slot) {
                const auto it = values.find(w.Screen()[static_cast<std::size_t>(slot)].label);
                if (it != values.end()) w.Type(slot, it->second);
            }
            ASSERT_TRUE(w.Next()) << (boxes.empty() ? "" : boxes.back());
        }
        EXPECT_EQ(c.titles, titles);
        const SetupData& d = w.Data();
        EXPECT_EQ("5555555555TID", d.GetFieldText(1, 4));  // DBO's own screens
        if (c.settle == 0)
            EXPECT_EQ(d.GetFieldText(1, 0), d.GetFieldText(1, 7));  // VISA's data serves
        else
            EXPECT_EQ("7777777777", d.GetFieldText(1, 7));  // the settlement screens
    }
}

TEST_F(WizardTest, APrivateLabelCardTakesItsNameItsProcessorAndASecondPass) {
    SetupWizard w = Make();
    ToSelection(w, 0);
    w.ClickPrivateLabel();
    ASSERT_TRUE(w.Next());
    ASSERT_EQ(WizardPage::kPrivate, w.Page());
    w.ChooseSplit(0, false, 0);  // Other 1 through V
    ASSERT_TRUE(w.Next());
    const auto cards = WalkScreens(w, {{"Merchant Number", "123456789012"},
                                       {"Terminal Number", "87654321"},
                                       {"Card Name", "store card"},
                                       {"Private Label Number", "654321"}});
    EXPECT_EQ((std::vector<int>{3, 12}), cards);
    const SetupData& d = w.Data();
    // The name in upper case, then the data of V's screens, pre-filled from VISA's setup.
    EXPECT_EQ("STORE CARD~" + *d.GetFieldText(1, 0), d.GetFieldText(12, 17));
    EXPECT_EQ("654321", d.GetFieldText(12, 19));  // the second pass
    EXPECT_EQ(d.GetFieldText(3, 1), d.GetFieldText(12, 1));

    // Turning private label cards off resets Other 1.
    w.Back();
    ASSERT_EQ(WizardPage::kSelection, w.Page());
    w.ClickPrivateLabel();
    EXPECT_EQ("-", w.Data().GetFieldText(12, 15));
    EXPECT_EQ("~NOTSETUP", w.Data().GetFieldText(12, 17));
}

TEST_F(WizardTest, ANewProcessorChoiceKeepsMerchantSettingsAndCancelFromTheEditorRestores) {
    owned->startupMarker = 0;  // started from the editor
    owned->SetFieldText(1, 11, "V", true);
    owned->SetFieldText(1, 0, "OLD MERCHANT DATA", true);
    owned->SetFieldText(2, 0, "CORNER SHOP", true);
    owned->SetFieldText(10, 1, "ATZ~ATDT9,", true);
    SetupData* before = owned.get();
    SetupWizard w = Make();
    ToSelection(w, 1);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(SetupString(4026), boxes[0]);
    EXPECT_NE(before, owned.get());
    EXPECT_EQ("CORNER SHOP", owned->GetFieldText(2, 0));
    EXPECT_EQ("ATZ~ATDT9,", owned->GetFieldText(10, 1));
    EXPECT_EQ("", owned->GetFieldText(1, 0));
    w.Cancel();
    EXPECT_EQ(before, owned.get());
    EXPECT_EQ("OLD MERCHANT DATA", owned->GetFieldText(1, 0));
}

TEST_F(WizardTest, PagesStoreMerchantModemAndPrinterValues) {
    SetupWizard w = Make();
    ToSelection(w, 0);
    ASSERT_TRUE(w.Next());
    w.Skip();
    ASSERT_EQ(WizardPage::kMerchant, w.Page());
    w.MerchantPage().name = "CORNER SHOP";
    w.MerchantPage().businessType = 1;  // Food
    w.MerchantPage().addressVerify = true;
    ASSERT_TRUE(w.Next());
    ASSERT_EQ(WizardPage::kModem, w.Page());
    EXPECT_FALSE(w.Data().modemNames.empty());
    EXPECT_EQ(0, w.ModemPage().modem);  // "ATZ~ATDT" is the first modem's
    w.SetPrefix("9,");
    EXPECT_EQ("ATZ~ATDT9,", w.ModemPage().initString);
    w.SetPrefix("8");
    EXPECT_EQ("ATZ~ATDT8", w.ModemPage().initString);
    ASSERT_TRUE(w.Next());
    w.PrinterPage().printerType = 12;  // NCR receipt: code 13
    w.PrinterPage().receipts = 2;
    ASSERT_TRUE(w.Next());
    ASSERT_EQ(WizardPage::kFinish, w.Page());
    ASSERT_TRUE(w.Next());
    EXPECT_TRUE(w.Finished());
    const SetupData& d = w.Data();
    EXPECT_EQ("CORNER SHOP", d.GetFieldText(2, 0));
    EXPECT_EQ("F", d.GetFieldText(2, 10));
    EXPECT_EQ("Y", d.GetFieldText(2, 12));
    EXPECT_EQ("ATZ~ATDT8", d.GetFieldText(10, 1));
    EXPECT_EQ("13", d.GetFieldText(10, 8));
    EXPECT_EQ("2", d.GetFieldText(10, 7));
    EXPECT_TRUE(d.modified);
}

TEST_F(WizardTest, BackWorksOnEveryPageAfterTheFirstAndKeepsWhatWasEntered) {
    SetupWizard w = Make();
    EXPECT_FALSE(w.BackEnabled());
    ToSelection(w, 0);
    ASSERT_TRUE(w.BackEnabled());
    ASSERT_TRUE(w.Back());
    ASSERT_EQ(WizardPage::kIntro, w.Page());
    ASSERT_TRUE(w.Next());
    EXPECT_EQ(0, w.GetSelection().creditIndex);  // the choice stays
    ASSERT_TRUE(w.Next());
    ASSERT_TRUE(w.Next());  // past the introduction: VISA's first screen
    ASSERT_EQ(WizardPage::kProcessor, w.Page());
    ASSERT_FALSE(w.ShowsIntroduction());
    EXPECT_TRUE(w.BackEnabled());
    ASSERT_TRUE(w.Back());
    ASSERT_EQ(WizardPage::kSelection, w.Page());
    ASSERT_TRUE(w.Next());
    w.Skip();
    ASSERT_EQ(WizardPage::kMerchant, w.Page());
    w.MerchantPage().name = "CORNER SHOP";
    ASSERT_TRUE(w.Next());
    w.ModemPage().port = "COM2";
    ASSERT_TRUE(w.Next());
    w.PrinterPage().receipts = 3;
    ASSERT_TRUE(w.Next());
    ASSERT_EQ(WizardPage::kFinish, w.Page());
    const WizardPage back[] = {WizardPage::kPrinter, WizardPage::kModem, WizardPage::kMerchant,
                               WizardPage::kSelection, WizardPage::kIntro};
    for (const WizardPage page : back) {
        ASSERT_TRUE(w.BackEnabled());
        ASSERT_TRUE(w.Back());
        ASSERT_EQ(page, w.Page());
        if (page == WizardPage::kPrinter) {
            EXPECT_EQ(3, w.PrinterPage().receipts);
        }
        if (page == WizardPage::kModem) {
            EXPECT_EQ("COM2", w.ModemPage().port);
        }
        if (page == WizardPage::kMerchant) {
            EXPECT_EQ("CORNER SHOP", w.MerchantPage().name);
        }
    }
    EXPECT_EQ("3", w.Data().GetFieldText(10, 7));
    EXPECT_EQ("COM2", w.Data().GetFieldText(10, 0));
    EXPECT_EQ("CORNER SHOP", w.Data().GetFieldText(2, 0));
}

TEST_F(WizardTest, FinishSaysWhichFieldsTheSkippedScreensLack) {
    for (const int marker : {1, 0}) {  // started by the program, then from the editor
        owned = std::make_unique<SetupData>(Fresh());
        owned->startupMarker = marker;
        boxes.clear();
        SetupWizard w = Make();
        ToSelection(w, 1);  // N: merchant # (10 digits), terminal ID of 3 to 8 characters
        ASSERT_TRUE(w.Next());
        w.Skip();
        const auto missing = w.MissingFields();
        ASSERT_EQ(std::vector<std::string>{"Credit North Shore Card Services: Terminal ID (3 "
                                           "to 8 characters)"},
                  missing);
        answer = win32::kIdNo;
        for (int page = 0; page < 3; ++page) ASSERT_TRUE(w.Next());
        if (marker == 1) {
            EXPECT_FALSE(w.Next());
        }
        ASSERT_EQ(WizardPage::kFinish, w.Page()) << "the merchant may go back and complete it";
        EXPECT_FALSE(w.Finished());
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::string::npos, boxes[0].find(missing[0] + "\n"));
        answer = win32::kIdYes;
        ASSERT_TRUE(w.Next());
        EXPECT_TRUE(w.Finished());
    }

    // Screens filled in: nothing to say.
    owned = std::make_unique<SetupData>(Fresh());
    owned->startupMarker = 1;
    boxes.clear();
    SetupWizard w = Make();
    ToSelection(w, 1);
    ASSERT_TRUE(w.Next());
    WalkScreens(w, {{"Terminal ID", "abc"}});
    EXPECT_EQ(std::vector<std::string>{}, w.MissingFields());
    for (int page = 0; page < 4; ++page) ASSERT_TRUE(w.Next());
    EXPECT_TRUE(w.Finished());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace zqsetup::testing
