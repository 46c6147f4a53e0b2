// Submitting a sale: the request text with its checks and the debit PIN, the answer in the
// status window, receipts and reports on the recording printer, line items, VAT rates and the
// look-up files.
#include <deque>

#include "devicesim.h"
#include "form/form_view.h"
#include "form/trans_entry_dlg.h"
#include "form/vat_rates.h"
#include "printer/document.h"
#include "station_fixture.h"
#include "zovapi.h"

namespace station::testing {
namespace {

using Answer = std::pair<std::string, int>;
using zov::devicesim::Bytes;
using zov::devicesim::SerDevControlFrame;
using zov::devicesim::SerDevPeer;

struct SubmitTest : StationTest {
    std::unique_ptr<TransactionFormView> form;
    CTransactionDef* page = nullptr;
    CTransEntryDlg* dlg = nullptr;
    std::deque<int> replies;  // the clerk's answers to the next message boxes

    void SetUp() override {
        StationTest::SetUp();
        win32::clock::use_manual({2026, 3, 15, 10, 20, 30, 0});
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            if (replies.empty()) return win32::default_button_answer(r.style);
            const int reply = replies.front();
            replies.pop_front();
            return reply;
        });
        form = std::make_unique<TransactionFormView>(&ui);
        frame->AttachView(form.get());
        app->Attach(frame.get(), form.get(), &ui);
        app->m_bEngineReady = true;
        app->m_nAmountFormat = 0;
        app->m_fItem26 = 10000.0f;
        frame->ChangeSettings([&](StationSettings& s) { s.m_bDebugMode = false; });
        EngineRequest modes(RequestText({"UI", "0"}), 255, nullptr);
        app->SendEngineRequest(modes.block(), false);
        form->m_dataFiles.m_strBatchLetters = "CV";
        form->m_record.m_strHeader[1] = "SHOP";
        for (int i = 2; i <= 4; ++i) form->m_record.m_strHeader[i] = "LINE " + std::to_string(i);
        frame->ChangeSettings([&](StationSettings& s) {
            s.m_strReceiptDriver = s.m_strReportDriver = "lp";
            s.m_strReceiptDevice = s.m_strReportDevice = "desk";
            s.m_strReceiptPort = s.m_strReportPort = "LP:desk";
        });
        printer::record_documents(true);
        printer::clear_recorded_documents();
        requests.clear();
    }
    void TearDown() override {
        form.reset();
        printer::record_documents(false);
        printer::clear_recorded_documents();
        StationTest::TearDown();
    }

    // A page of the given payment kind ('C', 'D', 'G') with fields added by Field.
    void Page(char payment, const char* code, const char* layout, char processor = 'V') {
        const int kind = payment == 'C' ? 0 : payment == 'D' ? 1 : 2;
        auto set = std::make_unique<CPageSet>();
        set->m_cPaymentKind = payment, set->m_cProcessorKey = processor;
        auto def = std::make_unique<CTransactionDef>(set.get());
        def->m_strCode = code, def->m_strName = "Sale", def->m_strLayoutKey = layout;
        def->m_pPage = std::make_shared<CPageWindow>();
        page = def.get();
        set->m_arrTransactions.push_back(std::move(def));
        form->m_pageSets[kind] = std::move(set);
    }
    CFieldDef& Field(const char* code, const char* label, int cls, int type, bool display = true) {
        auto f = std::make_unique<CFieldDef>();
        f->m_strCode = code, f->m_strLabel = label;
        f->m_nControlClass = cls, f->m_nValueKind = type, f->m_bDisplay = display;
        f->m_nMaxLength = 40;
        const int y = 10 + 16 * static_cast<int>(page->m_arrFields.size());
        f->m_nLabelX = 10, f->m_nLabelY = y, f->m_nLabelWidth = 65, f->m_nLabelHeight = 10;
        f->m_nControlX = 80, f->m_nControlY = y, f->m_nControlWidth = 90, f->m_nControlHeight = 12;
        f->m_nFieldIndex = static_cast<unsigned char>(page->m_arrFields.size());
        page->m_arrFields.push_back(std::move(f));
        return *page->m_arrFields.back();
    }
    CFieldDef& Edit(const char* code, const char* label, int type = 1) {
        return Field(code, label, CFieldDef::kClassNumberEdit, type);
    }
    // Builds the page window and shows the page's list kind.
    void Open(char industry = 'R') {
        const int kind = page->m_pOwner->m_cPaymentKind == 'C'   ? 0
                         : page->m_pOwner->m_cPaymentKind == 'D' ? 1
                                                                 : 2;
        form->m_keys = {industry, page->m_pOwner->m_cProcessorKey, '-', '-'};
        auto window = std::make_unique<CTransEntryDlg>(*page, form.get());
        CDlgTemplateBuilder builder;
        builder.BuildAndCreate(*window, nullptr, false);
        window->OnInitDialog();
        dlg = window.get();
        form->m_pageDialogs[page->m_pPage.get()] = std::move(window);
        form->m_tabs[kind].tabs = {{"Sale", page}};
        form->SelectListKind(kind);
        requests.clear();
    }
    PageControl& Input(const char* code) {
        return *dlg->Control(dlg->FieldByCode(code)->controlId);
    }
    std::string Build() {
        std::string request;
        return dlg->BuildRequest(request) ? request : "refused";
    }
    void CreditPage() {
        Page('C', "C1", "ACT,EXP,AMT");
        Edit("ACT", "Account", 0);
        Edit("EXP", "Expiry Date", 0);
        Edit("AMT", "Amount", 5);
    }
    void TypeCredit(const char* amount = "12.34") {
        Input("ACT").text = "4111111111111111";
        Input("EXP").text = "12/28";
        Input("AMT").text = amount;
    }
    std::vector<printer::RecordedDocument> Printed() const { return printer::recorded_documents(); }
};

