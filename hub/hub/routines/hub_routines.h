#pragma once
// The hub's own routines around the engine: its status and counters, error answers, statistics
// and log lines, the automatic close and settle schedule, free setup ids and the workstation
// look-ups. Everything here runs on the hub's UI thread unless a line says otherwise.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/types.h"

namespace orlen {

class CBatch;
class CSetupFile;
class CTransaction;
class CWorkStation;

enum HubStatusValue : std::int16_t {
    kHubIdle = 1,
    kHubAuthorizing = 2,
    kHubSuspended = 3,
    kHubSettling = 4,
};

// Hub-wide state (engine state, so that a test starts from a fresh hub).
struct HubGlobals {
    std::int16_t status = kHubIdle;
    std::int32_t workers = 0;
    bool transactionsStopped = false;
    bool diagnosticsOn = false;
    std::int32_t clientsLoggedOn = 0;
    std::int32_t totalConnects = 0;
    std::int32_t lastPolled = 0;
};
HubGlobals& Hub();

// Hub error numbers (entry n of list 1121).
enum HubError : int {
    kHubErrorDown = 3,
    kHubErrorNoTransaction = 4,
    kHubErrorNotDefined = 7,
    kHubErrorNoBatch = 8,
    kHubErrorSettling = 9,
    kHubErrorDuplicate = 13,
    kHubErrorServices = 14,
};
// Hub log texts (entry n of list 1001) the hub itself writes.
enum HubText : int {
    kTextShutdown = 14,
    kTextAborted = 15,
    kTextCloseBegins = 16,
    kTextCloseEnds = 17,
    kTextSettleBegins = 18,
    kTextSettleFailed = 25,
    kTextCorrective = 26,
    kTextSettled = 29,
    kTextSettleStarted = 30,
    kTextStatistics = 43,
    kTextClientGone = 50,
    kTextWorkstation = 52,
    kTextConnected = 53,
    kTextDisconnected = 54,
    kTextTooLong = 55,
};

std::string HubText(int n);
std::string HubErrorText(int n);
// Settlement text n (list 900).
std::string SettlementText(int n);

// One hub log line; bytes below 0x20 that came from records or peers become blanks.
void HubLogLine(std::string_view text);
// Hub error n as a log line (n > 0).
void HubLogError(int n);

// "!" + hub error n cut to 28 characters as the response, status 4.
void SetHubErrorResponse(CTransaction* transaction, int n);

// Length-prefixed compare: the first differing character (as signed) decides, else the length.
int ComparePStr(const Byte* a, const Byte* b);

// The smallest id from 128 up that no entry of the type uses; 0 when the file is not open.
std::int16_t FindFreeId(const CSetupFile& file, std::uint32_t type);

// Statistics in the hub administration record.
enum HubStatisticField : std::size_t {
    kStatCleared = 32,
    kStatCallTicks = 36,
    kStatTransactions = 56,
    kStatFailedCalls = 60,
    kStatCalls = 64,
    kStatMaxPerCall = 68,
};
std::int32_t HubStatistic(HubStatisticField field);
void AddHubStatistic(HubStatisticField field, std::int32_t delta);
std::int32_t AverageCallSeconds();
std::int32_t AverageTransactionsPerCall();
void ResetHubStatistics();
void SaveHubStatistics();
// "%8d" + blank + hub text n.
std::string StatisticLine(std::int32_t value, int n);
void WriteStatisticLine(std::int32_t value, int n);
void WriteStatistics();

// The schedule is due once now has reached the scheduled moment (whole timestamps, so a moment
// late in the day that is first checked after midnight still runs).
bool ScheduleIsDue(const std::tm& now, const std::tm& scheduled);
// Mode 2 or 3 and due: a hub queue item due at once that closes or settles every open batch,
// then the next moment is scheduled and logged. True when it posted.
bool CheckAutomaticBatchSchedule(const Byte* hubAdminRecord);

// Every transaction waiting at an agency gets "!" + hub error n and status 4 and is answered
// through the response queue (its workstation is told why).
void DiscardAllAgencyQueues(int n);

// Transactions against the batch.
// 0; 15 when the workstation's card types do not honour the transaction's card; 16 (over 15)
// when a workstation that is not a merchant account may not enter its type. A refusal becomes
// the transaction's response ("!" + the check's text) and status 4.
int CheckCardAndService(CTransaction* transaction);
// The transaction of the void's batch it voids: same amount and account, not a voided approval,
// and its item number when the void names one. With copy the void takes its record, record
// number and stored word.
CTransaction* FindVoidTarget(CBatch* batch, CTransaction* voidTransaction, bool copy);
// The approved, unvoided authorization of the batch a post-authorization completes (same
// amount, account and approval code); its call details are copied into the post-authorization.
CTransaction* FindPriorAuthorization(CBatch* batch, CTransaction* post);
// The batch a stored or queued transaction goes into, stamped now; null when none could open.
CBatch* TakeStoreBatch(CWorkStation* station);

// Hub queue kinds the hub posts beside the engine's batch events.
enum HubQueueKind : std::int32_t {
    kQueueCloseAll = 101,
    kQueueSettleAll = 102,
    kQueueStationSettle = 103,
};

// The workstation list.
// An entry matches on a nonzero address equal to the query's, or a non-empty name equal to it.
CWorkStation* FindWorkStationByAddress(const Byte* identity);
CWorkStation* FindWorkStationById(std::int32_t stationNumber);
// The station sees the batches of the owner: no owner, itself, or one of the same merchant
// identification.
bool SeesBatchesOf(CWorkStation* station, CWorkStation* owner);
// The entry's address text for log lines: its name, two blanks, the dotted address.
std::string AddressText(const CWorkStation* station);
std::string DottedAddress(const Byte* identity);

}  // namespace orlen
