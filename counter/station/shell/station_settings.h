#pragma once
// The station's settings as the frame loads them from the profile. Their users are handed a
// StationSettings; a dialog that changes them hands its changed copy back to the frame.
#include <string>
#include <vector>

namespace station {

// The three modes every engine request is sent under.
struct EngineModes {
    bool debug = false;
    bool training = false;
    bool offLine = false;
};

struct StationSettings {
    std::string m_strTimeFormat = "h:mm tt";
    std::string m_strDateFormat = "M/d/yy";
    bool m_bSmallScreen = false;
    int m_nColorBits = 24;
    bool m_bDebugMode = false;
    bool m_bTrainingMode = false;
    bool m_bOffLineMode = false;
    bool m_bToolTips = false;
    bool m_bHelpPane = true;
    bool m_bMultiMerchant = false;
    std::string m_strMerchantId;
    std::string m_strMerchantName;
    std::vector<std::string> m_arrMerchants;
    bool m_bMultiUser = false;  // a multi-user client station
    int m_nStationNumber = 0;
    std::string m_strRequestDir;
    std::string m_strMasterDrive;
    int m_nCardReaderType = 0;
    std::string m_strCardReaderPort;
    std::vector<std::string> m_arrClerks;
    std::string m_strProgramDir;
    std::string m_strReceiptDriver, m_strReceiptDevice, m_strReceiptPort;
    std::string m_strReportDriver, m_strReportDevice, m_strReportPort;

    EngineModes Modes() const { return {m_bDebugMode, m_bTrainingMode, m_bOffLineMode}; }
};

}  // namespace station
