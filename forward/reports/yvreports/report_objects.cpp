#include "yvreports/report_objects.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/odbc_connection.h"
#include "win32/durable_file.h"
#include "win32/message_box.h"
#include "win32/string_table.h"

namespace fwd {

namespace pe = printengine;

void ShowReportMessage(const std::string& text) {
    win32::message_box(0, text, "Tessaro Reports", win32::kMbOk | win32::kMbIconWarning);
}

std::string ReportString(unsigned id) { return win32::load_string("yvreports", id).value_or(""); }

namespace {

std::vector<std::string> SplitAny(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (std::strchr(separators, c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

int Number(const std::vector<std::string>& parts, std::size_t i) {
    return i < parts.size() ? std::atoi(parts[i].c_str()) : 0;
}

bool IsNumber(const std::string& s) {
    return !s.empty() && std::strspn(s.c_str(), "0123456789") == s.size();
}

void ShowEngineError(CReportEngine& engine) { ShowReportMessage(engine.GetErrorText()); }

}  // namespace

std::string MakeTimestamp(const std::string& date, const std::string& time, char date_separator,
                          char time_separator) {
    const auto d = SplitAny(date, "/-");
    auto t = SplitAny(time, ": ");
    // "12:00 AM": the marker stands where the seconds would.
    if (t.size() == 3 && !IsNumber(t[2])) t.insert(t.begin() + 2, "0");
    int year = Number(d, 2);
    if (year >= 39 && year <= 99) year += 1900;
    else if (year >= 0 && year <= 38) year += 2000;
    const bool pm = t.size() > 3 && t[3] == "PM";
    const int hour = Number(t, 0) % 12 + (pm ? 12 : 0);
    char out[64];
    std::snprintf(out, sizeof out, "%04d%c%02d%c%02d %02d%c%02d%c%02d", year, date_separator,
                  Number(d, 0), date_separator, Number(d, 1), hour, time_separator, Number(t, 1),
                  time_separator, Number(t, 2));
    return out;
}

std::string InsertDateCondition(const std::string& query, const std::string& condition) {
    const std::string clause = query.find("WHERE") != std::string::npos
                                   ? " AND " + condition + "\n"
                                   : "WHERE\n\t" + condition + "\n";
    const auto order = query.find("ORDER BY");
    if (order == std::string::npos) return query + clause;
    return query.substr(0, order) + clause + query.substr(order);
}

DestinationFormat FormatForDestination(const std::string& destination) {
    static const struct {
        const char* name;
        const char* library;
        std::uint32_t type;
        bool html;
    } formats[] = {
        {"CrystalReport", "u2fcr", 0, false}, {"WordWin", "u2fwordw", 0, false},
        {"RichTextFormat", "u2frtf", 0, false}, {"Xls2", "u2fxls", 0, false},
        {"Xls3", "u2fxls", 1, false}, {"Xls4", "u2fxls", 2, false},
        {"Xls5", "u2fxls", 3, false}, {"HTML3", "u2fhtml", 0, true},
        {"Explorer2", "u2fhtml", 1, false}, {"Netscape2", "u2fhtml", 2, false},
    };
    DestinationFormat f;
    for (const auto& e : formats)
        if (strcasecmp(destination.c_str(), e.name) == 0) {
            f.kind = DestinationFormat::kExport;
            f.library = e.library;
            f.type = e.type;
            f.html_options = e.html;
            return f;
        }
    f.kind = strcasecmp(destination.c_str(), "Printer") == 0 ? DestinationFormat::kPrinter
                                                              : DestinationFormat::kWindow;
    return f;
}

YReportObject::YReportObject(std::int32_t type, const char* report_file, const char* date_column)
    : report_file_(report_file), type_(type), date_column_(date_column) {}

YReportObject::~YReportObject() = default;

void YReportObject::AddSortField(const std::string& label, const std::string& field,
                                 const std::string& direction) {
    sorts_.push_back(std::make_unique<YSortField>(label, field, direction));
}

void YReportObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(name_);
        ar.WriteString(description_);
        ar.WriteInt(type_);
        ar.WriteCount(static_cast<std::uint32_t>(sorts_.size()));
        for (const auto& s : sorts_) ar.WriteObject(s.get());
        ar.WriteCount(static_cast<std::uint32_t>(constraints_.size()));
        for (const auto& c : constraints_) ar.WriteObject(c.get());
        return;
    }
    const std::uint16_t schema = ar.GetObjectSchema();
    name_ = ar.ReadString();
    description_ = ar.ReadString();
    const std::int32_t type = ar.ReadInt();
    if (type != type_) throw ArchiveError("the file holds a report of another type");
    sorts_.clear();
    for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
        auto object = ar.ReadObject();
        auto* sort = dynamic_cast<YSortField*>(object.get());
        if (!sort) throw ArchiveError("a sort field entry is not a YSortField");
        object.release();
        sorts_.emplace_back(sort);
    }
    constraints_.clear();
    if (schema == 3) {
        for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
            auto object = ar.ReadObject();
            auto* c = dynamic_cast<YConstraintField*>(object.get());
            if (!c) throw ArchiveError("a constraint entry is not a YConstraintField");
            object.release();
            constraints_.emplace_back(c);
        }
    }
}

