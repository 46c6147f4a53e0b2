// The form at the counter: wedge and serial swipes, demo cards, the account check, amounts of
// purchase-card pages, stored transactions put back on the form, keyboard moves, context help,
// tab tips and the Edit menu.
#include "common/account_checks.h"
#include "dialogs/settings_pages.h"
#include "form/card_swipe_input.h"
#include "form/form_view.h"
#include "form/splash.h"
#include "jet/jet.h"
#include "shell/passwords.h"
#include "station_fixture.h"
#include "win32/timers.h"

namespace station::testing {
namespace {

constexpr const char* kTrack1 = "%B4111111111111111^DOE/JOHN^2812101?";

struct CounterFormTest : StationTest {
    std::unique_ptr<TransactionFormView> form;

    void SetUp() override {
        StationTest::SetUp();
        ResetWedgeCapture();
        win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1}, 100000);
        frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
        form = std::make_unique<TransactionFormView>(&ui);
        frame->AttachView(form.get());
        app->Attach(frame.get(), form.get(), &ui);
        app->m_bTaxInclusive = 0;
        app->m_nAmountFormat = 0;
        app->m_fItem26 = 10000.0f;
        std::string error;
        ASSERT_TRUE(jet::Database::Build((dir / kTemplateDatabaseName).string(),
                                         Read(fs::path(ZOV_STATION_DATA_DIR) / "vandrell.sql"),
                                         &error))
            << error;
        form->SetScreenKeys({'R', 'V', '-', '-'}, 0);
        ASSERT_EQ(0, form->CurrentListKind());
    }
    void TearDown() override {
        if (form->m_swipeTimer) win32::timers::kill_timer(form->m_swipeTimer);
        form.reset();
        ResetWedgeCapture();
        StationTest::TearDown();
    }
    CTransEntryDlg& Page() { return *form->PageDialog(form->GetCurrentPage()); }
    PageControl& Input(const char* code) {
        return *Page().Control(Page().FieldByCode(code)->controlId);
    }
    WedgeKey Key(char c, WedgeFocus focus = {}) {
        WedgeKey k;
        k.virtualKey = static_cast<unsigned char>(c);
        k.character = static_cast<unsigned char>(c);
        k.focus = focus;
        return k;
    }
    // Each key pressed and released, gapMs apart; how many presses were taken.
    int Type(const std::string& keys, int gapMs = 20, WedgeFocus focus = {}) {
        int taken = 0;
        for (char c : keys) {
            win32::clock::advance_ms(gapMs);
            WedgeKey press = Key(c, focus), release = press;
            release.keyData |= kKeyReleased;
            taken += KeyboardHookProc(0, press);
            KeyboardHookProc(0, release);
        }
        return taken;
    }
    WedgeFocus FocusOn(const char* code, std::uint32_t start, std::uint32_t end) {
        return {static_cast<std::uint32_t>(Page().FieldByCode(code)->controlId), start, end,
                &Page()};
    }
};

TEST_F(CounterFormTest, FastKeysFromASentinelToTheEndKeyAreATrackSlowOnesAreTyping) {
    const std::string track = "%B4111111111111111^A?";  // 21 keys
    ASSERT_EQ(21u, track.size());
    EXPECT_EQ(21, Type(track));
    EXPECT_FALSE(WedgeCapture().Capturing());
    EXPECT_EQ(track, form->m_cardData.m_strTrack1);
    EXPECT_EQ("4111111111111111", Input("ACT").text);
    // No key record keeps a character of the track.
    for (const KeyRecord& r : WedgeCapture().Storage()) {
        EXPECT_EQ(0u, r.character);
        EXPECT_EQ(0u, r.virtualKey);
    }
    // The reader's Enter right behind the swipe is swallowed, a later one is not.
    WedgeKey enter = Key('\r');
    enter.virtualKey = kVkReturn;
    enter.character = 0;
    EXPECT_EQ(1, KeyboardHookProc(0, enter));
    win32::clock::advance_ms(kSwipeWindowMs);
    EXPECT_EQ(0, KeyboardHookProc(0, enter));
    // Shift and negative hook codes never reach the capture.
    WedgeKey shift = Key('%');
    shift.virtualKey = kVkShift;
    EXPECT_EQ(0, KeyboardHookProc(0, shift));
    EXPECT_EQ(0, KeyboardHookProc(-1, Key('%')));

    // The same keys with a gap over a second: typed into the edit at its old selection.
    form->OnClear();
    PageControl& note = Input("005");
    note.text = "abXYcd";
    const WedgeFocus focus = FocusOn("005", 2, 4);
    EXPECT_EQ(5, Type(track.substr(0, 5), 20, focus));
    win32::clock::advance_ms(1001);
    WedgeKey late = Key(track[5], focus);
    EXPECT_EQ(1, KeyboardHookProc(0, late));
    EXPECT_FALSE(WedgeCapture().Capturing());
    EXPECT_EQ("ab" + track.substr(0, 6) + "cd", note.text);
    // The rest are plain keys again.
    EXPECT_EQ(0, Type(track.substr(6, 3)));
    // An end key after too few keys is typing too; keys typed outside an edit are dropped.
    EXPECT_EQ(4, Type(";12?"));
    EXPECT_EQ("ab" + track.substr(0, 6) + "cd", note.text);
}

