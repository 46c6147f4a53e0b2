#include "printengine/print_engine.h"

#include <fcntl.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "odbc/odbc.h"
#include "printengine/layout.h"
#include "printengine/selection_formula.h"
#include "printer/pdf_pages.h"
#include "printer/printer.h"

namespace printengine {

namespace {

enum class Output { kNone, kPrinter, kWindow, kExport };

struct Job {
    ReportSpec report;
    std::vector<PEParameterFieldInfo> parameters;
    Output output = Output::kNone;
    std::string title;
    int left = 0, top = 0, width = 0, height = 0;
    std::uint32_t style = 0;
    std::string format;
    std::uint32_t format_type = 0;
    std::string file;
    void* window = nullptr;
};

struct Subreport {
    short main;
    std::size_t index;
};

struct State {
    bool open = false;
    SQLHDBC connection = SQL_NULL_HDBC;
    std::map<short, Job> jobs;
    std::map<short, Subreport> subreports;
    short next_job = 1;
    std::string error;
    std::map<PEHandle, std::string> texts;
    PEHandle next_text = 1;
    PreviewHost* host = nullptr;
    int running = 0;
};

State& S() {
    static State state;
    return state;
}

short Fail(const std::string& why) {
    S().error = why;
    return 0;
}

short NewJobNumber() {
    State& s = S();
    for (int tries = 0; tries < 32767; ++tries) {
        short n = s.next_job;
        s.next_job = static_cast<short>(n == 32767 ? 1 : n + 1);
        if (!s.jobs.count(n) && !s.subreports.count(n)) return n;
    }
    return 0;
}

// The section a job number stands for, and its main job.
SectionSpec* FindSection(short job, Job** main = nullptr) {
    State& s = S();
    if (auto it = s.jobs.find(job); it != s.jobs.end()) {
        if (main) *main = &it->second;
        return &it->second.report.main;
    }
    if (auto it = s.subreports.find(job); it != s.subreports.end()) {
        auto m = s.jobs.find(it->second.main);
        if (m == s.jobs.end()) return nullptr;
        if (main) *main = &m->second;
        return &m->second.report.subreports[it->second.index];
    }
    return nullptr;
}

short GiveText(const std::string& text, PEHandle* handle, short* length) {
    if (!handle || !length) return Fail("No place for the text was given.");
    if (text.size() > 32766) return Fail("The text is too long to hand over.");
    State& s = S();
    const PEHandle h = s.next_text++;
    s.texts[h] = text;
    *handle = h;
    *length = static_cast<short>(text.size() + 1);
    return 1;
}

void CopyText(char* field, std::size_t size, std::string_view text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string FieldText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

Value ParameterValue(const PEParameterFieldInfo& p) {
    const char* bytes = p.CurrentValueSet ? p.CurrentValue : (p.DefaultValueSet ? p.DefaultValue : nullptr);
    Value v;
    switch (static_cast<ParameterType>(p.ValueType)) {
        case ParameterType::kNumber:
            v.kind = Value::kNumber;
            if (bytes) std::memcpy(&v.number, bytes, sizeof v.number);
            v.text = std::to_string(v.number);
            break;
        case ParameterType::kBoolean:
            v.kind = Value::kBool;
            v.flag = bytes && bytes[0] != 0;
            break;
        default:
            if (bytes) v.text = FieldText(bytes, 256);
    }
    return v;
}

// The section's parameters first, then the main report's of other names.
std::vector<std::pair<std::string, Value>> SectionParameters(const Job& job,
                                                             const std::string& section) {
    std::vector<std::pair<std::string, Value>> out;
    for (const auto& p : job.parameters)
        if (FieldText(p.ReportName, sizeof p.ReportName) == section)
            out.emplace_back(FieldText(p.Name, sizeof p.Name), ParameterValue(p));
    if (!section.empty())
        for (const auto& p : job.parameters)
            if (p.ReportName[0] == 0) out.emplace_back(FieldText(p.Name, sizeof p.Name), ParameterValue(p));
    return out;
}

const Value* Lookup(const std::vector<std::pair<std::string, Value>>& list, const std::string& name) {
    for (const auto& [n, v] : list)
        if (n == name) return &v;
    return nullptr;
}

std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    const auto records = odbc::ReadDiagnostics(type, handle);
    if (records.empty()) return "The database gave no reason.";
    return records.front().message;
}

bool FetchRows(SQLHDBC connection, const SectionSpec& section,
               std::vector<std::vector<std::string>>& rows, std::string& error) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) {
        error = "No statement could be made: " + Diagnostic(SQL_HANDLE_DBC, connection);
        return false;
    }
    struct Free {
        SQLHSTMT h;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    } free_statement{statement};
    std::string sql = section.sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()),
                                     static_cast<SQLINTEGER>(sql.size())))) {
        error = "The report's query failed: " + Diagnostic(SQL_HANDLE_STMT, statement);
        return false;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    if (static_cast<std::size_t>(columns) < section.fields.size()) {
        error = "The report's query gives fewer columns than its fields name.";
        return false;
    }
    const std::size_t n = section.fields.size();
    char buffer[1024];
    for (;;) {
        const SQLRETURN r = SQLFetch(statement);
        if (r == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(r)) {
            error = "Reading the report's rows failed: " + Diagnostic(SQL_HANDLE_STMT, statement);
            return false;
        }
        std::vector<std::string> row(n);
        for (std::size_t c = 0; c < n; ++c) {
            for (;;) {
                SQLLEN length = 0;
                const SQLRETURN g = SQLGetData(statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                                               buffer, sizeof buffer, &length);
                if (g == SQL_NO_DATA || length == SQL_NULL_DATA) break;
                if (!SQL_SUCCEEDED(g)) {
                    error = "Reading the report's rows failed: " + Diagnostic(SQL_HANDLE_STMT, statement);
                    return false;
                }
                row[c] += buffer;
                if (g != SQL_SUCCESS_WITH_INFO) break;
            }
        }
        rows.push_back(std::move(row));
    }
    return true;
}

