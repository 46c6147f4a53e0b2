#pragma once
// The processor networks the engine can reach: one CAgency per loaded 'AgcY' resource, with its
// communications settings and the queue of transactions waiting for its line; the primary and
// current agency, the agencies that authorize and settle each card type, and the block check of
// its packets.
#include <cstddef>
#include <cstdint>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class CBatch;
class CConnection;
class CTransaction;

inline constexpr std::size_t kAgencyEntrySize = 64;

// Offsets of the agency entry.
enum AgencyField : std::size_t {
    kAgencyKind = 0,
    kAgencyRangeList = 2,
    kAgencyCardType = 4,
    kAgencyAuthScript = 6,
    kAgencyQueueScript = 8,
    kAgencySettleScript = 10,
    kAgencyLicenseIssuer = 14,
    kAgencyMicrIssuer = 16,
    kAgencyOptions = 22,
    kAgencyFirstBatch = 24,
    kAgencyBufferSize = 26,
    kAgencyErrorLimit = 28,
    kAgencyLastBatch = 30,
    kAgencyBatchItems = 32,
    kAgencyPortAlerts = 34,
    kAgencyDebitIssuer = 36,
    kAgencyDedicatedLine = 38,  // line type: 0 dial-up, 1 TCP/IP
    kAgencyReceiveScript = 40,  // TCP/IP: run on each host message
    kAgencyFraming = 42,        // TCP/IP: 0 length-prefixed frames, else ended by 0xFF 0xFF
    kAgencyStartOfText = 63,
    kAgencyEndOfText = 64,
    kAgencyBlockCheck = 65,
};

class CAgency : public CListItem {
  public:
    CAgency() = default;
    // Fails what still waits; a dedicated line goes back to the host.
    ~CAgency() override;
    CAgency(const CAgency&) = delete;
    CAgency& operator=(const CAgency&) = delete;

    // Every waiting transaction gets the text (null: the name followed by " is down"), status 4,
    // and goes to the response queue.
    virtual void FailAll(const Byte* text);

    // The entry and the two bytes after it (a shorter resource reads as zero past its end).
    void Init(const Byte* entry, int size);
    // The first waiting transaction (null: none); the global waiting count follows.
    CTransaction* PopTransaction();
    void GetName(Byte* out) const;
    // A settlement copy of a batch gets only what this agency settles: the totals are rebuilt
    // from the card types it settles, and the copy is never written.
    void LoadSettlementShare(CBatch* copy) const;

    std::int16_t Word(std::size_t offset) const {
        return std::int16_t(entry[offset] | (entry[offset + 1] << 8));
    }
    std::int16_t Kind() const { return Word(kAgencyKind); }
    std::int16_t Options() const { return Word(kAgencyOptions); }
    std::int16_t CardType() const { return Word(kAgencyCardType); }
    bool IsTcpIp() const { return Word(kAgencyDedicatedLine) == 1; }
    // A TCP/IP agency whose host link stands: its own thread sends for it, no dial-out does.
    bool IsLinkedTcpIp() const { return IsTcpIp() && primaryConnection != nullptr; }

    Byte entry[kAgencyEntrySize + 2] = {};
    Byte* commSettings = nullptr;
    std::int32_t reserved[5] = {};
    CQueue queue{"AgyTranQ"};
    std::int32_t reserved2[2] = {};
    std::uint32_t visitTime = 0;
    std::int16_t number = 0;
    std::int16_t reserved3 = 0;
    std::int16_t settleCount = 0;
    std::int16_t pending[9] = {};
    Byte name[32] = {};  // length-prefixed
    // A TCP/IP agency's permanent host links (the hub's), owned by whoever opened them.
    CConnection* primaryConnection = nullptr;
    CConnection* secondaryConnection = nullptr;
    // Held while one of the agency's scripts runs on its host links (the send script on the
    // agency's thread, the receive script on the UI thread); not the queue's lock, which
    // whoever queues a transaction takes.
    CThreadLock scriptLock;
};

// The list of loaded agencies ("CAgency").
CQueue& AgencyList();
CAgency* FindAgency(std::int32_t number);
// Loads the agency from its 'AgcY' resource when it is not listed; null when there is none.
CAgency* GetAgency(std::int32_t number);
void ReloadAgencies();
void AssignCardTypeAgencies();
CAgency* AuthorizingAgency(int cardType);
CAgency* SettlingAgency(int cardType);
void GetCurrentAgencyName(Byte* out);
CAgency* GetCurrentAgency();
void SetCurrentAgency(CAgency* agency);
CAgency* PrimaryAgency();
CAgency* FirstAgency();
// Agencies with work: kind 1 pending or failed transactions or a non-empty queue (linked TCP/IP
// agencies left out), kind 2 a settle count; a walk starts without a previous agency.
CAgency* NextAgencyWithWork(CAgency* previous, int kind);
// An agency other than a linked TCP/IP one has transactions queued: work for a dial-out.
bool HasDialOutWork();
void ClearSettleCounts();
// A transaction counts at its card type's agencies (status and amount live in its record, so
// this sits with the transaction's layer).
void CountTransaction(CTransaction* transaction, int n);
void CountForSettlement(CTransaction* transaction, int n);

bool IsNetworkAgency(const CAgency* agency);
bool UsesNetworkAgency();
bool HasAmexAgency();
bool AgencyAllowsAnyBatchDay();
std::int16_t CombinedSettlementWord();
std::int16_t DebitIssuerNumber();
std::int32_t WaitingTransactionCount();
void AddWaitingTransaction(CAgency* agency, CTransaction* transaction);
// The queue operations above keep the count with it.
void ChangeWaitingCount(int delta);
// The check agency ("Checks", card type 9) and its issuers for categories 4 and 5.
CAgency* CheckAgency();
bool GetIssuerName(std::int32_t issuerNumber, Byte* out);

// The XOR of the text: the current agency's start-of-text character skipped when first, up to
// and including its end-of-text character (or the end).
Byte ComputeBlockCheck(const Byte* text, std::size_t length);

}  // namespace orlen