TEST_F(CounterFormTest, SecondTrackContinuesTheSwipeAndLicencesOnlyFillCheckGuarantee) {
    Type(kTrack1);
    win32::clock::advance_ms(100);
    const std::string track2 = ";4111111111111111=28121010000000000000?";
    Type(track2);
    EXPECT_EQ(kTrack1, form->m_cardData.m_strTrack1);
    EXPECT_EQ(track2, form->m_cardData.m_strTrack2);
    EXPECT_EQ("12/28", Input("EXP").text);

    const std::string licence = ";636014041234567=301219700101?";
    win32::clock::advance_ms(5000);
    Type(licence);
    EXPECT_EQ("", form->m_licenseData.m_strTrack2);  // credit: nothing happens
    form->m_nListKind = 2;
    win32::clock::advance_ms(5000);
    Type(licence);
    EXPECT_EQ(licence, form->m_licenseData.m_strTrack2);
}

TEST_F(CounterFormTest, FlushTimerReplaysACaptureThatStopped) {
    PageControl& note = Input("005");
    Type("%B41", 20, FocusOn("005", 0, 0));
    ASSERT_TRUE(WedgeCapture().Capturing());
    ASSERT_NE(0u, form->m_swipeTimer);
    win32::clock::advance_ms(kSwipeTimerMs);
    win32::timers::run_due();
    EXPECT_FALSE(WedgeCapture().Capturing());
    EXPECT_EQ("%B41", note.text);
    EXPECT_EQ(0u, form->m_swipeTimer);
}

TEST_F(CounterFormTest, SerialReaderDataSplitsIntoTracks) {
    struct Case {
        const char* raw;
        const char *t1, *t2, *t3;
    } cases[] = {
        {"%B4111^DOE/J^2812?;4111=2812?\r\n", "%B4111^DOE/J^2812?", ";4111=2812?", ""},
        {"  ;4111=2812?  ", "", ";4111=2812?", ""},
        {"%B4111^DOE/J^2812?", "%B4111^DOE/J^2812?", "", ""},
        {"%CADENVER^DOE$JOHN?;636020123=2012?%!80202?", "%CADENVER^DOE$JOHN?", ";636020123=2012?",
         "%!80202?"},
        {"?;", "", "", ""},
        {"\x01\x02", "", "", ""},
    };
    for (const Case& c : cases) {
        const SwipeTracks t = SplitSwipeData(c.raw);
        EXPECT_EQ(c.t1, t.track1) << c.raw;
        EXPECT_EQ(c.t2, t.track2) << c.raw;
        EXPECT_EQ(c.t3, t.track3) << c.raw;
    }
    form->OnSwipeData("%B4111111111111111^DOE/JOHN^2812101?;4111111111111111=2812101?");
    EXPECT_EQ("4111111111111111", Input("ACT").text);
    EXPECT_EQ("12/28", Input("EXP").text);
    EXPECT_EQ(Input("AMT").id, Page().focusedId);
    // A card while a sale is being entered keeps what the clerk typed.
    Input("AMT").text = "5.00";
    form->OnSwipeData("%B5500000000000004^DOE/JANE^2902101?;5500000000000004=2902101?");
    EXPECT_EQ("5500000000000004", Input("ACT").text);
    EXPECT_EQ("5.00", Input("AMT").text);
}

TEST_F(CounterFormTest, DemoCardsComeInTurnAndTheBuiltInOneWithoutAFile) {
    form->OnDemoAccount();
    EXPECT_EQ(Msg(kDemoTrack1), form->m_cardData.m_strTrack1);
    EXPECT_EQ(Msg(kDemoTrack2), form->m_cardData.m_strTrack2);

    Write(dir / kDemoAccountFile,
          "\"VISA\",\"1\",\"%B4000000000000002^A/B^2901?;4000000000000002=2901?\"\r\n"
          "\"MC\",\"2\",\"%B5500000000000004^C/D^2902?;5500000000000004=2902?\"\r\n"
          "\"AX\",\"3\",\"%B340000000000009^E/F^2903?\"\r\n");
    std::vector<std::string> accounts;
    for (int i = 0; i < 4; ++i) {
        form->OnDemoAccount();
        accounts.push_back(form->m_cardData.m_strAccount);
    }
    EXPECT_EQ((std::vector<std::string>{"4000000000000002", "5500000000000004", "340000000000009",
                                        "4000000000000002"}),
              accounts);
    EXPECT_EQ(";4000000000000002=2901?", form->m_cardData.m_strTrack2);

    // A line that fails its checks delivers nothing and is skipped next time.
    std::string tracks;
    EXPECT_FALSE(ParseDemoLine("\"A\",\"\"x\",\"%B1?\"", tracks));
    EXPECT_FALSE(ParseDemoLine("\"A\",\"B\"", tracks));
    EXPECT_TRUE(ParseDemoLine("\"A\",\"B\",\"%B1?;1=2?\"", tracks));
    EXPECT_EQ("%B1?;1=2?", tracks);
}

