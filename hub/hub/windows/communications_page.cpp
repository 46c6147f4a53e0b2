#include "windows/communications_page.h"

#include <algorithm>
#include <cstring>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "setup/records.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {

enum : std::size_t {
    kAgencyNumber = 8,
    kPortWord = 10,
    kBaudWord = 12,
    kDialWord = 20,
    kPhoneText = 22,
    kAlternateText = 58,
    kSettlePhoneText = 94,
    kSettleAlternateText = 130,
    kInitText = 166,
    kModemTypeWord = 264,
    kSettleBaudWord = 270,
    kSettleInitText = 278,
};
constexpr std::size_t kStored = 32;
constexpr int kModemNames = 1009, kModemInits = 1008;

std::string Text(const Byte* r, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(r + at + 1), std::min<int>(r[at], 35));
}

void PutText(Byte* r, std::size_t at, const std::string& text) {
    const std::size_t n = std::min(text.size(), kStored);
    std::memset(r + at, 0, 36);
    r[at] = Byte(n);
    std::memcpy(r + at + 1, text.data(), n);
}

std::string PluginString(int list, int index) {
    Byte out[256];
    if (!GetIndexedPluginString(out, list, index)) return {};
    return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
}

}  // namespace

const char* const CCommunicationsPage::kBauds[7] = {"300",  "1200",  "2400", "4800",
                                                    "9600", "14400", "19200"};

const std::vector<int>& CCommunicationsPage::ModemControls() {
    static const std::vector<int> ids = {kIdDialType, kIdPort,         kIdModemType,
                                         kIdPhone,    kIdAlternate,    kIdBaud,
                                         kIdInit,     kIdSettlePhone,  kIdSettleAlternate,
                                         kIdSettleBaud, kIdSettleInit, kIdAutoDetect};
    return ids;
}

const std::vector<int>& CCommunicationsPage::LeasedControls() {
    static const std::vector<int> ids = {kIdHost, kIdHostPort, kIdSettleHost, kIdSettleHostPort};
    return ids;
}

int& SetupAgencyNumber() {
    static int number = 0;
    return number;
}

int AgencyLineType(int number) {
    int size = 0;
    const Byte* entry = GetPluginResource("AgcY", number, &size);
    if (entry == nullptr || size < 40) return 0;
    return Word(entry, kAgencyDedicatedLine);
}

CCommunicationsPage::CCommunicationsPage(const Byte* r) {
    agency = Word(r, kAgencyNumber);
    // A record that names no loaded agency (a fresh one names 1) stands for the primary agency.
    if (GetPluginResource("AgcY", agency) == nullptr) agency = E().primaryAgencyNumber;
    lineType = AgencyLineType(E().primaryAgencyNumber) == 1 ? 1 : 0;
    // The lists keep the record's values on a leased line too: Store writes them back.
    dialType = Word(r, kDialWord) - 1;
    port = Word(r, kPortWord) - 1;
    modemType = Word(r, kModemTypeWord) - 1;
    baud = Word(r, kBaudWord) - 1;
    settleBaud = Word(r, kSettleBaudWord) - 1;
    if (Leased()) {
        host = Text(r, kPhoneText);
        hostPort = Text(r, kAlternateText);
        settleHost = Text(r, kSettlePhoneText);
        settleHostPort = Text(r, kSettleAlternateText);
    } else {
        phone = Text(r, kPhoneText);
        alternate = Text(r, kAlternateText);
        init = Text(r, kInitText);
        settlePhone = Text(r, kSettlePhoneText);
        settleAlternate = Text(r, kSettleAlternateText);
        settleInit = Text(r, kSettleInitText);
    }
}

void CCommunicationsPage::OnInitDialog() {
    ui::PageControls& c = Controls();
    agencies_.clear();
    c[kIdAgency].items.clear();
    int size = 0, id = 0;
    std::vector<std::pair<std::string, int>> named;
    for (int n = 1; GetNthPluginResource("AgcY", n, &size, &id) != nullptr; ++n) {
        Byte name[256] = {};
        GetPluginResourceInfo("AgcY", id, &size, name);
        named.emplace_back(std::string(reinterpret_cast<const char*>(name + 1), name[0]), id);
    }
    // The list sorts itself.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    c[kIdAgency].value = named.empty() ? -1 : 0;
    for (std::size_t i = 0; i < named.size(); ++i) {
        c[kIdAgency].items.push_back(named[i].first);
        agencies_.push_back(named[i].second);
        if (named[i].second == agency) c[kIdAgency].value = int(i);
    }
    if (!agencies_.empty()) agency = agencies_[std::size_t(c[kIdAgency].value)];
    c[kIdDialType].items = {"Tone", "Pulse"};
    c[kIdPort].items = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"};
    c[kIdModemType].items.clear();
    for (int i = 1;; ++i) {
        const std::string name = PluginString(kModemNames, i);
        if (name.empty()) break;
        c[kIdModemType].items.push_back(name);
    }
    c[kIdBaud].items = c[kIdSettleBaud].items = std::vector<std::string>(kBauds, kBauds + 7);
    ShowGroups();
}

