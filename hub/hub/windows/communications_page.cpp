#include "windows/communications_page.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "agency/agency.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "serial_port.h"
#include "setup/workstation.h"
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
    kSettlePortWord = 268,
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
    static const std::vector<int> ids = {kIdModemGroup, kIdAuthorizationGroup, kIdSettlementGroup,
                                         kIdDialType, kIdPort,         kIdModemType,
                                         kIdPhone,    kIdAlternate,    kIdBaud,
                                         kIdInit,     kIdSettlePhone,  kIdSettleAlternate,
                                         kIdSettleBaud, kIdSettleInit, kIdAutoDetect};
    return ids;
}

const std::vector<int>& CCommunicationsPage::LeasedControls() {
    static const std::vector<int> ids = {kIdLeasedGroup, kIdLeasedSettlementGroup, kIdHost,
                                         kIdHostPort,    kIdSettleHost, kIdSettleHostPort};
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

CCommunicationsPage::CCommunicationsPage(Byte* r) : record_(r) {
    agency = Word(r, kAgencyNumber);
    // A record that names no loaded agency (a fresh one names 1) stands for the primary agency.
    if (GetPluginResource("AgcY", agency) == nullptr) agency = E().primaryAgencyNumber;
    lineType = AgencyLineType(E().primaryAgencyNumber) == 1 ? 1 : 0;
    Load(r);
}

void CCommunicationsPage::Load(const Byte* r) {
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
    for (int id : ModemControls()) Controls().Show(id, !Leased());
    for (int id : LeasedControls()) Controls().Show(id, Leased());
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
            ReplaceModemTextInAllAgencies(Text(record_, kInitText), modemInit);
            c[kIdInit].text = c[kIdSettleInit].text = modemInit;
        }
        return true;
    }
    return false;
}

bool CCommunicationsPage::OnClicked(int id) {
    if (id != kIdAutoDetect) return false;
    std::vector<Byte> copy(record_, record_ + kCommSettingsSize);
    UpdateData(true);
    Store(copy.data());
    DetectModem(copy.data());
    ReplaceModemTextInAllAgencies(Text(record_, kInitText), Text(copy.data(), kInitText));
    std::memcpy(record_, copy.data(), copy.size());
    port = Word(record_, kPortWord) - 1;
    baud = Word(record_, kBaudWord) - 1;
    settleBaud = Word(record_, kSettleBaudWord) - 1;
    init = Text(record_, kInitText);
    settleInit = Text(record_, kSettleInitText);
    UpdateData(false);
    return true;
}

void ReplaceModemTextInAllAgencies(const std::string& old, const std::string& text) {
    for (CListItem* at = AgencyList().First(); at != nullptr; at = at->next) {
        auto* a = static_cast<CAgency*>(at);
        if (a->commSettings == nullptr) continue;
        if (Text(a->commSettings, kInitText) == old) PutText(a->commSettings, kInitText, text);
        if (Text(a->commSettings, kSettleInitText) == old)
            PutText(a->commSettings, kSettleInitText, text);
    }
}

int DetectModem(Byte* r) {
    constexpr int kPorts = 10;
    constexpr std::int16_t kCheckScript = 390;
    std::memset(r, 0, kCommSettingsSize);
    DefaultCommSettings(r);
    // The check script writes through the default station's communications record; a hub whose
    // stations all came from its setup file has none of its own, and a stand-in serves.
    CWorkStation standIn;
    CWorkStation* station = LocalWorkStation() != nullptr ? LocalWorkStation() : &standIn;
    // The station's own record comes back after the search: the searched one may be a copy.
    Byte* kept = station->context[4];
    station->context[4] = r;
    int found = 0;
    for (int port = 1; port <= kPorts && found == 0; ++port) {
        auto line = std::make_unique<CSerialPort>();
        line->SetPortNumber(port);
        line->Bind(station, nullptr, nullptr, nullptr);
        PutText(r, kInitText, "");
        // The progress window keeps the check going (and lets the user end it).
        Byte text[64];
        CStrToPStr(("Checking for modem on port " + std::to_string(port)).c_str(), text);
        ShowProgressWindow(nullptr, text, 1);
        SetProgressText(text);
        line->ReserveBuffers(128, 128);
        if (line->Open()) {
            line->RunScriptResource(kCheckScript);
            line->Close();
        }
        CloseProgressWindow();
        line->Unbind();
        if (r[kInitText] != 0) found = port;
    }
    station->context[4] = kept;
    if (found == 0) return Word(r, kPortWord);
    SetWord(r, kPortWord, found);
    SetWord(r, kSettlePortWord, found);
    PutText(r, kSettleInitText, Text(r, kInitText));
    return found;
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