TEST_F(CounterFormTest, LockedFormOrNoListKindTakesNoSwipe) {
    form->SetFormLocked(true);
    form->OnSwipeData(kTrack1);
    EXPECT_EQ("", Input("ACT").text);
    form->SetFormLocked(false);
    form->OnSwipeData(kTrack1);
    EXPECT_EQ("4111111111111111", Input("ACT").text);
}

struct PurchasePageTest : StationTest {
    std::unique_ptr<TransactionFormView> form;
    CPageSet set;
    CTransactionDef page{&set};

    void SetUp() override {
        StationTest::SetUp();
        form = std::make_unique<TransactionFormView>(&ui);
        frame->AttachView(form.get());
        app->Attach(frame.get(), form.get(), &ui);
        app->m_nAmountFormat = 0;
        app->m_fItem26 = 10000.0f;
        app->m_bTaxInclusive = 0;
        set.m_cPaymentKind = 'C';
        page.m_strCode = "C1";
    }
    CFieldDef& Add(const char* code, int type, const char* restriction = "") {
        auto f = std::make_unique<CFieldDef>();
        f->m_strCode = code, f->m_strLabel = code;
        f->m_nValueKind = type;
        f->m_bDisplay = true;
        f->m_nMaxLength = 19;
        f->m_strRestriction = restriction;
        const int y = 10 + 16 * static_cast<int>(page.m_arrFields.size());
        f->m_nLabelX = 10, f->m_nLabelY = y, f->m_nLabelWidth = 65, f->m_nLabelHeight = 10;
        f->m_nControlX = 80, f->m_nControlY = y, f->m_nControlWidth = 90, f->m_nControlHeight = 12;
        page.m_arrFields.push_back(std::move(f));
        return *page.m_arrFields.back();
    }
    std::unique_ptr<CTransEntryDlg> Open(char industry) {
        form->m_keys = {industry, 'V', '-', '-'};
        auto dlg = std::make_unique<CTransEntryDlg>(page, form.get());
        CDlgTemplateBuilder builder;
        builder.BuildAndCreate(*dlg, nullptr, false);
        dlg->OnInitDialog();
        return dlg;
    }
    static PageControl& In(CTransEntryDlg& dlg, const char* code) {
        return *dlg.Control(dlg.FieldByCode(code)->controlId);
    }
};

TEST_F(PurchasePageTest, VatTotalsWithAndWithoutTaxInclusiveAmounts) {
    Add("ACT", 0), Add("VA2", 5), Add("AMT", 5), Add("VAT", 5);
    for (int inclusive : {1, 0}) {
        app->m_bTaxInclusive = inclusive;
        auto dlg = Open('2');
        ASSERT_TRUE(dlg->m_bVatTotal);
        In(*dlg, "AMT").text = "107.00";
        In(*dlg, "VA2").text = "7";
        dlg->RecalcTotals();
        EXPECT_EQ(inclusive ? "100.00" : "114.49", dlg->Control(dlg->m_nTotalId)->text);
        EXPECT_EQ(inclusive ? "7.00" : "7.49", In(*dlg, "VAT").text);
        // Unreadable amounts count as 0.
        In(*dlg, "AMT").text = "abc";
        dlg->RecalcTotals();
        EXPECT_EQ("0.00", dlg->Control(dlg->m_nTotalId)->text);
    }
}

