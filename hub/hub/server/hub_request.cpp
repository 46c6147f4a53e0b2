#include "server/hub_request.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "host.h"
#include "routines/hub_routines.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "shared/hub_record.h"
#include "shared/program_strings.h"
#include "sockets/hub_sockets.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr std::size_t kRejectDuplicates = 112;
constexpr int kLayoutSettle = 1031;
// The issuer record's void mode: 1 sends a void to the processor.
constexpr std::size_t kIssuerVoidMode = 20;

// Requests that wait for the engine, by a handle that is never given again.
struct ServerModule {
    std::map<std::int32_t, std::unique_ptr<CHubRequest>> waiting;
    std::map<const CTransaction*, std::int32_t> byTransaction;
    std::int32_t next = 0;
};
ServerModule& Server() { return E().Module<ServerModule>(); }

std::int32_t Keep(std::unique_ptr<CHubRequest> request) {
    ServerModule& s = Server();
    const std::int32_t handle = ++s.next;
    if (request->transaction != nullptr) s.byTransaction[request->transaction] = handle;
    s.waiting[handle] = std::move(request);
    return handle;
}

std::unique_ptr<CHubRequest> Release(std::int32_t handle) {
    ServerModule& s = Server();
    const auto it = s.waiting.find(handle);
    if (it == s.waiting.end()) return nullptr;
    std::unique_ptr<CHubRequest> request = std::move(it->second);
    s.waiting.erase(it);
    if (request->transaction != nullptr) s.byTransaction.erase(request->transaction);
    return request;
}

bool StartsWith(std::string_view field, std::string_view word) {
    if (field.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(field[i])) != word[i]) return false;
    }
    return true;
}

std::vector<std::string> Fields(const std::string& record, std::size_t most) {
    std::vector<std::string> fields;
    for (std::string_view f : SplitRecordFields(record, most)) fields.emplace_back(f);
    return fields;
}

// A batch name a workstation may use: a plain file name inside the transactions folder.
bool IsPlainBatchName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

void ToPStr(std::string_view text, Byte* out, std::size_t most) {
    const std::size_t n = text.size() < most ? text.size() : most;
    out[0] = Byte(n);
    std::memcpy(out + 1, text.data(), n);
}

// A transaction that ends is no station's current one any more.
struct EndedTransaction {
    explicit EndedTransaction(CTransaction* t) : transaction(t) {}
    ~EndedTransaction() {
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
            LockHold hold(s->lock);
            if (s->CurrentTransaction() == transaction) s->SetCurrentTransaction(nullptr, nullptr);
        }
        delete transaction;
    }
    EndedTransaction(const EndedTransaction&) = delete;
    EndedTransaction& operator=(const EndedTransaction&) = delete;
    CTransaction* transaction;
};

std::string PText(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

CTransaction* FindDuplicateTransaction(CBatch* batch, CTransaction* transaction) {
    if (batch == nullptr || transaction->Field16(txn::kType) == kTypeVoid) return nullptr;
    batch->Load();
    const std::string account = PText(transaction->record + txn::kAccount);
    for (CTransaction* t = batch->FirstTransaction(); t != nullptr; t = batch->NextTransaction(t)) {
        if (t->record[txn::kVoidMark] != 0) continue;
        if (t->Field16(txn::kType) != transaction->Field16(txn::kType)) continue;
        if (t->Amount(txn::kTotal) != transaction->Amount(txn::kTotal)) continue;
        const std::string other = PText(t->record + txn::kAccount);
        if (other.size() != account.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < other.size() && same; ++i) {
            same = std::toupper(static_cast<unsigned char>(other[i])) ==
                   std::toupper(static_cast<unsigned char>(account[i]));
        }
        if (same) return t;
    }
    return nullptr;
}

}  // namespace

// The transaction belongs to the engine's queues once handed over; OnHubTransactionDone ends it.
CHubRequest::~CHubRequest() = default;

int CHubRequest::Send(const std::string& text) {
    if (!replyFunction) return 0;
    return replyFunction(*this, reinterpret_cast<const Byte*>(text.data()), int(text.size()));
}

std::string CHubRequest::RefusalHead() const {
    std::string head = request.substr(0, 13);
    if (head.size() > 4) head[4] = 'R';
    return head;
}