TEST_F(SubmitTest, CreditRequestAndItsReceiptRecord) {
    CreditPage();
    Open();
    TypeCredit();
    EXPECT_EQ("\"C1\",\"4111111111111111\",\"2812\",\"12.34\"\n", Build());
    const CTransRecord& r = form->m_record;
    EXPECT_EQ(0, r.m_nKind);
    EXPECT_EQ("XXXXXXXXXXXX1111", r.m_strField[0]);
    EXPECT_EQ("12/28", r.m_strField[1]);
    EXPECT_EQ("12.34", r.m_strField[7]);
    EXPECT_EQ("SALE", r.m_strField[16]);
    // The account is the first extra field: the receipt's extra line shows it masked too.
    EXPECT_EQ("XXXXXXXXXXXX1111", r.m_strField[8]);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SubmitTest, FieldChecks) {
    // A zero amount: Yes keeps the focus in the amount, No sends it.
    CreditPage();
    Open();
    TypeCredit("0");
    replies = {win32::kIdYes};
    EXPECT_EQ("refused", Build());
    EXPECT_EQ(std::vector<std::string>{Msg(kAskZeroAmount)}, boxes);
    EXPECT_EQ(Input("AMT").id, dlg->focusedId);
    replies = {win32::kIdNo};
    EXPECT_EQ("\"C1\",\"4111111111111111\",\"2812\",\"0.00\"\n", Build());
    EXPECT_EQ("0.00", Input("AMT").text);
    EXPECT_TRUE(requests.empty());

    struct Case {
        const char* name;
        std::function<void(SubmitTest&)> setUp;
        std::string request, box;
    };
    const Case cases[] = {
        {"constant of the template",
         [](SubmitTest& t) { t.Field("ZZ1", "O'Hara", CFieldDef::kClassNumberEdit, 1, false); },
         "\"C1\",\"4111111111111111\",\"2812\",\"12.34\",\"OHara\"\n", ""},
        {"quote in a template text",
         [](SubmitTest& t) {
             t.Field("ZZ2", "Say \"hi\"\r\n", CFieldDef::kClassNumberEdit, 1, false);
         },
         "\"C1\",\"4111111111111111\",\"2812\",\"12.34\",\"Say ~hi~~~\"\n", ""},
        {"three line items",
         [](SubmitTest& t) {
             t.Field("CMz", "Items", CFieldDef::kClassNumberEdit, 1, false).m_bRequired = true;
             t.form->m_lineItems.rows.resize(3);
         },
         "\"C1\",\"4111111111111111\",\"2812\",\"12.34\",\" 3\"\n", ""},
        {"120 line items",
         [](SubmitTest& t) {
             t.Field("CMz", "Items", CFieldDef::kClassNumberEdit, 1, false).m_bRequired = true;
             t.form->m_lineItems.rows.resize(120);
         },
         "\"C1\",\"4111111111111111\",\"2812\",\"12.34\",\"20\"\n", ""},
        {"exact length",
         [](SubmitTest& t) {
             CFieldDef& pin = t.Edit("PIN", "Pin");
             pin.m_nMinLength = pin.m_nMaxLength = 4;
         },
         "refused", "PIN field should contain 4 characters !"},
        {"minimum length",
         [](SubmitTest& t) {
             CFieldDef& zip = t.Edit("ZIP", "Zip");
             zip.m_nMinLength = 5, zip.m_nMaxLength = 9;
         },
         "refused", "ZIP field should contain at least 5 characters !"},
        {"required for Visa only, on a MasterCard",
         [](SubmitTest& t) {
             CFieldDef& f = t.Edit("NTE", "Note");
             f.m_bRequired = true, f.m_strRestriction = "V";
         },
         "\"C1\",\"5413330089010434\",\"2812\",\"12.34\",\"\"\n", ""},
        {"required for every card",
         [](SubmitTest& t) {
             CFieldDef& f = t.Edit("NTE", "Note");
             f.m_bRequired = true, f.m_strRestriction = "0";
         },
         "refused", "The NOTE field is required !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<TransactionFormView>(&ui);
        frame->AttachView(form.get());
        app->Attach(frame.get(), form.get(), &ui);
        CreditPage();
        c.setUp(*this);
        Open('3');
        TypeCredit();
        if (std::string(c.name).find("MasterCard") != std::string::npos)
            Input("ACT").text = "5413330089010434";
        if (PageField* pin = dlg->FieldByCode("PIN")) dlg->Control(pin->controlId)->text = "12";
        if (PageField* zip = dlg->FieldByCode("ZIP")) dlg->Control(zip->controlId)->text = "123";
        if (dlg->m_nLineItemId) dlg->Control(dlg->m_nLineItemId)->enabled = true;
        boxes.clear();
        EXPECT_EQ(c.request, Build());
        EXPECT_EQ(c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box},
                  boxes);
        if (std::string(c.name).find("line items") != std::string::npos) {
            EXPECT_TRUE(form->m_submission.carriesLineItems);
            EXPECT_TRUE(form->m_lineItems.visible);
        }
    }
}

