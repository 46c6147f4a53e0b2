// Installment plans: the file and its name, the due rule, the entry page, the transmit page and
// the frame's saves on merchant and training changes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "common/card_swipe.h"
#include "common/screen_templates.h"
#include "dialogs/merchants.h"
#include "dialogs/settings_pages.h"
#include "installments/installment_pages.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

using win32::clock::LocalDateTime;

struct Plan {
    std::string account = "4111111111111111", expiry = "12/28", amount = "10.00", count = "12",
                start = "01/15/2026", frequency = "M", made = "0", last = "0/0/0", tracks = "",
                comment = "INV 1", zip = "12345", address = "1 MAIN ST", tax = "0.50";
    std::string Line() const {
        return InstallmentRecord({"ANN", comment, account, expiry, amount, zip, address, count,
                                  start, frequency, made, last, "JO SMITH", tax, tracks});
    }
};

struct InstallmentsTest : StationTest {
    CInstallmentsForm* form = nullptr;
    CPageSet sales;

    void SetUp() override {
        StationTest::SetUp();
        frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
        app->m_bAddressFields = 1;
        win32::clock::use_manual({2026, 3, 15, 10, 0, 0, 0});
        view.installments = std::make_unique<CInstallmentsForm>(frame.get(), &view);
        form = view.installments.get();
    }
    fs::path InsFile() const { return dir / "VANDRELL.INS"; }
    // A sale definition of the credit page set with every kind of field the billing fills.
    void SaleDefinition() {
        auto sale = std::make_unique<CTransactionDef>(&sales);
        sale->m_strCode = "C1";
        struct F {
            const char* code;
            const char* label;
            short min, max;
            bool required;
        };
        const F fields[] = {{"CMc", "CLERK", 0, 25, false},  {"CMM", "COMMENT", 6, 8, false},
                            {"ACT", "ACCOUNT", 0, 19, true}, {"EXP", "EXPIRY", 0, 4, true},
                            {"AMT", "AMOUNT", 0, 10, true},  {"ZIP", "ZIP", 0, 9, false},
                            {"ADD", "STREET", 0, 20, false}, {"CMx", "TAX", 0, 9, false},
                            {"ZZa", "O'Hara", 0, 9, false},  {"001", "SKIPPED", 0, 9, false},
                            {"CMz", "ITEMS", 0, 2, true},    {"XYZ", "OTHER", 0, 2, false}};
        for (const F& f : fields) {
            auto def = std::make_unique<CFieldDef>();
            def->m_strCode = f.code, def->m_strLabel = f.label;
            def->m_nMinLength = f.min, def->m_nMaxLength = f.max, def->m_bRequired = f.required;
            def->m_nFieldIndex = static_cast<unsigned char>(sale->m_arrFields.size());
            sale->m_arrFields.push_back(std::move(def));
        }
        sales.m_arrTransactions.push_back(std::move(sale));
        view.pageSets[0].reset(&sales);
    }
    void TearDown() override {
        (void)view.pageSets[0].release();
        StationTest::TearDown();
    }
    // The sales the engine was asked for (the bridge first starts the engine and sends modes).
    std::vector<SeenRequest> Sales() const {
        std::vector<SeenRequest> sales;
        for (const auto& r : requests)
            if (r.text.rfind("\"C1\"", 0) == 0) sales.push_back(r);
        return sales;
    }
    CInstallmentPage& Entry() {
        form->CreatePages();
        return *form->entry;
    }
};

