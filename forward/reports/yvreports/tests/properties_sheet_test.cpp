// The properties sheet's pages and the constraint dialog on the delivered field files, with the
// stores read from the SQLite data source.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/odbc_connection.h"
#include "yvreports/properties_sheet.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"
#include "yvreports/report_strings.h"
#include "yvreports/reports_dialog.h"
#include "yvreports_fixture.h"

namespace {

using fwd::YPropertiesPropertySheet;
using fwd::YPropReportOptions;

class Sheet : public yvreports_test::ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        fwd::RegisterReportStrings();
        AddTransactions();
        ASSERT_EQ(0, db_.Connect("TessaroDB", "tess", ""));
        std::filesystem::create_directories(folder_ + "/Custom");
        windows_.constraint = [this](fwd::CConstraintDlg& d) {
            d.OnInitDialog();
            if (!fill_) return false;
            fill_(d);
            return d.OnOk();
        };
        windows_.save_as = [this](fwd::CSaveReportAsDlg& d) {
            d.name = save_name_;
            return d.OnSave();
        };
    }
    void TearDown() override {
        db_.Disconnect();
        ReportsTest::TearDown();
    }
    std::unique_ptr<fwd::YReportObject> Report(std::int32_t type) {
        auto r = fwd::CreateReport(type);
        r->InitDefaults(db_);
        r->SetFromDate("07/01/1998");
        r->SetToDate("07/31/1998");
        r->SetFromTime("12:00:00 AM");
        r->SetToTime("11:59:59 PM");
        r->SetDestination("Screen");
        return r;
    }
    std::unique_ptr<YPropertiesPropertySheet> Open(fwd::YReportObject& report, bool connected = true) {
        YPropertiesPropertySheet::Context context{
            std::filesystem::path(YVREPORTS_PATH).parent_path().string(), folder_ + "/Custom",
            connected ? &db_ : nullptr};
        auto sheet = std::make_unique<YPropertiesPropertySheet>("Properties - " + report.GetName(), report,
                                                                context, windows_);
        sheet->OnInitDialog();
        return sheet;
    }
    static int IndexOf(YPropertiesPropertySheet& sheet, fwd::YReportPage& page) {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i) == &page) return i;
        return -1;
    }

    fwd::CODBCConnection db_{fwd::WrapperVariant::kReports};
    YPropertiesPropertySheet::Windows windows_;
    std::function<void(fwd::CConstraintDlg&)> fill_;
    std::string save_name_;
};

TEST_F(Sheet, PagesAndOptionGroupsFollowTheReportType) {
    struct Case {
        std::int32_t type;
        unsigned groups;
        bool stores;
    };
    for (const Case& c : {Case{fwd::kTransactionReport, YPropReportOptions::kDetail | YPropReportOptions::kApproval, true},
                          Case{fwd::kBadTransactionReport, 0, true},
                          Case{fwd::kSettlementReport, YPropReportOptions::kDetail | YPropReportOptions::kSummary, true},
                          Case{fwd::kUnusedAuthorizationReport, YPropReportOptions::kDetail, true},
                          Case{fwd::kMessagesReport, YPropReportOptions::kMessages, false}}) {
        auto report = Report(c.type);
        auto sheet = Open(*report);
        EXPECT_EQ(c.groups, sheet->options.groups) << c.type;
        EXPECT_EQ(c.stores, sheet->stores != nullptr) << c.type;
        EXPECT_EQ(c.stores ? 5 : 4, sheet->GetPageCount()) << c.type;
    }
    // Without a connection there are no stores to choose.
    auto report = Report(fwd::kTransactionReport);
    EXPECT_EQ(nullptr, Open(*report, false)->stores);
}