TEST_F(SubmitTest, RequiredForCardRules) {
    EXPECT_TRUE(CTransEntryDlg::IsRequiredForCard("", "", "0"));
    EXPECT_FALSE(CTransEntryDlg::IsRequiredForCard("MasterCard", "M", "V"));
    EXPECT_TRUE(CTransEntryDlg::IsRequiredForCard("Visa", "V", "V"));
    EXPECT_FALSE(CTransEntryDlg::IsRequiredForCard("", "", "V"));
    EXPECT_TRUE(CTransEntryDlg::IsRequiredForCard("", "", "X"));
}

// The debit page against the simulated PIN pad on COM2.
struct DebitTest : SubmitTest {
    std::unique_ptr<SerDevPeer> pad;
    std::string keyAnswer = "Y" + std::string(16, 'K');
    const std::string block = "0123456789ABCDEF";

    void SetUp() override {
        SubmitTest::SetUp();
        pad = std::make_unique<SerDevPeer>(2);
        frame->UseCardReader(zovSerDevBeginSession("COM2", ZOV_SERDEV_PINPAD, 1));
        ASSERT_GT(frame->CardReader(), 0);
        pad->Poll();
        answer = [this](const std::string& text) {
            return Answer{text == "\"UI\",\"22\",\"D\"" ? keyAnswer : "YOK", 0};
        };
        app->m_fItem58 = 1.5f;
        Page('D', "D1", "AMT", '4');
        Edit("AMT", "Amount", 5);
        Open();
        Input("AMT").text = "20.00";
        dlg->m_strRawTrack = dlg->m_strDebitTrack = ";5413330089010434=2812101?";
        dlg->m_strSwipedAccount = "5413330089010434";
    }
    void TearDown() override {
        zovSerDevEndSession(frame->CardReader());
        pad.reset();
        SubmitTest::TearDown();
    }
};

TEST_F(DebitTest, FeeQuestionAndThePinBlockFromThePad) {
    pad->After("70.", SerDevControlFrame("71.00000" + block));
    EXPECT_EQ(
        "\"D1\",\"20.00\",\"21.50\",\"5413330089010434\",\"\",\"5413330089010434=2812101\",\"" +
            block + "\"\n",
        Build());
    EXPECT_EQ(std::vector<std::string>{"A debit fee of 1.50 will be added to the Total amount."},
              boxes);
    EXPECT_EQ(std::string(16, 'K'), frame->WorkingKey());
    EXPECT_EQ(-1, frame->MasterKeyIndex());
    EXPECT_EQ(kWorkingKeyAnswerSize, static_cast<int>(requests[0].answerSize));
    EXPECT_FALSE(requests[0].withCallback);
    const CTransRecord& r = form->m_record;
    EXPECT_EQ(1, r.m_nKind);
    EXPECT_EQ("0434", r.m_strField[0]);
    EXPECT_EQ("21.50", r.m_strField[11]);
    EXPECT_EQ(Msg(kDebitCardName), r.m_strField[5]);
    for (const std::string& text : pad->texts()) EXPECT_NE(0u, text.rfind("04", 0)) << text;

    // Cancelling the fee question sends nothing to the pad.
    boxes.clear();
    replies = {win32::kIdCancel};
    const std::size_t frames = pad->texts().size();
    EXPECT_EQ("refused", Build());
    pad->Poll();
    EXPECT_EQ(frames, pad->texts().size());
}

