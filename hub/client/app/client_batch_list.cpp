#include "client_batch_list.h"

#include <algorithm>
#include <cstring>

#include "base/platform.h"
#include "base/pstring.h"
#include "batch/open_batches.h"
#include "client_app.h"
#include "client_strings.h"
#include "link/hub_link.h"
#include "report/print_report.h"
#include "shared/device_surface.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/hub_record.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

constexpr std::size_t kWorkBuffer = 2048;

std::string Text(const Byte* pstr) { return std::string(reinterpret_cast<const char*>(pstr + 1), pstr[0]); }

// Field 1 of a record, or empty.
std::string_view FirstWord(const Byte* record, std::size_t length) {
    const auto fields = SplitRecordFields({reinterpret_cast<const char*>(record), length});
    return fields.size() > 1 ? fields[1] : std::string_view();
}


}  // namespace

CBatch* CClientBatchList::ReadNextBatch() {
    LockHold hold(lock);
    return nullptr;
}

CBatch* CClientBatchList::ReadBatchAt(std::int32_t) {
    LockHold hold(lock);
    return nullptr;
}

CBatch* CClientBatchList::FindByName(const Byte* name) {
    for (CBatch* b = First(); b != nullptr; b = Next(b))
        if (PStrCompareNoCase(b->Name(), name) == 0) return b;
    return nullptr;
}

bool CClientBatchList::Load() {
    if (loaded_) return true;
    loaded_ = 1;
    auto* download = new CBatchListDownload(GetClientLinkHost().GetHubAddress());
    if (!download->Start()) delete download;
    return true;
}

bool CClientBatchList::Open(const Byte* name, const char*) {
    if (indexFile >= 0) return true;
    if (name != nullptr) PStrCopyMax(indexName, name, sizeof indexName - 1);
    return Load();
}

bool CClientBatchList::DeleteBatch(CBatch* batch) {
    CHubListenSocket* session = GetClientLinkHost().SessionSocket();
    if (session == nullptr || batch == nullptr) return false;
    const std::string record = DeleteBatchRecord(Text(batch->Name()));
    session->Send(record.data(), int(record.size()));
    return true;
}

CBatchListDownload::CBatchListDownload(const HubAddress& address) : CHubSocket(address) {}

bool CBatchListDownload::Start() {
    if (!Connect()) {
        GetClientLinkHost().ShowMessage(ClientString(32005));
        return false;
    }
    nextIndex = 1;
    pageSize = 5;
    RequestPage();
    return true;
}

void CBatchListDownload::RequestPage() {
    expected = pageSize;
    const std::string request = DownloadRecord(kLayoutBatch, nextIndex, pageSize);
    Send(request.data(), int(request.size()));
}

void CBatchListDownload::End() {
    if (ending_) return;
    ending_ = true;
    Close();
    DeleteLater(this);
}

void CBatchListDownload::OnReceive(int error) {
    if (error != 0 || ending_) return;
    FillBuffer();
    Byte work[kWorkBuffer];
    while (!ending_) {
        const std::size_t length = NextRecord(work, sizeof work);
        if (length == 0) break;
        const std::string_view word = FirstWord(work, length);
        if (IsRecordWord(word, "EOF") || IsRecordWord(word, "NOTALLOWED")) {
            End();
            break;
        }
        if (!IsRecordWord(word, "NOTAUTH")) {
            CHubMessageHandler handler(this);
            handler.AddBatch(work, length);
        }
        // A refused item counts towards its page, or the page would never end.
        if (--expected <= 0) {
            nextIndex += pageSize;
            RequestPage();
        }
    }
}

void CBatchListDownload::OnClose(int) { End(); }

CMerchantListDownload::CMerchantListDownload(const HubAddress& address, CChooseMerchantDlg* owner)
    : CHubSocket(address), owner_(owner) {}

CMerchantListDownload::~CMerchantListDownload() {
    if (owner_ != nullptr) owner_->ForgetDownload();
}