TEST_F(Sheet, OptionsRefuseAReportThatWouldShowNothing) {
    auto transaction = Report(fwd::kTransactionReport);
    auto sheet = Open(*transaction);
    ASSERT_TRUE(sheet->ChangePage(1));
    sheet->options.approved = sheet->options.denied = false;
    EXPECT_FALSE(sheet->ChangePage(2));
    EXPECT_FALSE(sheet->OnRunReport());
    EXPECT_EQ(1, sheet->GetActiveIndex());
    EXPECT_EQ(YPropReportOptions::kApproved, sheet->options.focus);
    EXPECT_EQ(std::vector<std::string>(2, "At least one transaction type must be set."), boxes_);
    sheet->options.denied = true;
    sheet->options.OnPrinter();
    EXPECT_TRUE(sheet->ChangePage(2));
    auto& flags = dynamic_cast<fwd::YTransactionReport&>(*transaction);
    EXPECT_EQ(0, flags.approved);
    EXPECT_EQ(1, flags.denied);
    EXPECT_EQ("Printer", transaction->GetDestination());

    boxes_.clear();
    auto messages = Report(fwd::kMessagesReport);
    sheet = Open(*messages);
    ASSERT_TRUE(sheet->ChangePage(1));
    sheet->options.errors = sheet->options.warnings = sheet->options.traces = false;
    EXPECT_FALSE(sheet->ChangePage(0));
    EXPECT_EQ(YPropReportOptions::kErrors, sheet->options.focus);
    EXPECT_EQ(std::vector<std::string>{"At least one Message Type must be set."}, boxes_);

    // A bad date keeps the page too, with the edit's own message.
    boxes_.clear();
    sheet->options.traces = true;
    sheet->options.to_date_edit.text = "02/30/1998";
    EXPECT_FALSE(sheet->ChangePage(0));
    EXPECT_EQ(YPropReportOptions::kToDate, sheet->options.focus);
    EXPECT_EQ(1u, boxes_.size());
}

TEST_F(Sheet, StoresMoveBetweenTheListsAndOneMustBeUsed) {
    auto report = Report(fwd::kTransactionReport);
    auto& stores_report = dynamic_cast<fwd::YStoreBasedReportObject&>(*report);
    stores_report.ClearStores();
    stores_report.AddStore(2);
    auto sheet = Open(*report);
    ASSERT_TRUE(sheet->stores);
    fwd::PropertiesMerchantStore& page = *sheet->stores;
    ASSERT_TRUE(sheet->ChangePage(IndexOf(*sheet, page)));
    ASSERT_EQ(1u, page.available.size());
    EXPECT_EQ("North", page.available[0].store);
    ASSERT_EQ(1u, page.use.size());
    EXPECT_EQ("South", page.use[0].store);
    EXPECT_EQ("Shop", page.use[0].merchant);
    EXPECT_TRUE(page.add_all_enabled && page.remove_all_enabled);
    EXPECT_FALSE(page.add_enabled || page.remove_enabled);
    EXPECT_TRUE(sheet->SaveAsEnabled());

    page.available[0].selected = true;
    page.UpdateButtons();
    EXPECT_TRUE(page.add_enabled);
    page.OnAdd();
    ASSERT_EQ(2u, page.use.size());
    EXPECT_EQ(1, page.use[1].id);  // moved to the end
    EXPECT_FALSE(page.add_all_enabled || page.add_enabled);
    ASSERT_TRUE(sheet->OnRunReport());
    EXPECT_EQ((std::vector<std::int32_t>{2, 1}), stores_report.GetStores());

    page.OnRemoveAll();
    EXPECT_TRUE(page.use.empty());
    EXPECT_EQ(2u, page.available.size());
    EXPECT_FALSE(sheet->OnRunReport());
    EXPECT_EQ(std::vector<std::string>{"You must use at least one store."}, boxes_);
}

TEST_F(Sheet, StoresOfABrokenStoreListShowTheStatementsError) {
    auto report = Report(fwd::kTransactionReport);
    Exec("DROP TABLE STORE_LIST; CREATE TABLE STORE_LIST (MERCHANT_ID DOUBLE);");
    auto sheet = Open(*report);
    ASSERT_TRUE(sheet->stores);
    ASSERT_TRUE(sheet->ChangePage(IndexOf(*sheet, *sheet->stores)));
    EXPECT_TRUE(sheet->stores->available.empty());
    EXPECT_TRUE(sheet->stores->use.empty());
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_NE(std::string::npos, boxes_[0].find("STORE_NAME")) << boxes_[0];
}