TEST_F(DebitTest, WorkingKeyAnswersAndPadResults) {
    keyAnswer = "Y" + std::string(16, 'K') + "3";
    pad->After("70.", SerDevControlFrame("71.00000" + block));
    EXPECT_NE("refused", Build());
    EXPECT_EQ(3, frame->MasterKeyIndex());
    pad->Poll();
    bool selected = false;
    for (const std::string& text : pad->texts()) selected = selected || text == "043";
    EXPECT_TRUE(selected);

    for (int length : {16, 19}) {
        keyAnswer = "Y" + std::string(static_cast<std::size_t>(length - 1), 'K');
        boxes.clear();
        EXPECT_EQ("refused", Build()) << length;
        EXPECT_EQ(Msg(kNoWorkingKey), boxes.back()) << length;
        EXPECT_EQ(Msg(kQueryDone), ui.panes.back());
    }

    keyAnswer = "Y" + std::string(16, 'K');
    pad->After("70.", Bytes({zov::devicesim::kEot}));
    boxes.clear();
    EXPECT_EQ("refused", Build());
    EXPECT_EQ(Msg(kPinCancelled), boxes.back());

    // No swipe, or no pad.
    dlg->m_strRawTrack.clear();
    boxes.clear();
    EXPECT_EQ("refused", Build());
    EXPECT_EQ(std::vector<std::string>{Msg(kSwipeDebitFirst)}, boxes);
}

TEST_F(SubmitTest, AnswersAtASingleStation) {
    CreditPage();
    Open();
    std::vector<int> tipAsked;
    form->m_submission.askTip = [&](std::string& amount) {
        tipAsked.push_back(1);
        amount = "5.00";
        return true;
    };
    auto submit = [&](Answer reply) {
        answer = [reply](const std::string&) { return reply; };
        requests.clear();
        boxes.clear();
        printer::clear_recorded_documents();
        form->OnClear();
        TypeCredit();
        form->OnSubmit();
    };

    submit({"E BAD", 1});
    // The log keeps its lines without leading blanks.
    EXPECT_EQ(Msg(kRequestFailed).substr(1) + " : E BAD", form->StatusLog());
    EXPECT_FALSE(form->m_submit.enabled);
    EXPECT_EQ(kClearButtonId, form->m_submission.focusedControl);
    EXPECT_EQ(2, frame->StatusIndicator());
    EXPECT_FALSE(form->m_submission.busy);
    EXPECT_EQ(1u, requests.size());
    EXPECT_EQ(255u, requests[0].answerSize);
    EXPECT_TRUE(requests[0].withCallback);
    // Disabled Submit does nothing until Clear.
    form->OnSubmit();
    EXPECT_EQ(1u, requests.size());

    submit({"NDECLINED", 0});
    EXPECT_EQ(Msg(kAnswerDeclined) + "DECLINED", form->StatusLog());
    EXPECT_TRUE(Printed().empty());

    submit({"?ODD", 0});
    EXPECT_EQ(Msg(kAnswerError) + "?ODD", form->StatusLog());
    EXPECT_TRUE(Printed().empty());

    form->m_record.m_nCount = 1;
    form->SetReceiptCount(1);
    submit({"Y123456", 0});
    ASSERT_EQ(1u, Printed().size());
    EXPECT_EQ("RECEIPT", Printed()[0].name);
    EXPECT_EQ("03-15-2026", form->m_record.m_strField[2]);
    EXPECT_EQ("10:20:30", form->m_record.m_strField[4]);

    frame->ChangeSettings([&](StationSettings& s) { s.m_bOffLineMode = true; });
    submit({"Y123456", 0});
    EXPECT_EQ(Msg(kAddedToGroup), form->StatusLog());
    EXPECT_TRUE(Printed().empty());
    frame->ChangeSettings([&](StationSettings& s) { s.m_bOffLineMode = false; });
    EXPECT_TRUE(tipAsked.empty());
}

