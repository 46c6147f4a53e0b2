#include "startup/startup.h"

#include <cstring>
#include <string>

#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "host.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/program_strings.h"

namespace orlen {

namespace {

constexpr int kHubTexts = 1001;
constexpr int kHubReadyText = 10, kDiagnosticsStartedText = 12, kNoTransactionsFolderText = 27,
              kScheduleText = 37, kScheduleCloseText = 38, kScheduleSettleText = 39,
              kScheduledForText = 40;
constexpr std::int16_t kClientAgency = 50;
constexpr int kDiagLogName = 700;

struct StartupModule {
    bool scheduled = false;
    std::tm next{};
    Byte limits[kEngineLimitsSize] = {};
};

StartupModule& M() { return E().Module<StartupModule>(); }

void PutDouble(Byte* at, double value) { std::memcpy(at, &value, sizeof value); }

void Append(std::string& line, const Byte* text) {
    line.append(reinterpret_cast<const char*>(text + 1), text[0]);
}

void AppendHubText(std::string& line, int n) {
    Byte text[256];
    LoadIndexedString(text, kHubTexts, n);
    Append(line, text);
}

// The stations of the WorkStations record are loaded before the setup's first station is made,
// so that it is one of them; the file is opened for them first.
bool OpenSetupForStations() {
    CSetupFile& file = SetupFile();
    if (file.IsOpen()) return true;
    const int opened = file.Open(SetupFilePath());
    if (opened == 0) return true;
    if (opened == 1) {
        // LoadSetup starts a damaged file again from the defaults.
        file.Close();
        return LoadSetup();
    }
    FmCheckError(opened);
    return false;
}

bool StartHub(std::uint32_t options) {
    if (!OpenSetupForStations()) return false;
    if (FirstWorkStation() == nullptr) LoadWorkStations();
    if (!LoadSetup() || !LoadNetworkPlugin()) return false;
    // The log opens after the index, and a damaged index leaves the run logged all the same,
    // with the damage its first line.
    const bool indexOpen = OpenBatchIndex();
    CHubLog::Open(E().programFolder.c_str());
    if (!indexOpen) {
        Byte name[256];
        LoadIndexedString(name, 607, 1);
        std::string line = BatchState().folder + "/";
        Append(line, name);
        CHubLog::Write(line + ProgramString(BatchState().damagedRecordSeen ? kStrBatchIndexDamaged
                                                                           : kStrBatchIndexUnopened));
    }
    ReopenStationBatches();
    if (CBatchList* list = BatchList()) list->Clear();
    if ((options & kStartupHubWritesReadyLines) == 0) WriteHubReadyLines();
    Byte name[256];
    LoadIndexedString(name, kDiagLogName, 1);
    CDiagLog::Open(E().programFolder.c_str(), name);
    if (GetHost().DiagnosticsConfigured()) {
        CDiagLog::SetVerbose(true);
        HubLogString(kDiagnosticsStartedText);
    }
    return true;
}

bool StartClient() {
    if (!LoadSetup()) return false;
    E().primaryAgencyNumber = kClientAgency;
    return LoadNetworkPlugin();
}

}  // namespace

bool EngineStartup(int mode, std::uint32_t options) {
    E().engineMode = std::uint8_t(mode);
    BatchModule& batches = BatchState();
    if (batches.batchList == nullptr) {
        batches.batchList = new CBatchList;
        batches.ownsBatchList = true;
    }
    InitEngineLimits();
    if (mode == kEngineModeHub) return StartHub(options);
    if (mode == kEngineModeClient) return StartClient();
    return true;
}

void WriteHubReadyLines() {
    const CBatchList* list = BatchList();
    if (list == nullptr || !list->IsOpen()) HubLogString(kNoTransactionsFolderText);
    HubLogString(kHubReadyText);
    ScheduleAutomaticBatchClose(ServerSettings());
}

void ScheduleAutomaticBatchClose(const Byte* record) {
    StartupModule& m = M();
    const std::int16_t mode = Word(record, kHubAdminAutoMode);
    if (mode < kAutoModeClose) return;
    const int hour = Word(record, kHubAdminAutoHour), minute = Word(record, kHubAdminAutoMinute);
    const std::uint32_t now = TimeNow();
    std::tm fields{};
    LocalTimeCopy(now, &fields);
    const bool ahead = fields.tm_hour * 60 + fields.tm_min < hour * 60 + minute;
    if (!ahead) LocalTimeCopy(now + 86400, &fields);
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = 0;
    fields.tm_isdst = -1;
    std::uint32_t at = 0;
    MakeTime(&fields, &at);
    LocalTimeCopy(at, &m.next);
    m.scheduled = true;

    std::string line;
    AppendHubText(line, kScheduleText);
    AppendHubText(line, mode == kAutoModeClose ? kScheduleCloseText : kScheduleSettleText);
    AppendHubText(line, kScheduledForText);
    Byte text[256];
    FormatDatePStr(at, 1, text);
    Append(line, text);
    line += "  ";
    FormatTimePStr(at, true, text);
    Append(line, text);
    CHubLog::Write(line);
}

bool NextAutomaticBatchClose(std::tm* out) {
    const StartupModule& m = M();
    if (m.scheduled && out != nullptr) *out = m.next;
    return m.scheduled;
}

void InitEngineLimits() {
    Byte* r = M().limits;
    std::memset(r, 0, kEngineLimitsSize);
    PutDouble(r, -999999.99);
    PutDouble(r + 8, 999999.99);
    PutDouble(r + 16, -999999.99);
    PutDouble(r + 24, 999999.99);
    SetLong(r, 32, std::int32_t(0x80000000u));
    SetWord(r, 36, 9999);
}

const Byte* EngineLimits() { return M().limits; }

void InitFindCriteria(Byte* criteria) {
    std::memset(criteria, 0, kFindCriteriaSize);
    PutDouble(criteria + kFindHighAmount, 99999.99);
    SetLong(criteria, kFindDate, std::int32_t(TimeNow()));
    std::memset(criteria + kFindSelections, 1, 8);
    SetWord(criteria, kFindSelectionWord, 1);
}

}  // namespace orlen