TEST_F(Sheet, SortLevelsSkipNoneAndReopenWithTheirOrder) {
    auto report = Report(fwd::kTransactionReport);
    auto sheet = Open(*report);
    fwd::PropertiesSorts& sorts = sheet->sorts;
    ASSERT_TRUE(sheet->ChangePage(IndexOf(*sheet, sorts)));
    EXPECT_EQ("None", sorts.labels.at(0));
    EXPECT_EQ("None", sorts.field[0]);
    EXPECT_EQ("Ascending", sorts.order[2]);
    sorts.field[0] = "Card Type";
    sorts.field[2] = "Amount";
    sorts.order[2] = "Descending";
    ASSERT_TRUE(sheet->OnRunReport());
    ASSERT_EQ(2u, report->GetSortFieldCount());
    EXPECT_EQ("{YV_TRANSACTION.CARD_TYPE}", report->GetSortField(0).GetField());
    EXPECT_EQ("{YV_TRANSACTION.PURCHASE_AMOUNT}", report->GetSortField(1).GetField());
    EXPECT_EQ(0, report->GetSortField(1).GetDirection());

    // A sole descending sort, saved and read back, shows as it was chosen.
    report->ClearSortFields();
    report->AddSortField("Date", "{YV_TRANSACTION.TRANSACTION_DATE_TIME}", "Descending");
    auto reloaded = fwd::CreateReport(fwd::kTransactionReport);
    ASSERT_TRUE(fwd::LoadReport(*reloaded, fwd::StoreReport(*report)));
    sheet = Open(*reloaded);
    ASSERT_TRUE(sheet->ChangePage(IndexOf(*sheet, sheet->sorts)));
    EXPECT_EQ("Date", sheet->sorts.field[0]);
    EXPECT_EQ("Descending", sheet->sorts.order[0]);
    EXPECT_EQ("None", sheet->sorts.field[1]);
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
}

