// The page window of a transaction type: listed controls, enabling, typing filters, the
// customer pick, scrolling and the exchange with the field values.
#include "form/trans_entry_dlg.h"

#include "common/expiry_dates.h"
#include "form/form_view.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct EntryTest : StationTest {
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
        set.m_cPaymentKind = 'C';
        page.m_strCode = "C1";
    }
    CFieldDef& AddField(const char* code, const char* label, int cls, int type, int y,
                        int height = 12) {
        auto f = std::make_unique<CFieldDef>();
        f->m_strCode = code, f->m_strLabel = label;
        f->m_nControlClass = cls;
        f->m_nValueKind = type;
        f->m_bDisplay = true;
        f->m_nMaxLength = 19;
        f->m_nLabelX = 10, f->m_nLabelY = y, f->m_nLabelWidth = 65, f->m_nLabelHeight = 10;
        f->m_nControlX = 80, f->m_nControlY = y, f->m_nControlWidth = 90;
        f->m_nControlHeight = height;
        page.m_arrFields.push_back(std::move(f));
        return *page.m_arrFields.back();
    }
    void StandardPage() {
        AddField("ACT", "Account", CFieldDef::kClassNumberEdit, 0, 10);
        AddField("EXP", "Expiry Date", CFieldDef::kClassNumberEdit, 0, 26);
        AddField("AMT", "Amount", CFieldDef::kClassNumberEdit, 5, 42);
        AddField("NTE", "Note", CFieldDef::kClassNumberEdit, 1, 58);
        AddField("CMc", "Clerk", CFieldDef::kClassNumberCombo, 1, 74);
        AddField("VA2", "Vat Rate%", CFieldDef::kClassNumberCombo, 5, 90);
        AddField("E07", "Customer", CFieldDef::kClassNumberCombo, 1, 106);
    }
    std::unique_ptr<CTransEntryDlg> Open(char industry) {
        form->m_keys = {industry, 'V', '-', '-'};
        auto dlg = std::make_unique<CTransEntryDlg>(page, form.get());
        CDlgTemplateBuilder builder;
        builder.BuildAndCreate(*dlg, nullptr, false);
        dlg->OnInitDialog();
        return dlg;
    }
    int IdOf(CTransEntryDlg& dlg, const char* code) { return dlg.FieldByCode(code)->controlId; }
};

TEST_F(EntryTest, ClearedAccountCheckPageEnablesOnlyTheAccountAndItsButton) {
    StandardPage();
    auto dlg = Open('D');
    ASSERT_NE(0, dlg->m_nAccountCheckId);
    EXPECT_EQ(IdOf(*dlg, "ACT"), dlg->m_nAccountFieldId);
    for (const PageField& field : dlg->fields)
        EXPECT_EQ(field.def->m_strCode == "ACT", dlg->Control(field.controlId)->enabled)
            << field.def->m_strCode;
    EXPECT_TRUE(dlg->Control(dlg->m_nAccountCheckId)->enabled);
    // Labels, controls and the button take the view's ids in listing order.
    EXPECT_EQ(3200, dlg->fields[0].labelId);
    EXPECT_EQ(3201, dlg->fields[0].controlId);
    EXPECT_EQ(3202, dlg->m_nAccountCheckId);
    EXPECT_EQ("Expiry D", dlg->fields[1].messageLabel);

    // A retail page has no such button: every field is enabled.
    page.m_arrFields.clear();
    StandardPage();
    auto retail = Open('R');
    EXPECT_EQ(0, retail->m_nAccountCheckId);
    for (const PageField& field : retail->fields)
        EXPECT_TRUE(retail->Control(field.controlId)->enabled);

    const std::pair<const char*, std::size_t> limits[] = {{"CMc", 25}, {"VA2", 6}, {"E07", 3}};
    for (auto [code, limit] : limits) {
        PageControl& combo = *retail->Control(IdOf(*retail, code));
        combo.Type(std::string(40, '7'));
        EXPECT_EQ(limit, combo.text.size()) << code;
    }
}

TEST_F(EntryTest, TypingFiltersAndTheCustomerPick) {
    StandardPage();
    auto dlg = Open('R');
    PageControl& note = *dlg->Control(IdOf(*dlg, "NTE"));
    note.text = "a\"b~c\"";
    EXPECT_TRUE(dlg->OnCommand(note.id, kEnChange));
    EXPECT_EQ("abc", note.text);
    EXPECT_EQ(3, dlg->beeps);
    EXPECT_EQ(std::vector<std::string>{kInvalidCharacters}, boxes);

    boxes.clear();
    PageControl& amount = *dlg->Control(IdOf(*dlg, "AMT"));
    amount.text = "1.234";
    dlg->OnCommand(amount.id, kEnChange);
    EXPECT_EQ(std::vector<std::string>{Msg(kAmountMessageDot)}, boxes);
    EXPECT_EQ(amount.id, dlg->focusedId);

    boxes.clear();
    PageControl& vat = *dlg->Control(IdOf(*dlg, "VA2"));
    vat.text = "151";
    dlg->OnCommand(vat.id, kCbnEditChange);
    EXPECT_EQ(std::vector<std::string>{Msg(kRateMessageDot)}, boxes);

    PageControl& customer = *dlg->Control(IdOf(*dlg, "E07"));
    customer.entries = {"Jones *0007", "Smith *0042"};
    customer.selected = 1;
    EXPECT_TRUE(dlg->OnCommand(customer.id, kCbnSelChange));
    ASSERT_EQ(std::vector<int>{customer.id}, dlg->postedCustomerIds);
    dlg->OnShowCustomerId(customer.id);
    EXPECT_EQ("0042", customer.text);
    EXPECT_EQ(-1, customer.selected);
    EXPECT_FALSE(dlg->OnCommand(customer.id, 99));
}