void YReportObject::InitDefaults(CODBCConnection&) {}

int YReportObject::LoadParameters() {
    parameters_.clear();
    if (!job_) return 0;
    const short count = job_->GetParameterCount();
    for (short i = 0; i < count; ++i) {
        pe::PEParameterFieldInfo info{};
        info.StructSize = pe::PE_SIZEOF_PARAMETER_FIELD_INFO;
        if (!job_->GetParameter(i, info)) continue;
        if (info.ReportName[0] != 0) {
            info.CurrentValueSet = 1;
            info.DefaultValueSet = 0;
            job_->SetParameter(i, info);
            continue;
        }
        const std::string name(info.Name, strnlen(info.Name, sizeof info.Name));
        parameters_[name] = {i, info};
    }
    return 1;
}

void YReportObject::SetParameter(const std::string& name, const char* bytes, std::size_t size) {
    auto it = parameters_.find(name);
    if (it == parameters_.end() || !job_) return;
    auto& record = it->second.record;
    std::memset(record.CurrentValue, 0, sizeof record.CurrentValue);
    std::memcpy(record.CurrentValue, bytes, std::min(size, sizeof record.CurrentValue - 1));
    record.CurrentValueSet = 1;
    record.DefaultValueSet = 0;
    job_->SetParameter(it->second.index, record);
}

void YReportObject::SetNumberParameter(const std::string& name, double value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    SetParameter(name, bytes, sizeof bytes);
}

void YReportObject::SetStringParameter(const std::string& name, const std::string& text) {
    SetParameter(name, text.data(), std::min<std::size_t>(text.size(), 255));
}

void YReportObject::SetBooleanParameter(const std::string& name, bool flag) {
    const char one = 1;
    SetParameter(name, &one, flag ? 1 : 0);
}

bool YReportObject::SetParameters() {
    SetStringParameter("ReportStartDate", MakeTimestamp(from_date_, from_time_, '/', ':'));
    SetStringParameter("ReportEndDate", MakeTimestamp(to_date_, to_time_, '/', ':'));
    SetStringParameter("CompanyName", settings_.GetCompanyName());
    return true;
}

void YReportObject::AppendConstraints(CReportJob& job) {
    std::string formula;
    job.GetSelectionFormula(formula);
    for (const auto& c : constraints_) formula += "\n" + c->BuildWhereText();
    job.SetSelectionFormula(formula);
}

void YReportObject::ApplySortFields(CReportJob& job) {
    for (std::size_t n = 0; n < sorts_.size(); ++n)
        job.SetSortField(static_cast<short>(n), sorts_[n]->GetField(),
                         static_cast<short>(sorts_[n]->GetDirection()));
}

void YReportObject::ApplyConstraints() {
    if (job_) AppendConstraints(*job_);
}
void YReportObject::ApplySorts() {
    if (job_) ApplySortFields(*job_);
}
void YReportObject::ApplyDateRange() {
    if (job_) ApplyDateRangeTo(*job_);
}