TEST_F(SubmitTest, AnApprovedSaleTakesItsStoredRecordsReferenceDateAndTime) {
    CreditPage();
    Open();
    form->m_dataFiles.m_strDataDir = dir.string() + "/";
    form->m_dataFiles.m_strSecondDir = dir.string();
    form->m_pageSets[0]->m_mapNameByCode["C1"] = "Sale";
    form->SetupListColumns();
    // The engine stores the sale in the batch file before it answers.
    std::string stored = "\"03-14-2026\",\"09:08:07\",\"K1\",\"A\",\"\",\"REF77\"";
    answer = [&](const std::string& request) {
        if (request.rfind("\"C1\"", 0) == 0) Write(dir / "vandrelc.000", request + stored + "\n");
        return Answer{"Y123456", 0};
    };
    TypeCredit();
    form->OnSubmit();
    EXPECT_EQ("REF77", form->m_record.m_strField[3]);
    EXPECT_EQ("03-14-2026", form->m_record.m_strField[2]);
    EXPECT_EQ("09:08:07", form->m_record.m_strField[4]);
    EXPECT_EQ(1, form->m_transLists[0].GetItemCount());

    // A stored record without a reference keeps today's date and time.
    stored = "\"03-14-2026\",\"09:08:07\",\"K1\",\"A\",\"\",\"\"";
    form->OnClear();
    TypeCredit();
    form->OnSubmit();
    EXPECT_EQ("", form->m_record.m_strField[3]);
    EXPECT_EQ("03-15-2026", form->m_record.m_strField[2]);
    EXPECT_EQ("10:20:30", form->m_record.m_strField[4]);
}

TEST_F(SubmitTest, AmexWithAddressDataJoinsTheOffLineGroup) {
    Page('C', "C1", "ACT,EXP,AMT,ZIP", 'A');
    Edit("ACT", "Account", 0);
    Edit("EXP", "Expiry Date", 0);
    Edit("AMT", "Amount", 5);
    Edit("ZIP", "Zip");
    Open();
    int groupsSent = 0;
    form->m_submission.sendGroupedOffline = [&] { ++groupsSent; };
    const std::pair<int, int> choices[] = {{win32::kIdYes, 1}, {win32::kIdNo, 0}};
    for (auto [choice, sent] : choices) {
        form->OnClear();
        TypeCredit();
        Input("ACT").text = "378282246310005";
        Input("ZIP").text = "12345";
        replies = {choice};
        boxes.clear();
        groupsSent = 0;
        form->OnSubmit();
        EXPECT_EQ(std::vector<std::string>{Msg(kAskAmexGroup)}, boxes);
        EXPECT_EQ(Msg(kAddedToGroup), form->StatusLog());
        EXPECT_EQ(sent, groupsSent);
        EXPECT_TRUE(Printed().empty());
    }
    // Cancel sends nothing.
    form->OnClear();
    TypeCredit();
    Input("ACT").text = "378282246310005";
    Input("ZIP").text = "12345";
    replies = {win32::kIdCancel};
    requests.clear();
    form->OnSubmit();
    EXPECT_TRUE(requests.empty());
}

TEST_F(SubmitTest, TrainingSimulationWaitsOnThePlatformClock) {
    CreditPage();
    Open();
    frame->ChangeSettings([&](StationSettings& s) { s.m_bTrainingMode = true; });
    answer = [](const std::string&) { return Answer{"NNO", 0}; };
    TypeCredit();
    const std::int64_t before = win32::clock::elapsed_ms();
    form->OnSubmit();
    EXPECT_EQ(2 * kTrainingWaitMs, win32::clock::elapsed_ms() - before);
    EXPECT_EQ(Msg(kAnswerDeclined) + "NO", form->StatusLog());
    EXPECT_EQ(0, ui.waitDepth);
}

TEST_F(SubmitTest, TipAfterAQAnswerCorrectsTheCmxField) {
    Page('C', "C1", "NTE,CMx");
    Edit("NTE", "Note");
    Edit("CMx", "Tip", 5);
    Open();
    form->m_submission.askTip = [](std::string& amount) {
        amount = "5.00";
        return true;
    };
    answer = [](const std::string& text) {
        return Answer{text.rfind("\"TU\"", 0) == 0 ? "YOK" : "Q123456", 0};
    };
    Input("NTE").text = "4111";
    Input("CMx").text = "1.00";
    form->OnSubmit();
    ASSERT_EQ(2u, requests.size()) << form->StatusLog();
    EXPECT_EQ("\"C1\",\"4111\",\"1.00\"\n", requests[0].text);
    EXPECT_EQ("\"TU\",\"4111\",\"5.00\"\n", requests[1].text);
    EXPECT_EQ(32u, requests[1].answerSize);
    EXPECT_NE(std::string::npos, form->StatusLog().find(Msg(kTipLine) + Msg(kTipAccepted)));

    // A refused correction is only told in the log.
    answer = [](const std::string&) { return Answer{"NNO", 0}; };
    boxes.clear();
    form->UpdateCmxField("6.00");
    EXPECT_NE(std::string::npos, form->StatusLog().find(Msg(kTipLine) + Msg(kTipRefused)));
    EXPECT_TRUE(boxes.empty());

    // An empty tip sends nothing.
    form->m_submission.askTip = [](std::string& amount) {
        amount.clear();
        return true;
    };
    requests.clear();
    form->OnClear();
    Input("NTE").text = "4111";
    form->OnSubmit();
    EXPECT_EQ(1u, requests.size());
}