int CompareCells(const std::string& a, const std::string& b) {
    char* ea = nullptr;
    char* eb = nullptr;
    const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
    if (!a.empty() && !b.empty() && *ea == 0 && *eb == 0) return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::size_t FieldIndex(const SectionSpec& s, const std::string& field) {
    for (std::size_t i = 0; i < s.fields.size(); ++i)
        if (s.fields[i] == field) return i;
    return s.fields.size();
}

std::string Money(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0) return text;
    char out[64];
    std::snprintf(out, sizeof out, "%.2f", v);
    return out;
}

bool BuildSection(const Job& job, const SectionSpec& spec, SectionRows& out, std::string& error) {
    const std::string where = spec.name.empty() ? "the report" : "subreport " + spec.name;
    const auto parameters = SectionParameters(job, spec.name);
    out.title = spec.title;
    out.columns = spec.columns;
    std::vector<std::vector<std::string>> rows;
    if (!spec.sql.empty()) {
        if (!FetchRows(S().connection, spec, rows, error)) return false;
    }
    SelectionFormula formula;
    if (!formula.Parse(spec.selection, error) || !formula.Bind(spec.fields, parameters, error)) {
        error = "The selection formula of " + where + " is not valid: " + error;
        return false;
    }
    std::vector<std::vector<std::string>> kept;
    for (auto& row : rows)
        if (formula.Selects(row)) kept.push_back(std::move(row));
    std::vector<std::pair<std::size_t, bool>> keys;
    for (const auto& sort : spec.sorts) {
        const auto i = FieldIndex(spec, sort.field);
        if (i == spec.fields.size()) {
            error = "The sort field " + sort.field + " is not a field of " + where + ".";
            return false;
        }
        keys.emplace_back(i, sort.ascending);
    }
    if (!keys.empty())
        std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
            for (const auto& [i, ascending] : keys) {
                const int c = CompareCells(a[i], b[i]);
                if (c) return ascending ? c < 0 : c > 0;
            }
            return false;
        });
    std::vector<std::size_t> at;
    for (const auto& c : spec.columns) {
        const auto i = FieldIndex(spec, c.field);
        if (i == spec.fields.size()) {
            error = "The column " + c.field + " is not a field of " + where + ".";
            return false;
        }
        at.push_back(i);
    }
    out.cells.reserve(kept.size());
    for (const auto& row : kept) {
        std::vector<std::string> cells;
        cells.reserve(at.size());
        for (std::size_t k = 0; k < at.size(); ++k)
            cells.push_back(spec.columns[k].mask    ? MaskAllButLastFour(row[at[k]])
                            : spec.columns[k].money ? Money(row[at[k]])
                                                    : row[at[k]]);
        out.cells.push_back(std::move(cells));
    }
    return true;
}

