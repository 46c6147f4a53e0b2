#pragma once
// Report definitions: the five standard reports and custom ones loaded from their files, and a
// run that hands one to the engine with its parameters, date range, constraints and sorts.
#include <sql.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yvreports/archive.h"
#include "yvreports/query_model.h"
#include "yvreports/report_engine.h"
#include "yvreports/report_settings.h"

namespace fwd {

class CODBCConnection;

enum ReportType : std::int32_t {
    kTransactionReport = 1,
    kBadTransactionReport = 2,
    kSettlementReport = 3,
    kUnusedAuthorizationReport = 4,
    kMessagesReport = 5,
};

// Shows a message box of the program.
void ShowReportMessage(const std::string& text);

// "YYYY<d>MM<d>DD HH<t>MM<t>SS" of a date "M/D/Y" (or "-") and a time "H:M:S AM"; a time without
// seconds ("12:00 AM") has 0 seconds. Two-digit years 39-99 are 19xx, 0-38 20xx.
std::string MakeTimestamp(const std::string& date, const std::string& time, char date_separator,
                          char time_separator);

// The query with the date condition inserted: before "ORDER BY" when there is one, else at the end.
std::string InsertDateCondition(const std::string& query, const std::string& condition);

// What a destination writes to: an export format library and type, or the printer, or a window.
struct DestinationFormat {
    enum Kind { kExport, kPrinter, kWindow } kind = kWindow;
    std::string library;
    std::uint32_t type = 0;
    bool html_options = false;
};
DestinationFormat FormatForDestination(const std::string& destination);

inline constexpr int kDefaultWindowPlace = static_cast<int>(0x80000000u);
inline constexpr std::uint32_t kPreviewWindowStyle = 0x00CF0000;

struct ParameterEntry {
    short index;
    printengine::PEParameterFieldInfo record;
};

class YReportObject : public CObject {
  public:
    static constexpr const char* kClassName = "YReportObject";
    static constexpr std::uint16_t kSchema = 3;
    const char* ClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;
    ~YReportObject() override;

    // 1 when the engine produced the report; 0 after a failure already shown.
    virtual int Run(CReportEngine& engine, SQLHDBC connection, const std::string& reports_directory,
                    const std::string* export_file);
    virtual void InitDefaults(CODBCConnection& db);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& v) { name_ = v; }
    const std::string& GetDescription() const { return description_; }
    void SetDescription(const std::string& v) { description_ = v; }
    std::int32_t GetReportType() const { return type_; }
    const std::string& GetReportFile() const { return report_file_; }
    const std::string& GetDateColumn() const { return date_column_; }
    void SetFromDate(const std::string& v) { from_date_ = v; }
    void SetToDate(const std::string& v) { to_date_ = v; }
    void SetFromTime(const std::string& v) { from_time_ = v; }
    void SetToTime(const std::string& v) { to_time_ = v; }
    void SetDestination(const std::string& v) { destination_ = v; }
    const std::string& GetFromDate() const { return from_date_; }
    const std::string& GetToDate() const { return to_date_; }
    const std::string& GetFromTime() const { return from_time_; }
    const std::string& GetToTime() const { return to_time_; }
    const std::string& GetDestination() const { return destination_; }

    void ClearSortFields() { sorts_.clear(); }
    void AddSortField(const std::string& label, const std::string& field, const std::string& direction);
    std::size_t GetSortFieldCount() const { return sorts_.size(); }
    const YSortField& GetSortField(std::size_t i) const { return *sorts_[i]; }
    void ClearConstraints() { constraints_.clear(); }
    void AddConstraint(std::unique_ptr<YConstraintField> c) { constraints_.push_back(std::move(c)); }
    std::size_t GetConstraintCount() const { return constraints_.size(); }
    const YConstraintField& GetConstraint(std::size_t i) const { return *constraints_[i]; }

    // Parts of a run, open for tests once a job is set.
    void SetJob(CReportJob* job) { job_ = job; }
    CReportJob* GetJob() const { return job_; }
    int LoadParameters();
    // False when the run must stop (the reason shown).
    virtual bool SetParameters();
    virtual void ApplyConstraints();
    void AppendConstraints(CReportJob& job);
    void ApplySortFields(CReportJob& job);
    virtual void ApplySorts();
    virtual void ApplyDateRange();
    void ApplyDateRangeTo(CReportJob& job);
    void SetQueryKeepingSelection(CReportJob& job, const std::string& query);
    void SetNumberParameter(const std::string& name, double value);
    void SetStringParameter(const std::string& name, const std::string& text);
    void SetBooleanParameter(const std::string& name, bool flag);
    const std::map<std::string, ParameterEntry>& Parameters() const { return parameters_; }