// The settings page's option is what the page window's totals follow; the profile keeps it.
TEST_F(PurchasePageTest, LineItemTotalPageDecidesWhetherTheAmountComesFromTheLineItems) {
    Add("ACT", 0), Add("E21", 5), Add("Va2", 5), Add("E23", 5), Add("E01", 5), Add("E04", 5);
    Add("AMT", 5);
    auto dlg = Open('P');
    form->m_lineItems.rows.assign(2, std::vector<std::string>(kVisaColumns));
    form->m_lineItems.rows[0][9] = "1,50", form->m_lineItems.rows[0][11] = "20.00";
    form->m_lineItems.rows[1][9] = "2.50", form->m_lineItems.rows[1][11] = "5.00";
    for (const bool on : {true, false}) {
        In(*dlg, "E21").text = "10.00", In(*dlg, "Va2").text = "5";
        In(*dlg, "E04").text = "2.00", In(*dlg, "AMT").text = "1.00", In(*dlg, "E01").text = "";
        CPageLIDTotal lid(*frame);
        lid.Open();
        EXPECT_EQ(!on, lid.on) << "the page shows the option in force";
        lid.on = on;
        lid.SetModified();
        lid.OnOK();
        EXPECT_EQ(on ? "ON" : "OFF", app->Profile().get_string(S(11640), S(11637)));
        dlg->RecalcTotals();
        EXPECT_EQ("0.50", In(*dlg, "E23").text);
        // E01 = 25.00 + 0.50; AMT = E01 - 2.00 + 4.00 + 10.00.
        EXPECT_EQ(on ? "37.50" : "1.00", In(*dlg, "AMT").text) << on;
        EXPECT_EQ(on ? "25.50" : "", In(*dlg, "E01").text) << on;
    }
    form->SetLineItemTotal(true);
    frame->LoadSettings();
    EXPECT_FALSE(form->LineItemTotal()) << "read back from the profile at start-up";
}

TEST_F(PurchasePageTest, AccountCheckRefusesShortAndBadAccountsAndUnlocksTheRest) {
    Add("ACT", 0), Add("AMT", 5), Add("E05", 1, "v"), Add("NTE", 1);
    auto dlg = Open('D');
    PageControl& account = In(*dlg, "ACT");
    account.text = "41111";
    dlg->OnCheckAccount();
    EXPECT_EQ(std::vector<std::string>{kShortAccountText}, boxes);
    EXPECT_EQ(account.id, dlg->focusedId);
    EXPECT_EQ(5u, account.selectionEnd);
    account.text = "411112";
    dlg->focusedId = 0;
    dlg->OnCheckAccount();
    EXPECT_EQ(Msg(kAccountMessage), boxes.back());
    EXPECT_EQ(account.id, dlg->focusedId);
    EXPECT_FALSE(In(*dlg, "AMT").enabled);

    account.text = "4111111111111111";
    dlg->OnCheckAccount();
    EXPECT_FALSE(account.enabled);
    EXPECT_FALSE(dlg->Control(dlg->m_nAccountCheckId)->enabled);
    EXPECT_TRUE(In(*dlg, "AMT").enabled);
    EXPECT_TRUE(In(*dlg, "NTE").enabled);
    EXPECT_FALSE(In(*dlg, "E05").enabled);  // a purchase-card field on a plain card
}

TEST_F(PurchasePageTest, VisaPurchaseSwipeShowsTheLineItems) {
    Add("ACT", 0), Add("EXP", 0), Add("AMT", 5), Add("E05", 1, "v");
    auto dlg = Open('P');
    ASSERT_TRUE(dlg->m_bLineItems);
    form->m_cardData.m_strTrack1 = "%B4055011111111111^DOE/JOHN^2812101?";
    form->m_cardData.ParseTracks();
    dlg->FillFromSwipe(1, 0);
    EXPECT_TRUE(dlg->Control(dlg->m_nLineItemId)->enabled);
    EXPECT_TRUE(form->m_lineItems.Visa());
    EXPECT_TRUE(form->m_lineItems.visible);
    EXPECT_FALSE(form->m_creditList.visible);
    // The line-item button runs the Visa dialog with the count it found noted in the list.
    form->m_lineItems.rows.assign(2, std::vector<std::string>(kVisaColumns));
    char ran = 0;
    int countAtOpen = -1;
    form->runLineItemDialog = [&](CTransEntryDlg& page, char kind) {
        EXPECT_EQ(dlg.get(), &page);
        ran = kind;
        countAtOpen = form->m_lineItems.countAtOpen;
    };
    dlg->OnLineItems();
    EXPECT_EQ('v', ran);
    EXPECT_EQ(2, countAtOpen);
    EXPECT_TRUE(form->m_lineItems.visible);
    EXPECT_TRUE(In(*dlg, "E05").enabled);
    EXPECT_EQ("4055011111111111", In(*dlg, "ACT").text);
    EXPECT_EQ(In(*dlg, "AMT").id, dlg->focusedId);
    EXPECT_EQ("%B4055011111111111^DOE/JOHN^2812101?", dlg->m_strRawTrack);

    // A plain card hides them again; a licence on a credit page does nothing.
    form->m_cardData.Clear();
    form->m_cardData.m_strTrack1 = kTrack1;
    form->m_cardData.ParseTracks();
    dlg->ClearFields();
    dlg->FillFromSwipe(1, 0);
    EXPECT_FALSE(form->m_lineItems.visible);
    EXPECT_TRUE(form->m_creditList.visible);
    dlg->ClearFields();
    dlg->FillFromSwipe(3, 0);
    EXPECT_EQ("", In(*dlg, "ACT").text);
}