void CCommunicationsPage::ShowGroups() {
    for (int id : ModemControls()) Controls().Enable(id, !Leased());
    for (int id : LeasedControls()) Controls().Enable(id, Leased());
}

void CCommunicationsPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_CBIndex(dx, kIdDialType, dialType);
    ui::DDX_CBIndex(dx, kIdPort, port);
    ui::DDX_CBIndex(dx, kIdModemType, modemType);
    ui::DDX_CBIndex(dx, kIdBaud, baud);
    ui::DDX_CBIndex(dx, kIdSettleBaud, settleBaud);
    const auto text = [&](int id, std::string& value, int limit) {
        ui::DDX_Text(dx, id, value);
        ui::DDV_MaxChars(dx, value, limit);
    };
    text(kIdPhone, phone, 31);
    text(kIdAlternate, alternate, 31);
    text(kIdInit, init, 63);
    text(kIdSettlePhone, settlePhone, 31);
    text(kIdSettleAlternate, settleAlternate, 31);
    text(kIdSettleInit, settleInit, 63);
    text(kIdHost, host, 31);
    text(kIdHostPort, hostPort, 5);
    text(kIdSettleHost, settleHost, 31);
    text(kIdSettleHostPort, settleHostPort, 5);
}

bool CCommunicationsPage::OnSelected(int id) {
    ui::PageControls& c = Controls();
    if (id == kIdAgency) {
        const int at = c[kIdAgency].value;
        if (at < 0 || at >= int(agencies_.size())) return false;
        const int before = agency;
        agency = agencies_[std::size_t(at)];
        SetupAgencyNumber() = agency;
        if (agency == before) return false;
        lineType = AgencyLineType(agency) == 1 ? 1 : 0;
        ShowGroups();
        return true;
    }
    if (id == kIdModemType) {
        c[kIdBaud].value = c[kIdSettleBaud].value = 1;
        if (c[kIdModemType].value < 0 && !c[kIdModemType].items.empty()) c[kIdModemType].value = 0;
        const std::string modemInit = PluginString(kModemInits, c[kIdModemType].value + 1);
        if (!modemInit.empty()) {
            const std::string old = c[kIdInit].text;
            // Every agency whose line used the old string gets the modem's.
            for (CListItem* at = AgencyList().First(); at != nullptr; at = at->next) {
                auto* a = static_cast<CAgency*>(at);
                if (a->commSettings == nullptr) continue;
                if (Text(a->commSettings, kInitText) == old) PutText(a->commSettings, kInitText, modemInit);
                if (Text(a->commSettings, kSettleInitText) == old)
                    PutText(a->commSettings, kSettleInitText, modemInit);
            }
            c[kIdInit].text = c[kIdSettleInit].text = modemInit;
        }
        return true;
    }
    return false;
}

void CCommunicationsPage::Store(Byte* r) const {
    SetWord(r, kAgencyNumber, agency);
    SetWord(r, kModemTypeWord, modemType + 1);
    SetWord(r, kDialWord, dialType + 1);
    SetWord(r, kPortWord, port + 1);
    if (Leased()) {
        PutText(r, kPhoneText, host);
        PutText(r, kAlternateText, hostPort);
        PutText(r, kSettlePhoneText, settleHost);
        PutText(r, kSettleAlternateText, settleHostPort);
        return;
    }
    PutText(r, kPhoneText, phone);
    PutText(r, kAlternateText, alternate);
    SetWord(r, kBaudWord, baud + 1);
    PutText(r, kInitText, init);
    PutText(r, kSettlePhoneText, settlePhone);
    PutText(r, kSettleAlternateText, settleAlternate);
    SetWord(r, kSettleBaudWord, settleBaud + 1);
    PutText(r, kSettleInitText, settleInit);
}

}  // namespace orlen
