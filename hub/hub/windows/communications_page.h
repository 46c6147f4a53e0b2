#pragma once
// "Communications" (132) without a toolkit: the primary agency and how the hub reaches it, by
// modem or by a leased line over TCP/IP, over an agency communications record.
#include <string>
#include <vector>

#include "base/types.h"
#include "ui/property_sheet.h"

namespace orlen {

class CCommunicationsPage : public ui::CPropertyPage {
  public:
    static constexpr int kIdd = 132, kIdAgency = 1028, kIdDialType = 1062, kIdPort = 1063,
                         kIdModemType = 1031, kIdPhone = 1004, kIdAlternate = 1005,
                         kIdBaud = 1032, kIdInit = 1064, kIdSettlePhone = 1065,
                         kIdSettleAlternate = 1066, kIdSettleBaud = 1033, kIdSettleInit = 1067,
                         kIdHost = 1006, kIdHostPort = 1007, kIdSettleHost = 1008,
                         kIdSettleHostPort = 1009, kIdAutoDetect = 1196;
    // The groups' own ids (the window's group boxes): the modem's three and the leased line's two.
    static constexpr int kIdModemGroup = 2001, kIdAuthorizationGroup = 2002,
                         kIdSettlementGroup = 2003, kIdLeasedGroup = 2004,
                         kIdLeasedSettlementGroup = 2005;
    // The modem groups' controls and the leased line's; the window shows one set.
    static const std::vector<int>& ModemControls();
    static const std::vector<int>& LeasedControls();
    static const char* const kBauds[7];

    // The page edits the record; Auto Detect changes it at once.
    explicit CCommunicationsPage(Byte* commRecord);
    static std::string Caption() { return "Communications"; }
    void OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // A list's selection ended (agency or modem type): true when controls changed.
    bool OnSelected(int controlId);
    // Auto Detect: the modem search on a copy of the record, which then replaces it; true when
    // controls changed.
    bool OnClicked(int controlId);
    void Store(Byte* commRecord) const;
    bool Leased() const { return lineType == 1; }

    int agency = 0, lineType = 0;
    int dialType = 0, port = 0, modemType = 0, baud = 0, settleBaud = 0;
    std::string phone, alternate, init, settlePhone, settleAlternate, settleInit;
    std::string host, hostPort, settleHost, settleHostPort;

  private:
    void Load(const Byte* commRecord);
    void ShowGroups();
    Byte* record_;
    std::vector<int> agencies_;
};

// The 'AgcY' line type word of the agency (1: a leased line over TCP/IP).
int AgencyLineType(int agencyNumber);
// The modem search over COM1 to COM10 with the plug-in's check script ('ScrP' 390): the record is
// set to the defaults, and a port whose check leaves an init string becomes both ports, its init
// string both strings. The port found, or 1.
int DetectModem(Byte* commRecord);
// Every agency record whose authorization or settlement init string is `old` gets `text` there.
void ReplaceModemTextInAllAgencies(const std::string& old, const std::string& text);

// The agency chosen on the page while the Setup sheet runs (the merchant page reads it).
int& SetupAgencyNumber();

}  // namespace orlen