void YReportObject::ApplyDateRangeTo(CReportJob& job) {
    const std::string from = MakeTimestamp(from_date_, from_time_, '-', ':');
    const std::string to = MakeTimestamp(to_date_, to_time_, '-', ':');
    const std::string condition = date_column_ + " >= {ts '" + from + "'} AND\n " + date_column_ +
                                  " <= {ts '" + to + "'} ";
    std::string query;
    job.GetSQLQuery(query);
    SetQueryKeepingSelection(job, InsertDateCondition(query, condition));
}

void YReportObject::SetQueryKeepingSelection(CReportJob& job, const std::string& query) {
    std::string formula;
    job.GetSelectionFormula(formula);
    job.SetSQLQuery(query);
    job.SetSelectionFormula(formula);
}

int YReportObject::Run(CReportEngine& engine, SQLHDBC connection, const std::string& reports_directory,
                       const std::string* export_file) {
    engine_ = &engine;
    if (!engine.LogOnServer("PDSODBC.DLL", connection)) {
        ShowEngineError(engine);
        return 0;
    }
    report_path_ = reports_directory + "/" + report_file_;
    job_ = engine.OpenJob(report_path_);
    if (!job_) {
        ShowEngineError(engine);
        return 0;
    }
    LoadParameters();
    if (!SetParameters()) return 0;
    ApplySorts();
    ApplyConstraints();
    ApplyDateRange();

    std::string file = export_file ? *export_file : std::string();
    pe::UXDDiskOptions disk{pe::UXD_SIZEOF_DISK_OPTIONS, file.data()};
    pe::UXDDiskOptions html{pe::UXD_SIZEOF_DISK_OPTIONS, file.data()};
    pe::PEExportOptions options{};
    options.StructSize = pe::PE_SIZEOF_EXPORT_OPTIONS;
    std::strcpy(options.destinationDLLName, "uxddisk");
    options.destinationType = 0;
    options.destinationOptions = &disk;

    const DestinationFormat format = FormatForDestination(destination_);
    if (format.kind == DestinationFormat::kPrinter) {
        if (!job_->OutputToPrinter(1)) {
            ShowEngineError(engine);
            return 0;
        }
    } else if (format.kind == DestinationFormat::kWindow) {
        if (!job_->OutputToWindow(name_, kDefaultWindowPlace, kDefaultWindowPlace, kDefaultWindowPlace,
                                  kDefaultWindowPlace, kPreviewWindowStyle)) {
            ShowEngineError(engine);
            return 0;
        }
    } else {
        std::snprintf(options.formatDLLName, sizeof options.formatDLLName, "%s", format.library.c_str());
        options.formatType = format.type;
        if (format.html_options) options.formatOptions = &html;
        if (!job_->ExportTo(options)) {
            ShowEngineError(engine);
            return 0;
        }
    }
    if (!job_->Start()) {
        ShowEngineError(engine);
        return 0;
    }
    return 1;
}

std::string YStoreBasedReportObject::StoreArray() const {
    std::string text = "[";
    for (std::size_t i = 0; i < stores_.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(stores_[i]);
    }
    return text + "]";
}

void YStoreBasedReportObject::Serialize(CArchive& ar) {
    YReportObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt(static_cast<std::int32_t>(stores_.size()));
        for (auto id : stores_) ar.WriteInt(id);
        return;
    }
    const std::int32_t count = ar.ReadInt();
    if (count < 0) throw ArchiveError("a negative store count");
    stores_.clear();
    for (std::int32_t i = 0; i < count; ++i) stores_.push_back(ar.ReadInt());
}

void YStoreBasedReportObject::InitDefaults(CODBCConnection& db) {
    auto statement = db.NewStatement();
    if (!statement) return;
    if (statement->Execute("SELECT STORE_ID FROM STORE_LIST") < 0) {
        statement->ShowError();
        return;
    }
    std::string text;
    for (int r = statement->Fetch(); r == 0 || r == 1; r = statement->Fetch()) {
        if (statement->GetColumn(text, 32, 1) >= 0) stores_.push_back(static_cast<std::int32_t>(std::atof(text.c_str())));
    }
}

