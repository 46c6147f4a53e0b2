#pragma once
// "Properties - <name>": one report definition edited on five pages before it runs or is saved
// as a custom report. No toolkit types: the windows mirror the fields, and tests drive them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/date_time_edit.h"
#include "ui/property_sheet.h"
#include "yvreports/query_model.h"

namespace fwd {

class CODBCConnection;
class CSaveReportAsDlg;
class YReportObject;

using ConstraintFieldMap = std::map<std::string, std::unique_ptr<YKeyValueType>>;
using TextMap = std::map<std::string, std::string>;

// A page that writes itself into the report: on leaving it, on OK and on Save As.
class YReportPage : public ui::CPropertyPage {
  public:
    explicit YReportPage(YReportObject& report) : report_(report) {}
    // 0 stored; -1 refused, the message shown and `focus` set to the control to go to.
    virtual int StorePageData() = 0;
    bool OnOK() override { return StorePageData() == 0; }
    int focus = 0;

  protected:
    YReportObject& report_;
};

class PropertiesDescription : public YReportPage {
  public:
    using YReportPage::YReportPage;
    void OnInitDialog() override;
    int StorePageData() override;
    void OnEditChange() { SetModified(); }
    std::string name, description;  // edits 1128, 1090
};

class YPropReportOptions : public YReportPage {
  public:
    enum Group : unsigned { kDetail = 1, kSummary = 2, kApproval = 4, kMessages = 8 };
    enum Control : int {
        kFromTime = 1024, kToTime = 1025, kFromDate = 1028, kToDate = 1029,
        kApproved = 1112, kErrors = 1116,
    };
    // The groups a report type shows.
    static unsigned GroupsFor(std::int32_t type);

    using YReportPage::YReportPage;
    void OnInitDialog() override;
    int StorePageData() override;
    // Leaving the page stores it already; OK has nothing more to write.
    bool OnOK() override { return true; }
    void OnScreen();
    void OnPrinter();
    void OnCheck() { SetModified(); }

    unsigned groups = 0;
    CDateEdit from_date_edit, to_date_edit;
    CTimeEdit from_time_edit, to_time_edit;
    std::string destination;
    bool printer_checked = false;
    int icon = 152;
    bool detailed = false, summary = false, approved = false, denied = false, errors = false,
         warnings = false, traces = false;
};

class PropertiesMerchantStore : public YReportPage {
  public:
    struct Row {
        std::string merchant, store;
        std::int32_t id = 0;
        bool selected = false;
    };
    PropertiesMerchantStore(YReportObject& report, CODBCConnection& db) : YReportPage(report), db_(db) {}
    void OnInitDialog() override;
    int StorePageData() override;
    // ">" and "<" move the selected rows of one list to the end of the other, ">>" and "<<" all
    // of them; a double click in a list moves its selection.
    void OnAdd() { Move(available, use, false); }
    void OnAddAll() { Move(available, use, true); }
    void OnRemove() { Move(use, available, false); }
    void OnRemoveAll() { Move(use, available, true); }

    std::vector<Row> available, use;  // list views 1092, 1093
    bool add_enabled = false, add_all_enabled = false, remove_enabled = false,
         remove_all_enabled = false;
    void UpdateButtons();

  private:
    void Move(std::vector<Row>& from, std::vector<Row>& to, bool all);
    CODBCConnection& db_;
};

class PropertiesSorts : public YReportPage {
  public:
    PropertiesSorts(YReportObject& report, std::string program_directory)
        : YReportPage(report), program_directory_(std::move(program_directory)) {}
    void OnInitDialog() override;
    int StorePageData() override;
    void OnChange() { SetModified(); }

    static constexpr const char* kNone = "None";
    // "None" first, then the sort field file's labels.
    std::vector<std::string> labels;
    // Primary, secondary, tertiary: combos 1144, 1143, 1145 and 1149, 1150, 1151.
    std::string field[3], order[3];

  private:
    std::string program_directory_;
    TextMap fields_;
};

// "Constraint": a field, "is" or "is not", an operator of the field's type, and a value.
class CConstraintDlg {
  public:
    enum Control : int { kField = 1156, kOperator = 1157, kValue = 1158, kIs = 1159 };
    CConstraintDlg(const ConstraintFieldMap& fields, const TextMap& string_operators,
                   const TextMap& number_operators)
        : fields_(fields), string_operators_(string_operators), number_operators_(number_operators) {}
    // Presets in `field`, `is`, `op` and `value`; one not listed is not selected.
    void OnInitDialog();
    void OnFieldChange(const std::string& label);
    // True when the dialog ends with OK.
    bool OnOk();

    std::vector<std::string> field_labels, operator_labels;
    std::string field, is = "is", op, value;
    int focus = 0;

  private:
    void ListOperators();
    const ConstraintFieldMap& fields_;
    const TextMap &string_operators_, &number_operators_;
};

class PropertiesConstraints : public YReportPage {
  public:
    enum Control : int { kList = 1152 };
    struct Item {
        std::string label, is, op, value;
        // Column and type as last known, for a label the field file no longer holds.
        YKeyValueType type;
        std::string Text() const { return label + " " + is + " " + op + " " + value; }
    };
    PropertiesConstraints(YReportObject& report, std::string program_directory,
                          std::function<bool(CConstraintDlg&)> window)
        : YReportPage(report), program_directory_(std::move(program_directory)),
          window_(std::move(window)) {}
    void OnInitDialog() override;
    int StorePageData() override;
    void OnAdd();
    // Also a double click on an item.
    void OnModify();
    void OnDelete();

    std::vector<Item> items;
    int selection = -1;

  private:
    bool Selected() const { return selection >= 0 && static_cast<std::size_t>(selection) < items.size(); }
    void Take(const CConstraintDlg& dialog, Item& item) const;
    std::string program_directory_;
    std::function<bool(CConstraintDlg&)> window_;
    ConstraintFieldMap fields_;
    TextMap string_operators_, number_operators_;
};

class YPropertiesPropertySheet : public ui::CPropertySheet {
  public:
    struct Context {
        std::string program_directory, custom_reports_directory;
        // The stores page is shown only with a connection that has the configuration tables.
        CODBCConnection* database = nullptr;
    };
    struct Windows {
        std::function<bool(CConstraintDlg&)> constraint;
        std::function<bool(CSaveReportAsDlg&)> save_as;
    };

    YPropertiesPropertySheet(std::string caption, YReportObject& report, const Context& context,
                             Windows windows);
    // Opens the first page.
    void OnInitDialog() { SetActivePage(0); }
    // Leaves the active page for another; false (staying) when the active page refuses.
    bool ChangePage(int index);
    // "Run Report": true when the sheet ends and the report is to run.
    bool OnRunReport();
    // "Save As...": true when a custom report was saved.
    bool SaveReportAs();
    bool SaveAsEnabled() const;

    std::string caption;
    static constexpr const char* kOkText = "Run Report";
    static constexpr const char* kApplyText = "Save As...";

    PropertiesDescription description;
    YPropReportOptions options;
    std::unique_ptr<PropertiesMerchantStore> stores;
    PropertiesSorts sorts;
    PropertiesConstraints constraints;

  private:
    YReportPage& ActivePage() const;
    YReportObject& report_;
    Context context_;
    Windows windows_;
};

}  // namespace fwd