bool Hidden(const Job& job, const SectionSpec& spec) {
    if (spec.hidden_by.empty()) return false;
    const auto parameters = SectionParameters(job, spec.name);
    const Value* v = Lookup(parameters, spec.hidden_by);
    return v && v->kind == Value::kBool && !v->flag;
}

bool WriteOwnerOnly(const std::string& path, const std::string& bytes, std::string& error) {
    if (path.empty()) {
        error = "No export file name was given.";
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "The export file " + path + " cannot be written.";
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) error = "The export file " + path + " was not written whole.";
    return ok;
}

}  // namespace

void SetPreviewHost(PreviewHost* host) { S().host = host; }

short PEOpenEngine() {
    S().open = true;
    return 1;
}

void PECloseEngine() {
    State& s = S();
    s.jobs.clear();
    s.subreports.clear();
    s.texts.clear();
    s.connection = SQL_NULL_HDBC;
    s.open = false;
}

short PECanCloseEngine() {
    const State& s = S();
    return s.running == 0 && (!s.host || s.host->OpenWindows() == 0) ? 1 : 0;
}

short PELogOnSQLServerWithPrivateInfo(const char* driver, SQLHDBC connection) {
    if (!S().open) return Fail("The print engine is not open.");
    if (!driver || std::string_view(driver) != "PDSODBC.DLL")
        return Fail("The database driver is not known to the print engine.");
    if (connection == SQL_NULL_HDBC) return Fail("No database connection was given.");
    S().connection = connection;
    return 1;
}

short PEOpenPrintJob(const char* report_path) {
    if (!S().open) return Fail("The print engine is not open.");
    std::ifstream in(report_path ? report_path : "", std::ios::binary);
    if (!in) return Fail(std::string("The report file ") + (report_path ? report_path : "") +
                         " cannot be opened.");
    std::ostringstream text;
    text << in.rdbuf();
    Job job;
    std::string error;
    if (!ParseReport(text.str(), job.report, error))
        return Fail(std::string("The report file ") + report_path + " is not valid: " + error);
    auto add = [&](const SectionSpec& s) {
        for (const auto& p : s.parameters) {
            PEParameterFieldInfo info{};
            info.StructSize = PE_SIZEOF_PARAMETER_FIELD_INFO;
            info.ValueType = static_cast<std::uint16_t>(p.type);
            CopyText(info.Name, sizeof info.Name, p.name);
            CopyText(info.Prompt, sizeof info.Prompt, p.name);
            CopyText(info.ReportName, sizeof info.ReportName, s.name);
            info.needsCurrentValue = 1;
            job.parameters.push_back(info);
        }
    };
    add(job.report.main);
    for (const auto& s : job.report.subreports) add(s);
    const short n = NewJobNumber();
    if (!n) return Fail("Too many print jobs are open.");
    S().jobs.emplace(n, std::move(job));
    return n;
}

short PEClosePrintJob(short job) {
    State& s = S();
    if (!s.jobs.erase(job)) return Fail("No such print job.");
    std::erase_if(s.subreports, [job](const auto& e) { return e.second.main == job; });
    return 1;
}

short PEOpenSubreport(short parent_job, const char* subreport_name) {
    State& s = S();
    auto it = s.jobs.find(parent_job);
    if (it == s.jobs.end()) return Fail("No such print job.");
    const auto& subs = it->second.report.subreports;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subreport_name && subs[i].name == subreport_name) {
            const short n = NewJobNumber();
            if (!n) return Fail("Too many print jobs are open.");
            s.subreports[n] = {parent_job, i};
            return n;
        }
    }
    return Fail(std::string("The report has no subreport ") + (subreport_name ? subreport_name : "") + ".");
}

short PECloseSubreport(short subreport_job) {
    return S().subreports.erase(subreport_job) ? 1 : Fail("No such subreport.");
}

short PEGetErrorText(short, PEHandle* text, short* length) {
    if (S().error.empty()) return 0;
    return GiveText(S().error, text, length);
}

