#include "link/hub_link.h"

#include <cstring>
#include <string_view>

#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "host.h"
#include "net/ui_loop.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "shared/hub_record.h"
#include "shared/program_strings.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

ClientLinkHost* linkHost = nullptr;

constexpr std::size_t kWorkBuffer = 2048;
constexpr std::size_t kItemWorkArea = 360;

std::string_view View(const Byte* record, std::size_t length) {
    return {reinterpret_cast<const char*>(record), length};
}

// Field 1 of a record, or empty.
std::string_view FirstField(std::string_view record) {
    const auto fields = SplitRecordFields(record);
    return fields.size() > 1 ? fields[1] : std::string_view();
}

bool Acts(std::string_view word, std::string_view expected, std::size_t length) {
    return IsRecordWord(word, expected) && length >= MinimumWordLength(expected, false);
}

std::string Text(const Byte* record, std::size_t offset, std::size_t slot, const CTransaction& t) {
    return std::string(reinterpret_cast<const char*>(record + offset + 1), t.TextLength(offset, slot));
}

// The fields that tell one transaction of a batch from another: sequence, item and station
// numbers, total, account and invoice.
bool SameTransaction(const CTransaction& a, const CTransaction& b) {
    return a.Field16(txn::kSequence) == b.Field16(txn::kSequence) &&
           a.Field16(txn::kItemNumber) == b.Field16(txn::kItemNumber) &&
           a.Field32(txn::kStationNumber) == b.Field32(txn::kStationNumber) &&
           a.Amount(txn::kTotal) == b.Amount(txn::kTotal) &&
           Text(a.record, txn::kAccount, txn::kAccountSlot, a) ==
               Text(b.record, txn::kAccount, txn::kAccountSlot, b) &&
           Text(a.record, txn::kInvoice, txn::kInvoiceSlot, a) ==
               Text(b.record, txn::kInvoice, txn::kInvoiceSlot, b);
}

}  // namespace

void DeleteLater(CHubSocket* socket) {
    const CHubSocket::Id id = socket->GetId();
    net::UiLoop::Main().Post([id] { delete CHubSocket::FromId(id); });
}

std::string ClientLinkHost::LinkText(unsigned id) { return ProgramString(id); }

ClientLinkHost& GetClientLinkHost() {
    static ClientLinkHost defaults;
    return linkHost != nullptr ? *linkHost : defaults;
}

void SetClientLinkHost(ClientLinkHost* host) { linkHost = host; }

CHubMessageHandler::CHubMessageHandler(CHubSocket* socket, CWorkStation* forStation)
    : station(forStation != nullptr ? forStation : CurrentWorkStation()),
      replySocket(socket != nullptr ? socket->GetId() : 0) {}

CHubMessageHandler::~CHubMessageHandler() = default;

int CHubMessageHandler::Dispatch(const Byte* data, std::size_t length) {
    record = data;
    recordLength = length;
    switch (RouteAtClient(View(data, length))) {
        case ClientRoute::Ignore:
            return 1;
        case ClientRoute::Session:
            return HandleSession();
        case ClientRoute::PushedTransaction:
            PushedTransaction();
            return 0;
        case ClientRoute::BatchReply:
            HandleBatchReply();
            return 0;
        case ClientRoute::Download:
            ParseRecord();
            return 0;
        case ClientRoute::TransactionReply:
            AddTransaction(data, length, true);
            return 0;
    }
    return 1;
}

int CHubMessageHandler::HandleSession() {
    ClientLinkHost& host = GetClientLinkHost();
    const std::string_view whole = View(record, recordLength);
    const auto fields = SplitRecordFields(whole);
    if (fields.size() < 2) return 0;
    const std::string_view word = fields[1];
    const std::size_t length = recordLength;
    if (Acts(word, "LOGON", length)) {
        host.SetHubSessionState(kSessionLoggedOn);
        CloseProgressWindow();
        ReloadBatch();
    } else if (Acts(word, "OPEN", length)) {
        HubNotice(kStrHubOpeningBatch);
        ReloadBatch();
    } else if (Acts(word, "LOGOFF", length)) {
        host.SetHubSessionState(kSessionNone);
        host.ShowMessage(host.LinkText(kStrHubShutDown));
        host.ReconnectHub();
        return -1;
    } else if (Acts(word, "PING", length)) {
        host.SetHubSessionState(kSessionLoggedOn);
    } else if (Acts(word, "CLOSE", length)) {
        HubNotice(kStrHubClosingBatch);
        ReloadBatch();
    } else if (Acts(word, "SETTLE", length)) {
        HubNotice(kStrHubSettlingBatch);
        ReloadBatch();
    } else if (Acts(word, "MSG", length)) {
        host.SetHubSessionState(kSessionLoggedOn);
        if (fields.size() > 2) host.ShowMessage(std::string(fields[2]));
    } else if (Acts(word, "OPTIONS", length)) {
        host.SetHubSessionState(kSessionLoggedOn);
        const std::string_view rest = whole.substr(kHeaderLength + 1);
        host.SetHubRights(rest.find("SETTLEOK") != std::string_view::npos,
                          rest.find("BATCHESOK") != std::string_view::npos,
                          rest.find("TRANSOK") != std::string_view::npos);
    }
    return 0;
}