bool YStoreBasedReportObject::SetParameters() {
    YReportObject::SetParameters();
    const std::string stores = StoreArray();
    // A cut list would report other stores than the ones chosen.
    if (stores.size() > 255) {
        char text[512];
        std::snprintf(text, sizeof text, "Too many stores are selected for %s.", name_.c_str());
        ShowReportMessage(text);
        return false;
    }
    SetStringParameter("StoreArray", stores);
    const double color = settings_.GetHighlightBar() ? 192 : 255;
    SetNumberParameter("AlternatingColorBlue", color);
    SetNumberParameter("AlternatingColorRed", color);
    SetNumberParameter("AlternatingColorGreen", color);
    SetStringParameter("UserDefined1Name", settings_.GetShowUserDefined1() ? settings_.GetUserDefined1Label() : "");
    SetStringParameter("UserDefined2Name", settings_.GetShowUserDefined2() ? settings_.GetUserDefined2Label() : "");
    SetStringParameter("UserSeqNumName", settings_.GetShowUserSequence() ? settings_.GetUserSequenceLabel() : "");
    return true;
}

void YStoreBasedReportObject::ApplyConstraints() {
    OnSubreport("TransactionDetail", [this](CReportJob& j) { AppendConstraints(j); });
}
void YStoreBasedReportObject::ApplySorts() {
    OnSubreport("TransactionDetail", [this](CReportJob& j) { ApplySortFields(j); });
}
void YStoreBasedReportObject::ApplyDateRange() {
    OnSubreport("TransactionDetail", [this](CReportJob& j) { ApplyDateRangeTo(j); });
}

YTransactionReport::YTransactionReport()
    : YStoreBasedReportObject(kTransactionReport, "trans.rpt", "YV_TRANSACTION.TRANSACTION_DATE_TIME") {}

void YTransactionReport::Serialize(CArchive& ar) {
    YStoreBasedReportObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt(detailed);
        ar.WriteInt(approved);
        ar.WriteInt(denied);
    } else {
        detailed = ar.ReadInt();
        approved = ar.ReadInt();
        denied = ar.ReadInt();
    }
}

void YTransactionReport::InitDefaults(CODBCConnection& db) {
    name_ = ReportString(105);
    description_ = ReportString(110);
    detailed = approved = denied = 1;
    YStoreBasedReportObject::InitDefaults(db);
}

bool YTransactionReport::SetParameters() {
    if (!YStoreBasedReportObject::SetParameters()) return false;
    SetBooleanParameter("DisplayDetailedReport", detailed != 0);
    SetBooleanParameter("DisplayApprovedTX", approved != 0);
    SetBooleanParameter("DisplayDeniedTX", denied != 0);
    return true;
}

YBadTransactionReport::YBadTransactionReport()
    : YStoreBasedReportObject(kBadTransactionReport, "bad.rpt", "YV_TRANSACTION.TRANSACTION_DATE_TIME") {}

void YBadTransactionReport::InitDefaults(CODBCConnection& db) {
    name_ = ReportString(106);
    description_ = ReportString(111);
    YStoreBasedReportObject::InitDefaults(db);
}

YSettlementReport::YSettlementReport()
    : YStoreBasedReportObject(kSettlementReport, "settle.rpt", "SETTLEMENT.SETTLE_DATE_TIME") {}

void YSettlementReport::Serialize(CArchive& ar) {
    YStoreBasedReportObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt(detailed);
        ar.WriteInt(summary);
    } else {
        detailed = ar.ReadInt();
        summary = ar.ReadInt();
    }
}

void YSettlementReport::InitDefaults(CODBCConnection& db) {
    name_ = ReportString(107);
    description_ = ReportString(112);
    detailed = summary = 1;
    YStoreBasedReportObject::InitDefaults(db);
}

bool YSettlementReport::SetParameters() {
    if (!YStoreBasedReportObject::SetParameters()) return false;
    SetBooleanParameter("DisplaySummary", summary != 0);
    SetBooleanParameter("DisplayDetailedReport", detailed != 0);
    return true;
}

void YSettlementReport::ApplyConstraints() {
    for (const char* name : {"bad", "Settle Summary", "TransactionDetail"})
        OnSubreport(name, [this](CReportJob& j) { AppendConstraints(j); });
}