int CHubRequest::Dispatch(std::unique_ptr<CHubRequest> self, const Byte* text, std::size_t length) {
    CHubRequest& r = *self;
    r.request.assign(reinterpret_cast<const char*>(text), length);
    HubHeader header;
    if (!ReadHubHeader(r.request, header)) return 0;
    if (header.direction == '0') {
        if (r.Authorize()) Keep(std::move(self));
        return 0;
    }
    if (header.direction != 'I') return 0;
    switch (header.recordClass) {
        case 'A':
            r.CommandA();
            break;
        case 'B':
            r.CommandB();
            break;
        case 'D':
            if (RecordLayout(r.request) == kLayoutBatch) {
                r.SendBatches();
            } else if (!r.SendTransactions()) {
                r.Send(r.reply);
            }
            break;
        case 'S':
            if (r.Settle()) {
                // The request waits in the server; the queue item names it by its handle.
                CWorkStationLink* station = r.workstation;
                const std::int32_t handle = Keep(std::move(self));
                PostHubQueueItem(kQueueStationSettle, station, 0, handle, 0);
            }
            break;
        case 'T':
            if (r.Authorize()) Keep(std::move(self));
            break;
        default:
            break;
    }
    return 0;
}

int CHubRequest::SendBatches(std::unique_ptr<CHubRequest> self, const std::string& text) {
    self->request = text;
    self->SendBatches();
    return 0;
}

int CHubRequest::SendTransactions(std::unique_ptr<CHubRequest> self, const std::string& text) {
    self->request = text;
    if (!self->SendTransactions()) self->Send(self->reply);
    return 0;
}

void CHubRequest::Authorize(std::unique_ptr<CHubRequest> self, const std::string& text) {
    self->request = text;
    if (self->Authorize()) Keep(std::move(self));
}

void CHubRequest::Settle(std::unique_ptr<CHubRequest> self, const std::string& text) {
    self->request = text;
    if (!self->Settle()) return;
    CWorkStationLink* station = self->workstation;
    const std::int32_t handle = Keep(std::move(self));
    PostHubQueueItem(kQueueStationSettle, station, 0, handle, 0);
}

// ---- class A ----

void CHubRequest::CommandA() {
    std::string echo = request;
    echo[4] = 'R';
    echo += kRecordEnd;
    const std::vector<std::string> fields = Fields(request, kMaxRecordFields);
    const std::string command = fields.size() > 1 ? fields[1] : std::string();
    const std::size_t n = request.size();
    if (workstation == nullptr) {
        Send(SessionErrorRecord());
        return;
    }
    if (StartsWith(command, "LOGON") && n >= 17) {
        std::string name;
        const std::size_t tab = request.find(kRecordTab, 13);
        if (tab != std::string::npos) {
            const std::size_t end = request.find(kRecordEnd, tab + 1);
            name = request.substr(tab + 1, (end == std::string::npos ? n : end) - tab - 1);
        }
        if (name.size() > 63) name.resize(63);
        LogOn(name);
        Send(echo);
    } else if (StartsWith(command, "LOGOFF") && n >= 18) {
        workstation->LogOff();
        workstation->active = 0;
        Send(echo);
    } else if (StartsWith(command, "PING") && n >= 16) {
        workstation->active = 1;
        Send(echo);
    } else if (StartsWith(command, "MERCHANT") && n >= 21) {
        workstation->active = 1;
        SendMerchants();
    } else {
        Send(SessionErrorRecord());
    }
}

void CHubRequest::LogOn(const std::string& name) {
    workstation->connection = transport;
    Byte logonName[256];
    ToPStr(name, logonName, 63);
    // A merchant account other than the workstation's own needs the right to switch.
    if (logonName[0] != 0) {
        CWorkStation* named = nullptr;
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
            Byte other[256];
            s->GetName(other);
            if (PStrEqual(other, logonName, false)) {
                named = s;
                break;
            }
        }
        const bool own = named == nullptr || named == workstation ||
                         named == workstation->merchantStation;
        if (!own && !(rights != nullptr && rights->MaySwitchMerchants())) logonName[0] = 0;
    }
    if (!workstation->counted) {
        workstation->counted = true;
        ++Hub().clientsLoggedOn;
    }
    workstation->LogOn(logonName);
    HubLogLine(HubText(kTextWorkstation) + orlen::AddressText(workstation) +
               HubText(kTextConnected));
    workstation->SendOptions();
    GetHost().UpdateStatusDisplay(0, 1);
}

void CHubRequest::SendMerchants() {
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (!s->IsMerchantAccount()) continue;
        Byte name[256];
        s->GetName(name);
        Send(MerchantReplyRecord(PText(name)));
    }
}

// ---- class B ----