TEST_F(InstallmentsTest, TheFileIsNamedByTheFramesModesAndARefusedMerchantIdNamesNone) {
    struct Case {
        bool training, multi;
        const char* merchant;
        const char* name;
        bool ok;
    } cases[] = {{true, true, "0002", "/ZQTR0002.INS", true},
                 {false, true, "0007", "/VAND0007.INS", true},
                 {true, false, "0002", "/ZQTRAING.INS", true},
                 {false, false, "", "/VANDRELL.INS", true},
                 {false, true, "../x", "", false},
                 {false, true, "00/2", "", false}};
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(c.ok, InstallmentFileName("/st/", c.training, c.multi, c.merchant, path));
        if (c.ok) {
            EXPECT_EQ(std::string("/st") + c.name, path);
        }
    }
    // Through the view: a refused id tells 13021 and touches no file anywhere.
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiMerchant = true;
        s.m_strMerchantId = "../x";
    });
    Entry();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("cannot be opened")) << boxes[0];
    form->m_list.AppendRecord(Plan().Line());
    view.SaveInstallmentFile();
    EXPECT_EQ(2u, boxes.size());
    for (const auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(std::string::npos, e.path().string().find("VAND")) << e.path();
}

TEST_F(InstallmentsTest, SavedRowsReadBackWithEveryFieldInPlace) {
    Entry();
    EXPECT_TRUE(fs::exists(InsFile())) << "a missing file is created empty";
    Plan a;
    a.comment = "INV 1, PART 2";
    Plan b;
    b.count = "-1", b.comment = "say \"hi\"", b.tracks = "%B4111^SMITH/JO^2812?;4111=2812?";
    form->m_list.AppendRecord(a.Line());
    form->m_list.AppendRecord(b.Line());
    ASSERT_EQ("1 MAIN ST", form->m_list.rows[0][5]) << "address in column 5";
    ASSERT_EQ("12345", form->m_list.rows[0][6]) << "ZIP in column 6";
    view.SaveInstallmentFile();
    struct stat st {};
    ASSERT_EQ(0, ::stat(InsFile().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    const std::string bytes = Read(InsFile());
    EXPECT_EQ(a.Line() + "\r\n", bytes.substr(0, a.Line().size() + 2));

    view.SetInstallmentFileName();
    ASSERT_EQ(2, form->m_list.Count());
    EXPECT_EQ(a.Line(), form->m_list.RecordOf(0));
    EXPECT_EQ("INV 1, PART 2", form->m_list.rows[0][1]);
    EXPECT_EQ("say ~hi~", form->m_list.rows[1][1]) << "a quote would shift the fields";
    EXPECT_EQ(b.tracks, form->m_list.rows[1][14]);

    // LF-only lines read as CR LF ones; a file of 20 bytes or less gives nothing.
    Write(InsFile(), a.Line() + "\n" + b.Line() + "\n");
    view.SetInstallmentFileName();
    EXPECT_EQ(2, form->m_list.Count());
    EXPECT_EQ(b.Line(), form->m_list.RecordOf(1));
    Write(InsFile(), std::string(20, 'x'));
    view.SetInstallmentFileName();
    EXPECT_EQ(0, form->m_list.Count());
    // A last line shorter than 21 bytes is not read.
    Write(InsFile(), a.Line() + "\r\n\"short\"\r\n");
    view.SetInstallmentFileName();
    EXPECT_EQ(1, form->m_list.Count());
}

TEST_F(InstallmentsTest, FieldsOfShortLinesAreEmptyAndReplacingRebuildsAllFifteen) {
    const std::string line = "\"A\",\"B\",\"C\"";
    EXPECT_EQ("A", GetInstallmentField(line, 0));
    EXPECT_EQ("C", GetInstallmentField(line, 2));
    EXPECT_EQ("", GetInstallmentField(line, 3));
    EXPECT_EQ("", GetInstallmentField("\"A\",\"", 1));
    const std::string replaced = ReplaceInstallmentField(line, 10, "3");
    EXPECT_EQ("3", GetInstallmentField(replaced, 10));
    EXPECT_EQ("C", GetInstallmentField(replaced, 2));
    EXPECT_EQ("", GetInstallmentField(replaced, 14));
    EXPECT_EQ(14u, static_cast<std::size_t>(std::count(replaced.begin(), replaced.end(), ',')));
}

TEST_F(InstallmentsTest, ASaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    Entry();
    form->m_list.AppendRecord(Plan().Line());
    view.SaveInstallmentFile();
    const std::string saved = Read(InsFile());
    ASSERT_FALSE(saved.empty());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        form->entry->beforeRename = [](int) {
            raise(SIGKILL);
            return true;
        };
        form->m_list.Clear();
        view.SaveInstallmentFile();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(saved, Read(InsFile()));
    form->m_list.Clear();
    view.SaveInstallmentFile();
    EXPECT_EQ("", Read(InsFile())) << "a left-over work file does not stop the next save";
}

TEST_F(InstallmentsTest, DueRuleByFrequency) {
    struct Case {
        const char* frequency;
        const char* start;
        const char* made;
        LocalDateTime now;
        bool due;
    } cases[] = {
        {"B", "03/01/2026", "0", {2026, 3, 15, 0, 0, 0, 0}, true},
        {"B", "03/01/2026", "0", {2026, 3, 14, 23, 59, 0, 0}, false},
        {"M", "01/31/2026", "0", {2026, 2, 28, 12, 0, 0, 0}, false},
        {"M", "01/31/2026", "0", {2026, 3, 1, 12, 0, 0, 0}, true},
        {"Q", "01/10/2026", "0", {2026, 4, 10, 8, 0, 0, 0}, true},
        {"Q", "01/10/2026", "0", {2026, 4, 9, 8, 0, 0, 0}, false},
        {"Q", "01/10/2026", "1", {2026, 7, 9, 8, 0, 0, 0}, false},
        {"Q", "01/10/2026", "1", {2026, 7, 10, 8, 0, 0, 0}, true},
        {"H", "01/10/2026", "0", {2026, 7, 10, 8, 0, 0, 0}, true},
        {"H", "01/10/2026", "0", {2026, 7, 9, 8, 0, 0, 0}, false},
        {"Y", "05/20/2020", "7", {2026, 12, 31, 8, 0, 0, 0}, false},
        {"Y", "05/20/2025", "0", {2026, 5, 20, 8, 0, 0, 0}, true},
        {"Y", "05/20/2025", "0", {2026, 5, 19, 8, 0, 0, 0}, false},
        {"30", "02/13/2026", "0", {2026, 3, 15, 8, 0, 0, 0}, true},
        {"30", "02/14/2026", "0", {2026, 3, 15, 8, 0, 0, 0}, false},
        {"0", "01/01/2020", "0", {2026, 3, 15, 8, 0, 0, 0}, false},
        {"W", "03/08/2026", "0", {2026, 3, 15, 8, 0, 0, 0}, true},
        {"W", "03/08/2026", "1", {2026, 3, 15, 8, 0, 0, 0}, false},
        {"W", "01/01/2027", "0", {2026, 3, 15, 8, 0, 0, 0}, false},
        {"W", "03/20/2026", "0", {2026, 3, 15, 8, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Plan p;
        p.frequency = c.frequency, p.start = c.start, p.made = c.made;
        EXPECT_EQ(c.due, IsInstallmentDue(p.Line(), c.now))
            << c.frequency << " " << c.start << " made " << c.made << " on " << c.now.month << "/"
            << c.now.day;
    }
    EXPECT_EQ(2, PaymentsBehind(Plan().Line(), 2));
    EXPECT_EQ(0, PaymentsBehind(Plan().Line(), 0));
}

struct EntryCase {
    const char* what;
    std::function<void(CInstallmentPage&)> change;
    const char* message;  // empty: stored
    int focus;
};

TEST_F(InstallmentsTest, EntryPageChecksEachPlanBeforeItIsStored) {
    const std::string missing = Msg(kInstallmentFieldMissing);
    const std::vector<EntryCase> cases = {
        {"semi-monthly on the 10th",
         [](CInstallmentPage& p) {
             p.SetFrequency("B");
             p.m_strStartDate = "03/10/2026";
         },
         "For semi-monthly installments, the Start Date must be either the 1st or the 15th of the "
         "month.",
         inst::kStartDate},
        {"semi-monthly on the 15th",
         [](CInstallmentPage& p) {
             p.SetFrequency("B");
             p.m_strStartDate = "03/15/2026";
         },
         "", 0},
        {"ZIP of four digits", [](CInstallmentPage& p) { p.m_strZip = "1234"; },
         "ZIP CODE must be 5 to 9 numbers only!", inst::kZip},
        {"ZIP with a letter", [](CInstallmentPage& p) { p.m_strZip = "1234A"; },
         "ZIP CODE must be 5 to 9 numbers only!", inst::kZip},
        {"no ZIP", [](CInstallmentPage& p) { p.m_strZip.clear(); }, "", 0},
        {"zero amount", [](CInstallmentPage& p) { p.m_strAmount = "0.00"; },
         "This field must have an amount greater than zero!", inst::kAmount},
        {"amount with a letter", [](CInstallmentPage& p) { p.m_strAmount = "1O.00"; },
         "This field must be numeric only!", inst::kAmount},
        {"tax with a letter", [](CInstallmentPage& p) { p.m_strTax = "x"; },
         "This field must be numeric only!", inst::kTax},
        {"no date", [](CInstallmentPage& p) { p.m_strStartDate = "13/01/2026"; },
         "Date format must be mm/dd/yyyy", inst::kStartDate},
        {"1000 days",
         [](CInstallmentPage& p) {
             p.SetFrequency("N");
             p.m_nDays = 1000;
         },
         missing.c_str(), inst::kDays},
        {"0 days",
         [](CInstallmentPage& p) {
             p.SetFrequency("N");
             p.m_nDays = 0;
         },
         missing.c_str(), inst::kDays},
        {"999 days",
         [](CInstallmentPage& p) {
             p.SetFrequency("N");
             p.m_nDays = 999;
         },
         "", 0},
        {"no account", [](CInstallmentPage& p) { p.m_strAccount.clear(); }, missing.c_str(),
         inst::kAccount},
        {"no count", [](CInstallmentPage& p) { p.m_nPaymentCount = 0; }, missing.c_str(),
         inst::kLimited},
    };
    for (const EntryCase& c : cases) {
        CInstallmentPage& page = Entry();
        page.ClearForm();
        form->m_list.Clear();
        boxes.clear();
        page.m_nFocus = 0;
        page.m_strAccount = "4111111111111111", page.m_strExpiry = "12/28",
        page.m_strAmount = "10.00", page.m_strStartDate = "03/15/2026", page.m_nPaymentCount = 3,
        page.m_strZip = "12345";
        c.change(page);
        page.OnCommand(inst::kAdd);
        if (*c.message == '\0') {
            EXPECT_EQ(1, form->m_list.Count()) << c.what << (boxes.empty() ? "" : ": " + boxes[0]);
            EXPECT_TRUE(boxes.empty()) << c.what;
            if (page.m_strFrequency == "N") {
                EXPECT_EQ("999", GetInstallmentField(form->m_list.RecordOf(0), plan::kFrequency));
            }
        } else {
            EXPECT_EQ(0, form->m_list.Count()) << c.what;
            ASSERT_FALSE(boxes.empty()) << c.what;
            EXPECT_EQ(c.message, boxes[0]) << c.what;
            EXPECT_EQ(c.focus, page.m_nFocus) << c.what;
        }
    }
}

TEST_F(InstallmentsTest, EntryPageStoresUnlimitedPlansAndSavesAChangedPlanAtTheEnd) {
    CInstallmentPage& page = Entry();
    auto fill = [&](const char* account) {
        page.m_strAccount = account, page.m_strExpiry = "12/28", page.m_strAmount = "25.00",
        page.m_strStartDate = "03/15/2026", page.m_strComment = "C";
    };
    fill("4111111111111111");
    page.OnCommand(inst::kUnlimited);
    EXPECT_FALSE(page.controls[inst::kPaymentCount].enabled);
    EXPECT_TRUE(page.controls[inst::kAdd].enabled);
    page.OnCommand(inst::kAdd);
    ASSERT_EQ(1, form->m_list.Count()) << (boxes.empty() ? "" : boxes[0]);
    fill("5454545454545454");
    page.m_nPaymentCount = 2;
    page.OnCommand(inst::kAdd);
    ASSERT_EQ(2, form->m_list.Count());
    const std::string first = form->m_list.RecordOf(0);
    EXPECT_EQ("-1", GetInstallmentField(first, plan::kPaymentCount));
    EXPECT_EQ("25.00", GetInstallmentField(first, plan::kAmount));
    EXPECT_EQ("0/0/0", GetInstallmentField(first, plan::kLastPayment));
    EXPECT_EQ(form->m_list.RecordOf(1), form->m_strRecordBuffer);
    EXPECT_EQ(InstallmentFileBytes(form->m_list), Read(InsFile())) << "kept after each edit";

    // The first row reloads unlimited; changed and saved, it replaces itself at the end.
    form->OnListDblClk(0);
    EXPECT_EQ(2, page.m_nMode);
    EXPECT_TRUE(page.controls[inst::kUnlimited].checked);
    EXPECT_FALSE(page.controls[inst::kPaymentCount].enabled);
    EXPECT_TRUE(page.controls[inst::kDelete].enabled);
    page.m_strAmount = "30.00";
    page.OnFieldChange(inst::kAmount);
    EXPECT_TRUE(page.controls[inst::kSave].enabled);
    page.OnCommand(inst::kSave);
    ASSERT_EQ(2, form->m_list.Count());
    EXPECT_EQ("5454545454545454", form->m_list.rows[0][plan::kAccount]);
    EXPECT_EQ("30.00", form->m_list.rows[1][plan::kAmount]);
    EXPECT_EQ("-1", form->m_list.rows[1][plan::kPaymentCount]);

    // A purchase card warns; Cancel returns to the account, OK stores the plan.
    fill("4055010000000005");
    page.m_nPaymentCount = 1;
    boxes.clear();
    int answer = win32::kIdCancel;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return answer;
    });
    page.OnCommand(inst::kAdd);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("Warning! The account # you have entered is for a Purchase Card."));
    EXPECT_EQ(inst::kAccount, page.m_nFocus);
    EXPECT_EQ(2, form->m_list.Count());
    answer = win32::kIdOk;
    page.OnCommand(inst::kAdd);
    EXPECT_EQ(3, form->m_list.Count());
}

TEST_F(InstallmentsTest, ASwipeFillsTheCardFieldsAndTypingEmptiesTheTracks) {
    CInstallmentPage& page = Entry();
    CCardTrackData card;
    card.m_strTrack1 = "%B4111111111111111^SMITH/JO^2812101?";
    card.m_strTrack2 = ";4111111111111111=2812101?";
    card.ParseTracks();
    page.FillFromSwipe(1, &card, nullptr);
    EXPECT_EQ("4111111111111111", page.m_strAccount);
    EXPECT_EQ("12/28", page.m_strExpiry);
    EXPECT_EQ(card.m_strTrack1 + card.m_strTrack2, page.m_strTracks);
    EXPECT_FALSE(page.controls[inst::kAccount].enabled);
    page.OnFieldChange(inst::kName);
    EXPECT_EQ("", page.m_strTracks);
}

TEST_F(InstallmentsTest, TransmitBillsDuePlansAndRecordsEachApproval) {
    SaleDefinition();
    Entry();
    Plan approved;  // due: monthly from 01/15, no payment
    approved.account = "4111111111111111";
    Plan refused = approved;
    refused.account = "5454545454545454";
    Plan later = approved;  // not due: paid today
    later.made = "2", later.last = "03/15/2026";
    for (const Plan& p : {approved, refused, later}) form->m_list.AppendRecord(p.Line());
    answer = [&](const std::string& text) {
        // The first approval is on the disk before the next plan is billed.
        if (text.find("5454") != std::string::npos) {
            EXPECT_NE(std::string::npos, Read(InsFile()).find("\"1\",\"03/15/2026\""));
        }
        return std::pair<std::string, int>{
            text.find("4111") != std::string::npos ? "Y123456" : "NDECLINED", 0};
    };
    form->transmit->OnTransmit();
    CInstallmentTransmitPage& t = *form->transmit;
    EXPECT_EQ("Done: 2 transactions due. 1 approved.", t.m_strStatus);
    EXPECT_EQ(3u, t.m_nProcessed);
    EXPECT_EQ(1u, t.m_nApproved);
    EXPECT_EQ(2u, t.m_nNotApproved);
    const std::vector<SeenRequest> sales = Sales();
    ASSERT_EQ(2u, sales.size());
    EXPECT_TRUE(sales[0].withCallback);
    EXPECT_EQ(
        "\"C1\",\"ANN\",\"INV 1 \",\"4111111111111111\",\"1228\",\"10.00\",\"12345\",\"1 MAIN ST\","
        "\"0.50\",\"OHara\",\" 0\",\"\"\n",
        sales[0].text);
    EXPECT_EQ(255u, sales[0].answerSize);
    EXPECT_EQ("1", form->m_list.rows[0][plan::kPaymentsMade]);
    EXPECT_EQ("03/15/2026", form->m_list.rows[0][plan::kLastPayment]);
    EXPECT_EQ("0", form->m_list.rows[1][plan::kPaymentsMade]);
    EXPECT_EQ(InstallmentFileBytes(form->m_list), Read(InsFile()));

    // Nothing approved.
    answer = [](const std::string&) { return std::pair<std::string, int>{"NDECLINED", 0}; };
    form->m_list.Clear();
    form->m_list.AppendRecord(refused.Line());
    t.OnTransmit();
    EXPECT_EQ("Done: 1 transactions due.  0 Approved.", t.m_strStatus);
    form->m_list.Clear();
    t.OnTransmit();
    EXPECT_EQ("Done: 0 transactions due.  0 Approved.", t.m_strStatus);
    EXPECT_EQ("", Read(InsFile()));

    // Off-line mode sends nothing.
    requests.clear();
    form->m_list.AppendRecord(approved.Line());
    frame->ChangeSettings([&](StationSettings& s) { s.m_bOffLineMode = true; });
    t.OnTransmit();
    EXPECT_TRUE(Sales().empty());
    EXPECT_EQ(
        "Warning! You are in Off-Line Mode. You must return to Real Time Mode before "
        "transmitting Installments.",
        boxes.back());
}

TEST_F(InstallmentsTest, TheSaleCarriesTracksAddressesAndExpiriesAsTheSettingsSay) {
    SaleDefinition();
    Entry();
    CInstallmentTransmitPage& t = *form->transmit;
    auto send = [&](const Plan& p, LocalDateTime now) {
        win32::clock::use_manual(now);
        requests.clear();
        form->m_list.Clear();
        form->m_list.AppendRecord(p.Line());
        t.OnTransmit();
        return Sales().empty() ? std::string() : Sales()[0].text;
    };
    Plan swiped;
    swiped.expiry = "12/05";
    swiped.start = "01/15/2005";
    swiped.tracks = "%B4111^SMITH^0512?;4111=0512?";
    const std::string sent = send(swiped, {2005, 3, 15, 9, 0, 0, 0});
    EXPECT_NE(std::string::npos, sent.find("\"1205B4111^SMITH^0512?;4111=0512?\"")) << sent;
    t.ShowCurrent(swiped.Line());
    EXPECT_EQ("411111111111XXXX 12/05 10.00", t.m_strStatus) << "the account is masked";

    app->m_bAddressFields = 0;
    const std::string plain = send(Plan(), {2026, 3, 15, 9, 0, 0, 0});
    EXPECT_NE(std::string::npos, plain.find("\"10.00\",\"\",\"\",\"0.50\"")) << plain;

    // On March 31 an April expiry of the same year is April 30; on July 1 June is over.
    Plan april;
    april.expiry = "04/26";
    EXPECT_NE("", send(april, {2026, 3, 31, 9, 0, 0, 0}));
    Plan june;
    june.expiry = "06/26";
    EXPECT_EQ("", send(june, {2026, 7, 1, 9, 0, 0, 0}));
    Plan done;
    done.count = "3", done.made = "3";
    EXPECT_EQ("", send(done, {2026, 9, 1, 9, 0, 0, 0}));

    // Paid today is not billed again, whatever the station's date format.
    app->m_nDateFormat = 1;
    Plan paid;
    paid.start = "01/15/2026", paid.made = "0", paid.last = "03/15/2026";
    EXPECT_EQ("", send(paid, {2026, 3, 15, 9, 0, 0, 0}));
    paid.last = "02/15/2026";
    EXPECT_NE("", send(paid, {2026, 3, 15, 9, 0, 0, 0}));
}

TEST_F(InstallmentsTest, MerchantAndTrainingChangesSaveToTheOldFileAndReadTheNewOne) {
    Entry();
    form->m_list.AppendRecord(Plan().Line());
    frame->ChangeSettings([&](StationSettings& s) { s.m_bTrainingMode = true; });
    const ModesBefore before{false, false, false};
    AfterSettingsSheet(*frame, before, {});
    EXPECT_EQ(0, form->m_list.Count()) << "the training file is empty";
    EXPECT_NE(std::string::npos, Read(InsFile()).find("4111111111111111"));
    EXPECT_EQ(dir / "ZQTRAING.INS", fs::path(form->m_strPath));

    // Command 31914 saves the list.
    Plan other;
    other.account = "5454545454545454";
    form->m_list.AppendRecord(other.Line());
    frame->OnCommand(cmd::kInstallments, false);
    EXPECT_NE(std::string::npos, Read(dir / "ZQTRAING.INS").find("5454"));
}

TEST_F(InstallmentsTest, ChoosingAnotherMerchantSavesItsPlansAndReadsTheOthers) {
    const std::map<std::string, std::string> items{{"11", "YR"}, {"26", "Y825"}, {"12", "YTwelve"},
                                                   {"32", "Y3"}, {"33", "Y-"},   {"34", "Y-"},
                                                   {"56", "Y1"}, {"29", "Y0"},   {"27", "Y4"},
                                                   {"28", "Y1"}, {"30", "Y1"},   {"58", "Y250"}};
    app->m_bEngineReady = true;
    answer = [&](const std::string& text) -> std::pair<std::string, int> {
        if (text.rfind("\"UI\",\"", 0) != 0) return {"YOK", 0};
        const auto f = items.find(text.substr(6, 2));
        return {f == items.end() ? "N" : f->second, 0};
    };
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiMerchant = true;
        s.m_strMerchantId = "0001", s.m_strMerchantName = "Alpha";
        s.m_arrMerchants = {"0001Alpha", "0002Beta"};
    });
    Entry();
    EXPECT_EQ(dir / "VAND0001.INS", fs::path(form->m_strPath));
    form->m_list.AppendRecord(Plan().Line());
    ChooseMerchantEntry(*frame, 1);
    ASSERT_EQ("0002", frame->Settings().m_strMerchantId) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_NE(std::string::npos, Read(dir / "VAND0001.INS").find("4111111111111111"));
    EXPECT_EQ(dir / "VAND0002.INS", fs::path(form->m_strPath));
    EXPECT_EQ(0, form->m_list.Count());
}

}  // namespace
}  // namespace station::testing