TEST_F(PurchasePageTest, ConvertingAStoredSaleLogsItAndSetsTheConvertedFlag) {
    Add("ACT", 0), Add("AMT", 5), Add("NTE", 1);
    auto dlg = Open('R');
    CListTransaction stored;
    stored.m_strColumn1 = "Sale";
    stored.m_strColumn0 = Msg(12011) + "  12-28-2026";
    stored.m_strMore[3] = "NDECLINED";
    stored.m_mapCells = {{"ACT", "4111111111111111"}, {"AMT", "12.00"}, {"NTE", "hello"}};
    stored.m_strOther = "B4111^X^2812?";
    dlg->LoadRecord(3, stored);
    EXPECT_EQ(std::string(kConvertedFrom) + "SALE\r\n" + Msg(kDeclinedText) + "DECLINED",
              form->m_status.m_strLog);
    EXPECT_TRUE(dlg->m_bConverted);
    EXPECT_EQ("%B4111^X^2812?", dlg->m_strRawTrack);
    EXPECT_EQ("hello", In(*dlg, "NTE").text);
    EXPECT_FALSE(In(*dlg, "ACT").enabled);
    EXPECT_TRUE(In(*dlg, "AMT").enabled);
    // Reviewing (mode 1) keeps the amount too.
    dlg->LoadRecord(1, stored);
    EXPECT_FALSE(In(*dlg, "AMT").enabled);
    EXPECT_FALSE(dlg->m_bConverted);
}

// The focused control and clipboard of the tests.
struct FakeEdits : EditControls {
    bool edit = false, selection = false, readOnly = false, clipboard = false;
    int id = 0;
    const void* parent = nullptr;
    std::vector<int> sent;
    std::vector<std::pair<const void*, int>> undoable;
    bool FocusIsEdit() const override { return edit; }
    int FocusId() const override { return id; }
    const void* FocusParent() const override { return parent; }
    bool FocusHasSelection() const override { return selection; }
    bool FocusReadOnly() const override { return readOnly; }
    bool ClipboardHasText() const override { return clipboard; }
    void SendToFocus(int command) override {
        sent.push_back(command);
        if (command == keys::kEditCut) undoable.push_back({parent, id});
    }
    bool CanUndo(const void* p, int i) const override {
        return std::find(undoable.begin(), undoable.end(), std::make_pair(p, i)) != undoable.end();
    }
    void Undo(const void*, int) override { sent.push_back(keys::kEditUndo); }
};

TEST_F(CounterFormTest, FieldAndTabMovesWrapThroughTabsClearAndSubmit) {
    CTransEntryDlg& page = Page();
    page.m_nScrollLimit = 40;
    page.m_nScrollPos = 25;
    form->OnAcceleratorCommand(keys::kPreviousField);  // from the tab control: Submit
    ASSERT_EQ(&form->m_submitWindow, form->m_pFocus);
    form->OnAcceleratorCommand(keys::kNextField);
    EXPECT_EQ(&form->m_tabWindow, form->m_pFocus);
    EXPECT_EQ(0, page.m_nScrollPos);

    form->OnAcceleratorCommand(keys::kPreviousField);
    form->OnAcceleratorCommand(keys::kPreviousField);
    ASSERT_EQ(&form->m_clearWindow, form->m_pFocus);
    form->OnAcceleratorCommand(keys::kPreviousField);
    // The page's last field that takes the focus.
    CPageWindow* window = form->GetCurrentPageWindow();
    ui::Window* lastField = nullptr;
    for (CRunTimeControl* control : window->controls)
        if (control->IsEnabled() && control->IsVisible()) lastField = control;
    ASSERT_NE(nullptr, lastField);
    EXPECT_EQ(lastField, form->m_pFocus);
    EXPECT_EQ(40, page.m_nScrollPos);

    // Tabs move only from the tab control, and not past the last one.
    form->OnAcceleratorCommand(keys::kNextTab);
    EXPECT_EQ(0, form->m_nTab);
    form->OnUserMessage(keys::kMsgFocusTabs, nullptr);
    ASSERT_EQ(&form->m_tabWindow, form->m_pFocus);
    form->OnAcceleratorCommand(keys::kNextTab);
    EXPECT_EQ(1, form->m_nTab);
    const int last = static_cast<int>(form->m_tabs[0].tabs.size()) - 1;
    while (form->m_nTab < last) form->OnAcceleratorCommand(keys::kNextTab);
    form->OnAcceleratorCommand(keys::kNextTab);
    EXPECT_EQ(last, form->m_nTab);
    form->OnAcceleratorCommand(keys::kPreviousTab);
    EXPECT_EQ(last - 1, form->m_nTab);

    // Enter on Submit sends the page's request (this page requires none of its fields).
    form->m_dataFiles.m_strBatchLetters = "A";
    const std::size_t asked = requests.size();
    form->m_pFocus = &form->m_submitWindow;
    EXPECT_TRUE(form->OnAcceleratorCommand(keys::kEnter));
    bool sent = false;
    for (std::size_t i = asked; i < requests.size(); ++i)
        sent = sent || requests[i].text.rfind("\"UI\"", 0) != 0;
    EXPECT_TRUE(sent);
    form->m_pFocus = &form->m_tabWindow;
    EXPECT_FALSE(form->OnAcceleratorCommand(keys::kEnter));
    // Enter on the page's account-check button checks the account and goes back to the top.
    form->SelectTab(0);
    CTransEntryDlg& sale = Page();
    sale.m_nAccountFieldId = Input("ACT").id;
    sale.m_nAccountCheckId = 9999;
    sale.controls[9999].id = 9999;
    Input("ACT").text = "4111111111111111";
    sale.m_nScrollPos = 25;
    form->m_nFocusedButtonId = 9999;
    EXPECT_TRUE(form->OnAcceleratorCommand(keys::kEnter));
    EXPECT_FALSE(Input("ACT").enabled);
    EXPECT_FALSE(sale.Control(9999)->enabled);
    EXPECT_EQ(0, sale.m_nScrollPos);
    EXPECT_EQ(&form->m_tabWindow, form->m_pFocus);
    // Disabled now: Enter on it is not the form's.
    EXPECT_FALSE(form->OnAcceleratorCommand(keys::kEnter));
    EXPECT_FALSE(form->OnAcceleratorCommand(31937));
}