void CHubRequest::CommandB() {
    const std::vector<std::string> fields = Fields(request, kMaxRecordFields);
    const std::string command = fields.size() > 1 ? fields[1] : std::string();
    const std::string name = fields.size() > 2 ? fields[2].substr(0, 255) : std::string();
    if (workstation == nullptr) {
        Send(SessionErrorRecord());
    } else if (StartsWith(command, "DELET")) {
        DeleteBatch(name);
    } else if (StartsWith(command, "OPEN")) {
        OpenBatch(name);
    } else {
        Send(SessionErrorRecord());
    }
}

void CHubRequest::DeleteBatch(const std::string& name) {
    if (rights == nullptr || !rights->MayListBatches()) {
        Send(BatchErrorRecord("NOTAUTH"));
        return;
    }
    Byte pname[256];
    ToPStr(name, pname, 255);
    CBatchList* list = BatchList();
    if (!IsPlainBatchName(name) || list == nullptr || !list->DeleteByName(pname)) {
        Send(BatchErrorRecord("ERROR"));
        return;
    }
    std::string echo = request;
    echo[4] = 'R';
    Send(echo + kRecordEnd);
}

void CHubRequest::OpenBatch(const std::string& name) {
    if (rights == nullptr || !rights->MayListBatches()) {
        Send(BatchErrorRecord("NOTAUTH"));
        return;
    }
    if (!IsPlainBatchName(name)) {
        Send(BatchErrorRecord("ERROR"));
        return;
    }
    if (CBatch* current = workstation->CurrentBatch()) {
        auto* open = dynamic_cast<COpenBatch*>(current);
        if (open != nullptr && current->closedMark != 0) {
            CloseBatch(open);
        } else {
            workstation->DetachBatch(current);
        }
    }
    const CAgency* primary = PrimaryAgency();
    if (workstation->IsBatchOpen() &&
        Word(workstation->CurrentBatch()->record, kBatchState) != kBatchStateSettled &&
        primary != nullptr && (primary->Options() & 1) != 0) {
        std::string notice =
            NoticeRecord("You must settle the current batch prior to opening another");
        notice[4] = 'U';
        Send(notice);
        return;
    }
    Byte pname[32];
    ToPStr(name, pname, 31);
    PStrCopyMax(workstation->batchName, pname, 31);
    // A name the batch list does not hold yet opens a new batch.
    if (orlen::OpenBatch(workstation, true, false) == nullptr &&
        OpenOrCreateStationBatch(workstation) == nullptr) {
        Send(BatchErrorRecord("ERROR"));
        return;
    }
    std::string echo = request;
    echo[4] = 'R';
    Send(echo + kRecordEnd);
}

// ---- shared steps ----

bool CHubRequest::FindWorkStation() {
    if (workstation != nullptr) {
        if (rights == nullptr) rights = workstation;
        return true;
    }
    return false;
}

void CHubRequest::ReadDownloadHeader() {
    requestLayout = replyLayout = RecordLayout(request);
    const std::vector<std::string> fields = Fields(request.substr(0, kMaxRecordLength), 4);
    const auto number = [](const std::string& text) {
        std::int32_t v = 0;
        for (char c : text) {
            if (c < '0' || c > '9') break;
            v = v * 10 + (c - '0');
            if (v > 1000000) break;
        }
        return v;
    };
    start = fields.size() > 1 ? number(fields[1]) : 0;
    count = fields.size() > 2 ? number(fields[2]) : 0;
    if (count < 1) count = 1;
}

void CHubRequest::ReadTransaction(CWorkStationLink* station) {
    requestLayout = replyLayout = RecordLayout(request);
    // Without its end byte and filled with the separator, so that the last field ends like the
    // others whichever key it carries.
    std::string_view record = request;
    if (!record.empty() && record.back() == kRecordEnd) record.remove_suffix(1);
    record = record.substr(0, kMaxRecordLength);
    std::string work(kMaxRecordLength, request.size() > 12 ? request[12] : kRecordTab);
    work.replace(0, record.size(), record);
    if (transaction != nullptr) {
        // An agency's thread may be sending one of the station's transactions meanwhile.
        LockHold hold(station->lock);
        station->PushCurrent();
        station->SetCurrentTransaction(transaction, transaction->record);
        station->ParsePacket(reinterpret_cast<const Byte*>(work.data()), work.size(),
                             requestLayout);
        station->PopCurrent();
    }
    // The merchant account the record names.
    merchantName[0] = 0;
    for (std::string_view f : SplitRecordFields(request, 64)) {
        if (f.size() >= 5 && StartsWith(f, "MRCH=")) ToPStr(f.substr(5), merchantName, 31);
    }
}

