#pragma once
// The teller's transaction form without a toolkit: field values, the open type and its rows, the
// checks, sending through the library's exports with the follow-ups, look-ups, predials, and the
// sessions with their login dialog. The window mirrors the values and runs the dialogs.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/progress_dlg.h"
#include "teller_blocks.h"
#include "teller_fields.h"
#include "teller_options.h"
#include "ui/window_model.h"

namespace teller {

inline constexpr char kTellerModule[] = "YVCLIENT";
inline constexpr int kLogoutTextId = 104;

// The Login dialog: proposed store and user; OK opens a session.
class CLoginDlg {
  public:
    CLoginDlg(const Exports& exports, std::string store, std::string user);
    void OnInitDialog();
    // True when the session is open (m_nSessionId set); false keeps the dialog open with the
    // password selected.
    bool OnOK();

    std::vector<std::string> m_stores;  // sorted
    int m_nSelected = -1;                // the proposed store, -1 when not listed
    bool m_bFocusPassword = false;
    bool m_bPasswordSelected = false;
    std::string m_strStore, m_strPassword, m_strUser;
    std::string m_strUserName;  // stays empty: sent as the request's user name
    std::int32_t m_nSessionId = -1;

  private:
    const Exports& exports_;
};

// What the form asks of its window.
class TellerDialogs {
  public:
    virtual ~TellerDialogs() = default;
    // The CALL dialog; true with a 6-character code.
    virtual bool Call(std::string& approvalCode) = 0;
    // Authorization Successful: 1 Make Purchase, 2 Decline Purchase, 3 Save Authorization, 0 none.
    virtual int AuthorizationSuccessful(const std::string& approval, const std::string& message) = 0;
    virtual bool Lookup(std::string& sequenceNumber) = 0;
    virtual bool Login(CLoginDlg& dlg) = 0;
    virtual std::unique_ptr<fwd::CProgressDlg> Progress() {
        return std::make_unique<fwd::CProgressDlg>(kLogoutTextId, kTellerModule);
    }
    virtual ui::Window* MainWindow() { return nullptr; }
    // The values changed: the window shows them.
    virtual void ShowValues() {}
    // The open type or its rows changed: the window lays them out.
    virtual void LayoutType() {}
    virtual void Focus(In field, bool selectAll) { (void)field, (void)selectAll; }
    virtual void FocusClearButton() {}
    virtual void Indicator(bool connected) { (void)connected; }
    virtual void EnableForm(bool enable) { (void)enable; }
};

struct SessionRecord {
    std::string serverAddress, userName, password;
    std::int32_t sessionId = -1;
};

// Placement of the rows, as the form's window computes it from the first row.
struct FormGeometry {
    std::vector<int> inputTops, resultTops;
    int typeBoxBottom = 0, responseTop = 0, responseBottom = 0, outerBottom = 0;
};
FormGeometry Geometry(int firstTop, int rowHeight, int typeBoxTop, std::size_t inputRows,
                      std::size_t resultRows);

class CYvclientView {
  public:
    CYvclientView(Exports exports, TellerDialogs& dialogs, CTellerOptions& options);
    ~CYvclientView();

    std::string& Value(In field);
    std::string& ResultValue(Out field);
    std::optional<TxType> OpenedType() const { return open_; }
    const std::vector<In>& Rows() const { return rows_; }
    const std::vector<Out>& ResultRowsShown() const { return resultRows_; }
    const ShowOptions& Show() const { return show_; }
    const std::vector<std::string>& StoreNames() const { return storeNames_; }
    const std::string& UserLabel(int i) const { return userLabels_[static_cast<std::size_t>(i)]; }
    bool Submitted() const { return submitted_; }
    std::int32_t SessionIdInUse() const { return sessionId_; }
    const std::map<std::string, SessionRecord>& Sessions() const { return sessions_; }
    const std::string& UserName() const { return userName_; }
    void SetUserName(std::string name) { userName_ = std::move(name); }

    // Options (show flags, user labels, predial) read anew.
    void ReadOptions();
    void OnInitialUpdate();
    void FillStoreList();
    void OpenType(TxType type);
    void RelayoutKeepingValues();
    void ToggleDetails();
    void TogglePurchasingCard();
    void OnClear();
    void OnClose();
    void OnInputChanged(In field);
    void OnLeaveField(In field);
    // "Take the form's values": a value past its limit stops with the framework's message.
    bool TakeValues();
    bool CheckRequiredFields();
    void OnSend();
    std::int32_t SendTransaction(TxType type);
    void OnLookup();
    bool SendPredialIfDue(In field);
    void OnLogin();
    bool EnsureSession();
    void CloseAllSessions();
    void DropCurrentRecord();
    // Program end: sessions closed, the store remembered, running predials waited for.
    void OnDestroy();
    void WaitForPredials();

    // The last reply's hidden fields.
    std::string m_strResponseCode, m_strGroupId, m_strDraftId;
    std::int32_t m_nLastStatus = 0;

  private:
    std::int32_t SendOnce(TxType type);
    std::int32_t HandleSessionError(std::int32_t status, const std::function<std::int32_t()>& resend);
    void FollowUp(TxType type);
    std::int32_t ManualAuthorization();
    void Layout(TxType type, bool emptyValues);
    void EmptyInputs();
    void EmptyResults();
    void Focus(In field, bool selectAll) { dialogs_.Focus(field, selectAll); }
    std::string ServerOf(const std::string& store) const;
    void AddRecord(const CLoginDlg& dlg);
    void SetAddressResult(const std::string& code);

    Exports exports_;
    TellerDialogs& dialogs_;
    CTellerOptions& options_;
    std::array<std::string, kInputCount> inputs_;
    std::array<std::string, kResultCount> results_;
    std::optional<TxType> open_;
    std::vector<In> rows_;
    std::vector<Out> resultRows_;
    ShowOptions show_;
    std::array<std::string, 3> userLabels_;
    bool sendPredial_ = false;
    int predialField_ = 0;
    bool submitted_ = false;
    std::int32_t sessionId_ = -1;
    std::string userName_;
    std::vector<std::string> storeNames_;
    std::map<std::string, std::string> storeServers_;
    std::map<std::string, SessionRecord> sessions_;
    std::vector<std::thread> predials_;
    bool destroyed_ = false;
};

// Today's local date as the form's Transaction Date: YYMMDD.
std::string TodayYymmdd();

}  // namespace teller