bool CMerchantListDownload::Start() {
    if (!Connect()) {
        win32::message_box(win32::WindowHandle{}, "Unable to retrieve merchant information.",
                           ClientString(kStrAppTitle), win32::kMbOk);
        return false;
    }
    const std::string request = MerchantsRecord();
    Send(request.data(), int(request.size()));
    return true;
}

void CMerchantListDownload::End() {
    if (ending_) return;
    ending_ = true;
    Close();
    if (owner_ != nullptr) owner_->ForgetDownload();
    owner_ = nullptr;
    DeleteLater(this);
}

void CMerchantListDownload::OnReceive(int error) {
    if (error != 0 || ending_) return;
    FillBuffer();
    Byte work[kWorkBuffer];
    while (!ending_) {
        const std::size_t length = NextRecord(work, sizeof work);
        if (length == 0) break;
        const std::string_view word = FirstWord(work, length);
        if (IsRecordWord(word, "EOF") || IsRecordWord(word, "NOTALLOWED")) {
            End();
            break;
        }
        if (IsRecordWord(word, "NOTAUTH") || owner_ == nullptr) continue;
        owner_->AddName(std::string(word.substr(0, word.find_first_of("\t\x1e"))));
    }
}

// The merchant list has no closing record: a closed connection ends it with what arrived.
void CMerchantListDownload::OnClose(int) { End(); }

CChooseMerchantDlg::~CChooseMerchantDlg() {
    if (download_ != nullptr) {
        CMerchantListDownload* download = download_;
        download_ = nullptr;
        delete download;
    }
}

void CChooseMerchantDlg::OnInitDialog(const HubAddress& address) {
    auto* download = new CMerchantListDownload(address, this);
    download_ = download;
    if (!download->Start()) {
        download_ = nullptr;
        delete download;
    }
}

void CChooseMerchantDlg::AddName(const std::string& name) {
    const auto at = std::upper_bound(names_.begin(), names_.end(), name);
    const int row = int(at - names_.begin());
    names_.insert(at, name);
    if (selected_ >= row) ++selected_;
    if (name == chosen) selected_ = row;
    if (onChanged) onChanged();
}

void CChooseMerchantDlg::OnSelChange(int row) {
    if (row < 0 || std::size_t(row) >= names_.size()) return;
    selected_ = row;
    chosen = names_[std::size_t(row)].substr(0, 31);
}

void CChooseMerchantDlg::OnClose() {
    if (selected_ >= 0) chosen = names_[std::size_t(selected_)].substr(0, 31);
}

void ClientBatchSource::OpenIndex() {
    CBatchList* list = BatchList();
    if (list == nullptr) return;
    ++list->inUse;
    list->Open(list->indexName, list->folder);
}

void ClientBatchSource::CloseIndex() {
    CBatchList* list = BatchList();
    if (list == nullptr) return;
    if (list->inUse > 0) --list->inUse;
    list->Clear();
    if (auto* client = dynamic_cast<CClientBatchList*>(list)) client->ForgetIfEmpty();
}

bool ClientBatchSource::IsOpen(ListedBatch batch) {
    const CBatch* b = AsBatch(batch);
    if (FindBatchByName(b->Name()) != nullptr) return true;
    const CClientApp* app = CClientApp::Get();
    const CAuthDoc* doc = app ? app->CurrentDocument() : nullptr;
    return doc != nullptr && doc->Batch() != nullptr && PStrCompareNoCase(doc->Batch()->Name(), b->Name()) == 0;
}

bool ClientBatchSource::Open(ListedBatch batch) {
    CClientApp* app = CClientApp::Get();
    return app != nullptr && app->RequestOpenBatch(Text(AsBatch(batch)->Name()));
}

bool ClientBatchSource::Ask(const std::string& text) {
    return win32::message_box(win32::WindowHandle{}, text, ClientString(kStrAppTitle), win32::kMbOkCancel) ==
           win32::kIdOk;
}

void ClientBatchSource::Tell(const std::string& text, const std::string& caption, bool warning) {
    win32::message_box(win32::WindowHandle{}, text, caption, warning ? win32::kMbIconWarning : win32::kMbOk);
}

}  // namespace orlen