bool CHubRequest::SelectMerchant() {
    if (merchantName[0] == 0) {
        if (workstation->selectedMerchant != nullptr && workstation->selectedMerchant != workstation &&
            (workstation->selectedMerchant == workstation->merchantStation ||
             (rights != nullptr && rights->MaySwitchMerchants()))) {
            if (auto* chosen = dynamic_cast<CWorkStationLink*>(workstation->selectedMerchant)) {
                workstation = chosen;
            }
        }
        return true;
    }
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (!s->IsMerchantAccount()) continue;
        Byte name[256];
        s->GetName(name);
        if (!PStrEqual(name, merchantName, false)) continue;
        const bool own = s == rights || (rights != nullptr && s == rights->merchantStation);
        if (!own && !(rights != nullptr && rights->MaySwitchMerchants())) break;
        if (auto* chosen = dynamic_cast<CWorkStationLink*>(s)) {
            workstation = chosen;
            return true;
        }
        break;
    }
    HubLogLine("===> " + PText(merchantName));
    return false;
}

bool CHubRequest::BuildReply(CBatch* batchOrNone) {
    CWorkStationLink* station = workstation;
    if (station == nullptr) return false;
    LockHold hold(station->lock);
    station->PushCurrent();
    CBatch* keptBatch = station->CurrentBatch();
    if (batchOrNone != nullptr) station->SetCurrentBatch(batchOrNone);
    if (transaction != nullptr) station->SetCurrentTransaction(transaction, transaction->record);
    Byte buffer[kMaxRecordLength];
    const std::int32_t n = station->MakePacket(buffer, sizeof buffer, replyLayout);
    if (batchOrNone != nullptr) station->SetCurrentBatch(keptBatch);
    station->PopCurrent();
    reply.assign(reinterpret_cast<const char*>(buffer), std::size_t(n > 0 ? n : 0));
    return n > 0;
}

// ---- settle and downloads ----

bool CHubRequest::Settle() {
    requestLayout = replyLayout = kLayoutSettle;
    if (FindWorkStation() && rights->MaySettle()) {
        ReadTransaction(workstation);
        requestLayout = replyLayout = RecordLayout(request);
        if (SelectMerchant() && workstation->IsBatchOpen()) {
            if (workstation->CurrentBatch()->CanSettle() && Hub().status != kHubSettling) {
                return true;
            }
        }
    }
    Send(RefusalHead() + "NOTALLOWED" + kRecordEnd);
    return false;
}

void CHubRequest::SendBatches() {
    requestLayout = replyLayout = kLayoutSettle;
    const std::string refusal = RefusalHead();
    if (!FindWorkStation()) {
        Send(refusal + "NOTALLOWED" + kRecordEnd);
        return;
    }
    ReadDownloadHeader();
    CBatchList* list = BatchList();
    if ((start != 0 && !rights->MayListBatches()) || !SelectMerchant() || list == nullptr ||
        !list->Load()) {
        Send(refusal + "NOTALLOWED" + kRecordEnd);
        return;
    }
    const std::int32_t items = start == 0 ? 1 : count;
    for (std::int32_t i = 0; i < items; ++i, ++start) {
        CBatch* item = start == 0 ? workstation->CurrentBatch() : list->ReadBatchNumber(start);
        if (item == nullptr) {
            ++replyLayout;
            if (BuildReply(nullptr)) Send(reply);
            return;
        }
        const bool own = item == workstation->CurrentBatch();
        const bool sees = own || SeesBatchesOf(workstation, FindWorkStationById(Long(item->record, 16)));
        if (sees && BuildReply(item)) {
            Send(reply);
        } else if (!sees) {
            Send(refusal + "NOTAUTH" + kRecordEnd);
        }
        if (!own) delete item;
    }
}