void CHubMessageHandler::HubNotice(unsigned stringId) {
    ClientLinkHost& host = GetClientLinkHost();
    host.SetHubSessionState(kSessionLoggedOn);
    CBatch* batch = station != nullptr ? station->CurrentBatch() : nullptr;
    if (batch != nullptr && PairCount(batch->record, kBatchAllItems) > 0) {
        host.ShowMessage(host.LinkText(stringId));
        host.CloseCurrentDocument();
    }
}

void CHubMessageHandler::ReloadBatch() {
    ClientLinkHost& host = GetClientLinkHost();
    host.CloseCurrentDocument();
    host.OpenNewBatchDocument();
    CBatch* batch = station != nullptr ? station->CurrentBatch() : nullptr;
    if (batch == nullptr) return;
    batch->ClearTransactions();
    batch->Load();
}

void CHubMessageHandler::HandleBatchReply() {
    const auto fields = SplitRecordFields(View(record, recordLength));
    if (fields.size() < 2) return;
    Byte name[kBatchNameSlot] = {};
    if (fields.size() > 2) {
        name[0] = static_cast<Byte>(std::min<std::size_t>(fields[2].size(), kBatchNameSlot - 1));
        std::memcpy(name + 1, fields[2].data(), name[0]);
    }
    if (IsRecordWord(fields[1], "DELETE")) {
        CBatchList* list = BatchList();
        CBatch* batch = list != nullptr ? list->FindByName(name) : nullptr;
        if (batch == nullptr) return;
        const std::int16_t state = kBatchStateDelete;
        std::memcpy(batch->record + kBatchState, &state, sizeof state);
        GetClientLinkHost().UpdateBatchInList(batch);
    } else if (IsRecordWord(fields[1], "OPEN")) {
        HubNotice(kStrHubClosingBatch);
        ReloadBatch();
    }
}

void CHubMessageHandler::ParseRecord() {
    if (station == nullptr || record == nullptr || recordLength == 0) return;
    std::memset(station->largeWork, 0, kItemWorkArea);
    // Filled with the separator, so that the last field ends like the others once the end byte
    // is gone.
    Byte buffer[kWorkBuffer];
    std::memset(buffer, recordLength > kHeaderLength ? record[kHeaderLength] : kRecordTab,
                sizeof buffer);
    std::size_t length = recordLength;
    if (record[length - 1] == static_cast<Byte>(kRecordEnd)) --length;
    length = std::min(length, kWorkBuffer);
    std::memcpy(buffer, record, length);
    const int layout = RecordLayout(View(record, recordLength));
    requestLayout = replyLayout = static_cast<std::int16_t>(layout);
    station->ParsePacket(buffer, sizeof buffer, layout);
}

bool CHubMessageHandler::AddBatch(const Byte* data, std::size_t length) {
    CBatchList* list = BatchList();
    if (station == nullptr || list == nullptr) return false;
    record = data;
    recordLength = length;
    auto* batch = new CBatch(station, list);
    CBatch* kept = station->CurrentBatch();
    station->SetCurrentBatch(batch);
    ParseRecord();
    station->SetCurrentBatch(kept);
    batch->recordNumber = list->Count() + 1;
    // The list's own test looks at record numbers only; a batch listed already has its name.
    const bool added =
        list->FindBatch(batch, CBatchList::SameBatch) == nullptr && list->AddCopy(batch);
    delete batch;
    return added;
}

bool CHubMessageHandler::AddTransaction(const Byte* data, std::size_t length, bool reply) {
    CBatch* batch = station != nullptr ? station->CurrentBatch() : nullptr;
    if (batch == nullptr) return false;
    record = data;
    recordLength = length;
    auto* parsed = new CTransaction(station, batch);
    parsed->MakeCurrent();
    ParseRecord();
    parsed->MakeCurrent();
    parsed->ResolveIssuer();
    // The hub numbered it: the batch keeps that number.
    if (parsed->Field16(txn::kItemNumber) != 0) parsed->record[txn::kFlags] |= txn::kFlagItemNumbered;
    bool added = false;
    bool known = false;
    for (CTransaction* t = batch->FirstTransaction(); t != nullptr && !known;
         t = batch->NextTransaction(t))
        known = SameTransaction(*t, *parsed);
    if (!known) {
        // The downloaded header counts it already; the add counts it again.
        if (!reply) batch->SubtractFromTotals(parsed, parsed->Amount(txn::kTotal));
        added = parsed->Add() != nullptr;
        if (!added && !reply) batch->AddToTotals(parsed, 1, parsed->Amount(txn::kTotal));
    }
    if (station->CurrentTransaction() == parsed) station->SetCurrentTransaction(nullptr, nullptr);
    delete parsed;
    return added;
}