TEST_F(CounterFormTest, ProtectedListKindAcceleratorAsksOnceAndFindNeedsCredit) {
    form->m_pageSets[1] = std::make_unique<CPageSet>();
    app->Profile().write_string(S(kPasswordSection), "31771", "secret");
    int prompts = 0;
    frame->passwordPrompt = [&](PasswordEntry&, const std::string&) { return ++prompts, false; };
    EXPECT_TRUE(form->OnAcceleratorCommand(cmd::kDebit));
    EXPECT_EQ(0, form->CurrentListKind());
    EXPECT_EQ(1, prompts);

    int reviews = 0;
    form->onReviewShown = [&](int) { ++reviews; };
    form->dataFileSet.m_strDataDir = dir.string() + "/";
    form->m_nListKind = 1;
    EXPECT_TRUE(form->OnAcceleratorCommand(kBatchReviewCommand));
    EXPECT_EQ(nullptr, form->review);
    EXPECT_FALSE(form->ViewCommandEnabled(kFindSettledCommand));
    EXPECT_EQ(0, reviews);
}

TEST_F(CounterFormTest, ContextHelpTabTipsAndTheEditMenu) {
    form->OnShowHelp();
    frame->ChangeSettings([&](StationSettings& s) { s.m_bHelpPane = true; });
    form->OnContextHelp(31938);
    EXPECT_FALSE(form->HelpLines().empty());
    frame->ChangeSettings([&](StationSettings& s) { s.m_bHelpPane = false; });
    form->OnContextHelp(31938);
    EXPECT_TRUE(form->HelpLines().empty());

    form->m_tabs[0].tabs[0].second->m_strCode = "Q9";
    EXPECT_EQ(keys::kNoTooltip, form->TabTooltip(0, 0));
    form->m_tabs[0].tabs[0].second->m_strCode = "CO";
    EXPECT_EQ("CO", form->TabTooltip(0, 0));
    // The installment tabs' tips are texts of their own.
    const std::string plans = form->TabTooltip(3, 0), schedule = form->TabTooltip(3, 1);
    EXPECT_FALSE(plans.empty());
    EXPECT_FALSE(schedule.empty());
    EXPECT_NE(plans, schedule);
    EXPECT_NE(keys::kNoTooltip, plans);

    FakeEdits edits;
    form->m_pEditControls = &edits;
    EXPECT_FALSE(form->EditCommandEnabled(keys::kEditCut));
    form->OnEditCommand(keys::kEditCut);
    EXPECT_TRUE(edits.sent.empty());
    edits.edit = edits.selection = true;
    edits.id = 3201;
    form->OnAcceleratorCommand(keys::kEditCut);
    EXPECT_EQ(std::vector<int>{keys::kEditCut}, edits.sent);
    EXPECT_TRUE(form->EditCommandEnabled(keys::kEditUndo));
    form->m_pageSets[1] = std::make_unique<CPageSet>();
    form->m_nListKind = 1;
    EXPECT_FALSE(form->EditCommandEnabled(keys::kEditUndo));
    EXPECT_FALSE(form->EditCommandEnabled(keys::kEditPaste));
    edits.clipboard = true;
    EXPECT_TRUE(form->EditCommandEnabled(keys::kEditPaste));
    edits.readOnly = true;
    EXPECT_FALSE(form->EditCommandEnabled(keys::kEditPaste));
}