bool CHubRequest::SendTransactions() {
    std::string refusal = RefusalHead();
    ReadDownloadHeader();
    if (!FindWorkStation() || !SelectMerchant() || !workstation->IsBatchOpen()) {
        Send(refusal + "NOTALLOWED" + kRecordEnd);
        return true;
    }
    if (start == 0) {
        BuildReply(nullptr);
        return false;
    }
    CBatch* open = workstation->CurrentBatch();
    open->Load();
    CTransaction* at = open->FirstTransaction();
    for (std::int32_t i = 1; i < start && at != nullptr; ++i) at = open->NextTransaction(at);
    for (std::int32_t i = 0; i < count; ++i, ++start) {
        if (at == nullptr) {
            ++replyLayout;
            if (BuildReply(nullptr)) Send(reply);
            return true;
        }
        if (rights->ViewsAll() || at->Field32(txn::kStationNumber) == rights->stationNumber) {
            CTransaction* kept = transaction;
            transaction = at;
            if (BuildReply(nullptr)) Send(reply);
            transaction = kept;
        } else {
            Send(refusal + "NOTAUTH" + kRecordEnd);
        }
        at = open->NextTransaction(at);
    }
    return true;
}

// ---- transactions ----

bool CHubRequest::Authorize() { return ProcessTransaction(kModeAuthorize); }

int CHubRequest::Store(std::unique_ptr<CHubRequest> self, const Byte* text, std::size_t length) {
    CHubRequest& r = *self;
    r.request.assign(reinterpret_cast<const char*>(text), length);
    HubHeader header;
    if (!ReadHubHeader(r.request, header)) return kHubErrorNoTransaction;
    r.ProcessTransaction(kModeStore);
    Keep(std::move(self));
    return 0;
}

int CHubRequest::FindOriginal(int mode) {
    CBatch* open = workstation->CurrentBatch();
    if (open == nullptr) return kModeRecorded;
    transaction->Normalize();
    transaction->CompleteEntry();
    CTransaction* original = FindVoidTarget(open, transaction, false);
    if (original == nullptr) return kModeRecorded;
    // The void answers with what the batch now holds for the sale, under the sale's record
    // number, so that a later save rewrites it rather than adding a second one.
    original->Void();
    std::memcpy(transaction->record, original->record, txn::kRecordSize);
    transaction->recordNumber = original->recordNumber;
    transaction->word = original->word;
    return transaction->IssuerValue(kIssuerVoidMode, 1) == 1 ? mode : kModeRecorded;
}

bool CHubRequest::ProcessTransaction(int mode) {
    int error = kHubErrorNoTransaction;
    bool queued = false;
    transaction = new CTransaction();
    error = kHubErrorNotDefined;
    if (FindWorkStation()) {
        transaction->workStation = workstation;
        ReadTransaction(workstation);
        transaction->ResolveIssuer();
        // A record without a type is a sale.
        transaction->DefaultType();
        error = kHubErrorServices;
        if (CheckCardAndService(transaction) == 0) {
            error = 0;
            if (Hub().transactionsStopped) {
                error = kHubErrorDown;
            } else if (Hub().status == kHubSettling) {
                error = kHubErrorSettling;
            } else if (!SelectMerchant()) {
                error = kHubErrorNotDefined;
            }
        }
    }
    if (error == 0) {
        AddHubStatistic(kStatTransactions, 1);
        CBatch* open = mode == kModeStore ? TakeStoreBatch(workstation) : workstation->TakeBatch();
        if (open == nullptr) {
            error = kHubErrorNoBatch;
        } else {
            std::vector<Byte> record(transaction->record, transaction->record + txn::kRecordSize);
            transaction->Attach(workstation, open);
            const std::int16_t item = transaction->Field16(txn::kItemNumber);
            std::memcpy(transaction->record, record.data(), record.size());
            transaction->SetField32(txn::kStationNumber, rights->stationNumber);
            transaction->ResolveIssuer();
            transaction->Normalize();
            const std::int16_t type = transaction->Field16(txn::kType);
            if (type == kTypeVoid) {
                // The void keeps an item number only when the record named one.
                if (transaction->Field16(txn::kItemNumber) == item)
                    transaction->SetField16(txn::kItemNumber, 0);
                mode = FindOriginal(mode);
            } else if (type == kTypePost) {
                FindPriorAuthorization(open, transaction);
            }
            if (ServerSettings()[kRejectDuplicates] != 0 && type != kTypeVoid &&
                transaction->record[txn::kDuplicate] == 0 &&
                FindDuplicateTransaction(open, transaction) != nullptr) {
                transaction->record[txn::kDuplicate] = 1;
                transaction->record[txn::kResponse] = 0;
                error = kHubErrorDuplicate;
            }
        }
    }
    bool entryFaulty = false;
    if (error == 0 && mode == kModeAuthorize) {
        const bool normalizeFaulty = transaction->Normalize() != 0;
        // An entry that may no longer be edited is complete already; only a missing agency is
        // a fault here.
        const bool completeFaulty = !transaction->CompleteEntry() && transaction->agency == nullptr;
        entryFaulty = (normalizeFaulty || completeFaulty) &&
                      transaction->Field16(txn::kType) != kTypeVoid;
    }
    if (error == 0 && mode == kModeAuthorize && entryFaulty) {
        // Answered with the fields it marked; no agency could do better with it.
    } else if (error == 0 && mode == kModeAuthorize && !transaction->TypeNeedsAuthorization() &&
               transaction->IsApproved()) {
        // A return or post-authorization the issuer takes without a call is only booked.
        if (transaction->Save()) {
            NotifyStationsOfTransaction(workstation, transaction);
        } else {
            transaction->FailNotStored();
        }
    } else if (error == 0 && mode == kModeAuthorize) {
        CAgency* agency = transaction->agency != nullptr ? transaction->agency : PrimaryAgency();
        if (agency == nullptr) {
            error = kHubErrorDown;
        } else {
            transaction->agency = agency;
            AddWaitingTransaction(agency, transaction);
            // A TCP/IP agency without its host link cannot send: answered at once, not kept.
            if (agency->IsTcpIp() && agency->primaryConnection == nullptr) agency->FailAll(nullptr);
            queued = true;
        }
    } else if (error == 0 && mode == kModeStore) {
        transaction->Normalize();
        transaction->CompleteEntry();
        if (transaction->Save()) {
            NotifyStationsOfTransaction(workstation, transaction);
        } else {
            transaction->FailNotStored();
        }
    }
    if (error != 0) {
        HubLogError(error);
        transaction->SetField16(txn::kItemNumber, 0);
        if (transaction->record[txn::kResponse] == 0 || error == kHubErrorDuplicate) {
            SetHubErrorResponse(transaction, error);
        }
        transaction->SetField16(txn::kStatus, kStatusError);
    }
    if (!queued) {
        // Answered at once through the response queue, as a finished one is.
        PostTransactionResponse(transaction);
    }
    return true;
}

