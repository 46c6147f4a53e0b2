#include "common/store_editor.h"

#include "win32/message_box.h"

namespace fwd {
namespace {

constexpr unsigned kWarn = win32::kMbOk | win32::kMbIconWarning;

struct Values {
    std::string name, merchant, store, address;
    std::int32_t port;
};

Values Take(const CStoreInformation& e) {
    return {e.GetStoreName(), e.GetMerchantNumber(), e.GetStoreNumber(), e.GetServerAddress(),
            e.GetServerPort()};
}

void Put(CStoreInformation& e, const Values& v) {
    e.SetStoreName(v.name);
    e.SetMerchantNumber(v.merchant);
    e.SetStoreNumber(v.store);
    e.SetServerAddress(v.address);
    e.SetServerPort(v.port);
}

}  // namespace

CStoreInfoDlg::CStoreInfoDlg(CStoreInformation& entry, const StoreEditorStyle& style)
    : entry_(entry), style_(style) {
    for (int id : {kStoreNameId, style.merchantNumberId, style.storeNumberId, kServerAddressId,
                   kServerPortId})
        boxes_[id];
    boxes_[kServerPortId].SetWindowText(std::to_string(kDefaultServerPort));
}

ui::CEditText& CStoreInfoDlg::Box(int controlId) { return boxes_.at(controlId); }

int CStoreInfoDlg::Limit(int controlId) const {
    return controlId == style_.merchantNumberId ? 12 : controlId == style_.storeNumberId ? 4 : 0;
}

void CStoreInfoDlg::OnInitDialog() {
    Box(kStoreNameId).SetWindowText(entry_.GetStoreName());
    Box(style_.merchantNumberId).SetWindowText(entry_.GetMerchantNumber());
    Box(style_.storeNumberId).SetWindowText(entry_.GetStoreNumber());
    Box(kServerAddressId).SetWindowText(entry_.GetServerAddress());
    Box(kServerPortId).SetWindowText(std::to_string(entry_.GetServerPort()));
    m_bChanged = false;
}

bool CStoreInfoDlg::OnOK() {
    ui::CDataExchange dx(true, [this](int id) { return &Box(id); });
    int port = 0;
    ui::DDX_Text(dx, kServerPortId, port);
    if (!dx.Failed()) ui::DDV_MinMaxInt(dx, port, 0, 65535);
    if (dx.Failed()) {
        focusId_ = dx.FailedControl();
        return false;
    }
    const auto text = [this](int id) {
        std::string t = Box(id).GetWindowText();
        if (const int limit = Limit(id); limit && t.size() > static_cast<std::size_t>(limit))
            t.resize(static_cast<std::size_t>(limit));
        return t;
    };
    const Values v{text(kStoreNameId), text(style_.merchantNumberId), text(style_.storeNumberId),
                   text(kServerAddressId), port};
    const struct {
        const std::string& value;
        int id;
        const char* message;
    } required[] = {{v.name, kStoreNameId, "Must Enter a Store Name."},
                    {v.merchant, style_.merchantNumberId, style_.noMerchantNumber},
                    {v.store, style_.storeNumberId, "Must Enter a Store Number."},
                    {v.address, kServerAddressId, "Must Enter a Server Address."}};
    for (const auto& r : required) {
        if (!r.value.empty()) continue;
        win32::message_box(0, r.message, {}, kWarn);
        focusId_ = r.id;
        return false;
    }
    Put(entry_, v);
    return true;
}

CStoreListDlg::CStoreListDlg(const StoreEditorStyle& style,
                             std::function<int(CStoreInfoDlg&)> runInfo)
    : style_(style), runInfo_(std::move(runInfo)), map_(style.valueSize) {}

void CStoreListDlg::OnInitDialog() {
    map_.LoadAll();
    Fill();
    changes_ = false;
}

void CStoreListDlg::Fill() {
    rows_.clear();
    auto position = map_.GetFirstStorePosition();
    while (position) {
        const CStoreInformation* e = map_.GetNextStore(position);
        Row row{e->GetStoreName(), e->GetMerchantNumber(), e->GetStoreNumber(),
                e->GetServerAddress(), std::to_string(e->GetServerPort())};
        if (style_.reverseRows)
            rows_.insert(rows_.begin(), std::move(row));
        else
            rows_.push_back(std::move(row));
    }
    m_nSelected = -1;
    if (onRefill) onRefill();
}

CStoreInformation* CStoreListDlg::Selected() {
    if (m_nSelected < 0 || static_cast<std::size_t>(m_nSelected) >= rows_.size()) return nullptr;
    return map_.FindStore(rows_[static_cast<std::size_t>(m_nSelected)][0]);
}

void CStoreListDlg::OnAdd() {
    auto entry = std::make_unique<CStoreInformation>(style_.valueSize);
    for (;;) {
        CStoreInfoDlg info(*entry, style_);
        if (runInfo_(info) != win32::kIdOk) return;
        if (!map_.HasStore(entry->GetStoreName())) break;
        win32::message_box(0, kStoreNameNotUnique, {}, kWarn);
    }
    map_.AddStore(std::move(entry));
    Fill();
    changes_ = true;
}

void CStoreListDlg::OnEdit() {
    CStoreInformation* entry = Selected();
    if (!entry) return;
    const Values before = Take(*entry);
    bool changed = false;
    for (;;) {
        CStoreInfoDlg info(*entry, style_);
        if (runInfo_(info) != win32::kIdOk) {
            Put(*entry, before);
            return;
        }
        changed = changed || info.m_bChanged;
        if (entry->GetStoreName() == before.name) break;
        if (!map_.HasStore(entry->GetStoreName())) {
            auto held = map_.RemoveStore(before.name);
            map_.AddStore(std::move(held));
            removed_.push_back(before.name);
            break;
        }
        win32::message_box(0, kStoreNameNotUnique, {}, kWarn);
    }
    Fill();
    if (changed) changes_ = true;
}

void CStoreListDlg::OnDelete() {
    CStoreInformation* entry = Selected();
    if (!entry) return;
    const std::string name = entry->GetStoreName();
    map_.RemoveStore(name);
    removed_.push_back(name);
    Fill();
    changes_ = true;
}

bool CStoreListDlg::OnClose() {
    if (changes_) {
        const int answer = win32::message_box(0, kSaveChangesQuestion, {},
                                              win32::kMbYesNoCancel | win32::kMbIconQuestion);
        if (answer == win32::kIdCancel) return false;
        if (answer == win32::kIdYes) {
            for (const std::string& name : removed_) map_.DeleteStoreKey(name);
            map_.SaveAll();
        }
    }
    result_ = win32::kIdOk;
    return true;
}

bool CStoreListDlg::OnCancel() {
    if (style_.escapeAsks) return OnClose();
    result_ = win32::kIdCancel;
    return true;
}

}  // namespace fwd
