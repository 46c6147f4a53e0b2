#pragma once
// The settings sheet of the main frame: a property-sheet model and its seven pages. A page reads
// its values when first shown, checks them when left, and applies them on OK or Apply only when
// it was changed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/property_sheet.h"

namespace station {

class CMainFrame;

// The station's pages apply only when changed (the sheet is set so).
using CPropertyPage = ui::CPropertyPage;
using CPropertySheet = ui::CPropertySheet;

class CPageModes : public CPropertyPage {
  public:
    explicit CPageModes(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnOK() override;
    bool debug = false, training = false, multiMerchant = false;

  private:
    CMainFrame& frame_;
};

class CPageClerks : public CPropertyPage {
  public:
    explicit CPageClerks(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnOK() override;
    // The clerk-name dialog's result; false after 11893 (that name is then selected).
    bool Add(const std::string& name);
    void Remove();
    bool RemoveEnabled() const { return !clerks.empty(); }
    std::vector<std::string> clerks;
    int selected = -1;

  private:
    CMainFrame& frame_;
};
// The clerk-name dialog's OK: the name stripped; false after 14003 when it is empty.
bool ClerkNameOk(std::string& name);

class CPageSubstation : public CPropertyPage {
  public:
    explicit CPageSubstation(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnOK() override;
    bool substation = false;
    int number = 0;
    std::string directory, drive;

  private:
    CMainFrame& frame_;
};

class CPageReceipt : public CPropertyPage {
  public:
    explicit CPageReceipt(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnOK() override;
    std::string message;
    int count = 1;
    bool flag = false;

  private:
    CMainFrame& frame_;
};

// The line-item total option, kept by the view and in the profile.
class CPageLIDTotal : public CPropertyPage {
  public:
    explicit CPageLIDTotal(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnOK() override;
    bool on = false;

  private:
    CMainFrame& frame_;
};

class CPageDevice : public CPropertyPage {
  public:
    explicit CPageDevice(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnOK() override;
    // 0 no reader, 1-3 the reader types 0-2.
    int radio = 0;
    std::string port;
    bool PortEnabled() const { return radio != 0; }

  private:
    CMainFrame& frame_;
};

class CPageClock : public CPropertyPage {
  public:
    explicit CPageClock(CMainFrame& frame) : frame_(frame) {}
    void OnInitDialog() override;
    bool OnOK() override;
    std::vector<std::string> dateSamples, datePictures, timeSamples, timePictures;
    int dateSelected = 0, timeSelected = 0;

  private:
    CMainFrame& frame_;
};

// The modes the frame remembers before the sheet.
struct ModesBefore {
    bool multiUser, training, multiMerchant;
};
ModesBefore ModesOf(const CMainFrame& frame);
// After the sheet closed (whatever closed it): the station follows changed modes. selectMerchant
// runs the merchant selection of a newly switched-on multi-merchant mode: true on OK, with the
// result flag.
void AfterSettingsSheet(CMainFrame& frame, const ModesBefore& before,
                        const std::function<bool(bool& result)>& selectMerchant);

// The whole sheet for the main frame, and what the frame does after it closed.
struct SettingsSheet {
    explicit SettingsSheet(CMainFrame& frame);
    CPageModes modes;
    CPageClerks clerks;
    CPageSubstation substation;
    CPageReceipt receipt;
    CPageDevice device;
    CPageClock clock;
    CPageLIDTotal lineItemTotal;
    CPropertySheet sheet;
};

}  // namespace station