void CHubRequest::OnHubTransactionDone(CTransaction* transaction) {
    ServerModule& s = Server();
    const auto it = s.byTransaction.find(transaction);
    if (it == s.byTransaction.end()) {
        EndedTransaction ended(transaction);
        return;
    }
    std::unique_ptr<CHubRequest> request = Release(it->second);
    EndedTransaction done(transaction);
    if (request->workstation == nullptr && transaction->workStation != nullptr) {
        request->workstation = dynamic_cast<CWorkStationLink*>(transaction->workStation);
    }
    if (request->workstation == nullptr) return;
    request->BuildReply(nullptr);
    // A stored transaction has nobody to answer.
    if (!request->replyFunction) return;
    if (!request->reply.empty() && request->Send(request->reply) == 0) {
        HubLogLine(HubText(kTextClientGone));
        HubLogLine("Transaction failed --");
        HubLogLine("Status-" + ProgramString(unsigned(850 + transaction->Field16(txn::kStatus))) + " " +
                   PText(transaction->record + txn::kResponse));
    }
}

CHubRequest* CHubRequest::Waiting(std::int32_t handle) {
    const auto it = Server().waiting.find(handle);
    return it == Server().waiting.end() ? nullptr : it->second.get();
}

void CHubRequest::ReplyWithBatch(std::int32_t handle, CBatch* batch) {
    std::unique_ptr<CHubRequest> request = Release(handle);
    if (!request || batch == nullptr) return;
    if (request->BuildReply(batch)) request->Send(request->reply);
}

}  // namespace orlen

namespace orlen {

void AttachMessageServer(CLsnSocket& listener) {
    listener.sink = [](CSrvSocket& socket, const Byte* record, std::size_t length) {
        auto request = std::make_unique<CHubRequest>();
        request->transport = socket.Id();
        request->peerPort = socket.peerPort;
        request->peerAddress = socket.peerAddress;
        request->workstation = request->rights = socket.workstation;
        request->replyFunction = [](CHubRequest& r, const Byte* text, int length) {
            return SendToWorkStation(r.transport, text, length);
        };
        CHubRequest::Dispatch(std::move(request), record, length);
    };
}

std::size_t AnswerFinishedTransactions() {
    std::size_t n = 0;
    while (CListItem* item = TransactionResponseQueue().PopFirst()) {
        CHubRequest::OnHubTransactionDone(static_cast<CTransaction*>(item));
        ++n;
    }
    return n;
}

}  // namespace orlen