TEST_F(EntryTest, ScrollBarOnlyAboveTheVisibleHeight) {
    for (int height : {118, 119}) {  // content bottom 130 and 131
        page.m_arrFields.clear();
        AddField("NTE", "", CFieldDef::kClassNumberEdit, 1, 10, height);
        auto dlg = Open('R');
        EXPECT_EQ(height + 12, dlg->m_nContentBottom);
        EXPECT_EQ(height == 119, dlg->m_bHasScrollBar);
        const int limit = dlg->dialogUnitsToPixelsY(131) - dlg->dialogUnitsToPixelsY(130);
        EXPECT_EQ(height == 119 ? limit : 0, dlg->m_nScrollLimit);
        dlg->OnVScroll(kSbBottom);
        EXPECT_EQ(dlg->m_nScrollLimit, dlg->m_nScrollPos);
        dlg->OnVScroll(kSbLineUp);
        EXPECT_EQ(0, dlg->m_nScrollPos);
    }
}

TEST_F(EntryTest, ExchangeNormalisesTheExpiryAndReadsAmounts) {
    win32::clock::use_manual({2006, 1, 15, 10, 0, 0, 0});
    StandardPage();
    auto dlg = Open('R');
    dlg->Control(IdOf(*dlg, "EXP"))->text = "706";
    dlg->Control(IdOf(*dlg, "AMT"))->text = "1250";
    dlg->Control(IdOf(*dlg, "NTE"))->text = "thanks";
    ASSERT_TRUE(dlg->DoDataExchange(true));
    EXPECT_EQ("07/06", dlg->FieldByCode("EXP")->text);
    EXPECT_EQ(1250, dlg->FieldByCode("AMT")->amount);
    EXPECT_EQ("thanks", dlg->FieldByCode("NTE")->text);

    dlg->Control(IdOf(*dlg, "EXP"))->text = "13/05";
    EXPECT_FALSE(dlg->DoDataExchange(true));
    EXPECT_EQ(IdOf(*dlg, "EXP"), dlg->focusedId);
    EXPECT_EQ(Msg(kExpiryMessage), boxes.back());

    dlg->ClearFields();
    EXPECT_EQ("0.00", dlg->Control(IdOf(*dlg, "AMT"))->text);
    EXPECT_EQ("", dlg->Control(IdOf(*dlg, "EXP"))->text);
}

TEST_F(EntryTest, ClearedDateFieldsShowTodayInTheStationsFormat) {
    win32::clock::use_manual({2006, 1, 15, 10, 0, 0, 0});
    AddField("E08", "Ship Date", CFieldDef::kClassNumberEdit, 2, 10);
    AddField("E09", "Other Date", CFieldDef::kClassNumberEdit, 2, 26);
    const std::pair<int, const char*> formats[] = {
        {0, "01-15-2006"}, {1, "15-01-2006"}, {2, "2006-01-15"}};
    for (auto [format, today] : formats) {
        app->m_nDateFormat = format;
        auto dlg = Open('R');
        EXPECT_EQ(today, dlg->Control(IdOf(*dlg, "E08"))->text);
        EXPECT_EQ("", dlg->Control(IdOf(*dlg, "E09"))->text);
    }
}

TEST_F(EntryTest, RefillsOfTheDropDowns) {
    StandardPage();
    frame->ChangeSettings([&](StationSettings& s) { s.m_arrClerks = {"ANN", "BOB"}; });
    form->SetVatRates({"7.50", "15.00"});
    form->loadCustomerList = [](int& count) {
        count = 2;
        return std::string("\"Jones *0007\",\"Smith *0042\"");
    };
    auto dlg = Open('R');
    dlg->FillClerkCombo();
    dlg->FillVatCombo();
    EXPECT_EQ((std::vector<std::string>{"ANN", "BOB"}), dlg->Control(IdOf(*dlg, "CMc"))->entries);
    EXPECT_EQ(0, dlg->Control(IdOf(*dlg, "VA2"))->selected);
    EXPECT_EQ((std::vector<std::string>{"Jones *0007", "Smith *0042"}),
              dlg->Control(IdOf(*dlg, "E07"))->entries);
    form->loadCustomerList = [](int& count) {
        count = 1;
        return std::string("\"Brown *0100\"");
    };
    dlg->FillCustomerCombo();
    EXPECT_EQ(std::vector<std::string>{"Brown *0100"}, dlg->Control(IdOf(*dlg, "E07"))->entries);
}

}  // namespace
}  // namespace station::testing
