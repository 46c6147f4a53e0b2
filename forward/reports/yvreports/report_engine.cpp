#include "yvreports/report_engine.h"

#include <cstring>
#include <new>

namespace fwd {

namespace pe = printengine;

namespace {

CReportEngine* g_engine = nullptr;

bool FetchText(pe::PEHandle handle, short length, std::string& text) {
    if (length <= 0) return false;
    std::string buffer(static_cast<std::size_t>(length), '\0');
    if (!pe::PEGetHandleString(handle, buffer.data(), length)) return false;
    buffer.resize(std::strlen(buffer.c_str()));
    text = std::move(buffer);
    return true;
}

}  // namespace

CReportJob::CReportJob(CReportEngine& engine, CReportJob* parent, short job)
    : engine_(engine), parent_(parent), job_(job) {}

CReportJob::~CReportJob() {
    subreports_.clear();
    if (parent_) pe::PECloseSubreport(job_);
    else pe::PEClosePrintJob(job_);
}

CReportJob* CReportJob::OpenSubreport(const std::string& name) {
    const short n = pe::PEOpenSubreport(job_, name.c_str());
    if (!n) return nullptr;
    std::unique_ptr<CReportJob> job(new (std::nothrow) CReportJob(engine_, this, n));
    if (!job) {
        pe::PECloseSubreport(n);
        return nullptr;
    }
    subreports_.push_back(std::move(job));
    return subreports_.back().get();
}

void CReportJob::CloseSubreport(CReportJob* subreport) {
    subreports_.remove_if([subreport](const auto& j) { return j.get() == subreport; });
}

int CReportJob::GetSelectionFormula(std::string& formula) {
    formula.clear();
    pe::PEHandle h = 0;
    short n = 0;
    return pe::PEGetSelectionFormula(job_, &h, &n) && FetchText(h, n, formula) ? 1 : 0;
}
int CReportJob::SetSelectionFormula(const std::string& formula) {
    return pe::PESetSelectionFormula(job_, formula.c_str());
}
int CReportJob::GetSQLQuery(std::string& query) {
    query.clear();
    pe::PEHandle h = 0;
    short n = 0;
    return pe::PEGetSQLQuery(job_, &h, &n) && FetchText(h, n, query) ? 1 : 0;
}
int CReportJob::SetSQLQuery(const std::string& query) { return pe::PESetSQLQuery(job_, query.c_str()); }
int CReportJob::SetSortField(short n, const std::string& field, short direction) {
    return pe::PESetNthSortField(job_, n, field.c_str(), direction);
}
short CReportJob::GetParameterCount() { return pe::PEGetNParameterFields(job_); }
int CReportJob::GetParameter(short n, pe::PEParameterFieldInfo& info) {
    return pe::PEGetNthParameterField(job_, n, &info);
}
int CReportJob::SetParameter(short n, const pe::PEParameterFieldInfo& info) {
    return pe::PESetNthParameterField(job_, n, &info);
}
int CReportJob::OutputToPrinter(short copies) {
    child_output_ = false;
    return pe::PEOutputToPrinter(job_, copies);
}
int CReportJob::OutputToWindow(const std::string& title, int left, int top, int width, int height,
                               std::uint32_t style) {
    child_output_ = false;
    return pe::PEOutputToWindow(job_, title.c_str(), left, top, width, height, style, nullptr);
}
void* CReportJob::GetWindowHandle() { return pe::PEGetWindowHandle(job_); }
int CReportJob::ExportTo(const pe::PEExportOptions& options) {
    child_output_ = false;
    return pe::PEExportTo(job_, &options);
}
int CReportJob::Start() { return child_output_ ? 0 : pe::PEStartPrintJob(job_, 1); }

CReportEngine::CReportEngine() { g_engine = this; }

CReportEngine::~CReportEngine() {
    if (!closed_) Close();
    if (g_engine == this) g_engine = nullptr;
}

CReportEngine* CReportEngine::Current() { return g_engine; }

int CReportEngine::Open() {
    last_error_ = 0;
    if (!closed_) return 1;
    if (!pe::PEOpenEngine()) return 0;
    closed_ = 0;
    return 1;
}

void CReportEngine::Close() {
    last_error_ = 0;
    if (closed_) return;
    jobs_.clear();
    pe::PECloseEngine();
    closed_ = 1;
}

int CReportEngine::CanClose() { return closed_ ? 1 : (pe::PECanCloseEngine() ? 1 : 0); }

int CReportEngine::LogOnServer(const std::string& driver, SQLHDBC connection) {
    return pe::PELogOnSQLServerWithPrivateInfo(driver.c_str(), connection);
}

CReportJob* CReportEngine::OpenJob(const std::string& path) {
    last_error_ = 0;
    const short n = pe::PEOpenPrintJob(path.c_str());
    if (!n) return nullptr;
    std::unique_ptr<CReportJob> job;
    if (!fail_next_job_) job.reset(new (std::nothrow) CReportJob(*this, nullptr, n));
    fail_next_job_ = false;
    if (!job) {
        pe::PEClosePrintJob(n);
        last_error_ = 500;
        return nullptr;
    }
    jobs_.push_back(std::move(job));
    return jobs_.back().get();
}

void CReportEngine::CloseJob(CReportJob* job) {
    jobs_.remove_if([job](const auto& j) { return j.get() == job; });
}

std::string CReportEngine::GetErrorText() {
    std::string text;
    pe::PEHandle h = 0;
    short n = 0;
    if (last_error_ == 0 && pe::PEGetErrorText(0, &h, &n)) FetchText(h, n, text);
    return text;
}

}  // namespace fwd