void YSettlementReport::ApplyDateRange() {
    for (const char* name : {"bad", "Settle Summary", "TransactionDetail"})
        OnSubreport(name, [this](CReportJob& j) { ApplyDateRangeTo(j); });
}

YUnusedAuthorizationReport::YUnusedAuthorizationReport()
    : YStoreBasedReportObject(kUnusedAuthorizationReport, "unused.rpt",
                              "YV_TRANSACTION.TRANSACTION_DATE_TIME") {}

void YUnusedAuthorizationReport::Serialize(CArchive& ar) {
    YStoreBasedReportObject::Serialize(ar);
    if (ar.IsStoring()) ar.WriteInt(detailed);
    else detailed = ar.ReadInt();
}

void YUnusedAuthorizationReport::InitDefaults(CODBCConnection& db) {
    name_ = ReportString(108);
    description_ = ReportString(113);
    detailed = 1;
    YStoreBasedReportObject::InitDefaults(db);
}

bool YUnusedAuthorizationReport::SetParameters() {
    if (!YStoreBasedReportObject::SetParameters()) return false;
    SetBooleanParameter("DisplayDetailedReport", detailed != 0);
    return true;
}

YMessagesReport::YMessagesReport() : YReportObject(kMessagesReport, "messages.rpt", "MESSAGE.DATE_TIME") {}

void YMessagesReport::Serialize(CArchive& ar) {
    YReportObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt(errors);
        ar.WriteInt(warnings);
        ar.WriteInt(traces);
    } else {
        errors = ar.ReadInt();
        warnings = ar.ReadInt();
        traces = ar.ReadInt();
    }
}

void YMessagesReport::InitDefaults(CODBCConnection&) {
    name_ = ReportString(109);
    description_ = ReportString(114);
    errors = warnings = traces = 1;
}

bool YMessagesReport::SetParameters() {
    YReportObject::SetParameters();
    SetBooleanParameter("DisplayErrors", errors != 0);
    SetBooleanParameter("DisplayWarnings", warnings != 0);
    SetBooleanParameter("DisplayTrace", traces != 0);
    return true;
}

std::unique_ptr<YReportObject> CreateReport(std::int32_t type) {
    switch (type) {
        case kTransactionReport: return std::make_unique<YTransactionReport>();
        case kBadTransactionReport: return std::make_unique<YBadTransactionReport>();
        case kSettlementReport: return std::make_unique<YSettlementReport>();
        case kUnusedAuthorizationReport: return std::make_unique<YUnusedAuthorizationReport>();
        case kMessagesReport: return std::make_unique<YMessagesReport>();
        default: return nullptr;
    }
}

std::string StoreReport(YReportObject& report) {
    RegisterReportClasses();
    CArchive ar;
    ar.WriteClass(YReportObject::kClassName, YReportObject::kSchema);
    report.Serialize(ar);
    return ar.Bytes();
}

bool WriteReportFile(const std::string& path, YReportObject& report) {
    return win32::replace_file_durably(path, StoreReport(report), 0600);
}

bool LoadReport(YReportObject& report, std::string_view bytes) {
    RegisterReportClasses();
    try {
        CArchive ar(bytes);
        ar.ReadClass(YReportObject::kClassName);
        report.Serialize(ar);
        return true;
    } catch (const ArchiveError&) {
        return false;
    }
}

void RegisterReportClasses() {
    static const bool done = [] {
        RegisterClass({YKeyValueType::kClassName, 1, false, [] { return std::make_unique<YKeyValueType>(); }});
        RegisterClass({YConstraintField::kClassName, 1, false, [] { return std::make_unique<YConstraintField>(); }});
        RegisterClass({YSortField::kClassName, 1, false, [] { return std::make_unique<YSortField>(); }});
        // The report classes are read through LoadReport, which makes the object of the
        // catalogue's type; their records only need to be known.
        RegisterClass({YReportObject::kClassName, 3, true, [] { return std::unique_ptr<CObject>(); }});
        return true;
    }();
    (void)done;
}

}  // namespace fwd
