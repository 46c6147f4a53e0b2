#include "yvreports/properties_sheet.h"

#include <sql.h>

#include <cstdlib>

#include "common/odbc_connection.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"
#include "yvreports/reports_dialog.h"

namespace fwd {

namespace {

// The report file's name before its first ".": "trans.rpt" gives "trans".
std::string FieldFileBase(const std::string& program_directory, const YReportObject& report) {
    const std::string& file = report.GetReportFile();
    return program_directory + "/" + file.substr(0, file.find('.'));
}

template <typename Map>
void LoadOrSay(const std::string& path, Map& map, const char* what) {
    if (!LoadFieldFile(path, map)) ShowReportMessage(std::string("Failed to open ") + what + " " + path + ".");
}

}  // namespace

// Description

void PropertiesDescription::OnInitDialog() {
    name = report_.GetName();
    description = report_.GetDescription();
}

int PropertiesDescription::StorePageData() {
    report_.SetName(name);
    report_.SetDescription(description);
    return 0;
}

// Options

unsigned YPropReportOptions::GroupsFor(std::int32_t type) {
    switch (type) {
        case kTransactionReport: return kDetail | kApproval;
        case kSettlementReport: return kDetail | kSummary;
        case kUnusedAuthorizationReport: return kDetail;
        case kMessagesReport: return kMessages;
        default: return 0;
    }
}

void YPropReportOptions::OnInitDialog() {
    from_date_edit.text = report_.GetFromDate();
    to_date_edit.text = report_.GetToDate();
    from_time_edit.text = report_.GetFromTime();
    to_time_edit.text = report_.GetToTime();
    if (report_.GetDestination() == "Printer") {
        OnPrinter();
    } else {
        OnScreen();
    }
    if (auto* r = dynamic_cast<YTransactionReport*>(&report_)) {
        detailed = r->detailed;
        approved = r->approved;
        denied = r->denied;
    } else if (auto* s = dynamic_cast<YSettlementReport*>(&report_)) {
        detailed = s->detailed;
        summary = s->summary;
    } else if (auto* u = dynamic_cast<YUnusedAuthorizationReport*>(&report_)) {
        detailed = u->detailed;
    } else if (auto* m = dynamic_cast<YMessagesReport*>(&report_)) {
        errors = m->errors;
        warnings = m->warnings;
        traces = m->traces;
    }
}

void YPropReportOptions::OnScreen() {
    printer_checked = false;
    destination = "Screen";
    icon = 152;
}

void YPropReportOptions::OnPrinter() {
    printer_checked = true;
    destination = "Printer";
    icon = 151;
}

int YPropReportOptions::StorePageData() {
    std::string from_date, to_date, from_time, to_time;
    ui::CDataExchange dx(true, [this](int id) -> ui::CEditText* {
        switch (id) {
            case kFromDate: return &from_date_edit;
            case kToDate: return &to_date_edit;
            case kFromTime: return &from_time_edit;
            case kToTime: return &to_time_edit;
            default: return nullptr;
        }
    });
    DDX_DateEdit(dx, kFromDate, from_date);
    if (!dx.Failed()) DDX_DateEdit(dx, kToDate, to_date);
    if (!dx.Failed()) DDX_TimeEdit(dx, kFromTime, from_time);
    if (!dx.Failed()) DDX_TimeEdit(dx, kToTime, to_time);
    if (dx.Failed()) {
        focus = dx.FailedControl();
        return -1;
    }
    report_.SetFromDate(from_date);
    report_.SetToDate(to_date);
    report_.SetFromTime(from_time);
    report_.SetToTime(to_time);
    report_.SetDestination(destination);
    if (auto* m = dynamic_cast<YMessagesReport*>(&report_)) {
        m->errors = errors;
        m->warnings = warnings;
        m->traces = traces;
        if (!errors && !warnings && !traces) {
            ShowReportMessage("At least one Message Type must be set.");
            focus = kErrors;
            return -1;
        }
    } else if (auto* s = dynamic_cast<YSettlementReport*>(&report_)) {
        s->summary = summary;
        s->detailed = detailed;
    } else if (auto* r = dynamic_cast<YTransactionReport*>(&report_)) {
        r->approved = approved;
        r->denied = denied;
        r->detailed = detailed;
        if (!approved && !denied) {
            ShowReportMessage("At least one transaction type must be set.");
            focus = kApproved;
            return -1;
        }
    } else if (auto* u = dynamic_cast<YUnusedAuthorizationReport*>(&report_)) {
        u->detailed = detailed;
    }
    return 0;
}

// Merchants and stores

void PropertiesMerchantStore::OnInitDialog() {
    available.clear();
    use.clear();
    auto* report = dynamic_cast<YStoreBasedReportObject*>(&report_);
    auto statement = db_.NewStatement();
    if (statement) {
        if (statement->Execute("SELECT MERCHANT_NAME, STORE_NAME, STORE_ID FROM MERCHANT_LIST, STORE_LIST "
                               "WHERE MERCHANT_LIST.MERCHANT_ID = STORE_LIST.MERCHANT_ID") < 0) {
            statement->ShowError();
        } else {
            std::vector<Row> a, u;
            int r;
            while ((r = statement->Fetch()) == 0 || r == 1) {
                Row row;
                std::string id;
                statement->GetColumn(row.merchant, 256, 1);
                statement->GetColumn(row.store, 256, 2);
                statement->GetColumn(id, 256, 3);
                row.id = static_cast<std::int32_t>(std::atol(id.c_str()));
                bool used = false;
                if (report)
                    for (std::int32_t s : report->GetStores()) used = used || s == row.id;
                (used ? u : a).push_back(row);
            }
            if (r == SQL_NO_DATA) {
                available = std::move(a);
                use = std::move(u);
            } else {
                statement->ShowError();
            }
        }
    }
    SetModified();
    UpdateButtons();
}

void PropertiesMerchantStore::UpdateButtons() {
    auto any_selected = [](const std::vector<Row>& rows) {
        for (const Row& r : rows)
            if (r.selected) return true;
        return false;
    };
    add_all_enabled = !available.empty();
    add_enabled = any_selected(available);
    remove_all_enabled = !use.empty();
    remove_enabled = any_selected(use);
}

void PropertiesMerchantStore::Move(std::vector<Row>& from, std::vector<Row>& to, bool all) {
    std::vector<Row> kept;
    for (Row& row : from) {
        if (all || row.selected) {
            row.selected = false;
            to.push_back(row);
        } else {
            kept.push_back(row);
        }
    }
    from = std::move(kept);
    SetModified();
    UpdateButtons();
}

int PropertiesMerchantStore::StorePageData() {
    auto* report = dynamic_cast<YStoreBasedReportObject*>(&report_);
    if (!report) return 0;
    report->ClearStores();
    if (use.empty()) {
        ShowReportMessage("You must use at least one store.");
        return -1;
    }
    for (const Row& row : use) report->AddStore(row.id);
    return 0;
}

// Sorts

void PropertiesSorts::OnInitDialog() {
    for (auto& o : order) o = "Ascending";
    LoadOrSay(FieldFileBase(program_directory_, report_) + ".kvm", fields_, "sort field file");
    labels = {kNone};
    for (const auto& [label, field] : fields_) labels.push_back(label);
    for (auto& f : field) f = kNone;
    for (std::size_t n = 0; n < report_.GetSortFieldCount() && n < 3; ++n) {
        const YSortField& sort = report_.GetSortField(n);
        if (fields_.count(sort.GetLabel())) field[n] = sort.GetLabel();
        order[n] = sort.GetDirection() == 0 ? "Descending" : "Ascending";
    }
}

int PropertiesSorts::StorePageData() {
    report_.ClearSortFields();
    for (int n = 0; n < 3; ++n) {
        if (field[n] == kNone) continue;
        const auto it = fields_.find(field[n]);
        report_.AddSortField(field[n], it == fields_.end() ? std::string() : it->second, order[n]);
    }
    return 0;
}

// Constraint dialog

void CConstraintDlg::OnInitDialog() {
    field_labels.clear();
    for (const auto& [label, type] : fields_) field_labels.push_back(label);
    if (!fields_.count(field)) field.clear();
    if (is != "is" && is != "is not") is = "is";
    ListOperators();
}

void CConstraintDlg::ListOperators() {
    const auto it = fields_.find(field);
    const bool text = it == fields_.end() || it->second->GetType() == kStringValue;
    const TextMap& ops = text ? string_operators_ : number_operators_;
    operator_labels.clear();
    for (const auto& [label, formula] : ops) operator_labels.push_back(label);
    if (!ops.count(op)) op.clear();
}

void CConstraintDlg::OnFieldChange(const std::string& label) {
    field = fields_.count(label) ? label : std::string();
    ListOperators();
}

bool CConstraintDlg::OnOk() {
    if (field.empty()) {
        ShowReportMessage("Please specify a field name.");
        focus = kField;
        return false;
    }
    if (op.empty()) {
        ShowReportMessage("Please specify an operator.");
        focus = kOperator;
        return false;
    }
    if (value.empty()) {
        ShowReportMessage("Please enter a Value.");
        focus = kValue;
        return false;
    }
    return true;
}

// Constraints

void PropertiesConstraints::OnInitDialog() {
    LoadOrSay(FieldFileBase(program_directory_, report_) + ".kvt", fields_, "constraints field file");
    LoadOrSay(program_directory_ + "/strops.kvm", string_operators_, "operator mapping file");
    LoadOrSay(program_directory_ + "/numops.kvm", number_operators_, "operator mapping file");
    items.clear();
    for (std::size_t n = 0; n < report_.GetConstraintCount(); ++n) {
        const YConstraintField& c = report_.GetConstraint(n);
        items.push_back({c.GetLabel(), c.GetIsText(), c.GetOperatorLabel(), c.GetValue(), c.GetKeyValueType()});
    }
    selection = -1;
}

void PropertiesConstraints::Take(const CConstraintDlg& dialog, Item& item) const {
    item.label = dialog.field;
    item.is = dialog.is;
    item.op = dialog.op;
    item.value = dialog.value;
    if (const auto it = fields_.find(item.label); it != fields_.end()) {
        item.type.SetColumn(it->second->GetColumn());
        item.type.SetType(it->second->GetType());
    }
}

void PropertiesConstraints::OnAdd() {
    CConstraintDlg dialog(fields_, string_operators_, number_operators_);
    if (!window_ || !window_(dialog)) return;
    Item item;
    Take(dialog, item);
    items.push_back(item);
    selection = static_cast<int>(items.size()) - 1;
    SetModified();
}

void PropertiesConstraints::OnModify() {
    if (!Selected()) {
        ShowReportMessage("No item selected to modify.");
        return;
    }
    Item& item = items[static_cast<std::size_t>(selection)];
    CConstraintDlg dialog(fields_, string_operators_, number_operators_);
    dialog.field = item.label;
    dialog.is = item.is;
    dialog.op = item.op;
    dialog.value = item.value;
    if (!window_ || !window_(dialog)) return;
    Take(dialog, item);
    SetModified();
}

void PropertiesConstraints::OnDelete() {
    if (!Selected()) {
        ShowReportMessage("No item selected to delete.");
        return;
    }
    items.erase(items.begin() + selection);
    selection = -1;
    SetModified();
}

int PropertiesConstraints::StorePageData() {
    report_.ClearConstraints();
    for (const Item& item : items) {
        auto c = std::make_unique<YConstraintField>();
        const auto it = fields_.find(item.label);
        const YKeyValueType& type = it != fields_.end() ? *it->second : item.type;
        c->SetField(item.label, type);
        c->SetIs(item.is);
        c->SetOperatorLabel(item.op);
        const TextMap& ops = type.GetType() == kStringValue ? string_operators_ : number_operators_;
        const auto op = ops.find(item.op);
        c->SetOperator(op == ops.end() ? std::string() : op->second);
        c->SetValue(item.value);
        report_.AddConstraint(std::move(c));
    }
    return 0;
}

// The sheet

YPropertiesPropertySheet::YPropertiesPropertySheet(std::string caption_text, YReportObject& report,
                                                   const Context& context, Windows windows)
    : caption(std::move(caption_text)),
      description(report),
      options(report),
      sorts(report, context.program_directory),
      constraints(report, context.program_directory, windows.constraint),
      report_(report),
      context_(context),
      windows_(std::move(windows)) {
    options.groups = YPropReportOptions::GroupsFor(report.GetReportType());
    CODBCConnection* db = context.database;
    if (report.GetReportType() != kMessagesReport && db && db->IsConnected() &&
        db->TableExists("MERCHANT_LIST") && db->TableExists("STORE_LIST"))
        stores = std::make_unique<PropertiesMerchantStore>(report, *db);
    AddPage(&description);
    AddPage(&options);
    if (stores) AddPage(stores.get());
    AddPage(&sorts);
    AddPage(&constraints);
}

YReportPage& YPropertiesPropertySheet::ActivePage() const {
    return static_cast<YReportPage&>(*GetPage(GetActiveIndex() < 0 ? 0 : GetActiveIndex()));
}

bool YPropertiesPropertySheet::ChangePage(int index) {
    if (GetActiveIndex() >= 0 && index != GetActiveIndex() && ActivePage().StorePageData() != 0) return false;
    SetActivePage(index);
    return true;
}

bool YPropertiesPropertySheet::OnRunReport() {
    if (GetActiveIndex() >= 0 && ActivePage().StorePageData() != 0) return false;
    return OnOK();
}

bool YPropertiesPropertySheet::SaveAsEnabled() const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->IsModified()) return true;
    return false;
}

bool YPropertiesPropertySheet::SaveReportAs() {
    if (GetActiveIndex() >= 0 && ActivePage().StorePageData() != 0) return false;
    CSaveReportAsDlg dialog;
    dialog.name = report_.GetName();
    dialog.description = report_.GetDescription();
    if (!windows_.save_as || !windows_.save_as(dialog)) return false;
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->WasOpened()) GetPage(i)->SetModified(false);
    caption = "Properties - " + dialog.name;
    description.name = dialog.name;
    description.description = dialog.description;
    report_.SetName(dialog.name);
    report_.SetDescription(dialog.description);
    CReportSettings settings;
    const std::int32_t id = settings.AddCustomReport(dialog.name, report_.GetReportType());
    const std::string path = CReportSettings::GetCustomReportPath(context_.custom_reports_directory, id);
    if (!WriteReportFile(path, report_)) {
        ShowReportMessage("Unable to open " + path);
        return false;
    }
    return true;
}

}  // namespace fwd
