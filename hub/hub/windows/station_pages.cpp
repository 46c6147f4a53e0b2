#include "windows/station_pages.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cctype>
#include <cstring>

#include "base/engine_state.h"
#include "base/pstring.h"
#include "routines/hub_routines.h"
#include "setup/workstation.h"
#include "shared/program_strings.h"
#include "win32/message_box.h"
#include "windows/communications_page.h"

namespace orlen {

namespace {

constexpr unsigned kStrNotUnique = 105;

std::function<std::string(const std::string&)>& Lookup() {
    static std::function<std::string(const std::string&)> lookup;
    return lookup;
}

std::string SystemLookup(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof text);
    freeaddrinfo(found);
    return text;
}

void Alert(const std::string& text) {
    win32::message_box(0, text, "Orlenta*Hub", win32::kMbOk | win32::kMbIconWarning);
}

std::string EntryName(CWorkStation* s) {
    Byte name[256];
    s->GetName(name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

}  // namespace

void SetHostLookup(std::function<std::string(const std::string&)> lookup) {
    Lookup() = std::move(lookup);
}

bool ResolveWorkStationAddress(CIdentifyWorkStationDlg& d) {
    d.addressText.clear();
    d.nameText.clear();
    in_addr parsed{};
    if (inet_pton(AF_INET, d.typed.c_str(), &parsed) == 1) {
        d.addressText = d.typed;
        return true;
    }
    const std::string address = Lookup() ? Lookup()(d.typed) : SystemLookup(d.typed);
    if (address.empty()) return false;
    d.nameText = d.typed;
    d.addressText = address;
    return true;
}

void CChooseMerchantPage::Fill() {
    accounts_.clear();
    CWorkStation* current = nullptr;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (!s->IsMerchantAccount()) continue;
        accounts_.push_back(s);
        if (s->MerchantId() == entry_->MerchantId()) current = s;
    }
    // The list sorts itself: the accounts by name.
    std::sort(accounts_.begin(), accounts_.end(), [](CWorkStation* a, CWorkStation* b) {
        return EntryName(a) < EntryName(b);
    });
    auto& list = Controls()[kIdList];
    list.items.clear();
    list.value = -1;
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        list.items.push_back(EntryName(accounts_[i]));
        if (accounts_[i] == current) list.value = int(i);
    }
    if (list.value < 0 && !accounts_.empty()) list.value = 0;
}

bool CChooseMerchantPage::OnKillActive() {
    const int at = Controls()[kIdList].value;
    if (at < 0 || at >= int(accounts_.size())) return false;
    chosen = accounts_[std::size_t(at)];
    return true;
}

bool CChooseMerchantPage::OnClicked(int id) {
    if (id != kIdNew) return false;
    if (newMerchant) newMerchant();
    Fill();
    return true;
}

CWorkStationAdminPage::CWorkStationAdminPage(const Byte* r)
    : viewOwn(r[103] == 0 ? 1 : 0), settle(r[101] != 0), batches(r[102] != 0),
      switchMerchants(r[104] != 0) {}

void CWorkStationAdminPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Radio(dx, kIdViewAll, viewOwn);
    ui::DDX_Check(dx, kIdSettle, settle);
    ui::DDX_Check(dx, kIdBatches, batches);
    ui::DDX_Check(dx, kIdSwitch, switchMerchants);
}

void CWorkStationAdminPage::Store(Byte* r) const {
    r[101] = settle != 0 ? 1 : 0;
    r[102] = batches != 0 ? 1 : 0;
    r[103] = viewOwn == 0 ? 1 : 0;
    r[104] = switchMerchants != 0 ? 1 : 0;
}

CMerchantIDDlg::CMerchantIDDlg(const Byte* identity, CWorkStation* entry) : entry_(entry) {
    const char* name = reinterpret_cast<const char*>(identity + 4);
    identifier.assign(name, strnlen(name, 31));
}

void CMerchantIDDlg::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kIdName, identifier);
    ui::DDV_MaxChars(dx, identifier, kLimit);
}

bool CMerchantIDDlg::OnKillActive() {
    if (!UpdateData(true)) return false;
    bool valid = !identifier.empty();
    for (char c : identifier)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) valid = false;
    if (!valid) {
        Alert("Invalid name -- must be alphabetic or numeric with no blanks.");
        return false;
    }
    Byte identity[36] = {};
    CopyOut(identity);
    // Names compare without regard to case here: a match by case alone is a duplicate.
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s == entry_) continue;
        const char* name = reinterpret_cast<const char*>(s->identity + 4);
        if (strncasecmp(name, identifier.c_str(), 31) == 0) {
            Alert(ProgramString(kStrNotUnique));
            return false;
        }
    }
    return true;
}

void CMerchantIDDlg::CopyOut(Byte* identity) const {
    std::memset(identity, 0, 36);
    std::memcpy(identity + 4, identifier.data(), std::min<std::size_t>(identifier.size(), 31));
}

const CMerchantPage::Field CMerchantPage::kFields[8] = {
    {1004, "&Name:", 30, 9},       {1068, "&Street:", 60, 40},      {1069, "&City:", 25, 101},
    {1070, "St&ate:", 2, 127},     {1013, "&ZIP:", 9, 130},         {1005, "&Phone:", 13, 140},
    {1071, "C&ountry Code:", 3, 206}, {1014, "C&ity Code:", 5, 214}};

CMerchantPage::CMerchantPage(const Byte* r, CWorkStation* entry) : entry_(entry) {
    for (int i = 0; i < 8; ++i) {
        const Byte* text = r + kFields[i].offset;
        texts[i].assign(reinterpret_cast<const char*>(text + 1),
                        std::min<int>(text[0], kFields[i].limit));
    }
}

void CMerchantPage::RenderAgencyList(int number) {
    agency = number;
    // The window places the list below the page's own controls.
    items.Render(number, 0, ui::DialogFont{}, entry_);
    ++renderings;
}

void CMerchantPage::OnInitDialog() { RenderAgencyList(E().primaryAgencyNumber); }

bool CMerchantPage::OnSetActive() {
    if (renderings > 0 && SetupAgencyNumber() != agency) RenderAgencyList(SetupAgencyNumber());
    return ui::CPropertyPage::OnSetActive();
}

void CMerchantPage::DoDataExchange(ui::CDataExchange& dx) {
    for (int i = 0; i < 8; ++i) {
        if (kFields[i].id == kIdState && dx.m_bSaveAndValidate) {
            for (char& c : Controls()[kIdState].text)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        ui::DDX_Text(dx, kFields[i].id, texts[i]);
        ui::DDV_MaxChars(dx, texts[i], kFields[i].limit);
    }
    if (dx.m_bSaveAndValidate) items.StoreAll();
}

void CMerchantPage::Store(Byte* r) const {
    for (int i = 0; i < 8; ++i) {
        Byte* field = r + kFields[i].offset;
        const std::size_t n = std::min<std::size_t>(texts[i].size(), std::size_t(kFields[i].limit));
        field[0] = Byte(n);
        std::memcpy(field + 1, texts[i].data(), n);
    }
}

}  // namespace orlen
