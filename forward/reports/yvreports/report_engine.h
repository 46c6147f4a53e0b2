#pragma once
// The program's thin layer over the report engine: one engine object and the jobs opened on it.
// Calls return the engine's answer; the layer never shows messages itself.
#include <sql.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "printengine/print_engine.h"

namespace fwd {

class CReportEngine;

class CReportJob {
  public:
    CReportJob(const CReportJob&) = delete;
    CReportJob& operator=(const CReportJob&) = delete;
    // Deletes the subreports, then closes the engine's job, and leaves its owner's list.
    ~CReportJob();

    short GetJobNumber() const { return job_; }
    // Nothing when the report has no such subreport; the job owns the result.
    CReportJob* OpenSubreport(const std::string& name);
    // Closes and deletes a subreport of this job.
    void CloseSubreport(CReportJob* subreport);

    // Empty text and 0 when the engine gives none.
    int GetSelectionFormula(std::string& formula);
    int SetSelectionFormula(const std::string& formula);
    int GetSQLQuery(std::string& query);
    int SetSQLQuery(const std::string& query);
    int SetSortField(short n, const std::string& field, short direction);
    short GetParameterCount();
    int GetParameter(short n, printengine::PEParameterFieldInfo& info);
    int SetParameter(short n, const printengine::PEParameterFieldInfo& info);
    int OutputToPrinter(short copies);
    int OutputToWindow(const std::string& title, int left, int top, int width, int height,
                       std::uint32_t style);
    void* GetWindowHandle();
    int ExportTo(const printengine::PEExportOptions& options);
    int Start();

  private:
    friend class CReportEngine;
    CReportJob(CReportEngine& engine, CReportJob* parent, short job);

    CReportEngine& engine_;
    CReportJob* parent_;
    short job_;
    bool child_output_ = false;
    std::list<std::unique_ptr<CReportJob>> subreports_;
};

class CReportEngine {
  public:
    CReportEngine();
    CReportEngine(const CReportEngine&) = delete;
    CReportEngine& operator=(const CReportEngine&) = delete;
    ~CReportEngine();

    // The program-wide engine, while one exists.
    static CReportEngine* Current();

    int Open();
    void Close();
    int CanClose();
    bool IsOpen() const { return !closed_; }
    int LogOnServer(const std::string& driver, SQLHDBC connection);
    // Nothing on failure (GetErrorText tells why); the engine owns the job.
    CReportJob* OpenJob(const std::string& path);
    void CloseJob(CReportJob* job);
    std::string GetErrorText();
    int GetLastError() const { return last_error_; }

    // Tests: the next job object cannot be made.
    void FailNextJobObject() { fail_next_job_ = true; }

  private:
    friend class CReportJob;
    int closed_ = 1;
    int last_error_ = 0;
    bool fail_next_job_ = false;
    std::list<std::unique_ptr<CReportJob>> jobs_;
};

}  // namespace fwd