TEST_F(CounterFormTest, APageOnAStoredTransactionOpensBatchReviewToPickIt) {
    form->m_dataFiles.m_strDataDir = dir.string() + "/";
    form->m_dataFiles.m_strSecondDir = dir.string();
    form->m_dataFiles.m_strBatchLetters = "A";
    std::vector<int> shown;
    form->onReviewShown = [&](int id) { shown.push_back(id); };
    form->OnTabSelChange(2);  // Force works on a stored transaction
    ASSERT_NE(nullptr, form->review);
    EXPECT_EQ(std::vector<int>{kBatchReviewCommand}, shown);
    EXPECT_TRUE(form->review->m_bVisible);
    // The review looks for the sale the force completes.
    EXPECT_EQ("Sale", form->review->m_strType);
    // The form becoming active again puts the review away.
    form->OnActivateView();
    EXPECT_FALSE(form->review->m_bVisible);
    EXPECT_TRUE(form->m_bActivated);
}

TEST_F(CounterFormTest, StoredTransactionCommandsAndTheirStates) {
    form->m_dataFiles.m_strDataDir = dir.string() + "/";
    form->m_dataFiles.m_strSecondDir = dir.string();
    form->m_dataFiles.m_strBatchLetters = "A";
    frame->ChangeSettings([&](StationSettings& s) { s.m_bOffLineMode = false; });
    form->OnFindTransaction();
    ASSERT_NE(nullptr, form->review);
    auto& picked = const_cast<CListTransaction&>(form->review->Picked());
    picked.m_pTransaction = form->m_tabs[0].tabs[0].second;
    picked.m_strColumn1 = "Sale";
    picked.m_strColumn0 = Msg(12011) + "  12-28-2026";
    form->ShowTransactionPage(1, &picked, nullptr);
    EXPECT_TRUE(form->m_bFormLocked);
    EXPECT_FALSE(form->ViewCommandEnabled(keys::kDelete));
    picked.m_strColumn0 = Msg(12010) + "  12-28-2026";
    EXPECT_TRUE(form->ViewCommandEnabled(keys::kDelete));
    EXPECT_TRUE(form->ViewCommandEnabled(keys::kSave));
    EXPECT_FALSE(form->ViewCommandEnabled(keys::kPrintReceipt));

    // Save writes the page's new request over the stored one; a failed rewrite keeps the lock.
    const std::string record = "\"C1\",\"4111111111111111\",\"2812\",\"1.00\"";
    Write(dir / "vandrela.000", "\"12-28-2026\"\n" + record + "\n\"12-28-2026\",\"10:15:00\"\n");
    picked.m_strText = (dir / "vandrela.000").string();
    picked.m_nValue = 13;
    Input("ACT").SetWindowText("4111111111111111");
    Input("EXP").SetWindowText("1228");
    Input("AMT").SetWindowText("2.50");
    form->OnViewCommand(keys::kSave);
    EXPECT_NE(std::string::npos, Read(dir / "vandrela.000").find("\"2.50\""));
    EXPECT_FALSE(form->m_bFormLocked);

    form->ShowTransactionPage(1, &picked, nullptr);
    picked.m_strText = (dir / "missing.000").string();
    Input("ACT").SetWindowText("4111111111111111");
    Input("EXP").SetWindowText("1228");
    Input("AMT").SetWindowText("2.50");
    boxes.clear();
    form->OnViewCommand(keys::kSave);
    EXPECT_EQ(std::vector<std::string>{Msg(keys::kSaveFailed)}, boxes);
    EXPECT_TRUE(form->m_bFormLocked);

    // Converting shows its notice; a declined answer keeps Print Receipt off.
    boxes.clear();
    form->ShowTransactionPage(3, &picked, nullptr);
    EXPECT_EQ(std::vector<std::string>{Msg(keys::kConvertNotice)}, boxes);
    EXPECT_FALSE(form->m_bFormLocked);
    form->m_status.AddMessage(Msg(kDeclinedText) + "NO");
    EXPECT_FALSE(form->ViewCommandEnabled(keys::kPrintReceipt));
    std::string approval, reference;
    form->m_status.ClearMessages();
    form->m_status.ShowApprovalText("Y123456", approval, reference);
    EXPECT_TRUE(form->ViewCommandEnabled(keys::kPrintReceipt));
}