void CHubMessageHandler::PushedTransaction() {
    CBatch* batch = station != nullptr ? station->CurrentBatch() : nullptr;
    if (batch == nullptr) return;
    auto* pushed = new CTransaction(station, batch);
    transaction = pushed;
    pushed->MakeCurrent();
    ParseRecord();
    pushed->MakeCurrent();
    pushed->ResolveIssuer();
    pushed->Save();
    // The workstation builds no reply: the completion has nothing to send.
    SendReply();
    if (station->CurrentTransaction() == pushed) station->SetCurrentTransaction(nullptr, nullptr);
    transaction = nullptr;
    delete pushed;
}

void CHubMessageHandler::SendReply() {
    if (replyText.empty()) return;
    if (CHubSocket* socket = CHubSocket::FromId(replySocket))
        socket->Send(replyText.data(), static_cast<int>(replyText.size()));
}

void CHubListenSocket::OnReceive(int /*error*/) {
    FillBuffer();
    Byte work[kWorkBuffer];
    const Id id = GetId();
    for (;;) {
        std::memset(work, kRecordTab, sizeof work);
        const std::size_t length = NextRecord(work, sizeof work);
        if (length == 0 || work[0] == static_cast<Byte>(kRecordTab)) break;
        CHubMessageHandler handler(this);
        const int result = handler.Dispatch(work, length);
        // What the handler ran may have ended this socket.
        if (result == -1 || FromId(id) != this) break;
    }
}

void CHubListenSocket::OnClose(int /*error*/) {
    ClientLinkHost& host = GetClientLinkHost();
    const int state = host.HubSessionState();
    host.SetHubSessionState(kSessionNone);
    if (host.SessionSocket() == this) host.ForgetSessionSocket();
    Close();
    DeleteLater(this);
    if (state == kSessionLoggedOn) {
        host.ShowMessage(host.LinkText(kStrHubShutDown));
        host.ReconnectHub();
    } else {
        host.ShowMessage(host.LinkText(kStrHubUnreachable));
    }
}

CHubDownloadSocket::CHubDownloadSocket(const HubAddress& address, bool silentDownload)
    : CHubSocket(address), silent(silentDownload) {}

CHubDownloadSocket::~CHubDownloadSocket() {
    // A download never leaves the views suspended, however it ended.
    if (suspended_) GetClientLinkHost().EndViewUpdate();
}

bool CHubDownloadSocket::Start() {
    if (!Connect()) {
        ClientLinkHost& host = GetClientLinkHost();
        host.ShowMessage(host.LinkText(kStrDownloadFailed));
        ending_ = true;
        DeleteLater(this);
        return false;
    }
    index = 0;
    count = 5;
    remaining = 0;
    SendRequest();
    if (!silent && IsLive(this)) {
        GetClientLinkHost().BeginViewUpdate();
        suspended_ = true;
    }
    return true;
}

void CHubDownloadSocket::SendRequest() {
    const bool header = index == 0;
    count = header ? 1 : 5;
    remaining = count;
    const std::string request =
        DownloadRecord(header ? kLayoutBatch : kLayoutTransaction, index, count);
    Send(request.data(), static_cast<int>(request.size()));
}

void CHubDownloadSocket::End() {
    if (ending_) return;
    ending_ = true;
    Close();
    DeleteLater(this);
}

void CHubDownloadSocket::OnReceive(int error) {
    if (ending_) return;
    if (error != 0) {
        GetHubSocketHost().ReportSocketError(error);
        End();
        return;
    }
    FillBuffer();
    Byte work[kWorkBuffer];
    while (!ending_) {
        std::memset(work, kRecordTab, sizeof work);
        const std::size_t length = NextRecord(work, sizeof work);
        if (length == 0) break;
        const std::string_view word = FirstField(View(work, length));
        if (index != 0 && IsRecordWord(word, "EOF")) {
            finishing = true;
            index = 0;
            SendRequest();
            break;
        }
        if (IsRecordWord(word, "NOTALLOWED")) {
            End();
            break;
        }
        if (!IsRecordWord(word, "NOTAUTH")) {
            CHubMessageHandler handler(this);
            if (index == 0) {
                handler.Dispatch(work, length);
                if (silent) {
                    GetClientLinkHost().RefreshViews();
                    End();
                    break;
                }
            } else {
                handler.AddTransaction(work, length, false);
            }
        }
        if (finishing) {
            if (suspended_) {
                suspended_ = false;
                GetClientLinkHost().EndViewUpdate();
            }
            GetClientLinkHost().RefreshViews();
            End();
            break;
        }
        if (--remaining <= 0) {
            index += count;
            SendRequest();
        }
    }
}

void CHubDownloadSocket::OnClose(int error) {
    // Closed before EOF: ends as NOTALLOWED does; a broken connection is reported first.
    if (ending_) return;
    if (error != 0) GetHubSocketHost().ReportSocketError(error);
    End();
}

}  // namespace orlen