TEST_F(SubmitTest, InstallmentsKindAndTheTimer) {
    CreditPage();
    Open();
    form->m_nListKind = 3;
    form->OnSubmit();
    EXPECT_TRUE(requests.empty());
    form->m_nListKind = 0;

    // Timer 3 blinks the indicator while the request runs.
    std::vector<int> seen;
    answer = [&](const std::string&) {
        for (int i = 0; i < 3; ++i) {
            win32::clock::advance_ms(kSubmitTimerMs);
            win32::timers::run_due();
            seen.push_back(frame->StatusIndicator());
        }
        return Answer{"NNO", 0};
    };
    TypeCredit();
    form->OnSubmit();
    EXPECT_EQ((std::vector<int>{0, 1, 0}), seen);
    win32::clock::advance_ms(kSubmitTimerMs);
    win32::timers::run_due();
    EXPECT_EQ(2, frame->StatusIndicator());  // the timer is gone
}

TEST_F(SubmitTest, Receipts) {
    CTransRecord r;
    r.m_nKind = 0;
    r.m_nCount = 3;
    r.m_strHeader[1] = "SHOP";
    r.m_strField[0] = "XXXXXXXXXXXX1111";
    r.m_strField[16] = "SALE";
    form->PrintReceipt(&r, false);
    // The frame took no input while the job ran.
    EXPECT_EQ(1, ui.frameDisabled);
    EXPECT_TRUE(ui.frameEnabled);
    ASSERT_EQ(1u, Printed().size());
    const auto doc = Printed()[0];
    EXPECT_EQ("RECEIPT", doc.name);
    ASSERT_EQ(2u, doc.pages.size());
    EXPECT_EQ(Msg(11958) + "XXXXXXXXXXXX1111*", doc.pages[0][10]);
    EXPECT_EQ(Msg(11958) + "XXXXXXXXXXXX1111*", doc.pages[0][32 + 10]);
    EXPECT_EQ(Msg(11968), doc.pages[0][29]);
    EXPECT_EQ("SHOP", doc.pages[0][4]);
    EXPECT_EQ(Msg(11958) + "XXXXXXXXXXXX1111*", doc.pages[1][10]);
    EXPECT_GE(32u, doc.pages[1].size());

    printer::clear_recorded_documents();
    form->PrintReceipt(&r, true);
    ASSERT_EQ(1u, Printed().size());
    EXPECT_EQ(1u, Printed()[0].pages.size());
    EXPECT_GE(32u, Printed()[0].pages[0].size());

    printer::clear_recorded_documents();
    r.m_nKind = 1;
    r.m_strField[0] = "1111";
    form->PrintReceipt(&r, true);
    const auto debit = Printed().at(0).pages.at(0);
    EXPECT_EQ(Msg(11958) + "1111", debit[10]);
    EXPECT_TRUE(debit.size() <= 29 || debit[29].empty());

    printer::clear_recorded_documents();
    r.m_nKind = -1;
    form->PrintReceipt(&r, false);
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(boxes.empty());

    r.m_nKind = 0;
    printer::set_page_settings("LP:desk", {31, 0});
    form->PrintReceipt(&r, false);
    EXPECT_EQ(std::vector<std::string>{Msg(kReceiptTooSmall)}, boxes);
    printer::set_page_settings("LP:desk", {});

    boxes.clear();
    const int disabled = ui.frameDisabled;
    frame->ChangeSettings([](StationSettings& s) { s.m_strReceiptPort.clear(); });
    form->PrintReceipt(&r, false);
    EXPECT_EQ(std::vector<std::string>{Msg(kNoReceiptPrinter)}, boxes);
    EXPECT_EQ(disabled, ui.frameDisabled);
    EXPECT_TRUE(ui.frameEnabled);
}

TEST_F(SubmitTest, AMissingReceiptPrinterIsToldInABoxOncePerSession) {
    frame->ChangeSettings([](StationSettings& s) { s.m_strReceiptPort.clear(); });
    CTransRecord& sale = form->m_record;
    for (auto& line : sale.m_strHeader) line = "SHOP";
    sale.m_nKind = 0;
    sale.m_nCount = 1;
    // Two sales: one box, then the status bar.
    form->PrintReceipt(nullptr, false);
    form->PrintReceipt(nullptr, false);
    EXPECT_EQ(std::vector<std::string>{Msg(kNoReceiptPrinter)}, boxes);
    ASSERT_FALSE(ui.panes.empty());
    EXPECT_EQ(Msg(kNoReceiptPrinter), ui.panes.back());
    // A receipt the clerk asks for is told each time.
    form->PrintReceipt(&sale, true);
    EXPECT_EQ(2u, boxes.size());
    EXPECT_TRUE(Printed().empty());
}