TEST_F(Sheet, TheConstraintDialogListsTheOperatorsOfTheFieldsType) {
    auto report = Report(fwd::kTransactionReport);
    auto sheet = Open(*report);
    ASSERT_TRUE(sheet->ChangePage(IndexOf(*sheet, sheet->constraints)));
    auto has = [](const std::vector<std::string>& v, const char* s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    fill_ = [&](fwd::CConstraintDlg& d) {
        EXPECT_TRUE(has(d.field_labels, "Card Type"));
        EXPECT_TRUE(has(d.operator_labels, "like"));
        d.op = "one of";
        d.OnFieldChange("Transaction Date");  // a date takes the numeric operators
        EXPECT_FALSE(has(d.operator_labels, "like"));
        EXPECT_TRUE(has(d.operator_labels, "greater than"));
        EXPECT_EQ("one of", d.op);  // listed again, so kept
        d.op = "greater than";
        d.OnFieldChange("Card Type");
        d.op = "like";
        d.OnFieldChange("Purchase Amount");
        EXPECT_EQ("", d.op);  // numbers have no "like"
        struct Step {
            const char* field;
            const char* op;
            const char* value;
            const char* message;
            int focus;
        };
        for (const Step& s : {Step{"", "equal to", "1", "Please specify a field name.", fwd::CConstraintDlg::kField},
                              Step{"Transaction Date", "", "1", "Please specify an operator.",
                                   fwd::CConstraintDlg::kOperator},
                              Step{"Transaction Date", "greater than", "", "Please enter a Value.",
                                   fwd::CConstraintDlg::kValue}}) {
            boxes_.clear();
            d.OnFieldChange(s.field);
            d.op = s.op;
            d.value = s.value;
            EXPECT_FALSE(d.OnOk()) << s.message;
            EXPECT_EQ(std::vector<std::string>{s.message}, boxes_);
            EXPECT_EQ(s.focus, d.focus);
        }
        boxes_.clear();
        d.is = "is not";
        d.value = "1998-07-15";
    };
    sheet->constraints.OnAdd();
    ASSERT_EQ(1u, sheet->constraints.items.size());
    EXPECT_EQ("Transaction Date is not greater than 1998-07-15", sheet->constraints.items[0].Text());
    ASSERT_TRUE(sheet->OnRunReport());
    ASSERT_EQ(1u, report->GetConstraintCount());
    const fwd::YConstraintField& c = report->GetConstraint(0);
    EXPECT_EQ(">", c.GetOperator());
    EXPECT_EQ(fwd::kDateValue, c.GetKeyValueType().GetType());
    EXPECT_EQ("and not ({YV_TRANSACTION.TRANSACTION_DATE_TIME} > 1998-07-15)", c.BuildWhereText());
}

TEST_F(Sheet, ConstraintsAreModifiedDeletedAndKeepAFieldTheFileNoLongerHas) {
    auto report = Report(fwd::kTransactionReport);
    fwd::YKeyValueType gone;
    gone.SetColumn("{YV_TRANSACTION.OLD_CODE}");
    gone.SetType(fwd::kNumberValue);
    auto old = std::make_unique<fwd::YConstraintField>();
    old->SetField("Old Code", gone);
    old->SetIs("is");
    old->SetOperatorLabel("less than");
    old->SetValue("7");
    report->AddConstraint(std::move(old));
    auto card = std::make_unique<fwd::YConstraintField>();
    fwd::YKeyValueType text;
    text.SetColumn("{YV_TRANSACTION.CARD_TYPE}");
    card->SetField("Card Type", text);
    card->SetIs("is");
    card->SetOperatorLabel("equal to");
    card->SetValue("VI");
    report->AddConstraint(std::move(card));

    auto sheet = Open(*report);
    fwd::PropertiesConstraints& page = sheet->constraints;
    ASSERT_TRUE(sheet->ChangePage(IndexOf(*sheet, page)));
    ASSERT_EQ(2u, page.items.size());
    EXPECT_EQ("Old Code is less than 7", page.items[0].Text());

    page.OnModify();
    page.OnDelete();
    EXPECT_EQ((std::vector<std::string>{"No item selected to modify.", "No item selected to delete."}), boxes_);

    page.selection = 1;
    fill_ = [](fwd::CConstraintDlg& d) {
        EXPECT_EQ("Card Type", d.field);
        EXPECT_EQ("equal to", d.op);
        d.op = "one of";
        d.value = "VI,MC";
    };
    page.OnModify();
    EXPECT_EQ("Card Type is one of VI,MC", page.items[1].Text());
    // Cancelled: nothing changes.
    fill_ = nullptr;
    page.OnModify();
    EXPECT_EQ("Card Type is one of VI,MC", page.items[1].Text());

    ASSERT_TRUE(sheet->OnRunReport());
    ASSERT_EQ(2u, report->GetConstraintCount());
    EXPECT_EQ("and {YV_TRANSACTION.OLD_CODE} < 7", report->GetConstraint(0).BuildWhereText());
    EXPECT_EQ("and {YV_TRANSACTION.CARD_TYPE} in [\"VI\",\"MC\"]", report->GetConstraint(1).BuildWhereText());

    page.selection = 0;
    page.OnDelete();
    ASSERT_TRUE(sheet->OnRunReport());
    ASSERT_EQ(1u, report->GetConstraintCount());
    EXPECT_EQ("Card Type", report->GetConstraint(0).GetLabel());
}

TEST_F(Sheet, SaveAsWritesANewCustomReportUnderAUniqueName) {
    fwd::CReportSettings settings;
    settings.AddCustomReport("MONTHLY", fwd::kSettlementReport);
    auto report = Report(fwd::kTransactionReport);
    auto sheet = Open(*report);
    EXPECT_FALSE(sheet->SaveAsEnabled());
    sheet->description.name = "changed";
    sheet->description.OnEditChange();
    EXPECT_TRUE(sheet->SaveAsEnabled());

    save_name_ = "monthly";
    EXPECT_FALSE(sheet->SaveReportAs());
    EXPECT_EQ(std::vector<std::string>{"You must supply a unique report name."}, boxes_);
    EXPECT_EQ(1, settings.GetCustomReportCount());

    // The active page refusing ends it before the dialog.
    boxes_.clear();
    ASSERT_TRUE(sheet->ChangePage(1));
    sheet->options.approved = sheet->options.denied = false;
    save_name_ = "Weekly";
    EXPECT_FALSE(sheet->SaveReportAs());
    EXPECT_EQ(std::vector<std::string>{"At least one transaction type must be set."}, boxes_);
    EXPECT_EQ(1, settings.GetCustomReportCount());

    boxes_.clear();
    sheet->options.denied = true;
    ASSERT_TRUE(sheet->SaveReportAs());
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    EXPECT_EQ("Properties - Weekly", sheet->caption);
    EXPECT_EQ("Weekly", sheet->description.name);
    EXPECT_FALSE(sheet->SaveAsEnabled());
    ASSERT_EQ(2, settings.GetCustomReportCount());
    EXPECT_EQ("Weekly", settings.GetCustomReportName(1));
    EXPECT_EQ(fwd::kTransactionReport, settings.GetCustomReportType(1));
    const std::string path =
        fwd::CReportSettings::GetCustomReportPath(folder_ + "/Custom", settings.GetCustomReportId(1));
    struct stat st{};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    fwd::YTransactionReport saved;
    ASSERT_TRUE(fwd::LoadReport(saved, yvreports_test::Slurp(path)));
    EXPECT_EQ("Weekly", saved.GetName());
    EXPECT_EQ(0, saved.approved);
    EXPECT_EQ(1, saved.denied);

    // A file that cannot be made is named.
    boxes_.clear();
    std::filesystem::remove_all(folder_ + "/Custom");
    save_name_ = "Daily";
    EXPECT_FALSE(sheet->SaveReportAs());
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(0u, boxes_[0].find("Unable to open " + folder_ + "/Custom/Report")) << boxes_[0];
}

}  // namespace