  protected:
    YReportObject(std::int32_t type, const char* report_file, const char* date_column);
    // Runs fn on the subreport of that name, when the report has it.
    template <typename Fn>
    void OnSubreport(const std::string& name, Fn fn) {
        if (!job_) return;
        if (CReportJob* sub = job_->OpenSubreport(name)) {
            fn(*sub);
            job_->CloseSubreport(sub);
        }
    }
    void SetParameter(const std::string& name, const char* bytes, std::size_t size);

    std::string from_date_, to_date_, from_time_, to_time_, destination_;
    std::string report_file_;
    std::map<std::string, ParameterEntry> parameters_;
    CReportSettings settings_;
    std::string report_path_;
    std::string name_, description_;
    std::int32_t type_;
    CReportEngine* engine_ = nullptr;
    CReportJob* job_ = nullptr;
    std::vector<std::unique_ptr<YSortField>> sorts_;
    std::vector<std::unique_ptr<YConstraintField>> constraints_;
    std::string date_column_;
};

class YStoreBasedReportObject : public YReportObject {
  public:
    void Serialize(CArchive& ar) override;
    void InitDefaults(CODBCConnection& db) override;
    bool SetParameters() override;
    void ApplyConstraints() override;
    void ApplySorts() override;
    void ApplyDateRange() override;
    void ClearStores() { stores_.clear(); }
    void AddStore(std::int32_t id) { stores_.push_back(id); }
    const std::vector<std::int32_t>& GetStores() const { return stores_; }
    // "[1,2,5]"; "[]" for no store.
    std::string StoreArray() const;

  protected:
    using YReportObject::YReportObject;
    std::vector<std::int32_t> stores_;
};

class YTransactionReport : public YStoreBasedReportObject {
  public:
    YTransactionReport();
    const char* ClassName() const override { return "YTransactionReport"; }
    void Serialize(CArchive& ar) override;
    void InitDefaults(CODBCConnection& db) override;
    bool SetParameters() override;
    std::int32_t detailed = 1, approved = 1, denied = 1;
};

class YBadTransactionReport : public YStoreBasedReportObject {
  public:
    YBadTransactionReport();
    const char* ClassName() const override { return "YBadTransactionReport"; }
    void InitDefaults(CODBCConnection& db) override;
};

class YSettlementReport : public YStoreBasedReportObject {
  public:
    YSettlementReport();
    const char* ClassName() const override { return "YSettlementReport"; }
    void Serialize(CArchive& ar) override;
    void InitDefaults(CODBCConnection& db) override;
    bool SetParameters() override;
    void ApplyConstraints() override;
    void ApplyDateRange() override;
    std::int32_t detailed = 1, summary = 1;
};

class YUnusedAuthorizationReport : public YStoreBasedReportObject {
  public:
    YUnusedAuthorizationReport();
    const char* ClassName() const override { return "YUnusedAuthorizationReport"; }
    void Serialize(CArchive& ar) override;
    void InitDefaults(CODBCConnection& db) override;
    bool SetParameters() override;
    std::int32_t detailed = 1;
};

class YMessagesReport : public YReportObject {
  public:
    YMessagesReport();
    const char* ClassName() const override { return "YMessagesReport"; }
    void Serialize(CArchive& ar) override;
    void InitDefaults(CODBCConnection& db) override;
    bool SetParameters() override;
    std::int32_t errors = 1, warnings = 1, traces = 1;
};

// A new object of the type's class with its file, type and date column; nothing for another type.
std::unique_ptr<YReportObject> CreateReport(std::int32_t type);

// The stored form of a custom report or export file.
std::string StoreReport(YReportObject& report);
// Writes the stored form to a file made owner-only (a constraint may hold a card number); false
// when it cannot be written.
bool WriteReportFile(const std::string& path, YReportObject& report);
// Reads the stored form into the object; false when it is not one (or names another class).
bool LoadReport(YReportObject& report, std::string_view bytes);

// The string table's text of the id; empty when missing.
std::string ReportString(unsigned id);

}  // namespace fwd