TEST_F(SubmitTest, Reports) {
    auto print = [&](const std::string& text) {
        Write(dir / "report.txt", text);
        printer::clear_recorded_documents();
        form->PrintReport((dir / "report.txt").string());
        return Printed().at(0);
    };
    std::string sixty;
    for (int i = 1; i <= 60; ++i) sixty += "page " + std::to_string(i) + "\n\f";
    auto doc = print(sixty);
    EXPECT_EQ(1, ui.frameDisabled);
    EXPECT_TRUE(ui.frameEnabled);
    EXPECT_EQ("REPORT", doc.name);
    ASSERT_EQ(50u, doc.pages.size());
    EXPECT_EQ("page 50", doc.pages[49][0]);

    doc = print("\fFirst\nSecond\n");
    ASSERT_EQ(1u, doc.pages.size());
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), doc.pages[0]);

    doc = print("one\r\n\ftwo\r\nthree\r\n\f\r\n");
    ASSERT_EQ(2u, doc.pages.size());
    EXPECT_EQ(std::vector<std::string>{"one"}, doc.pages[0]);
    EXPECT_EQ((std::vector<std::string>{"two", "three"}), doc.pages[1]);

    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "line " + std::to_string(i) + "\n";
    doc = print(hundred);
    ASSERT_EQ(2u, doc.pages.size());
    EXPECT_EQ(66u, doc.pages[0].size());
    EXPECT_EQ("line 66", doc.pages[1][0]);

    printer::clear_recorded_documents();
    form->PrintReport((dir / "missing.txt").string());
    EXPECT_EQ(Msg(kReportFileFailed, {(dir / "missing.txt").string()}), boxes.back());
    frame->ChangeSettings([](StationSettings& s) { s.m_strReportPort.clear(); });
    form->PrintReport((dir / "report.txt").string());
    EXPECT_EQ(Msg(kNoReportPrinter), boxes.back());
}

TEST_F(SubmitTest, LineItemRecordsAndSending) {
    form->SetupLineItemColumns(true);
    form->m_lineItems.rows = {
        {"Widget", "PC-100", "2", "EA", "1.5", "x", "12345678", "C0001", "3.00", "y", "", "10.00"},
        {"Bolt", "B", "3.123456", "EA", ".25", "", "", "", "", "", "", ""}};
    EXPECT_EQ(
        "\"P0\",\"C0001\",\"Widget\",\"PC-100\",\"2.0000\",\"EA\",\"1.5000\",\"10.00\","
        "\"12345\",\"3.00\"\n",
        form->GetLineItemRecord(0));
    EXPECT_EQ("\"P0\",\"\",\"Bolt\",\"B\",\"3.1234\",\"EA\",\"0.25\",\"\",\"\",\"\"\n",
              form->GetLineItemRecord(1));
    EXPECT_EQ("", form->GetLineItemRecord(2));
    // A four-decimal value longer than its field keeps its last 13 characters.
    form->m_lineItems.rows[1][2] = "123456789012.5";
    form->GetLineItemRecord(0);  // the layout is read at item 0
    EXPECT_EQ("56789012.0000", GetQuotedField(form->GetLineItemRecord(1), 4));

    form->SetupLineItemColumns(false);
    form->m_lineItems.rows = {{std::string(40, 'd'), "P1", "3", "EA", "2.00", "Y", "6.00"}};
    EXPECT_EQ(
        "\"P1\",\"P1\",\"" + std::string(35, 'd') + "\",\"3\",\"EA\",\"2.00\",\"6.00\",\"Y\"\n",
        form->GetLineItemRecord(0));

    // One request per item; a refusal stops the sending.
    form->SetupLineItemColumns(true);
    form->m_lineItems.rows.assign(
        3, {"Widget", "PC-100", "2", "EA", "1.5", "", "", "C0001", "", "", "", ""});
    answer = [this](const std::string&) { return Answer{requests.size() == 2 ? "NNO" : "YOK", 0}; };
    form->SendLineItems();
    EXPECT_EQ(2u, requests.size());
    EXPECT_EQ(std::string::npos, requests[0].text.find('\n'));
    EXPECT_EQ(std::vector<std::string>{Msg(kLineItemRefused)}, boxes);
    EXPECT_EQ(Msg(kQueryDone), ui.panes.back());

    requests.clear();
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiUser = true; });
    form->SendLineItems();
    EXPECT_TRUE(requests.empty());
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiUser = false; });

    // Stored lines load back into the list.
    form->LoadLineItems({form->GetLineItemRecord(0)}, true);
    ASSERT_EQ(1u, form->m_lineItems.rows.size());
    EXPECT_EQ("Widget", form->m_lineItems.rows[0][0]);
    EXPECT_EQ("2.0000", form->m_lineItems.rows[0][2]);
    EXPECT_TRUE(form->m_lineItems.visible);
}