short PEGetHandleString(PEHandle text, char* buffer, short length) {
    State& s = S();
    auto it = s.texts.find(text);
    if (it == s.texts.end() || !buffer || length <= 0) return 0;
    const std::size_t n = std::min(it->second.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    s.texts.erase(it);
    return 1;
}

short PEGetSelectionFormula(short job, PEHandle* text, short* length) {
    const SectionSpec* s = FindSection(job);
    return s ? GiveText(s->selection, text, length) : Fail("No such print job.");
}

short PESetSelectionFormula(short job, const char* formula) {
    SectionSpec* s = FindSection(job);
    if (!s) return Fail("No such print job.");
    s->selection = formula ? formula : "";
    return 1;
}

short PEGetSQLQuery(short job, PEHandle* text, short* length) {
    const SectionSpec* s = FindSection(job);
    return s ? GiveText(s->sql, text, length) : Fail("No such print job.");
}

short PESetSQLQuery(short job, const char* query) {
    SectionSpec* s = FindSection(job);
    if (!s) return Fail("No such print job.");
    s->sql = query ? query : "";
    return 1;
}

short PESetNthSortField(short job, short n, const char* field, short direction) {
    SectionSpec* s = FindSection(job);
    if (!s) return Fail("No such print job.");
    if (n < 0 || static_cast<std::size_t>(n) > s->sorts.size() || !field)
        return Fail("The sort position is out of order.");
    // The report's own sorts give way to the caller's from the first one set.
    if (n == 0) s->sorts.clear();
    std::string name = field;
    if (name.size() > 2 && name.front() == '{' && name.back() == '}') name = name.substr(1, name.size() - 2);
    if (static_cast<std::size_t>(n) < s->sorts.size())
        s->sorts[static_cast<std::size_t>(n)] = {name, direction != 0};
    else
        s->sorts.push_back({name, direction != 0});
    return 1;
}

short PEGetNParameterFields(short job) {
    auto it = S().jobs.find(job);
    if (it == S().jobs.end()) {
        Fail("No such print job.");
        return -1;
    }
    return static_cast<short>(it->second.parameters.size());
}

short PEGetNthParameterField(short job, short n, PEParameterFieldInfo* info) {
    auto it = S().jobs.find(job);
    if (it == S().jobs.end()) return Fail("No such print job.");
    if (!info || n < 0 || static_cast<std::size_t>(n) >= it->second.parameters.size())
        return Fail("No such parameter field.");
    *info = it->second.parameters[static_cast<std::size_t>(n)];
    return 1;
}

short PESetNthParameterField(short job, short n, const PEParameterFieldInfo* info) {
    auto it = S().jobs.find(job);
    if (it == S().jobs.end()) return Fail("No such print job.");
    if (!info || n < 0 || static_cast<std::size_t>(n) >= it->second.parameters.size())
        return Fail("No such parameter field.");
    if (info->StructSize != PE_SIZEOF_PARAMETER_FIELD_INFO) return Fail("The parameter record has the wrong size.");
    auto& p = it->second.parameters[static_cast<std::size_t>(n)];
    // Name, type and report stay the report file's.
    p.DefaultValueSet = info->DefaultValueSet;
    p.CurrentValueSet = info->CurrentValueSet;
    std::memcpy(p.DefaultValue, info->DefaultValue, sizeof p.DefaultValue);
    std::memcpy(p.CurrentValue, info->CurrentValue, sizeof p.CurrentValue);
    p.DefaultValue[sizeof p.DefaultValue - 1] = 0;
    p.CurrentValue[sizeof p.CurrentValue - 1] = 0;
    return 1;
}

short PEOutputToPrinter(short job, short copies) {
    auto it = S().jobs.find(job);
    if (it == S().jobs.end()) return Fail("No such print job.");
    if (copies != 1) return Fail("Only one copy can be printed.");
    it->second.output = Output::kPrinter;
    return 1;
}

short PEOutputToWindow(short job, const char* title, int left, int top, int width, int height,
                       std::uint32_t style, void*) {
    auto it = S().jobs.find(job);
    if (it == S().jobs.end()) return Fail("No such print job.");
    Job& j = it->second;
    j.output = Output::kWindow;
    j.title = title ? title : "";
    j.left = left;
    j.top = top;
    j.width = width;
    j.height = height;
    j.style = style;
    return 1;
}

void* PEGetWindowHandle(short job) {
    auto it = S().jobs.find(job);
    return it == S().jobs.end() ? nullptr : it->second.window;
}

short PEExportTo(short job, const PEExportOptions* options) {
    auto it = S().jobs.find(job);
    if (it == S().jobs.end()) return Fail("No such print job.");
    if (!options || options->StructSize != PE_SIZEOF_EXPORT_OPTIONS)
        return Fail("The export options record has the wrong size.");
    const std::string format = FieldText(options->formatDLLName, sizeof options->formatDLLName);
    const std::string destination =
        FieldText(options->destinationDLLName, sizeof options->destinationDLLName);
    static const char* const formats[] = {"u2fcr", "u2fwordw", "u2frtf", "u2fxls", "u2fhtml"};
    if (std::none_of(std::begin(formats), std::end(formats), [&](const char* f) { return format == f; }))
        return Fail("The export format " + format + " is not known.");
    if (destination != "uxddisk" || options->destinationType != 0)
        return Fail("Only a disk file can take an export.");
    const auto* disk = static_cast<const UXDDiskOptions*>(options->destinationOptions);
    Job& j = it->second;
    j.output = Output::kExport;
    j.format = format;
    j.format_type = options->formatType;
    j.file = disk && disk->fileName ? disk->fileName : "";
    return 1;
}

short PEStartPrintJob(short job, short) {
    State& s = S();
    auto it = s.jobs.find(job);
    if (it == s.jobs.end()) return Fail("No such print job.");
    Job& j = it->second;
    if (s.connection == SQL_NULL_HDBC) return Fail("The print engine is not logged on to a database.");
    if (j.output == Output::kNone) return Fail("No output was chosen for the report.");
    ++s.running;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{s.running};
    std::vector<SectionRows> sections;
    std::string error;
    auto build = [&](const SectionSpec& spec) {
        if (Hidden(j, spec)) return true;
        SectionRows rows;
        if (!BuildSection(j, spec, rows, error)) return false;
        sections.push_back(std::move(rows));
        return true;
    };
    if (!build(j.report.main)) return Fail(error);
    for (const auto& sub : j.report.subreports)
        if (!build(sub)) return Fail(error);
    const auto main_parameters = SectionParameters(j, "");
    PageHeading heading;
    heading.title = j.report.main.title;
    if (const Value* v = Lookup(main_parameters, "CompanyName")) heading.company = v->text;
    const Value* from = Lookup(main_parameters, "ReportStartDate");
    const Value* to = Lookup(main_parameters, "ReportEndDate");
    if (from && to) heading.range = "From " + from->text + " To " + to->text;
    const auto pages = LayOutPages(heading, sections, kLinesPerPage);
    switch (j.output) {
        case Output::kPrinter: {
            const std::string pdf = printer::pdf_from_pages(pages);
            if (pdf.empty()) return Fail("The report could not be made into pages for printing.");
            auto sink = printer::open_spooler("", heading.title);
            if (!sink) return Fail("The print spooler cannot take a job.");
            if (!sink->write(pdf) || !sink->close()) return Fail("The print spooler refused the job.");
            return 1;
        }
        case Output::kWindow: {
            if (!s.host) return Fail("A preview window needs a display.");
            j.window = s.host->Show(j.title, pages, j.left, j.top, j.width, j.height, j.style);
            return j.window ? 1 : Fail("The preview window could not be made.");
        }
        case Output::kExport: {
            std::string bytes;
            if (j.format == "u2fcr") {
                bytes = printer::pdf_from_pages(pages);
                if (bytes.empty()) return Fail("The report could not be made into a PDF document.");
            } else if (j.format == "u2fwordw" || j.format == "u2frtf") {
                bytes = PagesAsRtf(pages);
            } else if (j.format == "u2fxls") {
                bytes = SectionsAsTabSeparated(sections);
            } else {
                bytes = PagesAsHtml(heading.title, pages);
            }
            if (!WriteOwnerOnly(j.file, bytes, error)) return Fail(error);
            return 1;
        }
        case Output::kNone: break;
    }
    return Fail("No output was chosen for the report.");
}

}  // namespace printengine