TEST_F(CounterFormTest, TheListKindsTransactionsListIsShownUntilTheHelpListTakesItsPlace) {
    EXPECT_TRUE(form->m_transListStates[0].visible && form->m_transListStates[0].enabled);
    EXPECT_FALSE(form->m_transListStates[1].visible || form->m_transListStates[2].visible);
    EXPECT_EQ(S(kHeadingStatus), form->m_transLists[0].GetColumnHeading(0));
    form->OnShowHelp();
    EXPECT_TRUE(form->m_bHelpListShown);
    EXPECT_FALSE(form->m_transListStates[0].visible);
    EXPECT_TRUE(form->m_listButton.enabled);
    EXPECT_FALSE(form->m_helpButton.enabled);
    form->OnShowList();
    EXPECT_FALSE(form->m_bHelpListShown);
    EXPECT_TRUE(form->m_transListStates[0].visible);
    // Screens that allow line items: the help list hides them too; without an enabled
    // line-item button on the page the list button shows the credit list.
    form->m_bLineItemCapable = true;
    form->ShowLineItems(true);
    form->OnShowHelp();
    EXPECT_FALSE(form->m_lineItems.visible);
    EXPECT_FALSE(form->m_creditList.visible);
    form->OnShowList();
    EXPECT_FALSE(form->m_lineItems.visible);
    EXPECT_TRUE(form->m_creditList.visible);

    // New screens start with no list on the screen until their list kind is chosen again.
    form->DestroyTransactionScreens();
    EXPECT_FALSE(form->m_transListStates[0].visible);
}

TEST_F(CounterFormTest, ACardSwipedOnTheInstallmentsKindFillsThePlanPage) {
    form->OnAcceleratorCommand(cmd::kFourth);
    ASSERT_EQ(3, form->CurrentListKind());
    CInstallmentsForm* installments = form->InstallmentsForm();
    ASSERT_TRUE(installments && installments->entry);
    form->m_cardData.m_strTrack1 = kTrack1;
    form->m_cardData.ParseTracks();
    form->DeliverSwipe(1);
    EXPECT_EQ("4111111111111111", installments->entry->m_strAccount);
    EXPECT_FALSE(installments->entry->controls[inst::kAccount].enabled);
    // The schedule tab takes no swipe.
    form->OnInstallmentTabSelChange(1);
    installments->entry->m_strAccount.clear();
    form->DeliverSwipe(1);
    EXPECT_EQ("", installments->entry->m_strAccount);
}

// A splash that counts its paints and its end.
struct CountedSplash : SplashSurface {
    int& paints;
    int& gone;
    CountedSplash(int& p, int& g) : paints(p), gone(g) {}
    ~CountedSplash() override { ++gone; }
    void Paint() override { ++paints; }
};

TEST(Splash, PictureByColourDepthHiddenByThePressOnlyWhenEnabled) {
    EXPECT_EQ(kSplash16Colours, CSplashWindow::BitmapFor(8));
    EXPECT_EQ(kSplash256Colours, CSplashWindow::BitmapFor(9));
    EXPECT_EQ(kSplash256Colours, CSplashWindow::BitmapFor(24));
    int paints = 0, gone = 0, repaints = 0;
    std::vector<unsigned> made;
    auto make = [&](unsigned bitmap) -> std::unique_ptr<SplashSurface> {
        made.push_back(bitmap);
        return std::make_unique<CountedSplash>(paints, gone);
    };
    // An instance that never enables it shows none.
    CSplashWindow::ShowSplash(8, make);
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(CSplashWindow::HideOnInput(0x0100));

    CSplashWindow::Enable(true);
    CSplashWindow::ShowSplash(8, make);
    CSplashWindow::ShowSplash(8, make);  // shown once
    EXPECT_EQ(std::vector<unsigned>{kSplash16Colours}, made);
    EXPECT_EQ(1, paints);
    const auto repaint = [&] { ++repaints; };
    EXPECT_FALSE(CSplashWindow::HideOnInput(0x0200, repaint));  // a mouse move
    EXPECT_FALSE(CSplashWindow::HideOnInput(0x0101, repaint));  // a key release
    EXPECT_TRUE(CSplashWindow::HideOnInput(0x0100, repaint));
    EXPECT_EQ(1, gone);
    EXPECT_EQ(1, repaints);
    // Gone: the next key goes on as usual.
    EXPECT_FALSE(CSplashWindow::HideOnInput(0x0100, repaint));
    for (unsigned press : {0x0104u, 0x0201u, 0x0204u, 0x0207u, 0x00A1u}) {
        CSplashWindow::ShowSplash(24, make);
        EXPECT_TRUE(CSplashWindow::HideOnInput(press)) << press;
    }
    EXPECT_EQ(kSplash256Colours, made.back());
    CSplashWindow::Enable(false);
}

}  // namespace
}  // namespace station::testing