TEST_F(SubmitTest, VatRateTable) {
    form->SetVatRates({"0.00", "7.50", "16.00"});
    CVATRateTableDlg page(*form);
    page.OnInitDialog();
    page.rateEdit.text = "5";
    page.OnAdd();
    EXPECT_EQ((std::vector<std::string>{"0.00", "5.00", "7.50", "16.00"}), page.entries);
    EXPECT_EQ(1, page.selected);
    page.rateEdit.text = "7.5";
    page.OnAdd();
    EXPECT_EQ(std::vector<std::string>{Msg(kVatDuplicate)}, boxes);
    EXPECT_EQ(2, page.selected);
    page.selected = 0;
    page.OnDelete();
    EXPECT_EQ(4u, page.entries.size());
    page.selected = 3;
    page.OnDelete();
    EXPECT_EQ(2, page.selected);
    page.rateEdit.text = "98.6";
    page.OnDeltaPosRate(1);
    EXPECT_EQ("99", page.rateEdit.text);

    app->m_nAmountFormat = 1;
    form->SetVatRates({"7.50"});
    page.OnInitDialog();
    EXPECT_EQ(std::vector<std::string>{"7,50"}, page.entries);
    page.OnOK();
    EXPECT_EQ(std::vector<std::string>{"7.50"}, form->VatRates());
    std::vector<std::string> stored;
    app->ReadProfileList(kVatSection, kVatCountKey, kVatItemKey, stored);
    EXPECT_EQ(std::vector<std::string>{"7.50"}, stored);
    EXPECT_EQ("7.50\n", form->m_strVatRateText);

    page.entries.clear();
    page.OnOK();
    stored.clear();
    app->ReadProfileList(kVatSection, kVatCountKey, kVatItemKey, stored);
    EXPECT_EQ(std::vector<std::string>{"0.00"}, stored);
}

TEST_F(SubmitTest, CustomerAndCountryLookups) {
    const std::string rest = ",\"a\",\"b\",\"c\"";
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        Write(dir / "customer.txt",
              "\"C1\",\"Smith\"" + rest + end + "\"C2\",\"Jones\"" + rest + end);
        form->m_lookups.customerPath = (dir / "customer.txt").string();
        ASSERT_TRUE(form->OpenCustomerFile());
        EXPECT_EQ("\"Smith *C1\",\"Jones *C2\"", form->GetCustomerList());
        EXPECT_EQ(2, form->m_lookups.count);
        form->CloseCustomerFile();
        EXPECT_EQ("\"C1\",\"Smith\"" + rest, form->FindCustomer(" C1 "));
        EXPECT_EQ("", form->FindCustomer("c1"));

        Write(dir / "CountryC.txt",
              std::string("\"DE\",\"Germany\"") + end + "\"FR\",\"France\"" + end);
        form->m_lookups.countryPath = (dir / "CountryC.txt").string();
        ASSERT_TRUE(form->OpenCountryFile());
        EXPECT_EQ("\"DE *Germany\",\"FR *France\"", form->GetCountryList());
        form->CloseCountryFile();
    }
    Write(dir / "customer.txt", "");
    ASSERT_TRUE(form->OpenCustomerFile());
    EXPECT_EQ("", form->GetCustomerList());
    EXPECT_EQ(0, form->m_lookups.count);
    form->CloseCustomerFile();

    form->m_lookups.countryPath = (dir / "new" / "CountryC.txt").string();
    EXPECT_FALSE(form->OpenCountryFile());
    form->m_lookups.countryPath = (dir / "Missing.txt").string();
    EXPECT_TRUE(form->OpenCountryFile());
    EXPECT_EQ("", form->GetCountryList());
    form->CloseCountryFile();
    EXPECT_TRUE(fs::exists(dir / "Missing.txt"));
    fs::remove(dir / "created.txt");
    form->m_lookups.customerPath = (dir / "created.txt").string();
    ASSERT_TRUE(form->OpenCustomerFile());
    form->CloseCustomerFile();
    EXPECT_TRUE(fs::exists(dir / "created.txt"));
    EXPECT_EQ("Smith", ExtractRecordField("\",\"", "\"C1\",\"Smith, J\",\"x\"", 1).substr(0, 5));
    EXPECT_EQ("Smith", ExtractRecordField("\",\"", "\"C1\",\"Smith, J\",\"x\"", 1));
}

}  // namespace
}  // namespace station::testing
