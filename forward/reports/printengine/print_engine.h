#pragma once
// The report engine behind the report program, called by name. It reads a report file, runs each
// section's query on the connection given at logon, keeps the rows its selection formula selects,
// sorts them, lays out text pages and prints, previews or exports them. Calls return nonzero on
// success; after a failure PEGetErrorText gives the reason. Single-threaded, like its caller.
#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

namespace printengine {

// The parameter-field record: 1162 bytes, laid out as published.
struct PEParameterFieldInfo {
    std::uint16_t StructSize;
    std::uint16_t ValueType;  // a ParameterType
    std::uint16_t DefaultValueSet;
    std::uint16_t CurrentValueSet;
    char Name[256];
    char Prompt[256];
    char DefaultValue[256];
    // Text: NUL-terminated; number: an 8-byte double at the start; boolean: "\x01" or "".
    char CurrentValue[256];
    char ReportName[128];  // empty for a parameter of the main report
    std::uint16_t needsCurrentValue;
};
static_assert(sizeof(PEParameterFieldInfo) == 1162);
inline constexpr std::uint16_t PE_SIZEOF_PARAMETER_FIELD_INFO = 1162;

// A disk destination: the file to write.
struct UXDDiskOptions {
    std::uint16_t structSize;
    char* fileName;
};

// The export-options record in its published field order; the pointers are this platform's.
struct PEExportOptions {
    std::uint16_t StructSize;
    char formatDLLName[64];
    std::uint32_t formatType;
    void* formatOptions;
    char destinationDLLName[64];
    std::uint32_t destinationType;
    void* destinationOptions;
    std::uint16_t nFormatOptionsBytes;
    std::uint16_t nDestinationOptionsBytes;
};
inline constexpr std::uint16_t PE_SIZEOF_EXPORT_OPTIONS = sizeof(PEExportOptions);
inline constexpr std::uint16_t UXD_SIZEOF_DISK_OPTIONS = sizeof(UXDDiskOptions);

using PEHandle = std::uint32_t;

short PEOpenEngine();
void PECloseEngine();
// Nonzero while no job runs and no preview window is open.
short PECanCloseEngine();
// The driver name must be "PDSODBC.DLL"; the connection stays the caller's.
short PELogOnSQLServerWithPrivateInfo(const char* driver, SQLHDBC connection);
short PEOpenPrintJob(const char* report_path);
short PEClosePrintJob(short job);
short PEOpenSubreport(short parent_job, const char* subreport_name);
short PECloseSubreport(short subreport_job);
// Text results come as a handle and a length (the terminator included); PEGetHandleString copies
// the text once and frees the handle.
short PEGetErrorText(short job, PEHandle* text, short* length);
short PEGetHandleString(PEHandle text, char* buffer, short length);
short PEGetSelectionFormula(short job, PEHandle* text, short* length);
short PESetSelectionFormula(short job, const char* formula);
short PEGetSQLQuery(short job, PEHandle* text, short* length);
short PESetSQLQuery(short job, const char* query);
// direction: 0 descending, 1 ascending.
short PESetNthSortField(short job, short n, const char* field, short direction);
short PEGetNParameterFields(short job);
short PEGetNthParameterField(short job, short n, PEParameterFieldInfo* info);
short PESetNthParameterField(short job, short n, const PEParameterFieldInfo* info);
short PEOutputToPrinter(short job, short copies);
short PEOutputToWindow(short job, const char* title, int left, int top, int width, int height,
                       std::uint32_t style, void* parent);
void* PEGetWindowHandle(short job);
short PEExportTo(short job, const PEExportOptions* options);
short PEStartPrintJob(short job, short wait_until_done);

// Where preview windows come from. Without a host a preview fails with "A preview window needs
// a display."
class PreviewHost {
  public:
    virtual ~PreviewHost() = default;
    // A window of the pages; nullptr when none could be made.
    virtual void* Show(const std::string& title, const std::vector<std::vector<std::string>>& pages,
                       int left, int top, int width, int height, std::uint32_t style) = 0;
    virtual int OpenWindows() const = 0;
};
void SetPreviewHost(PreviewHost* host);

// How many rows a text page holds.
inline constexpr int kLinesPerPage = 60;

}  // namespace printengine
